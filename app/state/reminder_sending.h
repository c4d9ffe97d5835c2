#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class DemoStore;

// What the service answered to a delivery request.
struct ReminderDelivery {
    bool sent = false;
    QString reason;  // the service's own text when it did not send; may be empty
};

// Sends a reminder at once for one dialog: creates it on the service, then asks for its
// delivery, then reloads the store (a failed reload is ignored). The reminder it created is
// remembered, so a retry with the same message asks for delivery again instead of creating a
// second reminder; a changed message creates a new one and the earlier one stays. Copies share
// what they remember, so a running send and the dialog's next press see the same reminder.
class ReminderSender {
public:
    ReminderSender();

    // `body` is the new reminder as the service takes it; its "message" tells a retry apart.
    QCoro::Task<ReminderDelivery> send(std::shared_ptr<DemoStore> store, QJsonObject body) const;

    // The id of the reminder created last, none before the first one was created.
    std::optional<QString> createdId() const;

private:
    struct Created {
        std::optional<QString> id;
        QString message;
    };
    std::shared_ptr<Created> created_;
};
