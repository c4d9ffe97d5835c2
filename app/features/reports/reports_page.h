/*
 * Declares the reports page, which keeps its filter state apart from its widgets and redraws the
 * latter from the former. User actions go through the private handlers, which change the state and
 * call refresh(); the reader's answer comes back through showReport(), and reportShown() tells
 * listeners it is on screen. The public accessors expose the live widgets without giving up
 * ownership.
 */
#pragma once

#include "features/reports/reports_model.h"
#include "features/reports/reports_tables.h"
#include "features/reports/shown_report.h"
#include "ui/segmented_tabs.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class AppIconButton;
class AvatarInitials;
class ChartArea;
class DemoStore;
class KpiCard;
class MoneyText;
namespace reports {
class ReportReader;
}
class QLabel;
class Tr;
template <typename T>
class AppDropdown;

// The reports section. Its five state values live as long as the page; every figure, the chart
// and both tables are recomputed from the store whenever it notifies, the language changes or a
// control changes the state: a large shop's on a worker (see ReportReader), shown when it is done.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    const reports::PageState& state() const { return state_; }

    SegmentedTabs<ReportPeriod>* periodTabs() const { return period_; }
    AppIconButton* previousButton() const { return previous_; }
    AppIconButton* nextButton() const { return next_; }
    AppButton* changeRangeButton() const { return changeRange_; }
    AppButton* currentPeriodButton() const { return current_; }
    QLabel* rangeText() const { return range_; }
    AppDropdown<QString>* partyField() const { return party_; }
    SegmentedTabs<ReportType>* typeTabs() const { return type_; }
    AppButton* clearFiltersButton() const { return clear_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* downloadButton() const { return download_; }
    // An index outside the list gives a null pointer instead of failing, because QList::value()
    // falls back to a default value.
    KpiCard* kpi(int index) const { return kpis_.value(index); }
    QWidget* statementCard() const { return statement_; }
    ChartArea* activity() const { return chartArea_; }
    AppTable<reports::ActivityRow>* partyTable() const { return partyTable_; }
    AppTable<reports::EntryRow>* entriesTable() const { return entriesTable_; }

signals:
    // The figures, the chart and the tables show a report just read.
    void reportShown();

private:
    QWidget* buildFilterCard();
    QWidget* buildKpis();
    QWidget* buildStatementCard();
    QWidget* buildActivityPanel();
    QWidget* buildTables();
    void refresh();
    void showReport(reports::ShownReport shown);
    void refreshStatement(const std::optional<QString>& partyId);

    void choosePeriod(ReportPeriod period);
    void shift(int step);
    void clearFilters();
    void copyCsv();
    void download();
    static QCoro::Task<> pickRange(UiGuard<ReportsPage> page);

    // Shared because the copy and download coroutines take their own reference and may still be
    // reading the store after the page is gone.
    std::shared_ptr<DemoStore> store_;
    // Changing this does not redraw anything by itself: each handler that writes to it must call
    // refresh() afterwards.
    reports::PageState state_;
    // Null until the constructor has built the widgets, so refresh() must not run before then.
    reports::ReportReader* reader_ = nullptr;

    // The widget pointers from here on do not own: the widgets are deleted through Qt's parent
    // tree.
    SegmentedTabs<ReportPeriod>* period_ = nullptr;
    AppIconButton* previous_ = nullptr;
    QLabel* range_ = nullptr;
    AppIconButton* next_ = nullptr;
    AppButton* changeRange_ = nullptr;
    AppButton* current_ = nullptr;
    AppDropdown<QString>* party_ = nullptr;
    SegmentedTabs<ReportType>* type_ = nullptr;
    AppButton* clear_ = nullptr;
    AppButton* copy_ = nullptr;
    AppButton* download_ = nullptr;
    // Filled in card order by buildKpis(): got, gave, net, entries.
    QList<KpiCard*> kpis_;
    QWidget* statement_ = nullptr;
    AvatarInitials* statementAvatar_ = nullptr;
    QLabel* statementTitle_ = nullptr;
    QLabel* statementLine_ = nullptr;
    MoneyText* statementBalance_ = nullptr;
    ChartArea* chartArea_ = nullptr;
    AppTable<reports::ActivityRow>* partyTable_ = nullptr;
    AppTable<reports::EntryRow>* entriesTable_ = nullptr;
    Tr* entriesSubtitle_ = nullptr;
};
