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
}
