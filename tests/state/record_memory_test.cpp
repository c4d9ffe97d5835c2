#include "state/record_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// A reload lets go of the shop it replaced on the record thread: the memory stays with the
// allocator for the next reload instead of going back to the system.
TEST(RecordMemory, AThreadKeepsTheMemoryItsRecordsGaveBack)
{
#if defined(M_TOP_PAD)
    keepRecordMemory();
    size_t held = 0;
    size_t heldAfter = 0;
    std::thread([&] {
        std::vector<void*> blocks(8 * 1024);
        for (void*& block : blocks)
            block = std::malloc(2048);  // 16 MB in blocks of a record's size
        held = mallinfo2().arena;
        for (void* block : blocks)
            std::free(block);
        heldAfter = mallinfo2().arena;
    }).join();
    EXPECT_GE(heldAfter + (size_t(1) << 20), held);  // at most 1 MB given back
#else
    GTEST_SKIP() << "only glibc's allocator is told to keep memory";
#endif
}

}  // namespace
