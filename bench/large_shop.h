#pragma once

// The large shop of the local service (--seed-large), loaded by the application's own client and
// store, for the programs that measure screens' models over it; and the median of timed runs.
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/service_binary.h"

#include "api/api_client.h"
#include "state/account_store.h"
#include "state/demo_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

// The median time of `runs` calls, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work)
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

// The sizes a person may ask for: --customers N (default 10000), --runs N (default 7), and
// --data FILE, a service's data file seeded with that many customers by an earlier run (for
// example tools/measure-large-shop's, in ~/.cache/mintora), copied and used instead of seeding.
struct BenchSizes {
    int customers = 10000;
    int runs = 7;
    QString data;
};

inline BenchSizes readSizes(const QCoreApplication& app)
{
    QCommandLineParser options;
    const QCommandLineOption customersOption(QStringLiteral("customers"), QStringLiteral("Customers to seed."),
                                             QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each measure."),
                                        QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("A seeded data file to copy."),
                                        QStringLiteral("FILE"));
    options.addOptions({customersOption, runsOption, dataOption});
    options.process(app);
    return {std::max(1, options.value(customersOption).toInt()), std::max(1, options.value(runsOption).toInt()),
            options.value(dataOption)};
}

// The heap in use over every arena (the records are built on worker threads, whose arenas
// mallinfo2 does not count), in MB: what the allocator holds from the system, less its free
// blocks, plus its mapped blocks. From the totals at the end of malloc_info's report.
inline double heapInUseMb()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (!report)
        return 0;
    malloc_info(0, report);
    std::fclose(report);
    const QByteArray xml(text, qsizetype(size));
    std::free(text);
    const auto lastTotal = [&](const char* tag) {
        const qsizetype at = xml.lastIndexOf(tag);
        if (at < 0)
            return 0.0;
        const qsizetype from = xml.indexOf("size=\"", at) + 6;
        return xml.mid(from, xml.indexOf('"', from) - from).toDouble();
    };
    const double held = lastTotal("<system type=\"current\"");
    const double free = lastTotal("<total type=\"fast\"") + lastTotal("<total type=\"rest\"");
    return (held - free + lastTotal("<total type=\"mmap\"")) / 1e6;
}

class LargeShop {
public:
    LargeShop() { testing_support::installPlatformDoubles(); }
    ~LargeShop()
    {
        if (store)
            store->dispose();
        ApiClient::setInstance(nullptr);
        service_.terminate();
        if (!service_.waitForFinished(10000))
            service_.kill();
    }

    // Starts the service with `customers` customers (and ten entries each), over a copy of
    // `seeded` when given, signs in and loads the store. False, with `error` set, when a step failed.
    bool open(int customers, const QString& seeded = QString())
    {
        std::printf("Starting the local service with --seed-large %d ...\n", customers);
        std::fflush(stdout);
        if (!seeded.isEmpty() && !QFile::copy(seeded, dir_.filePath("bench.db"))) {
            error = QStringLiteral("cannot copy ") + seeded;
            return false;
        }
        // The service prints its address only once the shop is seeded, which takes a while.
        service_.setStandardErrorFile(QProcess::nullDevice());
        service_.start(QString::fromUtf8(testing_support::serviceBinary()),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                        dir_.filePath("bench.db"), QStringLiteral("--seed-large"), QString::number(customers),
                        QStringLiteral("--test-otp"), code(),
                        // A seeded file remembers earlier runs' codes.
                        QStringLiteral("--otp-interval"), QStringLiteral("0"), QStringLiteral("--otp-per-hour"),
                        QStringLiteral("1000")});
        const QRegularExpression ready(
            QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)[\\s\\S]*Large shop: sign in with (\\d{10})"));
        QString output;
        QRegularExpressionMatch started;
        while (!(started = ready.match(output)).hasMatch()) {
            if (!service_.waitForReadyRead(600000)) {
                error = QStringLiteral("the service did not start:\n") + output;
                return false;
            }
            output += QString::fromUtf8(service_.readAllStandardOutput());
        }
        client_ =
            std::make_unique<ApiClient>(started.captured(1), std::make_shared<testing_support::MemorySecureStorage>());
        ApiClient::setInstance(client_.get());
        const QString phone = started.captured(2);
        store = DemoStore::create();
        try {
            auto account = AccountStore::create();
            testing_support::runSync(account->sendOtp(phone));
            testing_support::runSync(account->verify(phone, code(), false));
            account->seed(store);
            testing_support::runSync(store->refresh());
        } catch (...) {
            error = QStringLiteral("a request failed: ") + storeErrorText(std::current_exception());
            return false;
        }
        std::printf("Loaded %lld parties, %lld entries, %lld payments, %lld bills\n",
                    static_cast<long long>(store->parties().size()), static_cast<long long>(store->entries().size()),
                    static_cast<long long>(store->payments().size()), static_cast<long long>(store->bills().size()));
        return true;
    }

    std::shared_ptr<DemoStore> store;
    QString error;

private:
    static QString code() { return QStringLiteral("135790"); }

    QTemporaryDir dir_;
    QProcess service_;
    std::unique_ptr<ApiClient> client_;
};

}  // namespace bench
