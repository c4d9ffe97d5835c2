// The reminders section against the scripted service: figures, tabs and filters, the inline
// buttons by status, the empty table and the row actions.
#include "reminders_fixture.h"

#include "features/reminders/reminder_form.h"
#include "features/reminders/reminders_page.h"
#include "features/reminders/reminders_table.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QLineEdit>

namespace reminders_test {
namespace {

using reminders::InlineAction;
using reminders::RemindersPage;
using reminders::Tab;
using reminders::TypeFilter;

// The index cellFor() takes for the cell that holds the inline buttons; kLedgerAction is the index
// actionRect() takes for the ledger button. Both follow the table's own order and must move with
// it.
constexpr int kButtonsColumn = 5;
constexpr int kLedgerAction = 0;

// Each test starts with six reminders, three pending and one each sent, failed and cancelled,
// already loaded into the store and shown by a page that sits in the fixture's window.
class RemindersPageTest : public RemindersFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the lines below already use its clock, its scripted
        // lists and its store.
        RemindersFixture::SetUp();
        customers = QJsonArray{customer("c1", "Asha Stores")};
        const QDateTime now = doubles.clock->now();
        // Times are offsets in seconds from the clock double, so "two hours late" stays two hours
        // late whatever time the clock shows.
        auto at = [&](qint64 seconds) { return now.addSecs(seconds).toUTC().toString(Qt::ISODateWithMs); };
        // 49 hours and one minute ahead, against 48 hours and 59 minutes for the first reminder:
        // the pair stands on both sides of the limit between the due-soon and the scheduled
        // figure. The amounts 11500 and 1500 share the digits "1500", so that one search finds
        // both.
        QJsonObject followUp = reminder(remoteId(2), "c1", "pending", at(49 * 3600 + 60), 11500);
        followUp.insert("type", "follow_up");
        reminders = QJsonArray{reminder(remoteId(1), "c1", "pending", at(48 * 3600 + 59 * 60), 1500),
                               followUp,
                               reminder(remoteId(3), "gone", "pending", at(-2 * 3600)),
                               reminder(remoteId(4), "c1", "sent", at(-30 * 3600)),
                               reminder(remoteId(5), "c1", "failed", at(-40 * 3600)),
                               reminder(remoteId(6), "c1", "cancelled", at(-50 * 3600))};
        reload();
        // The two callbacks only record the slug or the id they are given, so a test can check
        // where the page wanted to go without any other section being there.
        page = new RemindersPage(
            store, [this](const QString& slug) { sections.append(slug); },
            [this](const QString& id) { ledgers.append(id); }, &w.widget);
        page->setGeometry(0, 0, 1300, 860);
        page->show();
        // Dropped here so that a test can compare the whole toast list with what its own actions
        // caused.
        clearToasts();
    }

    // The ids in row order under the current tab and filters. Tests compare the whole list, so a
    // wrong order fails as well as a missing or an extra row.
    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < page->table()->rows().size(); ++i)
            ids.append(page->table()->rowAt(i).reminder->id);
        return ids;
    }

    // Gives -1 for an id that the current tab or filters leave out, so ask only for rows that are
    // listed.
    int displayRowOf(const QString& id) const { return int(rowIds().indexOf(id)); }

    void search(const QString& text)
    {
        // The text is typed key by key into the inner line edit, so it takes the same way as a
        // user's typing. Clearing first makes a second call replace the text instead of adding to
        // it.
        auto* editor = page->searchField()->findChild<QLineEdit*>();
        editor->clear();
        QTest::keyClicks(editor, text);
    }

    void clickInline(const QString& id, InlineAction action)
    {
        QWidget* viewport = page->table()->view()->viewport();
        // Grabbing paints the viewport at once, so the button's rectangle is not read from a table
        // that has yet to be painted.
        viewport->grab();
        const QRect rect = page->table()->inlineRect(id, action);
        // An empty rectangle means there is no such button to click. The assertion leaves only
        // this helper; the test itself goes on and fails at its next expectation.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rect.center());
    }

    RemindersPage* page = nullptr;
    QStringList sections;
    QStringList ledgers;
};

TEST_F(RemindersPageTest, FiguresCountEveryReminderWhileTabsFollowTheFilters)
{
    // The four figures add up to five of the six reminders: the cancelled one is in none of them.
    EXPECT_EQ(page->dueSoonCard()->valueLabel()->text(), "2");  // 48:59 ahead and the late one
    EXPECT_EQ(page->scheduledCard()->valueLabel()->text(), "1");  // 49:01 ahead
    EXPECT_EQ(page->sentCard()->valueLabel()->text(), "1");
    EXPECT_EQ(page->failedCard()->valueLabel()->text(), "1");
    // Upcoming runs from the earliest due time to the latest: two hours ago, then 48:59 and 49:01
    // ahead.
    EXPECT_EQ(rowIds(), QStringList({remoteId(3), remoteId(1), remoteId(2)}));
    EXPECT_EQ(page->tabs()->countText(0), "3");
    EXPECT_EQ(page->tabs()->countText(1), "3");

    // The search narrows the rows and both tab counts, from 3 and 3 to 2 and 0, while the due-soon
    // figure keeps its 2.
    search("1500");
    EXPECT_EQ(rowIds(), QStringList({remoteId(1), remoteId(2)}));
    EXPECT_EQ(page->tabs()->countText(0), "2");
    EXPECT_EQ(page->tabs()->countText(1), "0");
    EXPECT_EQ(page->dueSoonCard()->valueLabel()->text(), "2");

    // A figure only switches the tab; the search stays.
    QTest::mouseClick(page->failedCard(), Qt::LeftButton);
    EXPECT_EQ(page->filters().tab, Tab::done);
    EXPECT_EQ(page->filters().query, "1500");
    // The title speaks for the open tab and the message for the search that is still on: the tab
    // has three reminders, but none of them matches "1500".
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No sent reminders yet");
    EXPECT_EQ(page->table()->emptyState()->messageLabel()->english(), "Clear the search or type filter to see more.");

    // "Clear filters" keeps the tab.
    ASSERT_NE(page->filterBar()->clearButton(), nullptr);
    QTest::mouseClick(page->filterBar()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(page->filters().tab, Tab::done);
    EXPECT_EQ(page->filters().query, "");
    // The editor is checked besides the filter state, since a text left standing in the field
    // would no longer match the rows shown.
    EXPECT_EQ(page->searchField()->findChild<QLineEdit*>()->text(), "");
    // The done tab runs the other way, latest first: 30, 40 and 50 hours ago.
    EXPECT_EQ(rowIds(), QStringList({remoteId(4), remoteId(5), remoteId(6)}));
}

TEST_F(RemindersPageTest, TheLateReminderStaysUpcomingInRed)
{
    const int row = displayRowOf(remoteId(3));
    // Column 3 carries the due date. "Today" needs a clock at least two hours past midnight, as
    // otherwise the late reminder would fall on the day before.
    const TableCell late = page->table()->cellFor(row, 3);
    EXPECT_EQ(late.secondary, "Today");  // calendar days, though two hours late
    EXPECT_EQ(late.secondaryStyle->color, AppColors::danger);
    // A reminder still ahead has the muted colour in the same column, so the red above comes from
    // being late and not from the column.
    EXPECT_EQ(page->table()->cellFor(displayRowOf(remoteId(1)), 3).secondaryStyle->color, AppColors::muted);
    // The party is gone: its title stands for the name.
    EXPECT_EQ(page->table()->cellFor(row, 0).text, "Payment reminder");
}

TEST_F(RemindersPageTest, InlineButtonsByStatusAndWhatTheyRun)
{
    page->setTab(Tab::done);
    for (int row = 0; row < page->table()->rows().size(); ++row) {
        const auto& r = page->table()->rowAt(row);
        // A cell with buttons has a paint callback and one without has none. Comparing for
        // equality checks both directions: the sent row must lack it, the failed and the cancelled
        // row must have it.
        EXPECT_EQ(static_cast<bool>(page->table()->cellFor(row, kButtonsColumn).paint),
                  r.meta.status != ReminderStatus::sent)
            << qPrintable(r.reminder->id);
    }
    // Pending is asked of the function directly, because the done tab that is open lists no
    // pending row.
    EXPECT_EQ(reminders::inlineActions(ReminderStatus::pending),
              QList<InlineAction>({InlineAction::send, InlineAction::markDone}));
    EXPECT_EQ(reminders::inlineActions(ReminderStatus::failed), QList<InlineAction>({InlineAction::retry}));
    EXPECT_EQ(reminders::inlineActions(ReminderStatus::cancelled), QList<InlineAction>({InlineAction::reopen}));

    // Reopen goes straight to the service, without a question or a toast of its own.
    clickInline(remoteId(6), InlineAction::reopen);
    ASSERT_TRUE(spinUntil([&] { return count("PUT", "/reminders/" + remoteId(6)) == 1; }));
    // The null is sent explicitly along with the status, so a reopened reminder does not keep an
    // old sending time.
    EXPECT_EQ(lastBody("PUT", "/reminders/" + remoteId(6)), obj(R"({"status": "pending", "sentAt": null})"));
    // Three pending reminders become four once the page has taken in the service's answer; only
    // then does the empty overlay list show that no question was asked.
    ASSERT_TRUE(spinUntil([&] { return page->lists().upcoming.size() == 4; }));
    EXPECT_TRUE(w.layer->openRoutes().isEmpty());

    // Retry opens the send dialog.
    clickInline(remoteId(5), InlineAction::retry);
    EXPECT_TRUE(spinUntil([&] { return overlayButton("Send Reminder") != nullptr; }));
}

TEST_F(RemindersPageTest, CustomListsFollowUpsAndTheEmptyTable)
{
    // Custom is expected to take in the "follow_up" type, which only the second reminder has.
    page->setFilters({.tab = Tab::upcoming, .type = TypeFilter::custom});
    EXPECT_EQ(rowIds(), QStringList({remoteId(2)}));

    reminders = QJsonArray{reminder(remoteId(4), "c1", "sent", "2026-01-10T04:30:00.000Z")};
    reload();
    // Default filters mean the upcoming tab with no type and no search. One sent reminder still
    // exists, so the title speaks of the tab; with no reminders at all, further down, it becomes
    // "No reminders yet".
    page->setFilters({});
    EXPECT_TRUE(rowIds().isEmpty());
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No upcoming reminders");
    EXPECT_EQ(page->table()->emptyState()->messageLabel()->english(), "Set a reminder to follow up on a payment.");

    reminders = QJsonArray();
    reload();
    EXPECT_EQ(page->table()->emptyState()->titleLabel()->english(), "No reminders yet");
    // The button under the empty table has to open the same form body that creating a reminder
    // uses.
    QTest::mouseClick(page->table()->emptyState()->action(), Qt::LeftButton);
    EXPECT_NE(openBody<reminders::ReminderFormBody>(), nullptr);
}

TEST_F(RemindersPageTest, ViewLedgerNeedsAParty)
{
    auto clickLedger = [&](const QString& id) {
        // The row is looked up by id on each call, so the click does not depend on where sorting
        // has put the reminder.
        const QRect rect = page->table()->actionRect(displayRowOf(id), kLedgerAction);
        QTest::mouseClick(page->table()->view()->viewport(), Qt::LeftButton, {}, rect.center());
    };
    page->table()->view()->viewport()->grab();
    clickLedger(remoteId(1));
    EXPECT_EQ(ledgers, QStringList({"c1"}));
    // The party "gone" is not among the customers, so the callback must not run: the list keeps
    // its single "c1" and a toast explains why.
    clickLedger(remoteId(3));
    EXPECT_EQ(ledgers, QStringList({"c1"}));
    EXPECT_EQ(toasts(), QStringList({"No party linked: This reminder is not linked to a customer or supplier."}));
}

}  // namespace
}  // namespace reminders_test
