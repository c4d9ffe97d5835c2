/*
 * Builds the confirmation body for deleting an account and runs the deletion. A press on the
 * delete button reaches confirm(), which checks the typed number against the one in AccountStore,
 * then starts the request through runUiAction. The busy flag and the error text are the shared
 * state: setBusy() decides whether the buttons have actions, and setError() keeps the notice in
 * step with the stored error. Success closes the dialog if it is still open and ends the session;
 * failure makes the same dialog usable again.
 */
#include "features/settings/delete_account.h"

#include "core/state_error.h"
#include "ui/overlay_route.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "state/app_session.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace settings {

namespace {

QString whatGoes()
{
    QString text = trText(QStringLiteral("All your data will be deleted:"));
    // Each line is translated on its own and the bullet is added afterwards, so the translation
    // keys stay free of layout characters.
    for (const QString& line :
         {trText(QStringLiteral("Customer & supplier records")), trText(QStringLiteral("Transaction history")),
          trText(QStringLiteral("Bills & invoices")), trText(QStringLiteral("Defaulter reports you filed"))})
        text += QStringLiteral("\n• ") + line;
    return text;
}

}  // namespace

DeleteAccountBody::DeleteAccountBody(QWidget* parent)
    : QWidget(parent),
      phone_(new AppTextField(this)),
      notice_(new InlineNotice(UiText(), BadgeTone::danger, this)),
      cancel_(new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md, this)),
      delete_(new AppButton(u"Delete Forever", AppButtonVariant::danger, AppButtonSize::md, this))
{
    setObjectName(QStringLiteral("deleteAccountBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s14);
    column->addWidget(
        new InlineBanner(u"This action is permanent and cannot be undone.", BadgeTone::danger, std::nullopt, this));

    auto* list = new QLabel(this);
    list->setTextFormat(Qt::PlainText);
    list->setWordWrap(true);
    list->setObjectName(QStringLiteral("deleteWhatGoes"));
    // The label gets its text only in this callback, which looks up every line again each time it
    // runs.
    retranslate(list, [list] { list->setText(whatGoes()); });
    column->addWidget(list);

    phone_->setObjectName(QStringLiteral("deletePhone"));
    phone_->setLabel(u"Type your registered mobile number to confirm");
    phone_->setHint(u"Registered mobile number");
    phone_->setPrefixText(QStringLiteral("+91  "));
    phone_->setKeyboardType(KeyboardType::number);
    phone_->setInputFilters({InputFilters::digitsOnly()});
    phone_->setMaxLength(10);
    // An edit removes the previous error, so a mismatch message does not stay beside a number that
    // has since changed.
    connect(phone_, &AppTextField::changed, this, [this] { setError(std::nullopt); });
    column->addWidget(phone_);

    notice_->setObjectName(QStringLiteral("deleteError"));
    notice_->hide();
    column->addWidget(notice_);

    cancel_->setObjectName(QStringLiteral("deleteCancel"));
    delete_->setObjectName(QStringLiteral("deleteForever"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(delete_);
    column->addLayout(buttons);
    // The buttons were created without actions; this first call installs them.
    setBusy(false);
}

// With no value the notice gets an empty message and is hidden, so passing std::nullopt is how an
// error is cleared.
void DeleteAccountBody::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    notice_->setMessage(UiText(error_.value_or(QString())));
    notice_->setVisible(error_.has_value());
}

// While busy both buttons hold an empty function, so neither a second deletion nor a cancel can
// start from them. Going back to idle binds the actions anew through UiGuard.
void DeleteAccountBody::setBusy(bool busy)
{
    busy_ = busy;
    delete_->setLoading(busy);
    cancel_->setOnPressed(busy ? std::function<void()>()
                               : UiGuard(this).bind([](DeleteAccountBody& body) { closeOverlay(&body); }));
    delete_->setOnPressed(busy ? std::function<void()>()
                               : UiGuard(this).bind([](DeleteAccountBody& body) { body.confirm(); }));
}

void DeleteAccountBody::confirm()
{
    // This method is public and can be called without the button, so the flag is tested here as
    // well.
    if (busy_)
        return;
    const QString typed = phone_->text().trimmed();
    if (typed.isEmpty()) {
        setError(trText(QStringLiteral("Please enter your registered mobile number to confirm.")));
        return;
    }
    std::shared_ptr<AccountStore> store = AccountStore::instanceHandle();
    // Without a stored number the comparison is against an empty string. The typed text is known
    // to be non-empty by now, so that case always ends as a mismatch and nothing is sent.
    if (typed != store->phone().value_or(QString())) {
        setError(trText(QStringLiteral("That number does not match your registered number.")));
        return;
    }
    setError(std::nullopt);
    setBusy(true);
    UiActionOptions options;
    options.onFailure = [this](const std::exception& failure) {
        // The failure may arrive after the dialog was closed; then there is no place left to show
        // it and it is dropped.
        if (!inOpenOverlay(this))
            return;
        // Gives the buttons their actions back for another try; the typed number is left in the
        // field.
        setBusy(false);
        setError(failureText(failure));
    };
    runUiAction(
        this,
        [body = UiGuard<DeleteAccountBody>(this), store, typed]() -> QCoro::Task<> {
            // An exception from here skips both the closing and the sign-out below, so a failed
            // deletion leaves the user signed in. The captured store handle keeps the store alive
            // during the wait.
            co_await store->deleteAccount(typed);
            // The account is gone and the store has forgotten it: whatever became of the dialog,
            // the application must not stay in the deleted shop's workspace.
            if (body && inOpenOverlay(body.get()))
                closeOverlay(body.get());
            AppSession::instance().signOut();
        },
        std::move(options));
}

QCoro::Task<> showDeleteDialog(QWidget* context)
{
    auto* body = new DeleteAccountBody;
    auto shown = showAppDialog<int>(context, body, UiText(u"Delete Account"), AppSizes::dialog480);
    // The dialog's result is not used: the body does the deletion and the sign-out itself, so the
    // caller learns only that the dialog has closed.
    co_await std::move(shown);
}

}  // namespace settings
