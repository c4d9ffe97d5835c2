/*
 * Sends payment changes to the service and brings the local store into line with the result.
 * Saving and completing go through a change intent and name the record version they start from,
 * while cancelling needs neither. Each change is followed by a quiet reload, whose failure does
 * not turn a successful change into an error. Saving also patches the store by hand when the
 * reload did not deliver the record. A separate cache, keyed by payment id, holds the UPI id, bank
 * name and paid time.
 */
#include "state/payment_service.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"

#include <QHash>
#include <QJsonObject>

namespace {

QHash<QString, PaymentMeta>& metaCache()
{
    static QHash<QString, PaymentMeta> cache;
    return cache;
}

QString utcText(const QDateTime& time)
{
    // Local time is converted before it is written: 10:00 at an offset of +05:30 becomes 04:30 UTC
    // on the same day.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject paymentBody(const DemoPayment& payment, const Party& party, const PaymentSaveOptions& options)
{
    QJsonObject body{
        {QStringLiteral("party"),
         QJsonObject{{QStringLiteral("partyId"), party.id},
                     {QStringLiteral("partyType"), partyKindName(party.kind)},
                     {QStringLiteral("name"), party.name},
                     {QStringLiteral("phone"), party.phone}}},
        {QStringLiteral("amount"), payment.amount},
        {QStringLiteral("type"),
         payment.direction == QLatin1String("Paid") ? QStringLiteral("paid") : QStringLiteral("received")},
        {QStringLiteral("paymentMode"), json::mode(payment.mode)},
        {QStringLiteral("status"),
         payment.status == QLatin1String("Scheduled") ? QStringLiteral("pending") : payment.status.toLower()},
        {QStringLiteral("referenceNo"), payment.reference},
        {QStringLiteral("notes"), payment.notes},
        {QStringLiteral("upiId"),
         payment.mode == QLatin1String("UPI") ? QJsonValue(options.upiId) : QJsonValue(QJsonValue::Null)},
    };
    // Starts from the bank details already on the saved record, so its other keys are sent back
    // along with the new name. An empty name leaves the whole key out of the body.
    if (!options.bankName.isEmpty()) {
        QJsonObject bank = json::map(payment.raw.value(QStringLiteral("bankDetails")));
        bank.insert(QStringLiteral("bankName"), options.bankName);
        body.insert(QStringLiteral("bankDetails"), bank);
    }
    // The payment's one date travels under a key chosen by status. "Scheduled" sends status
    // "pending" with scheduledAt, and "Completed" sends "completed" with paidAt. The remaining
    // statuses send no date.
    if (payment.status == QLatin1String("Scheduled"))
        body.insert(QStringLiteral("scheduledAt"), utcText(payment.date));
    if (payment.status == QLatin1String("Completed"))
        body.insert(QStringLiteral("paidAt"), utcText(payment.date));
    return body;
}

PaymentPtr storePayment(const DemoStore& store, const QString& id)
{
    for (const PaymentPtr& payment : store.payments()) {
        if (payment->id == id)
            return payment;
    }
    return nullptr;
}

}  // namespace

QCoro::Task<PaymentPtr> PaymentService::save(std::shared_ptr<DemoStore> store, PaymentPtr payment,
                                             std::shared_ptr<ChangeIntent> intent, PaymentSaveOptions options)
{
    ApiClient& api = ApiClient::instance();
    // Taken before the first suspension, to be compared once the answer is in: the user may sign
    // out or switch accounts meanwhile.
    const int generation = api.sessionGeneration();
    const PartyPtr party = store->partyFor(payment->partyId);
    if (!party)
        throw StateError(QStringLiteral("The selected account is no longer available."));

    const QJsonObject body = paymentBody(*payment, *party, options);
    const ChangeIntent::Send send = intent->send(body, options.isNew ? QString() : recordVersion(payment->raw));
    const QString collection = QStringLiteral("/payments");
    auto request = options.isNew ? api.post(collection, send.body, send.tags)
                                 : api.put(recordPath(collection, payment->id), send.body, send.tags);
    // A new payment passes an empty id, which keeps awaitIntentChange out of its version conflict
    // branch.
    auto change =
        awaitIntentChange(store, intent, std::move(request), collection, options.isNew ? QString() : payment->id);
    QJsonValue answer;
    try {
        answer = co_await std::move(change);
    } catch (const RecordChanged& changed) {
        // The next save reads its version from this raw object, so it will name the newer one. An
        // empty version leaves the old one in place.
        if (!changed.version().isEmpty())
            payment->raw = withVersion(payment->raw, changed.version());
        throw;
    }

    // Must come before anything is written to the payment, the store or the cache, or one
    // account's record would land in another's data.
    if (api.sessionGeneration() != generation)
        throw StateError(QStringLiteral("The signed-in account changed."));
    const QJsonObject saved = json::map(json::map(answer).value(QStringLiteral("payment")));
    const QString savedId = json::str(saved.value(QStringLiteral("_id")));
    // Without an id a later update or delete would reach the bare collection path.
    if (savedId.isEmpty())
        throw StateError(QStringLiteral("The server returned an incomplete saved record. Refresh before retrying."));

    // Set before the reload, so the caller's object carries the saved id and version even if the
    // reload fails.
    payment->id = savedId;
    payment->raw = saved;
    auto reload = reloadStoreQuietly(store);
    const bool reloaded = co_await std::move(reload);

    // Looked up again because the reload may have put a different object in the store for this id.
    // The caller should go on with the returned pointer, not the one it passed in.
    PaymentPtr result = storePayment(*store, savedId);
    if (!result) {
        // The reloaded list lacks the payment, or a failed reload left a new one out, so the saved
        // object is added by hand.
        result = payment;
        store->appendPayment(payment);
        store->notifyListeners();
    } else if (!reloaded) {
        // The store still holds the record from before this save: the saved one takes its place.
        if (result != payment) {
            // Skipped when the store already holds this very object, since the assignments above
            // have updated it in place.
            store->replacePayment(payment);
            result = payment;
        }
        store->notifyListeners();
    }
    // The UPI id and bank name come from the caller's options, and only the paid time is read from
    // the answer.
    metaCache().insert(
        savedId, PaymentMeta{options.upiId, options.bankName, json::parseDate(saved.value(QStringLiteral("paidAt")))});
    co_return result;
}

QCoro::Task<> PaymentService::complete(std::shared_ptr<DemoStore> store, PaymentPtr payment,
                                       std::shared_ptr<ChangeIntent> intent)
{
    const QString collection = QStringLiteral("/payments");
    // The time is the first press's: a press after a lost answer sends the same change.
    intent->press(QJsonObject{{QStringLiteral("complete"), payment->id}});
    // The clock gives a different time at each press, which is why the press above is described by
    // the payment id alone and not by this body.
    const QJsonObject body{{QStringLiteral("status"), QStringLiteral("completed")},
                           {QStringLiteral("paidAt"), utcText(platform::clock().now())}};
    const ChangeIntent::Send send = intent->send(body, recordVersion(payment->raw));
    auto request = ApiClient::instance().put(recordPath(collection, payment->id), send.body, send.tags);
    auto change = awaitIntentChange(store, intent, std::move(request), collection, payment->id);
    co_await std::move(change);
    // The store pointer is given away here, so nothing after this line may use it.
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);
}

QCoro::Task<> PaymentService::cancel(std::shared_ptr<DemoStore> store, PaymentPtr payment)
{
    auto request =
        // Cancelling a cancelled payment changes nothing.
        ApiClient::instance().patch(recordPath(QStringLiteral("/payments"), payment->id, QStringLiteral("cancel")),
                                    std::nullopt, ChangeTags::none());
    // If this throws, the reload below is skipped; awaitChange has already done one when the
    // answer was lost.
    co_await awaitChange(store, std::move(request));
    auto reload = reloadStoreQuietly(std::move(store));
    co_await std::move(reload);
}

PaymentMeta PaymentService::metaFor(const QString& paymentId)
{
    auto& cache = metaCache();
    auto found = cache.find(paymentId);
    if (found == cache.end())
        found = cache.insert(paymentId, PaymentMeta{});
    // Returned by value, so changing the result does not change the cache.
    return *found;
}

PaymentMeta PaymentService::hydratedMeta(const DemoPayment& payment)
{
    // Without JSON there is nothing to read, and parsing the empty object would overwrite details
    // cached earlier with blanks.
    if (payment.raw.isEmpty())
        return metaFor(payment.id);
    const PaymentMeta meta = PaymentMeta::fromJson(payment.raw);
    metaCache().insert(payment.id, meta);
    return meta;
}

void PaymentService::clear()
{
    metaCache().clear();
}
