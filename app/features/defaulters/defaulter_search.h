#pragma once

#include "core/latest_load.h"
#include "features/defaulters/defaulter_search_model.h"
#include "state/records.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppPanel;
class AppTextField;
class DemoStore;
class InlineNotice;
class KpiCard;
class QHBoxLayout;
class QVBoxLayout;

namespace defaulters {

// The "Search & check" tab: the shop's own reports by name, or the shared registry by phone or
// Aadhaar number, with three figures of the shop's own reports. The results live only here;
// a late answer (a newer search or a mode change overtook it) is dropped.
class DefaulterSearchPanel : public QWidget {
    Q_OBJECT
public:
    using OpenReport = std::function<void(const DefaulterPtr&)>;
    // None: the declaration is not offered.
    using Declare = std::function<void(std::optional<QString> partyId)>;

    DefaulterSearchPanel(std::shared_ptr<DemoStore> store, OpenReport onOpenReport, Declare onDeclare,
                         QWidget* parent = nullptr);

    SearchMode mode() const { return mode_; }
    void setMode(SearchMode mode);
    // Validates the field and sends the mode's request; nothing while a search runs.
    void run();

    bool busy() const { return busy_; }
    bool searched() const { return searched_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<DefaulterPtr>& results() const { return results_; }

    // Parts, for tests.
    SegmentedTabs<SearchMode>* modeTabs() const { return modes_; }
    AppTextField* field() const { return field_; }
    AppButton* searchButton() const { return search_; }
    AppPanel* searchPanel() const { return panel_; }
    KpiCard* kpi(int index) const;
    InlineNotice* errorNotice() const { return notice_; }
    // The results card or panel shown now; null until an answer arrived.
    QWidget* resultsView() const { return resultsView_; }

private:
    static QCoro::Task<> search(QPointer<DefaulterSearchPanel> panel, SearchRequest request, quint64 generation);
    void rebuildField();
    void refreshFigures();
    void refreshState();
    void showResults();
    QWidget* emptyResults();
    QWidget* resultsTable();

    std::shared_ptr<DemoStore> store_;
    OpenReport onOpenReport_;
    Declare onDeclare_;
    SearchMode mode_ = SearchMode::name;
    bool searched_ = false;
    bool busy_ = false;
    std::optional<QString> error_;
    LatestLoad loads_;
    QList<DefaulterPtr> results_;

    AppPanel* panel_;
    SegmentedTabs<SearchMode>* modes_;
    QWidget* form_;
    QHBoxLayout* fieldRow_;
    AppTextField* field_ = nullptr;
    AppButton* search_;
    QList<KpiCard*> kpis_;
    InlineNotice* notice_;
    QVBoxLayout* resultsHost_;
    QWidget* resultsView_ = nullptr;
    AppTable<DefaulterPtr>* table_ = nullptr;  // inside resultsView_ while results are shown
};

}  // namespace defaulters
