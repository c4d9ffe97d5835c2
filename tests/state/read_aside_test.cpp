#include "state/read_aside.h"

#include "core/large_shop.h"
#include "state/demo_store.h"
#include "support/detached_tasks.h"
#include "support/held_workers.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

using testing_support::HeldWorkers;
using testing_support::spinUntil;

// Where a read ran and where its result was let go of.
struct Trace {
    std::atomic<QThread*> readOn{nullptr};
    std::atomic<QThread*> goneOn{nullptr};
};

// A result that notes the thread its last holder let it go on.
struct Probe {
    explicit Probe(std::shared_ptr<Trace> trace) : trace(std::move(trace)) {}
    ~Probe() { trace->goneOn = QThread::currentThread(); }
    std::shared_ptr<Trace> trace;
};

struct Figures {
    int content = 0;
    std::shared_ptr<Probe> probe;
};

QThread* windowThread()
{
    return QCoreApplication::instance()->thread();
}

class ReadAsideTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(testing_support::detachedTasksEnd()); }

    // Asks for a read that gives the store's content generation as it was asked, traced by a
    // trace of its own.
    std::optional<Figures> ask(ReadAside& reads)
    {
        auto trace = std::make_shared<Trace>();
        traces.push_back(trace);
        const int content = int(store->contentGeneration());
        return reads.read(
            "test figures",
            [trace, content] {
                trace->readOn = QThread::currentThread();
                return Figures{content, std::make_shared<Probe>(trace)};
            },
            [this](Figures figures) { taken.push_back(figures.content); });
    }

    // Whether the trace's result was let go of, off the window's thread.
    static bool goneAside(const Trace& trace)
    {
        if (!spinUntil([&] { return trace.goneOn != nullptr; }))
            return false;
        return trace.goneOn != windowThread();
    }

    std::shared_ptr<DemoStore> store = DemoStore::create();
    std::vector<std::shared_ptr<Trace>> traces;
    std::vector<int> taken;
};

TEST_F(ReadAsideTest, BelowTheMarkTheReadRunsHereAndItsResultIsReturned)
{
    ReadAside reads(store, QStringLiteral("test"));
    store->notifyListeners();
    const std::optional<Figures> figures = ask(reads);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->content, 1);
    EXPECT_EQ(traces[0]->readOn, windowThread());
    EXPECT_EQ(detachedTasksRunning(), 0) << "nothing was started on the side";
    EXPECT_TRUE(taken.empty()) << "a result returned is not handed over a second time";
}

TEST_F(ReadAsideTest, AboveTheMarkTheReadRunsOnAWorkerAndTheResultIsHandedOver)
{
    const large_shop::ReadsAsideFrom everyShop(0);
    ReadAside reads(store, QStringLiteral("test"));
    EXPECT_FALSE(ask(reads));
    ASSERT_TRUE(spinUntil([&] { return !taken.empty(); }));
    EXPECT_EQ(taken, std::vector<int>{0});
    EXPECT_NE(traces[0]->readOn, nullptr);
    EXPECT_NE(traces[0]->readOn, windowThread());
}

// Each stale result is dropped without reaching the reader, and let go of on a worker.
TEST_F(ReadAsideTest, AStaleResultIsDroppedAndLetGoOfOnAWorker)
{
    const large_shop::ReadsAsideFrom everyShop(0);
    ReadAside reads(store, QStringLiteral("test"));

    // Asked again while the first is read: only the second comes.
    {
        HeldWorkers held;
        ask(reads);
        ask(reads);
        held.release();
        ASSERT_TRUE(spinUntil([&] { return !taken.empty(); }));
        ASSERT_TRUE(testing_support::detachedTasksEnd());
        EXPECT_EQ(taken, std::vector<int>{0});
        EXPECT_TRUE(goneAside(*traces[0]));
    }

    // The content changed while it was read, and nobody asked for the new one: none comes.
    {
        HeldWorkers held;
        ask(reads);
        store->notifyListeners();
        held.release();
        EXPECT_TRUE(goneAside(*traces[2]));
        ASSERT_TRUE(testing_support::detachedTasksEnd());
        EXPECT_EQ(taken, std::vector<int>{0});
    }

    // A read made here (the shop fell below the mark) overtakes the one on a worker.
    {
        HeldWorkers held;
        ask(reads);
        {
            const large_shop::ReadsAsideFrom noShop(1);
            EXPECT_TRUE(ask(reads));
        }
        held.release();
        EXPECT_TRUE(goneAside(*traces[3]));
        ASSERT_TRUE(testing_support::detachedTasksEnd());
        EXPECT_EQ(taken, std::vector<int>{0});
    }
}

TEST_F(ReadAsideTest, AResultForAReaderThatIsGoneIsLetGoOfOnAWorker)
{
    const large_shop::ReadsAsideFrom everyShop(0);
    auto screen = std::make_unique<QObject>();
    auto* reads = new ReadAside(store, QStringLiteral("test"), screen.get());
    HeldWorkers held;
    ask(*reads);
    screen.reset();
    held.release();
    EXPECT_TRUE(goneAside(*traces[0]));
    ASSERT_TRUE(testing_support::detachedTasksEnd());
    EXPECT_TRUE(taken.empty());
}

}  // namespace
