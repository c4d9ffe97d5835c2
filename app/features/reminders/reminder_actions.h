#pragma once

#include "state/records.h"
#include "state/reminder_meta.h"

#include <QList>
#include <QString>
#include <QWidget>

class AppButton;
class InlineBanner;

namespace reminders {

// The body of the send dialog: the message to send and a note on the recipient's phone; its
// actions "Copy message", "Cancel" and the send button go to the dialog's footer.
class SendReminderBody : public QWidget {
    Q_OBJECT
public:
    SendReminderBody(const QString& preview, const PartyPtr& party, ReminderStatus status, ReminderChannel channel,
                     QWidget* parent = nullptr);

    QList<QWidget*> actions() const;

    InlineBanner* banner() const { return banner_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* sendButton() const { return send_; }

private:
    QString preview_;
    InlineBanner* banner_;
    AppButton* copy_;
    AppButton* cancel_;
    AppButton* send_;
};

}  // namespace reminders
