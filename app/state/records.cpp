#include "state/records.h"

#include "state/json_values.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

QJsonValue at(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key));
}

bool present(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

// A reference given under "party" as {"partyId": ...}.
QString partyReference(const QJsonObject& object)
{
    return json::id(json::map(at(object, "party")).value(QLatin1String("partyId")));
}

std::optional<QDateTime> optionalDate(const QJsonValue& value)
{
    if (!present(value))
        return std::nullopt;
    return json::date(value);  // present but unreadable reads as now
}

std::optional<QString> optionalId(const QJsonValue& value)
{
    if (!present(value))
        return std::nullopt;
    return json::id(value);
}

QJsonObject elementObject(const QJsonValue& element, const QString& listKey)
{
    if (!element.isObject())
        throw json::FormatError(listKey);
    return element.toObject();
}

QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString partyKindName(PartyKind kind)
{
    return kind == PartyKind::supplier ? QStringLiteral("supplier") : QStringLiteral("customer");
}

Party::Party(PartyKind kind) : kind(kind), openingType(defaultOpeningType(kind)) {}

QString Party::defaultOpeningType(PartyKind kind)
{
    return kind == PartyKind::supplier ? QStringLiteral("debit") : QStringLiteral("credit");
}

double Party::signedOpening() const
{
    const bool usual = (kind == PartyKind::customer && openingType == QLatin1String("credit"))
        || (kind == PartyKind::supplier && openingType == QLatin1String("debit"));
    return usual ? opening : -opening;
}

double ItemizedLine::total() const
{
    const double product = quantity * rate;
    if (!std::isfinite(product))
        return product;
    return QString::number(product, 'f', 2).toDouble();
}

LedgerEntry::LedgerEntry(QDateTime date, QString id, bool increases, QString note, QString partyId, double amount,
                         QList<ItemizedLine> itemLines, QString itemizedNote)
    : id(std::move(id)), partyId(std::move(partyId)), amount(amount), increases(increases), date(std::move(date)),
      note(std::move(note)), itemLines(std::move(itemLines)), itemizedNote(std::move(itemizedNote))
{
}

Product::Product(QString category, QString id, QString name, double price, qint64 stock, qint64 lowStockAt,
                 QString barcode)
    : id(std::move(id)), name(std::move(name)), category(std::move(category)), price(price), stock(stock),
      lowStockAt(lowStockAt), barcode(std::move(barcode))
{
}

DemoReminder::DemoReminder(QDateTime scheduledAt, QString id, QString message, QString partyId, double amount,
                           bool done)
    : id(std::move(id)), partyId(std::move(partyId)), scheduledAt(std::move(scheduledAt)), amount(amount),
      message(std::move(message)), done(done)
{
}

// ---- readers ----

Party readParty(const QJsonObject& o, PartyKind kind)
{
    Party p(kind);
    p.raw = o;
    p.id = json::id(o);
    p.name = json::str(at(o, "name"));
    p.phone = json::str(at(o, "phone"));
    p.opening = json::num(at(o, "openingBalance"));
    p.notes = json::str(at(o, "notes"));
    const QJsonValue type = at(o, "openingBalanceType");
    p.openingType = present(type) ? json::str(type) : Party::defaultOpeningType(kind);
    p.email = json::str(at(o, "email"));
    p.address = json::address(at(o, "address"));
    p.gstin = json::str(at(o, "gstin"));
    p.aadhaar = json::str(at(o, "aadhaar"));
    p.contactPerson = json::str(at(o, "contactPerson"));
    p.altPhone = json::str(at(o, "altPhone"));
    p.businessCategory = json::str(at(o, "businessCategory"));
    p.paymentTerms = json::str(at(o, "paymentTerms"));
    p.createdAt = json::date(at(o, "createdAt"));
    return p;
}

LedgerEntry readEntry(const QJsonObject& o)
{
    LedgerEntry e;
    e.raw = o;
    e.id = json::id(o);
    e.partyId = partyReference(o);
    e.amount = json::num(at(o, "totalAmount"));
    e.increases = json::str(at(o, "type")) == QLatin1String("debit");
    e.date = json::date(at(o, "transactionDate"));
    e.note = json::str(at(o, "remark"));
    const QString key = QStringLiteral("lineItems");
    for (const QJsonValue& element : json::list(o, key)) {
        const QJsonObject line = elementObject(element, key);
        e.itemLines.append({json::str(line.value(QLatin1String("name"))), json::num(line.value(QLatin1String("quantity"))),
                            json::num(line.value(QLatin1String("rate")))});
    }
    e.itemizedNote = e.note;
    return e;
}

DemoBill readBill(const QJsonObject& o, bool isEstimate)
{
    DemoBill b;
    b.raw = o;
    b.id = json::id(o);
    const QJsonValue customer = at(o, "customer");
    b.partyId = json::id(present(customer) ? customer : at(o, "supplier"));
    b.number = json::str(at(o, isEstimate ? "estimateNumber" : "billNumber"));
    b.date = json::date(at(o, isEstimate ? "estimateDate" : "billDate"));
    b.isEstimate = isEstimate;
    b.status = json::title(at(o, "status"));
    b.includeGst = json::num(at(o, "gstAmount")) > 0;
    b.notes = json::str(at(o, "notes"));
    b.dueDate = optionalDate(at(o, "dueDate"));
    b.validUntil = optionalDate(at(o, "validUntil"));
    b.paidAmount = json::num(at(o, "paidAmount"));
    b.roundOff = json::num(at(o, "roundOff"));

    double lineDiscounts = 0;
    for (const QJsonValue& element : json::list(o, QStringLiteral("lineItems"))) {
        const QJsonObject item = json::map(element);
        BillLine line;
        line.name = json::str(item.value(QLatin1String("name")));
        const QJsonValue product = item.value(QLatin1String("product"));
        line.productId = optionalId(product);
        const QString unit = json::str(item.value(QLatin1String("unit")));
        line.unit = unit.isEmpty() ? QStringLiteral("unit") : unit;
        line.description = json::str(item.value(QLatin1String("description")));
        line.quantity = json::num(item.value(QLatin1String("quantity")));
        line.rate = json::num(item.value(QLatin1String("rate")));
        line.discount = json::num(item.value(QLatin1String("discount")));
        line.gstRate = json::num(item.value(QLatin1String("gstRate")));
        lineDiscounts += line.discount;
        b.lines.append(line);
    }
    b.billDiscount = std::max(0.0, json::num(at(o, "discountAmount")) - lineDiscounts);

    b.termsAndConditions = json::str(at(o, "termsAndConditions"));
    b.placeOfSupply = json::str(at(o, "placeOfSupply"));
    b.interState = at(o, "interState") == QJsonValue(true);
    b.partyName = json::str(at(o, "partyName"));
    b.customerGstin = json::str(at(o, "customerGstin"));
    b.paymentMode = json::paymentMode(at(o, "paymentMode"));
    const QString paymentsKey = QStringLiteral("payments");
    for (const QJsonValue& element : json::list(o, paymentsKey)) {
        const QJsonObject p = elementObject(element, paymentsKey);
        b.payments.append({json::num(p.value(QLatin1String("amount"))), json::date(p.value(QLatin1String("date"))),
                           json::paymentMode(p.value(QLatin1String("method"))),
                           json::str(p.value(QLatin1String("note")))});
    }
    b.convertedToId = optionalId(at(o, "convertedBill"));
    return b;
}

Product readProduct(const QJsonObject& o)
{
    Product p;
    p.raw = o;
    p.id = json::id(o);
    p.name = json::str(at(o, "name"));
    p.category = json::str(at(o, "category"));
    const QJsonValue price = at(o, "price");
    p.price = json::num(present(price) ? price : at(o, "rate"));
    p.stock = json::whole(json::num(at(o, "stock")));
    p.lowStockAt = json::whole(json::num(at(o, "lowStockAlert")));
    p.barcode = json::str(at(o, "barcode"));
    return p;
}

StockMovement readMovement(const QJsonObject& o)
{
    StockMovement m;
    m.productId = json::id(at(o, "product"));
    m.quantity = json::whole(json::num(at(o, "quantity")));
    if (json::str(at(o, "type")) == QLatin1String("out") && m.quantity > 0)
        m.quantity = -m.quantity;
    m.previousStock = json::whole(json::num(at(o, "previousStock")));
    m.newStock = json::whole(json::num(at(o, "newStock")));
    m.reason = json::title(at(o, "reason"));
    m.date = json::date(at(o, "createdAt"));
    m.note = json::str(at(o, "note"));
    return m;
}

DemoReminder readReminder(const QJsonObject& o)
{
    DemoReminder r;
    r.raw = o;
    r.id = json::id(o);
    r.partyId = partyReference(o);
    r.scheduledAt = json::date(at(o, "scheduledAt"));
    r.amount = json::num(at(o, "amount"));
    const QJsonValue message = at(o, "message");
    r.message = json::str(present(message) ? message : at(o, "title"));
    const QString status = json::str(at(o, "status"));
    r.done = status == QLatin1String("sent") || status == QLatin1String("cancelled");
    return r;
}

DemoDefaulter readDefaulter(const QJsonObject& o)
{
    DemoDefaulter d;
    d.raw = o;
    d.id = json::id(o);
    d.partyId = json::id(at(o, "customer"));
    d.dueAmount = json::num(at(o, "dueAmount"));
    d.daysOverdue = json::whole(json::num(at(o, "daysOverdue")));
    d.declaredAt = json::date(at(o, "declaredAt"));
    d.status = json::title(at(o, "status"));
    d.notes = json::str(at(o, "notes"));
    d.severity = json::title(at(o, "severity"));
    return d;
}

DemoPayment readPayment(const QJsonObject& o)
{
    DemoPayment p;
    p.raw = o;
    p.id = json::id(o);
    p.partyId = partyReference(o);
    p.amount = json::num(at(o, "amount"));
    QJsonValue when;
    for (const char* key : {"paidAt", "scheduledAt", "createdAt"}) {
        if (present(at(o, key))) {
            when = at(o, key);
            break;
        }
    }
    p.date = json::date(when);
    p.direction = json::title(at(o, "type"));
    p.mode = json::paymentMode(at(o, "paymentMode"));
    const bool scheduled = json::str(at(o, "status")) == QLatin1String("pending") && present(at(o, "scheduledAt"));
    p.status = scheduled ? QStringLiteral("Scheduled") : json::title(at(o, "status"));
    p.reference = json::str(at(o, "referenceNo"));
    p.notes = json::str(at(o, "notes"));
    p.ledgerEntryId = optionalId(at(o, "transaction"));
    return p;
}

// ---- bodies ----

QJsonObject partyBody(const Party& party)
{
    QJsonObject body;
    body[QStringLiteral("name")] = party.name;
    QString digits;
    for (const QChar c : party.phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    body[QStringLiteral("phone")] = digits;
    body[QStringLiteral("email")] = party.email;
    body[QStringLiteral("openingBalance")] = party.opening;
    body[QStringLiteral("openingBalanceType")] = party.openingType;
    body[QStringLiteral("notes")] = party.notes;

    const QJsonValue stored = party.raw.value(QLatin1String("address"));
    QJsonObject address = json::map(stored);
    // A stored address in plain text would go back as an empty object and be lost: it goes back
    // as the first line.
    const bool plainText = !stored.isObject() && !party.address.isEmpty();
    if (party.address != json::address(stored) || plainText) {
        // The edited one-line text replaces every part; keeping the old parts would make the
        // address read back with them twice and grow at every edit.
        address[QStringLiteral("line1")] = party.address;
        for (const char* key : {"line2", "city", "state", "pincode"})
            address[QLatin1String(key)] = QString();
    }
    body[QStringLiteral("address")] = address;
    body[QStringLiteral("gstin")] = party.gstin;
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

QJsonObject entryBody(const LedgerEntry& entry, const QJsonObject& partyRef)
{
    QJsonObject body = entry.raw;
    const auto keptOr = [&](const char* key, const QJsonValue& fallback) {
        const QJsonValue kept = entry.raw.value(QLatin1String(key));
        body[QLatin1String(key)] = present(kept) ? kept : fallback;
    };
    body[QStringLiteral("party")] = partyRef;
    body[QStringLiteral("type")] = entry.increases ? QStringLiteral("debit") : QStringLiteral("credit");
    keptOr("category", entry.itemLines.isEmpty() ? QStringLiteral("simple") : QStringLiteral("itemized"));
    keptOr("amount", entry.amount);
    body[QStringLiteral("totalAmount")] = entry.amount;
    keptOr("subtotal", entry.amount);
    body[QStringLiteral("transactionDate")] = json::writeDate(entry.date);
    body[QStringLiteral("remark")] = entry.itemLines.isEmpty() ? entry.note : entry.itemizedNote;
    QJsonArray lines;
    for (const ItemizedLine& line : entry.itemLines) {
        lines.append(QJsonObject{{QStringLiteral("name"), line.name},
                                 {QStringLiteral("quantity"), line.quantity},
                                 {QStringLiteral("rate"), line.rate},
                                 {QStringLiteral("amount"), line.total()}});
    }
    keptOr("lineItems", lines);
    return body;
}

QJsonObject billBody(const DemoBill& bill)
{
    QJsonObject body;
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
        const double gst = bill.includeGst ? line.gstAmount() : 0;
        lines.append(QJsonObject{{QStringLiteral("name"), line.name},
                                 {QStringLiteral("quantity"), line.quantity},
                                 {QStringLiteral("rate"), line.rate},
                                 {QStringLiteral("discount"), line.appliedDiscount()},
                                 {QStringLiteral("product"), orNull(line.productId)},
                                 {QStringLiteral("unit"), line.unit},
                                 {QStringLiteral("description"), line.description},
                                 {QStringLiteral("gstRate"), bill.includeGst ? line.gstRate : 0.0},
                                 {QStringLiteral("gstAmount"), gst},
                                 {QStringLiteral("amount"), line.taxableAmount() + gst}});
    }
    body[QStringLiteral("lineItems")] = lines;
    body[QStringLiteral("subtotal")] = bill.subtotal();
    body[QStringLiteral("discountAmount")] = bill.discountTotal() + bill.billDiscount;
    body[QStringLiteral("gstAmount")] = bill.gstTotal();
    body[QStringLiteral("roundOff")] = bill.roundOff;
    body[QStringLiteral("totalAmount")] = bill.total();
    body[QStringLiteral("paidAmount")] = bill.paidAmount;
    body[QStringLiteral("dueAmount")] = bill.dueAmount();
    body[QStringLiteral("paymentMode")] = json::mode(bill.paymentMode);
    body[bill.isEstimate ? QStringLiteral("estimateDate") : QStringLiteral("billDate")] = json::writeDate(bill.date);
    body[QStringLiteral("dueDate")] = json::writeDate(bill.dueDate);
    body[QStringLiteral("validUntil")] = json::writeDate(bill.validUntil);
    body[QStringLiteral("notes")] = bill.notes;
    body[QStringLiteral("termsAndConditions")] = bill.termsAndConditions;
    body[QStringLiteral("placeOfSupply")] = bill.placeOfSupply;
    body[QStringLiteral("interState")] = bill.interState;
    QJsonArray payments;
    for (const BillPayment& payment : bill.payments) {
        payments.append(QJsonObject{{QStringLiteral("amount"), payment.amount},
                                    {QStringLiteral("method"), json::mode(payment.method)},
                                    {QStringLiteral("date"), json::writeDate(payment.date)},
                                    {QStringLiteral("note"), payment.note}});
    }
    body[QStringLiteral("payments")] = payments;
    return body;
}

QJsonObject productBody(const Product& product, const QJsonObject& attributes)
{
    QJsonObject body = product.raw;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        body[it.key()] = it.value();
    body[QStringLiteral("name")] = product.name;
    body[QStringLiteral("category")] = product.category;
    body[QStringLiteral("price")] = product.price;
    body[QStringLiteral("rate")] = product.price;
    body[QStringLiteral("stock")] = product.stock;
    body[QStringLiteral("lowStockAlert")] = product.lowStockAt;
    const QString barcode = product.barcode.trimmed();
    if (!barcode.isEmpty())
        body[QStringLiteral("barcode")] = barcode;
    return body;
}

QJsonObject reminderBody(const DemoReminder& reminder, const QJsonObject& partyRef)
{
    QJsonObject body;
    body[QStringLiteral("party")] = partyRef;
    body[QStringLiteral("amount")] = reminder.amount;
    body[QStringLiteral("title")] = reminder.message.isEmpty() ? QStringLiteral("Payment reminder") : reminder.message;
    body[QStringLiteral("message")] = reminder.message;
    body[QStringLiteral("scheduledAt")] = json::writeDate(reminder.scheduledAt);
    body[QStringLiteral("status")] = reminder.done ? QStringLiteral("sent") : QStringLiteral("pending");
    return body;
}

QJsonObject defaulterBody(const DemoDefaulter& defaulter)
{
    QJsonObject body = defaulter.raw;
    body[QStringLiteral("customer")] = defaulter.partyId;
    body[QStringLiteral("dueAmount")] = defaulter.dueAmount;
    body[QStringLiteral("daysOverdue")] = defaulter.daysOverdue;
    body[QStringLiteral("severity")] = defaulter.severity.toLower();
    QString status = defaulter.status.toLower();
    if (status == QLatin1String("resolved"))
        status = QStringLiteral("settled");
    body[QStringLiteral("status")] = status;
    body[QStringLiteral("declaredAt")] = json::writeDate(defaulter.declaredAt);
    body[QStringLiteral("notes")] = defaulter.notes;
    return body;
}
