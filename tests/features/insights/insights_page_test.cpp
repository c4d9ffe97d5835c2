// The insights page over the small shop and a scripted service, the clock fixed on 31 March 2026:
// the six reads and their queries, all-or-nothing loads, reloads after store changes, what the
// cards and panels show, and the outstanding export.
#include "insights_fixture.h"

#include "features/insights/insights_page.h"

#include "support/detached_tasks.h"
#include "support/manual_debounce.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/avatar_initials.h"
#include "ui/bar_chart.h"
#include "ui/chart_area.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/glyph.h"
#include "ui/gauge_ring.h"
#include "ui/hbar.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/money_text.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/table/table_view.h"
#include "ui/tr.h"

#include <QPointer>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace state_test {
namespace {

using testing_support::spin;
using testing_support::spinUntil;
using testing_support::toastMessages;
using Query = QList<QPair<QString, QString>>;
using insights::HoverRow;
using insights::Span;

// The page is opened by each test itself, so a test can change the answers, the store or the
// debounce clock beforehand. Presses on the page's sections and rows end up in two lists instead
// of leading anywhere.
class InsightsPageTest : public InsightsShopTest {
protected:
    void SetUp() override
    {
        InsightsShopTest::SetUp();
        chart::setAnimationsEnabled(false);
        // The clock and the answers have to be in place before open(), because the page takes its
        // periods from the one and loads from the other.
        doubles.clock->set(at(2026, 3, 31, 18, 0));
        answerAll();
        window = std::make_unique<MainWindow>(QSize(1300, 900));
    }

    void TearDown() override
    {
        // Overlays go first, then the page, then the window. The page is a child of the window, so
        // destroying the window first would leave this pointer dangling for the delete. A page
        // that was never opened is null, which delete accepts.
        closeAllOverlays(*window);
        delete page;
        window.reset();
        chart::setAnimationsEnabled(true);
        InsightsShopTest::TearDown();
    }

    // Every read answered well; profit-loss by its query.
    void answerAll()
    {
        // The total differs from the store's own 3550, so a test can tell which source a card
        // uses. The null makes the payable card fall back to the store.
        serve("GET", "/insights/outstanding",
              FakeResponse::ok(obj(R"({"totalReceivable": 12345, "totalPayable": null})")));
        // Chosen by period, since one load asks this path three times. On 31 March the month so
        // far and the whole month are the same range, so both reads get the answer with income
        // 8000.
        serve("GET", "/insights/profit-loss", [](const FakeRequest& request) {
            const QString from = queryValue(request, "from");
            if (from.isEmpty())  // all time
                return FakeResponse::ok(
                    obj(R"({"income": 90000, "expenses": 30000, "net": 60000, "profitMargin": 66.7})"));
            if (from.startsWith("2026-03-01") && queryValue(request, "to").startsWith("2026-03-31T23"))
                return FakeResponse::ok(
                    obj(R"({"income": 8000, "expenses": 1000, "net": 7000, "profitMargin": "12.5"})"));
            if (from.startsWith("2026-03-01"))  // month to date, the same range here
                return FakeResponse::ok(obj(R"({"income": 8000})"));
            // Reached by the February range, which serves both as the same days of last month and
            // as the "last month" period.
            return FakeResponse::ok(obj(R"({"income": 12000, "expenses": 20000, "net": -8000, "profitMargin": -8})"));
        });
        // One credit on the last day and one debit the day before; the debit must not appear as
        // money collected.
        serve("GET", "/insights/trends", FakeResponse::ok(obj(R"({"trends": [
            {"_id": {"date": "2026-03-31", "type": "credit"}, "total": 1500},
            {"_id": {"date": "2026-03-30", "type": "debit"}, "total": 700}]})")));
        serve("GET", "/insights/cash-flow", FakeResponse::ok(obj(R"({"cashFlow": null})")));
    }

    // A key that is not in the query gives an empty string, which the profit-loss answer takes to
    // mean all time.
    static QString queryValue(const FakeRequest& request, const char* key)
    {
        for (const auto& [k, v] : request.query)
            if (k == QLatin1String(key))
                return v;
        return {};
    }

    // The two callbacks note what would be opened: a section's slug, or a result as "kind:id". The
    // page is made tall so that its panels have room.
    void open()
    {
        page = new InsightsPage(
            store, [this](const QString& slug) { sections.append(slug); },
            [this](const QString& kind, const QString& id) { results.append(kind + ":" + id); }, &window->widget);
        page->resize(1280, 2400);
        page->show();
    }

    // True once no load is running, false if the wait runs out. A load that has not begun looks
    // settled as well, so use it after something that starts one at once.
    bool settled()
    {
        return spinUntil([&] { return !page->loader()->loading(); });
    }

    std::unique_ptr<MainWindow> window;
    // Deleted by TearDown, so a test that deletes the page earlier has to set this back to null.
    InsightsPage* page = nullptr;
    QStringList sections;
    QStringList results;
};

TEST_F(InsightsPageTest, SixReadsWithTheirPeriodsOnTheLastDayOfMarch)
{
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(count("GET", "/insights/outstanding"), 1);
    EXPECT_EQ(requestsTo("/insights/trends")[0].query, (Query{{"days", "7"}}));
    EXPECT_EQ(requestsTo("/insights/cash-flow")[0].query, (Query{{"months", "6"}}));
    QList<Query> periods;
    // The three periods are gathered first and then searched, because the order in which the reads
    // reach the service is not part of the check.
    for (const FakeRequest& r : requestsTo("/insights/profit-loss"))
        periods.append(r.query);
    ASSERT_EQ(periods.size(), 3);
    EXPECT_TRUE(periods.contains(Query{{"from", "2026-03-01T00:00:00.000"}, {"to", "2026-03-31T23:59:59.999"}}));
    // The whole of February stands against the 31 days of March so far.
    EXPECT_TRUE(periods.contains(Query{{"from", "2026-02-01T00:00:00.000"}, {"to", "2026-02-28T23:59:59.999"}}));

    EXPECT_FALSE(page->errorRow()->isVisible());
    // The service's total is shown here, while the receivables card further down keeps to the
    // store's 3550.
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹12,345");
    EXPECT_EQ(page->kpi(1)->valueLabel()->text(), "₹2,500") << "null falls back to the store";
    EXPECT_EQ(page->kpi(2)->valueLabel()->text(), "8");
    // Eight customers in all, six of them with a balance above zero.
    EXPECT_EQ(page->kpi(2)->captionLabel()->text(), "6 with a balance due");
    EXPECT_EQ(page->kpi(3)->captionLabel()->text(), "4 products at listed price");
    EXPECT_EQ(page->receivablesCard()->amount()->value(), store->receivable()) << "always the store's figure";

    // "12.5" as text: 13 % shown, an eighth of the ring.
    EXPECT_EQ(page->marginCard()->gauge()->centerLabel()->text(), "13%");
    // The ring uses the unrounded margin, 12.5 / 100, although the text beside it is rounded to 13
    // %.
    EXPECT_DOUBLE_EQ(page->marginCard()->gauge()->shownFraction(), 0.125);
    EXPECT_EQ(page->marginCard()->panel()->subtitleLabel()->text(), "This month, from collections vs. expenses");
    // 8,000 against 12,000 in the same days of February.
    EXPECT_EQ(page->growthCard()->headline()->text(), "33% down");
    EXPECT_EQ(page->growthCard()->trendIcon()->color(), AppColors::danger);

    EXPECT_TRUE(page->trends()->chart()->isVisibleTo(page));
    // The last bar is today, 31 March.
    EXPECT_EQ(page->trends()->chart()->data().groups.last().values, QList<double>{1500});
    EXPECT_TRUE(page->trends()->chart()->data().highlightLast);
    // Monthly: the null list is empty, and a chart of zeros gives way to the empty state.
    page->trendTabs()->segmentWidget(1)->activate();
    EXPECT_FALSE(page->trends()->chart()->isVisibleTo(page));
    EXPECT_TRUE(page->trends()->emptyState()->isVisibleTo(page));
    EXPECT_EQ(page->trendsPanel()->subtitleLabel()->text(), "Money collected per month, last 6 months");
    // Daily and monthly figures come with the same load, so the tabs only change which one is
    // drawn.
    EXPECT_EQ(count("GET", "/insights/outstanding"), 1) << "the switch reloads nothing";
}

// The inventory card adds each product's stock × price rounded once: 3 × 1.005 = 3.015 is ₹3.02,
// as the product sheet shows it.
TEST_F(InsightsPageTest, TheInventoryCardRoundsStockTimesPriceOnce)
{
    serveList("/products", "products",
              {QJsonArray{obj(R"({"_id": "p1", "name": "Ink", "price": 1.005, "stock": 3, "lowStockAlert": 0})")}});
    // The store is refreshed before the page opens, so the first figure shown is already the new
    // one.
    runSync(store->refresh());
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->kpi(3)->valueLabel()->text(), "₹3.02");
}

TEST_F(InsightsPageTest, ANegativeMarginShowsAnEmptyRedRing)
{
    open();
    ASSERT_TRUE(settled());
    // The segments stand in the order of the Span values, which is why the enum serves as an
    // index.
    page->spanTabs()->segmentWidget(int(Span::lastMonth))->activate();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->marginCard()->gauge()->centerLabel()->text(), "-8%");
    // The text shows -8 %, but the ring's fill stops at zero.
    EXPECT_EQ(page->marginCard()->gauge()->shownFraction(), 0);
    EXPECT_EQ(page->marginCard()->netAmount()->appliedStyle().color, AppColors::danger);
    EXPECT_EQ(page->marginCard()->panel()->subtitleLabel()->text(), "Last month, from collections vs. expenses");

    // All time goes without a query; choosing it again loads again.
    page->spanTabs()->segmentWidget(int(Span::allTime))->activate();
    ASSERT_TRUE(settled());
    page->spanTabs()->segmentWidget(int(Span::allTime))->activate();
    ASSERT_TRUE(settled());
    // Each load also reads two dated periods for the growth card, so counting the reads without a
    // query counts the all-time loads: two presses, two reads.
    int bare = 0;
    for (const FakeRequest& r : requestsTo("/insights/profit-loss"))
        bare += r.query.isEmpty() ? 1 : 0;
    EXPECT_EQ(bare, 2);
    EXPECT_EQ(page->marginCard()->gauge()->centerLabel()->text(), "67%");
}

TEST_F(InsightsPageTest, OneFailingReadKeepsTheLastFiguresAndRetryClearsTheError)
{
    open();
    ASSERT_TRUE(settled());
    // One read fails while another brings new figures. The new total of 1 must not appear, because
    // a load is taken over complete or not at all.
    serve("GET", "/insights/cash-flow", FakeResponse::refuse(503, "Insights are resting"));
    serve("GET", "/insights/outstanding", FakeResponse::ok(obj(R"({"totalReceivable": 1, "totalPayable": 1})")));
    page->retryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return page->errorRow()->isVisible(); }));
    // A fixed opening followed by the service's own message.
    EXPECT_EQ(page->errorNotice()->message(), "Could not refresh business insights: Insights are resting");
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹12,345") << "nothing of the failed load is taken";

    answerAll();
    page->retryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return !page->errorRow()->isVisible(); }));
}

TEST_F(InsightsPageTest, AnAnswerOfTheWrongShapeFailsTheWholeLoad)
{
    // Each row replaces one answer with a shape the page cannot use: a list for an object, text or
    // a number for a list, or words for an amount.
    const struct {
        const char* path;
        QJsonValue data;
    } cases[] = {
        {"/insights/outstanding", QJsonArray{}},
        {"/insights/trends", QJsonValue(QStringLiteral("none"))},
        {"/insights/trends", obj(R"({"trends": {"a": 1}})")},
        {"/insights/cash-flow", obj(R"({"cashFlow": 5})")},
        {"/insights/profit-loss", QJsonValue(7)},
        {"/insights/profit-loss", obj(R"({"income": "lots"})")},
    };
    open();
    ASSERT_TRUE(settled());
    for (const auto& c : cases) {
        // Puts the good answers back first, so that a single read is wrong in each round and the
        // earlier case does not carry over.
        answerAll();
        serve("GET", QString::fromLatin1(c.path), FakeResponse::ok(c.data));
        page->retryButton()->activate();
        ASSERT_TRUE(settled());
        EXPECT_TRUE(page->errorRow()->isVisible()) << c.path;
        // Still the margin from the first good load.
        EXPECT_EQ(page->marginCard()->gauge()->centerLabel()->text(), "13%") << c.path;
    }
    answerAll();
    page->retryButton()->activate();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->errorRow()->isVisible());
}

TEST_F(InsightsPageTest, StoreChangesReloadOnceAndAClosedPageLoadsNothing)
{
    // Made before the page, so the test moves the debounce time by hand instead of waiting for
    // real time to pass.
    testing_support::ManualDebounceClock clock;
    open();
    ASSERT_TRUE(settled());
    const int before = count("GET", "/insights/outstanding");
    for (int i = 0; i < 5; ++i) {
        // Five changes at 0, 20, 40, 60 and 80 ms; each one starts the delay again, so a reload
        // stays pending and none begins.
        store->notifyListeners();
        EXPECT_TRUE(page->loader()->reloadPending());
        clock.advance(std::chrono::milliseconds(20));  // changes 20 ms apart, inside the debounce
    }
    EXPECT_FALSE(page->loader()->loading());
    EXPECT_EQ(count("GET", "/insights/outstanding"), before);
    // The loop has already moved the clock 20 ms past the last change, so this step brings it to
    // exactly reloadDelay after that change.
    clock.advance(InsightsLoader::reloadDelay - std::chrono::milliseconds(20));
    EXPECT_FALSE(page->loader()->reloadPending());
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/insights/outstanding") == before + 1; }));
    // Once the one reload has answered, nothing is pending that could load again.
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->loader()->reloadPending());
    EXPECT_EQ(count("GET", "/insights/outstanding"), before + 1);

    const int running = detachedTasksRunning();
    store->notifyListeners();
    EXPECT_TRUE(page->loader()->reloadPending());
    // Becomes null when the loader is destroyed, which shows that the loader went together with
    // the page.
    QPointer<InsightsLoader> loader = page->loader();
    delete page;
    // Without this, TearDown would delete the page a second time.
    page = nullptr;
    // The pending reload went with its loader, and any load it began has ended.
    EXPECT_TRUE(loader.isNull());
    // Waits for running tasks to end before counting, so a read begun by the deleted page would
    // show up in the count.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(count("GET", "/insights/outstanding"), before + 1);
}

TEST_F(InsightsPageTest, AnOlderLoadFinishingLastChangesNothing)
{
    serve("GET", "/insights/outstanding", FakeResponse::ok(obj(R"({"totalReceivable": 111, "totalPayable": 0})")));
    // Holds back the first answer, 111, so that the second load can overtake it.
    const auto first = holdAnswers("GET", "/insights/outstanding");
    // Taken before the page opens, so coming back to it later means that both loads have ended.
    const int running = detachedTasksRunning();
    open();
    // The first request has to have arrived before the answer is changed; otherwise the first load
    // could be given 222 as well.
    ASSERT_TRUE(spinUntil([&] { return count("GET", "/insights/outstanding") == 1; }));
    stopHolding("GET", "/insights/outstanding");
    serve("GET", "/insights/outstanding", FakeResponse::ok(obj(R"({"totalReceivable": 222, "totalPayable": 0})")));
    page->retryButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return page->kpi(0)->valueLabel()->text() == "₹222"; }));
    first->release();  // the older answer comes last
    // Lets the late answer run through completely. Only then does the unchanged 222 show that the
    // older load was dropped.
    EXPECT_TRUE(testing_support::detachedTasksBackTo(running));
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹222");
}

TEST_F(InsightsPageTest, PanelsFollowTheStoreAndOpenWhatTheyShow)
{
    open();
    ASSERT_TRUE(settled());
    // Four reports are active, and the panel shows the three with the largest amounts: d3, d1 and
    // d5.
    EXPECT_EQ(page->topDefaulters()->shownRows(), 3);
    // The deleted party's report ranks first: "Removed party" and "?".
    HoverRow* first = page->topDefaulters()->row(0);
    EXPECT_EQ(first->findChild<AvatarInitials*>()->initials(), "?");
    EXPECT_EQ(first->findChild<ElidedText*>()->text(), "Removed party");
    first->activate();
    page->topDefaulters()->row(1)->activate();
    EXPECT_EQ(results, (QStringList{"defaulters:d3", "defaulters:d1"}));

    const QList<HBar*> bars = page->customerRankings()->shownBars();
    ASSERT_EQ(bars.size(), 6) << "seven customers owe; only the largest six";
    EXPECT_EQ(bars[0]->label(), "Customer 5");
    EXPECT_EQ(bars[0]->fillFraction(), 1);
    // Bars are measured against the largest balance shown: Customer 5 with 1200 fills the whole
    // bar, and Customer 6 with 50 fills 50 / 1200 of it.
    EXPECT_DOUBLE_EQ(bars[5]->fillFraction(), 50.0 / 1200);
    // Row 1 is Customer 1 with 900, the second largest, and it opens that customer's ledger.
    page->customerRankings()->row(1)->activate();
    EXPECT_EQ(results.last(), "ledger:c1");
    EXPECT_EQ(page->supplierRankings()->shownBars().size(), 1);

    // Rows without headings, least stock first: name over category, what is left, the price.
    AppTable<ProductPtr>* lowStock = page->lowStock();
    ASSERT_EQ(lowStock->rows().size(), 3);
    EXPECT_FALSE(lowStock->view()->horizontalHeader()->isVisibleTo(page));
    // displayOrder() gives the row number behind the first line shown. cellFor() takes that row
    // number, not the position on screen, so the two must not be mixed up.
    const int least = lowStock->displayOrder().first();
    EXPECT_EQ(lowStock->cellFor(least, 0).text, "Salt");
    EXPECT_EQ(lowStock->cellFor(least, 0).secondary, "Grocery");
    // The category in the shop's language, as the catalogue shows it; the name as typed.
    i18n->setCode(QStringLiteral("hi"));
    EXPECT_EQ(lowStock->cellFor(least, 0).secondary, QStringLiteral("किराना"));
    EXPECT_EQ(lowStock->cellFor(least, 0).text, "Salt");
    // Back to English, because the texts checked below are compared in English.
    i18n->setCode(QStringLiteral("en"));
    EXPECT_EQ(lowStock->cellFor(least, 1).text, "0 left (alert at 3)");
    EXPECT_EQ(lowStock->cellFor(least, 2).text, "₹20");
    EXPECT_EQ(page->lowStockBadge()->shownText(), "3 low stock");
    EXPECT_EQ(page->lowStockBadge()->tone(), BadgeTone::warning);

    // The inventory card leads to the products and the button to the defaulters, each noted as a
    // slug in the order pressed.
    page->kpi(3)->activate();
    page->findChild<AppButton*>(QStringLiteral("insightsViewDefaulters"))->activate();
    EXPECT_EQ(sections, (QStringList{"products", "defaulters"}));

    // Without suppliers due, defaulters or low stock: the empty states.
    serveList("/suppliers", "suppliers", {});
    serveList("/defaulters", "defaulters", {});
    serveList("/products", "products", {});
    // The page is neither reopened nor told to retry; its panels have to follow the store's
    // refresh by themselves.
    runSync(store->refresh());
    EXPECT_EQ(page->topDefaulters()->shownRows(), 0);
    EXPECT_TRUE(page->topDefaulters()->emptyState()->isVisibleTo(page));
    EXPECT_TRUE(page->supplierRankings()->emptyState()->isVisibleTo(page));
    EXPECT_EQ(page->lowStockBadge()->shownText(), "0 low stock");
    EXPECT_EQ(page->lowStockBadge()->tone(), BadgeTone::success);
}

TEST_F(InsightsPageTest, ExportOutstandingSavesTheServicesCsv)
{
    // A plain CSV body instead of JSON; the saved file is compared with it byte for byte.
    serve("GET", "/insights/outstanding/export", FakeResponse::raw(200, "Name,Type,Phone,Balance\n", "text/csv"));
    open();
    ASSERT_TRUE(settled());
    page->exportButton()->activate();
    page->exportButton()->activate();  // presses do not wait for each other
    // Two presses give two requests and two success toasts, so the button is not blocked while a
    // download runs.
    ASSERT_TRUE(spinUntil([] { return toastMessages(ToastTone::success).size() == 2; }));
    const QList<FakeRequest> sent = requestsTo("/insights/outstanding/export");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].query, (Query{{"format", "csv"}}));
    const QString saved = QDir(doubles.downloads->folder).filePath("Mintora_Outstanding.csv");
    // Only one of the two toasts has to name this path.
    EXPECT_TRUE(toastMessages(ToastTone::success).contains("Downloaded " + saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Name,Type,Phone,Balance\n");

    serve("GET", "/insights/outstanding/export", FakeResponse::refuse(500, "Export failed"));
    page->exportButton()->activate();
    ASSERT_TRUE(spinUntil([] { return !toastMessages(ToastTone::error).isEmpty(); }));
    // A refused export shows the service's message alone, without an opening of the page's own.
    EXPECT_EQ(toastMessages(ToastTone::error), (QStringList{"Export failed"}));
}

}  // namespace
}  // namespace state_test
