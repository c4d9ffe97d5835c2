/*
 * Turns the typed text of an item line into numbers, bill lines and error messages. The fields
 * stay text while edited; qty(), rate() and discount() parse them anew on each call, so no cached
 * number can fall out of step. parseDecimal feeds both those readers and numberCheck, on which the
 * error methods build. Reading is lenient and gives 0 for text that does not parse, so valid() has
 * to pass before the numbers in toLine() mean what was typed.
 */
#include "features/billing/line_draft.h"

#include "i18n/i18n.h"
#include "state/json_values.h"
#include "ui/fields/money_field.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace billing {

QString Message::shown() const
{
    // Looks up the text with %1 still in it, since that template is the translation key, and fills
    // in the value afterwards.
    const QString translated = trText(text);
    return arg.isEmpty() ? translated : translated.arg(arg);
}

UiText Message::uiText() const
{
    return arg.isEmpty() ? UiText(text) : UiText(text).arg(arg);
}

std::optional<UiText> shownMessage(const std::optional<Message>& message)
{
    return message ? std::optional<UiText>(message->uiText()) : std::nullopt;
}

std::optional<double> parseDecimal(const QString& text)
{
    // Accepts "5", "5." and ".5" but refuses ".", "1e5" and "1,000", so exponents and grouping
    // never reach strtod.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    // strtod gives an infinite value where the digits overflow a double; QString::toDouble
    // would call that a failure.
    const QByteArray latin = trimmed.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

QString formatQuantity(double value)
{
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<Message> numberCheck(const QString& text, bool positive, std::optional<double> max)
{
    const std::optional<double> value = parseDecimal(text);
    const Message invalid{trKey(QStringLiteral("Invalid"))};
    if (!value || !std::isfinite(*value))
        return invalid;
    // Tested before the below-zero case, so with `positive` set -3 gives "> 0" and not "Invalid".
    if (positive && !(*value > 0))
        return Message{trKey(QStringLiteral("> 0"))};
    if (*value < 0)
        return invalid;
    if (max && *value > *max)
        return Message{trKey(QStringLiteral("Too high"))};
    return std::nullopt;
}

LineDraft LineDraft::make(int key, const QString& name, double qty, double rate, double discount, double gst,
                          std::optional<QString> productId, const QString& unit, const QString& description)
{
    LineDraft line;
    line.key = key;
    line.name = name;
    line.qtyText = formatQuantity(qty);
    // Once the line has a name, rateError refuses an empty rate, while a typed 0 passes.
    line.rateText = rate > 0 ? formatQuantity(rate) : QString();
    line.discountText = discount > 0 ? formatQuantity(discount) : QString();
    line.gstRate = gst;
    line.productId = std::move(productId);
    line.unit = unit;
    line.description = description;
    return line;
}

double LineDraft::qty() const
{
    return parseDecimal(qtyText).value_or(0);
}

double LineDraft::rate() const
{
    return parseDecimal(rateText).value_or(0);
}

double LineDraft::discount() const
{
    return parseDecimal(discountText).value_or(0);
}

bool LineDraft::isBlank() const
{
    return name.trimmed().isEmpty();
}

BillLine LineDraft::toLine() const
{
    BillLine line;
    line.name = name.trimmed();
    line.quantity = qty();
    line.rate = rate();
    line.discount = discount();
    line.gstRate = gstRate;
    line.productId = product ? std::optional<QString>(product->id) : productId;
    // With no product the value is null, and a product without a unit gives undefined; both fall
    // back to the line's own unit.
    const QJsonValue productUnit = product ? product->raw.value(QLatin1String("unit")) : QJsonValue();
    line.unit = productUnit.isNull() || productUnit.isUndefined() ? unit : json::str(productUnit);
    line.description = description;
    return line;
}

std::optional<Message> LineDraft::qtyError() const
{
    return isBlank() ? std::nullopt : numberCheck(qtyText, true);
}

std::optional<Message> LineDraft::rateError() const
{
    return isBlank() ? std::nullopt : numberCheck(rateText);
}

std::optional<Message> LineDraft::discountError() const
{
    // An empty discount means none, where an empty quantity or rate is an error.
    if (isBlank() || discountText.isEmpty())
        return std::nullopt;
    if (std::optional<Message> invalid = numberCheck(discountText))
        return invalid;
    // A discount is money: at most two decimals, and no more than the line's gross amount.
    if (const std::optional<MoneyFieldRefusal> refused = moneyFieldRefusal(discountText))
        return Message{refused->key, refused->arg};
    // Equality is allowed: 2 at 50 takes a discount of 100 but not 100.01. A quantity or rate that
    // does not parse counts as 0 here, so a discount above 0 is then too high.
    if (Money::parse(discountText).value_or(Money()) > Money::times(qty(), rate()))
        return Message{trKey(QStringLiteral("Too high"))};
    return std::nullopt;
}

bool LineDraft::valid() const
{
    return !qtyError() && !rateError() && !discountError();
}

}  // namespace billing
