/*
 * Holds the severity names, the rules that check an amount and suggest a severity from typed text,
 * and the chips that show the choice. The picker does not decide what is selected: a tap goes to
 * the owner's callback, and the owner answers with setChoice.
 */
#include "features/defaulters/severity_picker.h"

#include "features/defaulters/defaulters.h"
#include "i18n/i18n.h"
#include "ui/fields/money_field.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tr.h"

#include <QVBoxLayout>

#include <cmath>

namespace defaulters {

const QStringList& severities()
{
    static const QStringList values{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                    QStringLiteral("Critical")};
    return values;
}

std::optional<UiText> amountAboveZero(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(value) && value > 0)
        return moneyFieldError(text);
    return UiText(u"Enter an amount above zero");
}

QString suggestedSeverity(const QString& amountText, const QString& daysText)
{
    bool ok = false;
    double amount = amountText.trimmed().toDouble(&ok);
    // A number too large for a double comes back as infinity; without this reset it would count as
    // Critical.
    if (!ok || !std::isfinite(amount))
        amount = 0;
    qint64 days = daysText.trimmed().toLongLong(&ok);
    if (!ok)
        days = 0;
    // Either value is enough, and the highest level is tested first: 65 days with 2500 due is High
    // by its days, though the amount alone gives Medium.
    if (days >= 90 || amount >= 10000)
        return QStringLiteral("Critical");
    if (days >= 60 || amount >= 5000)
        return QStringLiteral("High");
    if (days >= 30 || amount >= 2000)
        return QStringLiteral("Medium");
    return QStringLiteral("Low");
}

SeverityPicker::SeverityPicker(std::function<void(const QString&)> onSelect, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("severityPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s6);
    chips_ = new ChoiceChips<QString>(
        u"Severity", severities(), QString(), [](const QString& s) { return UiText(s); },
        [onSelect = std::move(onSelect)](QString severity) {
            if (onSelect)
                onSelect(severity);
        });
    column->addWidget(chips_);
    suggestion_ = new Tr(UiText(), AppText::caption());
    suggestion_->setObjectName(QStringLiteral("severitySuggestion"));
    suggestion_->setWordWrap(true);
    column->addWidget(suggestion_);
    retranslate(this, [this] { refreshLine(); });
}

void SeverityPicker::setChoice(const std::optional<QString>& selected, const std::optional<QString>& suggestion)
{
    // An empty string matches none of the four severities, so no chip is chosen.
    chips_->setValue(selected.value_or(QString()));
    suggestionText_ = suggestion;
    refreshLine();
}

void SeverityPicker::refreshLine()
{
    // A hidden line takes no room in the column.
    suggestion_->setVisible(suggestionText_.has_value());
    suggestion_->setText(suggestionText_
                             ? UiText(u"Suggested: %1, based on amount and days overdue.").arg(UiText(*suggestionText_))
                             : UiText());
}

}  // namespace defaulters
