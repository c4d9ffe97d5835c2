#pragma once

#include "core/money.h"
#include "ui/tr.h"

#include <QColor>

#include <optional>

struct MoneyTextOptions {
    std::optional<TextStyle> style{};  // AppText::bodyStrong() when absent
    std::optional<QColor> color{};  // wins over everything else
    bool colorBySign = false;  // success above zero, danger below, ink at zero
    bool fixedPaise = false;  // always show the paise
    bool showPlus = false;  // "+" before amounts above zero
};

// One amount in rupees on a single line, cut with an ellipsis when it does not fit.
class MoneyText : public Tr {
    Q_OBJECT
public:
    explicit MoneyText(double value, MoneyTextOptions options = {}, QWidget* parent = nullptr);
    explicit MoneyText(Money value, MoneyTextOptions options = {}, QWidget* parent = nullptr)
        : MoneyText(value.rupees(), std::move(options), parent)
    {}

    double value() const { return m_value; }
    void setValue(double value);
    void setValue(Money value) { setValue(value.rupees()); }
    const MoneyTextOptions& options() const { return m_options; }
    void setOptions(MoneyTextOptions options);

    // The style actually applied: the given style with the chosen colour and tabular figures.
    TextStyle appliedStyle() const;

    static QString textFor(double value, const MoneyTextOptions& options);
    static QColor colorFor(double value, const MoneyTextOptions& options);

private:
    void apply();

    double m_value;
    MoneyTextOptions m_options;
};
