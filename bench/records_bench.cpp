// How fast a reload turns the service's list pages into records: 100,000 ledger entries and
// 10,000 parties read from their answers' bytes on one thread, in pages of 100 as the service
// sends them. Run an optimised build for figures that mean something:
//   cmake -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-release
//   --target mintora_bench_records && build-release/bench/mintora_bench_records
#include "state/list_page.h"
#include "state/records.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// A list's answers as the service sends them.
QList<QByteArray> pages(const char* key, const QJsonArray& items)
{
    const qsizetype pageCount = (items.size() + kPageSize - 1) / kPageSize;
    QList<QByteArray> answers;
    for (qsizetype page = 0; page < pageCount; ++page) {
        QJsonArray onPage;
        for (qsizetype i = page * kPageSize; i < std::min(items.size(), (page + 1) * kPageSize); ++i)
            onPage.append(items.at(i));
        const QJsonObject data{{key, onPage},
                               {"pagination", QJsonObject{{"page", page + 1}, {"limit", kPageSize},
                                                          {"total", items.size()}, {"pages", pageCount}}}};
        answers.append(QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact));
    }
    return answers;
}

// Records with the keys a real record carries.
QList<QByteArray> entriesJson()
{
    QJsonArray items;
    for (int i = 0; i < kEntries; ++i) {
        QJsonObject entry{
            {"_id", hexId(1'000'000 + i)},
            {"party", QJsonObject{{"partyId", hexId(i % kParties)}, {"partyType", "customer"}, {"name", "Asha Patil"},
                                  {"phone", "9876543210"}}},
            {"type", i % 3 == 0 ? "credit" : "debit"},
            {"category", i % 10 == 0 ? "itemized" : "simple"},
            {"amount", 100.0 + i % 900},
            {"totalAmount", 118.0 + i % 900},
            {"subtotal", 100.0 + i % 900},
            {"transactionDate", QStringLiteral("2026-%1-%2T10:%3:00.000Z")
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))},
            {"remark", "Groceries for the week"},
            {"paymentMode", "upi"},
            {"createdAt", "2026-01-05T10:00:00.000Z"},
        };
        if (i % 10 == 0) {
            entry["lineItems"] = QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 50}, {"amount", 100}},
                                            QJsonObject{{"name", "Dal"}, {"quantity", 1}, {"rate", 18}, {"amount", 18}}};
        }
        items.append(entry);
    }
    return pages("transactions", items);
}

QList<QByteArray> partiesJson()
{
    QJsonArray items;
    for (int i = 0; i < kParties; ++i) {
        items.append(QJsonObject{
            {"_id", hexId(i)},
            {"name", QStringLiteral("Customer %1").arg(i)},
            {"phone", QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"email", QStringLiteral("customer%1@example.com").arg(i)},
            {"openingBalance", 250.5},
            {"openingBalanceType", "credit"},
            {"address", QJsonObject{{"line1", "Shop 4, Main Road"}, {"city", "Pune"}, {"state", "Maharashtra"},
                                    {"pincode", "411001"}}},
            {"gstin", "27ABCDE1234F1Z5"},
            {"balance", 1200.0 + i},
            {"createdAt", "2025-11-20T08:30:00.000Z"},
        });
    }
    return pages("customers", items);
}

void BM_ReadEntries(benchmark::State& state)
{
    const QList<QByteArray> answers = entriesJson();
    for (auto _ : state) {
        QList<EntryPtr> entries;
        entries.reserve(kEntries);
        for (const QByteArray& answer : answers) {
            readListPage(answer, QLatin1StringView("transactions"), [&](const RecordView& record) {
                entries.append(std::make_shared<LedgerEntry>(readEntry(record)));
            });
        }
        benchmark::DoNotOptimize(entries.data());
        // The store lets go of a replaced shop on a worker thread: not part of reading.
        state.PauseTiming();
        entries.clear();
        state.ResumeTiming();
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(kEntries), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadParties(benchmark::State& state)
{
    const QList<QByteArray> answers = partiesJson();
    for (auto _ : state) {
        QList<PartyPtr> parties;
        parties.reserve(kParties);
        for (const QByteArray& answer : answers) {
            readListPage(answer, QLatin1StringView("customers"), [&](const RecordView& record) {
                parties.append(std::make_shared<Party>(readParty(record, PartyKind::customer)));
            });
        }
        benchmark::DoNotOptimize(parties.data());
        state.PauseTiming();
        parties.clear();
        state.ResumeTiming();
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(kParties), benchmark::Counter::kIsIterationInvariantRate);
}

// Steady state: the first pass also pays for the thread's first touch of the memory the records
// take (and for its shared-value tables), which on a virtual machine can cost more than reading.
// The parties go first, before the entries leave the heap in pieces. Median of five.
BENCHMARK(BM_ReadParties)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1)->Repetitions(5);
BENCHMARK(BM_ReadEntries)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
