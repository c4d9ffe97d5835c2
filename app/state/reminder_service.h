#pragma once

#include "state/records.h"
#include "state/reminder_meta.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class ChangeIntent;
class DemoStore;

// What a reminder is made of, named at the call so no two texts or times can swap places:
// ReminderService::create(store, {.channel = ..., .message = ..., .partyId = ..., ...}).
struct ReminderFields {
    ReminderChannel channel = ReminderChannel::app;
    QString message;
    QString partyId;
    QDateTime scheduledAt;  // local; sent in UTC
    QString title;
    double amount = 0;
    ReminderType type = ReminderType::payment;
    bool isRecurring = false;
    std::optional<QString> interval;  // sent only for a recurring reminder
    // The shop's internal note, sent as "note" only when set: an update that does not set it
    // leaves the stored note as it is.
    std::optional<QString> note;
};

// The body that creates the reminder of `fields` on the service; fails when its party is not in
// the store.
QJsonObject newReminderBody(const DemoStore& store, const ReminderFields& fields);

// Creates, edits, sends, completes, reopens and deletes reminders on the service, and reads a
// reminder's full details. Static only; the details of reminders made locally are kept per id.
class ReminderService {
public:
    ReminderService() = delete;

    // The new reminder as the store holds it. `note` becomes the message of the local record
    // made when the reload does not bring the saved one. `intent` is the press's: pressed again
    // after a lost answer, the reminder goes under the key it had (the body is the input unless
    // the caller pressed it with its own).
    static QCoro::Task<ReminderPtr> create(std::shared_ptr<DemoStore> store, ReminderFields fields, QString note,
                                           std::shared_ptr<ChangeIntent> intent);
    // Each change below takes the screen's intent too, never null: the same press after a lost
    // answer sends the same change under its key.
    static QCoro::Task<> update(std::shared_ptr<DemoStore> store, ReminderPtr reminder, ReminderFields fields,
                                std::shared_ptr<ChangeIntent> intent);
    // True when delivered; otherwise fails with the service's reason.
    static QCoro::Task<bool> send(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                  std::shared_ptr<ChangeIntent> intent);
    // The one delivery of a reminder by its id, under the screen's intent. The same delivery
    // pressed again after its answer was lost first reads the reminders afresh: the reminder sent
    // at or after the first press was this delivery, and it is done (true, nothing sent);
    // otherwise it goes again under the key it had. It reloads the store whatever the answer;
    // undelivered, it fails with the service's reason, else with `undelivered`.
    static QCoro::Task<bool> send(std::shared_ptr<DemoStore> store, QString reminderId,
                                  std::shared_ptr<ChangeIntent> intent, QString undelivered);
    static QCoro::Task<> markDone(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                  std::shared_ptr<ChangeIntent> intent);
    static QCoro::Task<> reopen(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                std::shared_ptr<ChangeIntent> intent);
    static QCoro::Task<> delete_(std::shared_ptr<DemoStore> store, QString reminderId);

    static ReminderMeta metaFor(const DemoReminder& reminder);
};
