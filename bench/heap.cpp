// SPDX-License-Identifier: MIT
#include "bench/heap.h"

#include <malloc.h>

// glibc's own allocator, under the names it gives it for this purpose.
extern "C" void* __libc_malloc(std::size_t size);                          // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);       // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_realloc(void* p, std::size_t size);                // NOLINT(bugprone-reserved-identifier)
extern "C" void __libc_free(void* p);                                      // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size); // NOLINT(bugprone-reserved-identifier)

namespace {
std::size_t inUse = 0;
std::size_t atMark = 0;
std::size_t peak = 0;

// Counts the block's usable size, not the size asked for, so that uncount can take off the same
// figure from the pointer alone. A failed allocation adds nothing.
void* counted(void* p)
{
    if (p != nullptr) {
        inUse += malloc_usable_size(p);
        if (inUse > peak) {
            peak = inUse;
        }
    }
    return p;
}

void uncount(void* p)
{
    if (p != nullptr) {
        inUse -= malloc_usable_size(p);
    }
}
} // namespace

extern "C" void* malloc(std::size_t size) { return counted(__libc_malloc(size)); }
extern "C" void* calloc(std::size_t count, std::size_t size) { return counted(__libc_calloc(count, size)); }
extern "C" void* realloc(void* p, std::size_t size)
{
    // Before the call, because the old block may be gone after it and its size could no longer be
    // read.
    uncount(p);
    return counted(__libc_realloc(p, size));
}
extern "C" int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    *p = counted(__libc_memalign(alignment, size));
    return *p != nullptr ? 0 : 12; // ENOMEM
}
extern "C" void free(void* p)
{
    // The size has to be read while the block still belongs to the program.
    uncount(p);
    __libc_free(p);
}

void bench_heap_mark()
{
    // The peak restarts at the current use, not at zero: with 1000 bytes in use here and a later
    // high of 1500, bench_heap_peak gives 500.
    atMark = inUse;
    peak = inUse;
}

std::size_t bench_heap_peak() { return peak - atMark; }

std::size_t bench_heap_in_use() { return inUse - atMark; }
