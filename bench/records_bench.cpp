// How fast a reload turns the service's list pages into records: 100,000 ledger entries and
// 10,000 parties read from their answers' bytes on one thread, in pages of 100 as the service
// sends them, from the places of the records the window thread's quick look at each page found
// (that look has a benchmark of its own). Run an optimised build for figures that mean something:
//   cmake -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-release
//   --target mintora_bench_records && build-release/bench/mintora_bench_records
// On a virtual machine, a CPU whose core the host shares with other work at that moment reads
// about a third slower, and which CPUs those are changes by the minute: pin a run to one CPU
// (taskset -c N) and compare CPUs to tell that apart from a change of the program's own.
#include "state/list_page.h"
#include "state/record_memory.h"
#include "state/records.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kEntries = 100'000;
constexpr int kParties = 10'000;
constexpr int kPageSize = 100;

QString hexId(int n)
{
    return QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'));
}

// A list's answers as the service sends them, made a page at a time: the Qt objects of all the
// records at once would leave the heap in pieces for the reading that follows.
template <typename MakeRecord>
QList<QByteArray> pages(const char* key, int count, MakeRecord record)
{
    const int pageCount = (count + kPageSize - 1) / kPageSize;
    QList<QByteArray> answers;
    for (int page = 0; page < pageCount; ++page) {
        QJsonArray onPage;
        for (int i = page * kPageSize; i < std::min(count, (page + 1) * kPageSize); ++i)
            onPage.append(record(i));
        const QJsonObject data{
            {key, onPage},
            {"pagination",
             QJsonObject{{"page", page + 1}, {"limit", kPageSize}, {"total", count}, {"pages", pageCount}}}};
        answers.append(QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact));
    }
    return answers;
}

// Records with the keys the service's records carry.
QList<QByteArray> entriesJson()
{
    return pages("transactions", kEntries, [](int i) {
        QJsonObject entry{
            {"_id", hexId(1'000'000 + i)},
            {"party",
             QJsonObject{{"partyId", hexId(i % kParties)},
                         {"partyType", "customer"},
                         {"name", "Asha Patil"},
                         {"phone", "9876543210"}}},
            {"type", i % 3 == 0 ? "credit" : "debit"},
            {"category", i % 10 == 0 ? "itemized" : "simple"},
            {"amount", 100.0 + i % 900},
            {"totalAmount", 118.0 + i % 900},
            {"subtotal", 100.0 + i % 900},
            {"transactionDate",
             QStringLiteral("2026-%1-%2T10:%3:00.000Z")
                 .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'))},
            {"remark", "Groceries for the week"},
            {"paymentMode", "upi"},
            {"referenceNo", ""},
            {"attachments", QJsonArray()},
            {"lineItems", QJsonArray()},
            {"createdAt", "2026-01-05T10:00:00.000Z"},
            {"updatedAt", "2026-01-05T10:00:00.000Z"},
        };
        if (i % 10 == 0) {
            entry["lineItems"] =
                QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 50}, {"amount", 100}},
                           QJsonObject{{"name", "Dal"}, {"quantity", 1}, {"rate", 18}, {"amount", 18}}};
        }
        return entry;
    });
}

QList<QByteArray> partiesJson()
{
    return pages("customers", kParties, [](int i) {
        return QJsonObject{
            {"_id", hexId(i)},
            {"name", QStringLiteral("Customer %1").arg(i)},
            {"phone", QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"email", QStringLiteral("customer%1@example.com").arg(i)},
            {"openingBalance", 250.5},
            {"openingBalanceType", "credit"},
            {"address",
             QJsonObject{
                 {"line1", "Shop 4, Main Road"}, {"city", "Pune"}, {"state", "Maharashtra"}, {"pincode", "411001"}}},
            {"gstin", "27ABCDE1234F1Z5"},
            {"balance", 1200.0 + i},
            {"createdAt", "2025-11-20T08:30:00.000Z"},
        };
    });
}

// The reading runs on one kept thread, as a reload's does: its own heap, apart from the one the
// answers were made on and kept between passes as a reload keeps it, and its parsers and shared
// values kept from one pass to the next.
QThreadPool& readerThread()
{
    static QThreadPool* const pool = [] {
        keepRecordMemory();  // as the record thread does
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return *pool;
}

// A list's pages with the places of their records, as the window thread's quick look finds them.
struct Answers {
    QList<QByteArray> pages;
    std::vector<std::vector<RecordPlace>> places;
};

Answers lookedAt(QList<QByteArray> pages, QLatin1StringView key)
{
    Answers answers{std::move(pages), {}};
    for (const QByteArray& page : answers.pages)
        readListPageInfo(page, key, &answers.places.emplace_back());
    return answers;
}

// Reads every record of `answers` with `read` on the reader thread, timed; lets go of them there
// untimed (the store lets go of a replaced shop on the record thread too, after the reading).
template <typename Record, typename Read>
void readAll(benchmark::State& state, const Answers& answers, qsizetype count, Read read)
{
    for (auto _ : state) {
        // Started and awaited without QFuture: its wait would run the task on this thread instead.
        QSemaphore done;
        bool allRead = false;
        readerThread().start([&] {
            QList<std::shared_ptr<Record>> records;
            records.reserve(count);
            for (qsizetype page = 0; page < answers.pages.size(); ++page) {
                readListRecords(answers.pages[page], answers.places[size_t(page)], [&](const RecordView& record) {
                    records.append(std::make_shared<Record>(read(record)));
                });
            }
            allRead = records.size() == count;
            benchmark::DoNotOptimize(records.data());
            state.PauseTiming();
            records.clear();
            state.ResumeTiming();
            done.release();
        });
        done.acquire();
        if (!allRead) {
            state.SkipWithError("records were lost");
            break;
        }
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

// The window thread's quick look at every page of entries: whether it is readable, its counts and
// where its records are written.
void BM_LookAtEntryPages(benchmark::State& state)
{
    const QList<QByteArray> pages = entriesJson();
    std::vector<RecordPlace> places;
    for (auto _ : state) {
        for (const QByteArray& page : pages)
            benchmark::DoNotOptimize(readListPageInfo(page, QLatin1StringView("transactions"), &places).count);
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(kEntries), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadEntries(benchmark::State& state)
{
    readAll<LedgerEntry>(state, lookedAt(entriesJson(), QLatin1StringView("transactions")), kEntries,
                         [](const RecordView& record) { return readEntry(record); });
}

void BM_ReadParties(benchmark::State& state)
{
    readAll<Party>(state, lookedAt(partiesJson(), QLatin1StringView("customers")), kParties,
                   [](const RecordView& record) { return readParty(record, PartyKind::customer); });
}

// Steady state: the first pass also pays for the thread's first touch of the memory the records
// take (and for its shared-value tables), which on a virtual machine can cost more than reading.
// Wall time, as the reading runs on the reader thread. Median of five.
BENCHMARK(BM_ReadParties)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ReadEntries)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LookAtEntryPages)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
