// How quickly the bills list follows a large shop: the local service seeded with --seed-large
// (one bill per ten customers), loaded by the application's own client and store; then the bills
// list's model is built as on every store change, its figures and segment counts read, and the
// rows re-filtered as on one keystroke of the search. Prints the median of several runs of each,
// in milliseconds. Not a test: a person runs it and reads the figures.
//   cmake --build build --target mintora_bench_documents_list && build/bench/mintora_bench_documents_list
// Options: --customers N (default 10000, giving 1,000 bills), --runs N (default 7).
#include "features/billing/documents_model.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include "api/api_client.h"
#include "state/account_store.h"
#include "state/demo_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kCode = QStringLiteral("135790");

double medianOfRuns(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption customersOption(QStringLiteral("customers"), QStringLiteral("Customers to seed."),
                                             QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each measure."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    options.addOptions({customersOption, runsOption});
    options.process(app);
    const int customers = std::max(1, options.value(customersOption).toInt());
    const int runs = std::max(1, options.value(runsOption).toInt());
    testing_support::installPlatformDoubles();

    std::printf("Starting the local service with --seed-large %d ...\n", customers);
    std::fflush(stdout);
    QTemporaryDir dir;
    QProcess service;
    service.setStandardErrorFile(QProcess::nullDevice());
    service.start(QStringLiteral(MINTORA_SERVICE_BINARY),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dir.filePath("bench.db"),
                   QStringLiteral("--seed-large"), QString::number(customers), QStringLiteral("--test-otp"), kCode});
    const QRegularExpression ready(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)[\\s\\S]*Large shop: sign in with (\\d{10})"));
    QString output;
    QRegularExpressionMatch started;
    while (!(started = ready.match(output)).hasMatch()) {
        if (!service.waitForReadyRead(1200000)) {
            std::fprintf(stderr, "documents list bench: the service did not start:\n%s\n", qPrintable(output));
            return 1;
        }
        output += QString::fromUtf8(service.readAllStandardOutput());
    }

    ApiClient client(started.captured(1), std::make_shared<testing_support::MemorySecureStorage>());
    ApiClient::setInstance(&client);
    int status = 0;
    auto store = DemoStore::create();
    try {
        auto account = AccountStore::create();
        testing_support::runSync(account->sendOtp(started.captured(2)));
        testing_support::runSync(account->verify(started.captured(2), kCode, false));
        account->seed(store);
        testing_support::runSync(store->refresh());
        std::printf("Loaded %lld parties and %lld bills and estimates\n", static_cast<long long>(store->parties().size()),
                    static_cast<long long>(store->bills().size()));

        std::optional<billing::DocumentsModel> model;
        const double build = medianOfRuns(runs, [&] { model.emplace(*store, false); });
        const double figures = medianOfRuns(runs, [&] {
            (void)model->billKpis();
            for (const QString& segment : billing::statusSegments(false))
                (void)model->segmentCount(segment);
        });
        billing::DocumentFilters filters;
        QList<billing::DocumentRow> shown;
        const double all = medianOfRuns(runs, [&] { shown = model->rows(filters); });
        // Typing "MN-2026-01" and then one more digit.
        filters.search = QStringLiteral("mn-2026-01");
        (void)model->rows(filters);
        filters.search = QStringLiteral("mn-2026-012");
        const double keystroke = medianOfRuns(runs, [&] { shown = model->rows(filters); });

        std::printf("Model build on a store change (rows and search text):  %.2f ms\n", build);
        std::printf("Key figures and the five segment counts:               %.2f ms\n", figures);
        std::printf("All bills, newest first:                               %.2f ms\n", all);
        std::printf("One keystroke's re-filter (%lld rows):                  %.2f ms\n",
                    static_cast<long long>(shown.size()), keystroke);
    } catch (...) {
        std::fprintf(stderr, "documents list bench: a request failed: %s\n",
                     qPrintable(storeErrorText(std::current_exception())));
        status = 1;
    }
    store->dispose();
    ApiClient::setInstance(nullptr);
    service.terminate();
    if (!service.waitForFinished(10000))
        service.kill();
    return status;
}
