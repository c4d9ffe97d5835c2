// How quickly the transactions hub follows a large shop: the local service with 10,000 customers
// and 100,000 ledger entries (--seed-large), loaded by the application's own client and store;
// then the entries are ordered in full as a first reload does, the order is brought up to date for
// one saved entry as a save does, the hub's source of rows is made from the store's order as on
// every store change, and one keystroke of the search is re-filtered, by the model alone and by the
// hub on screen (figures, counts and table), and the hub follows a store notice with the search
// typed and with every entry shown. Prints the median of several runs of each, in milliseconds,
// and the memory the hub's source and a shown table hold. Not a test: a person runs it and reads
// the figures.
//   cmake --build build --target mintora_bench_transactions_hub && build/bench/mintora_bench_transactions_hub
// Options: --customers N (default 10000), --runs N (default 7), --data FILE (see large_shop.h).
#include "large_shop.h"

#include "features/transactions/transactions_hub.h"
#include "features/transactions/transactions_hub_table.h"
#include "features/transactions/transactions_model.h"
#include "platform/services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchSizes sizes = bench::readSizes(app);
    const int customers = sizes.customers;
    const int runs = sizes.runs;

    bench::LargeShop shop;
    if (!shop.open(customers, sizes.data)) {
        std::fputs(qPrintable(QStringLiteral("transactions hub bench: ") + shop.error + QLatin1Char('\n')), stderr);
        return 1;
    }
    using namespace transactions;
    const QDate today = platform::clock().today();

    std::shared_ptr<const EntryOrder> order;
    const double ordered = bench::medianMs(runs, [&] { order = EntryOrder::of(shop.store->entries()); });
    // A save's way in: one new entry among the hundred thousand, the rest the same records.
    QList<EntryPtr> saved = shop.store->entries();
    saved.append(std::make_shared<LedgerEntry>(*saved.constFirst()));
    saved.last()->id = QStringLiteral("saved-entry");
    std::shared_ptr<const EntryOrder> updated;
    const double update = bench::medianMs(runs, [&] { updated = EntryOrder::updated(*order, saved); });
    if (!updated || updated->newestFirst().size() != order->newestFirst().size() + 1) {
        std::fputs("transactions hub bench: the order was not updated for one entry\n", stderr);
        return 1;
    }
    std::shared_ptr<const HubSource> source;
    const double heapBefore = bench::heapInUseMb();
    const double sourced = bench::medianMs(runs, [&] { source = HubSource::of(*shop.store); });
    const double sourceMemory = bench::heapInUseMb() - heapBefore;
    HubFilters filters;
    HubView view;
    const double all = bench::medianMs(runs, [&] { view = hubView(*source, filters, today); });
    // Typing "Customer 12" and then one more digit.
    filters.query = QStringLiteral("Customer 123");
    const double keystroke = bench::medianMs(runs, [&] { view = hubView(*source, filters, today); });
    const qsizetype matching = view.rows.size();
    filters.query.clear();
    filters.direction = DirFilter::got;
    filters.preset = DatePreset::last30Days;
    const double narrowed = bench::medianMs(runs, [&] { view = hubView(*source, filters, today); });

    // In a scrolling page, as the program shows it: only the rows in sight are painted.
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* screen = new TransactionsWorkspaceView(shop.store, {}, {});
    page.setWidget(screen);
    page.resize(1300, 900);
    page.show();
    QApplication::processEvents();
    TransactionsHub* hub = screen->hub();
    // A large shop's index is built aside: the table fills once it comes.
    QElapsedTimer waited;
    waited.start();
    while (hub->table()->rows().size() < shop.store->entries().size() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    HubFilters typed;
    int turn = 0;
    // A large shop's filter is passed over on a worker: the keystroke's own turn, then the time
    // until its rows are shown (the turn that shows them included).
    std::vector<double> asked;
    const double onScreen = bench::medianMs(runs, [&] {
        // Alternate the last digit, so every run changes the rows.
        typed.query = (turn++ % 2) ? QStringLiteral("Customer 123") : QStringLiteral("Customer 12");
        const QList<HubRow> before = hub->shown().rows;
        QElapsedTimer ask;
        ask.start();
        hub->setFilters(typed);
        asked.push_back(double(ask.nsecsElapsed()) / 1e6);
        while (hub->shown().rows.constData() == before.constData())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    std::sort(asked.begin(), asked.end());
    const double askTurn = asked[asked.size() / 2];
    const double reload = bench::medianMs(std::min(runs, 3), [&] { shop.store->notifyListeners(); });
    // Every entry in the table, as the hub first shows: each store notice rebuilds it all.
    hub->clearFilters();
    const double reloadAll = bench::medianMs(std::min(runs, 3), [&] { shop.store->notifyListeners(); });
    // What a save's notice costs the hub once its index is up to date: the figures and the table.
    const double refreshAll = bench::medianMs(runs, [&] { hub->clearFilters(); });

    std::printf("Every entry ordered (a first reload's order):        %.1f ms\n", ordered);
    std::printf("The order brought up to date for one saved entry:     %.1f ms\n", update);
    std::printf("The hub's source of rows from the store's order:      %.1f ms, %.1f MB\n", sourced, sourceMemory);
    std::printf("All entries, figures and counts:                      %.1f ms\n", all);
    std::printf("One keystroke's re-filter (\"Customer 123\", %lld rows): %.1f ms\n", static_cast<long long>(matching),
                keystroke);
    std::printf("You got, last 30 days:                                %.1f ms\n", narrowed);
    std::printf("One keystroke on the hub, its own turn:               %.1f ms\n", askTurn);
    std::printf("One keystroke on the hub, to its rows shown:          %.1f ms\n", onScreen);
    std::printf("The hub after a store change (index and refresh):     %.1f ms\n", reload);
    std::printf("The same with every entry in the table:               %.1f ms\n", reloadAll);
    std::printf("The hub's figures and table with every entry:         %.1f ms\n", refreshAll);
    return 0;
}
