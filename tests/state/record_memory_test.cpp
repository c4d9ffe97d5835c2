#include "state/record_memory.h"

#include "support/glibc_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// A reload lets go of the shop it replaced on the record thread: up to 8 MB stays with the
// allocator for the next reload instead of going back to the system, and what is freed beyond
// that goes back, so a worker's heap does not hold on to all a large piece of work used.
TEST(RecordMemory, AThreadKeepsUpTo8MBOfTheMemoryItsRecordsGaveBack)
{
    SKIP_WHERE_GLIBC_HEAP_IS_REPLACED();
#if defined(M_TOP_PAD)
    keepRecordMemory();
    const auto allocateAndFree = [](size_t megabytes) {
        struct Held {
            size_t before, during, after;
        } held{};
        std::thread([&] {
            held.before = mallinfo2().arena;
            std::vector<void*> blocks(megabytes * 512);
            for (void*& block : blocks)
                block = std::malloc(2048);  // blocks of a record's size
            held.during = mallinfo2().arena;
            for (void* block : blocks)
                std::free(block);
            held.after = mallinfo2().arena;
        }).join();
        return held;
    };
    const size_t mb = size_t(1) << 20;
    const auto few = allocateAndFree(6);
    EXPECT_GE(few.after + mb, few.during);  // at most 1 MB given back
    const auto many = allocateAndFree(48);
    EXPECT_GE(many.during, many.before + 40 * mb);
    EXPECT_LE(many.after, many.before + 9 * mb);  // all but the 8 MB kept given back
#else
    GTEST_SKIP() << "only glibc's allocator is told to keep memory";
#endif
}

}  // namespace
