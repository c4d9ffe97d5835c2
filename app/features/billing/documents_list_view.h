#pragma once

#include "features/billing/documents_model.h"
#include "state/records.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppDatePickerField;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;
class KpiRow;
class PageHeader;
template <typename T>
class SegmentedTabs;

namespace billing {

class DocumentsTable;

// One billing section: key figures over every document of its kind, the filter bar, the table of
// the documents that pass the filters and the footnote. It keeps its widgets across store changes
// (typed search, chosen segment, dates, sort and scroll survive) and refreshes their data.
class DocumentsListView : public QWidget {
    Q_OBJECT
public:
    DocumentsListView(std::shared_ptr<DemoStore> store, bool estimates, std::function<void()> onSwitch,
                      QWidget* parent = nullptr);

    bool isEst() const { return estimates_; }
    const DocumentFilters& filters() const { return filters_; }
    void setFilters(DocumentFilters filters);

    // The row actions, as the table runs them.
    void recordPayment(const BillPtr& bill);
    void convert(const BillPtr& estimate);
    void remove(const BillPtr& document);
    void share(const BillPtr& document);

    // Parts, for tests.
    KpiCard* kpi(int index) const;
    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<QString>* statusTabs() const { return status_; }
    AppDatePickerField* fromField() const { return from_; }
    AppDatePickerField* toField() const { return to_; }
    FilterBar* filterBar() const { return filterBar_; }
    DocumentsTable* table() const { return table_; }
    AppButton* createButton() const { return create_; }

private:
    void refresh();
    void refreshRows();
    void refreshKpis();
    void refreshSegments();
    void create();

    std::shared_ptr<DemoStore> store_;
    bool estimates_;
    std::function<void()> onSwitch_;
    DocumentFilters filters_;
    std::optional<DocumentsModel> model_;
    std::optional<bool> hadDocuments_;

    PageHeader* header_;
    AppButton* create_;
    KpiRow* kpis_;
    AppSearchField* search_;
    SegmentedTabs<QString>* status_;
    AppDatePickerField* from_;
    AppDatePickerField* to_;
    FilterBar* filterBar_;
    DocumentsTable* table_;
};

// The "Bills & invoices" section; `openEstimates` runs "View estimates".
class BillsWorkspaceView : public QWidget {
    Q_OBJECT
public:
    BillsWorkspaceView(std::shared_ptr<DemoStore> store, std::function<void()> openEstimates,
                       QWidget* parent = nullptr);
    DocumentsListView* list() const { return list_; }

private:
    DocumentsListView* list_;
};

// The "Estimates" section; `openBills` runs "View bills".
class EstimatesWorkspaceView : public QWidget {
    Q_OBJECT
public:
    EstimatesWorkspaceView(std::shared_ptr<DemoStore> store, std::function<void()> openBills,
                           QWidget* parent = nullptr);
    DocumentsListView* list() const { return list_; }

private:
    DocumentsListView* list_;
};

}  // namespace billing
