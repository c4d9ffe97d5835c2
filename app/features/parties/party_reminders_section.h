#pragma once

#include "features/parties/parties.h"
#include "state/records.h"

#include <QWidget>

#include <memory>

class DemoStore;
template <typename T>
class AppTable;

namespace parties {

// The ledger's Reminders tab: the party's reminders, earliest first. A row's bin deletes its
// reminder at once, without asking (the one delete here that does not); a failure shows as an
// error toast. The owner calls refresh() when the store changes.
class PartyRemindersSection : public QWidget {
    Q_OBJECT
public:
    PartyRemindersSection(std::shared_ptr<DemoStore> store, PartyPtr party, PartyOpeners::PartySheet scheduleReminder,
                          QWidget* parent = nullptr);

    void setParty(PartyPtr party);
    void refresh();

    AppTable<ReminderPtr>* table() const { return table_; }

private:
    std::shared_ptr<DemoStore> store_;
    PartyPtr party_;
    AppTable<ReminderPtr>* table_;
};

}  // namespace parties
