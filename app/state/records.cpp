/*
 * Turns the service's JSON records into the shop's structs and turns those structs back into the
 * JSON bodies of saves. A reader takes a record view, keeps the record's JSON in `raw` where the
 * struct has one, and fills typed fields, rounding money to the paisa and putting codes into
 * display form. A body function goes the other way: some start from `raw`, so that keys without a
 * field are sent back, while others build the object afresh and consult `raw` for a few choices at
 * most. A key read one way here has to be written so that the next read gives the same field. The
 * ledger entry is special: its `raw` lacks the keys its body rewrites, and a separate comparison
 * mirrors its reader field by field.
 */
#include "state/records.h"

#include "state/json_values.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Gives the JSON value with its type, for callers that must tell a number or a boolean from a
// text, or an absent key from one holding a value.
QJsonValue at(const RecordView& record, const char* key)
{
    return record.value(QLatin1StringView(key));
}

// Null and absent count as the same thing. An empty text, 0 and false are all present, so they win
// over a fallback.
bool present(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

// A reference given under "party" as {"partyId": ...}.
QString partyReference(const RecordView& record)
{
    // Without a "party" object the view is empty, so the id is looked up in a record that has no
    // keys; no separate check is needed.
    return record.object(QLatin1StringView("party")).idAt("partyId");
}

// json::address of the value under "address", read without making Qt objects of a page's record.
QString addressOf(const RecordView& record)
{
    // Only an address in parts is joined. Empty parts are left out with their separator: line1 "12
    // Hill Road" and city "Pune" alone give "12 Hill Road, Pune".
    if (!record.isObject("address"))
        return record.text("address");
    return record.object(QLatin1StringView("address"))
        .joinedTexts({"line1", "line2", "city", "state", "pincode"}, QLatin1StringView(", "));
}

// Keeps "no date" apart from a date: absent and null give nullopt, while an empty text is present
// and goes on to json::date.
std::optional<QDateTime> optionalDate(const QJsonValue& value)
{
    if (!present(value))
        return std::nullopt;
    return json::date(value);  // present but unreadable reads as now
}

// Nullopt means that the record names no other record; an id that is there goes through the same
// json::id as the other references.
std::optional<QString> optionalId(const QJsonValue& value)
{
    if (!present(value))
        return std::nullopt;
    return json::id(value);
}

// An amount as a record keeps it: rounded to the paisa.
double paisa(double rupees)
{
    // The round trip through Money does the rounding: 12.346 becomes 12.35. Readers and readsAs
    // both use it, which is what lets amounts be compared with ==.
    return Money::fromRupees(rupees).rupees();
}

// Writes an explicit null, so the key is still in the body when there is no value.
QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString partyKindName(PartyKind kind)
{
    return kind == PartyKind::supplier ? QStringLiteral("supplier") : QStringLiteral("customer");
}

// The opening type follows the kind, so a new party's opening amount counts as positive in
// signedOpening until the type is changed.
Party::Party(PartyKind kind) : kind(kind), openingType(defaultOpeningType(kind)) {}

QString Party::defaultOpeningType(PartyKind kind)
{
    return kind == PartyKind::supplier ? QStringLiteral("debit") : QStringLiteral("credit");
}

double Party::signedOpening() const
{
    // A customer's 500 with "credit" gives 500 and with "debit" gives -500; for a supplier it is
    // the reverse. The match is exact, so any other text, an empty one included, also turns the
    // sign.
    const bool usual = (kind == PartyKind::customer && openingType == QLatin1String("credit")) ||
        (kind == PartyKind::supplier && openingType == QLatin1String("debit"));
    return usual ? opening : -opening;
}

bool paymentRaisesBalance(const DemoPayment& payment, const Party* party)
{
    // `party` may be null, which gives false. "Paid" is the title form that readPayment stores, so
    // a lower-case "paid" would not match.
    return party && party->kind == PartyKind::customer && payment.direction == QLatin1String("Paid");
}

double ItemizedLine::total() const
{
    // The rate goes in unrounded and only the product is brought to the paisa: 8 × 0.125 is 1.00,
    // where a rate rounded first to 0.13 would give 1.04.
    return Money::times(quantity, rate).rupees();
}

// For entries made in the application: `raw` stays empty, so entryBody uses its fallbacks. The
// amount is stored as passed, and the itemized note is not filled from `note` as readEntry does.
LedgerEntry::LedgerEntry(QDateTime date, QString id, bool increases, QString note, QString partyId, double amount,
                         QList<ItemizedLine> itemLines, QString itemizedNote)
    : id(std::move(id)),
      partyId(std::move(partyId)),
      amount(amount),
      increases(increases),
      date(std::move(date)),
      note(std::move(note)),
      itemLines(std::move(itemLines)),
      itemizedNote(std::move(itemizedNote))
{}

// The category comes first, before the id and the name. All three are QString, so arguments in the
// wrong order still compile.
Product::Product(QString category, QString id, QString name, double price, qint64 stock, qint64 lowStockAt,
                 QString barcode)
    : id(std::move(id)),
      name(std::move(name)),
      category(std::move(category)),
      price(price),
      stock(stock),
      lowStockAt(lowStockAt),
      barcode(std::move(barcode))
{}

// The message stands before the party id, unlike the order of the fields; both are QString, so the
// compiler does not catch a swap.
DemoReminder::DemoReminder(QDateTime scheduledAt, QString id, QString message, QString partyId, double amount,
                           bool done)
    : id(std::move(id)),
      partyId(std::move(partyId)),
      scheduledAt(std::move(scheduledAt)),
      amount(amount),
      message(std::move(message)),
      done(done)
{}

// ---- readers ----

Party readParty(const RecordView& o, PartyKind kind)
{
    // The kind comes from the caller and not from the record. It has to be set before the opening
    // type, whose default depends on it.
    Party p(kind);
    p.raw = o.json();
    p.id = o.id();
    p.name = o.text("name");
    p.phone = o.text("phone");
    p.opening = paisa(o.number("openingBalance"));
    p.notes = o.text("notes");
    // The default is used only for an absent or null type; an empty text is kept as written.
    p.openingType = o.has("openingBalanceType") ? o.commonText("openingBalanceType") : Party::defaultOpeningType(kind);
    p.email = o.text("email");
    p.address = addressOf(o);
    p.gstin = o.text("gstin");
    p.aadhaar = o.text("aadhaar");
    p.contactPerson = o.text("contactPerson");
    p.altPhone = o.text("altPhone");
    p.businessCategory = o.text("businessCategory");
    p.paymentTerms = o.text("paymentTerms");
    p.createdAt = o.date("createdAt");
    // Only a JSON number counts. A missing balance, or one sent as text, leaves the field without
    // a value, which is not the same as a balance of 0.
    if (const QJsonValue balance = at(o, "balance"); balance.isDouble())
        p.serviceBalance = paisa(balance.toDouble());
    return p;
}

namespace {

// The keys of a transaction that its body writes anew from the entry's own fields at every save:
// an entry's `raw` goes without them, for a large shop holds a hundred thousand entries.
constexpr std::string_view kRewrittenEntryKeys[] = {"party", "type", "totalAmount", "transactionDate", "remark"};

}  // namespace

// Fills an entry partly from the record and partly from the details parsed into `raw`, so `raw`
// has to be set before the item lines are copied. Throws json::FormatError when "lineItems" is
// neither a list of objects nor absent or null. A field added here needs its counterpart in
// readsAs.
LedgerEntry readEntry(const RecordView& o)
{
    // The party's id is a shared text, far away in memory: it is found while the rest is read.
    const RecordView party = o.object(QLatin1StringView("party"));
    // First of the two warming steps; the second follows after `raw` is built, and the id itself
    // is read last. Moving them together would take away the time the loads need, but would not
    // change the result.
    party.warmIdAt("partyId", true);
    LedgerEntry e;
    // The details are read from the whole record, while the JSON kept beside them goes without the
    // rewritten keys.
    e.raw = EntryJson(o.jsonWithout(kRewrittenEntryKeys), TxFields::read(o));
    party.warmIdAt("partyId");
    e.id = o.id();
    e.amount = paisa(o.number("totalAmount"));
    e.increases = o.textIs("type", QLatin1String("debit"));
    e.date = o.date("transactionDate");
    e.note = o.commonText("remark");
    e.partyId = party.idAt("partyId");
    // The details read every item line already; the list is walked here only to refuse one that is
    // not a list of objects (the details skip what is not an object, so theirs is then the same list).
    if (const qsizetype count = o.list("lineItems", true).size(); count > 0) {
        // Name, quantity and rate are all that is taken; the line's amount is worked out again by
        // ItemizedLine::total.
        const QList<TxLine>& lines = e.raw.fields().lines();
        e.itemLines.reserve(count);
        for (const TxLine& line : lines)
            e.itemLines.append({line.name, line.quantity, line.rate});
    }
    // Both notes start equal, so entryBody sends the same remark whether or not the entry has
    // lines, and readsAs can check one against the other.
    e.itemizedNote = e.note;
    return e;
}

// Compares without building a second entry. The kept JSON covers every member except the rewritten
// keys, and each of those is compared through the field readEntry makes of it. Amounts pass
// through the same rounding, so exact equality holds. An entry whose two notes differ cannot be
// the result of a read and gives false.
bool readsAs(const RecordView& o, const LedgerEntry& entry)
{
    // The item lines and the details come from the members `raw` keeps.
    return o.jsonWithoutIs(kRewrittenEntryKeys, entry.raw) && entry.id == o.id() &&
        entry.amount == paisa(o.number("totalAmount")) && entry.increases == o.textIs("type", QLatin1String("debit")) &&
        o.dateIs("transactionDate", entry.date) && o.commonTextIs("remark", entry.note) &&
        entry.itemizedNote == entry.note && o.object(QLatin1StringView("party")).idAtIs("partyId", entry.partyId);
}

DemoBill readBill(const RecordView& o, bool isEstimate)
{
    DemoBill b;
    b.raw = o.json();
    b.id = o.id();
    // "customer" wins when it is present and not null; otherwise the id is looked for under
    // "supplier".
    b.partyId = o.idAt(o.has("customer") ? "customer" : "supplier");
    b.number = o.text(isEstimate ? "estimateNumber" : "billNumber");
    b.date = o.date(isEstimate ? "estimateDate" : "billDate");
    b.isEstimate = isEstimate;
    b.status = json::title(o.text("status"));
    // Whether the document carries GST is derived from its GST amount, not from the line rates:
    // lines at 18 percent with a "gstAmount" of 0 give false.
    b.includeGst = o.number("gstAmount") > 0;
    b.notes = o.text("notes");
    b.dueDate = optionalDate(at(o, "dueDate"));
    b.validUntil = optionalDate(at(o, "validUntil"));
    b.paidAmount = paisa(o.number("paidAmount"));
    b.roundOff = paisa(o.number("roundOff"));
    // Left without a value unless the total is a number, in which case DemoBill::total uses it
    // instead of the sum of the rows.
    if (const QJsonValue total = at(o, "totalAmount"); total.isDouble())
        b.storedTotal = paisa(total.toDouble());

    // Collects the lines' discounts, because the record's "discountAmount" holds them together
    // with the discount on the whole document.
    Money lineDiscounts;
    // With `false`, an element that is not an object comes as an empty view and still makes a
    // line, so the lines keep the count and order of the record's list.
    for (const RecordView& item : o.list("lineItems", false)) {
        BillLine line;
        line.name = item.text("name");
        line.productId = item.has("product") ? std::optional<QString>(item.idAt("product")) : std::nullopt;
        const QString unit = item.text("unit");
        line.unit = unit.isEmpty() ? QStringLiteral("unit") : unit;
        line.description = item.text("description");
        line.quantity = item.number("quantity");
        line.rate = item.number("rate");
        line.discount = paisa(item.number("discount"));
        line.gstRate = item.number("gstRate");
        lineDiscounts += Money::fromRupees(line.discount);
        b.lines.append(line);
    }
    // With a "discountAmount" of 150 and line discounts of 40 and 60, the document's own discount
    // is 50. Line discounts above the recorded amount give 0, not a negative discount. billBody
    // adds the two parts together again.
    b.billDiscount = std::max(Money(), Money::fromRupees(o.number("discountAmount")) - lineDiscounts).rupees();

    b.termsAndConditions = o.text("termsAndConditions");
    b.placeOfSupply = o.text("placeOfSupply");
    // Only a JSON true counts; a 1 or the text "true" reads as false.
    b.interState = at(o, "interState") == QJsonValue(true);
    b.partyName = o.text("partyName");
    b.customerGstin = o.text("customerGstin");
    b.paymentMode = json::paymentMode(o.text("paymentMode"));
    // Stricter than the item lines: an element that is not an object throws json::FormatError, and
    // no bill is returned.
    for (const RecordView& p : o.list("payments", true))
        b.payments.append(
            {paisa(p.number("amount")), p.date("date"), json::paymentMode(p.text("method")), p.text("note")});
    b.convertedToId = optionalId(at(o, "convertedBill"));
    if (o.isObject("seller")) {
        const RecordView seller = o.object(QLatin1StringView("seller"));
        // Taken as a raw value because it is used twice: joined into one line of text, and again
        // for its "state" part, which is kept in a field of its own.
        const QJsonValue address = seller.value(QLatin1StringView("address"));
        b.seller = DocumentSeller{seller.text("name"), seller.text("phone"), json::address(address),
                                  json::str(json::map(address).value(QLatin1String("state"))), seller.text("gstin")};
    }
    if (o.isObject("buyer")) {
        const RecordView buyer = o.object(QLatin1StringView("buyer"));
        b.buyer = DocumentBuyer{buyer.text("name"), buyer.text("phone"),
                                json::address(buyer.value(QLatin1StringView("address"))), buyer.text("gstin")};
    }
    return b;
}

Product readProduct(const RecordView& o)
{
    Product p;
    p.raw = o.json();
    p.id = o.id();
    p.name = o.text("name");
    p.category = o.text("category");
    // "rate" is used only when "price" is absent or null, so a price of 0 stands. productBody
    // writes both keys with the same value.
    p.price = o.number(o.has("price") ? "price" : "rate");
    p.stock = json::whole(o.number("stock"));
    p.lowStockAt = json::whole(o.number("lowStockAlert"));
    p.barcode = o.text("barcode");
    return p;
}

StockMovement readMovement(const RecordView& o)
{
    StockMovement m;
    m.productId = o.idAt("product");
    m.quantity = json::whole(o.number("quantity"));
    // Makes stock taken out negative: "out" with 5 becomes -5. The test for a positive quantity
    // keeps an "out" already written as -5 from turning back into 5.
    if (o.text("type") == QLatin1String("out") && m.quantity > 0)
        m.quantity = -m.quantity;
    m.previousStock = json::whole(o.number("previousStock"));
    m.newStock = json::whole(o.number("newStock"));
    m.reason = json::title(o.text("reason"));
    m.date = o.date("createdAt");
    m.note = o.text("note");
    return m;
}

DemoReminder readReminder(const RecordView& o)
{
    DemoReminder r;
    r.raw = o.json();
    r.id = o.id();
    r.partyId = partyReference(o);
    r.scheduledAt = o.date("scheduledAt");
    r.amount = paisa(o.number("amount"));
    r.message = o.text(o.has("message") ? "message" : "title");
    const QString status = o.text("status");
    // Two end states fold into one flag; which of them the record had is seen only in `raw`.
    r.done = status == QLatin1String("sent") || status == QLatin1String("cancelled");
    return r;
}

DemoDefaulter readDefaulter(const RecordView& o)
{
    DemoDefaulter d;
    d.raw = o.json();
    d.id = o.id();
    d.partyId = o.idAt("customer");
    d.dueAmount = paisa(o.number("dueAmount"));
    d.daysOverdue = json::whole(o.number("daysOverdue"));
    d.declaredAt = o.date("declaredAt");
    d.status = json::title(o.text("status"));
    d.notes = o.text("notes");
    d.severity = json::title(o.text("severity"));
    return d;
}

DemoPayment readPayment(const RecordView& o)
{
    DemoPayment p;
    p.raw = o.json();
    p.id = o.id();
    p.partyId = partyReference(o);
    p.amount = paisa(o.number("amount"));
    QJsonValue when;
    // The first key that is present decides the date, in this order. With "paidAt" null and
    // "scheduledAt" set, the scheduled time is used. A present value ends the search even if it
    // cannot be read as a date.
    for (const char* key : {"paidAt", "scheduledAt", "createdAt"}) {
        if (present(at(o, key))) {
            when = at(o, key);
            break;
        }
    }
    p.date = json::date(when);
    p.direction = json::title(o.text("type"));
    p.mode = json::paymentMode(o.text("paymentMode"));
    // "pending" becomes "Scheduled" only when the record also has a scheduled time; without one it
    // shows as "Pending".
    const bool scheduled = o.text("status") == QLatin1String("pending") && present(at(o, "scheduledAt"));
    p.status = scheduled ? QStringLiteral("Scheduled") : json::title(o.text("status"));
    p.reference = o.text("referenceNo");
    p.notes = o.text("notes");
    p.ledgerEntryId = optionalId(at(o, "transaction"));
    return p;
}

// ---- bodies ----

QJsonObject partyBody(const Party& party)
{
    // Starts empty, not from `raw`, which serves only for the address. A new Party field that is
    // to be saved therefore needs its own line here.
    QJsonObject body;
    body[QStringLiteral("name")] = party.name;
    // Keeps the ASCII digits alone, so "+91 98-76" is sent as "919876": the plus sign and
    // separators go, the country code stays.
    QString digits;
    for (const QChar c : party.phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    body[QStringLiteral("phone")] = digits;
    body[QStringLiteral("email")] = party.email;
    body[QStringLiteral("openingBalance")] = paisa(party.opening);
    body[QStringLiteral("openingBalanceType")] = party.openingType;
    body[QStringLiteral("notes")] = party.notes;

    const QJsonValue stored = party.raw.value(QLatin1String("address"));
    QJsonObject address = json::map(stored);
    // A stored address in plain text would go back as an empty object and be lost: it goes back
    // as the first line.
    const bool plainText = !stored.isObject() && !party.address.isEmpty();
    // An address in parts that still reads as the same joined text goes back as stored, parts and
    // other keys alike: line1 "A" and city "B" read as "A, B", and an unedited "A, B" changes
    // nothing.
    if (party.address != json::address(stored) || plainText) {
        // The edited one-line text replaces every part; keeping the old parts would make the
        // address read back with them twice and grow at every edit.
        address[QStringLiteral("line1")] = party.address;
        for (const char* key : {"line2", "city", "state", "pincode"})
            address[QLatin1String(key)] = QString();
    }
    body[QStringLiteral("address")] = address;
    body[QStringLiteral("gstin")] = party.gstin;
    // The keys of the other kind are left out altogether, not sent empty.
    if (party.kind == PartyKind::customer) {
        body[QStringLiteral("aadhaar")] = party.aadhaar;
    } else {
        body[QStringLiteral("contactPerson")] = party.contactPerson;
        body[QStringLiteral("altPhone")] = party.altPhone;
        body[QStringLiteral("businessCategory")] = party.businessCategory;
        body[QStringLiteral("paymentTerms")] = party.paymentTerms;
    }
    return body;
}

// Lays the entry's fields over the JSON it was read from. The keys listed in kRewrittenEntryKeys
// must all be set here without condition, because `raw` goes without them after a read: a key
// added to that list but not written here would be lost at the next save.
QJsonObject entryBody(const LedgerEntry& entry, const QJsonObject& partyRef)
{
    QJsonObject body = entry.raw;
    // The stored value wins over the entry's own, and a stored null counts as missing. With 100
    // stored under "amount" and 120 in the entry, "amount" stays 100 while "totalAmount" becomes
    // 120.
    const auto keptOr = [&](const char* key, const QJsonValue& fallback) {
        const QJsonValue kept = entry.raw.value(QLatin1String(key));
        body[QLatin1String(key)] = present(kept) ? kept : fallback;
    };
    body[QStringLiteral("party")] = partyRef;
    // The reverse of readEntry, where "debit" is what makes an entry raise the balance.
    body[QStringLiteral("type")] = entry.increases ? QStringLiteral("debit") : QStringLiteral("credit");
    keptOr("category", entry.itemLines.isEmpty() ? QStringLiteral("simple") : QStringLiteral("itemized"));
    keptOr("amount", paisa(entry.amount));
    body[QStringLiteral("totalAmount")] = paisa(entry.amount);
    keptOr("subtotal", paisa(entry.amount));
    body[QStringLiteral("transactionDate")] = json::writeDate(entry.date);
    body[QStringLiteral("remark")] = entry.itemLines.isEmpty() ? entry.note : entry.itemizedNote;
    QJsonArray lines;
    for (const ItemizedLine& line : entry.itemLines) {
        lines.append(QJsonObject{{QStringLiteral("name"), line.name},
                                 {QStringLiteral("quantity"), line.quantity},
                                 {QStringLiteral("rate"), line.rate},
                                 {QStringLiteral("amount"), line.total()}});
    }
    // The list built above is used only when `raw` has none. A stored list goes back whole, with
    // keys that ItemizedLine does not hold.
    keptOr("lineItems", lines);
    return body;
}

QJsonObject billBody(const DemoBill& bill)
{
    QJsonObject body;
    // A document without a party gets neither key. Otherwise the side is taken from `raw`, since
    // the bill has no field for it; a bill without stored JSON goes under "customer".
    if (!bill.partyId.isEmpty()) {
        const bool supplier = present(bill.raw.value(QLatin1String("supplier")));
        body[supplier ? QStringLiteral("supplier") : QStringLiteral("customer")] = bill.partyId;
    }
    const QJsonValue billType = bill.raw.value(QLatin1String("billType"));
    body[QStringLiteral("billType")] = present(billType) ? billType : QJsonValue(QStringLiteral("invoice"));
    body[QStringLiteral("partyName")] = bill.partyName;
    body[QStringLiteral("customerGstin")] = bill.customerGstin.trimmed().toUpper();
    body[QStringLiteral("status")] = bill.status.toLower();
    body[QStringLiteral("number")] = bill.number;

    QJsonArray lines;
    for (const BillLine& line : bill.lines) {
        // lineTax gives no GST when the document carries none, and the line's amount is then just
        // its taxable amount. For 2 × 100 less 20, with GST of 32.40, the amount is 180 + 32.40 =
        // 212.40.
        const Money gst = bill.lineTax(line).total();
        // The discount sent is the one applied, not the one entered: 500 entered on a line of 200
        // goes out as 200. The GST rate is sent as 0 when the document carries no GST.
        lines.append(QJsonObject{{QStringLiteral("name"), line.name},
                                 {QStringLiteral("quantity"), line.quantity},
                                 {QStringLiteral("rate"), line.rate},
                                 {QStringLiteral("discount"), line.appliedDiscount().rupees()},
                                 {QStringLiteral("product"), orNull(line.productId)},
                                 {QStringLiteral("unit"), line.unit},
                                 {QStringLiteral("description"), line.description},
                                 {QStringLiteral("gstRate"), bill.includeGst ? line.gstRate : 0.0},
                                 {QStringLiteral("gstAmount"), gst.rupees()},
                                 {QStringLiteral("amount"), (line.taxableAmount() + gst).rupees()}});
    }
    body[QStringLiteral("lineItems")] = lines;
    // Worked out once, so that the subtotal, discount, GST and round-off sent all come from the
    // same calculation.
    const DocumentSums sums = bill.sums();
    body[QStringLiteral("subtotal")] = sums.subtotal.rupees();
    // Line discounts and the document's own go out as one figure, the form readBill takes apart
    // again.
    body[QStringLiteral("discountAmount")] = (sums.discountTotal + sums.billDiscount).rupees();
    body[QStringLiteral("gstAmount")] = sums.gstTotal().rupees();
    body[QStringLiteral("roundOff")] = sums.roundOff.rupees();
    // This is the stored total when the bill has one, so it need not equal the sum of the figures
    // above.
    body[QStringLiteral("totalAmount")] = bill.total().rupees();
    body[QStringLiteral("paidAmount")] = Money::fromRupees(bill.paidAmount).rupees();
    body[QStringLiteral("dueAmount")] = bill.dueAmount().rupees();
    body[QStringLiteral("paymentMode")] = json::mode(bill.paymentMode);
    // The key depends on the kind of document and has to match the one readBill reads the date
    // from.
    body[bill.isEstimate ? QStringLiteral("estimateDate") : QStringLiteral("billDate")] = json::writeDate(bill.date);
    body[QStringLiteral("dueDate")] = json::writeDate(bill.dueDate);
    body[QStringLiteral("validUntil")] = json::writeDate(bill.validUntil);
    body[QStringLiteral("notes")] = bill.notes;
    body[QStringLiteral("termsAndConditions")] = bill.termsAndConditions;
    body[QStringLiteral("placeOfSupply")] = bill.placeOfSupply;
    body[QStringLiteral("interState")] = bill.interState;
    QJsonArray payments;
    for (const BillPayment& payment : bill.payments) {
        payments.append(QJsonObject{{QStringLiteral("amount"), Money::fromRupees(payment.amount).rupees()},
                                    {QStringLiteral("method"), json::mode(payment.method)},
                                    {QStringLiteral("date"), json::writeDate(payment.date)},
                                    {QStringLiteral("note"), payment.note}});
    }
    body[QStringLiteral("payments")] = payments;
    return body;
}

QJsonObject productBody(const Product& product, const QJsonObject& attributes)
{
    // The order of the three layers decides who wins: stored JSON first, attributes over it, the
    // product's own fields last. An attribute called "name" or "stock" therefore cannot replace
    // the product's value.
    QJsonObject body = product.raw;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        body[it.key()] = it.value();
    body[QStringLiteral("name")] = product.name;
    body[QStringLiteral("category")] = product.category;
    body[QStringLiteral("price")] = product.price;
    body[QStringLiteral("rate")] = product.price;
    body[QStringLiteral("stock")] = product.stock;
    body[QStringLiteral("lowStockAlert")] = product.lowStockAt;
    // A blank barcode writes nothing, so a value that `raw` or the attributes put under the key
    // stays in the body.
    const QString barcode = product.barcode.trimmed();
    if (!barcode.isEmpty())
        body[QStringLiteral("barcode")] = barcode;
    return body;
}

QJsonObject reminderBody(const DemoReminder& reminder, const QJsonObject& partyRef)
{
    // Built afresh, without `raw`: only the keys set below are sent.
    QJsonObject body;
    body[QStringLiteral("party")] = partyRef;
    body[QStringLiteral("amount")] = paisa(reminder.amount);
    // The title is never empty, while "message" below still goes out as it is, empty or not.
    body[QStringLiteral("title")] = reminder.message.isEmpty() ? QStringLiteral("Payment reminder") : reminder.message;
    body[QStringLiteral("message")] = reminder.message;
    body[QStringLiteral("scheduledAt")] = json::writeDate(reminder.scheduledAt);
    body[QStringLiteral("status")] = reminder.done ? QStringLiteral("sent") : QStringLiteral("pending");
    return body;
}

QJsonObject defaulterBody(const DemoDefaulter& defaulter)
{
    // Starting from the stored JSON keeps the keys that have no field; those set below replace
    // their stored values.
    QJsonObject body = defaulter.raw;
    body[QStringLiteral("customer")] = defaulter.partyId;
    body[QStringLiteral("dueAmount")] = paisa(defaulter.dueAmount);
    body[QStringLiteral("daysOverdue")] = defaulter.daysOverdue;
    // Severity and status go back in lower case, undoing the title form readDefaulter gave them.
    body[QStringLiteral("severity")] = defaulter.severity.toLower();
    QString status = defaulter.status.toLower();
    // "resolved" is sent as "settled", so both words end up as one state at the service.
    if (status == QLatin1String("resolved"))
        status = QStringLiteral("settled");
    body[QStringLiteral("status")] = status;
    body[QStringLiteral("declaredAt")] = json::writeDate(defaulter.declaredAt);
    body[QStringLiteral("notes")] = defaulter.notes;
    return body;
}
