#pragma once

#include "features/reminders/reminders.h"
#include "features/reminders/reminders_model.h"
#include "ui/segmented_tabs.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppSearchField;
class DemoStore;
class FilterBar;
class KpiCard;

namespace reminders {

class RemindersTable;

// The reminders section: the header with the collect, bulk, schedule and new-reminder sheets,
// four key figures over every reminder, the tabs, the type filter, the search and the table. It
// keeps its widgets across store changes (the typed search, the sort and the scroll position
// stay) and refreshes their data in place.
class RemindersPage : public QWidget {
    Q_OBJECT
public:
    RemindersPage(std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug, OpenLedger onOpenLedger,
                  QWidget* parent = nullptr);

    const ReminderFilters& filters() const { return filters_; }
    const ReminderLists& lists() const { return lists_; }
    void setFilters(ReminderFilters filters);
    // Only the tab; the type and the search stay.
    void setTab(Tab tab);

    // Parts, for tests.
    AppButton* requestButton() const { return request_; }
    AppButton* bulkButton() const { return bulk_; }
    AppButton* scheduleButton() const { return schedule_; }
    AppButton* newButton() const { return new_; }
    KpiCard* dueSoonCard() const { return dueSoon_; }
    KpiCard* scheduledCard() const { return scheduled_; }
    KpiCard* sentCard() const { return sent_; }
    KpiCard* failedCard() const { return failed_; }
    SegmentedTabs<Tab>* tabs() const { return tabs_; }
    SegmentedTabs<TypeFilter>* typeTabs() const { return types_; }
    AppSearchField* searchField() const { return search_; }
    FilterBar* filterBar() const { return filterBar_; }
    RemindersTable* table() const { return table_; }

private:
    void refresh();
    void openNew();
    void viewLedger(const ReminderRow& row);
    void runInline(const ReminderRow& row, int action);

    std::shared_ptr<DemoStore> store_;
    OpenSectionSlug openSectionSlug_;
    OpenLedger onOpenLedger_;
    ReminderFilters filters_;
    ReminderLists lists_;
    std::optional<bool> emptyActionShown_;

    AppButton* request_;
    AppButton* bulk_;
    AppButton* schedule_;
    AppButton* new_;
    KpiCard* dueSoon_;
    KpiCard* scheduled_;
    KpiCard* sent_;
    KpiCard* failed_;
    SegmentedTabs<Tab>* tabs_;
    SegmentedTabs<TypeFilter>* types_;
    AppSearchField* search_;
    FilterBar* filterBar_;
    RemindersTable* table_;
};

}  // namespace reminders
