#include "state/record_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void keepRecordMemory()
{
#if defined(M_TOP_PAD)  // glibc's
    // A thread's heap is at most 64 MB: what is kept is also what a new heap starts with, so a
    // heap no longer grows a page at a time either.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
#if defined(M_MMAP_THRESHOLD)
    // Setting the pad fixes the size from which a block is mapped on its own at 128 kB, so every
    // list of a large shop's hundred thousand records (1.6 MB) was mapped afresh, faulted in page
    // by page and unmapped when it went: a save copies such lists on the window's thread. Blocks
    // up to 4 MB come from the heaps; the records' larger indexes are still mapped on their own.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}
