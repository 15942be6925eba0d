// SPDX-License-Identifier: MIT
// The heap bytes in use, counted by this program's own malloc and free,
// which every contender's allocations go through.
#ifndef INIFILE_BENCH_HEAP_H
#define INIFILE_BENCH_HEAP_H

#include <cstddef>

// Starts a new peak from what is in use now.
void bench_heap_mark();
// The most bytes in use since the mark, beyond what was in use at it.
std::size_t bench_heap_peak();
// The bytes in use now, beyond what was in use at the mark.
std::size_t bench_heap_in_use();

#endif
