/*
 * Declares the insights page: a widget that keeps pointers to the parts it fills and gives read
 * access to them. The constructor calls the build methods once, and they set the pointers;
 * refresh() later writes new figures through them. The page shares ownership of the store, while
 * the loader and the widgets belong to Qt's parent tree.
 */
#pragma once

#include "features/insights/insights_cards.h"
#include "features/insights/insights_loader.h"
#include "features/insights/insights_rows.h"
#include "ui/segmented_tabs.h"

#include <QWidget>

#include <functional>
#include <memory>

// Used here only as pointers or in a shared_ptr, so their headers are needed in the .cpp alone.
class AppButton;
class AppPanel;
class ChartArea;
class DemoStore;
class InlineNotice;
class KpiCard;
class StatusBadge;

// The insights section on one scrolling page. What the store holds is shown at once and follows
// every store change; the six service figures come from InsightsLoader.
class InsightsPage : public QWidget {
    Q_OBJECT
public:
    using OpenSection = std::function<void(const QString& slug)>;

    // onOpenSection may be empty, as the page tests it before its own calls. The store must be
    // set.
    InsightsPage(std::shared_ptr<DemoStore> store, OpenSection onOpenSection, insights::OpenResult onOpenResult,
                 QWidget* parent = nullptr);

    // The pointers returned from here on stay owned by the page and must not be deleted or kept
    // beyond its life.
    InsightsLoader* loader() const { return loader_; }
    QWidget* errorRow() const { return errorRow_; }
    InlineNotice* errorNotice() const { return errorNotice_; }
    AppButton* retryButton() const { return retry_; }
    AppButton* exportButton() const { return export_; }
    AppButton* scheduleButton() const { return schedule_; }
    SegmentedTabs<insights::Span>* spanTabs() const { return span_; }
    // 0 to receive, 1 to pay, 2 active customers, 3 stock value; any other index gives nullptr,
    // since value() checks the range.
    KpiCard* kpi(int index) const { return kpis_.value(index); }
    insights::MarginCard* marginCard() const { return margin_; }
    insights::ReceivablesCard* receivablesCard() const { return receivables_; }
    insights::GrowthCard* growthCard() const { return growth_; }
    AppPanel* trendsPanel() const { return trendsPanel_; }
    SegmentedTabs<bool>* trendTabs() const { return trendTabs_; }
    ChartArea* trends() const { return trends_; }
    insights::TopDefaulters* topDefaulters() const { return defaulters_; }
    insights::Rankings* customerRankings() const { return customers_; }
    insights::Rankings* supplierRankings() const { return suppliers_; }
    AppTable<ProductPtr>* lowStock() const { return lowStock_; }
    StatusBadge* lowStockBadge() const { return lowStockBadge_; }
    bool weekly() const { return weekly_; }

private:
    // Each build method runs once, from the constructor, and returns a widget that the page's
    // layout then adopts.
    QWidget* buildErrorRow();
    QWidget* buildHeader();
    QWidget* buildKpis();
    QWidget* buildMarginArea();
    QWidget* buildTrends();
    QWidget* buildRankings();
    QWidget* buildInventory();
    void refresh();
    void exportOutstanding();
    void schedulePayment();

    // Shared, so the store lives at least as long as the page that reads it.
    std::shared_ptr<DemoStore> store_;
    OpenSection onOpenSection_;
    insights::OpenResult onOpenResult_;
    // A child object of the page, deleted with it.
    InsightsLoader* loader_;
    // True for the seven daily bars, false for the six monthly ones. It outlives each refresh, so
    // a redraw keeps the chosen tab.
    bool weekly_ = true;

    // From here on the pointers are null until their build method has run; refresh() relies on
    // them being set.
    QWidget* errorRow_ = nullptr;
    InlineNotice* errorNotice_ = nullptr;
    AppButton* retry_ = nullptr;
    AppButton* export_ = nullptr;
    AppButton* schedule_ = nullptr;
    SegmentedTabs<insights::Span>* span_ = nullptr;
    // Filled in card order by buildKpis(); refresh() uses the positions 0 to 3 directly.
    QList<KpiCard*> kpis_;
    insights::MarginCard* margin_ = nullptr;
    insights::ReceivablesCard* receivables_ = nullptr;
    insights::GrowthCard* growth_ = nullptr;
    AppPanel* trendsPanel_ = nullptr;
    SegmentedTabs<bool>* trendTabs_ = nullptr;
    ChartArea* trends_ = nullptr;
    insights::TopDefaulters* defaulters_ = nullptr;
    insights::Rankings* customers_ = nullptr;
    insights::Rankings* suppliers_ = nullptr;
    AppTable<ProductPtr>* lowStock_ = nullptr;
    StatusBadge* lowStockBadge_ = nullptr;
};
