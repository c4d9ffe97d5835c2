/*
 * Asks for and carries out a reminder's sending, completion and deletion, and copies a party's
 * number when a call is wanted. The three flows that change the store work alike: they stop
 * without a store or a reminder, ask in a dialog, and go on only after a yes and while the widget
 * they started from still exists. Sending and marking done then run through runUiAction with a
 * toast on success; deleting catches its own failure and tells the caller by a bool whether it
 * happened. The context is watched through a QPointer taken before the first co_await, since it
 * can be destroyed while a dialog is open.
 */
#include "features/reminders/reminder_actions.h"

#include "core/state_error.h"
#include "features/reminders/reminder_rules.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/reminder_service.h"
#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/dialog.h"
#include "ui/fields/field_style.h"
#include "ui/focus_rule.h"
#include "ui/inline_banner.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace reminders {
namespace {

// The message to send, in a light box, exactly as it leaves the application.
class PreviewBox final : public QWidget {
public:
    PreviewBox(const QString& text, QWidget* parent = nullptr) : QWidget(parent)
    {
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("sendReminderMessage"));
        applyTextStyle(label_, AppText::body().withColor(AppColors::ink));
        // Left to itself a QLabel guesses the format, so a message that looks like HTML would be
        // drawn as markup and differ from the text that the copy button takes.
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label_->setText(text);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
        box->addWidget(label_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::surfaceMuted, AppColors::border, AppRadius::br);
    }

private:
    QLabel* label_;
};

// Each reminder's delivery, kept while the program runs: a confirmation after its answer was lost
// goes on with it (the reminder read afresh first, then under its key); any answer ends it, and
// the next confirmation is a delivery of its own.
std::shared_ptr<ChangeIntent> deliveryOf(const QString& reminderId)
{
    // One collection for the whole program, made on the first call. Keyed by the reminder's id, so
    // one reminder's unanswered delivery never mixes with another's.
    static ChangeIntents deliveries;
    return deliveries.of(reminderId);
}

UiText phoneBannerText(const PartyPtr& party)
{
    // party is dereferenced only behind hasPhone, because a reminder may have no party.
    if (hasPhone(party))
        return UiText(u"The reminder will be delivered to %1 using the selected channel.").arg(party->phone);
    return UiText(u"No phone number on file, so add a phone number before sending.");
}

}  // namespace

// The message box and the banner go into this widget's column, but the three buttons get neither a
// parent nor a place here: they go out through actions() to the dialog's footer. A missing phone
// changes the banner's words and tone, not the buttons.
SendReminderBody::SendReminderBody(const QString& preview, const PartyPtr& party, ReminderStatus status,
                                   ReminderChannel channel, QWidget* parent)
    : QWidget(parent), preview_(preview)
{
    setObjectName(QStringLiteral("sendReminderBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    column->addWidget(new PreviewBox(preview_));
    banner_ = new InlineBanner(phoneBannerText(party), hasPhone(party) ? BadgeTone::info : BadgeTone::warning);
    banner_->setObjectName(QStringLiteral("sendReminderBanner"));
    column->addWidget(banner_);

    // The buttons sit outside this widget, so their handlers reach the body through the guard and
    // not through a captured this.
    const UiGuard<SendReminderBody> self(this);
    copy_ = new AppButton(u"Copy message", AppButtonVariant::ghost, AppButtonSize::md);
    copy_->setObjectName(QStringLiteral("sendReminderCopy"));
    copy_->setIcon(AppIcon("content_copy"));
    copy_->setOnPressed(self.bind([](SendReminderBody& body) {
        // What the box shows, so an empty stored message never lands on the clipboard.
        platform::clipboard().setText(body.preview_);
        AppToast::success(&body, u"Copied to clipboard.");
    }));
    cancel_ = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
    cancel_->setObjectName(QStringLiteral("sendReminderCancel"));
    // The body sends nothing itself. The false here and the true of the send button become the
    // answer that sendReminderFlow waits for.
    cancel_->setOnPressed(self.bind([](SendReminderBody& body) { closeOverlay(&body, false); }));
    send_ = new AppButton(sendButtonLabel(status), AppButtonVariant::primary, AppButtonSize::md);
    send_->setObjectName(QStringLiteral("sendReminderSend"));
    send_->setIcon(AppIcon::named(reminderChannelIcon(channel)));
    send_->setOnPressed(self.bind([](SendReminderBody& body) { closeOverlay(&body, true); }));
}

QList<QWidget*> SendReminderBody::actions() const
{
    return {copy_, cancel_, send_};
}

// Store and reminder are taken by value, so the coroutine keeps them alive across its waits; the
// context and afterSend are only watched.
QCoro::Task<> sendReminderFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                               QPointer<QWidget> afterSend)
{
    if (!store || !reminder)
        co_return;
    const QPointer<QWidget> from(context);
    const ReminderMeta meta = ReminderService::metaFor(*reminder);
    const PartyPtr party = store->partyFor(reminder->partyId);
    // Worked out once, before the dialog opens: the preview, the subtitle and the later toast all
    // show this same name.
    const QString recipient = recipientName(party, meta);
    auto* body = new SendReminderBody(previewMessage(meta, recipient), party, meta.status, meta.channel);
    AppDialogOptions options{.subtitle =
                                 UiText(u"To %1 via %2").arg(recipient).arg(UiText(reminderChannelLabel(meta.channel))),
                             .actions = body->actions()};
    auto asking =
        showAppDialog<bool>(context, body, sendDialogTitle(meta.status), AppSizes::dialog520, std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    // Closing the dialog without an answer leaves the optional empty, which counts as Cancel. A
    // true also ends here if the widget has gone meanwhile, and nothing is sent.
    if (!answer.value_or(false) || !from)
        co_return;
    // The focus moves before the send begins, because the store's change can replace the button
    // that opened the dialog. If afterSend was itself destroyed while the dialog was open, the
    // focus is left alone.
    if (afterSend)
        focus_rule::give(afterSend);
    UiActionOptions action;
    action.onSuccess = [from, recipient] {
        if (from)
            AppToast::success(from, UiText(u"Reminder sent to %1").arg(recipient), u"Sent");
    };
    // send gives true or fails with the service's reason, which runUiAction shows.
    auto sending = runUiAction(
        from,
        [store, reminder]() -> QCoro::Task<> {
            // One delivery per confirmation, but for one whose answer was lost: the next
            // confirmation asks whether it arrived before it asks again.
            co_await ReminderService::send(store, reminder, deliveryOf(reminder->id));
        },
        std::move(action));
    co_await std::move(sending);
}

// markDone gets the very record the flow was started with, not one read again after the dialog, so
// the change is made from that record's version.
QCoro::Task<> markReminderDoneFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder)
{
    if (!store || !reminder)
        co_return;
    const QPointer<QWidget> from(context);
    const PartyPtr party = store->partyFor(reminder->partyId);
    ConfirmDialogRequest request{.title = UiText(u"Mark as Done"),
                                 .message =
                                     UiText(u"Mark reminder for %1 as completed?").arg(partyNameOrThisParty(party)),
                                 .confirmLabel = u"Mark Done",
                                 .danger = false};
    auto asking = showConfirmDialog(context, std::move(request));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !from)
        co_return;
    UiActionOptions action;
    action.onSuccess = [from] {
        if (from)
            AppToast::success(from, u"Reminder marked as completed.", u"Done");
    };
    auto marking = runUiAction(
        from,
        // One confirmation is one change; a status set from the reminder's version is never made twice.
        [store, reminder] { return ReminderService::markDone(store, reminder, std::make_shared<ChangeIntent>()); },
        std::move(action));
    co_await std::move(marking);
}

// True only when the deletion went through; missing arguments, a no, a vanished widget and a
// failure all give false. ReminderDetailBar closes its sheet on true alone.
QCoro::Task<bool> deleteReminderFlow(QWidget* context, std::shared_ptr<DemoStore> store, ReminderPtr reminder)
{
    if (!store || !reminder)
        co_return false;
    const QPointer<QWidget> from(context);
    const PartyPtr party = store->partyFor(reminder->partyId);
    ConfirmDialogRequest request{
        .title = UiText(u"Delete Reminder"),
        .message = UiText(u"Delete reminder for %1? This cannot be undone.").arg(partyNameOrThisParty(party)),
        .confirmLabel = u"Delete",
        .danger = true};
    auto asking = showConfirmDialog(context, std::move(request));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !from)
        co_return false;
    // Not through runUiAction: the store refuses a second change itself.
    try {
        auto deleting = ReminderService::delete_(store, reminder->id);
        // Awaiting rethrows what the task threw, so this must stay inside the try for the failure
        // to reach the toast below.
        co_await std::move(deleting);
    } catch (const std::exception& failure) {
        if (from)
            AppToast::error(from, UiText(failureText(failure)));
        co_return false;
    }
    // The widget may have gone during the wait. That costs only the toast: the reminder is
    // deleted, so the result is still true.
    if (from)
        AppToast::success(from, u"Reminder deleted.", u"Deleted");
    co_return true;
}

// Copies the number instead of dialling. Nothing is awaited and a QCoro task starts at once, so
// the body has run to its end before the caller gets the task back, and the raw context needs no
// QPointer.
QCoro::Task<> callPartyFlow(QWidget* context, PartyPtr party)
{
    if (hasPhone(party)) {
        platform::clipboard().setText(party->phone);
        AppToast::info(context, UiText(u"Calling is not available on desktop. %1 was copied.").arg(party->phone),
                       u"Number copied");
    } else {
        AppToast::error(context, UiText(u"No phone number on file for %1.").arg(partyNameOrThisParty(party)),
                        u"Unavailable");
    }
    // The only coroutine keyword here; without it this would be an ordinary function that returns
    // no task.
    co_return;
}

}  // namespace reminders
