#include "features/parties/party_delete.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/dialog.h"
#include "ui/toast.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QPointer>

namespace parties {

namespace {

// Notes the delete itself: the reload after it may take the screen away, and an action whose screen
// is gone reports no success.
QCoro::Task<> deleteAndNote(std::shared_ptr<DemoStore> store, QString id, bool* deleted)
{
    co_await store->deleteParty(id);
    *deleted = true;
}

}  // namespace

QCoro::Task<bool> confirmAndDeleteParty(QWidget* screen, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    if (!screen || !store || !party)
        co_return false;
    const UiGuard<QWidget> guard(screen);
    // The reload that follows a delete can remove the screen itself (the ledger page of the
    // party): the toast goes on the window, which outlives it.
    const QPointer<QWidget> window(screen->window());
    const bool customer = party->kind == PartyKind::customer;
    ConfirmDialogRequest request{
        .title = customer ? UiText(u"Delete customer?") : UiText(u"Delete supplier?"),
        .message = UiText(u"Remove %1 from your ledger? This permanently removes the party from your "
                          u"active customer or supplier list.")
                       .arg(party->name),
        .confirmLabel = u"Delete",
        .danger = true,
    };
    const bool confirmed = co_await showConfirmDialog(screen, std::move(request));
    if (!confirmed || !guard)
        co_return false;

    bool deleted = false;
    const QString id = party->id;
    UiActionOptions options{.key = QStringLiteral("delete-party")};
    // Named values: g++ 12 destroys temporaries inside a co_await expression twice.
    std::function<QCoro::Task<>()> work = [store, id, &deleted] { return deleteAndNote(store, id, &deleted); };
    co_await runUiAction(guard.get(), std::move(work), std::move(options));
    if (deleted && window)
        AppToast::success(window.get(), UiText(u"%1 removed").arg(party->name), u"Deleted");
    co_return deleted&& guard;
}

}  // namespace parties
