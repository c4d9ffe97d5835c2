// How quickly the party screens follow a large shop: the local service with 10,000 customers and
// 100,000 ledger entries (--seed-large), loaded by the application's own client and store; then
// the customer list's model is built as on every store change, re-filtered as on one keystroke,
// and one party's ledger page figures are read. Prints the median of several runs of each, in
// milliseconds. Not a test: a person runs it and reads the figures.
//   cmake --build build --target mintora_bench_party_list && build/bench/mintora_bench_party_list
// Options: --customers N (default 10000), --runs N (default 7).
#include "features/parties/ledger_page_model.h"
#include "features/parties/party_list_model.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"

#include "api/api_client.h"
#include "state/account_store.h"
#include "state/demo_store.h"
#include "state/party_store.h"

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

// The median time of `runs` calls, in milliseconds.
double medianMs(int runs, const std::function<void()>& work)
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

int fail(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("party list bench: ") + message + QLatin1Char('\n')), stderr);
    return 1;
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
    // The service prints its address only once the shop is seeded, which takes a while.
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
        if (!service.waitForReadyRead(600000))
            return fail(QStringLiteral("the service did not start:\n") + output);
        output += QString::fromUtf8(service.readAllStandardOutput());
    }
    const QString origin = started.captured(1);
    const QString phone = started.captured(2);

    ApiClient client(origin, std::make_shared<testing_support::MemorySecureStorage>());
    ApiClient::setInstance(&client);
    int status = 0;
    auto store = DemoStore::create();
    try {
        auto account = AccountStore::create();
        testing_support::runSync(account->sendOtp(phone));
        testing_support::runSync(account->verify(phone, kCode, false));
        account->seed(store);
        testing_support::runSync(store->refresh());
        std::printf("Loaded %lld parties, %lld entries, %lld payments, %lld bills\n",
                    static_cast<long long>(store->parties().size()), static_cast<long long>(store->entries().size()),
                    static_cast<long long>(store->payments().size()), static_cast<long long>(store->bills().size()));

        QList<parties::PartyRow> rows;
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

        std::printf("Model build on a store change (index of every party): %.1f ms\n", build);
        std::printf("First list (all customers, newest first):             %.1f ms\n", firstList);
        std::printf("Key figures:                                           %.1f ms\n", figures);
        std::printf("One keystroke's re-filter (\"Customer 123\", %lld rows): %.1f ms\n",
                    static_cast<long long>(shown.size()), keystroke);
        std::printf("Sort by name A to Z:                                   %.1f ms\n", byName);
        std::printf("Ledger page figures of one party:                      %.1f ms\n", page);
        std::printf("For scale, PartyStore::statusOf of one party:          %.1f ms\n", perParty);
    } catch (...) {
        status = fail(QStringLiteral("a request failed: ") + storeErrorText(std::current_exception()));
    }
    store->dispose();
    ApiClient::setInstance(nullptr);
    service.terminate();
    if (!service.waitForFinished(10000))
        service.kill();
    return status;
}
