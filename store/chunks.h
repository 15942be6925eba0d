// SPDX-License-Identifier: MIT
// Where a store's records live: taken from chunks that the store owns,
// several records to one allocation, kept for the store's next load and
// released all at once with the store, instead of one allocation and one
// free a record.
#ifndef INIFILE_STORE_CHUNKS_H
#define INIFILE_STORE_CHUNKS_H

#include <cstddef>

// The kinds of record, each of its own size, each with its own list of
// records removed and ready for reuse.
// A store read with options gives each record its layout right behind it.
enum IniRecordKind {
    INI_SECTION_RECORD,
    INI_ENTRY_RECORD,
    INI_SECTION_WITH_LAYOUT,
    INI_ENTRY_WITH_LAYOUT,
    INI_RECORD_KINDS
};

struct IniChunk;

// The bytes that the records of the load under way are expected to take
// beyond the `taken` bytes of those made so far (0 before the first), or 0
// where nothing tells.
using IniChunkForecast = std::size_t (*)(const void* context, std::size_t taken);

struct IniChunks {
    IniChunk* first;   // the chunks in the order they were made
    IniChunk* current; // the one records are taken from now
    char* next;        // where the next record goes in the current chunk
    char* end;         // the end of the current chunk
    std::size_t total; // bytes of all chunks, to choose the next one's size
    // The forecast of the load under way (ini_chunks_expect), or null.
    IniChunkForecast forecast;
    const void* forecastContext;
    void* free[INI_RECORD_KINDS];
    std::size_t sizes[INI_RECORD_KINDS]; // of each kind, kept where a checker watches
};

// Whether a checker watches the chunks (below), or the tests take each
// record apart (ini_records_one_by_one): then every take goes the long way.
extern const bool ini_chunks_checked;
extern bool ini_records_one_by_one;

// The rest of ini_chunks_take: a record given back, a new chunk, or a
// record watched or of its own.
void* ini_chunks_take_slow(IniChunks* chunks, IniRecordKind kind, std::size_t size);

// A record of `kind`, `size` bytes (the same for every record of a kind),
// or null when no memory can be had.
inline void* ini_chunks_take(IniChunks* chunks, IniRecordKind kind, std::size_t size)
{
    // Nearly every record of a load is the next bytes of the current chunk,
    // so it is taken here in line, without a call.
    std::size_t room = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (chunks->free[kind] == nullptr && !ini_chunks_checked && !ini_records_one_by_one &&
        static_cast<std::size_t>(chunks->end - chunks->next) >= room) {
        void* record = chunks->next;
        chunks->next += room;
        return record;
    }
    return ini_chunks_take_slow(chunks, kind, size);
}

// The records of the load under way take what `forecast` tells, asked
// with `context` as each new chunk is made (null: nothing is expected), so
// that a fresh store asks the system for memory in proportion to what it
// keeps: a chunk made for them is sized for the records still to come.
inline void ini_chunks_expect(IniChunks* chunks, IniChunkForecast forecast, const void* context)
{
    chunks->forecast = forecast;
    chunks->forecastContext = context;
}

// Gives a removed record back, for a later record of its kind.
void ini_chunks_give(IniChunks* chunks, IniRecordKind kind, void* record);

// Whether the records must still be freed one by one before
// ini_chunks_release: where each is its own allocation (below).
bool ini_chunks_one_by_one();

// Ends every record taken, keeping the chunks: the next records are taken
// from them again, from the first on, so that a store loaded anew takes no
// fresh memory until it outgrows the chunks it has.
void ini_chunks_reuse(IniChunks* chunks);

// Hands every chunk of `from`, whose records are ended (ini_chunks_reuse),
// to `to`, which has none; `from` then has none.
void ini_chunks_move(IniChunks* to, IniChunks* from);

// Frees every chunk, and with them every record taken; then the chunks are
// empty and may be taken from again.
void ini_chunks_release(IniChunks* chunks);

// Whether AddressSanitizer or valgrind's memcheck watches the chunks: then
// every byte no record holds is closed to the program, a gap behind each
// record included.
bool ini_chunks_watched();

// Tests of the allocator's failures count allocations a record at a time:
// they set ini_records_one_by_one (above), and every record is then an
// allocation of its own. Read once per record.

#endif
