#pragma once

#include "core/money.h"
#include "state/bill_sums.h"
#include "state/record_json.h"
#include "state/record_view.h"
#include "state/tx_meta_fields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The business records of a shop as the store holds them. Each (bar the line and movement types)
// keeps the JSON it was read from or saved as in `raw`, so keys the application does not model
// survive a later save. Money is rupees as double, each rounded to the paisa when read (quantities,
// rates and percentages keep their decimals); sums go through Money. Dates are local date-times.

enum class PartyKind { customer, supplier };

// "customer" or "supplier": what is sent as "partyType".
QString partyKindName(PartyKind kind);

struct Party {
    explicit Party(PartyKind kind = PartyKind::customer);

    RecordJson raw;
    QString id;
    QString name;
    QString phone;
    PartyKind kind = PartyKind::customer;
    double opening = 0;
    QString notes;
    QString openingType;  // "credit" or "debit"
    QString email;
    QString address;
    QString gstin;
    QString aadhaar;
    QString contactPerson;
    QString altPhone;
    QString businessCategory;
    QString paymentTerms;
    QDateTime createdAt;
    std::optional<double> serviceBalance;  // the service's own "balance", when it sent a number

    // "credit" for a customer, "debit" for a supplier.
    static QString defaultOpeningType(PartyKind kind);
    // The opening amount, negative when it counts against the party's usual direction.
    double signedOpening() const;
};

struct ItemizedLine {
    QString name;
    double quantity = 0;
    double rate = 0;

    double total() const;  // quantity × rate to 2 decimals
};

struct LedgerEntry {
    LedgerEntry() = default;
    LedgerEntry(QDateTime date, QString id, bool increases, QString note, QString partyId, double amount,
                QList<ItemizedLine> itemLines = {}, QString itemizedNote = {});

    EntryJson raw;  // with the details the lists read from it; read, less the keys a save writes anew
    QString id;
    QString partyId;
    double amount = 0;
    bool increases = false;  // raises the party's balance
    QDateTime date;
    QString note;
    QList<ItemizedLine> itemLines;
    QString itemizedNote;
};

struct BillLine {
    QString name;
    std::optional<QString> productId;
    QString unit = QStringLiteral("unit");
    QString description;
    double quantity = 0;
    double rate = 0;
    double discount = 0;  // rupees, as entered
    double gstRate = 0;  // percent

    Money gross() const;  // quantity × rate, worked out exactly and rounded once
    Money appliedDiscount() const;  // the discount held between 0 and the gross amount
    Money taxableAmount() const;  // gross less the applied discount
    LineTax tax(bool interState) const;
};

struct BillPayment {
    double amount = 0;
    QDateTime date;
    QString method;  // display form
    QString note;
};

// The shop as an issued document names it: kept by the service from the document's first save
// that was not a draft, and never changed after.
struct DocumentSeller {
    QString name;
    QString phone;
    QString address;
    QString state;
    QString gstin;
};

// The document's party as the service kept it at the document's last save: what the document
// shows once that party is deleted.
struct DocumentBuyer {
    QString name;
    QString phone;
    QString address;
    QString gstin;
};

struct DemoBill {
    RecordJson raw;
    QString id;
    QString partyId;
    QString number;
    QDateTime date;
    QList<BillLine> lines;
    bool isEstimate = false;
    QString status;  // title form: "Draft", "Sent", "Paid", ...
    bool includeGst = false;
    QString notes;
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> validUntil;
    double paidAmount = 0;
    double roundOff = 0;
    double billDiscount = 0;  // on the whole document, beside the line discounts
    QString termsAndConditions;
    QString placeOfSupply;
    bool interState = false;
    QString partyName;
    QString customerGstin;
    QString paymentMode = QStringLiteral("Cash");
    QList<BillPayment> payments;
    std::optional<QString> convertedToId;
    // Only for a document read from a service that keeps it.
    std::optional<DocumentSeller> seller;
    // Only for a document read from a service that keeps it.
    std::optional<DocumentBuyer> buyer;
    // The "totalAmount" the service holds for a document read from it. A document saved under an
    // earlier rule keeps it through payments and status changes; the editor drops it when lines,
    // discount or round-off change.
    std::optional<double> storedTotal;

    // The one place a document's figures are worked out: the editor, its preview, the printable
    // document and the detail all read these.
    DocumentSums sums() const;
    Money subtotal() const { return sums().subtotal; }
    Money discountTotal() const { return sums().discountTotal; }
    Money gstTotal() const { return sums().gstTotal(); }
    // The stored total when there is one, else the sum of the shown rows.
    Money total() const;
    // total less paidAmount, not below 0.
    Money dueAmount() const;
    // The lines' GST when the document carries it, else none.
    LineTax lineTax(const BillLine& line) const;
};

struct Product {
    Product() = default;
    Product(QString category, QString id, QString name, double price, qint64 stock, qint64 lowStockAt = 10,
            QString barcode = {});

    RecordJson raw;
    QString id;
    QString name;
    QString category;
    double price = 0;
    qint64 stock = 0;
    qint64 lowStockAt = 10;
    QString barcode;
};

struct StockMovement {
    QString productId;
    qint64 quantity = 0;  // negative for stock taken out
    qint64 previousStock = 0;
    qint64 newStock = 0;
    QString reason;
    QDateTime date;
    QString note;
};

struct DemoReminder {
    DemoReminder() = default;
    DemoReminder(QDateTime scheduledAt, QString id, QString message, QString partyId, double amount, bool done = false);

    RecordJson raw;
    QString id;
    QString partyId;
    QDateTime scheduledAt;
    double amount = 0;
    QString message;
    bool done = false;
};

struct DemoDefaulter {
    RecordJson raw;
    QString id;
    QString partyId;
    double dueAmount = 0;
    qint64 daysOverdue = 0;
    QDateTime declaredAt;
    QString status = QStringLiteral("Active");  // "Active", "Legal" or "Settled"
    QString notes;
    QString severity;  // "Low", "Medium", "High", "Critical"
};

struct DemoPayment {
    RecordJson raw;
    QString id;
    QString partyId;
    double amount = 0;
    QDateTime date;
    QString direction;  // "Paid" or "Received"
    QString mode;  // display form
    QString status;  // "Completed", "Scheduled", "Pending", ...
    QString reference;
    QString notes;
    std::optional<QString> ledgerEntryId;
};

// Whether a completed payment raises its party's balance: only money paid out to a customer
// does (every supplier payment, and a payment of a party not known, lowers it).
bool paymentRaisesBalance(const DemoPayment& payment, const Party* party);

using PartyPtr = std::shared_ptr<Party>;
using EntryPtr = std::shared_ptr<LedgerEntry>;
using BillPtr = std::shared_ptr<DemoBill>;
using ProductPtr = std::shared_ptr<Product>;
using MovementPtr = std::shared_ptr<StockMovement>;
using ReminderPtr = std::shared_ptr<DemoReminder>;
using DefaulterPtr = std::shared_ptr<DemoDefaulter>;
using PaymentPtr = std::shared_ptr<DemoPayment>;

// Readers: one service object to a new record whose `raw` is that object. They fail only with
// json::FormatError when a list inside the record is not a list.
Party readParty(const RecordView& object, PartyKind kind);
LedgerEntry readEntry(const RecordView& object);
DemoBill readBill(const RecordView& object, bool isEstimate);
Product readProduct(const RecordView& object);
StockMovement readMovement(const RecordView& object);
DemoReminder readReminder(const RecordView& object);
DemoDefaulter readDefaulter(const RecordView& object);
DemoPayment readPayment(const RecordView& object);
// Whether readEntry(object) would give an entry equal to `entry`.
bool readsAs(const RecordView& object, const LedgerEntry& entry);

// Bodies of saves. `partyRef` is the store's party reference object of the record's party;
// `attributes` the product's attribute object from the product side store.
QJsonObject partyBody(const Party& party);
QJsonObject entryBody(const LedgerEntry& entry, const QJsonObject& partyRef);
QJsonObject billBody(const DemoBill& bill);
QJsonObject productBody(const Product& product, const QJsonObject& attributes);
QJsonObject reminderBody(const DemoReminder& reminder, const QJsonObject& partyRef);
QJsonObject defaulterBody(const DemoDefaulter& defaulter);
