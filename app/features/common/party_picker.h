#pragma once

#include "state/records.h"
#include "ui/segmented_tabs.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class AppSearchField;
class DemoStore;
class EmptyState;
class QScrollArea;
template <typename T>
class AppTable;

// Lets the user choose one customer or supplier of the store: a 520-wide dialog with a search
// field (name or phone), "Customers" and "Suppliers" tabs with their counts, and the parties of the
// chosen tab with their balances. Completes with the chosen party (the store's record), or null
// when the dialog was closed without a choice. Each opening starts with an empty search on the
// customers tab; the lists follow the store while the dialog is open.
//
//   const PartyPtr party = co_await showPartyPicker(form.get(), store);
//   if (!form || !party)
//       co_return;
//   form->setParty(party->id);
QCoro::Task<PartyPtr> showPartyPicker(QWidget* context, std::shared_ptr<DemoStore> store);

namespace common {

struct PickerRow {
    PartyPtr party;
    double balance = 0;  // rounded to paise
};

struct PickerLists {
    QList<PickerRow> customers;
    QList<PickerRow> suppliers;
    const QList<PickerRow>& of(PartyKind kind) const { return kind == PartyKind::customer ? customers : suppliers; }
};

// The parties of each kind that match `search` (trimmed, case ignored: anywhere in the name, or in
// the phone with every blank removed on both sides; an empty search matches all), each list sorted
// by name with case ignored. `balances` by party id (partyBalances).
PickerLists pickerLists(const QList<PartyPtr>& parties, const QHash<QString, double>& balances, const QString& search);

// "Settled" at 0; "You will get" for a customer above 0 or a supplier below; else "You will give".
QString balanceCaption(PartyKind kind, double balance);

// The dialog's body (for tests).
class PartyPickerBody : public QWidget {
    Q_OBJECT
public:
    PartyPickerBody(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return search_; }
    SegmentedTabs<PartyKind>* tabs() const { return tabs_; }
    AppTable<PickerRow>* table() const { return table_; }
    EmptyState* emptyState() const { return empty_; }
    PartyKind tab() const { return tab_; }
    const PickerLists& lists() const { return lists_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadBalances();
    void refresh();
    void enterList();

    std::shared_ptr<DemoStore> store_;
    QHash<QString, double> balances_;
    PickerLists lists_;
    PartyKind tab_ = PartyKind::customer;
    std::pair<int, int> shownCounts_{-1, -1};
    AppSearchField* search_;
    SegmentedTabs<PartyKind>* tabs_;
    QScrollArea* scroll_;
    AppTable<PickerRow>* table_;
    EmptyState* empty_;
};

}  // namespace common
