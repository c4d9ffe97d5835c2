#include "state/reminder_sending.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/json_values.h"
#include "state/quiet_reload.h"

namespace {

const QString kCollection = QStringLiteral("/reminders");

}  // namespace

ReminderSender::ReminderSender()
    : created_(std::make_shared<Created>(Created{.intent = std::make_shared<ChangeIntent>()}))
{}

QCoro::Task<> ReminderSender::send(std::shared_ptr<DemoStore> store, QJsonObject body) const
{
    const std::shared_ptr<Created> created = created_;
    ApiClient& api = ApiClient::instance();
    const QString message = json::str(body.value(QStringLiteral("message")));
    if (!created->id || created->message != message) {
        // The time is the press's own: the same reminder pressed again is the same input.
        QJsonObject input = body;
        input.remove(QStringLiteral("scheduledAt"));
        created->intent->press(input);
        const ChangeIntent::Send send = created->intent->send(body);
        auto creating = api.post(kCollection, send.body, send.tags);
        const QJsonValue answer = co_await awaitIntentChange(store, created->intent, std::move(creating));
        const QString id = json::id(json::map(answer).value(QStringLiteral("reminder")));
        // Without an id the send would reach the bare collection path.
        if (id.isEmpty())
            throw StateError(
                QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));
        created->id = id;
        created->message = message;
    }
    // A delivery asked again after a refusal is a new attempt.
    auto sending =
        api.post(recordPath(kCollection, *created->id, QStringLiteral("send")), QJsonObject(), ChangeTags::newKey());
    const QJsonObject data = json::map(co_await awaitChange(store, std::move(sending)));
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);

    const QJsonValue sent = data.value(QStringLiteral("sent"));
    if (!sent.isBool() || !sent.toBool()) {
        // The service's reason as it wrote it.
        const QString reason = json::str(data.value(QStringLiteral("reason")));
        throw StateError(reason.isEmpty() ? trText(QStringLiteral("Reminder delivery failed")) : reason);
    }
}
