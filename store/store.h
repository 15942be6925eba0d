// SPDX-License-Identifier: MIT
// The store operations as the rest of the library calls them: with the
// lengths it already knows, returning what happened.
#ifndef INIFILE_STORE_STORE_H
#define INIFILE_STORE_STORE_H

#include "store/records.h"
#include "store/text.h"

// Frees every section and entry of the store and its index, the sections in
// list order, each after its entries, its long texts and its writer's
// layout (null after), and empties its closing comment. The store stays,
// with its error and file name, and keeps the chunks its records were taken
// from for the next ones.
void ini_store_empty(IniStoreRecord* store);

// A new empty store, as ini_store_new, that takes over the memory of the
// records and tables of `old` (null: none), which is then freed; null, `old`
// left as it was, when no store can be made.
IniStore* ini_store_renew(IniStore* old);

// Begins the load of the input of `reader` into the store, which
// then sizes its chunks and the tables it grows by what that input leads
// it to expect; ends it.
void ini_store_begin_input(IniStoreRecord* store, const IniLineReader* reader);
void ini_store_end_input(IniStoreRecord* store);

// The section named `name`, or null.
IniSection* ini_lookup_section(const IniStoreRecord* store, IniSpan name);

// Whether a load keeps the entries of `section`: every one but where the
// store loads one other section (ini_store_load_section, _for_edit), or,
// where the store's blocks repeat a name, the sections of another name.
inline bool ini_keeps_entries(const IniStoreRecord* store, const IniSection* section)
{
    if (store->onlySection == nullptr) {
        return true;
    }
    IniSpan only = ini_whole_span(store->onlySection);
    if ((store->options & INI_READ_SECTION_BLOCKS) != 0) {
        return ini_field_is(ini_section_name(section), only, (store->options & INI_READ_ANY_CASE) != 0);
    }
    return ini_lookup_section(store, only) == section;
}

// Whether the entries of `section` took no record in a load for an edit of
// another section, and so take no change; null takes any.
inline bool ini_entries_unloaded(const IniSection* section)
{
    const IniLayout* layout = section != nullptr ? ini_record_of(section)->layout : nullptr;
    return layout != nullptr && layout->unloaded;
}

// The entry of `section` whose key is `key`, or null; `section` may be null.
IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key);

// ini_put_section, every add: in line below, only the most common one.
IniSection* ini_put_any_section(IniStoreRecord* store, IniSpan name, IniSpan comment);

// As ini_add_section, for texts that fit their fields (names within
// INI_TEXT_MAX, comments by ini_comment_fits): clears the store's error,
// then returns the section added or found, or null with the memory error.
inline IniSection* ini_put_section(IniStoreRecord* store, IniSpan name, IniSpan comment)
{
    // A new section of a strict store whose table has room for it is added
    // in line, as a new key is (ini_put_entry).
    IniIndex& index = store->sections;
    IniStore& root = store->store;
    std::uint32_t wanted = static_cast<std::uint32_t>(root.sectionCount) + 1;
    if (store->options == 0 && index.slots != nullptr && wanted * 4 <= (index.mask + 1) * 3 && ini_span_fits(name)) {
        std::uint32_t hash = ini_hash(name);
        IniSlot* slot = ini_index_probe<IniSection>(index, name, hash, false);
        if (slot->record == nullptr) {
            ini_clear_error(&store->error);
            void* taken = ini_chunks_take(&store->chunks, INI_SECTION_RECORD, sizeof(IniSectionRecord));
            if (taken == nullptr) {
                ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
                return nullptr;
            }
            IniSectionRecord* record = static_cast<IniSectionRecord*>(taken);
            record->entries = IniIndex{nullptr, 0};
            record->layout = nullptr;
            record->anyCase = false;
            IniSection* section = &record->section;
            ini_copy_span(section->name, name);
            ini_store_comment(section->comment, comment);
            section->firstEntry = nullptr;
            section->lastEntry = nullptr;
            section->entryCount = 0;
            section->next = nullptr;
            (root.lastSection != nullptr ? root.lastSection->next : root.firstSection) = section;
            root.lastSection = section;
            root.sectionCount++;
            *slot = IniSlot{hash, section};
            return section;
        }
    }
    return ini_put_any_section(store, name, comment);
}

// A new section named `name` at the end of a store read with options, as
// ini_put_section adds one, whether or not one of that name exists.
IniSection* ini_put_new_section(IniStoreRecord* store, IniSpan name, IniSpan comment);

// Whether a later section of the store holds the name of `first`, the
// first of its name (INI_READ_SECTION_BLOCKS); false for null.
bool ini_several_sections(const IniStoreRecord* store, const IniSection* first);

// Whether `store` is one of layers, whose view merges the sections of a name
// so that no block of it can be named: then refused with INI_REASON_NO_LAYER.
bool ini_refuse_layered_block(IniStoreRecord* store);

// ini_put_entry, every add: in line below, only the most common one.
IniEntry* ini_put_any_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value,
                            const IniSpan* comment);

// Makes `section` the one filled now, entries being added to it: the
// table of the one filled before fits it, and sizes the next one's.
void ini_settle(IniStoreRecord* store, IniSection* section);

// The steps of the in-line add below: a strict entry's record taken and
// filled (null with the memory error), and linked last in its section.
inline IniEntry* ini_new_plain_entry(IniStoreRecord* store, IniSpan key, IniSpan value, IniSpan comment)
{
    void* taken = ini_chunks_take(&store->chunks, INI_ENTRY_RECORD, sizeof(IniEntryRecord));
    if (taken == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    IniEntryRecord* record = static_cast<IniEntryRecord*>(taken);
    record->layout = nullptr;
    IniEntry* entry = &record->entry;
    ini_copy_span(entry->key, key);
    ini_copy_span(entry->value, value);
    ini_store_comment(entry->comment, comment);
    entry->next = nullptr;
    return entry;
}

inline void ini_link_plain_entry(IniSection* section, IniEntry* entry)
{
    (section->lastEntry != nullptr ? section->lastEntry->next : section->firstEntry) = entry;
    section->lastEntry = entry;
    section->entryCount++;
}

// From this mask on, a table no longer stays in the nearer caches between
// two adds: the in-line add fills the record before its probe, which then
// waits less.
#define INI_FAR_TABLE 4095u

// As ini_add_entry into `section` of `store`, for texts that fit: returns the
// entry added or replaced, or null with the memory error; `comment` null
// keeps the comment of an entry replaced (and gives a new one none).
inline IniEntry* ini_put_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value,
                               const IniSpan* comment)
{
    // The add that nearly every line of a strict load makes is in line: a
    // new key, whose section's table has room for it or which has none and
    // needs none. These are the steps of ini_put_any_entry's strict path,
    // without its call.
    if (store->options == 0 && comment != nullptr && ini_span_fits(key) && ini_span_fits(value)) {
        if (store->filling != section) {
            ini_settle(store, section);
        }
        IniIndex& index = ini_record_of(section)->entries;
        std::uint32_t wanted = static_cast<std::uint32_t>(section->entryCount) + 1;
        bool table = index.slots != nullptr;
        if (table ? wanted * 4 <= (index.mask + 1) * 3 : wanted < INI_INDEX_FROM && store->fillSize == 0) {
            if (table && index.mask >= INI_FAR_TABLE) {
                std::uint32_t hash = ini_hash(key);
                IniEntry* entry = ini_new_plain_entry(store, key, value, *comment);
                if (entry == nullptr) {
                    return nullptr;
                }
                IniSlot* slot = ini_index_probe<IniEntry>(index, key, hash, false);
                if (slot->record == nullptr) {
                    ini_link_plain_entry(section, entry);
                    *slot = IniSlot{hash, entry};
                    return entry;
                }
                ini_chunks_give(&store->chunks, INI_ENTRY_RECORD, ini_record_of(entry));
                return ini_put_any_entry(store, section, key, value, comment);
            }
            std::uint32_t hash = 0;
            IniSlot* slot = nullptr;
            bool there = false;
            if (table) {
                hash = ini_hash(key);
                slot = ini_index_probe<IniEntry>(index, key, hash, false);
                there = slot->record != nullptr;
            } else if (section->firstEntry != nullptr) {
                there = ini_index_find<IniEntry, true>(index, section->firstEntry, key, 0, false) != nullptr;
            }
            if (!there) {
                IniEntry* entry = ini_new_plain_entry(store, key, value, *comment);
                if (entry != nullptr) {
                    ini_link_plain_entry(section, entry);
                    if (slot != nullptr) {
                        *slot = IniSlot{hash, entry};
                    }
                }
                return entry;
            }
        }
    }
    return ini_put_any_entry(store, section, key, value, comment);
}

// Adds an assignment of `key` to `section` of a store read with options,
// after the key's last one (or, with `atEnd` or where it has none, at the
// end); the texts fit. Returns it, or null with the memory error.
IniEntry* ini_append_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value, IniSpan comment,
                           bool atEnd);

// Sets `key` of `section` to `value` as its one assignment: where it has
// several, the first takes the value and the later ones are removed; else
// as ini_put_entry without a comment. The texts fit (or the store takes
// long texts). Returns the entry, or null, changing nothing, with the
// memory error.
IniEntry* ini_put_one_value(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value);

// INI_REASON_SEVERAL_VALUES when `entry` is a key's last assignment of
// several, which one value cannot replace; 0 otherwise (a null entry too).
int ini_several_values(const IniEntry* entry);

// Sets the value of `entry`: in its field, or, longer than a field (a store
// read with INI_READ_LONG_TEXTS), whole beside it with `room` bytes to grow
// and its first bytes in the field. `value` may be the entry's own. False,
// changing nothing, with the memory error.
bool ini_set_entry_value(IniStoreRecord* store, IniEntry* entry, IniSpan value, std::size_t room);

// Appends LF and `line` to the value of `entry`, which may grow past its
// field; false, changing nothing, with the memory error.
bool ini_append_to_value(IniStoreRecord* store, IniEntry* entry, IniSpan line);

// The section named `name`, added at the end with an empty comment (which
// clears the store's error) when absent; null with the memory error.
IniSection* ini_section_for(IniStoreRecord* store, IniSpan name);

// As ini_store_add_section, ini_store_add_entry and
// ini_store_set_closing_comment, but a refusal leaves the last error as it
// was: returns INI_REASON_NONE when the store took the change, or why not
// (INI_REASON_NO_MEMORY with the memory error set).
int ini_add_section_to(IniStoreRecord* store, const char* name, const char* comment);
int ini_add_entry_to(IniStoreRecord* store, const char* section, const char* key, const char* value,
                     const char* comment);
int ini_set_closing_comment_of(IniStoreRecord* store, const char* comment);

#endif
