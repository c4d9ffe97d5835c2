// The reports page over the small shop, with the clock fixed in mid-June 2026: the period
// controls and the custom range, the figures, the chart's buckets, and the CSV and statement
// exports against the scripted service.
#include "reports_fixture.h"

#include "core/large_shop.h"
#include "features/reports/report_reader.h"
#include "features/reports/reports_page.h"

#include "support/detached_tasks.h"
#include "support/held_workers.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/bar_chart.h"
#include "ui/chart_area.h"
#include "ui/dropdown.h"
#include "ui/dropdown_menu.h"
#include "ui/empty_state.h"
#include "ui/fields/date_range_dialog.h"
#include "ui/kpi_card.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>

namespace state_test {
namespace {

using testing_support::spinUntil;
using testing_support::toastMessages;

// Shows a reports page in a window of its own over the fixture's shop. Tests work its controls
// directly and read back the widgets; menus, the date picker and downloads finish later, so they
// are awaited.
class ReportsPageTest : public ReportsShopTest {
protected:
    void SetUp() override
    {
        ReportsShopTest::SetUp();
        // A setting shared by all charts, not only this page's, so TearDown turns it on again for
        // the tests that follow.
        chart::setAnimationsEnabled(false);
        // Set before the page is built, because the page opens on the clock's current month. 20
        // June lies inside its week, month and year, so each has a part still to come.
        doubles.clock->set(at(2026, 6, 20, 10, 30));
        window = std::make_unique<MainWindow>();
        page = new ReportsPage(store, &window->widget);
        // A fixed size, and shown, because the tests ask for visibility and click at positions
        // inside widgets.
        page->resize(1180, 1400);
        page->show();
    }

    void TearDown() override
    {
        // Overlays close while their window still exists, then the window goes, and the base
        // fixture with the store comes last, since the page reads from that store.
        closeAllOverlays(*window);
        window.reset();
        chart::setAnimationsEnabled(true);
        ReportsShopTest::TearDown();
    }

    // The segment's index is the enum's number, so the tabs and ReportPeriod must keep the same
    // order.
    void choosePeriod(ReportPeriod period) { page->periodTabs()->segmentWidget(int(period))->activate(); }

    // Looks only in the topmost overlay and gives null when none is open or when it holds no
    // picker, so tests can wait both for the picker to come and for it to go.
    DateRangePickerPanel* picker() const
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<DateRangePickerPanel*>();
    }

    QString range() const { return page->rangeText()->text(); }

    // The party drop-down's item at `index`, chosen through its menu.
    void choosePartyAt(int index)
    {
        page->partyField()->open();
        ChoiceList* list = nullptr;
        // The menu may appear only after some turns of the event loop, so the list is searched for
        // again until it is there.
        ASSERT_TRUE(spinUntil([&] {
            const auto routes = window->layer->openRoutes();
            list = routes.isEmpty() ? nullptr : routes.last()->findChild<ChoiceList*>();
            return list != nullptr;
        }));
        // visualRect() is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the list.
        const QRect row = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // The choice arrives once the menu has closed.
        ASSERT_TRUE(spinUntil([&] { return !page->partyField()->isOpen(); }));
    }

    // A file that cannot be opened reads as "<missing>", so a failed comparison tells it from a
    // file that is there but empty.
    QString readDownload(const QString& name) const
    {
        QFile file(QDir(doubles.downloads->folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

    std::unique_ptr<MainWindow> window;
    ReportsPage* page = nullptr;
};

TEST_F(ReportsPageTest, NextWaitsForAPeriodThatHasBegunAndThisPeriodComesBack)
{
    EXPECT_EQ(range(), "June 2026");
    // July has not begun on 20 June, so there is nothing to step forward to. From May the step is
    // allowed, and it ends at June again.
    EXPECT_FALSE(page->nextButton()->isInteractive());
    EXPECT_TRUE(page->previousButton()->isInteractive());

    page->previousButton()->activate();
    EXPECT_EQ(range(), "May 2026");
    ASSERT_TRUE(page->nextButton()->isInteractive());
    page->nextButton()->activate();
    EXPECT_EQ(range(), "June 2026");
    EXPECT_FALSE(page->nextButton()->isInteractive());

    // Yearly steps keep the month; "This year" comes back.
    page->previousButton()->activate();
    choosePeriod(ReportPeriod::yearly);
    EXPECT_EQ(range(), "2026");
    page->previousButton()->activate();
    EXPECT_EQ(range(), "2025");
    // June, although May was on show before: choosing a period starts again from the clock's date,
    // and the step back keeps that month and goes to its first day.
    EXPECT_EQ(page->state().anchor, at(2025, 6, 1));
    EXPECT_EQ(page->currentPeriodButton()->label(), "This year");
    page->currentPeriodButton()->activate();
    EXPECT_EQ(range(), "2026");
}

TEST_F(ReportsPageTest, SwitchingToWeeklyShowsThisWeekNotTheMonthBeingViewed)
{
    page->previousButton()->activate();
    page->previousButton()->activate();
    EXPECT_EQ(range(), "April 2026");
    choosePeriod(ReportPeriod::weekly);
    // Saturday 20 June: the week of Monday 15 June.
    EXPECT_EQ(range(), "15 Jun 2026  -  21 Jun 2026");
    // The following week begins on 22 June, two days after the clock's date.
    EXPECT_FALSE(page->nextButton()->isInteractive());
    ASSERT_NE(page->activity()->chart(), nullptr);
    QStringList labels;
    // A week has one group of bars for each day, named by weekday, and seven are few enough for
    // each to keep its label.
    for (const BarGroup& group : page->activity()->chart()->data().groups)
        labels.append(group.label.shown());
    EXPECT_EQ(labels, (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(page->activity()->chart()->data().labelEvery, 1);
}

TEST_F(ReportsPageTest, TheFirstCustomOpensThePickerAndCancellingKeepsTheMonth)
{
    choosePeriod(ReportPeriod::custom);
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    // Custom is in force as soon as it is chosen, while the picker is still open; until a range is
    // confirmed the page goes on showing the month.
    EXPECT_EQ(page->state().period, ReportPeriod::custom);
    EXPECT_EQ(range(), "1 Jun 2026  -  30 Jun 2026");
    static_cast<AppButton*>(picker()->cancelButton())->activate();
    ASSERT_TRUE(spinUntil([&] { return picker() == nullptr; }));
    ASSERT_TRUE(testing_support::detachedTasksEnd());  // the choice has ended
    EXPECT_EQ(page->state().period, ReportPeriod::custom);
    // Checked only after the detached tasks have ended. Earlier, an empty value could just mean
    // that the choice had not arrived yet.
    EXPECT_FALSE(page->state().customRange.has_value());
    // A custom range has no step to the one before, so the arrow gives way to the button that
    // changes the range.
    EXPECT_FALSE(page->previousButton()->isVisible());
    EXPECT_TRUE(page->changeRangeButton()->isVisible());

    // 62 days: daily bars, a label under every third.
    page->changeRangeButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    // 30 April to 30 June is 1 + 31 + 30 = 62 days, the longest range here that still has a bar
    // for each day.
    picker()->startCalendar()->setSelectedDate(QDate(2026, 4, 30));
    picker()->endCalendar()->setSelectedDate(QDate(2026, 6, 30));
    static_cast<AppButton*>(picker()->confirmButton())->activate();
    ASSERT_TRUE(spinUntil([&] { return page->state().customRange.has_value(); }));
    EXPECT_EQ(page->state().customRange->from, at(2026, 4, 30));
    // The picker deals in whole days; the range stored from it runs to the last second of the end
    // day.
    EXPECT_EQ(page->state().customRange->to, at(2026, 6, 30, 23, 59, 59));
    EXPECT_EQ(page->activity()->chart()->data().groups.size(), 62);
    EXPECT_EQ(page->activity()->chart()->data().groups[0].label.shown(), "30");
    EXPECT_EQ(page->activity()->chart()->data().labelEvery, 3);

    // 63 days: monthly bars.
    page->changeRangeButton()->activate();
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    // Opened again, the picker starts from the range in force, so moving the end date alone is
    // enough.
    EXPECT_EQ(picker()->chosen(), (DateRange{QDate(2026, 4, 30), QDate(2026, 6, 30)}));
    picker()->endCalendar()->setSelectedDate(QDate(2026, 7, 1));
    static_cast<AppButton*>(picker()->confirmButton())->activate();
    // customRange has held a value since the first choice, so waiting for has_value() would pass
    // at once. The new end date is what shows that this choice has arrived.
    ASSERT_TRUE(spinUntil([&] { return page->state().customRange->to.date() == QDate(2026, 7, 1); }));
    const QList<BarGroup> months = page->activity()->chart()->data().groups;
    // April, May, June and July: a month counts even if just one of its days is in the range, as
    // with April and July.
    ASSERT_EQ(months.size(), 4);
    EXPECT_EQ(months[0].label.shown(), "Apr");
    // The first value of a group is got and the second gave, so June shows the full totals of the
    // month. July has only the 70 of t7, on its gave side.
    EXPECT_EQ(months[2].values, (QList<double>{2549.5, 3100}));
    EXPECT_EQ(months[2].tooltip, "Jun 2026\nYou got: ₹2.5k\nYou gave: ₹3.1k");
    EXPECT_EQ(months[3].values, (QList<double>{0, 70}));

    // Later choices of Custom reuse the range without asking again.
    choosePeriod(ReportPeriod::monthly);
    choosePeriod(ReportPeriod::custom);
    // Once the tasks have ended, a missing picker means that none was asked for, not that it is
    // still on its way.
    ASSERT_TRUE(testing_support::detachedTasksEnd());  // the choices have ended
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(range(), "30 Apr 2026  -  1 Jul 2026");
}

TEST_F(ReportsPageTest, FiguresFollowThePartyAndTypeFilters)
{
    // The four figures are got, gave, the difference and the number of entries. Here the
    // difference is 2549.50 - 3100 = -550.50, and being below zero it takes the danger colour.
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹2,549.50");
    EXPECT_EQ(page->kpi(0)->captionLabel()->text(), "5 transactions");
    EXPECT_EQ(page->kpi(1)->valueLabel()->text(), "₹3,100");
    EXPECT_EQ(page->kpi(2)->valueLabel()->text(), "-₹550.50");
    EXPECT_EQ(page->kpi(2)->accent(), AppColors::danger);
    EXPECT_EQ(page->kpi(3)->valueLabel()->text(), "8");
    EXPECT_EQ(page->kpi(3)->captionLabel()->text(), "4 parties active");
    // June has 30 days and so 30 groups of bars, with a label under every third.
    EXPECT_EQ(page->activity()->chart()->data().groups.size(), 30);
    EXPECT_EQ(page->activity()->chart()->data().labelEvery, 3);
    EXPECT_EQ(page->partyTable()->rows().size(), 4);
    EXPECT_EQ(page->entriesTable()->rows().size(), 8);
    EXPECT_FALSE(page->clearFiltersButton()->isVisible());
    EXPECT_FALSE(page->statementCard()->isVisible());

    choosePartyAt(3);  // All parties, Ravi, asha, Mill Traders
    EXPECT_EQ(page->state().partyId, QStringLiteral("s1"));
    EXPECT_TRUE(page->statementCard()->isVisible());
    const QList<QLabel*> statement = page->statementCard()->findChildren<QLabel*>();
    // All texts of the card are gathered first, so that a failure prints what the card does show.
    QStringList texts;
    for (QLabel* label : statement)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Statement: Mill Traders")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Supplier - 9555500000")) << texts.join(" | ").toStdString();
    // The supplier's 800 by payment and 1,200 by transaction.
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹2,000");
    EXPECT_EQ(page->kpi(3)->captionLabel()->text(), "1 party active");
    EXPECT_TRUE(page->clearFiltersButton()->isVisible());

    page->typeTabs()->segmentWidget(int(ReportType::gave))->activate();
    // The type filter empties the other side, so the difference becomes 0 - 300 and stays in the
    // danger colour.
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), "₹0");
    EXPECT_EQ(page->kpi(1)->valueLabel()->text(), "₹300");
    EXPECT_EQ(page->kpi(2)->accent(), AppColors::danger);

    page->clearFiltersButton()->activate();
    EXPECT_FALSE(page->state().partyId.has_value());
    EXPECT_EQ(page->state().type, ReportType::all);
    EXPECT_EQ(page->kpi(3)->valueLabel()->text(), "8");
    // Clearing takes away the party and the type only; the period is not a filter and stays.
    EXPECT_EQ(page->state().period, ReportPeriod::monthly);
}

TEST_F(ReportsPageTest, APartyDeletedMeanwhileCountsAsNoParty)
{
    choosePartyAt(2);  // asha
    ASSERT_EQ(page->state().partyId, QStringLiteral("c2"));
    // The receipt in June's last second and the payment p2.
    EXPECT_EQ(page->kpi(3)->valueLabel()->text(), "2");

    // Only the customer list changes. The entries of "c2" stay in the store without a party to
    // belong to.
    serveList("/customers", "customers", {QJsonArray{obj(R"({"_id": "c1", "name": "Ravi Stores"})")}});
    runSync(store->refresh());
    // A filter on a party that no longer exists is treated as no filter: the menu, the statement
    // card, the clear button and the figures all fall back to the whole shop's 8 entries.
    EXPECT_EQ(page->partyField()->shownText(), "All parties");
    EXPECT_FALSE(page->statementCard()->isVisible());
    EXPECT_FALSE(page->clearFiltersButton()->isVisible());
    EXPECT_EQ(page->kpi(3)->valueLabel()->text(), "8");

    page->downloadButton()->activate();
    ASSERT_TRUE(spinUntil([] { return !toastMessages(ToastTone::success).isEmpty(); }));
    // Without a party there is no statement to ask for, so the download is the CSV written here
    // and the service gets no request for "c2".
    EXPECT_EQ(count("GET", "/customers/c2/statement"), 0);
    const QString csv = readDownload("Mintora_Report_2026-06-01.csv");
    // The header and eight rows each end in a line feed, and none of the notes contains one.
    EXPECT_EQ(csv.count(QLatin1Char('\n')), 9);
    EXPECT_TRUE(csv.contains("\"Deleted party\",You got,\"last second\",50,"));
}

TEST_F(ReportsPageTest, CopyCsvGoesToTheClipboardAndAnEmptyPeriodHasNothingToCopy)
{
    ASSERT_TRUE(page->copyButton()->isInteractive());
    page->copyButton()->activate();
    ASSERT_EQ(doubles.clipboard->texts.size(), 1);
    const QStringList lines = doubles.clipboard->texts.first().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), "Date,Party,Type,Note,You got,You gave");
    // Newest first here too: the entry of 30 June leads.
    EXPECT_EQ(lines[1], "2026-06-30,\"asha\",You got,\"last second\",50,");
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"8 rows copied as CSV."}));

    page->previousButton()->activate();
    page->previousButton()->activate();  // April: nothing
    EXPECT_FALSE(page->copyButton()->isInteractive());
    // isVisibleTo() asks about the chart within the page, so the answer does not depend on whether
    // the window itself is on the screen. Exactly one of the chart and the empty state is expected
    // to show.
    EXPECT_FALSE(page->activity()->chart()->isVisibleTo(page));
    EXPECT_TRUE(page->activity()->emptyState()->isVisibleTo(page));
    EXPECT_TRUE(page->partyTable()->rows().isEmpty());
    EXPECT_EQ(page->entriesTable()->emptyState()->messageLabel()->english(), "Try another period.");

    // Copying is blocked for an empty period but downloading is not: the file then has the header
    // alone, and its name carries the first day of April.
    page->downloadButton()->activate();
    // The toast of the earlier copy may still be listed, so the wait is for this text and not for
    // just any success toast.
    ASSERT_TRUE(spinUntil([] { return toastMessages(ToastTone::success).contains("Report downloaded."); }));
    EXPECT_EQ(readDownload("Mintora_Report_2026-04-01.csv"), "Date,Party,Type,Note,You got,You gave\n");
}

TEST_F(ReportsPageTest, APartyWithAllEntriesDownloadsItsStatementAndWithGotTheLocalCsv)
{
    serve("GET", "/customers/c1/statement", FakeResponse::raw(200, "Date,Party\n", "text/csv"));
    choosePartyAt(1);  // Ravi
    page->downloadButton()->activate();
    ASSERT_TRUE(spinUntil([] { return !toastMessages(ToastTone::success).isEmpty(); }));
    const QList<FakeRequest> sent = requestsTo("/customers/c1/statement");
    ASSERT_EQ(sent.size(), 1);
    // The service gets the range in milliseconds, but its end stays at the whole second
    // 23:59:59.000.
    EXPECT_EQ(sent[0].query,
              (QList<QPair<QString, QString>>{
                  {"format", "csv"}, {"from", "2026-06-01T00:00:00.000"}, {"to", "2026-06-30T23:59:59.000"}}));
    const QString saved = QDir(doubles.downloads->folder).filePath("Mintora_Report_2026-06-01.csv");
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"Downloaded " + saved}));
    // The service's answer is saved as it came, without being turned into the local CSV's columns.
    EXPECT_EQ(readDownload("Mintora_Report_2026-06-01.csv"), "Date,Party\n");

    page->typeTabs()->segmentWidget(int(ReportType::got))->activate();
    page->downloadButton()->activate();
    ASSERT_TRUE(spinUntil([] { return toastMessages(ToastTone::success).contains("Report downloaded."); }));
    // With a type chosen the page writes the CSV itself, so the number of statement requests stays
    // at one.
    EXPECT_EQ(requestsTo("/customers/c1/statement").size(), 1);
    const QStringList files = QDir(doubles.downloads->folder).entryList({"Mintora_Report_2026-06-01*.csv"});
    ASSERT_EQ(files.size(), 2) << "a name already taken gets a time stamp";
    QString local;
    // The time stamp in the second name is not known beforehand, so the local file is found as the
    // one that lacks the plain name.
    for (const QString& name : files)
        if (name != "Mintora_Report_2026-06-01.csv")
            local = readDownload(name);
    EXPECT_EQ(local,
              "Date,Party,Type,Note,You got,You gave\n"
              "2026-06-12,\"Ravi \"\"Bhai\"\" Stores\",You got,\"paid in cash\",99.50,\n");

    // A refused statement: the error toast and nothing else.
    page->typeTabs()->segmentWidget(int(ReportType::all))->activate();
    serve("GET", "/customers/c1/statement", FakeResponse::refuse(500, "Statement service is down"));
    page->downloadButton()->activate();
    // The toast shows the service's own message from the refused answer.
    ASSERT_TRUE(spinUntil([] { return !toastMessages(ToastTone::error).isEmpty(); }));
    EXPECT_EQ(toastMessages(ToastTone::error), (QStringList{"Statement service is down"}));
}

// A large shop's report is read on a worker (here every shop's): what it shows is what the
// window's thread worked out above, and a report of content the store no longer holds never shows.
class ReportsAsideTest : public ReportsPageTest {
protected:
    void SetUp() override
    {
        ReportsPageTest::SetUp();
        // A limit of zero counts even this small shop as large. It lasts as long as the object
        // does, which is why TearDown lets go of it first.
        everyShop = std::make_unique<large_shop::ReadsAsideFrom>(0);
        // The base set-up built its page before the limit was changed, so that page is replaced by
        // one whose first read already goes to a worker.
        delete page;
        // A read that ends before it is awaited shows at once: the first one waits for the spy.
        testing_support::HeldWorkers held;
        page = new ReportsPage(store, &window->widget);
        page->resize(1180, 1400);
        page->show();
        // The workers are held until SetUp returns, so this spy is in place before the first
        // report can be shown and cannot miss its signal.
        firstShown = std::make_unique<QSignalSpy>(page, &ReportsPage::reportShown);
    }

    void TearDown() override
    {
        everyShop.reset();
        // Workers may still be reading what belongs to the window or the store, so they have to
        // end before the base fixture takes those down.
        EXPECT_TRUE(testing_support::detachedTasksEnd());
        ReportsPageTest::TearDown();
    }

    // A completed payment at noon on a day of June 2026, as the store holds it. It names no
    // transaction, so it counts as an entry of its own under "payment:" and its id.
    static PaymentPtr received(const char* id, const char* party, double amount, int day)
    {
        auto payment = std::make_shared<DemoPayment>();
        payment->id = QString::fromLatin1(id);
        payment->partyId = QString::fromLatin1(party);
        payment->amount = amount;
        payment->date = at(2026, 6, day, 12, 0);
        payment->direction = QStringLiteral("Received");
        payment->status = QStringLiteral("Completed");
        return payment;
    }

    QString kpi(int index) const { return page->kpi(index)->valueLabel()->text(); }

    std::unique_ptr<large_shop::ReadsAsideFrom> everyShop;
    std::unique_ptr<QSignalSpy> firstShown;  // from the page's first read on
};

TEST_F(ReportsAsideTest, TheReportReadOnAWorkerShowsTheSameFiguresAndRows)
{
    // The spy keeps past signals, so this holds whether the report was shown before the wait or
    // comes during it.
    ASSERT_TRUE(spinUntil([&] { return !firstShown->isEmpty(); }));

    // Got 50 + 800 + 99.50 + 1,200 + 400; gave 300 + 300 + 2,500.
    EXPECT_EQ(kpi(0), "₹2,549.50");
    EXPECT_EQ(page->kpi(0)->captionLabel()->text(), "5 transactions");
    EXPECT_EQ(kpi(1), "₹3,100");
    EXPECT_EQ(page->kpi(1)->captionLabel()->text(), "3 transactions");
    EXPECT_EQ(kpi(2), "-₹550.50");
    EXPECT_EQ(kpi(3), "8");
    EXPECT_EQ(page->kpi(3)->captionLabel()->text(), "4 parties active");
    EXPECT_TRUE(page->copyButton()->isInteractive());

    QStringList entries;
    // One text for each row ties id, side and name together. The rows leave a deleted party's name
    // empty, which appears here as "-".
    for (const reports::EntryRow& row : page->entriesTable()->rows())
        entries.append(row.entry->id + (row.got ? " got " : " gave ") + (row.name.isEmpty() ? "-" : row.name));
    EXPECT_EQ(entries,
              (QStringList{"t6 got asha", "payment:p2 gave asha", "payment:p1 got Mill Traders", "t4 gave Mill Traders",
                           "t2 got Ravi \"Bhai\" Stores", "t3 got Mill Traders", "t1 gave Ravi \"Bhai\" Stores",
                           "t5 got -"}));
    // Amounts are compared in whole paise, so 99.50 is exactly 9950 and no rounding can hide a
    // difference. The empty name comes second because its party sorts as "deleted party", between
    // "asha" and "mill traders".
    const struct {
        const char* name;
        int count;
        qint64 gotPaise;
        qint64 gavePaise;
    } parties[] = {{"asha", 2, 5000, 30000},
                   {"", 1, 40000, 0},
                   {"Mill Traders", 3, 200000, 30000},
                   {"Ravi \"Bhai\" Stores", 2, 9950, 250000}};
    const QList<reports::ActivityRow> rows = page->partyTable()->rows();
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].name, QString::fromUtf8(parties[i].name));
        EXPECT_EQ(rows[i].activity.count, parties[i].count) << parties[i].name;
        EXPECT_EQ(rows[i].activity.got.paise(), parties[i].gotPaise) << parties[i].name;
        EXPECT_EQ(rows[i].activity.gave.paise(), parties[i].gavePaise) << parties[i].name;
    }

    const QList<BarGroup> days = page->activity()->chart()->data().groups;
    ASSERT_EQ(days.size(), 30);
    // The groups count from zero, so day n of the month is at n - 1: index 9 is 10 June.
    EXPECT_EQ(days[9].values, (QList<double>{0, 2500}));  // 10 June: credit given to Ravi
    EXPECT_EQ(days[11].values, (QList<double>{99.5, 0}));  // 12 June: Ravi paid
    EXPECT_EQ(days[29].values, (QList<double>{50, 0}));  // the last second of June
    // The menu keeps the order of the lists served, customers and then suppliers, and does not
    // sort by name: "asha" comes after "Ravi".
    EXPECT_EQ(page->partyField()->itemLabels(),
              (QStringList{"All parties", "Ravi \"Bhai\" Stores", "asha", "Mill Traders"}));
}

TEST_F(ReportsAsideTest, CopyAndDownloadWriteTheCsvOnAWorker)
{
    // Until the first report is shown there is nothing on the page to copy.
    ASSERT_TRUE(spinUntil([&] { return !firstShown->isEmpty(); }));
    // A second press while the first is still being written is not refused: each copies.
    page->copyButton()->activate();
    page->copyButton()->activate();
    // Both copies are awaited by number, since each is written on a worker and reaches the
    // clipboard later.
    ASSERT_TRUE(spinUntil([&] { return doubles.clipboard->texts.size() == 2; }));
    const QStringList lines = doubles.clipboard->texts.first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], "2026-06-30,\"asha\",You got,\"last second\",50,");
    EXPECT_EQ(lines[7], "2026-06-10,\"Ravi \"\"Bhai\"\" Stores\",You gave,\"'=SUM(A1)\",,2500");
    EXPECT_EQ(doubles.clipboard->texts[1], doubles.clipboard->texts[0]);
    EXPECT_EQ(toastMessages(ToastTone::success), (QStringList{"8 rows copied as CSV.", "8 rows copied as CSV."}));

    page->typeTabs()->segmentWidget(int(ReportType::got))->activate();
    page->downloadButton()->activate();
    ASSERT_TRUE(spinUntil([] { return toastMessages(ToastTone::success).contains("Report downloaded."); }));
    const QStringList got = readDownload("Mintora_Report_2026-06-01.csv").split(QLatin1Char('\n'));
    // The header, five got entries and the empty piece after the last line feed. The oldest of
    // them, t5 of 9 June, is therefore at index 5.
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(got[5], "2026-06-09,\"Deleted party\",You got,\"old party\",400,");
}

TEST_F(ReportsAsideTest, TwoChangesInOneTurnShowOnlyTheNewestReport)
{
    QSignalSpy shown(page, &ReportsPage::reportShown);
    // The first read is still on its worker when both changes come.
    testing_support::HeldWorkers held;
    // Each change is announced on its own, but no event runs between the two, so no report can be
    // shown after the first.
    store->appendPayment(received("y1", "c2", 1000, 18));
    store->notifyListeners();
    store->appendPayment(received("y2", "s1", 200.25, 19));
    store->notifyListeners();
    // The workers must be let go before the wait below; held, they could never deliver the report
    // it waits for.
    held.release();
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
    // Waiting for the rest of the tasks gives an outdated report the chance to show itself, so
    // that the count of one means something.
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_EQ(shown.size(), 1) << "the reports of the first content and of the first change are dropped";
    // 2,549.50 + 1,000 + 200.25 got; 3,100 gave.
    EXPECT_EQ(kpi(0), "₹3,749.75");
    EXPECT_EQ(page->kpi(0)->captionLabel()->text(), "7 transactions");
    // 3,749.75 - 3,100 = 649.75, now above zero.
    EXPECT_EQ(kpi(2), "₹649.75");
    EXPECT_EQ(kpi(3), "10");
    const QList<reports::EntryRow> rows = page->entriesTable()->rows();
    ASSERT_EQ(rows.size(), 10);
    // After t6 of 30 June come the payment of 19 June and then that of 18 June: both changes are
    // in the one report shown.
    EXPECT_EQ(rows[1].entry->id, "payment:y2");
    EXPECT_EQ(rows[2].entry->id, "payment:y1");
}

TEST_F(ReportsAsideTest, AChoiceMadeWhileAReportIsReadShowsOnlyTheReportOfTheChoice)
{
    QSignalSpy shown(page, &ReportsPage::reportShown);
    page->previousButton()->activate();  // May, while June's report is still on its worker
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    // A worker hands its result back through the event loop, so the ended tasks alone do not prove
    // that nothing more will show. After this turn the count is final.
    QCoreApplication::processEvents();  // what the last task posted
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(range(), "May 2026");
    // May has no entries. June's figures here would mean that the older read had been shown over
    // the newer choice.
    EXPECT_EQ(kpi(0), "₹0");
    EXPECT_EQ(kpi(3), "0");
    EXPECT_TRUE(page->entriesTable()->rows().isEmpty());
}

TEST_F(ReportsAsideTest, AReportOfContentChangedWhileOutOfSightIsDroppedAndTheNewOneReadOnShow)
{
    QSignalSpy shown(page, &ReportsPage::reportShown);
    page->hide();
    // The first read began with the content before this payment, so its result is out of date by
    // the time it arrives.
    store->appendPayment(received("y1", "c2", 1000, 18));
    store->notifyListeners();
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    QCoreApplication::processEvents();  // what the last task posted
    EXPECT_TRUE(shown.isEmpty()) << "the report read before the change is never shown";

    // The hidden page showed nothing after the change; being shown again is what brings the report
    // of the new content.
    page->show();
    ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
    // 2,549.50 + 1,000, with nine entries instead of eight. The number of active parties stays at
    // four, since "c2" had entries in June already.
    EXPECT_EQ(kpi(0), "₹3,549.50");
    EXPECT_EQ(kpi(3), "9");
    EXPECT_EQ(page->kpi(3)->captionLabel()->text(), "4 parties active");
}

}  // namespace
}  // namespace state_test
