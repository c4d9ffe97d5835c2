/*
 * Recognises the record that a create made when its answer was lost, and runs the saves of new
 * reminders and payments around that check. Each matcher copies the values it compares, so it
 * stays valid after the sent record changes or goes away, which matters because a press keeps it
 * for use after a later failure. The saves first await the lookup and reach the store or the
 * payment service only when it finds nothing.
 */
#include "state/resend_lookup.h"

#include "core/money.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/party_rules.h"
#include "state/payment_service.h"

namespace resend {
namespace {

// Amounts are equal when they convert to the same Money, so any tolerance comes from that
// conversion and not from the raw doubles.
bool sameMoney(double a, double b)
{
    return Money::fromRupees(a) == Money::fromRupees(b);
}

// The day depends on the device's time zone: 23:30 UTC on 1 March is 2 March at UTC+5:30. Both
// sides of a comparison must therefore pass through here.
QDate localDay(const QDateTime& time)
{
    return time.toLocalTime().date();
}

// An entry with item lines keeps its remark in itemizedNote, any other in note. The reference
// points into the entry and must not outlive it; entryLike copies the text into its matcher.
const QString& remarkOf(const LedgerEntry& entry)
{
    return entry.itemLines.isEmpty() ? entry.note : entry.itemizedNote;
}

}  // namespace

std::function<bool(const LedgerEntry&)> entryLike(const LedgerEntry& sent)
{
    // The moment the service stores is the one of the text sent (local time, to the millisecond).
    const std::optional<QDateTime> moment = json::parseDate(QJsonValue(json::writeDate(sent.date)));
    return [partyId = sent.partyId, increases = sent.increases, amount = Money::fromRupees(sent.amount),
            remark = remarkOf(sent), moment](const LedgerEntry& entry) {
        // When the date sent could not be read back, `moment` is empty and no entry matches, so
        // the create is sent rather than mistaken for another entry.
        return entry.partyId == partyId && entry.increases == increases && Money::fromRupees(entry.amount) == amount &&
            remarkOf(entry) == remark && moment && entry.date == *moment;
    };
}

std::function<bool(const Product&)> productLike(const Product& sent)
{
    return [name = sent.name.trimmed(), price = sent.price](const Product& product) {
        return sameMoney(product.price, price) && product.name.trimmed() == name;
    };
}

// Only the due day counts, since a retry may carry a new time: a reminder first pressed at 10:00
// and again at 10:02 on the same day still matches.
std::function<bool(const DemoReminder&)> reminderLike(const QString& partyId, double amount, const QDateTime& due)
{
    return [partyId, amount, day = localDay(due)](const DemoReminder& reminder) {
        return reminder.partyId == partyId && sameMoney(reminder.amount, amount) &&
            localDay(reminder.scheduledAt) == day;
    };
}

std::function<bool(const DemoPayment&)> paymentLike(const DemoPayment& sent)
{
    // Only a completed or scheduled payment is sent with its date; the service dates any other by
    // when it stores it.
    const bool dated = sent.status == QLatin1String("Completed") || sent.status == QLatin1String("Scheduled");
    const QDate day = dated ? localDay(sent.date) : localDay(platform::clock().now());
    // Direction and mode are normalised here and again on each listed payment, so both sides are
    // compared in the same form.
    return [partyId = sent.partyId, amount = sent.amount, direction = sent.direction.toLower(),
            mode = json::mode(sent.mode), day](const DemoPayment& payment) {
        return payment.partyId == partyId && sameMoney(payment.amount, amount) &&
            payment.direction.toLower() == direction && json::mode(payment.mode) == mode &&
            localDay(payment.date) == day;
    };
}

std::function<bool(const DemoDefaulter&)> reportLike(const DemoDefaulter& sent)
{
    return [partyId = sent.partyId, amount = sent.dueAmount](const DemoDefaulter& report) {
        return report.partyId == partyId && sameMoney(report.dueAmount, amount);
    };
}

std::function<bool(const SupportTicket&)> ticketLike(const QString& subject, const QString& message)
{
    return [subject, message](const SupportTicket& ticket) {
        return ticket.subject == subject && ticket.description == message;
    };
}

std::function<bool(const Party&)> partyLike(const Party& sent)
{
    return [kind = sent.kind, name = sent.name.trimmed(), phone = lastTenDigits(sent.phone)](const Party& party) {
        return party.kind == kind && party.name.trimmed() == name && lastTenDigits(party.phone) == phone;
    };
}

std::function<bool(const DemoBill&)> billLike(const DemoBill& sent)
{
    return [estimate = sent.isEstimate, number = sent.number.trimmed(), partyId = sent.partyId,
            partyName = sent.partyName.trimmed()](const DemoBill& bill) {
        // Letter case is ignored in the number, so "inv-7" and "INV-7" are the same bill, but a
        // bill never matches an estimate with that number.
        if (bill.isEstimate != estimate || bill.number.trimmed().compare(number, Qt::CaseInsensitive) != 0)
            return false;
        // With a party id the name plays no part. Without one, only bills that also lack an id can
        // match, and then by trimmed name.
        return partyId.isEmpty() ? bill.partyId.isEmpty() && bill.partyName.trimmed() == partyName
                                 : bill.partyId == partyId;
    };
}

QCoro::Task<> readAfresh(std::shared_ptr<ChangeIntent> intent, std::function<QCoro::Task<>()> read)
{
    if (!intent->lost())
        co_return;
    // `read` is taken by value, so the callable and what it captures live in this coroutine's
    // frame until the reading ends.
    auto reading = read();
    co_await std::move(reading);
}

QCoro::Task<> readAfresh(std::shared_ptr<DemoStore> store, std::shared_ptr<ChangeIntent> intent)
{
    auto reading = readAfresh(std::move(intent), [store] { return store->refresh(); });
    co_await std::move(reading);
}

// Callers must go on with the returned pointer: after a lost answer it can be the store's record
// instead of the one passed in.
QCoro::Task<ReminderPtr> saveNewReminder(std::shared_ptr<DemoStore> store, ReminderPtr reminder, QJsonObject input,
                                         std::shared_ptr<ChangeIntent> intent)
{
    auto pressing = press(store, intent, input, &DemoStore::reminders,
                          reminderLike(reminder->partyId, reminder->amount, reminder->scheduledAt));
    if (ReminderPtr found = co_await std::move(pressing))
        co_return found;
    auto saving = store->saveReminder(reminder, intent);
    co_await std::move(saving);
    co_return reminder;
}

// The lookup has to precede the save, because on a new change it also notes which payments already
// match; a payment saved earlier would be counted among them.
QCoro::Task<PaymentPtr> saveNewPayment(std::shared_ptr<DemoStore> store, PaymentPtr payment, QJsonObject input,
                                       std::shared_ptr<ChangeIntent> intent, PaymentSaveOptions options)
{
    auto pressing = press(store, intent, input, &DemoStore::payments, paymentLike(*payment));
    if (PaymentPtr found = co_await std::move(pressing))
        co_return found;
    auto saving = PaymentService::save(store, payment, intent, std::move(options));
    co_return co_await std::move(saving);
}

}  // namespace resend
