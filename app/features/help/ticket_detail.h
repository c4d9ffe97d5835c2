#pragma once

#include "features/help/ticket_model.h"

#include <QWidget>

#include <memory>

class ChangeIntent;

class AppButton;
class AppTextField;
class InlineBanner;
class InlineNotice;
class QLabel;
class StatusBadge;
class Tr;
class UiText;

namespace help {

// The body of one ticket's sheet: status, category and date, the description, the attachments,
// the conversation, and the reply box with "Send reply" and "Close ticket" (or the closed
// notice). It follows the account store in place: the reply box keeps what was typed.
class TicketDetail : public QWidget {
    Q_OBJECT
public:
    explicit TicketDetail(TicketPtr ticket, QWidget* parent = nullptr);

    const TicketPtr& ticket() const { return ticket_; }
    AppTextField* replyField() const { return reply_; }
    AppButton* sendButton() const { return send_; }
    AppButton* closeButton() const { return close_; }
    InlineNotice* errorNotice() const { return error_; }
    InlineBanner* closedNotice() const { return closedNotice_; }
    QWidget* replyArea() const { return replyArea_; }
    QList<AppButton*> attachmentButtons() const;
    StatusBadge* statusBadge() const { return status_; }

    void sendReply();
    void askToClose();
    void openAttachment(const QString& url);

private:
    void refresh();
    void setBusy(bool busy);
    void showError(const UiText& message);

    TicketPtr ticket_;
    // The reply being sent: pressed again after its answer was lost, it is the same reply.
    std::shared_ptr<ChangeIntent> replyChange_;
    bool busy_ = false;
    StatusBadge* status_;
    QLabel* category_;
    QLabel* created_;
    QLabel* description_;
    QWidget* attachments_;
    Tr* noReplies_;
    QWidget* replies_;
    InlineBanner* closedNotice_;
    QWidget* replyArea_;
    AppTextField* reply_;
    InlineNotice* error_;
    AppButton* send_;
    AppButton* close_;
};

}  // namespace help
