/*
 * Shows the account store's tickets as a table inside a panel. The store owns the data: refresh()
 * passes its current list to the table, once at construction and again on each changed signal.
 * Tapping a row starts the ticket's sheet as a detached task, so the list does not wait for it to
 * close.
 */
#include "features/help/ticket_list.h"

#include "core/detached_task.h"
#include "features/help/help.h"
#include "state/account_store.h"
#include "ui/tokens/format.h"

#include <QVBoxLayout>

namespace help {

namespace {

// Ticket, Raised and Status have fixed widths, 420 together, while Subject and Category carry flex
// factors of 3 and 2.
QList<AppColumn<TicketPtr>> ticketColumns()
{
    return {
        {.label = u"Ticket",
         .cell = [](const TicketPtr& t) { return TableCell::styled(t->displayId, AppText::bodyStrong()); },
         .width = 190},
        {.label = u"Subject", .cell = [](const TicketPtr& t) { return TableCell::plain(t->subject); }, .flex = 3},
        {.label = u"Category", .cell = [](const TicketPtr& t) { return TableCell::plain(t->category); }, .flex = 2},
        {.label = u"Raised",
         .cell = [](const TicketPtr& t) { return TableCell::plain(formatDate(t->created)); },
         .width = 110},
        {.label = u"Status",
         .cell =
             [](const TicketPtr& t) {
                 return TableCell::badge(ticketStatusLabel(t->status), ticketStatusTone(t->status), true);
             },
         .width = 120},
    };
}

}  // namespace

// table_ is declared before panel_ in the class, so it already exists when the panel takes it as
// its content.
TicketList::TicketList(QWidget* parent)
    : QWidget(parent), table_(new TicketTable(ticketColumns(), {})), panel_(new AppPanel(u"My tickets", table_, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    panel_->setSubtitle(u"Your support requests");
    table_->setObjectName(QStringLiteral("ticketTable"));
    table_->setEmptyIcon(AppIcon("confirmation_number", IconStyle::outlined));
    table_->setEmptyTitle(UiText(u"No tickets yet"));
    table_->setEmptyMessage(UiText(u"Raise a ticket and it will show up here."));
    table_->setOnRowTap([this](const TicketPtr& ticket) {
        runDetached(showTicketDetail(this, ticket), QStringLiteral("ticket sheet"));
    });
    refresh();
    // The signal covers only later changes, hence the direct refresh() before it.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &TicketList::refresh);
}

void TicketList::refresh()
{
    table_->setRows(AccountStore::instance().tickets());
}

}  // namespace help
