// How the reports section follows a large shop: the local service with 10,000 customers and
// 100,000 ledger entries (--seed-large), loaded by the application's own client and store. Prints
// the median of several runs, in milliseconds, of what a worker reads (the report of this month
// and of this year with its chart sums and rows) and of each piece the window's thread does to
// show it; then the page itself: the longest turn of the event loop from a store change to the
// new report on screen. Not a test: a person runs it and reads the figures. With MINTORA_STALL_LOG
// set (see core/stall_watch.h) it also notes every late turn with the marked work in it.
//   cmake --build build-release --target mintora_bench_reports && build-release/bench/mintora_bench_reports
// Options: --customers N (default 10000), --runs N (default 7).
#include "large_shop.h"

#include "features/reports/reports_page.h"
#include "features/reports/shown_report.h"
#include "core/stall_watch.h"
#include "platform/services.h"
#include "ui/chart_area.h"
#include "ui/dropdown.h"

#include <QApplication>
#include <QScrollArea>

namespace {

// The longest single turn of the event loop until `done`, in milliseconds.
double longestTurnUntil(const std::function<bool()>& done)
{
    double longest = 0;
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000) {
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stall_watch::startFromEnvironment();
    const bench::BenchSizes sizes = bench::readSizes(app);
    bench::LargeShop shop;
    if (!shop.open(sizes.customers)) {
        std::fputs(qPrintable(QStringLiteral("reports bench: ") + shop.error + QLatin1Char('\n')), stderr);
        return 1;
    }
    const int runs = sizes.runs;
    const DemoStore& store = *shop.store;
    const LedgerSource ledger = store.ledgerSource();

    reports::PageState month;
    month.anchor = platform::clock().now();
    reports::PageState year = month;
    year.period = ReportPeriod::yearly;
    reports::ShownReport shown;
    const double yearRead = bench::medianMs(runs, [&] { shown = reports::shownReportOf(ledger, year, std::nullopt); });
    const qsizetype yearEntries = shown.entryRows.size();
    QWidget host;
    host.resize(1300, 900);
    AppTable<reports::EntryRow>* entries = reports::transactionsTable(&host);
    AppTable<reports::ActivityRow>* parties = reports::partyActivityTable(&host);
    host.show();
    QApplication::processEvents();
    const double yearEntriesTable = bench::medianMs(runs, [&] { entries->setRows(shown.entryRows); });
    const double yearPartiesTable = bench::medianMs(runs, [&] { parties->setRows(shown.activityRows); });

    const double monthRead =
        bench::medianMs(runs, [&] { shown = reports::shownReportOf(ledger, month, std::nullopt); });
    AppDropdown<QString> dropdown(&host);
    const double dropdownMs = bench::medianMs(runs, [&] {
        std::vector<std::optional<QString>> items{std::nullopt};
        for (const PartyPtr& party : shown.parties.parties())
            items.emplace_back(party->id);
        dropdown.setItems(std::move(items), [index = shown.parties](const std::optional<QString>& id) {
            return UiText::asIs(id ? index.nameOf(*id) : QString());
        });
        dropdown.setValue(std::nullopt);
    });
    // What Copy CSV and Download CSV read.
    QString csv;
    const double csvMs = bench::medianMs(runs, [&] {
        csv =
            reportCsv(PartyIndex(ledger), buildReport(ledger, std::nullopt, reports::rangeOf(month), ReportType::all));
    });
    const double chartMs = bench::medianMs(runs, [&] { (void)reports::activityBuckets(month, shown.activity); });
    const double entriesTable = bench::medianMs(runs, [&] { entries->setRows(shown.entryRows); });
    const double partiesTable = bench::medianMs(runs, [&] { parties->setRows(shown.activityRows); });

    // The page: built, then a store change, each until its report is on screen.
    QElapsedTimer building;
    building.start();
    // In a scroll area, as the workspace shows a section: only what is in sight is painted.
    auto* section = new QScrollArea;
    section->setWidgetResizable(true);
    section->resize(1300, 900);
    auto* page = new ReportsPage(shop.store);
    section->setWidget(page);
    section->show();
    const double built = double(building.nsecsElapsed()) / 1e6;
    const auto shownRows = [page] { return page->entriesTable()->rows().constData(); };
    const double firstShow = longestTurnUntil([&] { return !page->entriesTable()->rows().isEmpty(); });
    std::vector<double> changes;
    for (int run = 0; run < std::min(runs, 3); ++run) {
        const auto before = shownRows();
        QElapsedTimer notice;
        notice.start();
        shop.store->notifyListeners();
        const double noticeMs = double(notice.nsecsElapsed()) / 1e6;
        changes.push_back(std::max(noticeMs, longestTurnUntil([&] { return shownRows() != before; })));
    }
    std::sort(changes.begin(), changes.end());
    // Yearly: a hundred thousand rows.
    const auto monthRows = shownRows();
    QElapsedTimer chosen;
    chosen.start();
    page->periodTabs()->segmentWidget(int(ReportPeriod::yearly))->activate();
    const double choiceMs = double(chosen.nsecsElapsed()) / 1e6;
    const double yearTurn = std::max(choiceMs, longestTurnUntil([&] { return shownRows() != monthRows; }));
    delete section;

    std::printf("This month: %lld entries, %lld parties active; this year: %lld entries\n",
                static_cast<long long>(shown.entryRows.size()), static_cast<long long>(shown.activityRows.size()),
                static_cast<long long>(yearEntries));
    std::printf("On a worker: the month's report, sums and rows:       %.1f ms\n", monthRead);
    std::printf("On a worker: the year's report, sums and rows:        %.1f ms\n", yearRead);
    std::printf("On a worker: the month's CSV for Copy or Download:    %.1f ms\n", csvMs);
    std::printf("Window: the party field's 10,001 choices:             %.1f ms\n", dropdownMs);
    std::printf("Window: the chart's bars of the month:                %.1f ms\n", chartMs);
    std::printf("Window: the month's transactions table:               %.1f ms\n", entriesTable);
    std::printf("Window: the month's party-wise table:                 %.1f ms\n", partiesTable);
    std::printf("Window: the year's transactions table:                %.1f ms\n", yearEntriesTable);
    std::printf("Window: the year's party-wise table:                  %.1f ms\n", yearPartiesTable);
    std::printf("Page built and shown:                                 %.1f ms\n", built);
    std::printf("Then the longest turn until its report is shown:      %.1f ms\n", firstShow);
    std::printf("Page after a store change, longest turn (median):     %.1f ms\n", changes[changes.size() / 2]);
    std::printf("Page after choosing Yearly, longest turn:             %.1f ms\n", yearTurn);
    return 0;
}
