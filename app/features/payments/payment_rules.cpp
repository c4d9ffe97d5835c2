/*
 * Turns the text typed into payment fields into checked values, and stored payment words into what
 * the screens show. readDecimal is the one parser: amountValue and amountError both go through it,
 * so a sheet's figure and its message read the same text alike. Nothing is kept between calls
 * except constant patterns and names.
 */
#include "features/payments/payment_rules.h"

#include "i18n/i18n.h"
#include "state/payment_meta.h"
#include "ui/fields/money_field.h"

#include <QRegularExpression>

#include <cmath>

namespace payments {

std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A run of digits too long for a double still passes the pattern, so the parsed value is
    // checked for overflow as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double amountValue(const QString& text)
{
    return readDecimal(text).value_or(0);
}

InputFilter amountFilter()
{
    return InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")));
}

std::optional<UiText> amountError(const QString& text)
{
    const std::optional<double> value = readDecimal(text);
    if (!value || *value <= 0)
        return UiText(u"Enter an amount above zero");
    // Strictly greater, so 1000000000 itself passes; "0" was caught by the test above.
    if (*value > kMaxAmount)
        return UiText(u"Amount is too large");
    return moneyFieldError(text);
}

bool isUpiId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._\\-]{2,}@[A-Za-z0-9]{2,}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

BadgeTone statusTone(const QString& status)
{
    if (status == QLatin1String("Completed"))
        return BadgeTone::success;
    if (status == QLatin1String("Scheduled"))
        return BadgeTone::warning;
    if (status == QLatin1String("Failed"))
        return BadgeTone::danger;
    if (status == QLatin1String("Refunded"))
        return BadgeTone::info;
    return BadgeTone::neutral;
}

QString directionFor(const PartyPtr& party)
{
    return party && party->kind == PartyKind::supplier ? QStringLiteral("Paid") : QStringLiteral("Received");
}

AppIcon modeIcon(const QString& mode)
{
    return AppIcon::named(payModeIcon(mode)).value_or(AppIcon("more_horiz"));
}

QString monthDay(const QDate& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid())
        return QString();
    // Months count from 1 and the array from 0: 17 March reads months[2] and gives "Mar 17". An
    // invalid date has month 0, which the check above keeps from becoming index -1.
    return QStringLiteral("%1 %2").arg(QLatin1String(months[date.month() - 1])).arg(date.day());
}

}  // namespace payments
