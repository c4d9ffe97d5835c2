// How long a full reload of a large shop takes, end to end: the local service with 10,000
// customers and 100,000 ledger entries (plus bills, products and payments), the application's own
// client and DemoStore::refresh, five times. Prints the median reload time, records per second,
// the client's peak memory, and how long a save's entry takes to be put in place among the
// reloaded ones. Not a test: a person runs it and reads the figures.
//   cmake --build build --target mintora_bench_store_reload && build/bench/mintora_bench_store_reload
// Options: --customers N (default 10000), --runs N (default 5), --data FILE (the service's data
// file; a file seeded by an earlier run is used as it is, which saves the seeding).
#include "api/api_client.h"
#include "state/demo_store.h"
#include "state/saved_in_place.h"
#include "support/service_binary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kCode = QStringLiteral("135790");

// Tokens in memory only: the benchmark never touches the user's keyring.
class MemoryStorage final : public platform::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        std::optional<QString> value;
        if (values.contains(key))
            value = values.value(key);
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QHash<QString, QString> values;
};

// Runs a task to its end and rethrows its failure.
void runSync(QCoro::Task<> task)
{
    std::exception_ptr failure;
    QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr* f) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *f = std::current_exception();
        }
    }(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> signIn(ApiClient* client, QString phone)
{
    const QJsonObject otp{{QStringLiteral("phone"), phone}, {QStringLiteral("purpose"), QStringLiteral("login")}};
    auto sending = client->post(QStringLiteral("/auth/send-otp"), otp, ChangeTags::none());
    co_await std::move(sending);
    const QJsonObject verify{{QStringLiteral("phone"), phone},
                             {QStringLiteral("otp"), kCode},
                             {QStringLiteral("purpose"), QStringLiteral("login")},
                             {QStringLiteral("platform"), QStringLiteral("desktop")},
                             {QStringLiteral("deviceName"), QStringLiteral("Mintora benchmark")}};
    auto verifying = client->post(QStringLiteral("/auth/verify-otp"), verify, ChangeTags::none());
    const QJsonValue tokens = co_await std::move(verifying);
    co_await client->saveTokens(tokens.toObject());
}

// A figure of this process's memory (the client; the service is a process of its own): "VmHWM"
// is the peak, "VmRSS" what it holds now.
QString memory(const char* figure)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QByteArray key = QByteArray(figure) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(key.size()).simplified());
    }
    return QStringLiteral("unknown");
}

int fail(const QString& message)
{
    std::fprintf(stderr, "store reload bench: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int customers = 10000;
    int runs = 5;
    QString dataFile;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--customers"))
            customers = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--data"))
            dataFile = args[i + 1];
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QProcess service;
    service.setStandardErrorFile(QProcess::nullDevice());  // one log line per request
    std::printf("Starting the local service with --seed-large %d ...\n", customers);
    std::fflush(stdout);
    QElapsedTimer seeding;
    seeding.start();
    service.start(QString::fromUtf8(testing_support::serviceBinary()),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   dataFile.isEmpty() ? dir.filePath("bench.db") : dataFile, QStringLiteral("--seed-large"),
                   QString::number(customers), QStringLiteral("--test-otp"), kCode,
                   // A kept data file remembers earlier runs' codes.
                   QStringLiteral("--otp-interval"), QStringLiteral("0"), QStringLiteral("--otp-per-hour"),
                   QStringLiteral("1000")});
    QString output;
    const QRegularExpression ready(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)[\\s\\S]*Large shop: sign in with (\\d{10})"));
    QRegularExpressionMatch started;
    while (!(started = ready.match(output)).hasMatch()) {
        if (!service.waitForReadyRead(600000))
            return fail(QStringLiteral("the service did not start:\n") + output);
        output += QString::fromUtf8(service.readAllStandardOutput());
    }
    std::printf("Service ready after %.1f s (seeding included)\n", double(seeding.elapsed()) / 1000.0);

    int status = 0;
    {
        ApiClient client(started.captured(1), std::make_shared<MemoryStorage>());
        ApiClient::setInstance(&client);
        auto store = DemoStore::create();
        try {
            runSync(signIn(&client, started.captured(2)));
            std::vector<double> seconds;
            qsizetype records = 0;
            // How long the event loop (the window's thread in the program) goes without a turn.
            QElapsedTimer sinceTick;
            qint64 longestWaitMs = 0;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout,
                             [&] { longestWaitMs = std::max(longestWaitMs, sinceTick.restart()); });
            for (int run = 1; run <= runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                sinceTick.start();
                ticker.start();
                runSync(store->refresh());
                ticker.stop();
                seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
                records = store->parties().size() + store->entries().size() + store->bills().size() +
                    store->products().size() + store->movements().size() + store->reminders().size() +
                    store->defaulters().size() + store->payments().size();
                // What the reload leaves held, once what it let go of (on its worker) has gone.
                QTimer settle;
                settle.setSingleShot(true);
                settle.start(500);
                while (settle.isActive())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                std::printf("  reload %d: %.3f s, %lld records, %s held after it\n", run, seconds.back(),
                            static_cast<long long>(records), qPrintable(memory("VmRSS")));
                std::fflush(stdout);
            }
            // The first reload reads every record; the later ones take the records the service sends
            // unchanged from the reload before.
            const double first = seconds.front();
            std::sort(seconds.begin(), seconds.end());
            const double median = seconds[seconds.size() / 2];
            std::printf("First reload (every record read): %.3f s\n", first);
            std::printf("Median reload: %.3f s over %d runs\n", median, runs);
            std::printf(
                "Records per second: %.0f (%lld records: %lld parties, %lld entries, %lld bills, %lld payments)\n",
                double(records) / median, static_cast<long long>(records),
                static_cast<long long>(store->parties().size()), static_cast<long long>(store->entries().size()),
                static_cast<long long>(store->bills().size()), static_cast<long long>(store->payments().size()));
            std::printf("Client peak memory (VmHWM): %s\n", qPrintable(memory("VmHWM")));
            std::printf("Longest event-loop wait during the reloads: %lld ms\n", static_cast<long long>(longestWaitMs));
            // A save's entry put in place among the reloaded ones, as they lie in memory after a reload.
            if (const QList<EntryPtr> entries = store->entries(); !entries.isEmpty()) {
                auto saved = std::make_shared<LedgerEntry>(*entries.front());
                saved->id = QStringLiteral("saved-in-place");
                std::vector<double> placing;
                for (int run = 0; run < 15; ++run) {
                    QElapsedTimer timer;
                    timer.start();
                    const EntriesWithSaved placed =
                        entriesWithSaved(entries, QStringLiteral("local-1"), saved->id, saved, store->entryOrder());
                    placing.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                std::sort(placing.begin(), placing.end());
                std::printf("A saved entry placed among %lld, with their order: median %.1f ms, fastest %.1f ms\n",
                            static_cast<long long>(entries.size()), placing[placing.size() / 2], placing.front());
            }
        } catch (...) {
            status = fail(QStringLiteral("a reload failed: ") + storeErrorText(std::current_exception()));
        }
        store->dispose();
        ApiClient::setInstance(nullptr);
    }
    service.terminate();
    if (!service.waitForFinished(10000))
        service.kill();
    return status;
}
