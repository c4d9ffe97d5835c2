#pragma once

#include <gtest/gtest.h>

// Under AddressSanitizer (tools/test --sanitize) an allocator of its own runs in glibc's place, so
// a test that measures glibc's heap has nothing of it to measure there and skips itself.
#if defined(__SANITIZE_ADDRESS__)
#define MINTORA_GLIBC_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MINTORA_GLIBC_HEAP_REPLACED 1
#endif
#endif

#if defined(MINTORA_GLIBC_HEAP_REPLACED)
#define SKIP_WHERE_GLIBC_HEAP_IS_REPLACED()                                                                            \
    GTEST_SKIP() << "AddressSanitizer's allocator runs in place of glibc's, whose heap this measures"
#else
#define SKIP_WHERE_GLIBC_HEAP_IS_REPLACED() static_cast<void>(0)
#endif
