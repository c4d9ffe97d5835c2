/*
 * Sends a WhatsApp payment reminder at once, from a dialog with an editable message.
 * showSendReminderDialog turns away a null party or one with nothing to be reminded of, then
 * builds the body and its three buttons. Copy and send each work on the text as it was at the
 * press, so typing on does not change what is under way. A finished send closes the dialog and
 * shows its toast on the opening widget, while copying leaves the dialog open and shows the toast
 * there.
 */
#include "features/parties/send_reminder_dialog.h"

#include "features/common/closing_button.h"
#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/party_rules.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

#include <cmath>

namespace parties {

SendReminderBody::SendReminderBody(std::shared_ptr<DemoStore> store, PartyPtr party, QPointer<QWidget> opener,
                                   QWidget* parent)
    : QWidget(parent), store_(std::move(store)), party_(std::move(party)), opener_(std::move(opener))
{
    setObjectName(QStringLiteral("sendReminder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    message_ = new AppTextField;
    message_->setObjectName(QStringLiteral("sendReminderMessage"));
    message_->setLines(6);
    // Filled once, so a balance that changes while the dialog is open does not overwrite the
    // user's edits.
    message_->setText(reminderMessageFor(*store_, *party_));
    column->addWidget(message_);
    auto* line = new Tr(u"Send the reminder through your configured delivery channel.", AppText::caption());
    line->setWordWrap(true);
    column->addWidget(line);
    message_->setLabel(u"WhatsApp message");
}

void SendReminderBody::copyMessage()
{
    std::function<QCoro::Task<>()> work = [text = message_->text()] { return copyToClipboard(text); };
    // Needs no busy state, since copying again merely replaces the clipboard's text.
    UiActionOptions options{.key = QStringLiteral("copy"),
                            .exclusive = false,
                            .onSuccess = UiGuard<SendReminderBody>(this).bind([](SendReminderBody& body) {
                                // The guard covers a body that has been destroyed; this check
                                // covers one that still exists although its dialog has closed.
                                if (inOpenOverlay(&body))
                                    AppToast::success(&body, u"Message copied");
                            })};
    runUiAction(this, std::move(work), std::move(options));
}

void SendReminderBody::send()
{
    const UiGuard<SendReminderBody> self(this);
    // Store, party id, intent and text are captured by value, so the send can finish after the
    // dialog is gone. delivery_ is a shared pointer, so a second press passes the same
    // ChangeIntent as the first.
    std::function<QCoro::Task<>()> work = [self, store = store_, partyId = party_->id, sender = sender_,
                                           delivery = delivery_, opener = opener_,
                                           text = message_->text().trimmed()]() -> QCoro::Task<> {
        // The party and the amount are read from the store when the work runs, unlike the message,
        // which was taken at the press. The amount goes without its sign: a balance of -500 sends
        // 500.
        const QJsonObject body{
            {QStringLiteral("party"), store->partyPayload(partyId)},
            {QStringLiteral("amount"), std::abs(store->balanceFor(partyId))},
            {QStringLiteral("type"), QStringLiteral("whatsapp")},
            {QStringLiteral("channel"), QStringLiteral("whatsapp")},
            {QStringLiteral("title"), QStringLiteral("Payment reminder")},
            {QStringLiteral("message"), text},
            {QStringLiteral("scheduledAt"), json::writeDate(platform::clock().now())},
        };
        auto sending = sender.send(store, body, delivery);
        co_await std::move(sending);
        // The reminder has been sent by now, so a dialog closed in the meantime only misses the
        // closing and the toast.
        if (!self || !inOpenOverlay(self.get()))
            co_return;
        closeOverlay(self.get());
        if (opener)
            AppToast::success(opener, u"Reminder sent");
    };
    // Leaves exclusive at its default, unlike copying, because two sends must not overlap.
    runUiAction(this, std::move(work), UiActionOptions{.key = QStringLiteral("send")});
}

}  // namespace parties

QCoro::Task<> showSendReminderDialog(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    if (!party)
        co_return;
    // The one gate of every opener (the party page, WhatsApp's options, the list's row action):
    // a customer who owes nothing gets no payment reminder, as a party without a bill gets no
    // latest bill.
    if (!hasBalanceToRemind(*store, *party)) {
        AppToast::info(context, UiText(u"%1 owes you nothing.").arg(party->name));
        co_return;
    }
    // Created only after both early exits, so neither leaves an unowned widget behind. The context
    // is passed as the opener, where the success toast goes once this dialog has closed.
    auto* body = new parties::SendReminderBody(store, party, context);
    const UiGuard<parties::SendReminderBody> guard(body);
    AppButton* cancel = common::closingButton(body, u"Cancel", QStringLiteral("sendReminderCancel"));
    auto* copy = new AppButton(u"Copy message", AppButtonVariant::secondary, AppButtonSize::md);
    copy->setObjectName(QStringLiteral("sendReminderCopy"));
    copy->setIcon(AppIcon("content_copy"));
    // The buttons belong to the dialog's actions and not to the body, so presses go through the
    // guard in case the body is already gone.
    copy->setOnPressed(guard.bind([](parties::SendReminderBody& b) { b.copyMessage(); }));
    auto* send = new AppButton(u"Send reminder", AppButtonVariant::primary, AppButtonSize::md);
    send->setObjectName(QStringLiteral("sendReminderSend"));
    send->setIcon(AppIcon("send"));
    send->setOnPressed(guard.bind([](parties::SendReminderBody& b) { b.send(); }));
    AppDialogOptions options{.subtitle = UiText::asIs(party->name + QStringLiteral(" · ") + party->phone),
                             .actions = {cancel, copy, send}};
    auto shown =
        showAppDialog<bool>(context, body, UiText(u"Send payment reminder"), AppSizes::dialog560, std::move(options));
    co_await std::move(shown);
}
