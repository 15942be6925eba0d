// SPDX-License-Identifier: MIT
// The index of one list of records (a store's sections, or a section's
// entries): an open-addressing hash table of the records, built once the
// list is long enough for a walk to cost more than a probe. It gives exactly
// what a walk from the head would: the last record of a name, which is the
// only one but in a store read with options, whose lists may repeat a key.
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

// A table of `slots` empty slots (a power of two), or null when it cannot be
// allocated.
IniSlot* ini_index_table(std::uint32_t slots);

// Frees the table; the index is then empty and walked again.
void ini_index_drop(IniIndex* index);

// Puts `record` into a table that has room for it.
void ini_index_put(IniSlot* slots, std::uint32_t mask, void* record, std::uint32_t hash);

// Takes `record` out of the index, which holds it; no-op while walked.
void ini_index_forget(IniIndex* index, const void* record, std::uint32_t hash);

// Puts `record` in the slot of `earlier`, a record of the same name that
// the index holds; no-op while walked.
void ini_index_replace(const IniIndex& index, const void* earlier, void* record, std::uint32_t hash);

// The record of the list starting at `first` whose name is `name`, or null;
// `anyCase` as the hash was made. With `repeats` the list may hold a name
// more than once, and the last is found.
template <typename Record>
Record* ini_index_find(const IniIndex& index, Record* first, IniSpan name, std::uint32_t hash, bool anyCase,
                       bool repeats = false)
{
    if (index.slots == nullptr) {
        Record* found = nullptr;
        for (Record* record = first; record != nullptr; record = record->next) {
            if (ini_field_is(ini_record_name(record), name, anyCase)) {
                found = record;
                if (!repeats) {
                    break;
                }
            }
        }
        return found;
    }
    for (std::uint32_t i = hash & index.mask;; i = (i + 1) & index.mask) {
        const IniSlot& slot = index.slots[i];
        if (slot.record == nullptr) {
            return nullptr;
        }
        Record* record = static_cast<Record*>(slot.record);
        if (slot.hash == hash && ini_field_is(ini_record_name(record), name, anyCase)) {
            return record;
        }
    }
}

// Makes room for one more record in the index of a list of `count` records
// starting at `first`: builds the table once the list reaches
// INI_INDEX_FROM, and doubles it before it is three quarters full. False
// when a table cannot be allocated; the index is then as it was. `repeats`
// as for ini_index_find.
template <typename Record>
bool ini_index_reserve(IniIndex* index, Record* first, int count, bool anyCase, bool repeats = false)
{
    std::uint32_t wanted = static_cast<std::uint32_t>(count) + 1;
    if (index->slots == nullptr && wanted < INI_INDEX_FROM) {
        return true;
    }
    if (index->slots != nullptr && wanted * 4 <= (index->mask + 1) * 3) {
        return true;
    }
    std::uint32_t size = 32;
    while (wanted * 2 > size) {
        size *= 2;
    }
    IniSlot* slots = ini_index_table(size);
    if (slots == nullptr) {
        return false;
    }
    if (index->slots == nullptr) {
        for (Record* record = first; record != nullptr; record = record->next) {
            IniSpan name = ini_whole_span(ini_record_name(record));
            std::uint32_t hash = ini_hash(name, anyCase);
            // A later record of a name takes the earlier one's slot.
            Record* earlier = repeats ? ini_index_find(IniIndex{slots, size - 1}, first, name, hash, anyCase) : nullptr;
            if (earlier != nullptr) {
                ini_index_replace(IniIndex{slots, size - 1}, earlier, record, hash);
            } else {
                ini_index_put(slots, size - 1, record, hash);
            }
        }
    } else {
        for (std::uint32_t i = 0; i <= index->mask; ++i) {
            if (index->slots[i].record != nullptr) {
                ini_index_put(slots, size - 1, index->slots[i].record, index->slots[i].hash);
            }
        }
    }
    ini_index_drop(index);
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
