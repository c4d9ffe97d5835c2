/*
 * Works out what a bill counts as paid, who its buyer and seller are and which number comes next,
 * and carries out the payment changes. recordBillPayment, markBillPaid and markBillUnpaid share
 * one path: copy the paid values and press the intent, change the bill unless the press resumes an
 * earlier one, then save through saveOrRestore, which puts the copy back on failure. Amounts are
 * added and compared as Money and turned back into rupees for the bill's double fields.
 */
#include "state/billing_store.h"

#include "platform/services.h"
#include "state/billing_bill.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString cancelled = QStringLiteral("Cancelled");

// The values the bill-payment operations change, to put back after a failed save.
struct PaidState {
    double paidAmount;
    QString status;
    QString paymentMode;
    QList<BillPayment> payments;

    // Holds its own copies, so it must be taken before the first edit of the bill; taken later, it
    // would put back the changed values.
    static PaidState of(const DemoBill& bill)
    {
        return {bill.paidAmount, bill.status, bill.paymentMode, bill.payments};
    }
    // Writes back these four fields and no others; an operation that changes a further field needs
    // it here and in of().
    void restore(DemoBill& bill) const
    {
        bill.paidAmount = paidAmount;
        bill.status = status;
        bill.paymentMode = paymentMode;
        bill.payments = payments;
    }
};

// The pointers and the snapshot come by value, so the bill stays alive while the save is awaited.
// The caller edits the bill first. A failure overwrites the four fields, with any edits made to
// them meanwhile, then goes on to the caller.
QCoro::Task<> saveOrRestore(std::shared_ptr<DemoStore> store, BillPtr bill, PaidState before,
                            std::shared_ptr<ChangeIntent> intent)
{
    try {
        auto save = store->saveBill(bill, std::move(intent));
        co_await std::move(save);
    } catch (...) {
        before.restore(*bill);
        throw;
    }
}

}  // namespace

// For a total of 1000, 1000 paid gives Paid, 400 gives Partial, and 0 turns Paid or Partial into
// Sent while a Draft stays a Draft. Reads paidAmount, not the payments list, so callers set
// paidAmount first.
void BillingStore::syncBillStatus(DemoBill& bill)
{
    if (bill.status == cancelled)
        return;
    // Whole paise: 999.996 paid of 1000 reads as 1000.00 and settles it.
    const Money total = bill.total();
    const Money paid = Money::fromRupees(bill.paidAmount);
    // Without the test for a total above 0, an empty bill with nothing paid would pass 0 >= 0 and
    // turn Paid.
    if (paid >= total && total > Money())
        bill.status = QStringLiteral("Paid");
    else if (paid > Money())
        bill.status = QStringLiteral("Partial");
    else if (bill.status == QLatin1String("Paid") || bill.status == QLatin1String("Partial"))
        bill.status = QStringLiteral("Sent");
}

BillPtr BillingStore::billById(const DemoStore& store, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    for (const BillPtr& bill : store.bills()) {
        if (bill->id == *id)
            return bill;
    }
    return nullptr;
}

qsizetype BillingStore::paymentsLike(const QList<BillPayment>& payments, Money amount, const QDateTime& date,
                                     const QString& method)
{
    // The mode as the service stores it: "Bank transfer" comes back as "Bank Transfer".
    const QString mode = json::mode(method);
    // Both sides are converted to local time before their days are compared: 20:00 UTC on 1 March
    // is 01:30 on 2 March in India.
    const QDate day = date.toLocalTime().date();
    return std::count_if(payments.begin(), payments.end(), [&](const BillPayment& payment) {
        return Money::fromRupees(payment.amount) == amount && payment.date.toLocalTime().date() == day &&
            json::mode(payment.method) == mode;
    });
}

// The store's name wins over the one on the document, so renaming a party shows on its old bills
// too.
QString BillingStore::billPartyName(const DemoStore& store, const DemoBill& bill)
{
    if (const PartyPtr party = store.partyFor(bill.partyId))
        return party->name;
    if (const QString own = bill.partyName.trimmed(); !own.isEmpty())
        return own;
    const std::optional<DocumentBuyer> kept = buyerOf(store, bill);
    const QString keptName = kept ? kept->name.trimmed() : QString();
    return keptName.isEmpty() ? QStringLiteral("Customer") : keptName;
}

std::optional<QString> BillingStore::billPartyPhone(const DemoStore& store, const DemoBill& bill)
{
    if (const std::optional<DocumentBuyer> buyer = buyerOf(store, bill))
        return buyer->phone;
    return std::nullopt;
}

std::optional<DocumentBuyer> BillingStore::buyerOf(const DemoStore& store, const DemoBill& bill)
{
    if (const PartyPtr party = store.partyFor(bill.partyId))
        return DocumentBuyer{party->name, party->phone, party->address, party->gstin};
    // A document of a walk-in customer is its own buyer; the one kept stands in only for a ledger
    // party that is gone.
    if (bill.partyId.isEmpty() || !bill.buyer)
        return std::nullopt;
    return bill.buyer;
}

// Takes the year from the clock, not from a bill's date, and fills no gaps: INV-2025-007 and
// INV-2025-012 are followed by INV-2025-013. Three digits are a minimum, so 999 leads to 1000.
// Nothing is reserved: until a document with the number is in the store, the next call gives it
// again.
QString BillingStore::nextDocNumber(const DemoStore& store, const QString& prefix)
{
    const QString year = QString::number(platform::clock().today().year());
    // The prefix is matched literally ("A.B" is not "AxB"); letter case counts.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix) + QLatin1Char('-') + year +
                                     QStringLiteral("-([0-9]+)$"));
    qint64 highest = 0;
    for (const BillPtr& bill : store.bills()) {
        const QRegularExpressionMatch match = pattern.match(bill->number);
        if (!match.hasMatch())
            continue;
        // A run of digits too long for 64 bits fails to parse and is passed over.
        bool ok = false;
        const qint64 sequence = match.captured(1).toLongLong(&ok);
        if (ok && sequence > highest)
            highest = sequence;
    }
    return prefix + QLatin1Char('-') + year + QLatin1Char('-') +
        QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

bool BillingStore::docNumberTaken(const DemoStore& store, const QString& number,
                                  const std::optional<QString>& editingId)
{
    const QString wanted = number.trimmed();
    for (const BillPtr& bill : store.bills()) {
        if (editingId && bill->id == *editingId)
            continue;
        if (bill->number.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DocumentSeller BillingStore::sellerOf(const DemoStore& store, const DemoBill& bill)
{
    // A draft ignores even a kept seller, so it follows later changes of the shop's details.
    if (bill.seller && bill.status != QLatin1String("Draft"))
        return *bill.seller;
    return {store.businessName(), store.phone(), store.address(), store.state(), store.gstin()};
}

BillPtr BillingStore::duplicateDocument(DemoStore& store, const DemoBill& source)
{
    // The series is what stands before the first dash: EST-2025-004 gives EST. A number with no
    // dash, such as 1042, falls back to EST for an estimate and MN for a bill.
    const qsizetype dash = source.number.indexOf(QLatin1Char('-'));
    const QString prefix =
        dash >= 0 ? source.number.left(dash) : (source.isEstimate ? QStringLiteral("EST") : QStringLiteral("MN"));
    const QDateTime now = platform::clock().now();

    auto copy = std::make_shared<DemoBill>();
    copy->id = QStringLiteral("bill-") + store.nextId();
    copy->number = nextDocNumber(store, prefix);
    copy->date = now;
    copy->status = QStringLiteral("Draft");
    // Counted from now, not from the source's dates: 15 days for an estimate, 7 for a bill.
    if (source.isEstimate)
        copy->validUntil = now.addSecs(15 * 24 * 3600);
    else
        copy->dueDate = now.addSecs(7 * 24 * 3600);

    copy->partyId = source.partyId;
    copy->partyName = source.partyName;
    copy->customerGstin = source.customerGstin;
    copy->includeGst = source.includeGst;
    copy->interState = source.interState;
    copy->placeOfSupply = source.placeOfSupply;
    copy->notes = source.notes;
    copy->termsAndConditions = source.termsAndConditions;
    copy->billDiscount = source.billDiscount;
    copy->roundOff = source.roundOff;
    copy->isEstimate = source.isEstimate;
    for (const BillLine& line : source.lines) {
        BillLine fresh;
        fresh.name = line.name;
        fresh.productId = line.productId;
        fresh.unit = line.unit;
        fresh.description = line.description;
        fresh.quantity = line.quantity;
        fresh.rate = line.rate;
        fresh.discount = line.discount;
        fresh.gstRate = line.gstRate;
        copy->lines.append(fresh);
    }
    // Not copied: the saved JSON, what was paid, the payment mode and the conversion link.
    return copy;
}

// Two presses are the same only when all these values are equal. The amount is whole paise as
// text, 100.50 as "10050", and the date keeps its milliseconds, so a retry has to pass the first
// date, not a fresh one.
QJsonObject BillingStore::paymentInput(const QString& billId, const QDateTime& date, const QString& method,
                                       const QString& note, Money amount)
{
    return QJsonObject{{QStringLiteral("bill"), billId},
                       {QStringLiteral("record"), QStringLiteral("payment")},
                       {QStringLiteral("paise"), QString::number(amount.paise())},
                       {QStringLiteral("date"), date.toString(Qt::ISODateWithMs)},
                       {QStringLiteral("method"), method},
                       {QStringLiteral("note"), note}};
}

QCoro::Task<> BillingStore::recordBillPayment(std::shared_ptr<DemoStore> store, BillPtr bill, QDateTime date,
                                              QString method, QString note, Money amount,
                                              std::shared_ptr<ChangeIntent> intent)
{
    const QJsonObject input = paymentInput(bill->id, date, method, note, amount);
    const PaidState before = PaidState::of(*bill);
    // Sent again as first made: the reloaded bill may hold this payment already.
    if (!intent->press(input)) {
        // Starts from received() because a Paid bill counts its whole total: with total 1000 and
        // paidAmount 0, adding 50 gives 1050, where the bare field would give 50.
        const Money received = BillingBill(*bill).received();
        bill->payments.append(BillPayment{amount.rupees(), date, method, note});
        bill->paidAmount = (received + amount).rupees();
        bill->paymentMode = method;
        syncBillStatus(*bill);
    }
    auto saving = saveOrRestore(std::move(store), std::move(bill), before, std::move(intent));
    co_await std::move(saving);
}

QCoro::Task<> BillingStore::markBillPaid(std::shared_ptr<DemoStore> store, BillPtr bill,
                                         std::shared_ptr<ChangeIntent> intent)
{
    const Money due = BillingBill(*bill).balanceDue();
    const QJsonObject input{{QStringLiteral("bill"), bill->id}, {QStringLiteral("record"), QStringLiteral("paid")}};
    const bool resumed = intent->press(input);
    const PaidState before = PaidState::of(*bill);
    // With 400 received of 1000, a Cash payment of 600 is added, paidAmount becomes 1000 and the
    // sync gives Paid. With nothing due, the status is set directly below, since the sync does not
    // turn a bill with a total of 0 Paid.
    if (due > Money() && !resumed) {
        const Money received = BillingBill(*bill).received();
        bill->payments.append(BillPayment{due.rupees(), platform::clock().now(), QStringLiteral("Cash"),
                                          QStringLiteral("Marked as paid")});
        bill->paidAmount = (received + due).rupees();
        bill->paymentMode = QStringLiteral("Cash");
        syncBillStatus(*bill);
    }
    // A cancelled bill stays cancelled; only its payments move.
    if (due <= Money() && !resumed && bill->status != cancelled)
        bill->status = QStringLiteral("Paid");
    auto saving = saveOrRestore(std::move(store), std::move(bill), before, std::move(intent));
    co_await std::move(saving);
}

QCoro::Task<> BillingStore::markBillUnpaid(std::shared_ptr<DemoStore> store, BillPtr bill,
                                           std::shared_ptr<ChangeIntent> intent)
{
    const QJsonObject input{{QStringLiteral("bill"), bill->id}, {QStringLiteral("record"), QStringLiteral("unpaid")}};
    const PaidState before = PaidState::of(*bill);
    // Sets Sent directly because syncBillStatus would leave a status other than Paid or Partial as
    // it is. paymentMode keeps its last value.
    if (!intent->press(input)) {
        bill->paidAmount = 0;
        bill->payments.clear();
        if (bill->status != cancelled)
            bill->status = QStringLiteral("Sent");
    }
    auto saving = saveOrRestore(std::move(store), std::move(bill), before, std::move(intent));
    co_await std::move(saving);
}

QCoro::Task<BillPtr> BillingStore::convertEstimateToBill(std::shared_ptr<DemoStore> store, BillPtr estimate)
{
    auto converting = store->convertEstimate(std::move(estimate));
    co_return co_await std::move(converting);
}
