// The dashboard over the small shop and a scripted service: the summary against the store's
// totals, failures and Retry, the debounced reload after store changes, a late answer after
// close, the key figures' breakpoint, and what the quick actions and extras open.
#include "dashboard_fixture.h"

#include "core/large_shop.h"
#include "features/dashboard/dashboard_extras.h"
#include "features/dashboard/dashboard_loader.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/dashboard_view.h"
#include "features/dashboard/entry_figures_aside.h"
#include "features/dashboard/kpi_grid.h"

#include "i18n/i18n.h"

#include "state/notification_center.h"
#include "support/held_workers.h"
#include "support/manual_debounce.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/page_header.h"
#include "ui/stat_tile.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/wide_row.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace state_test {
namespace {

using namespace std::chrono_literals;
using testing_support::spin;
using testing_support::spinUntil;
using namespace dashboard;

const QString kDashboard = QStringLiteral("/dashboard");

// A test scripts the service first with answer() or serve(), then calls open(), which starts the
// first load, and waits with settled(). Section names passed to the view's navigation callback
// collect in sections, in the order they were opened.
class DashboardViewTest : public DashboardShopTest {
protected:
    void SetUp() override
    {
        DashboardShopTest::SetUp();
        window = std::make_unique<MainWindow>(QSize(1300, 900));
    }

    void TearDown() override
    {
        // Overlays close while the window is still there, the view goes before its parent window,
        // and the store it reads is torn down last. Deleting view is harmless when it is null, so
        // a test that deletes it early must also reset the pointer.
        closeAllOverlays(*window);
        delete view;
        window.reset();
        DashboardShopTest::TearDown();
    }

    void answer(double get, double give)
    {
        serve("GET", kDashboard,
              FakeResponse::ok(QJsonObject{{"summary",
                                            QJsonObject{{"youWillGet", QJsonObject{{"amount", get}}},
                                                        {"youWillGive", QJsonObject{{"amount", give}}}}}}));
    }

    // The view is a child of the window's widget. Its height of 2,400 is larger than the window,
    // leaving room for all the panels.
    void open(DashboardOpeners openers = {})
    {
        view = new DashboardWorkspaceView(
            store, [this](const QString& slug) { sections.append(slug); }, std::move(openers), &window->widget);
        view->resize(1280, 2400);
        view->show();
    }

    // True once the load has ended, whether it succeeded or failed; false if the wait times out.
    // It says nothing about figures read on a worker.
    bool settled()
    {
        return spinUntil([&] { return !view->loader()->loading(); });
    }
    QString kpiText(int i) const { return view->kpi(i)->valueLabel()->text(); }

    std::unique_ptr<MainWindow> window;
    DashboardWorkspaceView* view = nullptr;
    QStringList sections;
};

// The connection is dropped, so there is no summary to show. The reason after the colon comes from
// the network layer, hence only the start of the message is compared. The open reminders (4) and
// low stock (2) come from the store in any case.
TEST_F(DashboardViewTest, UnreachableAtStartShowsTheErrorRowAndTheStoresTotals)
{
    serve("GET", kDashboard, FakeResponse::drop());
    open();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(view->errorRow()->isVisible());
    EXPECT_TRUE(view->errorNotice()->message().startsWith("Could not refresh dashboard: "));
    EXPECT_EQ(kpiText(0), formatMoney(store->receivable()));
    EXPECT_EQ(kpiText(1), formatMoney(store->payable()));
    EXPECT_EQ(view->header()->titleLabel()->text(), "Good day, Asha");
    EXPECT_EQ(kpiText(2), "4");
    EXPECT_EQ(kpiText(3), "2");
}

// Each figure is chosen on its own: the text "1200" falls back to the store's total while the
// number beside it is shown. An unusable figure does not count as a failed load, so the error row
// stays hidden.
TEST_F(DashboardViewTest, AFigureSentAsTextFallsBackToTheStoreAndANumberIsShown)
{
    serve("GET", kDashboard,
          FakeResponse::ok(obj(R"({"summary": {"youWillGet": {"amount": "1200"}, "youWillGive": {"amount": 1200}}})")));
    open();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(view->errorRow()->isVisible());
    EXPECT_EQ(kpiText(0), formatMoney(store->receivable()));
    EXPECT_EQ(kpiText(1), "₹1,200");
}

// After a success, a failed load must leave the service's last figures in place and not switch to
// the store's totals.
TEST_F(DashboardViewTest, AFailureAfterASuccessKeepsTheFiguresAndRetryRunsAtOnce)
{
    answer(4321, 1234);
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(kpiText(0), "₹4,321");

    // The scripted route is replaced before Retry, so the next request gets the refusal, whose own
    // text ends up in the notice.
    serve("GET", kDashboard, FakeResponse::refuse(503, "Dashboard is resting"));
    // With the debounce out of reach, the answer can only come from a load that retry ran itself.
    view->loader()->setReloadDelay(24h);
    view->retryButton()->activate();
    EXPECT_FALSE(view->loader()->reloadPending()) << "Retry does not wait for the debounce";
    ASSERT_TRUE(spinUntil([&] { return view->errorRow()->isVisible(); }));
    EXPECT_EQ(view->errorNotice()->message(), "Could not refresh dashboard: Dashboard is resting");
    EXPECT_EQ(kpiText(0), "₹4,321");
    EXPECT_EQ(kpiText(1), "₹1,234");

    answer(10, 20);
    // The second Retry succeeds, which must both hide the error row and replace the old figure.
    view->retryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return !view->errorRow()->isVisible(); }));
    EXPECT_EQ(kpiText(0), "₹10");
}

// With changes at 0, 100 and 200 ms, each one restarts the 400 ms wait, so the single reload is
// due at 600 ms. The test stops at 599 ms, where nothing may have started, and then takes the last
// millisecond.
TEST_F(DashboardViewTest, ABurstOfStoreChangesReloadsOnce400MillisecondsAfterTheLast)
{
    // Created before the view, so the debounce runs on this clock and moves only when the test
    // advances it.
    testing_support::ManualDebounceClock clock;
    answer(1, 1);
    open();
    ASSERT_TRUE(settled());
    // The opening load is the one request already made; the checks below count from there.
    ASSERT_EQ(count("GET", kDashboard), 1);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            clock.advance(100ms);  // changes 100 ms apart, inside the debounce
        store->notifyListeners();
        EXPECT_TRUE(view->loader()->reloadPending());
        EXPECT_FALSE(view->loader()->loading()) << "a change loads only after the debounce";
        EXPECT_EQ(count("GET", kDashboard), 1);
    }
    clock.advance(399ms);
    EXPECT_TRUE(view->loader()->reloadPending()) << "not before 400 ms after the last change";
    EXPECT_FALSE(view->loader()->loading());
    clock.advance(1ms);
    EXPECT_FALSE(view->loader()->reloadPending());
    EXPECT_TRUE(view->loader()->loading());
    // The loader reports loading as soon as the debounce ends, but the request reaches the service
    // a little later, so its arrival is waited for before the end of the load.
    ASSERT_TRUE(spinUntil([&] { return count("GET", kDashboard) > 1; }));
    // Once the one reload has answered, nothing is pending that could load again.
    ASSERT_TRUE(spinUntil([&] { return !view->loader()->loading(); }));
    EXPECT_FALSE(view->loader()->reloadPending());
    EXPECT_EQ(count("GET", kDashboard), 2);
}

// The view is destroyed while its request is on the way. The loader has to go with it, and the
// answer that follows must find nothing to write to.
TEST_F(DashboardViewTest, AnAnswerAfterTheViewClosedChangesNothing)
{
    serve("GET", kDashboard, FakeResponse::ok(obj(R"({"summary": {}})")));
    // The hold has to be in place before open(), or the answer could arrive before the view is
    // deleted.
    const auto hold = holdAnswers("GET", kDashboard);
    // Taken before the load starts, so returning to this number means that the load's own task has
    // finished.
    const int running = detachedTasksRunning();
    open();
    ASSERT_TRUE(spinUntil([&] { return count("GET", kDashboard) == 1; }));
    // Becomes null by itself when the loader is destroyed, which makes the check below possible
    // without touching a dead object.
    QPointer<DashboardLoader> loader = view->loader();
    delete view;
    // Reset so that TearDown does not delete the view a second time.
    view = nullptr;
    EXPECT_TRUE(loader.isNull());
    hold->release();
    // The load has taken the answer, which found nobody.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    // The late answer did not cause another request either.
    EXPECT_EQ(count("GET", kDashboard), 1);
}

TEST_F(DashboardViewTest, ListsShowTheirRowsAndOpenTheirSections)
{
    answer(1, 1);
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->recent()->shownRows(), kRecentRows);
    // The newest entry is e6, whose party is gone: the empty title from the model is worded here
    // by the view.
    const ListRow* unknown = view->recent()->row(0);
    EXPECT_EQ(unknown->title()->text(), "Unknown party");
    EXPECT_EQ(unknown->subtitle()->text(), "Payment received · 13/03/2026");
    EXPECT_EQ(unknown->tile()->color(), AppColors::success);

    ASSERT_EQ(view->followUps()->shownRows(), 3);
    // r2 from yesterday carries the danger badge and tile; r1 below, due earlier today, has no
    // badge.
    const ListRow* overdue = view->followUps()->row(0);
    EXPECT_TRUE(overdue->badge()->isVisibleTo(view));
    EXPECT_EQ(overdue->badge()->tone(), BadgeTone::danger);
    EXPECT_EQ(overdue->subtitle()->text(), "Overdue · 14/03/2026");
    EXPECT_EQ(overdue->tile()->color(), AppColors::danger);
    const ListRow* due = view->followUps()->row(1);
    EXPECT_FALSE(due->badge()->isVisibleTo(view));
    EXPECT_EQ(due->subtitle()->text(), "Due · 15/03/2026");

    EXPECT_EQ(view->stockWatch()->shownRows(), 2);
    EXPECT_EQ(view->stockWatch()->row(1)->subtitle()->text(), "Drinks · Alert at 10");
    EXPECT_EQ(view->stockWatch()->row(1)->value()->text(), "10 left");
    // Visibility is asked relative to the view, so the result does not depend on the windows above
    // it.
    EXPECT_FALSE(view->stockWatch()->emptyState()->isVisibleTo(view));

    QStringList counts;
    for (int i = 0; i < 5; ++i)
        counts.append(view->count(i)->valueLabel()->text());
    // In order: customers, suppliers, draft documents, payments and products.
    EXPECT_EQ(counts, (QStringList{"2", "1", "2", "6", "3"}));

    view->recent()->row(0)->activate();
    view->followUps()->row(0)->activate();
    view->stockWatch()->row(0)->activate();
    view->kpi(2)->activate();
    view->count(2)->activate();
    // Both the overdue reminder and the third key figure lead to the reminders, and the draft
    // count leads to the bills, although one of the two drafts is an estimate.
    EXPECT_EQ(sections, (QStringList{"transactions", "reminders", "products", "reminders", "bills"}));
}

// The breakpoint belongs to the grid's own width, so the grid is resized directly, without waiting
// for the load.
TEST_F(DashboardViewTest, FourKeyFiguresARowFrom980PixelsAndTwoBelow)
{
    answer(1, 1);
    open();
    view->kpiGrid()->resize(980, view->kpiGrid()->heightForWidth(980));
    EXPECT_EQ(view->kpiGrid()->columns(), 4);
    EXPECT_EQ(view->kpi(3)->y(), view->kpi(0)->y());
    // Three gaps of 14 leave 938 pixels for four cards, which integer division makes 234 each.
    EXPECT_EQ(view->kpi(0)->width(), (980 - 14 * 3) / 4);
    view->kpiGrid()->resize(979, view->kpiGrid()->heightForWidth(979));
    EXPECT_EQ(view->kpiGrid()->columns(), 2);
    EXPECT_GT(view->kpi(2)->y(), view->kpi(0)->y());
    // 482.5 pixels each: the two share the row to its last pixel.
    EXPECT_NEAR(view->kpi(1)->width(), 482.5, 0.5);
    EXPECT_EQ(view->kpi(0)->width() + 14 + view->kpi(1)->width(), 979);
}

// An action whose opener is unset has no row at all, so looking it up gives null. Rows that lead
// to a section, such as "Bills & invoices", need no opener and are present anyway.
TEST_F(DashboardViewTest, QuickActionsCallTheirOpenersAndUnsetOnesAreLeftOut)
{
    answer(1, 1);
    QStringList opened;
    DashboardOpeners openers;
    // One opener serves both "Add customer" and "Add supplier"; the kind tells them apart. The
    // widget passed along must not be null.
    openers.partyForm = [&](QWidget* from, PartyKind kind) {
        EXPECT_NE(from, nullptr);
        opened.append(kind == PartyKind::customer ? "customer" : "supplier");
    };
    openers.billForm = [&](QWidget*) { opened.append("bill"); };
    openers.estimateForm = [&](QWidget*) { opened.append("estimate"); };
    openers.reminderForm = [&](QWidget*) { opened.append("reminder"); };
    openers.collectPayment = [&](QWidget*) { opened.append("collect"); };
    openers.schedulePayment = [&](QWidget*) { opened.append("schedule"); };
    open(openers);

    EXPECT_EQ(view->quickAction("Record transaction"), nullptr);
    EXPECT_EQ(view->quickAction("Add product"), nullptr);
    EXPECT_EQ(view->extras()->action("bulkReminders"), nullptr);
    for (const char* label : {"Add customer", "Add supplier", "Create draft bill", "Create estimate", "Set reminder",
                              "Bills & invoices", "Request payment", "Defaulters"}) {
        ActionRow* row = view->quickAction(QString::fromLatin1(label));
        ASSERT_NE(row, nullptr) << label;
        row->activate();
    }
    view->extras()->action("collect")->activate();
    view->extras()->action("schedule")->activate();
    view->extras()->action("notifications")->activate();
    view->extras()->action("insights")->activate();
    // The two lists split the clicks: forms land in opened, sections in sections, each in click
    // order. An action wired to the wrong kind would show up in the other list.
    EXPECT_EQ(opened, (QStringList{"customer", "supplier", "bill", "estimate", "reminder", "collect", "schedule"}));
    EXPECT_EQ(sections, (QStringList{"bills", "payments", "defaulters", "notifications", "insights"}));
}

TEST_F(DashboardViewTest, ARowTakesTheHoverGreyAndTheFocusBorder)
{
    answer(1, 1);
    open();
    ActionRow* row = view->quickAction("Bills & invoices");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fillColor(), AppColors::transparent);
    hover(row);
    EXPECT_EQ(row->fillColor(), AppColors::hover);
    // Leaving must restore the transparent fill before the focus is tested, so that the border is
    // checked on a row that is not hovered.
    unhover(row);
    EXPECT_EQ(row->fillColor(), AppColors::transparent);
    row->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(row->borderColor(), AppColors::brand);
}

// A party's name is shop data: a customer called "Cash" stays "Cash" in Hindi in every list,
// though "Cash" is a word the tables translate; a gone party still reads in Hindi.
TEST_F(DashboardViewTest, APartyNamedCashShowsItsNameInHindi)
{
    // Only c1 is renamed; its entries, reminders and payments keep their ids. The store is
    // refreshed before the view opens, so the first rows already carry the new name.
    serveList("/customers", "customers",
              {QJsonArray{obj(R"({"_id": "c1", "name": "Cash", "balance": 1500})"),
                          obj(R"({"_id": "c2", "name": "Meena", "balance": 0})")}});
    runSync(store->refresh());
    I18n hindi;
    I18n::setInstance(&hindi);
    hindi.setCode(QStringLiteral("hi"));
    // Without a translation for "Cash" the checks below would pass even if names were translated.
    ASSERT_NE(trText(QStringLiteral("Cash")), "Cash") << "the word has a row";
    answer(1, 1);
    open();
    ASSERT_TRUE(settled());

    EXPECT_EQ(view->recent()->row(0)->title()->text(), "अज्ञात पार्टी");
    EXPECT_EQ(view->recent()->row(3)->title()->text(), "Cash") << "e3, credit given to c1";
    EXPECT_EQ(view->followUps()->row(1)->title()->text(), "Cash") << "r1, due today";
    EXPECT_EQ(view->extras()->paymentRow(1)->name()->text(), "Cash") << "y1, expected on the 22nd";
    // The same missing party is worded differently here: "Removed party" among the payments,
    // "Unknown party" in the recent list.
    EXPECT_EQ(view->extras()->paymentRow(0)->name()->text(), "हटाई गई पार्टी");
    // The due part of a pending payment is said in Hindi too, as the reminders page says it.
    const QString pending = view->extras()->paymentRow(1)->line()->text();
    // Escaping turns the placeholder %1 into \%1, which is then replaced by a pattern for digits,
    // so any number of days fits. The closing $ requires the phrase to end the line.
    const QString ahead = QRegularExpression::escape(trText(QStringLiteral("In %1 days")))
                              .replace(QStringLiteral("\\%1"), QStringLiteral("\\d+"));
    EXPECT_TRUE(pending.contains(QRegularExpression(ahead + u'$'))) << pending.toStdString();
    EXPECT_FALSE(pending.contains(QStringLiteral("days"))) << pending.toStdString();

    // hindi is a local object and dies before TearDown runs, so the view is deleted and the
    // instance cleared while it still exists.
    delete view;
    view = nullptr;
    I18n::setInstance(nullptr);
}

// March collects 1,000 (e1) + 200 (e6) = 1,200 and pays out 600 (e5), leaving 600 in the third
// tile. Against February's 400 the rise is (1,200 - 400) / 400 = 200%.
TEST_F(DashboardViewTest, TheExtrasShowTheMonthAndThePendingPayments)
{
    answer(1, 1);
    open();
    ASSERT_TRUE(settled());
    DashboardExtras* extras = view->extras();
    EXPECT_EQ(extras->action("notifications")->subtitle()->text(), "You are all caught up");
    EXPECT_EQ(extras->growthPanel()->subtitleLabel()->text(), "March 2026");
    EXPECT_EQ(extras->growthTile(0)->valueLabel()->text(), "₹1,200");
    EXPECT_EQ(extras->growthTile(2)->valueLabel()->text(), "₹600");
    EXPECT_EQ(extras->trendText()->text(), "Your collections are 200% up compared to last month (₹400).");
    EXPECT_EQ(extras->trendIcon()->color(), AppColors::success);

    EXPECT_EQ(extras->pendingPanel()->subtitleLabel()->text(), "2 pending payments due soon");
    // Earliest first: y5, y1, y2. y6 at the end of April is the fourth and is cut off, and y3 has
    // no date to be listed by.
    ASSERT_EQ(extras->shownPayments(), 3) << "four scheduled, three listed";
    EXPECT_EQ(extras->paymentRow(0)->name()->text(), "Removed party");
    // From 8 to 15 March is 7 days. Money coming in reads "Expected", money going out "To pay".
    EXPECT_EQ(extras->paymentRow(0)->line()->text(), "Expected 8 Mar 2026 - 7 days overdue");
    EXPECT_EQ(extras->paymentRow(2)->name()->text(), "Mill Traders");
    EXPECT_TRUE(extras->paymentRow(2)->line()->text().startsWith("To pay 23 Mar 2026 - "));
    EXPECT_FALSE(extras->noPayments()->isVisibleTo(extras));

    // Past the 980-pixel breakpoint the panels stand in two columns, below it in one.
    extras->layoutRow()->resize(980, 800);
    EXPECT_TRUE(extras->layoutRow()->sideBySide());
    extras->layoutRow()->resize(979, 800);
    EXPECT_FALSE(extras->layoutRow()->sideBySide());
}

// A large shop's entry figures are read on a worker: the panels show what the window's thread
// would have worked out, and figures of content the store no longer holds are never shown.
TEST_F(DashboardViewTest, EntryFiguresReadOnAWorkerShowTheStoresCurrentContentOnly)
{
    // Lowers the size from which a shop is read on a worker, so that this small one qualifies. It
    // must be set before open() and stay in scope for the later changes.
    const large_shop::ReadsAsideFrom everyShop(1);
    answer(1, 1);
    open();
    ASSERT_TRUE(settled());
    DashboardExtras* extras = view->extras();
    // settled() covers only the service's answer; the rows appear when the worker delivers, so
    // they need a wait of their own.
    ASSERT_TRUE(spinUntil([&] { return view->recent()->shownRows() == kRecentRows; }));
    EXPECT_EQ(view->recent()->row(0)->title()->text(), "Unknown party");
    EXPECT_EQ(view->recent()->row(0)->subtitle()->text(), "Payment received · 13/03/2026");
    EXPECT_EQ(view->recent()->row(1)->title()->text(), "Mill Traders");
    EXPECT_EQ(extras->growthTile(0)->valueLabel()->text(), "₹1,200");
    EXPECT_EQ(extras->growthTile(1)->valueLabel()->text(), "₹600");
    EXPECT_EQ(extras->trendText()->text(), "Your collections are 200% up compared to last month (₹400).");

    // Two changes in one turn: the worker for the first is still reading when the second comes.
    const auto received = [](const char* id, double amount) {
        auto payment = std::make_shared<DemoPayment>();
        payment->id = QString::fromLatin1(id);
        payment->partyId = QStringLiteral("c1");
        payment->amount = amount;
        payment->date = at(2026, 3, 14, 12, 0);
        payment->direction = QStringLiteral("Received");
        payment->status = QStringLiteral("Completed");
        return payment;
    };
    // Starts after the first figures are shown, so it records only deliveries caused by the
    // changes below.
    QSignalSpy taken(view->entryFigures(), &EntryFiguresAside::ready);
    // Holding the workers guarantees that the reading for the first change is unfinished when the
    // second change arrives; release() then lets them run.
    testing_support::HeldWorkers held;
    store->appendPayment(received("y8", 300.25));
    store->notifyListeners();
    store->appendPayment(received("y9", 49.50));
    store->notifyListeners();
    held.release();
    ASSERT_TRUE(spinUntil([&] { return !taken.isEmpty(); }));
    // Waiting for all workers to end gives a second, outdated delivery the chance to appear before
    // the signals are counted.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    // 1,200 + 300.25 + 49.50; the first change's 1,500.25 was dropped, never shown.
    EXPECT_EQ(taken.size(), 1);
    EXPECT_EQ(extras->growthTile(0)->valueLabel()->text(), "₹1,549.75");
    // 1,549.75 collected less the 600 paid out; the trailing cents also show that fractions
    // survive the sums.
    EXPECT_EQ(extras->growthTile(2)->valueLabel()->text(), "₹949.75");
}

}  // namespace
}  // namespace state_test
