#pragma once

#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kind of a transaction; the wire value is the value's name.
enum class TxCategory { simple, gst, itemized };

QString txCategoryName(TxCategory category);   // "simple", "gst", "itemized"
QString txCategoryLabel(TxCategory category);  // "Simple", "With GST", "Itemized"
QString txCategoryTitle(TxCategory category);  // "Simple transaction", ...
// The category whose name equals the text exactly; none otherwise.
std::optional<TxCategory> txCategoryFromName(const QString& name);

// The payment modes of a transaction in display form, in order: "Cash", "UPI", "Bank Transfer",
// "Cheque", "Card", "Other".
const QStringList& txPaymentModes();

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

// The details of one ledger entry beyond its typed fields. A value, made anew on every call.
struct TxMeta {
    TxCategory category = TxCategory::simple;
    QString paymentMode = QStringLiteral("Cash");
    QString referenceNo;
    double gstRate = 0;   // percent; used by gst
    double discount = 0;  // rupees; used by itemized
    double subtotal = 0;  // before GST (and before the discount for itemized)
    QList<TxLine> lines;
    QStringList attachments;

    // GST in rupees, 2 decimals.
    double gstAmount() const;
    // The transaction's amount; a simple one's subtotal is not rounded.
    double total() const;

    // The details held in a service entry's JSON (the entry's raw must not be empty).
    static TxMeta fromJson(const LedgerEntry& entry);
};

// 18 -> "18", 2.5 -> "2.50".
QString formatGstNumber(double value);

// The entry's item lines, or those read from an older plain-text itemized note, or none.
QList<ItemizedLine> savedItemLines(const LedgerEntry& entry);
// The user's own note of an itemized entry.
QString savedExtraNote(const LedgerEntry& entry);
// The note the user typed.
QString noteOf(const LedgerEntry& entry);
bool isItemizedTransaction(const LedgerEntry& entry);
// The entry reduces the party's balance.
bool isGotEntry(const LedgerEntry& entry);

BadgeTone directionTone(const LedgerEntry& entry);
// AppColors::success when reducing, AppColors::danger when increasing.
QColor directionColor(const LedgerEntry& entry);
// Glyph name: "call_received" when reducing, "call_made" when increasing.
QString directionIcon(const LedgerEntry& entry);
// "+₹250" for a reducing entry, "-₹250" for an increasing one.
QString signedMoney(const LedgerEntry& entry);
