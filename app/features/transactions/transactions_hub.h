#pragma once

#include "features/transactions/transactions.h"
#include "features/transactions/transactions_model.h"
#include "state/read_aside.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AppButton;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;
class PageHeader;

namespace transactions {

class TransactionsHubTable;

// The Transactions section: every stored entry of the shop with the add options, three key
// figures, the search and filters and the table. It keeps its widgets across store changes (the
// typed search, the sort and the scroll position stay) and refreshes their data in place.
class TransactionsHub : public QWidget {
    Q_OBJECT
public:
    TransactionsHub(std::shared_ptr<DemoStore> store, std::function<void(const QString& slug)> openSectionSlug,
                    std::function<void(const QString& partyId)> openParty, TransactionFormOpeners forms = {},
                    QWidget* parent = nullptr);
    ~TransactionsHub() override;

    const HubFilters& filters() const { return filters_; }
    const HubView& shown() const { return view_; }
    void setFilters(HubFilters filters);
    // Resets every filter and empties the search box.
    void clearFilters();
    // Asks for a custom date range.
    void pickRange();

    // Parts, for tests.
    PageHeader* header() const { return header_; }
    QWidget* addOptions() const { return addOptions_; }
    AppButton* addButton() const { return add_; }
    KpiCard* entriesCard() const { return entriesCard_; }
    KpiCard* gotCard() const { return gotCard_; }
    KpiCard* gaveCard() const { return gaveCard_; }
    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<DirFilter>* directionTabs() const { return direction_; }
    AppDropdown<TxCategory>* typeField() const { return type_; }
    AppDropdown<QString>* methodField() const { return method_; }
    AppDropdown<DatePreset>* dateField() const { return date_; }
    AppButton* rangeButton() const { return range_; }
    FilterBar* filterBar() const { return filterBar_; }
    TransactionsHubTable* table() const { return table_; }

private:
    void reindex();
    void takeSource(std::shared_ptr<const HubSource> source);
    void refresh();
    // The view of the filters over `source` (none: no rows yet).
    void showView(HubView view, std::shared_ptr<const HubSource> source);
    void syncControls();
    void retranslateTexts();
    void openForm(std::optional<TxCategory> category);
    void open(const HubRow& row);
    // The store's record the row shows.
    EntryPtr entryOf(const HubRow& row) const;
    static QCoro::Task<> pickRangeTask(UiGuard<TransactionsHub> hub);
    static QCoro::Task<> deleteTask(UiGuard<TransactionsHub> hub, EntryPtr entry);

    std::shared_ptr<DemoStore> store_;
    ReadAside reads_;  // the source of the rows, a large shop's made on a worker
    ReadAside views_;  // a filter's pass over a large shop's rows
    std::function<void(const QString&)> openSectionSlug_;
    std::function<void(const QString&)> openParty_;
    TransactionFormOpeners forms_;
    HubFilters filters_;
    // What the rows read, of the store's content at the generation taken or being made.
    std::shared_ptr<const HubSource> source_;
    std::optional<quint64> indexedGeneration_;
    bool sourcePending_ = false;
    HubView view_;  // rows into the lists of the table's source
    std::optional<bool> emptyShowsFiltered_;
    std::array<int, 2> segmentCounts_{-1, -1};  // got and gave, as the segments show them

    PageHeader* header_;
    QWidget* addOptions_;
    AppButton* add_ = nullptr;
    KpiCard* entriesCard_;
    KpiCard* gotCard_;
    KpiCard* gaveCard_;
    AppSearchField* search_;
    SegmentedTabs<DirFilter>* direction_;
    AppDropdown<TxCategory>* type_;
    AppDropdown<QString>* method_;
    AppDropdown<DatePreset>* date_;
    AppButton* range_;
    FilterBar* filterBar_;
    TransactionsHubTable* table_;
};

// One "Add ..." card of the hub: the icon on a tint of its accent, the title, the caption and a
// plus; runs its action on a click, Enter or Space.
QWidget* addOptionCard(AppIcon icon, const QString& title, const QString& caption, const QColor& accent,
                       std::function<void()> action);

}  // namespace transactions
