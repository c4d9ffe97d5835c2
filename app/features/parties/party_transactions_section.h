#pragma once

#include "features/parties/parties.h"
#include "features/parties/party_transactions_model.h"
#include "ui/segmented_tabs.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppDatePickerField;
class AppSearchField;
class DemoStore;
class FilterBar;
class Tr;
template <typename T>
class AppTable;

// The first tab of the party ledger page: the party's entries newest first with the balance
// after each, filters by direction, remark and date range, and open, edit and delete on every
// row. Rows that stand for a payment open, edit and delete through it. The filters survive the
// store's reloads and start empty with every new tab.
class PartyTransactionsSection : public QWidget {
    Q_OBJECT
public:
    PartyTransactionsSection(std::shared_ptr<DemoStore> store, QString partyId, PartyOpeners openers,
                             QWidget* parent = nullptr);

    const parties::EntryFilters& filters() const { return filters_; }
    const parties::EntryRows& shown() const { return shown_; }

    SegmentedTabs<std::optional<bool>>* typeTabs() const { return type_; }
    AppSearchField* searchField() const { return search_; }
    AppDatePickerField* fromField() const { return from_; }
    AppDatePickerField* toField() const { return to_; }
    FilterBar* filterBar() const { return bar_; }
    Tr* countLabel() const { return count_; }
    AppTable<parties::EntryRow>* table() const { return table_; }

    // The row's tap and its two actions.
    void open(const parties::EntryRow& row);
    void edit(const parties::EntryRow& row);
    QCoro::Task<> delete_(parties::EntryRow row);
    // Empties the search and both dates; the direction stays.
    void clear();

private:
    void refresh();
    void setEmptyState(bool noEntries);
    PaymentPtr paymentOf(const LedgerEntry& entry) const;

    std::shared_ptr<DemoStore> store_;
    QString partyId_;
    PartyOpeners openers_;
    PartyPtr party_;
    parties::EntryFilters filters_;
    parties::EntryRows shown_;
    std::optional<bool> emptyForNoEntries_;
    SegmentedTabs<std::optional<bool>>* type_;
    AppSearchField* search_;
    AppDatePickerField* from_;
    AppDatePickerField* to_;
    FilterBar* bar_;
    Tr* count_;
    AppTable<parties::EntryRow>* table_;
};
