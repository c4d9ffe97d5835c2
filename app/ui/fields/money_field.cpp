#include "ui/fields/money_field.h"

#include "core/money.h"
#include "i18n/i18n.h"
#include "ui/tokens/format.h"

QString MoneyFieldRefusal::shown() const
{
    const QString translated = trText(key);
    return arg.isEmpty() ? translated : translated.arg(arg);
}

std::optional<MoneyFieldRefusal> moneyFieldRefusal(const QString& text)
{
    switch (moneyFieldProblem(text)) {
    case MoneyFieldProblem::tooManyDecimals:
        return MoneyFieldRefusal{trKey(QStringLiteral("Enter at most two decimals")), {}};
    case MoneyFieldProblem::tooLarge:
        return MoneyFieldRefusal{trKey(QStringLiteral("Cannot exceed %1")),
                                 formatMoney(Money::fromPaise(Money::kLimitPaise))};
    case MoneyFieldProblem::none:
    case MoneyFieldProblem::notNumber:
        break;
    }
    return std::nullopt;
}

std::optional<QString> moneyFieldError(const QString& text)
{
    const std::optional<MoneyFieldRefusal> refusal = moneyFieldRefusal(text);
    return refusal ? std::optional<QString>(refusal->shown()) : std::nullopt;
}
