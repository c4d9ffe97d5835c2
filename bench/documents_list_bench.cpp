// How quickly the bills list follows a large shop: the local service seeded with --seed-large
// (one bill per ten customers), loaded by the application's own client and store; then the bills
// list's model is built as on every store change, its figures and segment counts read, and the
// rows re-filtered as on one keystroke of the search. Prints the median of several runs of each,
// in milliseconds. Not a test: a person runs it and reads the figures.
//   cmake --build build --target mintora_bench_documents_list && build/bench/mintora_bench_documents_list
// Options: --customers N (default 10000, giving 1,000 bills), --runs N (default 7).
#include "features/billing/documents_model.h"

#include "large_shop.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchSizes sizes = bench::readSizes(app);
    const int runs = sizes.runs;
    bench::LargeShop shop;
    if (!shop.open(sizes.customers)) {
        std::fputs(qPrintable(QStringLiteral("documents list bench: ") + shop.error + QLatin1Char('\n')), stderr);
        return 1;
    }
    const DemoStore& store = *shop.store;

    std::optional<billing::DocumentsModel> model;
    const double build = bench::medianMs(runs, [&] { model.emplace(store, false); });
    const double figures = bench::medianMs(runs, [&] {
        (void)model->billKpis();
        for (const QString& segment : billing::statusSegments(false))
            (void)model->segmentCount(segment);
    });
    billing::DocumentFilters filters;
    QList<billing::DocumentRow> shown;
    const double all = bench::medianMs(runs, [&] { shown = model->rows(filters); });
    // Typing "MN-2026-01" and then one more digit.
    filters.search = QStringLiteral("mn-2026-01");
    (void)model->rows(filters);
    filters.search = QStringLiteral("mn-2026-012");
    const double keystroke = bench::medianMs(runs, [&] { shown = model->rows(filters); });

    std::printf("Model build on a store change (rows and search text):  %.2f ms\n", build);
    std::printf("Key figures and the five segment counts:               %.2f ms\n", figures);
    std::printf("All bills, newest first:                               %.2f ms\n", all);
    std::printf("One keystroke's re-filter (%lld rows):                  %.2f ms\n",
                static_cast<long long>(shown.size()), keystroke);
    return 0;
}
