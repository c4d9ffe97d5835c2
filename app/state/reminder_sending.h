#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;

// Sends a reminder at once for one dialog: creates it on the service, then asks for its
// delivery, then reloads the store (a failed reload is ignored). The reminder it created is
// remembered, so a retry with the same message asks for delivery again instead of creating a
// second reminder; a changed message creates a new one and the earlier one stays. Copies share
// what they remember, so a running send and the dialog's next press see the same reminder.
class ReminderSender {
public:
    ReminderSender();

    // `body` is the new reminder as the service takes it; its "message" tells a retry apart.
    // `delivery` is the dialog's change of the delivery, kept while it is open: the delivery goes
    // the one way every reminder's does (ReminderService::send), so a press after its answer was
    // lost first reads the reminder afresh (sent since the first press, it is done; otherwise it
    // asks again under the key it had), and a press after an answer asks anew.
    // A reminder the service did not deliver fails with the service's reason, or with
    // "Reminder delivery failed" when it gave none.
    QCoro::Task<> send(std::shared_ptr<DemoStore> store, QJsonObject body,
                       std::shared_ptr<ChangeIntent> delivery) const;

private:
    struct Created {
        std::optional<QString> id;
        QString message;
        // The create of the last press: pressed again after its answer was lost, the reminder is
        // first looked for in the reminders read then, and goes again under the key it had when
        // it is not there.
        std::shared_ptr<ChangeIntent> intent;
    };
    std::shared_ptr<Created> created_;
};
