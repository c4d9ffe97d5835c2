#pragma once

#include "state/record_json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class RecordView;

// The kind of a transaction; the wire value is the value's name.
enum class TxCategory : quint8 { simple, gst, itemized };

// One item line of an itemized transaction.
struct TxLine {
    std::optional<QString> productId;
    QString name;
    double quantity = 0;
    double rate = 0;  // rupees per unit
    QString unit = QStringLiteral("unit");
    double gstRate = 0;  // percent

    bool operator==(const TxLine&) const = default;
};

// What a transaction's JSON says beyond the ledger's typed fields, read once with the record so
// that a list of every entry never parses JSON again. Compact: a plain entry holds no text of its
// own (its mode is one of the known ones) and the rarer details sit in one shared block.
struct TxFields {
    struct Extras {
        QString referenceNo;
        double gstRate = 0;
        double discount = 0;
        QList<TxLine> lines;
        QStringList attachments;
    };

    std::shared_ptr<const Extras> extras;  // none when every one of them is empty or 0
    double subtotal = 0;
    bool hasSubtotal = false;  // false: the entry's amount stands in
    TxCategory category = TxCategory::simple;
    quint8 mode = 0;  // index into txPaymentModes(); unknown wire forms read as "Other"

    // Lenient, as every reader of the service's values: nothing here fails a record.
    static TxFields read(const RecordView& record);

    const QString& referenceNo() const;
    const QList<TxLine>& lines() const;
};

// The payment modes of a transaction in display form, in order: "Cash", "UPI", "Bank Transfer",
// "Cheque", "Card", "Other".
const QStringList& txPaymentModes();

// A ledger entry's JSON together with the fields read from it. Only a whole new JSON replaces
// them, so the fields never describe JSON the entry no longer holds.
class EntryJson : public RecordJson {
public:
    EntryJson() = default;
    // Implicit, as RecordJson's: saves assign the service's answer as it is.
    EntryJson(const QJsonObject& object);  // NOLINT(google-explicit-constructor)
    EntryJson(const RecordJson& json);  // NOLINT(google-explicit-constructor)
    // `fields` must have been read from the same JSON.
    EntryJson(RecordJson json, TxFields fields);

    const TxFields& fields() const { return fields_; }

private:
    TxFields fields_;
};
