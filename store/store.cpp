// SPDX-License-Identifier: MIT
// Making and freeing stores, finding, adding, replacing and removing their
// sections and entries. Contracts: <inifile/inifile.h> and store/store.h.
#include "store/store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Links a new record at the end of its list, through the list's last
// pointer: appending never walks.
template <typename Record>
static void ini_link_last(Record*& first, Record*& last, int& count, Record* record)
{
    count++;
    if (last == nullptr) {
        first = record;
    } else {
        last->next = record;
    }
    last = record;
}

// Takes `record` out of its list. Only a removal walks: the lists are
// singly linked, as callers see them.
template <typename Record>
static void ini_unlink(Record*& first, Record*& last, int& count, Record* record)
{
    Record* before = nullptr;
    for (Record* r = first; r != record; r = r->next) {
        before = r;
    }
    (before == nullptr ? first : before->next) = record->next;
    if (last == record) {
        last = before;
    }
    count--;
}

// The kinds of a store's records: with a layout behind each, in a store
// read with options.
static IniRecordKind ini_section_kind(const IniStoreRecord* store)
{
    return store->options != 0 ? INI_SECTION_WITH_LAYOUT : INI_SECTION_RECORD;
}

static IniRecordKind ini_entry_kind(const IniStoreRecord* store)
{
    return store->options != 0 ? INI_ENTRY_WITH_LAYOUT : INI_ENTRY_RECORD;
}

static std::size_t ini_size_of(IniRecordKind kind)
{
    switch (kind) {
    case INI_SECTION_RECORD:
        return sizeof(IniSectionRecord);
    case INI_ENTRY_RECORD:
        return sizeof(IniEntryRecord);
    case INI_SECTION_WITH_LAYOUT:
        return sizeof(IniSectionRecord) + sizeof(IniLayout);
    default:
        return sizeof(IniEntryRecord) + sizeof(IniLayout);
    }
}

// A new record's layout, right behind it: empty, as for a record that no
// file held.
template <typename Record>
static IniLayout* ini_layout_behind(Record* record, IniRecordKind kind)
{
    if (kind != INI_SECTION_WITH_LAYOUT && kind != INI_ENTRY_WITH_LAYOUT) {
        return nullptr;
    }
    IniLayout* layout = reinterpret_cast<IniLayout*>(record + 1);
    *layout = IniLayout{0, 0, 0, 0, false, false};
    return layout;
}

static bool ini_any_case(const IniStoreRecord* store) { return (store->options & INI_READ_ANY_CASE) != 0; }

static void ini_free_section(IniStoreRecord* store, IniSection* section)
{
    IniEntry* entry = section->firstEntry;
    while (entry != nullptr) {
        IniEntry* next = entry->next;
        ini_chunks_give(&store->chunks, ini_entry_kind(store), ini_record_of(entry));
        entry = next;
    }
    ini_index_drop(&ini_record_of(section)->entries);
    ini_chunks_give(&store->chunks, ini_section_kind(store), ini_record_of(section));
}

IniStore* ini_store_new(void)
{
    IniStoreRecord* record = static_cast<IniStoreRecord*>(std::malloc(sizeof(IniStoreRecord)));
    if (record == nullptr) {
        return nullptr;
    }
    std::memset(record, 0, sizeof *record);
    return &record->store;
}

void ini_store_empty(IniStoreRecord* store)
{
    IniStore& root = store->store;
    // Records in chunks go with their chunks, without a walk of the entries.
    bool oneByOne = ini_chunks_one_by_one();
    while (root.firstSection != nullptr) {
        IniSection* section = root.firstSection;
        root.firstSection = section->next;
        root.sectionCount--;
        if (oneByOne) {
            ini_free_section(store, section);
        } else {
            ini_index_drop(&ini_record_of(section)->entries);
        }
    }
    ini_chunks_reuse(&store->chunks);
    root.lastSection = nullptr;
    root.closingComment[0] = '\0';
    ini_index_drop(&store->sections);
    std::free(store->text);
    store->text = nullptr;
    store->textLength = 0;
    store->closing = IniLayout{0, 0, 0, 0, false, false};
}

void ini_store_free(IniStore* store)
{
    if (store != nullptr) {
        ini_store_empty(ini_record_of(store));
        ini_chunks_release(&ini_record_of(store)->chunks);
        std::free(ini_record_of(store));
    }
}

static IniSection* ini_lookup_section(const IniStoreRecord* store, IniSpan name, std::uint32_t hash)
{
    return ini_index_find(store->sections, store->store.firstSection, name, hash, ini_any_case(store));
}

IniSection* ini_lookup_section(const IniStoreRecord* store, IniSpan name)
{
    return ini_lookup_section(store, name, ini_hash(name, ini_any_case(store)));
}

static IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key, std::uint32_t hash)
{
    if (section == nullptr) {
        return nullptr;
    }
    const IniSectionRecord* record = ini_record_of(section);
    return ini_index_find(record->entries, section->firstEntry, key, hash, record->anyCase);
}

IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key)
{
    return section != nullptr ? ini_lookup_entry(section, key, ini_hash(key, ini_record_of(section)->anyCase))
                              : nullptr;
}

IniSection* ini_put_section(IniStoreRecord* store, IniSpan name, IniSpan comment)
{
    bool anyCase = ini_any_case(store);
    std::uint32_t hash = ini_hash(name, anyCase);
    IniSection* section = ini_lookup_section(store, name, hash);
    ini_clear_error(&store->error);
    store->changed = true;
    if (section != nullptr) {
        ini_store_comment(section->comment, comment);
        if (IniLayout* layout = ini_record_of(section)->layout) {
            layout->commentChanged = true;
        }
        return section;
    }
    IniStore& root = store->store;
    IniRecordKind kind = ini_section_kind(store);
    IniSectionRecord* record = nullptr;
    if (ini_index_reserve(&store->sections, root.firstSection, root.sectionCount, anyCase)) {
        record = static_cast<IniSectionRecord*>(ini_chunks_take(&store->chunks, kind, ini_size_of(kind)));
    }
    if (record == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    record->entries = IniIndex{nullptr, 0};
    record->layout = ini_layout_behind(record, kind);
    record->anyCase = anyCase;
    section = &record->section;
    ini_copy_span(section->name, name);
    ini_store_comment(section->comment, comment);
    section->firstEntry = nullptr;
    section->lastEntry = nullptr;
    section->entryCount = 0;
    section->next = nullptr;
    ini_link_last(root.firstSection, root.lastSection, root.sectionCount, section);
    ini_index_add(&store->sections, section, hash);
    return section;
}

IniSection* ini_section_for(IniStoreRecord* store, IniSpan name)
{
    IniSection* section = ini_lookup_section(store, name);
    return section != nullptr ? section : ini_put_section(store, name, IniSpan{"", 0});
}

IniEntry* ini_put_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value, const IniSpan* comment)
{
    IniSectionRecord* home = ini_record_of(section);
    std::uint32_t hash = ini_hash(key, home->anyCase);
    store->changed = true;
    IniEntry* entry = ini_lookup_entry(section, key, hash);
    if (entry != nullptr) {
        // The value may lie in the comment about to be replaced.
        char kept[INI_FIELD_SIZE];
        ini_copy_span(kept, value);
        IniLayout* layout = ini_record_of(entry)->layout;
        if (comment != nullptr) {
            ini_store_comment(entry->comment, *comment);
            if (layout != nullptr) {
                layout->commentChanged = true;
            }
        }
        if (layout != nullptr && !ini_field_is(entry->value, IniSpan{kept, value.length})) {
            layout->valueChanged = true;
        }
        ini_copy_span(entry->value, IniSpan{kept, value.length});
        return entry;
    }
    IniRecordKind kind = ini_entry_kind(store);
    IniEntryRecord* record = nullptr;
    if (ini_index_reserve(&home->entries, section->firstEntry, section->entryCount, home->anyCase)) {
        record = static_cast<IniEntryRecord*>(ini_chunks_take(&store->chunks, kind, ini_size_of(kind)));
    }
    if (record == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    record->layout = ini_layout_behind(record, kind);
    entry = &record->entry;
    entry->next = nullptr;
    ini_store_comment(entry->comment, comment != nullptr ? *comment : IniSpan{"", 0});
    ini_copy_span(entry->key, key);
    ini_copy_span(entry->value, value);
    ini_link_last(section->firstEntry, section->lastEntry, section->entryCount, entry);
    ini_index_add(&home->entries, entry, hash);
    return entry;
}

IniSection* ini_store_find_section(IniStore* store, const char* name)
{
    IniSpan span = ini_span(name);
    return store != nullptr && ini_span_fits(span) ? ini_lookup_section(ini_record_of(store), span) : nullptr;
}

IniEntry* ini_find_entry(const IniSection* section, const char* key)
{
    IniSpan span = ini_span(key);
    return ini_span_fits(span) ? ini_lookup_entry(section, span) : nullptr;
}

const char* ini_store_value(const IniStore* store, const char* section, const char* key)
{
    static const char empty[] = "";
    const IniEntry* entry = ini_find_entry(ini_store_find_section(const_cast<IniStore*>(store), section), key);
    return entry != nullptr ? entry->value : empty;
}

// Why an add refuses its texts before it changes anything, or none.
static int ini_refusal(std::initializer_list<IniSpan> texts, IniSpan comment)
{
    if (comment.text == nullptr ||
        std::any_of(texts.begin(), texts.end(), [](IniSpan text) { return text.text == nullptr; })) {
        return INI_REASON_NULL_TEXT;
    }
    if (!std::all_of(texts.begin(), texts.end(), ini_span_fits) || !ini_comment_fits(comment)) {
        return INI_REASON_TEXT_TOO_LONG;
    }
    return INI_REASON_NONE;
}

int ini_add_section_to(IniStoreRecord* store, const char* name, const char* comment)
{
    IniSpan n = ini_span(name);
    IniSpan c = ini_span(comment);
    int refused = ini_refusal({n}, c);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    return ini_put_section(store, n, c) != nullptr ? INI_REASON_NONE : INI_REASON_NO_MEMORY;
}

int ini_add_entry_to(IniStoreRecord* store, const char* section, const char* key, const char* value,
                     const char* comment)
{
    IniSpan s = ini_span(section);
    IniSpan k = ini_span(key);
    IniSpan v = ini_span(value);
    IniSpan c = ini_span(comment);
    int refused = ini_refusal({s, k, v}, c);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    IniSection* home = ini_section_for(store, s);
    if (home == nullptr || ini_put_entry(store, home, k, v, &c) == nullptr) {
        return INI_REASON_NO_MEMORY;
    }
    return INI_REASON_NONE;
}

int ini_set_closing_comment_of(IniStoreRecord* store, const char* comment)
{
    IniSpan c = ini_span(comment);
    int refused = ini_refusal({}, c);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    ini_store_comment(store->store.closingComment, c);
    store->closing.commentChanged = true;
    store->changed = true;
    return INI_REASON_NONE;
}

// The answer of a store's add to its caller: a refusal sets the reason
// alone, leaving the message, as a refused set does; a failed allocation
// has set the memory error already.
static int ini_add_result(IniStore* store, int reason)
{
    if (reason == INI_REASON_NONE) {
        return 1;
    }
    if (reason != INI_REASON_NO_MEMORY) {
        IniError* error = &ini_record_of(store)->error;
        ini_fail(error, error->message, reason, 0);
    }
    return 0;
}

int ini_store_add_section(IniStore* store, const char* name, const char* comment)
{
    return store != nullptr ? ini_add_result(store, ini_add_section_to(ini_record_of(store), name, comment)) : 0;
}

int ini_store_add_entry(IniStore* store, const char* section, const char* key, const char* value, const char* comment)
{
    return store != nullptr
               ? ini_add_result(store, ini_add_entry_to(ini_record_of(store), section, key, value, comment))
               : 0;
}

int ini_store_set_closing_comment(IniStore* store, const char* comment)
{
    return store != nullptr ? ini_add_result(store, ini_set_closing_comment_of(ini_record_of(store), comment)) : 0;
}

int ini_store_remove_entry(IniStore* store, const char* section, const char* key)
{
    IniSpan k = ini_span(key);
    IniSection* home = ini_store_find_section(store, section);
    IniEntry* entry = ini_span_fits(k) ? ini_lookup_entry(home, k) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    // The key may be the entry's own: hash it before the entry goes.
    IniSectionRecord* record = ini_record_of(home);
    ini_index_forget(&record->entries, entry, ini_hash(k, record->anyCase));
    ini_unlink(home->firstEntry, home->lastEntry, home->entryCount, entry);
    IniStoreRecord* owner = ini_record_of(store);
    ini_chunks_give(&owner->chunks, ini_entry_kind(owner), ini_record_of(entry));
    owner->changed = true;
    return 1;
}

int ini_store_remove_section(IniStore* store, const char* name)
{
    IniSpan n = ini_span(name);
    IniSection* section = ini_store_find_section(store, name);
    if (section == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    ini_index_forget(&record->sections, section, ini_hash(n, ini_any_case(record)));
    ini_unlink(store->firstSection, store->lastSection, store->sectionCount, section);
    ini_free_section(record, section);
    record->changed = true;
    return 1;
}
