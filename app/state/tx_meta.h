#pragma once

#include "state/records.h"
#include "state/tx_meta_fields.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

QString txCategoryName(TxCategory category);  // "simple", "gst", "itemized"
QString txCategoryLabel(TxCategory category);  // "Simple", "With GST", "Itemized"
QString txCategoryTitle(TxCategory category);  // "Simple transaction", ...
// The category whose name equals the text exactly; none otherwise.
std::optional<TxCategory> txCategoryFromName(const QString& name);

// The details of one ledger entry beyond its typed fields. A value, made anew on every call.
struct TxMeta {
    TxCategory category = TxCategory::simple;
    QString paymentMode = QStringLiteral("Cash");
    QString referenceNo;
    double gstRate = 0;  // percent; used by gst
    double discount = 0;  // rupees; used by itemized
    double subtotal = 0;  // before GST (and before the discount for itemized)
    QList<TxLine> lines;
    QStringList attachments;

    // GST in rupees, 2 decimals.
    // CGST and SGST (never IGST): half the rate each, rounded to the paisa each; for itemized, summed
    // over the lines' amounts.
    LineTax gstSplit() const;
    Money gstAmount() const;
    // The transaction's amount: subtotal (less an itemized discount) and the GST, to the paisa.
    Money total() const;

    // The details held in a service entry's JSON (the entry's raw must not be empty), as read
    // with it.
    static TxMeta fromJson(const LedgerEntry& entry);
    // The same from fields read before; `amount` stands in for a subtotal the JSON lacks.
    static TxMeta of(const TxFields& fields, double amount);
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
