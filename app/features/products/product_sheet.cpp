/*
 * Opens the product form in a side sheet, to add a product or edit one, and supplies the sheet's
 * Delete, Cancel and Save actions. The form body works on a draft made by showProductSheet;
 * saveFrom submits that body and, once it is saved, closes the sheet and shows a toast on the
 * opener. Deleting goes through deleteFrom, which waits for the outcome before it touches the
 * sheet. Both flows can outlast the widgets they began from, so widgets are held as QPointer and
 * tested after the wait.
 */
#include "features/products/product_delete.h"
#include "features/products/product_form.h"
#include "features/products/products.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QPointer>

namespace products {
namespace {

constexpr int kSheetWidth = 600;

// The action buttons are built apart from the form, so the body is looked up in the sheet's widget
// tree when it is needed; null when there is no sheet or it holds no form.
ProductFormBody* formOf(QWidget* sheet)
{
    return sheet ? sheet->findChild<ProductFormBody*>() : nullptr;
}

// Parameters come by value: the coroutine keeps its own copies while it waits, even if the sheet,
// the Delete button and the closure that started it are destroyed.
QCoro::Task<> deleteFrom(QPointer<QWidget> sheet, QPointer<QWidget> opener, std::shared_ptr<DemoStore> store,
                         ProductPtr product, std::function<void()> onDeleted)
{
    // Closed first, so the toast shows on the screen under the sheet.
    auto deleting = deleteProductAsked(sheet, QPointer<QWidget>(), store, product);
    const bool deleted = co_await std::move(deleting);
    if (!deleted)
        co_return;
    if (sheet)
        closeOverlay(sheet.data());
    if (opener)
        AppToast::success(opener.data(), UiText(u"\"%1\" removed").arg(product->name), u"Deleted");
    // Runs even when the opener is gone, since the product was deleted all the same.
    if (onDeleted)
        onDeleted();
}

void saveFrom(QWidget* sheet, QPointer<QWidget> opener, AppButton* button, bool adding)
{
    QPointer<QWidget> guard(sheet);
    QPointer<ProductFormBody> body(formOf(sheet));
    // Carries submit's answer to onSuccess: a submit that ends with false leaves the sheet open
    // and shows no toast from here.
    auto saved = std::make_shared<bool>(false);
    UiActionOptions options;
    options.key = QStringLiteral("save");
    options.button = button;
    options.onSuccess = [guard, opener, body, saved, adding] {
        if (!*saved || !guard || !opener || !body)
            return;
        // Read before closing, because the draft is reached through the body inside the sheet.
        const QString name = body->draft()->fields().name.trimmed();
        closeOverlay(guard.data());
        if (adding)
            AppToast::success(opener.data(), UiText(u"\"%1\" added to products").arg(name), u"Added");
        else
            AppToast::success(opener.data(), UiText(u"\"%1\" updated successfully").arg(name), u"Updated");
    };
    runUiAction(
        sheet,
        [body, saved]() -> QCoro::Task<> {
            auto submitting = ProductFormBody::submit(body);
            *saved = co_await std::move(submitting);
        },
        std::move(options));
}

}  // namespace

}  // namespace products

QCoro::Task<> showProductSheet(QWidget* context, std::shared_ptr<DemoStore> store, ProductSheetOptions options)
{
    using namespace products;
    const ProductPtr existing = options.existing;
    const bool adding = !existing;
    auto draft = std::make_shared<ProductDraft>(store, existing);
    QPointer<QWidget> opener(context);
    SideSheetOptions sheet;
    sheet.subtitle = adding ? UiText(u"Create an item for bills and stock tracking") : UiText::asIs(existing->name);
    sheet.actionsBuilder = [store, existing, opener, adding, onDeleted = options.onDeleted](QWidget* sheet) {
        QList<QWidget*> actions;
        if (existing) {
            auto* remove = new AppButton(u"Delete product", AppButtonVariant::danger, AppButtonSize::md);
            remove->setObjectName(QStringLiteral("productFormDelete"));
            remove->setIcon(AppIcon("delete"));
            remove->setOnPressed([sheet = QPointer(sheet), opener, store, existing, onDeleted] {
                runDetached(deleteFrom(sheet, opener, store, existing, onDeleted), QStringLiteral("delete product"));
            });
            actions.append(remove);
        }
        auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
        cancel->setObjectName(QStringLiteral("productFormCancel"));
        cancel->setOnPressed([sheet = QPointer(sheet)] {
            if (sheet)
                closeOverlay(sheet.data());
        });
        actions.append(cancel);
        auto* save = new AppButton(adding ? UiText(u"Add product") : UiText(u"Update product"),
                                   AppButtonVariant::primary, AppButtonSize::md);
        save->setObjectName(QStringLiteral("productFormSave"));
        save->setIcon(adding ? AppIcon("add") : AppIcon("check"));
        save->setOnPressed([sheet = QPointer(sheet), opener, save, adding] {
            if (sheet)
                saveFrom(sheet.data(), opener, save, adding);
        });
        actions.append(save);
        return actions;
    };
    auto outcome = openSideSheet(
        context, [draft](QWidget*) { return new ProductFormBody(draft); },
        adding ? UiText(u"Add product") : UiText(u"Edit product"), kSheetWidth, std::move(sheet));
    // No sheet was opened, so there is no closing to wait for.
    if (!outcome)
        co_return;
    co_await waitFor(outcome);
}
