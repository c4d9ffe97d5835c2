/*
 * Fills a table with one party's reminders and lets the user delete a row or, when the table is
 * empty, schedule a new one. The constructor builds the table and its callbacks, and refresh()
 * then reads the rows from the store. Nothing here listens to the store, so a deleted or newly
 * scheduled reminder shows only after the next refresh().
 */
#include "features/parties/party_reminders_section.h"

#include "features/parties/open_from.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/ui_action.h"

#include <QVBoxLayout>

namespace parties {
namespace {

constexpr qreal kDateWidth = 100;
constexpr qreal kAmountWidth = 110;
constexpr qreal kStatusWidth = 110;

}  // namespace

// The store must not be null: refresh() dereferences it as soon as there is a party. An empty
// scheduleReminder is allowed and leaves the empty table without a button.
PartyRemindersSection::PartyRemindersSection(std::shared_ptr<DemoStore> store, PartyPtr party,
                                             PartyOpeners::PartySheet scheduleReminder, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), party_(std::move(party))
{
    QList<AppColumn<ReminderPtr>> columns{
        {u"Date", [](const ReminderPtr& reminder) { return TableCell::plain(formatDate(reminder->scheduledAt)); }, 1,
         kDateWidth},
        {u"Note",
         [](const ReminderPtr& reminder) { return TableCell::styled(reminder->message, AppText::bodyStrong()); }, 3},
        {u"Amount",
         [](const ReminderPtr& reminder) {
             return TableCell::styled(formatMoney(reminder->amount), AppText::bodyStrong());
         },
         1, kAmountWidth, Qt::AlignRight | Qt::AlignVCenter},
        {u"Status",
         [](const ReminderPtr& reminder) {
             return reminder->done ? TableCell::badge(UiText(u"Done"), BadgeTone::success, true)
                                   : TableCell::badge(UiText(u"Pending"), BadgeTone::warning, true);
         },
         1, kStatusWidth},
    };
    table_ = new AppTable<ReminderPtr>(columns, {});
    table_->setObjectName(QStringLiteral("partyRemindersTable"));
    table_->setBordered(true);
    // The delete work captures the store pointer and the reminder's id by value, so it does not
    // depend on the row it was started from.
    table_->setRowActions(QList<AppRowAction<ReminderPtr>>{
        {AppIcon("delete_outline"), u"Delete reminder",
         [this](const ReminderPtr& reminder) {
             // Not exclusive: a second delete while one runs is refused by the store, which says so.
             (void)runUiAction(this, [store = store_, id = reminder->id] { return store->deleteReminder(id); },
                               {.exclusive = false});
         },
         true}});
    table_->setEmptyIcon(AppIcon("notifications_none"));
    table_->setEmptyTitle(UiText(u"No reminders"));
    table_->setEmptyMessage(UiText(u"Schedule one to follow up on payment."));
    if (scheduleReminder) {
        // The sheet adapts itself to the party's kind; the button reads the same for both.
        auto* schedule = new AppButton(u"Schedule reminder", AppButtonVariant::secondary, AppButtonSize::md);
        schedule->setObjectName(QStringLiteral("partyRemindersSchedule"));
        schedule->setIcon(AppIcon("calendar_today"));
        // party_ is read at the press, not when the button is made, so the sheet gets the party
        // last given to setParty().
        schedule->setOnPressed([this, scheduleReminder] {
            openFrom(this, [this, scheduleReminder, party = party_] { return scheduleReminder(this, store_, party); });
        });
        table_->setEmptyAction(schedule);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table_);
    // Last, because refresh() writes into table_, which has no value before the constructor sets
    // it.
    refresh();
}

void PartyRemindersSection::setParty(PartyPtr party)
{
    party_ = std::move(party);
    refresh();
}

// Without a party nothing is read and the table keeps its rows.
void PartyRemindersSection::refresh()
{
    if (party_)
        table_->setRows(PartyStore::remindersOf(*store_, party_->id));
}

}  // namespace parties
