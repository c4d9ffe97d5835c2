#pragma once

#include "features/insights/insights_model.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"

class GaugeRing;
class Glyph;
class MoneyText;
class QLabel;
class Tr;

namespace insights {

// "Profit margin": the ring of the period's margin beside what was collected, spent and kept.
class MarginCard : public QWidget {
    Q_OBJECT
public:
    explicit MarginCard(QWidget* parent = nullptr);

    // The margin in percent as the service sends it; the amounts of the period.
    void setFigures(Span span, double margin, double income, double expenses, double net);

    GaugeRing* gauge() const { return gauge_; }
    MoneyText* netAmount() const { return net_; }

    AppPanel* panel() const { return panel_; }

private:
    AppPanel* panel_ = nullptr;
    GaugeRing* gauge_;
    MoneyText* income_;
    MoneyText* expenses_;
    MoneyText* net_;
    QWidget* netDot_;
};

// "Outstanding receivables": always the store's own figure.
class ReceivablesCard : public AppCard {
    Q_OBJECT
public:
    explicit ReceivablesCard(QWidget* parent = nullptr);
    void setAmount(double receivable);
    MoneyText* amount() const { return amount_; }

private:
    MoneyText* amount_;
};

// "Monthly growth": this month so far against the same days of last month.
class GrowthCard : public AppCard {
    Q_OBJECT
public:
    explicit GrowthCard(QWidget* parent = nullptr);
    void setGrowth(const Growth& growth);

    Glyph* trendIcon() const { return icon_; }
    QLabel* headline() const { return headline_; }
    QLabel* line() const { return line_; }

private:
    Glyph* icon_;
    QLabel* headline_;
    QLabel* line_;
};

}  // namespace insights
