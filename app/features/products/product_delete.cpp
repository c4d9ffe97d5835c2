/*
 * Runs a confirmed deletion as one coroutine: the dialog is awaited first, then the store's delete
 * runs as a UI action of the screen, and the extras and the toast follow only if its success
 * callback has set a shared flag. Both widgets come as QPointer because either can be destroyed
 * while the coroutine is suspended.
 */
#include "features/products/product_delete.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/dialog.h"
#include "ui/toast.h"
#include "ui/ui_action.h"

namespace products {

QCoro::Task<bool> deleteProductAsked(QPointer<QWidget> screen, QPointer<QWidget> toastOn,
                                     std::shared_ptr<DemoStore> store, ProductPtr product)
{
    ConfirmDialogRequest request{
        .title = UiText(u"Delete product"),
        .message =
            UiText(u"Delete \"%1\"? Its stock history is removed too. This cannot be undone.").arg(product->name),
        .confirmLabel = u"Delete",
        .danger = true};
    auto asking = showConfirmDialog(screen.data(), std::move(request));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !screen)
        co_return false;
    // On the heap and captured by value, so the callback's write stays valid whichever of the two,
    // callback or coroutine frame, lives longer.
    auto deleted = std::make_shared<bool>(false);
    UiActionOptions options;
    options.key = QStringLiteral("delete");
    options.onSuccess = [deleted] { *deleted = true; };
    // Named values: g++ 12 destroys a temporary inside a co_await expression twice.
    std::function<QCoro::Task<>()> work = [store, id = product->id] { return store->deleteProduct(id); };
    auto deleting = runUiAction(screen.data(), std::move(work), std::move(options));
    co_await std::move(deleting);
    if (!*deleted)
        co_return false;  // failed (the toast is shown), or the screen closed meanwhile
    ProductMeta::instance().remove(product->id);
    if (toastOn)
        AppToast::success(toastOn.data(), UiText(u"\"%1\" removed").arg(product->name), u"Deleted");
    co_return true;
}

}  // namespace products
