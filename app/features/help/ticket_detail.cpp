/*
 * Shows one support ticket with its conversation and lets the user reply, close it or open its
 * attachments. The TicketDetail constructor builds the fixed widgets once; refresh() fills them
 * from the ticket and runs again each time the account store reports a change. Replies and closing
 * go to the store through runUiAction, and what the store then holds reaches the widgets through
 * refresh(). A reply sets the busy flag until it ends, and closing first asks in a dialog that the
 * sheet may not outlive.
 */
#include "features/help/ticket_detail.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/help/clear_layout.h"
#include "features/help/help.h"
#include "features/help/plain_label.h"
#include "features/help/overlay_wait.h"
#include "i18n/i18n.h"
#include "platform/url_launcher.h"
#include "state/account_store.h"
#include "state/change_intent.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/dialog.h"
#include "ui/fields/app_text_field.h"
#include "ui/flow_layout.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace help {

namespace {

// One message of the conversation: who and when, then the text, on the sender's tint.
QWidget* replyBubble(const TicketReply& reply, QWidget* parent)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s4);
    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    // The sender is a fixed phrase and goes through translation, while the date and the message
    // below are plain labels shown as they are.
    auto* sender =
        new Tr(reply.fromSupport ? UiText(u"Mintora support") : UiText(u"You"), AppText::bodyStrong(), inner);
    sender->setObjectName(QStringLiteral("replySender"));
    head->addWidget(sender);
    // Wrapping is switched off so that the date stays on one line beside the sender.
    head->addWidget(plainLabel(QStringLiteral("  ·  ") + formatDate(reply.time), AppText::bodyStrong(), inner, false));
    head->addStretch(1);
    column->addLayout(head);
    QLabel* message = plainLabel(reply.message, AppText::body(), inner);
    message->setObjectName(QStringLiteral("replyMessage"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);

    auto* bubble =
        new AppCard(inner, QMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10), parent);
    // The name and the tint both follow fromSupport, so the two sides of the conversation can be
    // told apart by style and by lookup.
    bubble->setObjectName(reply.fromSupport ? QStringLiteral("supportReply") : QStringLiteral("ownReply"));
    bubble->setColor(reply.fromSupport ? AppColors::successSoft : AppColors::infoSoft);
    bubble->setBorderColor(AppColors::transparent);
    return bubble;
}

// The warning in the message matches refresh(), which hides the whole reply area once the ticket
// is closed.
ConfirmDialogRequest closeRequest()
{
    ConfirmDialogRequest request;
    request.title = u"Close this ticket?";
    request.message = u"You will not be able to reply after closing it.";
    request.confirmLabel = u"Close ticket";
    request.danger = true;
    return request;
}

// Takes a guard on the sheet and its own share of the ticket, because the sheet can go away while
// the dialog is open.
QCoro::Task<> confirmAndClose(UiGuard<TicketDetail> sheet, TicketPtr ticket, ConfirmDialogRequest request)
{
    const bool yes = co_await showConfirmDialog(sheet.get(), std::move(request));
    // A yes is dropped when the sheet is gone, since the action below needs it for its notice and
    // as its owner.
    if (!yes || !sheet)
        co_return;
    // Not guarded by the busy flag: the buttons stay as they are while the close runs.
    UiActionOptions options;
    options.key = QStringLiteral("close");
    options.notice = sheet->errorNotice();
    // Built as a named object before the co_await, because g++ 12 destroys a lambda made inside
    // such an expression twice (see overlay_wait.h). It captures the ticket itself, so it does not
    // depend on the sheet.
    std::function<QCoro::Task<>()> work = [ticket] { return AccountStore::instanceHandle()->closeTicket(ticket); };
    co_await runUiAction(sheet.get(), std::move(work), std::move(options));
}

// Takes the URL by value, so the coroutine owns its copy. A refused link and a launcher that fails
// end in the same error, and the launcher is not asked at all when the link is refused.
QCoro::Task<> openUrl(QString url)
{
    // The URL comes from the service: only a web link may reach the launcher, never a local file
    // or a program behind a custom scheme.
    if (!attachmentOpenable(url) || !platform::urlLauncher().open(QUrl(url, QUrl::StrictMode)))
        throw StateError(trText(QStringLiteral("Unable to open attachment.")));
    // Makes this function a coroutine, so the error above is stored in the task and comes out
    // where the task is awaited, not at the call.
    co_return;
}

}  // namespace

// Creates replyChange_ once for the life of the sheet, so each reply sent from it hands the store
// the same object. The labels start empty, because refresh() at the end fills them.
TicketDetail::TicketDetail(TicketPtr ticket, QWidget* parent)
    : QWidget(parent), ticket_(std::move(ticket)), replyChange_(std::make_shared<ChangeIntent>())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::s10);
    status_ = new StatusBadge(UiText(), BadgeTone::neutral, this);
    status_->setObjectName(QStringLiteral("ticketStatus"));
    status_->setDot(true);
    top->addWidget(status_);
    category_ = plainLabel(QString(), AppText::caption(), this, false);
    category_->setObjectName(QStringLiteral("ticketCategory"));
    top->addWidget(category_);
    top->addStretch(1);
    created_ = plainLabel(QString(), AppText::caption(), this, false);
    created_->setObjectName(QStringLiteral("ticketCreated"));
    top->addWidget(created_);
    column->addLayout(top);

    // Made without a parent and then handed to the card below as its content.
    description_ = plainLabel(QString(), AppText::body(), nullptr);
    description_->setObjectName(QStringLiteral("ticketDescription"));
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* card =
        new AppCard(description_, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12), this);
    card->setColor(AppColors::surfaceMuted);
    column->addWidget(card);

    attachments_ = new QWidget(this);
    attachments_->setObjectName(QStringLiteral("ticketAttachments"));
    // Passing attachments_ installs this as its layout, which refresh() reaches through layout()
    // to clear and refill.
    new FlowLayout(AppSpacing::s8, AppSpacing::s8, attachments_);
    column->addWidget(attachments_);

    column->addWidget(new Tr(u"Conversation", AppText::sectionTitle(), this));
    noReplies_ = new Tr(u"No replies yet. Our team will respond within 24 hours.", AppText::caption(), this);
    noReplies_->setObjectName(QStringLiteral("noReplies"));
    noReplies_->setWordWrap(true);
    column->addWidget(noReplies_);
    replies_ = new QWidget(this);
    replies_->setObjectName(QStringLiteral("ticketReplies"));
    auto* replyColumn = new QVBoxLayout(replies_);
    replyColumn->setContentsMargins(0, 0, 0, 0);
    replyColumn->setSpacing(AppSpacing::s10);
    column->addWidget(replies_);

    closedNotice_ = new InlineBanner(u"This ticket is closed.", BadgeTone::info, std::nullopt, this);
    closedNotice_->setObjectName(QStringLiteral("ticketClosedNotice"));
    column->addWidget(closedNotice_);

    // Holds the field, the error and both buttons, so that refresh() can hide everything a closed
    // ticket no longer offers in one call.
    replyArea_ = new QWidget(this);
    auto* replyLayout = new QVBoxLayout(replyArea_);
    replyLayout->setContentsMargins(0, 0, 0, 0);
    replyLayout->setSpacing(AppSpacing::s10);
    reply_ = new AppTextField(replyArea_);
    reply_->setObjectName(QStringLiteral("replyField"));
    reply_->setLabel(u"Reply");
    reply_->setHint(u"Write a reply");
    reply_->setLines(3, 2);
    // Editing the reply takes an old error away. The lambda reads error_ when the signal fires, so
    // the text must not change before error_ is created below.
    connect(reply_, &AppTextField::changed, this, [this] { error_->hide(); });
    replyLayout->addWidget(reply_);
    error_ = new InlineNotice(UiText(), BadgeTone::danger, replyArea_);
    error_->setObjectName(QStringLiteral("replyError"));
    error_->hide();
    replyLayout->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s10);
    send_ = new AppButton(u"Send reply", AppButtonVariant::primary, AppButtonSize::md, replyArea_);
    send_->setObjectName(QStringLiteral("sendReply"));
    send_->setIcon(AppIcon("send"));
    send_->setOnPressed([this] { sendReply(); });
    buttons->addWidget(send_);
    close_ = new AppButton(u"Close ticket", AppButtonVariant::danger, AppButtonSize::md, replyArea_);
    close_->setObjectName(QStringLiteral("closeTicket"));
    close_->setOnPressed([this] { askToClose(); });
    buttons->addWidget(close_);
    buttons->addStretch(1);
    replyLayout->addLayout(buttons);
    column->addWidget(replyArea_);

    auto* footnote = new Tr(u"Replies are sent to the support team.", AppText::caption(), this);
    column->addWidget(footnote);
    column->addStretch(1);

    // Fills the widgets for the first time, so it has to follow the creation of all of them.
    refresh();
    // With this sheet as the receiver, the connection ends when the sheet is destroyed.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &TicketDetail::refresh);
}

QList<AppButton*> TicketDetail::attachmentButtons() const
{
    // Reads the buttons from the widget tree, as refresh() replaces them. Only direct children
    // count, so nothing nested deeper is picked up.
    return attachments_->findChildren<AppButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Brings the whole sheet in line with the store. Only the attachments and replies are made anew;
// the reply field is left alone, so a half-written reply survives a change in the store.
void TicketDetail::refresh()
{
    // The store may hold a fresh copy of this ticket after a reload: show that one.
    for (const TicketPtr& listed : AccountStore::instance().tickets()) {
        // Tickets are matched by their display id, not by pointer, since a reload may bring a new
        // object. When none matches, the sheet goes on showing the ticket it has.
        if (listed->displayId == ticket_->displayId) {
            ticket_ = listed;
            break;
        }
    }
    // Taken only after the loop, which may point ticket_ at another object.
    const SupportTicket& t = *ticket_;
    status_->setLabel(ticketStatusLabel(t.status));
    status_->setTone(ticketStatusTone(t.status));
    category_->setText(t.category);
    created_->setText(formatDate(t.created));
    description_->setText(t.description);

    // Without clearing first, each refresh would add the same buttons again: 2 attachments would
    // show as 4 after the second run.
    clearLayout(attachments_->layout());
    for (const QString& url : t.attachments) {
        auto* button = new AppButton(attachmentLabel(url), AppButtonVariant::ghost, AppButtonSize::sm, attachments_);
        button->setObjectName(QStringLiteral("ticketAttachment"));
        button->setIcon(AppIcon("attach_file"));
        // The URL is captured by value, because the ticket it was read from may be replaced while
        // the button exists.
        button->setOnPressed([this, url] { openAttachment(url); });
        attachments_->layout()->addWidget(button);
    }
    attachments_->setVisible(!t.attachments.isEmpty());

    clearLayout(replies_->layout());
    for (const TicketReply& reply : t.replies)
        replies_->layout()->addWidget(replyBubble(reply, replies_));
    // Exactly one of the two shows: the hint without replies, the list with at least one.
    noReplies_->setVisible(t.replies.isEmpty());
    replies_->setVisible(!t.replies.isEmpty());

    // Closing swaps the reply area for the notice. An error showing in that area disappears with
    // it.
    const bool closed = t.status == TicketStatus::closed;
    closedNotice_->setVisible(closed);
    replyArea_->setVisible(!closed);
}

// Marks a reply as under way. The send button shows loading and the close button loses its
// handler, so a ticket cannot be closed from here in the middle of a reply; the handler is put
// back afterwards.
void TicketDetail::setBusy(bool busy)
{
    busy_ = busy;
    send_->setLoading(busy);
    close_->setOnPressed(busy ? std::function<void()>() : [this] { askToClose(); });
}

void TicketDetail::showError(const UiText& message)
{
    error_->setMessage(message);
    error_->show();
}

void TicketDetail::sendReply()
{
    // Keeps a second press from sending the reply again while the first is still running.
    if (busy_)
        return;
    // Only the outer blanks go: "  thanks " is sent as "thanks", and a reply of nothing but blanks
    // is refused below.
    const QString message = reply_->text().trimmed();
    if (message.isEmpty()) {
        showError(u"Please write a reply first");
        return;
    }
    // Set before the action starts, because the coroutine begins running at once and the callback
    // that clears the flag belongs to its end.
    setBusy(true);
    UiActionOptions options;
    options.key = QStringLiteral("reply");
    options.button = send_;
    options.notice = error_;
    // The field is emptied only on success, so a reply that failed can be sent again without
    // retyping.
    options.onSuccess = [this] { reply_->setText(QString()); };
    // The callback is bound to this sheet and is not run when the sheet is gone. The work captures
    // the ticket, text and intent by value, as refresh() may replace ticket_ in the meantime.
    QCoro::connect(runUiAction(
                       this,
                       [ticket = ticket_, message, intent = replyChange_] {
                           return AccountStore::instanceHandle()->replyToTicket(ticket, message, intent);
                       },
                       std::move(options)),
                   this, [this] { setBusy(false); });
}

void TicketDetail::askToClose()
{
    // Hands over the ticket as it is now, so a later refresh() does not change which object is
    // closed.
    runDetached(confirmAndClose(this, ticket_, closeRequest()), QStringLiteral("close ticket"));
}

void TicketDetail::openAttachment(const QString& url)
{
    // Has its own key, apart from those of replying and closing; all attachments of the sheet
    // share it.
    UiActionOptions options;
    options.key = QStringLiteral("attachment");
    runUiAction(
        this, [url] { return openUrl(url); }, std::move(options));
}

}  // namespace help

QCoro::Task<> showTicketDetail(QWidget* context, std::shared_ptr<SupportTicket> ticket)
{
    SideSheetOptions options;
    // The subject and the id are data, not phrases of the app, so both are marked to be shown
    // without translation.
    options.subtitle = UiText::asIs(ticket->subject);
    const UiText title = UiText::asIs(ticket->displayId);
    // Named here and moved into the call for the reason given at untilClosed(). The captured share
    // keeps the ticket alive until the sheet's body is built.
    SheetBodyBuilder body = [ticket](QWidget* sheet) -> QWidget* { return new help::TicketDetail(ticket, sheet); };
    return help::untilClosed(
        showSideSheet<bool>(context, std::move(body), title, AppSizes::sheet520, std::move(options)));
}
