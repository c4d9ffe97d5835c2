// How quickly the party screens follow a large shop: the local service with 10,000 customers and
// 100,000 ledger entries (--seed-large), loaded by the application's own client and store; then
// the customer list's model is built as on every store change, re-filtered as on one keystroke,
// and one party's ledger page figures are read. Prints the median of several runs of each, in
// milliseconds. Not a test: a person runs it and reads the figures.
//   cmake --build build --target mintora_bench_party_list && build/bench/mintora_bench_party_list
// Options: --customers N (default 10000), --runs N (default 7).
#include "large_shop.h"

#include "features/parties/ledger_page_model.h"
#include "features/parties/party_list_model.h"
#include "state/party_facts.h"
#include "state/party_store.h"

#include <QCoreApplication>

using bench::medianMs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchSizes sizes = bench::readSizes(app);
    const int customers = sizes.customers;
    const int runs = sizes.runs;
    bench::LargeShop shop;
    if (!shop.open(customers)) {
        std::fputs(qPrintable(QStringLiteral("party list bench: ") + shop.error + QLatin1Char('\n')), stderr);
        return 1;
    }
    const std::shared_ptr<DemoStore>& store = shop.store;
    {
        QList<parties::PartyRow> rows;
        // The store's party facts come with the reload, read on its worker; after a change of
        // the store's own they are read again at their first use, before the reload.
        const double facts =
            medianMs(runs, [&] { (void)PartyFacts::of(store->parties(), store->entries(), store->payments()); });
        const double build = medianMs(runs, [&] { rows = parties::partyRows(*store); });
        parties::PartyQuery query;
        QList<parties::PartyRow> shown;
        const double firstList = medianMs(runs, [&] { shown = parties::visibleRows(rows, query); });
        const double figures = medianMs(runs, [&] { (void)parties::partyKpis(rows, PartyKind::customer); });
        // Typing "Customer 12" and then one more digit.
        query.search = QStringLiteral("Customer 12");
        (void)parties::visibleRows(rows, query);
        query.search = QStringLiteral("Customer 123");
        const double keystroke = medianMs(runs, [&] { shown = parties::visibleRows(rows, query); });
        query.search.clear();
        query.sort = parties::PartySort::name;
        const double byName = medianMs(runs, [&] { (void)parties::visibleRows(rows, query); });

        const PartyPtr party = store->parties().value(store->parties().size() / 2);
        const double page = medianMs(runs, [&] {
            (void)parties::balanceSummary(*store, *party);
            (void)PartyStore::billsOf(*store, party->id);
            (void)PartyStore::remindersOf(*store, party->id);
            (void)PartyStore::activeDefaulterOf(*store, party->id);
        });
        const double perParty = medianMs(std::min(runs, 3), [&] { (void)PartyStore::statusOf(*store, *party); });

        std::printf("Model build (every party, with the store's facts):   %.1f ms\n", build);
        std::printf("The store's party facts (on the reload's worker):     %.1f ms\n", facts);
        std::printf("First list (all customers, newest first):             %.1f ms\n", firstList);
        std::printf("Key figures:                                           %.1f ms\n", figures);
        std::printf("One keystroke's re-filter (\"Customer 123\", %lld rows): %.1f ms\n",
                    static_cast<long long>(shown.size()), keystroke);
        std::printf("Sort by name A to Z:                                   %.1f ms\n", byName);
        std::printf("Ledger page figures of one party:                      %.1f ms\n", page);
        std::printf("For scale, PartyStore::statusOf of one party:          %.1f ms\n", perParty);
    }
    return 0;
}
