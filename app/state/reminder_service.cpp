/*
 * Carries out the reminder actions against the service and then brings the store in line with it.
 * Each request made here takes its tags from the press's ChangeIntent, is awaited through
 * awaitIntentChange and, once it succeeds, is followed by a quiet reload of the store; deletion is
 * left to the store itself. Edits, completion and reopening share one versioned update. The
 * details shown for a reminder come from its JSON when it has any, otherwise from a cache of local
 * defaults kept by id.
 */
#include "state/reminder_service.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"

#include <QHash>
#include <QJsonObject>

namespace {

const QString collection = QStringLiteral("/reminders");

// Built on first use and kept until the program ends. Nothing here locks it, so its users must
// stay on one thread.
QHash<QString, ReminderMeta>& localMetaCache()
{
    static QHash<QString, ReminderMeta> cache;
    return cache;
}

// Gives the store's own object, not a copy, so a change made through the result shows in the
// store. Null when no reminder has the id.
ReminderPtr storeReminder(const DemoStore& store, const QString& id)
{
    for (const ReminderPtr& reminder : store.reminders()) {
        if (reminder->id == id)
            return reminder;
    }
    return nullptr;
}

// An update from the reminder's version; a conflict leaves the reloaded version in `reminder`.
// A status change (`current`) is made on the reminder as the store holds it now: a send just
// before it changed its version.
QCoro::Task<> putStatus(std::shared_ptr<DemoStore> store, ReminderPtr reminder, QJsonObject body,
                        std::shared_ptr<ChangeIntent> intent, bool current = false)
{
    const QString held = store->versionOf(reminder->id);
    // With a screen's record at version 3 and the store at version 4, an edit goes out from 3, so
    // that a change made in between can show as a conflict, and a status change goes out from 4.
    // The record's own version also serves when the store holds none.
    const ChangeIntent::Send send =
        intent->send(body, current && !held.isEmpty() ? held : recordVersion(reminder->raw));
    auto request = ApiClient::instance().put(recordPath(collection, reminder->id), send.body, send.tags);
    auto change = awaitIntentChange(store, intent, std::move(request), collection, reminder->id);
    try {
        co_await std::move(change);
    } catch (const RecordChanged& changed) {
        // The record is shared with the caller, so another press from the same pointer starts from
        // the version stored here. The rethrow skips the reload below and leaves the caller to
        // report the conflict.
        if (!changed.version().isEmpty())
            reminder->raw = withVersion(reminder->raw, changed.version());
        throw;
    }
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);
}

// Whether the reminder as the store holds it was sent at or after `since` (the first press of a
// delivery, in milliseconds since the epoch).
bool deliveredSince(const DemoStore& store, const QString& id, const QJsonValue& since)
{
    const ReminderPtr reminder = storeReminder(store, id);
    // The empty check must come before fromJson, which needs JSON to read. A missing time of the
    // first press also counts as not delivered, so the caller goes on to send.
    if (!reminder || reminder->raw.isEmpty() || !since.isDouble())
        return false;
    const ReminderMeta meta = ReminderMeta::fromJson(*reminder);
    // With a first press at 1000, a sentAt of 1500 is this delivery, while 900 belongs to an
    // earlier one. Equal times count as this delivery.
    return meta.status == ReminderStatus::sent && meta.sentAt && meta.sentAt->toMSecsSinceEpoch() >= since.toInteger();
}

}  // namespace

// The party's kind, name and phone are taken from the store at the moment of the call, and a
// missing party throws before any request is made.
QJsonObject newReminderBody(const DemoStore& store, const ReminderFields& fields)
{
    const PartyPtr party = store.partyFor(fields.partyId);
    if (!party)
        throw StateError(QStringLiteral("The selected account is no longer available."));
    // The interval key is present either way: a reminder with interval "weekly" but isRecurring
    // false sends null, so an edit that turns recurrence off says so explicitly.
    const bool sendsInterval = fields.isRecurring && fields.interval;
    QJsonObject body{
        {QStringLiteral("title"), fields.title},
        {QStringLiteral("message"), fields.message},
        {QStringLiteral("type"), reminderTypeWire(fields.type)},
        {QStringLiteral("channel"), reminderChannelWire(fields.channel)},
        {QStringLiteral("scheduledAt"), fields.scheduledAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("amount"), fields.amount},
        {QStringLiteral("isRecurring"), fields.isRecurring},
        {QStringLiteral("recurringInterval"),
         sendsInterval ? QJsonValue(*fields.interval) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("party"),
         QJsonObject{{QStringLiteral("partyId"), party->id},
                     {QStringLiteral("partyType"), partyKindName(party->kind)},
                     {QStringLiteral("name"), party->name},
                     {QStringLiteral("phone"), party->phone}}},
    };
    if (fields.note)
        body.insert(QStringLiteral("note"), *fields.note);
    return body;
}

QCoro::Task<ReminderPtr> ReminderService::create(std::shared_ptr<DemoStore> store, ReminderFields fields, QString note,
                                                 std::shared_ptr<ChangeIntent> intent)
{
    ApiClient& api = ApiClient::instance();
    // Taken before the request, because the session can change while the answer is awaited. The
    // comparison afterwards keeps one account's reminder from being added to the store under
    // another.
    const int generation = api.sessionGeneration();
    const ChangeIntent::Send send = intent->send(newReminderBody(*store, fields));
    auto request = api.post(collection, send.body, send.tags);
    const QJsonValue answer = co_await awaitIntentChange(store, intent, std::move(request));
    if (api.sessionGeneration() != generation)
        throw StateError(QStringLiteral("The signed-in account changed."));

    const QJsonObject saved = json::map(json::map(answer).value(QStringLiteral("reminder")));
    const QString savedId = json::str(saved.value(QStringLiteral("_id")));
    // Without an id a later update or delete would reach the bare collection path.
    if (savedId.isEmpty())
        throw StateError(QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));

    auto reload = reloadStoreQuietly(store);
    co_await std::move(reload);

    // The reload may have failed without a sign, so the saved reminder can be absent from the
    // store. A local record then stands in for it.
    ReminderPtr reminder = storeReminder(*store, savedId);
    if (!reminder)
        reminder = std::make_shared<DemoReminder>(fields.scheduledAt, savedId, note, fields.partyId, fields.amount);
    // Set on whichever object was chosen, so metaFor reads the saved details instead of a local
    // default.
    reminder->raw = saved;
    // Only the local record is appended; a reminder the reload brought is already in the list and
    // would appear twice.
    if (!storeReminder(*store, savedId)) {
        store->appendReminder(reminder);
        store->notifyListeners();
    }
    co_return reminder;
}

// Sends every field of the form, not just the changed ones, from the version of the record being
// edited.
QCoro::Task<> ReminderService::update(std::shared_ptr<DemoStore> store, ReminderPtr reminder, ReminderFields fields,
                                      std::shared_ptr<ChangeIntent> intent)
{
    const QJsonObject body = newReminderBody(*store, fields);
    auto saving = putStatus(std::move(store), std::move(reminder), body, std::move(intent));
    co_await std::move(saving);
}

QCoro::Task<bool> ReminderService::send(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                        std::shared_ptr<ChangeIntent> intent)
{
    // Only the id is read from the record, which must not be null; the other overload does the
    // whole delivery.
    auto sending =
        send(std::move(store), reminder->id, std::move(intent), QStringLiteral("The reminder could not be delivered."));
    co_return co_await std::move(sending);
}

QCoro::Task<bool> ReminderService::send(std::shared_ptr<DemoStore> store, QString reminderId,
                                        std::shared_ptr<ChangeIntent> intent, QString undelivered)
{
    // The request itself has no body, so this input is what tells a repeated delivery of one
    // reminder from the delivery of another.
    const QJsonObject input{{QStringLiteral("send"), reminderId}};
    // Pressed again after its answer was lost, the delivery first reads the reminder afresh: a
    // service that keeps no keys would deliver it twice. Sent since the first press, it was this
    // delivery, and nothing more is sent; otherwise it goes again under its key.
    if (intent->lost() && intent->resends(input)) {
        auto reading = resend::readAfresh(store, intent);
        co_await std::move(reading);
        if (deliveredSince(*store, reminderId, intent->before())) {
            // Ends the kept change, so a later press counts as a new delivery.
            intent->finish(nullptr);
            store->changeFound();
            co_return true;
        }
    }
    // The time is noted for a new delivery only; a resend keeps that of its first press. If that
    // was 10:00:00, the service delivered at 10:00:01 and the retry came at 10:00:30, noting the
    // retry's time would make the delivery look too old to be this one.
    if (!intent->press(input))
        intent->setBefore(QJsonValue(platform::clock().now().toMSecsSinceEpoch()));
    const ChangeIntent::Send send = intent->send(QJsonObject());
    auto request =
        ApiClient::instance().post(recordPath(collection, reminderId, QStringLiteral("send")), std::nullopt, send.tags);
    const QJsonValue answer = co_await awaitIntentChange(store, intent, std::move(request));
    // Reloaded first either way, so the screen shows the reminder's new status.
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);

    const QJsonObject data = json::map(answer);
    const QJsonValue sent = data.value(QStringLiteral("sent"));
    // Only a JSON true counts as delivered. A missing field, or the text "true", falls through to
    // the error.
    if (sent.isBool() && sent.toBool())
        co_return true;
    const QString reason = json::str(data.value(QStringLiteral("reason")));
    throw StateError(reason.isEmpty() ? undelivered : reason);
}

// Sends the status alone and passes true for `current`, so completing a reminder just after
// sending it starts from the version the store now holds.
QCoro::Task<> ReminderService::markDone(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                        std::shared_ptr<ChangeIntent> intent)
{
    auto saving =
        putStatus(std::move(store), std::move(reminder),
                  QJsonObject{{QStringLiteral("status"), QStringLiteral("cancelled")}}, std::move(intent), true);
    co_await std::move(saving);
}

// The earlier sentAt is cleared with an explicit null along with the status, so the request does
// not leave a pending reminder carrying its old delivery time.
QCoro::Task<> ReminderService::reopen(std::shared_ptr<DemoStore> store, ReminderPtr reminder,
                                      std::shared_ptr<ChangeIntent> intent)
{
    auto saving = putStatus(std::move(store), std::move(reminder),
                            QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                                        {QStringLiteral("sentAt"), QJsonValue::Null}},
                            std::move(intent), true);
    co_await std::move(saving);
}

QCoro::Task<> ReminderService::delete_(std::shared_ptr<DemoStore> store, QString reminderId)
{
    auto deleting = store->deleteReminder(reminderId);
    co_await std::move(deleting);
    // Reached only when the deletion succeeds; if it throws, the reminder keeps its cached
    // details.
    localMetaCache().remove(reminderId);
}

// A reminder with JSON is read anew at each call and bypasses the cache. One without gets its
// default once, and that same default is returned until the reminder is deleted or gains JSON. The
// result is a copy, so changing it does not alter the cache.
ReminderMeta ReminderService::metaFor(const DemoReminder& reminder)
{
    if (!reminder.raw.isEmpty())
        return ReminderMeta::fromJson(reminder);
    auto& cache = localMetaCache();
    auto found = cache.find(reminder.id);
    if (found == cache.end())
        found = cache.insert(reminder.id, ReminderMeta::localDefault(reminder));
    return *found;
}
