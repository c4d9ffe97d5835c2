#pragma once

#include "features/defaulters/defaulters_model.h"
#include "state/records.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppCard;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;
class MoneyText;
class PageHeader;
class QStackedLayout;
class Tr;

namespace defaulters {

class DefaulterSearchPanel;
class DefaultersTable;

// Opens the workspace's ledger with that party selected.
using OpenLedger = std::function<void(const QString& partyId)>;

// What the registry's screens open of the report sheets. An opener left empty hides its control.
struct RegistryOpeners {
    // The declaration sheet; `partyId` preselects a customer, `onDeclared` gets the saved report.
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, std::optional<QString> partyId,
                                std::function<void(DefaulterPtr)> onDeclared)>
        declare;
    // The edit sheet of one of the shop's reports.
    std::function<QCoro::Task<>(QWidget* context, std::shared_ptr<DemoStore> store, DefaulterPtr report)> edit;
};

enum class RegistryTab { reports, search };

// The defaulters section: the shop's own reports with their figures, severity strip, filters and
// table, and the registry search in a second tab. It keeps its widgets across store changes and
// refreshes their data in place.
class DefaultersWorkspaceView : public QWidget {
    Q_OBJECT
public:
    DefaultersWorkspaceView(std::shared_ptr<DemoStore> store, OpenLedger onOpenLedger, RegistryOpeners openers,
                            QWidget* parent = nullptr);

    RegistryTab tab() const { return tab_; }
    void setTab(RegistryTab tab);
    const ReportFilters& filters() const { return filters_; }
    void setFilters(ReportFilters filters);
    const ReportKpis& kpis() const { return kpis_; }

    // The row actions, as the table runs them.
    void open(const QString& reportId);
    void remove(const DefaulterPtr& report);

    // Parts, for tests.
    PageHeader* header() const { return header_; }
    AppButton* declareButton() const { return declare_; }
    SegmentedTabs<RegistryTab>* tabs() const { return tabs_; }
    KpiCard* kpi(int index) const;
    AppCard* severityCard(const QString& severity) const;
    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<QString>* statusTabs() const { return status_; }
    AppDropdown<QString>* severityField() const { return severity_; }
    FilterBar* filterBar() const { return filterBar_; }
    DefaultersTable* table() const { return table_; }
    // Null while the reports tab is shown.
    DefaulterSearchPanel* searchPanel() const { return searchPanel_; }

private:
    struct SeverityCardParts {
        AppCard* card;
        Tr* count;
        MoneyText* owed;
    };
    QWidget* buildReports();
    QWidget* buildSeverityStrip();
    void refresh();
    void refreshTabs();
    void refreshEmptyState(bool storeEmpty);
    void declare(std::optional<QString> partyId);
    static QCoro::Task<> confirmDelete(QPointer<DefaultersWorkspaceView> page, DefaulterPtr report, UiText name);

    std::shared_ptr<DemoStore> store_;
    OpenLedger onOpenLedger_;
    RegistryOpeners openers_;
    RegistryTab tab_ = RegistryTab::reports;
    ReportFilters filters_;
    ReportKpis kpis_;
    std::optional<bool> storeWasEmpty_;

    PageHeader* header_;
    AppButton* declare_ = nullptr;
    SegmentedTabs<RegistryTab>* tabs_;
    QStackedLayout* stack_;
    QWidget* reports_;
    QList<KpiCard*> kpiCards_;
    QList<SeverityCardParts> severityCards_;
    AppSearchField* search_;
    SegmentedTabs<QString>* status_;
    AppDropdown<QString>* severity_;
    FilterBar* filterBar_;
    DefaultersTable* table_;
    DefaulterSearchPanel* searchPanel_ = nullptr;
};

}  // namespace defaulters
