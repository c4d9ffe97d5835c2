#include "core/free_memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void giveBackFreeMemory()
{
#if defined(M_TOP_PAD)  // glibc's
    malloc_trim(1 << 20);
#endif
}
