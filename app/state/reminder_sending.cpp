/*
 * Sends a reminder in two steps, a create and then a delivery, and repeats only the step still
 * outstanding when it is pressed again. The create runs under the intent kept in the shared state
 * and the delivery under the caller's, so a lost answer to one leaves the other's retry alone. For
 * example, a create that gave r1 followed by a failed delivery makes the next press with that
 * message deliver r1 directly.
 */
#include "state/reminder_sending.h"

#include "api/api_client.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/quiet_reload.h"
#include "state/reminder_service.h"
#include "state/resend_lookup.h"

namespace {

const QString kCollection = QStringLiteral("/reminders");

}  // namespace

ReminderSender::ReminderSender()
    : created_(std::make_shared<Created>(Created{.intent = std::make_shared<ChangeIntent>()}))
{}

QCoro::Task<> ReminderSender::send(std::shared_ptr<DemoStore> store, QJsonObject body,
                                   std::shared_ptr<ChangeIntent> delivery) const
{
    // Held in the coroutine's own frame, so the shared state outlives a sender destroyed while
    // this send is suspended.
    const std::shared_ptr<Created> created = created_;
    const QString message = json::str(body.value(QStringLiteral("message")));
    if (!created->id || created->message != message) {
        // The time is the press's own: the same reminder pressed again is the same input.
        QJsonObject input = body;
        input.remove(QStringLiteral("scheduledAt"));
        const QString partyId =
            json::str(json::map(body.value(QStringLiteral("party"))).value(QStringLiteral("partyId")));
        const QDateTime due = json::parseDate(body.value(QStringLiteral("scheduledAt"))).value_or(QDateTime());
        auto pressing =
            resend::press(store, created->intent, input, &DemoStore::reminders,
                          resend::reminderLike(partyId, body.value(QStringLiteral("amount")).toDouble(), due));
        QString id;
        if (const ReminderPtr found = co_await std::move(pressing)) {
            id = found->id;
        } else {
            const ChangeIntent::Send send = created->intent->send(body);
            auto creating = ApiClient::instance().post(kCollection, send.body, send.tags);
            const QJsonValue answer = co_await awaitIntentChange(store, created->intent, std::move(creating));
            id = json::id(json::map(answer).value(QStringLiteral("reminder")));
            // Without an id the send would reach the bare collection path.
            if (id.isEmpty())
                throw StateError(
                    QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
        }
        // Recorded only once the id is known and before the delivery starts, so a delivery that
        // throws still leaves the reminder to be reused.
        created->id = id;
        created->message = message;
    }
    auto sending = ReminderService::send(std::move(store), *created->id, std::move(delivery),
                                         trText(QStringLiteral("Reminder delivery failed")));
    // The result needs no check: an undelivered reminder throws.
    co_await std::move(sending);
}
