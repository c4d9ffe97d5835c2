#include "core/free_memory.h"
#include "core/let_go_aside.h"

#include "support/glibc_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

#if defined(M_TOP_PAD) && defined(__linux__)
size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

constexpr size_t kMb = size_t(1) << 20;

// 48 MB in blocks of a record's size, the last of them kept apart: freed, the others lie below
// it, not at the heap's top, where the allocator would give them back by itself.
struct Records {
    Records() : blocks(48 * 512)
    {
        for (void*& block : blocks)
            block = std::malloc(2048);
        last = blocks.back();
        blocks.pop_back();
    }
    ~Records()
    {
        for (void* block : blocks)
            std::free(block);
    }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    std::vector<void*> blocks;
    void* last = nullptr;
};
#endif

// What a reload needed beside the records lies freed between them once it is done; left there,
// a large shop's first save kept megabytes more than a small shop's for good.
TEST(FreeMemory, ThePagesFreeBetweenBlocksGoBackToTheSystem)
{
    SKIP_WHERE_GLIBC_HEAP_IS_REPLACED();
#if defined(M_TOP_PAD) && defined(__linux__)
    const size_t start = residentBytes();
    void* last = nullptr;
    std::thread([&] {
        Records records;
        last = records.last;
    }).join();
    const size_t held = residentBytes();
    EXPECT_GE(held, start + 40 * kMb);
    giveBackFreeMemory();
    EXPECT_LE(residentBytes() + 40 * kMb, held);
    std::free(last);
#else
    GTEST_SKIP() << "only glibc's allocator is told to give memory back";
#endif
}

// A screen's last index of a large shop, let go of aside after a save, left its pages with the
// program until the next save: memory after one save and after another differed by tens of MB.
TEST(FreeMemory, WhatIsLetGoOfAsideGivesItsPagesBack)
{
    SKIP_WHERE_GLIBC_HEAP_IS_REPLACED();
#if defined(M_TOP_PAD) && defined(__linux__)
    auto records = std::make_shared<Records>();
    void* last = records->last;
    const size_t held = residentBytes();
    letGoAside(std::move(records));
    workerPool()->waitForDone();
    waitForGivingBack();
    EXPECT_LE(residentBytes() + 40 * kMb, held);
    std::free(last);
#else
    GTEST_SKIP() << "only glibc's allocator is told to give memory back";
#endif
}

// A save lets go of several large things one after another (the shop it replaced, the screens'
// last indexes): one pass gives their pages back once the asks stop, instead of a pass each, which
// ran side by side and held the window thread's heap through its busiest turns.
TEST(FreeMemory, AsksMadeTogetherAreGivenBackByOnePassAfterThem)
{
    waitForGivingBack();
    const quint64 before = givingBackPasses();
    for (int ask = 0; ask < 50; ++ask)
        giveBackFreeMemorySoon();
    waitForGivingBack();
    // One pass; two or three only if this thread was held up for a settling time between asks.
    EXPECT_GE(givingBackPasses() - before, 1u);
    EXPECT_LE(givingBackPasses() - before, 3u);
}

}  // namespace
