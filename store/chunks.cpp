// SPDX-License-Identifier: MIT
#include "store/chunks.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/platform.h"

// AddressSanitizer and valgrind watch the chunks as the allocator that
// ships uses them: a record is open from its take to its give, every other
// byte of a chunk is closed, and a gap behind each record is never opened,
// so that a use past a record's end is caught even where another follows.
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
#if INI_UNDER_ASAN
#  include <sanitizer/asan_interface.h>
#endif

// valgrind's header comes with valgrind (Debian's valgrind package); a build
// without it runs unwatched under valgrind, as with any custom allocator.
#if defined(__has_include)
#  if __has_include(<valgrind/memcheck.h>)
#    include <valgrind/memcheck.h>
#    define INI_WITH_MEMCHECK 1
#  endif
#endif
#ifndef INI_WITH_MEMCHECK
#  define INI_WITH_MEMCHECK 0
#endif

// Whether valgrind's memcheck runs the program: only it answers a request
// for the validity bits of a byte, which other tools (callgrind, counting
// the instructions of the allocator that ships) leave at 0.
static bool ini_detect_memcheck()
{
#if INI_WITH_MEMCHECK
    char probe = 0;
    char bits = 0;
    return VALGRIND_GET_VBITS(&probe, &bits, 1) == 1;
#else
    return false;
#endif
}

// Set as the program starts, before any thread.
static const bool ini_under_valgrind = ini_detect_memcheck();

// The gap behind each record where a checker watches: a multiple of the
// alignment of every record, and wider than the granule AddressSanitizer
// closes (8 bytes).
static const std::size_t INI_CHECKED_GAP = 16;
static const std::size_t ini_gap = INI_UNDER_ASAN != 0 || ini_under_valgrind ? INI_CHECKED_GAP : 0;
static const bool ini_checked = ini_gap != 0;
extern const bool ini_chunks_checked = ini_checked;

bool ini_records_one_by_one = false;

// Chunks grow with the store, from small ones that a small file fills
// without waste to huge-page-sized ones, so that a large store takes few
// page faults. Small stores keep small chunks, since clearing a huge page
// costs more than the faults it spares them.
static const std::size_t INI_FIRST_CHUNK = 16384;
static const std::size_t INI_HUGE_CHUNK = 2u << 20;
// A chunk made for the records a load is expected to take is a multiple of
// this, a page of the system's.
static const std::size_t INI_CHUNK_STEP = 4096;

struct IniChunk {
    IniChunk* next;   // made after this one
    std::size_t size; // of the whole chunk, this header included
    bool huge;
};

// Where records begin in a chunk: aligned as any record must be.
static char* ini_records_of(IniChunk* chunk)
{
    std::size_t header = (sizeof(IniChunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    return reinterpret_cast<char*>(chunk) + header;
}

static char* ini_end_of(IniChunk* chunk) { return reinterpret_cast<char*>(chunk) + chunk->size; }

// The checkers' view, step by step, each called only where a checker
// watches. Valgrind's pool is named by the store's chunks, which never move.

// No record holds these bytes: closed.
static void ini_mark_unused(void* bytes, std::size_t size)
{
#if INI_UNDER_ASAN
    ASAN_POISON_MEMORY_REGION(bytes, size);
#endif
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind) {
        VALGRIND_MAKE_MEM_NOACCESS(bytes, size);
    }
#endif
    static_cast<void>(bytes);
    static_cast<void>(size);
}

static void ini_mark_taken(IniChunks* chunks, IniRecordKind kind, void* record, std::size_t size)
{
    chunks->sizes[kind] = size;
#if INI_UNDER_ASAN
    ASAN_UNPOISON_MEMORY_REGION(record, size);
#endif
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind) {
        VALGRIND_MEMPOOL_ALLOC(chunks, record, size);
    }
#endif
    static_cast<void>(chunks);
    static_cast<void>(record);
    static_cast<void>(size);
}

// A given record keeps the link to the next one ready for its kind: only
// the allocator opens it again, to read the link.
static void ini_mark_given(IniChunks* chunks, IniRecordKind kind, void* record)
{
#if INI_UNDER_ASAN
    ASAN_POISON_MEMORY_REGION(record, chunks->sizes[kind]);
#endif
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind) {
        VALGRIND_MEMPOOL_FREE(chunks, record);
    }
#endif
    static_cast<void>(chunks);
    static_cast<void>(kind);
    static_cast<void>(record);
}

static void ini_open_link(void* record)
{
#if INI_UNDER_ASAN
    ASAN_UNPOISON_MEMORY_REGION(record, sizeof(void*));
#endif
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind) {
        VALGRIND_MAKE_MEM_DEFINED(record, sizeof(void*));
    }
#endif
    static_cast<void>(record);
}

// Every record of the pool ends at once: at a reuse or a release.
static void ini_end_pool(IniChunks* chunks, bool again)
{
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind && chunks->first != nullptr) {
        VALGRIND_DESTROY_MEMPOOL(chunks);
        if (again) {
            VALGRIND_CREATE_MEMPOOL(chunks, 0, 0);
        }
    }
#endif
    static_cast<void>(chunks);
    static_cast<void>(again);
}

// Starts taking records from `chunk`.
static void ini_enter(IniChunks* chunks, IniChunk* chunk)
{
    chunks->current = chunk;
    chunks->next = ini_records_of(chunk);
    chunks->end = ini_end_of(chunk);
}

// The chunk after the current one: the next one kept from an earlier load,
// or a new one.
static bool ini_next_chunk(IniChunks* chunks, std::size_t size)
{
    IniChunk* kept = chunks->current != nullptr ? chunks->current->next : nullptr;
    if (kept != nullptr) {
        ini_enter(chunks, kept);
        return static_cast<std::size_t>(chunks->end - chunks->next) >= size;
    }
    // A store expected to be large has huge chunks from the first, not
    // after 2 MiB of small ones, whose pages cost a fresh process faults.
    // One expected to stay smaller takes a small chunk first, and then one
    // for the records still to come as the first foretells: nearly all its
    // memory in one allocation no larger than what it holds, which the
    // allocator keeps for the next store rather than give it back to the
    // system (as it does with the top of a heap of many smaller ones).
    // The bytes of the records taken: every chunk a load fills before it
    // makes one, less the end of the current one, which the record asked
    // for does not fit, and with that record, whose line is read.
    std::size_t taken =
        chunks->total > 0 ? chunks->total - static_cast<std::size_t>(chunks->end - chunks->next) + size : 0;
    std::size_t ahead = chunks->forecast != nullptr ? chunks->forecast(chunks->forecastContext, taken) : 0;
    bool large = chunks->total >= INI_HUGE_CHUNK || ahead >= INI_HUGE_CHUNK;
    std::size_t chunkSize = large ? INI_HUGE_CHUNK : INI_FIRST_CHUNK;
    if (!large && ahead > 0 && chunks->total > 0) {
        std::size_t wanted = ahead + size + INI_CHUNK_STEP;
        chunkSize = std::max(INI_FIRST_CHUNK, wanted - wanted % INI_CHUNK_STEP);
    }
    while (ahead == 0 && chunkSize < chunks->total / 2 && chunkSize < INI_HUGE_CHUNK) {
        chunkSize *= 2;
    }
    bool huge = chunkSize == INI_HUGE_CHUNK;
    void* memory = huge ? ini_huge_block(chunkSize) : std::malloc(chunkSize);
    if (memory == nullptr) {
        return false;
    }
#if INI_WITH_MEMCHECK
    if (ini_under_valgrind && chunks->first == nullptr) {
        VALGRIND_CREATE_MEMPOOL(chunks, 0, 0);
    }
#endif
    IniChunk* chunk = static_cast<IniChunk*>(memory);
    chunk->next = nullptr;
    chunk->size = chunkSize;
    chunk->huge = huge;
    (chunks->current != nullptr ? chunks->current->next : chunks->first) = chunk;
    chunks->total += chunkSize;
    ini_enter(chunks, chunk);
    if (ini_checked) {
        ini_mark_unused(chunks->next, static_cast<std::size_t>(chunks->end - chunks->next));
    }
    return static_cast<std::size_t>(chunks->end - chunks->next) >= size;
}

void* ini_chunks_take_slow(IniChunks* chunks, IniRecordKind kind, std::size_t size)
{
    if (ini_records_one_by_one) {
        return std::malloc(size);
    }
    void* record = chunks->free[kind];
    if (record != nullptr) {
        if (ini_checked) {
            ini_open_link(record);
        }
        chunks->free[kind] = *static_cast<void**>(record);
    } else {
        // A record with its layout behind it is not a multiple of its own
        // alignment: the next one is placed aligned.
        std::size_t room = (size + ini_gap + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (static_cast<std::size_t>(chunks->end - chunks->next) < room && !ini_next_chunk(chunks, room)) {
            return nullptr;
        }
        record = chunks->next;
        chunks->next += room;
    }
    if (ini_checked) {
        ini_mark_taken(chunks, kind, record, size);
    }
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
    if (ini_checked) {
        ini_mark_given(chunks, kind, record);
    }
}

bool ini_chunks_one_by_one() { return ini_records_one_by_one; }

bool ini_chunks_watched() { return ini_checked; }

void ini_chunks_reuse(IniChunks* chunks)
{
    std::fill(std::begin(chunks->free), std::end(chunks->free), nullptr);
    if (chunks->first == nullptr) {
        return;
    }
    ini_end_pool(chunks, true);
    if (ini_checked) {
        for (IniChunk* chunk = chunks->first; chunk != nullptr; chunk = chunk->next) {
            ini_mark_unused(ini_records_of(chunk), static_cast<std::size_t>(ini_end_of(chunk) - ini_records_of(chunk)));
        }
    }
    ini_enter(chunks, chunks->first);
}

void ini_chunks_move(IniChunks* to, IniChunks* from)
{
#if INI_WITH_MEMCHECK
    // valgrind knows the pool by the address of its chunks' list.
    if (ini_under_valgrind && from->first != nullptr) {
        VALGRIND_MOVE_MEMPOOL(from, to);
    }
#endif
    *to = *from;
    *from = IniChunks{nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}, {}};
}

void ini_chunks_release(IniChunks* chunks)
{
    ini_end_pool(chunks, false);
    IniChunk* chunk = chunks->first;
    while (chunk != nullptr) {
        IniChunk* next = chunk->next;
#if INI_UNDER_ASAN
        ASAN_UNPOISON_MEMORY_REGION(chunk, chunk->size);
#endif
        if (chunk->huge) {
            ini_free_huge_block(chunk, chunk->size);
        } else {
            std::free(chunk);
        }
        chunk = next;
    }
    *chunks = IniChunks{nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}, {}};
}
