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

namespace parties {

// The body of the send payment reminder dialog: the message, prefilled with the reminder text of
// the party's balance. It sends through one ReminderSender, so a retry after a refused delivery
// does not create a second reminder while the message stays the same.
class SendReminderBody : public QWidget {
    Q_OBJECT
public:
    SendReminderBody(std::shared_ptr<DemoStore> store, PartyPtr party, QPointer<QWidget> opener,
                     QWidget* parent = nullptr);

    void copyMessage();
    // Runs the send through runUiAction (one at a time for this dialog).
    void send();

    AppTextField* messageField() const { return message_; }

private:
    std::shared_ptr<DemoStore> store_;
    PartyPtr party_;
    QPointer<QWidget> opener_;
    ReminderSender sender_;
    // The delivery this dialog asks for: pressed again after its answer was lost, it is the same.
    std::shared_ptr<ChangeIntent> delivery_ = std::make_shared<ChangeIntent>();
    AppTextField* message_;
};

}  // namespace parties
