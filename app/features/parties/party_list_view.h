#pragma once

#include "features/parties/parties.h"
#include "features/parties/party_list_model.h"
#include "state/read_aside.h"
#include "ui/dropdown.h"
#include "ui/segmented_tabs.h"

#include <QList>
#include <QWidget>

#include <memory>

class AppButton;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;
class PageHeader;
class QLabel;
template <typename T>
class AppTable;

namespace parties {

// The party list: header, four key figures, the filter bar and the table of parties with their
// row actions. It keeps its widgets: a store change or a new query refreshes their contents, so
// typed text, focus and scroll position stay.
class PartyListView : public QWidget {
    Q_OBJECT
public:
    PartyListView(std::shared_ptr<DemoStore> store, PartyListState state, PartyOpeners openers,
                  QWidget* parent = nullptr);

    const PartyListState& state() const { return state_; }
    PartyListState& state() { return state_; }
    const QList<PartyRow>& visible() const { return visible_; }
    // After the owner changed the state from outside (a selection of another kind).
    void stateChanged();

    PageHeader* header() const { return header_; }
    AppButton* addButton() const { return add_; }
    SegmentedTabs<PartyKind>* kindTabs() const { return kindTabs_; }
    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<int>* filterTabs() const { return filterTabs_; }
    AppDropdown<PartySort>* sortField() const { return sort_; }
    FilterBar* filterBar() const { return filterBar_; }
    QLabel* countLabel() const { return count_; }
    QList<KpiCard*> kpiCards() const { return kpis_; }
    AppTable<PartyRow>* table() const { return table_; }

signals:
    void partyChosen(const QString& partyId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The rows of the store's content with those the query shows, made together on a worker for a
    // large shop; the shown ones are made again here if the query changed meanwhile.
    struct Read {
        QList<PartyRow> rows;
        PartyQuery query;
        QList<PartyRow> visible;
    };

    void reindex();
    void take(Read read);
    // Kind, filter, sort or search changed: the rows are replaced.
    void queryChanged();
    void refresh();
    void refreshTexts();
    void buildKpis();
    void refreshKindParts();
    void refreshEmptyState();
    void openForm(PartyPtr existing);
    void deleteParty(const PartyRow& row);

    std::shared_ptr<DemoStore> store_;
    PartyListState state_;
    PartyOpeners openers_;
    QList<PartyRow> rows_;
    QList<PartyRow> visible_;
    std::optional<Read> ready_;  // a read just taken: its visible rows, for the query it was made for
    ReadAside reads_;
    bool rowsPending_ = false;  // the first rows are being read: the table waits rather than says "none"
    bool stale_ = false;
    std::optional<quint64> indexedGeneration_;  // of the store's content rows_ were read from
    std::optional<PartyKind> builtKind_;
    std::pair<int, int> shownCounts_{-1, -1};
    int emptyMode_ = -1;

    PageHeader* header_;
    AppButton* add_;
    QWidget* kpiHost_;
    QList<KpiCard*> kpis_;
    SegmentedTabs<PartyKind>* kindTabs_ = nullptr;
    AppSearchField* search_;
    SegmentedTabs<int>* filterTabs_;
    AppDropdown<PartySort>* sort_;
    FilterBar* filterBar_;
    QLabel* count_;
    AppTable<PartyRow>* table_;
};

}  // namespace parties
