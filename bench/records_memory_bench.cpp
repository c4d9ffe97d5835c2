// How much memory one large shop's records hold: the local service with 10,000 customers and
// 100,000 ledger entries (--seed-large), loaded by the application's own client and store. Prints
// the heap in use and the resident memory before the load, after it and after a second reload
// (which holds the old shop until the swap), in MB. Not a test: a person runs it and reads it.
//   cmake --build build --target mintora_bench_records_memory && build/bench/mintora_bench_records_memory
// Options: --customers N (default 10000), --data FILE (see large_shop.h).
#include "large_shop.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1e3;
    }
    return 0;
}

void print(const char* when)
{
    std::printf("%-34s heap in use %7.1f MB, resident %7.1f MB, peak %7.1f MB\n", when, bench::heapInUseMb(),
                statusMb("VmRSS"), statusMb("VmHWM"));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchSizes sizes = bench::readSizes(app);
    bench::LargeShop shop;
    print("Before the load:");
    if (!shop.open(sizes.customers, sizes.data)) {
        std::fputs(qPrintable(QStringLiteral("records memory bench: ") + shop.error + QLatin1Char('\n')), stderr);
        return 1;
    }
    print("After the load:");
    try {
        testing_support::runSync(shop.store->refresh());
    } catch (...) {
        std::fputs("records memory bench: the reload failed\n", stderr);
        return 1;
    }
    print("After a second reload:");
    // The replaced shop is let go of on the store's record thread, a moment later.
    QThread::msleep(2000);
    print("Two seconds later:");
    return 0;
}
