/*
 * Turns the problem found in an amount's text into a translatable message, or into none when there
 * is nothing to report here.
 */
#include "ui/fields/money_field.h"

#include "core/money.h"
#include "i18n/i18n.h"
#include "ui/tokens/format.h"

UiText MoneyFieldRefusal::text() const
{
    // An empty argument marks a key that has no %1 to fill.
    return arg.isEmpty() ? UiText(key) : UiText(key).arg(arg);
}

std::optional<MoneyFieldRefusal> moneyFieldRefusal(const QString& text)
{
    switch (moneyFieldProblem(text)) {
    case MoneyFieldProblem::tooManyDecimals:
        return MoneyFieldRefusal{trKey(QStringLiteral("Enter at most two decimals")), {}};
    case MoneyFieldProblem::tooLarge:
        // The amount shown comes from the limit constant itself, so the message follows if that
        // changes.
        return MoneyFieldRefusal{trKey(QStringLiteral("Cannot exceed %1")),
                                 formatMoney(Money::fromPaise(Money::kLimitPaise))};
    case MoneyFieldProblem::none:
    case MoneyFieldProblem::notNumber: break;
    }
    return std::nullopt;
}

std::optional<UiText> moneyFieldError(const QString& text)
{
    const std::optional<MoneyFieldRefusal> refusal = moneyFieldRefusal(text);
    return refusal ? std::optional<UiText>(refusal->text()) : std::nullopt;
}
