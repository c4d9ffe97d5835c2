#include "state/tx_meta.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString itemizedHeader = QStringLiteral("Itemized transaction\n");
const QString notePrefix = QStringLiteral("Note: ");

}  // namespace

QString txCategoryName(TxCategory category)
{
    switch (category) {
    case TxCategory::simple: return QStringLiteral("simple");
    case TxCategory::gst: return QStringLiteral("gst");
    case TxCategory::itemized: return QStringLiteral("itemized");
    }
    return QStringLiteral("simple");
}

QString txCategoryLabel(TxCategory category)
{
    switch (category) {
    case TxCategory::simple: return QStringLiteral("Simple");
    case TxCategory::gst: return QStringLiteral("With GST");
    case TxCategory::itemized: return QStringLiteral("Itemized");
    }
    return QStringLiteral("Simple");
}

QString txCategoryTitle(TxCategory category)
{
    switch (category) {
    case TxCategory::simple: return QStringLiteral("Simple transaction");
    case TxCategory::gst: return QStringLiteral("GST transaction");
    case TxCategory::itemized: return QStringLiteral("Itemized transaction");
    }
    return QStringLiteral("Simple transaction");
}

std::optional<TxCategory> txCategoryFromName(const QString& name)
{
    for (const TxCategory category : {TxCategory::simple, TxCategory::gst, TxCategory::itemized}) {
        if (txCategoryName(category) == name)
            return category;
    }
    return std::nullopt;
}

LineTax TxMeta::gstSplit() const
{
    // CGST and SGST at half the rate each, rounded on their own, as on a bill's line.
    LineTax split;
    switch (category) {
    case TxCategory::simple: break;
    case TxCategory::gst: {
        const Money half = Money::fromRupees(subtotal).halfPercent(gstRate);
        split = {.cgst = half, .sgst = half};
        break;
    }
    case TxCategory::itemized:
        for (const TxLine& line : lines) {
            const Money half = Money::times(line.quantity, line.rate).halfPercent(line.gstRate);
            split.cgst += half;
            split.sgst += half;
        }
        break;
    }
    return split;
}

Money TxMeta::gstAmount() const
{
    return gstSplit().total();
}

Money TxMeta::total() const
{
    const Money base = Money::fromRupees(subtotal);
    switch (category) {
    case TxCategory::simple: return base;
    case TxCategory::gst: return base + gstAmount();
    // The discount lowers the total, not the GST base.
    case TxCategory::itemized: return base - Money::fromRupees(discount) + gstAmount();
    }
    return base;
}

TxMeta TxMeta::fromJson(const LedgerEntry& entry)
{
    return of(entry.raw.fields(), entry.amount);
}

TxMeta TxMeta::of(const TxFields& fields, double amount)
{
    TxMeta meta;
    meta.category = fields.category;
    meta.paymentMode = txPaymentModes().at(fields.mode);
    meta.subtotal = fields.hasSubtotal ? fields.subtotal : amount;
    if (const auto& extras = fields.extras) {
        meta.referenceNo = extras->referenceNo;
        meta.gstRate = extras->gstRate;
        meta.discount = extras->discount;
        meta.lines = extras->lines;
        meta.attachments = extras->attachments;
    }
    return meta;
}

QString formatGstNumber(double value)
{
    const bool whole = std::isfinite(value) && value == std::floor(value);
    return QString::number(value, 'f', whole ? 0 : 2);
}

QList<ItemizedLine> savedItemLines(const LedgerEntry& entry)
{
    if (!entry.itemLines.isEmpty())
        return entry.itemLines;
    if (!entry.note.startsWith(itemizedHeader))
        return {};

    // name · quantity × ₹rate = ₹amount (U+00B7, U+00D7, U+20B9); the stated amount is ignored.
    static const QRegularExpression itemPattern(
        QStringLiteral("^(.*?) \u00B7 ([0-9.]+) \u00D7 \u20B9([0-9.]+) = \u20B9[0-9.]+$"));
    QList<ItemizedLine> lines;
    const QStringList noteLines = entry.note.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < noteLines.size(); ++i) {
        const QString& text = noteLines[i];
        if (text.startsWith(notePrefix))
            break;
        const QRegularExpressionMatch match = itemPattern.match(text);
        if (!match.hasMatch())
            continue;
        bool quantityOk = false;
        bool rateOk = false;
        const double quantity = match.captured(2).toDouble(&quantityOk);
        const double rate = match.captured(3).toDouble(&rateOk);
        if (!quantityOk || !rateOk)
            continue;
        lines.append(ItemizedLine{match.captured(1), quantity, rate});
    }
    return lines;
}

QString savedExtraNote(const LedgerEntry& entry)
{
    if (!entry.itemLines.isEmpty())
        return entry.itemizedNote;
    const QString marker = QLatin1Char('\n') + notePrefix;
    const qsizetype at = entry.note.indexOf(marker);
    return at < 0 ? QString() : entry.note.mid(at + marker.size());
}

QString noteOf(const LedgerEntry& entry)
{
    return isItemizedTransaction(entry) ? savedExtraNote(entry) : entry.note;
}

bool isItemizedTransaction(const LedgerEntry& entry)
{
    return !entry.itemLines.isEmpty() || entry.note.startsWith(itemizedHeader);
}

bool isGotEntry(const LedgerEntry& entry)
{
    return !entry.increases;
}

BadgeTone directionTone(const LedgerEntry& entry)
{
    return entry.increases ? BadgeTone::danger : BadgeTone::success;
}

QColor directionColor(const LedgerEntry& entry)
{
    return entry.increases ? AppColors::danger : AppColors::success;
}

QString directionIcon(const LedgerEntry& entry)
{
    return entry.increases ? QStringLiteral("call_made") : QStringLiteral("call_received");
}

QString signedMoney(const LedgerEntry& entry)
{
    return (entry.increases ? QStringLiteral("-") : QStringLiteral("+")) + formatMoney(entry.amount);
}
