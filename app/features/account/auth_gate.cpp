/*
 * Chooses what a signed-out user sees and ties sign-in and sign-out to the account store. Control
 * runs through the store's changed signal: rebuild() reads the store, picks a face and swaps the
 * widget. The buttons of the failure screen only start store tasks and leave the swap to a later
 * notification.
 */
#include "features/account/auth_gate.h"

#include "features/account/account.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "features/account/auth_flow.h"
#include "features/account/progress_spinner.h"
#include "shell/app_gate_host.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "ui/app_button.h"
#include "ui/inline_notice.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

// The restore comes last because a task starts running when it is created: its first steps already
// happen inside this call, and by then the builder, the signed-out state and the hook are in
// place.
void installAccountAuth()
{
    authGateBuilder() = [](QWidget* parent, AppSession& session) -> QWidget* { return new AuthGate(session, parent); };
    AppSession::instance().signOut();
    ApiClient::instance().onSignedOut = [] { accountSignOut(); };
    runDetached(AccountStore::instanceHandle()->restoreSession(), QStringLiteral("Restoring the session"));
}

namespace {

// With nothing to await, the coroutine runs to its end during the call, so its task is complete
// when the caller gets it.
QCoro::Task<> finished()
{
    co_return;
}

}  // namespace

QCoro::Task<> accountSignOut()
{
    // The store marks itself busy before its first request, so the gate shows the spinner.
    runDetached(AccountStore::instanceHandle()->signOut(), QStringLiteral("Signing out"));
    AppSession::instance().signOut();
    return finished();
}

AuthGate::AuthGate(AppSession& session, QWidget* parent)
    : QWidget(parent), session_(session), layout_(new QStackedLayout(this))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::white);
    setPalette(palette);
    connect(&AccountStore::instance(), &AccountStore::changed, this, &AuthGate::rebuild);
    // The store may have changed before this gate was connected, so the first face is read
    // directly instead of waiting for a signal.
    rebuild();
}

// Busy wins over an error, so a retry shows the spinner even if the old error is still set. The
// failure face needs three things at once: an error, a session held by the client and no phone in
// the store. An error without a held session leaves the flow in place.
void AuthGate::rebuild()
{
    const AccountStore& store = AccountStore::instance();
    Face face = Face::flow;
    if (store.busy())
        face = Face::spinner;
    else if (store.error() && ApiClient::instance().hasSession() && !store.phone())
        face = Face::restoreFailure;

    // The flow keeps its state while it stays the face; the failure screen shows the newest error.
    if (built_ && face == face_ && face != Face::restoreFailure)
        return;
    // face_ starts as spinner, so without this flag a gate whose first face is the spinner would
    // return above with nothing built.
    built_ = true;
    face_ = face;
    QWidget* next = nullptr;
    switch (face) {
    case Face::spinner: next = account::centredSpinner(this); break;
    case Face::restoreFailure: next = buildRestoreFailure(); break;
    case Face::flow: next = new AccountAuthFlow(session_, this); break;
    }
    layout_->addWidget(next);
    layout_->setCurrentWidget(next);
    if (current_) {
        layout_->removeWidget(current_);
        current_->hide();
        // Deletion waits for the event loop, since a click on the old page may have led here: its
        // handler starts a store task, and a notification from that task's first steps would
        // rebuild the gate while the button is still in its handler.
        current_->deleteLater();
    }
    current_ = next;
}

QWidget* AuthGate::buildRestoreFailure()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("restoreColumn"));
    column->setMaximumWidth(460);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s16);
    auto* heading = new Tr(u"Unable to restore your session", AppText::panelTitle(), column);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    // The error is read once, while the page is built. A newer one gets in because rebuild() makes
    // a new page at each notification that keeps this face.
    auto* notice =
        new InlineNotice(UiText(AccountStore::instance().error().value_or(QString())), BadgeTone::danger, column);
    notice->setObjectName(QStringLiteral("restoreError"));
    layout->addWidget(notice);
    auto* retry = new AppButton(u"Retry connection", AppButtonVariant::primary, AppButtonSize::md, column);
    retry->setObjectName(QStringLiteral("retryConnection"));
    retry->setOnPressed(
        [] { runDetached(AccountStore::instanceHandle()->restoreSession(), QStringLiteral("Restoring the session")); });
    layout->addWidget(retry);
    auto* other = new AppButton(u"Use another account", AppButtonVariant::ghost, AppButtonSize::md, column);
    other->setObjectName(QStringLiteral("useAnotherAccount"));
    other->setOnPressed([] {
        runDetached(AccountStore::instanceHandle()->signOutCleanup(), QStringLiteral("Forgetting the session"));
    });
    layout->addWidget(other);
    // Side stretches, not an alignment, so the column takes its full width and wrapped texts
    // their height at that width.
    auto* across = new QHBoxLayout;
    across->setSpacing(0);
    across->addStretch(0);
    across->addWidget(column, 1);
    across->addStretch(0);
    outer->addLayout(across);
    outer->addStretch(1);
    return page;
}
