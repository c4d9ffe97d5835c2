/*
 * Turns an amount and its options into the text and style of a Tr label. Each setter stores its
 * input and calls apply, which recomputes both, because a new value can change the colour as well
 * as the digits.
 */
#include "ui/money_text.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"

MoneyText::MoneyText(double value, MoneyTextOptions options, QWidget* parent)
    : Tr(parent), m_value(value), m_options(std::move(options))
{
    setElideMode(Qt::ElideRight);
    setWordWrap(false);
    apply();
}

void MoneyText::setValue(double value)
{
    m_value = value;
    apply();
}

void MoneyText::setOptions(MoneyTextOptions options)
{
    m_options = std::move(options);
    apply();
}

QString MoneyText::textFor(double value, const MoneyTextOptions& options)
{
    // Zero gets no plus, and neither does a negative amount.
    const QString plus = (options.showPlus && value > 0) ? QStringLiteral("+") : QString();
    return plus + formatMoney(value, options.fixedPaise);
}

QColor MoneyText::colorFor(double value, const MoneyTextOptions& options)
{
    if (options.color)
        return *options.color;
    // The style's own colour is ignored here: 5 gives success, -5 gives danger and 0 gives ink.
    if (options.colorBySign) {
        if (value > 0)
            return AppColors::success;
        if (value < 0)
            return AppColors::danger;
        return AppColors::ink;
    }
    return options.style.value_or(AppText::bodyStrong()).color;
}

TextStyle MoneyText::appliedStyle() const
{
    return m_options.style.value_or(AppText::bodyStrong()).withColor(colorFor(m_value, m_options)).withTabularFigures();
}

void MoneyText::apply()
{
    setTextStyle(appliedStyle());
    setText(UiText::asIs(textFor(m_value, m_options)));
}
