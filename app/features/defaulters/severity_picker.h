#pragma once

#include "ui/choice_chips.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Tr;

namespace defaulters {

// "Low", "Medium", "High", "Critical", in display order.
const QStringList& severities();

// The severity the amount and the days overdue suggest (texts as typed; unreadable counts as 0):
// the first of Critical (90 days or 10000), High (60 or 5000), Medium (30 or 2000) that holds,
// else Low.
QString suggestedSeverity(const QString& amountText, const QString& daysText);

// The severity chips of a report, labelled "Severity", with an optional line under them naming
// the suggestion. The owner sets what is shown; a tap only reports the chip's severity.
class SeverityPicker : public QWidget {
    Q_OBJECT
public:
    explicit SeverityPicker(std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    // `selected` none: no chip is chosen. `suggestion` none: no line under the chips.
    void setChoice(const std::optional<QString>& selected, const std::optional<QString>& suggestion);

    ChoiceChips<QString>* chips() const { return chips_; }
    Tr* suggestionLine() const { return suggestion_; }
    std::optional<QString> suggestion() const { return suggestionText_; }

private:
    void refreshLine();

    ChoiceChips<QString>* chips_;
    Tr* suggestion_;
    std::optional<QString> suggestionText_;
};

}  // namespace defaulters
