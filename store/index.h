// SPDX-License-Identifier: MIT
// The index of one list of records (a store's sections, or a section's
// entries): an open-addressing hash table of the records, built once the
// list is long enough for a walk to cost more than a probe. It gives exactly
// what a walk from the head would: the last record of a name, which is the
// only one but in a store read with options, whose lists may repeat a key,
// and the first of a section name that a store's blocks repeat.
#ifndef INIFILE_STORE_INDEX_H
#define INIFILE_STORE_INDEX_H

#include <cstdint>

#include "store/text.h"

// A list shorter than this is walked: a walk of a few records costs less
// than a table, and most sections of most files are that short.
#define INI_INDEX_FROM 8

struct IniSlot {
    std::uint32_t hash;
    void* record; // null: an empty slot
};

// How many records it holds is the list's own count.
struct IniIndex {
    IniSlot* slots;     // null while the list is walked
    std::uint32_t mask; // slots - 1; the number of slots is a power of two
};

// The whole name: a store read with INI_READ_LONG_TEXTS may hold names and
// keys longer than their fields.
inline const char* ini_record_name(const IniSection* section) { return ini_section_name(section); }
inline const char* ini_record_name(const IniEntry* entry) { return ini_entry_key(entry); }

// The tables a store's indexes gave back, kept for its next ones, by size:
// a store reloaded takes its tables from here and allocates none. Freed,
// they would go back to the system at each load and be faulted in again.
struct IniTables {
    IniSlot* free[32]; // by log2 of the slots; each links to the next by its first slot
};

// A table of `slots` empty slots (a power of two), kept or new, or null
// when it cannot be allocated.
IniSlot* ini_index_table(IniTables* tables, std::uint32_t slots);

// Gives the table back to `tables`; the index is then empty and walked again.
void ini_index_drop(IniIndex* index, IniTables* tables);

// Empties the index, keeping its table for the same list's next records.
void ini_index_clear(IniIndex* index);

// Frees every table kept.
void ini_tables_release(IniTables* tables);

// Puts `record` into a table that has room for it.
void ini_index_put(IniSlot* slots, std::uint32_t mask, void* record, std::uint32_t hash);

// Takes `record` out of the index, which holds it; no-op while walked.
void ini_index_forget(IniIndex* index, const void* record, std::uint32_t hash);

// Puts `record` in the slot of `earlier`, a record of the same name that
// the index holds; no-op while walked.
void ini_index_replace(const IniIndex& index, const void* earlier, void* record, std::uint32_t hash);

// The slot of the table that holds the record named `name`, or the empty
// slot where it would go; `anyCase` as the hash was made.
// Inline by request, since every add probes.
template <typename Record>
inline IniSlot* ini_index_probe(const IniIndex& index, IniSpan name, std::uint32_t hash, bool anyCase)
{
    for (std::uint32_t i = hash & index.mask;; i = (i + 1) & index.mask) {
        IniSlot* slot = &index.slots[i];
        if (slot->record == nullptr ||
            (slot->hash == hash && ini_field_is(ini_record_name(static_cast<Record*>(slot->record)), name, anyCase))) {
            return slot;
        }
    }
}

// The name of a record of a store read by the strict format: whole in its
// field, which a walk compares without asking for its long text.
inline const char* ini_record_field(const IniSection* section) { return section->name; }
inline const char* ini_record_field(const IniEntry* entry) { return entry->key; }

// The record of the list starting at `first` whose name is `name`, or null;
// `anyCase` as the hash was made. With `repeats` the list may hold a name
// more than once, and the last is found. `Plain`: a strict store's list.
template <typename Record, bool Plain = false>
Record* ini_index_find(const IniIndex& index, Record* first, IniSpan name, std::uint32_t hash, bool anyCase,
                       bool repeats = false)
{
    if (index.slots == nullptr) {
        Record* found = nullptr;
        for (Record* record = first; record != nullptr; record = record->next) {
            if (ini_field_is(Plain ? ini_record_field(record) : ini_record_name(record), name, anyCase)) {
                found = record;
                if (!repeats) {
                    break;
                }
            }
        }
        return found;
    }
    return static_cast<Record*>(ini_index_probe<Record>(index, name, hash, anyCase)->record);
}

// Moves every record of the index into `slots`, a table of `size` empty
// slots with room for them, which the index then has; its old table goes
// back to `tables`, or with `freed` to the allocator: a table outgrown is
// seldom needed again, and keeping it would make a long list's store larger.
void ini_index_move(IniIndex* index, IniTables* tables, IniSlot* slots, std::uint32_t size, bool freed);

// Gives the index of a list of `count` records the smallest table that
// leaves room for one more, if its table is larger, or none for a list
// shorter than INI_INDEX_FROM; the table's slots after, or 0 for a list
// walked. Where no smaller table can be had, the index keeps its own.
std::uint32_t ini_index_fit(IniIndex* index, IniTables* tables, int count);

template <typename Record>
bool ini_index_grow(IniIndex* index, IniTables* tables, Record* first, std::uint32_t wanted, bool anyCase, bool repeats,
                    std::uint32_t atLeast, std::uint32_t expected);

// Makes room for one more record in the index of a list of `count` records
// starting at `first`: builds the table once the list reaches
// INI_INDEX_FROM, or from its first record with `atLeast` slots or more (a
// power of two; 0 for none), and doubles it before it is three quarters
// full, or, where the list is `expected` to reach that many records (0:
// nothing expected), makes it large enough for them at once. False when a
// table cannot be allocated; the index is then as it was. Tables come from
// and go back to `tables`. `repeats` as for ini_index_find.
template <typename Record>
inline bool ini_index_reserve(IniIndex* index, IniTables* tables, Record* first, int count, bool anyCase,
                              bool repeats = false, std::uint32_t atLeast = 0, std::uint32_t expected = 0)
{
    // The check that finds room is inline, since almost every add makes it.
    std::uint32_t wanted = static_cast<std::uint32_t>(count) + 1;
    // A list given `atLeast` has a table from its first record, so that no
    // name is hashed twice.
    if (index->slots == nullptr ? wanted < INI_INDEX_FROM && atLeast == 0 : wanted * 4 <= (index->mask + 1) * 3) {
        return true;
    }
    return ini_index_grow(index, tables, first, wanted, anyCase, repeats, atLeast, expected);
}

// The rest of ini_index_reserve: builds or doubles the table for `wanted` records.
template <typename Record>
bool ini_index_grow(IniIndex* index, IniTables* tables, Record* first, std::uint32_t wanted, bool anyCase, bool repeats,
                    std::uint32_t atLeast, std::uint32_t expected)
{
    std::uint32_t size = index->slots == nullptr && atLeast > 32 ? atLeast : 32;
    while (wanted * 2 > size || static_cast<std::uint64_t>(expected) * 4 > static_cast<std::uint64_t>(size) * 3) {
        size *= 2;
    }
    IniSlot* slots = ini_index_table(tables, size);
    if (slots == nullptr) {
        return false;
    }
    if (index->slots != nullptr) {
        ini_index_move(index, tables, slots, size, true);
        return true;
    }
    for (Record* record = first; record != nullptr; record = record->next) {
        IniSpan name = ini_whole_span(ini_record_name(record));
        std::uint32_t hash = ini_hash(name, anyCase);
        // A later record of a name takes the earlier one's slot with
        // `repeats`; else the first keeps it (a store's sections of one name).
        Record* earlier = ini_index_find(IniIndex{slots, size - 1}, first, name, hash, anyCase);
        if (earlier == nullptr) {
            ini_index_put(slots, size - 1, record, hash);
        } else if (repeats) {
            ini_index_replace(IniIndex{slots, size - 1}, earlier, record, hash);
        }
    }
    index->slots = slots;
    index->mask = size - 1;
    return true;
}

// Adds a new record to the index after `ini_index_reserve` made room.
inline void ini_index_add(IniIndex* index, void* record, std::uint32_t hash)
{
    if (index->slots != nullptr) {
        ini_index_put(index->slots, index->mask, record, hash);
    }
}

#endif
