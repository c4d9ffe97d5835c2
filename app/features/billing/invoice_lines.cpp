// The editor's money side: lines, GST, the overall discount and round-off.
#include "i18n/i18n.h"
#include "features/billing/invoice_editor_state.h"

#include "state/billing_bill.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "ui/fields/money_field.h"
#include "ui/tokens/format.h"

#include <cmath>

namespace billing {

// Works out the money of the form and keeps the lines' GST rates in step with its settings. Edits
// find their line by key and change it in place. Totals are not stored: they are summed anew from
// the document unrounded() builds, the automatic round-off is taken from that sum, and snapshot()
// adds it. Whether a sale is interstate rests on comparing the place of supply with the shop's
// state as text, so this list has to use the store's spelling.
const QStringList& supplyStates()
{
    static const QStringList states{
        trKey(QStringLiteral("Andhra Pradesh")),
        trKey(QStringLiteral("Arunachal Pradesh")),
        trKey(QStringLiteral("Assam")),
        trKey(QStringLiteral("Bihar")),
        trKey(QStringLiteral("Chhattisgarh")),
        trKey(QStringLiteral("Delhi")),
        trKey(QStringLiteral("Goa")),
        trKey(QStringLiteral("Gujarat")),
        trKey(QStringLiteral("Haryana")),
        trKey(QStringLiteral("Himachal Pradesh")),
        trKey(QStringLiteral("Jammu and Kashmir")),
        trKey(QStringLiteral("Jharkhand")),
        trKey(QStringLiteral("Karnataka")),
        trKey(QStringLiteral("Kerala")),
        trKey(QStringLiteral("Madhya Pradesh")),
        trKey(QStringLiteral("Maharashtra")),
        trKey(QStringLiteral("Manipur")),
        trKey(QStringLiteral("Meghalaya")),
        trKey(QStringLiteral("Mizoram")),
        trKey(QStringLiteral("Nagaland")),
        trKey(QStringLiteral("Odisha")),
        trKey(QStringLiteral("Punjab")),
        trKey(QStringLiteral("Rajasthan")),
        trKey(QStringLiteral("Sikkim")),
        trKey(QStringLiteral("Tamil Nadu")),
        trKey(QStringLiteral("Telangana")),
        trKey(QStringLiteral("Tripura")),
        trKey(QStringLiteral("Uttar Pradesh")),
        trKey(QStringLiteral("Uttarakhand")),
        trKey(QStringLiteral("West Bengal")),
    };
    return states;
}

const QList<double>& gstRates()
{
    static const QList<double> rates{0, 5, 12, 18, 28};
    return rates;
}

QString lineGstLabel(double rate)
{
    return QString::number(rate, 'f', 0) + QLatin1Char('%');
}

// Exactly one of result and error is set. With round-off or manual mode off, the text is ignored
// and the result carries no manual amount.
RoundOffApply applyRoundOff(bool enabled, bool manual, const QString& text)
{
    if (!(enabled && manual))
        return {RoundOffResult{enabled, std::nullopt}, std::nullopt};
    const std::optional<Money> value = Money::parse(text);
    // The limit is 100 paise either way: 1.00 passes, 1.01 and -1.01 do not.
    if (!value || value->abs() > Money::fromPaise(100))
        return {std::nullopt, Message{trKey(QStringLiteral("Enter an amount between -1.00 and 1.00"))}};
    if (const std::optional<MoneyFieldRefusal> refused = moneyFieldRefusal(text))
        return {std::nullopt, Message{refused->key, refused->arg}};
    return {RoundOffResult{true, value->rupees()}, std::nullopt};
}

// Key 0 is a placeholder: this method is const and cannot advance nextKey_, so addLine() gives the
// real key.
LineDraft InvoiceEditorPageState::newLine() const
{
    LineDraft fresh = LineDraft::make(0, {}, 1, 0, 0, includeGst ? defaultGstRate : 0);
    return fresh;
}

int InvoiceEditorPageState::addLine()
{
    LineDraft fresh = newLine();
    fresh.key = nextKey_++;
    lines.append(fresh);
    return fresh.key;
}

void InvoiceEditorPageState::removeLine(int key)
{
    lines.removeIf([key](const LineDraft& l) { return l.key == key; });
    if (lines.isEmpty())
        addLine();
}

// Points into the list, so it must not be kept once a line is added or removed. Null for an
// unknown key, which the callers here take as nothing to do.
LineDraft* InvoiceEditorPageState::line(int key)
{
    for (LineDraft& l : lines) {
        if (l.key == key)
            return &l;
    }
    return nullptr;
}

void InvoiceEditorPageState::typeName(int key, const QString& text)
{
    LineDraft* l = line(key);
    if (!l)
        return;
    l->name = text;
    // Without the product stockShort() has nothing to compare; the rate and GST taken from it
    // stay.
    l->product = nullptr;
    l->productId.reset();
}

void InvoiceEditorPageState::pickProduct(int key, const ProductChoice& choice)
{
    LineDraft* l = line(key);
    if (!l)
        return;
    l->name = choice.name;
    l->product = choice.product;
    l->productId = choice.product ? std::optional<QString>(choice.product->id) : std::nullopt;
    if (choice.product) {
        // A product without a rate takes the default, while an explicit 0 is kept here and raised
        // below only if GST is on: with a default of 18 the line ends at 18 with GST on, at 0 with
        // it off.
        const QJsonValue rate = choice.product->raw.value(QLatin1String("gstRate"));
        l->gstRate = rate.isNull() || rate.isUndefined() ? defaultGstRate : json::num(rate);
    }
    if (choice.price)
        l->rateText = formatQuantity(*choice.price);
    if (includeGst && l->gstRate == 0)
        l->gstRate = defaultGstRate;
}

// A line can be set to 0 here with GST on, but the next setIncludeGst(true) or setDefaultGst()
// gives it the default again.
void InvoiceEditorPageState::setLineGst(int key, std::optional<double> rate)
{
    if (LineDraft* l = line(key))
        l->gstRate = rate.value_or(0);
}

int InvoiceEditorPageState::nonBlankCount() const
{
    int count = 0;
    for (const LineDraft& l : lines)
        count += l.isBlank() ? 0 : 1;
    return count;
}

Money InvoiceEditorPageState::lineAmount(const LineDraft& l) const
{
    const BillLine bill = l.toLine();
    return bill.taxableAmount() + (includeGst ? bill.tax(interState()).total() : Money());
}

std::optional<qint64> InvoiceEditorPageState::stockShort(const LineDraft& l) const
{
    if (!l.product || !(l.qty() > l.product->stock))
        return std::nullopt;
    return l.product->stock;
}

// Turning GST off leaves the lines' rates alone, so they are back when it is turned on.
void InvoiceEditorPageState::setIncludeGst(bool on)
{
    includeGst = on;
    if (!on)
        return;
    for (LineDraft& l : lines) {
        if (l.gstRate == 0)
            l.gstRate = defaultGstRate;
    }
}

// Lines with a rate of their own are left alone: going from 18 to 12, lines at 18, 0 and 5 become
// 12, 12 and 5.
void InvoiceEditorPageState::setDefaultGst(double rate)
{
    for (LineDraft& l : lines) {
        if (l.gstRate == defaultGstRate || l.gstRate == 0)
            l.gstRate = rate;
    }
    // Set last: the loop recognises the lines to change by the old default.
    defaultGstRate = rate;
}

bool InvoiceEditorPageState::interState() const
{
    return includeGst && placeOfSupply != store_->state();
}

Message InvoiceEditorPageState::placeOfSupplyHelp() const
{
    if (interState())
        return {trKey(QStringLiteral("Different state from %1: IGST")), store_->state()};
    return {trKey(QStringLiteral("Same state as %1: CGST + SGST")), store_->state()};
}

// Turning it off forgets the manual amount, so turning it on again starts automatic.
void InvoiceEditorPageState::setRoundOffOn(bool on)
{
    roundOffOn = on;
    if (!on)
        manualRoundOff.reset();
}

void InvoiceEditorPageState::applyRoundOff(const RoundOffResult& result)
{
    roundOffOn = result.enabled;
    manualRoundOff = result.manual;
}

// Unreadable text counts as no discount here; overallDiscountError() reports it.
Money InvoiceEditorPageState::billDiscount() const
{
    if (isEstimate_)
        return Money::parse(overallDiscountText).value_or(Money());
    return loadedBillDiscount_;
}

// Must start from unrounded(), not snapshot(): snapshot() asks for the round-off, which in
// automatic mode comes back here, and the calls would never end.
Money InvoiceEditorPageState::preRound() const
{
    return unrounded().sums().beforeRoundOff();
}

Money InvoiceEditorPageState::automaticRoundOffNow() const
{
    return ::automaticRoundOff(preRound());
}

Money InvoiceEditorPageState::roundOffAmount() const
{
    if (!roundOffOn)
        return {};
    if (manualRoundOff)
        return Money::fromRupees(*manualRoundOff);
    return automaticRoundOffNow();
}

std::optional<Message> InvoiceEditorPageState::overallDiscountError() const
{
    if (!isEstimate_ || overallDiscountText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Money> value = Money::parse(overallDiscountText);
    if (!value || *value < Money())
        return Message{trKey(QStringLiteral("Enter a valid amount"))};
    if (const std::optional<MoneyFieldRefusal> refused = moneyFieldRefusal(overallDiscountText))
        return Message{refused->key, refused->arg};
    const DocumentSums sums = unrounded().sums();
    // The discount may take everything but no more: a taxable 1000 with GST of 180 allows 1180.00
    // and refuses 1180.01.
    const Money bound = sums.taxableTotal() + sums.gstTotal();
    if (*value > bound)
        return Message{trKey(QStringLiteral("Cannot exceed %1")), formatMoney(bound)};
    return std::nullopt;
}

}  // namespace billing
