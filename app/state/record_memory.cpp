#include "state/record_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void keepRecordMemory()
{
#if defined(M_TOP_PAD)  // glibc's
    // What is kept is also what a new heap starts with, so a heap no longer grows a page at a
    // time either. Every thread's heap keeps as much: at 64 MB the workers' heaps held on to what
    // each save's work there freed, and a large shop grew by megabytes a save.
    mallopt(M_TOP_PAD, 8 << 20);
#endif
#if defined(M_MMAP_THRESHOLD)
    // Setting the pad fixes the size from which a block is mapped on its own at 128 kB, so every
    // list of a large shop's hundred thousand records (1.6 MB) was mapped afresh, faulted in page
    // by page and unmapped when it went: a save copies such lists on the window's thread. Blocks
    // up to 4 MB come from the heaps; the records' larger indexes are still mapped on their own.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}
