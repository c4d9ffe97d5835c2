// The notifications page over a scripted centre: the header, banners and empty states, filtering
// as the user types and taps, and the actions (mark read, open, delete, clear all) with the
// requests they send and what a failure leaves.
#include "notifications_fixture.h"

#include "features/notifications/notice_row.h"
#include "features/notifications/notifications_page.h"

#include "support/detached_tasks.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/focus_rule.h"
#include "ui/icon_bubble.h"
#include "ui/inline_banner.h"
#include "ui/inline_notice.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/status_badge.h"
#include "ui/tr.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

namespace notices_test {
namespace {

using notices::NoticeRow;
using testing_support::spinUntil;
using testing_support::toastMessages;

const QString kApi = testing_support::kAppApi;

// Adds a window and the page to the centre fixture. A test loads its notices, scripts the replies
// it cares about, opens the page and then works its controls.
class NotificationsPageTest : public CenterTest {
protected:
    void SetUp() override
    {
        CenterTest::SetUp();
        window = std::make_unique<MainWindow>(QSize(1200, 900));
        // Opening a notice marks it read, so each of the four ids has a good reply ready. A test
        // that wants a failure serves the same path again, and the later reply is the one used.
        serve("PATCH", "/notifications/n1/read", FakeResponse::ok());
        serve("PATCH", "/notifications/n2/read", FakeResponse::ok());
        serve("PATCH", "/notifications/n3/read", FakeResponse::ok());
        serve("PATCH", "/notifications/n4/read", FakeResponse::ok());
    }

    void TearDown() override
    {
        // The order matters: overlays close while the page and the window still exist, then the
        // page goes before the window widget it was given as parent, so it is not deleted twice. A
        // test that never opened the page deletes null, which does nothing.
        closeAllOverlays(*window);
        delete page;
        window.reset();
        CenterTest::TearDown();
    }

    // Two unread (n1, n3) and two read (n2, n4). n1 carries two ids, to test which one wins; n3
    // has no ids and an empty body, so it leads nowhere.
    void loadFour()
    {
        load(QJsonArray{
            notice("n1", "Payment due", "Rent", "payment_due", false,
                   obj(R"({"customerId": "c1", "defaulterId": "d1"})")),
            notice("n2", "Stock supplier paid", "Mill Traders", "payment_received", true,
                   obj(R"({"supplierId": "s1"})")),
            notice("n3", "Weekly summary", "", "weekly_report", false),
            notice("n4", "Reminder sent", "To Ravi", "reminder", true, obj(R"({"billId": "b1"})")),
        });
    }

    void open()
    {
        // Instead of navigating, the callback records slug and id, so opening n1 leaves
        // "defaulters:d1" in the list.
        page = new NotificationsPage([this](const QString& slug, const QString& id) { opened.append(slug + ":" + id); },
                                     &window->widget);
        page->resize(1100, 1400);
        page->show();
    }

    // Looks among the rows shown at the moment of the call, so a filtered or deleted notice gives
    // null. Tests look a row up again after a change instead of keeping the pointer.
    NoticeRow* rowOf(const QString& id) const
    {
        for (NoticeRow* row : page->shownRows())
            if (row->noticeId() == id)
                return row;
        return nullptr;
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (NoticeRow* row : page->shownRows())
            ids.append(row->noticeId());
        return ids;
    }

    // Key clicks add to what the field holds, so it is cleared first and each call replaces the
    // previous query. Sending keys rather than setting the text runs the filter as typing would.
    void type(const QString& text)
    {
        page->search()->editor()->clear();
        QTest::keyClicks(page->search()->editor(), text);
    }

    int requests(const QByteArray& method, const QString& path) const { return count(method, path); }

    std::unique_ptr<MainWindow> window;
    NotificationsPage* page = nullptr;
    QStringList opened;
};

TEST_F(NotificationsPageTest, HeaderBannersAndRowsFollowTheCentre)
{
    loadFour();
    open();
    // The unread two are n1 and n3; the same count has to appear in the header, the banner and the
    // second tab.
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "4 total, 2 unread");
    EXPECT_TRUE(page->markAllButton()->isActionable());
    EXPECT_TRUE(page->clearAllButton()->isActionable());
    // isVisibleTo asks whether the widget would show if the page did, so the answer doesn't depend
    // on the window being on screen.
    EXPECT_FALSE(page->progress()->isVisibleTo(page));
    EXPECT_FALSE(page->errorBanner()->isVisibleTo(page));
    EXPECT_TRUE(page->unreadBanner()->isVisibleTo(page));
    EXPECT_EQ(page->unreadBanner()->messageLabel()->text(), "2 unread notifications");
    EXPECT_EQ(shownIds(), (QStringList{"n1", "n2", "n3", "n4"}));
    EXPECT_EQ(page->readTabs()->countText(0), "4");
    EXPECT_EQ(page->readTabs()->countText(1), "2");
    // The clear button exists only while a filter is active, so its absence is a null pointer and
    // not a hidden widget.
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr);

    NoticeRow* due = rowOf("n1");
    EXPECT_EQ(due->badge()->shownText(), "Payment due");
    EXPECT_EQ(due->badge()->tone(), BadgeTone::danger);
    EXPECT_EQ(due->bubble()->color(), noticeTypeColor(NoticeType::paymentDue));
    EXPECT_TRUE(due->dot()->isVisibleTo(page));
    EXPECT_TRUE(due->markRead()->isInteractive());
    EXPECT_TRUE(due->chevron()->isVisibleTo(page));
    NoticeRow* paid = rowOf("n2");
    EXPECT_FALSE(paid->dot()->isVisibleTo(page));
    EXPECT_FALSE(paid->markRead()->isInteractive()) << "already read";
    EXPECT_FALSE(rowOf("n3")->chevron()->isVisibleTo(page)) << "no record to open";

    // One unread left: the banner speaks of one.
    rowOf("n1")->markRead()->activate();
    // Marking goes through a request, so the count drops only once the event loop has delivered
    // the reply.
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == 1; }));
    EXPECT_EQ(requests("PATCH", "/notifications/n1/read"), 1);
    EXPECT_EQ(page->unreadBanner()->messageLabel()->text(), "1 unread notification");
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "4 total, 1 unread");
}

TEST_F(NotificationsPageTest, FiltersNarrowTheListAndClearTogether)
{
    loadFour();
    open();
    // Matches n1 alone, through its joined title and body: "Payment due" and "Rent", whatever the
    // case and the outer blanks.
    type("  due RENT ");
    EXPECT_EQ(shownIds(), QStringList{"n1"});
    ASSERT_NE(page->filterBar()->clearButton(), nullptr);

    type("   ");
    EXPECT_EQ(shownIds().size(), 4);
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr) << "blanks are no filter";

    page->readTabs()->segmentWidget(1)->activate();
    EXPECT_EQ(shownIds(), (QStringList{"n1", "n3"}));
    // Marked read under the Unread tab, the notice leaves the list at once.
    rowOf("n3")->markRead()->activate();
    // The tab filter is applied again when the centre changes: n3 is now read, no longer passes,
    // and only n1 is left.
    ASSERT_TRUE(spinUntil([&] { return shownIds() == QStringList{"n1"}; }));

    // Back to the first tab, so that the query alone is what empties the list.
    page->readTabs()->segmentWidget(0)->activate();
    type("nothing like this");
    EXPECT_TRUE(page->shownRows().isEmpty());
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
    // An empty result under a filter has its own wording, different from the one for a centre with
    // no notices, checked in the clear-all test.
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), "No notifications match");
    EXPECT_EQ(page->emptyState()->messageLabel()->text(), "Change the filters to see more.");

    // One press has to leave every part of the filter at its default: no text, all read states, no
    // type. The four rows then come back and the button itself goes.
    page->filterBar()->clearButton()->activate();
    EXPECT_EQ(page->search()->text(), "");
    EXPECT_EQ(page->filter().read, notices::ReadFilter::all);
    EXPECT_FALSE(page->filter().type.has_value());
    EXPECT_EQ(shownIds().size(), 4);
    EXPECT_EQ(page->filterBar()->clearButton(), nullptr);

    // The type choices follow the language.
    EXPECT_EQ(page->typeFilter()->itemLabels(),
              (QStringList{"All types", "Payment received", "Payment due", "Reminder", "Defaulter", "Weekly report",
                           "System"}));
    // Changing the language must refresh labels already built, with no reload. The unread count is
    // 1 here because n3 was marked read above.
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(page->typeFilter()->itemLabels().first(), "सभी प्रकार");
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "कुल 4, 1 अपठित");
}

TEST_F(NotificationsPageTest, OpeningMarksReadAndFollowsTheFirstLink)
{
    loadFour();
    open();
    rowOf("n1")->activate();  // defaulter over customer
    rowOf("n2")->activate();  // already read, a supplier
    rowOf("n3")->activate();  // no ids
    // Checked without waiting: the record opens at once and not after the mark's reply. n3 adds
    // nothing, since it has no id to follow.
    EXPECT_EQ(opened, (QStringList{"defaulters:d1", "ledger:s1"}));
    // n3 was activated last, so its request is waited for before the other two are counted. It is
    // marked although it opens nothing.
    ASSERT_TRUE(spinUntil([&] { return requests("PATCH", "/notifications/n3/read") == 1; }));
    EXPECT_EQ(requests("PATCH", "/notifications/n1/read"), 1);
    EXPECT_EQ(requests("PATCH", "/notifications/n2/read"), 1) << "a read notice is marked again";
}

TEST_F(NotificationsPageTest, AFailedMarkWhenOpeningStillOpensTheRecord)
{
    loadFour();
    // Replaces the good reply from SetUp. n4 is already read, but opening it still sends the
    // request, so the refusal is reached.
    serve("PATCH", "/notifications/n4/read", FakeResponse::refuse(500, "Could not mark it"));
    open();
    rowOf("n4")->activate();
    EXPECT_EQ(opened, QStringList{"bills:b1"});
    ASSERT_TRUE(spinUntil([] { return !toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Could not mark it"});
}

TEST_F(NotificationsPageTest, AFailedDeleteKeepsTheRowAndSaysWhy)
{
    loadFour();
    serve("DELETE", "/notifications/n2", FakeResponse::refuse(500, "Delete failed here"));
    serve("DELETE", "/notifications/n4", FakeResponse::ok());
    open();
    // The refused delete is started first, and the second is pressed before any reply has been
    // waited for. Neither may hold up or undo the other.
    rowOf("n2")->remove()->activate();
    rowOf("n4")->remove()->activate();  // overlaps the first: no busy flag
    // Waits for both outcomes, as either may arrive first: the toast for n2 and the missing row
    // for n4.
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::error).isEmpty() && !rowOf("n4"); }));
    EXPECT_EQ(toastMessages(ToastTone::error), QStringList{"Delete failed here"});
    EXPECT_EQ(shownIds(), (QStringList{"n1", "n2", "n3"}));
}

TEST_F(NotificationsPageTest, ClearAllAsksFirstAndADismissedAnswerChangesNothing)
{
    loadFour();
    serve("DELETE", "/notifications/clear-all", FakeResponse::ok());
    open();
    // The count is taken before the action starts. Coming back to it after Cancel shows that the
    // action has run to its end, so the zero requests below is a final result and not one read too
    // early.
    const int running = detachedTasksRunning();
    page->clearAllButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return topOverlayButton(window->layer, "Cancel") != nullptr; }));
    topOverlayButton(window->layer, "Cancel")->activate();
    ASSERT_TRUE(spinUntil([&] { return window->layer->openRoutes().isEmpty(); }));
    ASSERT_TRUE(testing_support::detachedTasksBackTo(running));  // the action has ended
    EXPECT_EQ(requests("DELETE", "/notifications/clear-all"), 0);
    EXPECT_EQ(shownIds().size(), 4);
    EXPECT_TRUE(AppToast::items().isEmpty());

    page->clearAllButton()->activate();
    // "Clear" is the confirming button in the dialog, not the page's own "Clear all" that opened
    // it. The request goes out only after this press.
    ASSERT_TRUE(spinUntil([&] { return topOverlayButton(window->layer, "Clear") != nullptr; }));
    topOverlayButton(window->layer, "Clear")->activate();
    ASSERT_TRUE(spinUntil([&] { return !toastMessages(ToastTone::success).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::success), QStringList{"Notifications cleared."});
    EXPECT_EQ(requests("DELETE", "/notifications/clear-all"), 1);
    EXPECT_TRUE(page->shownRows().isEmpty());
    EXPECT_EQ(page->emptyState()->titleLabel()->text(), "No notifications");
    EXPECT_EQ(page->emptyState()->messageLabel()->text(), "You're all caught up!");
    // With nothing loaded both counts are zero, so the subtitle changes from counts to a sentence,
    // and both header actions turn off as they have nothing to act on.
    EXPECT_EQ(page->header()->subtitleLabel()->text(), "You are all caught up");
    EXPECT_FALSE(page->markAllButton()->isActionable());
    EXPECT_FALSE(page->clearAllButton()->isActionable());
    EXPECT_FALSE(page->unreadBanner()->isVisibleTo(page));
}

TEST_F(NotificationsPageTest, AFailedRefreshShowsItsErrorAndKeepsTheList)
{
    loadFour();
    open();
    // Takes the place of the good list reply used by loadFour. The refusal's message must reach
    // the banner, while the four notices from the earlier load stay listed.
    serve("GET", "/notifications", FakeResponse::refuse(503, "Notices are resting"));
    runSync(center->refresh());
    EXPECT_TRUE(page->errorBanner()->isVisibleTo(page));
    EXPECT_EQ(page->errorBanner()->message(), "Notices are resting");
    EXPECT_EQ(shownIds().size(), 4);

    page->markAllButton()->activate();
    serve("PATCH", "/notifications/read-all", FakeResponse::ok());
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == 0; }));
    // The banner and the button both depend on the unread count, so at zero one disappears and the
    // other turns off, even though the notices remain.
    EXPECT_FALSE(page->unreadBanner()->isVisibleTo(page));
    EXPECT_FALSE(page->markAllButton()->isActionable());
}

// "Mark all read" pressed from the keyboard turns off: the focus goes to the first notice, not on
// to "Clear all", so the next Enter opens that notice and asks to clear nothing.
TEST_F(NotificationsPageTest, AfterMarkAllReadEnterDoesNotClear)
{
    loadFour();
    serve("PATCH", "/notifications/read-all", FakeResponse::ok());
    serve("DELETE", "/notifications/clear-all", FakeResponse::ok());
    open();
    // The button needs the focus before the key is sent, because the test is about where focus
    // goes when the focused button turns off.
    page->markAllButton()->setFocus();
    QTest::keyClick(page->markAllButton(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return center->unreadCount() == 0; }));
    EXPECT_FALSE(page->markAllButton()->isActionable());
    EXPECT_TRUE(page->clearAllButton()->isActionable());
    // An assertion that stops the test, because the keys below are sent to whatever has the focus,
    // and that must be n1's row.
    ASSERT_EQ(QApplication::focusWidget(), rowOf("n1"));

    // Pressed again at once, the key was meant for the button: it opens nothing. Past the grace
    // the row opens its notice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    // Moves the test clock on by exactly the grace period, with no real waiting. The next Enter
    // then falls on the boundary and must already count.
    doubles.clock->set(doubles.clock->now().addMSecs(focus_rule::kActivationGrace.count()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return opened == QStringList{"defaulters:d1"}; }));
    EXPECT_TRUE(window->layer->openRoutes().isEmpty()) << "no confirmation to clear";
    EXPECT_EQ(requests("DELETE", "/notifications/clear-all"), 0);
    EXPECT_EQ(shownIds().size(), 4);
}

}  // namespace
}  // namespace notices_test
