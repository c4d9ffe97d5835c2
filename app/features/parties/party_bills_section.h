#pragma once

#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QWidget>

#include <functional>
#include <memory>

class DemoStore;
template <typename T>
class AppTable;

namespace parties {

// The badge tone of a document's stored status in the ledger: green for "Paid", grey for
// "Draft", orange for every other status.
BadgeTone ledgerBillTone(const QString& status);

// The ledger's Bills tab: the party's bills and estimates, newest first; a row opens the
// document's detail. The owner calls refresh() when the store changes.
class PartyBillsSection : public QWidget {
    Q_OBJECT
public:
    PartyBillsSection(std::shared_ptr<DemoStore> store, PartyPtr party, std::function<void(BillPtr)> onShowBill,
                      std::function<void()> onBills, QWidget* parent = nullptr);

    void setParty(PartyPtr party);
    void refresh();

    AppTable<BillPtr>* table() const { return table_; }

private:
    std::shared_ptr<DemoStore> store_;
    PartyPtr party_;
    AppTable<BillPtr>* table_;
};

}  // namespace parties
