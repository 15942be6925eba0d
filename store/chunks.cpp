// SPDX-License-Identifier: MIT
#include "store/chunks.h"

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

#if defined(__has_include)
#  if __has_include(<valgrind/valgrind.h>)
#    include <valgrind/valgrind.h>
#    define INI_UNDER_VALGRIND() RUNNING_ON_VALGRIND
#  endif
#endif
#ifndef INI_UNDER_VALGRIND
#  define INI_UNDER_VALGRIND() 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#  define INI_UNDER_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define INI_UNDER_ASAN 1
#  endif
#endif
#ifndef INI_UNDER_ASAN
#  define INI_UNDER_ASAN 0
#endif

static bool ini_detect_checkers() { return INI_UNDER_ASAN != 0 || INI_UNDER_VALGRIND() != 0; }

// Set as the program starts, before any thread.
bool ini_records_one_by_one = ini_detect_checkers();

// Chunks grow with the store, from small ones that a small file fills
// without waste to huge-page-sized ones for a large store: a store of
// 40 MiB then costs 20 page faults instead of 10,000. Small stores keep
// small chunks, since clearing a huge page costs more than the faults it
// spares them.
static const std::size_t INI_FIRST_CHUNK = 16384;
static const std::size_t INI_HUGE_CHUNK = 2u << 20;

struct IniChunk {
    IniChunk* next;
    std::size_t size; // of the whole chunk, this header included
    bool huge;
};

// Where records begin in a chunk: aligned as any record must be.
static char* ini_records_of(IniChunk* chunk)
{
    std::size_t header = (sizeof(IniChunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    return reinterpret_cast<char*>(chunk) + header;
}

static bool ini_new_chunk(IniChunks* chunks, std::size_t size)
{
    std::size_t chunkSize = chunks->total < INI_HUGE_CHUNK ? INI_FIRST_CHUNK : INI_HUGE_CHUNK;
    while (chunkSize < chunks->total / 2 && chunkSize < INI_HUGE_CHUNK) {
        chunkSize *= 2;
    }
    bool huge = chunkSize == INI_HUGE_CHUNK;
    void* memory = huge ? ini_huge_block(chunkSize) : std::malloc(chunkSize);
    if (memory == nullptr) {
        return false;
    }
    IniChunk* chunk = static_cast<IniChunk*>(memory);
    chunk->next = chunks->first;
    chunk->size = chunkSize;
    chunk->huge = huge;
    chunks->first = chunk;
    chunks->next = ini_records_of(chunk);
    chunks->end = reinterpret_cast<char*>(chunk) + chunkSize;
    chunks->total += chunkSize;
    return static_cast<std::size_t>(chunks->end - chunks->next) >= size;
}

void* ini_chunks_take(IniChunks* chunks, IniRecordKind kind, std::size_t size)
{
    if (ini_records_one_by_one) {
        return std::malloc(size);
    }
    if (void* reused = chunks->free[kind]) {
        chunks->free[kind] = *static_cast<void**>(reused);
        return reused;
    }
    // Every record size is a multiple of the alignment of a pointer.
    if (static_cast<std::size_t>(chunks->end - chunks->next) < size && !ini_new_chunk(chunks, size)) {
        return nullptr;
    }
    void* record = chunks->next;
    chunks->next += size;
    return record;
}

void ini_chunks_give(IniChunks* chunks, IniRecordKind kind, void* record)
{
    if (ini_records_one_by_one) {
        std::free(record);
        return;
    }
    *static_cast<void**>(record) = chunks->free[kind];
    chunks->free[kind] = record;
}

bool ini_chunks_one_by_one() { return ini_records_one_by_one; }

void ini_chunks_release(IniChunks* chunks)
{
    IniChunk* chunk = chunks->first;
    while (chunk != nullptr) {
        IniChunk* next = chunk->next;
        if (chunk->huge) {
            ini_free_huge_block(chunk, chunk->size);
        } else {
            std::free(chunk);
        }
        chunk = next;
    }
    *chunks = IniChunks{nullptr, nullptr, nullptr, 0, {}};
}
