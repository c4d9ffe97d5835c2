#pragma once

#include "state/change_intent.h"
#include "state/records.h"
#include "state/reminder_sending.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppTextField;
class DemoStore;

namespace defaulters {

// The body of a report's WhatsApp reminder dialog: the message to the customer, prefilled with
// the overdue reminder of the amount due. It sends through one ReminderSender, so pressing again
// after a failed delivery sends the same reminder instead of creating another one.
class RemindBody : public QWidget {
    Q_OBJECT
public:
    RemindBody(std::shared_ptr<DemoStore> store, DefaulterPtr report, QString customerName, QWidget* parent = nullptr);

    // Runs the send through runUiAction (one at a time for this dialog).
    void send();

    AppTextField* messageField() const { return message_; }

private:
    std::shared_ptr<DemoStore> store_;
    DefaulterPtr report_;
    QString customerName_;
    ReminderSender sender_;
    // The delivery this dialog asks for: pressed again after its answer was lost, it is the same.
    std::shared_ptr<ChangeIntent> delivery_ = std::make_shared<ChangeIntent>();
    AppTextField* message_;
};

// Opens the dialog over `context`; ends when it closes.
QCoro::Task<> showRemindDialog(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report,
                               QString customerName);

}  // namespace defaulters
