/*
 * Shows a dialog with a prefilled reminder that the user can edit, and sends the edited text
 * through the body's ReminderSender. showRemindDialog creates the body and the buttons, and the
 * Send button reaches the body through a guard. send copies what it needs into a coroutine, so the
 * work does not depend on the dialog staying open. After a successful send the dialog closes and a
 * toast follows, but only if the dialog is still there.
 */
#include "features/defaulters/remind_dialog.h"

#include "features/common/closing_button.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace defaulters {
namespace {

constexpr double kDialogWidth = 520;

}  // namespace

RemindBody::RemindBody(std::shared_ptr<DemoStore> store, DefaulterPtr report, QString customerName, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), report_(std::move(report)), customerName_(std::move(customerName))
{
    setObjectName(QStringLiteral("defaulterRemind"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    message_ = new AppTextField;
    message_->setObjectName(QStringLiteral("defaulterRemindMessage"));
    message_->setLines(5);
    // Reads the members because the parameters have been moved from; the report must not be null.
    message_->setText(reminderMessage(customerName_, report_->dueAmount));
    column->addWidget(message_);
    message_->setLabel(UiText(u"Message to %1").arg(customerName_));
}

void RemindBody::send()
{
    const UiGuard<RemindBody> self(this);
    // The text is taken at the moment of the press. delivery_ is copied as a shared pointer, so
    // each press passes on the same ChangeIntent.
    std::function<QCoro::Task<>()> work = [self, store = store_, report = report_, sender = sender_,
                                           delivery = delivery_, text = message_->text().trimmed()]() -> QCoro::Task<> {
        // Built anew on each run, with the current time as the scheduled time and the amount the
        // report holds at that moment.
        const QJsonObject body = newReminderBody(*store,
                                                 ReminderFields{
                                                     .channel = ReminderChannel::whatsapp,
                                                     .message = text,
                                                     .partyId = report->partyId,
                                                     .scheduledAt = platform::clock().now(),
                                                     .title = QStringLiteral("Overdue payment reminder"),
                                                     .amount = report->dueAmount,
                                                     .type = ReminderType::whatsapp,
                                                 });
        auto sending = sender.send(store, body, delivery);
        co_await std::move(sending);
        // The user may have closed the dialog while the reminder was being sent; then neither the
        // close nor the toast is wanted. A failed send throws before this point, which leaves the
        // dialog and its text in place for another press.
        if (!self || !inOpenOverlay(self.get()))
            co_return;
        // The toast goes to the window, which stays when the dialog closes.
        QWidget* anchor = self->window();
        // Copied before the close, since the body may not outlive it.
        const QString name = self->customerName_;
        closeOverlay(self.get());
        AppToast::success(anchor, UiText(u"Payment reminder sent to %1.").arg(name), u"Reminder sent");
    };
    runUiAction(this, std::move(work), UiActionOptions{.key = QStringLiteral("send")});
}

QCoro::Task<> showRemindDialog(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report,
                               QString customerName)
{
    if (!report)
        co_return;
    auto* body = new RemindBody(store, report, customerName);
    // The Send button gets the body through this guard instead of holding a raw pointer to it.
    const UiGuard<RemindBody> guard(body);
    AppButton* cancel = common::closingButton(body, u"Cancel", QStringLiteral("defaulterRemindCancel"));
    auto* send = new AppButton(u"Send reminder", AppButtonVariant::primary, AppButtonSize::md);
    send->setObjectName(QStringLiteral("defaulterRemindSend"));
    send->setIcon(AppIcon("send"));
    send->setOnPressed(guard.bind([](RemindBody& b) { b.send(); }));
    AppDialogOptions options{.subtitle = UiText(u"Send the reminder through your configured WhatsApp channel."),
                             .actions = {cancel, send}};
    auto shown =
        showAppDialog<bool>(context, body, UiText(u"Send WhatsApp reminder"), kDialogWidth, std::move(options));
    co_await std::move(shown);
}

}  // namespace defaulters
