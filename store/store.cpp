// SPDX-License-Identifier: MIT
// Making and freeing stores, finding, adding, replacing and removing their
// sections and entries. Contracts: <inifile/inifile.h> and store/store.h.
#include "store/layers.h"
#include "store/store.h"

#include "syntax/lines.h"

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

// A new record's layout, right behind it: no long texts, and the place of a
// record that no file held.
template <typename Record>
static IniLayout* ini_layout_behind(Record* record, IniRecordKind kind)
{
    if (kind != INI_SECTION_WITH_LAYOUT && kind != INI_ENTRY_WITH_LAYOUT) {
        return nullptr;
    }
    IniLayout* layout = reinterpret_cast<IniLayout*>(record + 1);
    *layout = IniLayout{nullptr, ini_place_none(), false, false, false, 0, 0};
    return layout;
}

// The writer's place of a record, or null for a record of a strict store.
template <typename Record>
static IniPlace* ini_place(Record* record)
{
    return record->layout != nullptr ? &record->layout->place : nullptr;
}

static bool ini_any_case(const IniStoreRecord* store) { return (store->options & INI_READ_ANY_CASE) != 0; }

// The link of a record's long texts (from `*whole` on) that holds its long
// text of `part`, or the null link that ends them.
static IniLongText** ini_long_slot(IniLongText** whole, IniTextPart part)
{
    while (*whole != nullptr && (*whole)->part != part) {
        whole = &(*whole)->sibling;
    }
    return whole;
}

// The record's long text of `part`, or null.
static IniLongText* ini_long_of(IniLongText* whole, IniTextPart part)
{
    while (whole != nullptr && whole->part != part) {
        whole = whole->sibling;
    }
    return whole;
}

// Frees the long text of `part` of a record whose long texts are `*whole`.
static void ini_drop_long(IniStoreRecord* store, IniLongText** whole, IniTextPart part)
{
    IniLongText** slot = ini_long_slot(whole, part);
    IniLongText* text = *slot;
    if (text == nullptr) {
        return;
    }
    *slot = text->sibling;
    (text->previous != nullptr ? text->previous->next : store->longTexts) = text->next;
    if (text->next != nullptr) {
        text->next->previous = text->previous;
    }
    std::free(text);
}

// Frees the long texts of a record that goes.
static void ini_drop_long_texts(IniStoreRecord* store, IniLongText** whole)
{
    while (*whole != nullptr) {
        ini_drop_long(store, whole, (*whole)->part);
    }
}

// Frees the long texts of `section` and its entries, which go.
static void ini_drop_long_values(IniStoreRecord* store, IniSection* section)
{
    if (store->longTexts == nullptr) {
        return;
    }
    for (IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
        ini_drop_long_texts(store, &ini_record_of(entry)->layout->whole);
    }
    ini_drop_long_texts(store, &ini_record_of(section)->layout->whole);
}

// Puts `text` in `field`, and, longer than a field (a record of a store read
// with options, whose long texts are `*whole`), whole in its long text of
// `part` with `room` bytes to grow, the field then holding its first bytes
// that fit. `text` may be the record's own. False, changing nothing, with
// the memory error.
static bool ini_set_text(IniStoreRecord* store, char* field, IniLongText** whole, IniTextPart part, IniSpan text,
                         std::size_t room)
{
    if (text.length <= INI_TEXT_MAX || whole == nullptr) {
        // The text may lie in the long text that goes.
        std::size_t length = text.length < INI_TEXT_MAX ? text.length : INI_TEXT_MAX;
        std::memmove(field, text.text, length);
        field[length] = '\0';
        if (whole != nullptr) {
            ini_drop_long(store, whole, part);
        }
        return true;
    }
    room = room > text.length ? room : text.length;
    IniLongText* longer = static_cast<IniLongText*>(std::malloc(sizeof(IniLongText) + room + 1));
    if (longer == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return false;
    }
    longer->length = text.length;
    longer->room = room;
    longer->part = part;
    std::memcpy(ini_long_text_of(longer), text.text, text.length);
    ini_long_text_of(longer)[text.length] = '\0';
    ini_drop_long(store, whole, part);
    longer->previous = nullptr;
    longer->next = store->longTexts;
    if (store->longTexts != nullptr) {
        store->longTexts->previous = longer;
    }
    store->longTexts = longer;
    longer->sibling = *whole;
    *whole = longer;
    // The field holds the first bytes that fit, cut before a UTF-8
    // character's continuation byte: at most three stand in a character,
    // so that bytes of no character never leave the field empty, as the
    // name of the global keys' section is.
    const char* kept = ini_long_text_of(longer);
    std::size_t cut = INI_TEXT_MAX;
    while (cut > INI_TEXT_MAX - 3 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::memcpy(field, kept, cut);
    field[cut] = '\0';
    return true;
}

// The marker that the comment rule puts in front of a comment in `store`.
static IniSpan ini_mark_of(const IniStoreRecord* store)
{
    if (store->layout == nullptr) {
        return INI_STRICT_MARK;
    }
    const char* mark = store->layout->commentMark;
    return IniSpan{mark, std::strlen(mark)};
}

// Stores `comment` in `field` by the comment rule; one longer than a field
// (INI_READ_LONG_TEXTS) also whole among the record's long texts `*whole`.
// False, changing nothing, with the memory error.
static bool ini_set_long_comment(IniStoreRecord* store, char* field, IniLongText** whole, IniSpan comment);

// The strict format's records have no long texts: their comment is stored
// in line, without a call.
static inline bool ini_set_comment(IniStoreRecord* store, char* field, IniLongText** whole, IniSpan comment)
{
    if (whole == nullptr) {
        ini_store_comment(field, comment);
        return true;
    }
    return ini_set_long_comment(store, field, whole, comment);
}

static bool ini_set_long_comment(IniStoreRecord* store, char* field, IniLongText** whole, IniSpan comment)
{
    // Most records have none.
    if (comment.length == 0) {
        field[0] = '\0';
        ini_drop_long(store, whole, INI_PART_COMMENT);
        return true;
    }
    // A comment read from a file has its marker: only one without it asks the file's.
    IniSpan mark = ini_needs_marker(comment) ? ini_mark_of(store) : IniSpan{"", 0};
    if (ini_comment_fits(comment, mark)) {
        ini_store_comment(field, comment, mark);
        ini_drop_long(store, whole, INI_PART_COMMENT);
        return true;
    }
    if (!ini_needs_marker(comment)) {
        return ini_set_text(store, field, whole, INI_PART_COMMENT, comment, 0);
    }
    char* marked = static_cast<char*>(std::malloc(comment.length + mark.length));
    if (marked == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return false;
    }
    std::memcpy(marked, mark.text, mark.length);
    std::memcpy(marked + mark.length, comment.text, comment.length);
    bool set = ini_set_text(store, field, whole, INI_PART_COMMENT, IniSpan{marked, comment.length + mark.length}, 0);
    std::free(marked);
    return set;
}

// The long texts of a record, or null for a record of a strict store.
template <typename Record>
static IniLongText** ini_long_texts(Record* record)
{
    return record->layout != nullptr ? &record->layout->whole : nullptr;
}

bool ini_set_entry_value(IniStoreRecord* store, IniEntry* entry, IniSpan value, std::size_t room)
{
    return ini_set_text(store, entry->value, ini_long_texts(ini_record_of(entry)), INI_PART_VALUE, value, room);
}

bool ini_append_to_value(IniStoreRecord* store, IniEntry* entry, IniSpan line)
{
    IniLongText* text = ini_long_of(ini_record_of(entry)->layout->whole, INI_PART_VALUE);
    if (text != nullptr && text->length + 1 + line.length <= text->room) {
        char* whole = ini_long_text_of(text);
        whole[text->length] = '\n';
        std::memcpy(whole + text->length + 1, line.text, line.length);
        text->length += 1 + line.length;
        whole[text->length] = '\0';
        return true;
    }
    const char* now = text != nullptr ? ini_long_text_of(text) : entry->value;
    std::size_t length = text != nullptr ? text->length : std::strlen(entry->value);
    std::size_t joined = length + 1 + line.length;
    char* buffer = static_cast<char*>(std::malloc(joined));
    if (buffer == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return false;
    }
    std::memcpy(buffer, now, length);
    buffer[length] = '\n';
    std::memcpy(buffer + length + 1, line.text, line.length);
    // Room to grow: a long list of continuation lines is copied a few times, not at each line.
    bool set = ini_set_entry_value(store, entry, IniSpan{buffer, joined}, joined * 2);
    std::free(buffer);
    return set;
}

// The whole text of a record's field: its long text of `part` where it
// has one.
template <typename Record>
static const char* ini_whole_text(const Record* record, IniTextPart part, const char* field)
{
    if (record->layout == nullptr || record->layout->whole == nullptr) {
        return field;
    }
    IniLongText* text = ini_long_of(record->layout->whole, part);
    return text != nullptr ? ini_long_text_of(text) : field;
}

const char* ini_entry_value(const IniEntry* entry)
{
    return entry != nullptr ? ini_whole_text(ini_record_of(entry), INI_PART_VALUE, entry->value) : "";
}

int ini_entry_has_value(const IniEntry* entry)
{
    if (entry == nullptr) {
        return 0;
    }
    const IniLayout* layout = ini_record_of(entry)->layout;
    return layout != nullptr && layout->bare ? 0 : 1;
}

const char* ini_entry_key(const IniEntry* entry)
{
    return entry != nullptr ? ini_whole_text(ini_record_of(entry), INI_PART_NAME, entry->key) : "";
}

const char* ini_entry_comment(const IniEntry* entry)
{
    return entry != nullptr ? ini_whole_text(ini_record_of(entry), INI_PART_COMMENT, entry->comment) : "";
}

const char* ini_section_name(const IniSection* section)
{
    return section != nullptr ? ini_whole_text(ini_record_of(section), INI_PART_NAME, section->name) : "";
}

const char* ini_section_comment(const IniSection* section)
{
    return section != nullptr ? ini_whole_text(ini_record_of(section), INI_PART_COMMENT, section->comment) : "";
}

// The section filled last is done: its table, first sized as the one
// before it needed, is cut to fit it, and the next section's first table is
// sized as this one needed, so that a file of like sections grows no table.
void ini_settle(IniStoreRecord* store, IniSection* section)
{
    // A section without a table, as most are in a file of short sections,
    // needs no call.
    IniIndex* filled = store->filling != nullptr ? &ini_record_of(store->filling)->entries : nullptr;
    if (filled != nullptr) {
        store->fillSize =
            filled->slots != nullptr ? ini_index_fit(filled, &store->tables, store->filling->entryCount) : 0;
    }
    store->filling = section;
}

static void ini_free_section(IniStoreRecord* store, IniSection* section)
{
    if (store->filling == section) {
        store->filling = nullptr;
    }
    IniEntry* entry = section->firstEntry;
    while (entry != nullptr) {
        IniEntry* next = entry->next;
        ini_chunks_give(&store->chunks, ini_entry_kind(store), ini_record_of(entry));
        entry = next;
    }
    ini_index_drop(&ini_record_of(section)->entries, &store->tables);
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
    if (store->filling != nullptr) {
        // The next load's first table is sized as the last one of this.
        const IniIndex& last = ini_record_of(store->filling)->entries;
        store->fillSize = last.slots != nullptr ? last.mask + 1 : 0;
        store->filling = nullptr;
    }
    // Records in chunks go with their chunks, without a walk of the entries.
    bool oneByOne = ini_chunks_one_by_one();
    while (root.firstSection != nullptr) {
        IniSection* section = root.firstSection;
        root.firstSection = section->next;
        root.sectionCount--;
        if (oneByOne) {
            ini_free_section(store, section);
        } else {
            ini_index_drop(&ini_record_of(section)->entries, &store->tables);
        }
    }
    ini_chunks_reuse(&store->chunks);
    root.lastSection = nullptr;
    root.closingComment[0] = '\0';
    ini_index_clear(&store->sections);
    ini_file_layout_free(store->layout);
    store->layout = nullptr;
    while (store->longTexts != nullptr) {
        IniLongText* next = store->longTexts->next;
        std::free(store->longTexts);
        store->longTexts = next;
    }
}

IniStore* ini_store_renew(IniStore* old)
{
    IniStore* store = ini_store_new();
    if (store != nullptr && old != nullptr) {
        IniStoreRecord* from = ini_record_of(old);
        IniStoreRecord* to = ini_record_of(store);
        // The sections' table too, cleared, at the size the last load needed.
        ini_store_empty(from);
        ini_chunks_move(&to->chunks, &from->chunks);
        to->sections = from->sections;
        from->sections = IniIndex{nullptr, 0};
        to->tables = from->tables;
        from->tables = IniTables{};
        to->fillSize = from->fillSize;
        ini_store_free(old);
    }
    return store;
}

void ini_store_free(IniStore* store)
{
    if (store != nullptr) {
        IniStoreRecord* record = ini_record_of(store);
        // Dropped first, the sections' table is not cleared for nothing.
        ini_index_drop(&record->sections, &record->tables);
        ini_store_empty(record);
        ini_layers_free(record);
        ini_tables_release(&record->tables);
        ini_chunks_release(&record->chunks);
        std::free(ini_record_of(store));
    }
}

// An input's byte makes at least this many bytes of records where the
// input is large: a line of up to 97 bytes is a record of 776 bytes, and
// only a file of long comment lines makes fewer.
static const std::size_t INI_RECORD_BYTES_PER_BYTE = 8;

// The records still to come of the load of the input of `context`, a
// store's reader: at first as few as its size allows, then as many for
// each byte still to read as the bytes read so far made. Never more than
// the input read so far foretells, so that no chunk is sized for the
// shortest lines a file could have.
static std::size_t ini_records_to_come(const void* context, std::size_t taken)
{
    const IniLineReader* input = static_cast<const IniLineReader*>(context);
    std::size_t size = input->size;
    std::size_t read = ini_lines_read(input);
    if (size <= read) {
        return 0;
    }
    if (taken == 0 || read == 0) {
        return size > SIZE_MAX / INI_RECORD_BYTES_PER_BYTE ? SIZE_MAX : size * INI_RECORD_BYTES_PER_BYTE;
    }
    double ahead = static_cast<double>(taken) * static_cast<double>(size - read) / static_cast<double>(read);
    return ahead < static_cast<double>(SIZE_MAX / 2) ? static_cast<std::size_t>(ahead) : SIZE_MAX / 2;
}

void ini_store_begin_input(IniStoreRecord* store, const IniLineReader* reader)
{
    store->input = reader;
    ini_chunks_expect(&store->chunks, ini_records_to_come, reader);
}

void ini_store_end_input(IniStoreRecord* store)
{
    store->input = nullptr;
    ini_chunks_expect(&store->chunks, nullptr, nullptr);
}

// From this length on, a list that outgrows its table during a load is
// expected to go on as the input read so far: a list this long is most of
// its file, where a shorter one is a section of many.
static const int INI_EXPECT_FROM = 512;

// The records a list of `count` is expected to hold at the end of the load
// under way, in proportion to the input read so far, at most eight times as
// many, so that a file that thins out costs a table no larger than that;
// 0 where nothing tells. A table grown to it at once is moved far fewer
// times than by doubling, which spares a fresh process page faults.
static std::uint32_t ini_expected(const IniStoreRecord* store, int count)
{
    const IniLineReader* input = store->input;
    if (input == nullptr || count < INI_EXPECT_FROM) {
        return 0;
    }
    std::size_t read = ini_lines_read(input);
    if (read == 0 || input->size <= read) {
        return 0;
    }
    double most = static_cast<double>(count) * 8;
    double expected = static_cast<double>(count) * static_cast<double>(input->size) / static_cast<double>(read);
    return static_cast<std::uint32_t>(expected < most ? expected : most);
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
    // A store read with options keeps every assignment of a key.
    return ini_index_find(record->entries, section->firstEntry, key, hash, record->anyCase, record->layout != nullptr);
}

IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key)
{
    return section != nullptr ? ini_lookup_entry(section, key, ini_hash(key, ini_record_of(section)->anyCase))
                              : nullptr;
}

// As ini_put_section; `Plain` as for ini_put_entry_as. With `fresh` a
// section of its own, after any of that name, which keep the index's slot.
template <bool Plain>
static IniSection* ini_put_section_as(IniStoreRecord* store, IniSpan name, IniSpan comment, bool fresh = false)
{
    bool anyCase = !Plain && ini_any_case(store);
    std::uint32_t hash = ini_hash(name, anyCase);
    // One probe, made after the room is made, as for an entry; a section
    // found needs none.
    IniIndex& index = store->sections;
    IniStore& root = store->store;
    bool room = ini_index_reserve(&index, &store->tables, root.firstSection, root.sectionCount, anyCase, false, 0,
                                  ini_expected(store, root.sectionCount));
    IniSlot* slot = index.slots != nullptr ? ini_index_probe<IniSection>(index, name, hash, anyCase) : nullptr;
    IniSection* section = slot != nullptr                ? static_cast<IniSection*>(slot->record)
                          : root.firstSection == nullptr ? nullptr
                                                         : ini_lookup_section(store, name, hash);
    ini_clear_error(&store->error);
    if (section != nullptr && !fresh) {
        IniSectionRecord* found = ini_record_of(section);
        if (!ini_set_comment(store, section->comment, ini_long_texts(found), comment)) {
            return nullptr;
        }
        ini_mark_changed(store->layout, ini_place(found), INI_CHANGED_COMMENT);
        return section;
    }
    ini_mark_changed(store->layout, nullptr, INI_CHANGED_STORE);
    IniRecordKind kind = Plain ? INI_SECTION_RECORD : ini_section_kind(store);
    IniSectionRecord* record = nullptr;
    if (room) {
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
    IniLongText** whole = ini_long_texts(record);
    if (ini_span_fits(name)) {
        ini_copy_span(section->name, name);
    } else if (!ini_set_text(store, section->name, whole, INI_PART_NAME, name, 0)) {
        ini_chunks_give(&store->chunks, kind, record);
        return nullptr;
    }
    if (!ini_set_comment(store, section->comment, whole, comment)) {
        if (whole != nullptr) {
            ini_drop_long_texts(store, whole);
        }
        ini_chunks_give(&store->chunks, kind, record);
        return nullptr;
    }
    section->firstEntry = nullptr;
    section->lastEntry = nullptr;
    section->entryCount = 0;
    section->next = nullptr;
    ini_link_last(root.firstSection, root.lastSection, root.sectionCount, section);
    if (slot != nullptr && slot->record == nullptr) {
        *slot = IniSlot{hash, section};
    }
    return section;
}

IniSection* ini_put_any_section(IniStoreRecord* store, IniSpan name, IniSpan comment)
{
    return store->options == 0 ? ini_put_section_as<true>(store, name, comment)
                               : ini_put_section_as<false>(store, name, comment);
}

IniSection* ini_put_new_section(IniStoreRecord* store, IniSpan name, IniSpan comment)
{
    return ini_put_section_as<false>(store, name, comment, true);
}

bool ini_several_sections(const IniStoreRecord* store, const IniSection* first)
{
    if (first == nullptr || (store->options & INI_READ_SECTION_BLOCKS) == 0) {
        return false;
    }
    IniSpan name = ini_whole_span(ini_section_name(first));
    for (const IniSection* later = first->next; later != nullptr; later = later->next) {
        if (ini_field_is(ini_section_name(later), name, ini_any_case(store))) {
            return true;
        }
    }
    return false;
}

bool ini_refuse_layered_block(IniStoreRecord* store)
{
    if (!ini_edits_layers(store)) {
        return false;
    }
    ini_refuse_change(&store->error, INI_REASON_NO_LAYER, IniSpan{"", 0}, IniSpan{"", 0});
    return true;
}

IniSection* ini_section_for(IniStoreRecord* store, IniSpan name)
{
    IniSection* section = ini_lookup_section(store, name);
    return section != nullptr ? section : ini_put_section(store, name, IniSpan{"", 0});
}

// With `Plain`, the add is to a store read by the strict format (options
// 0): no layout, no letter case folded, no key repeated. The compiler
// knows it, so no step asks.

// Makes room for one more entry in the index of `section`, the section
// filled now; false when its table could not grow.
template <bool Plain>
static inline bool ini_reserve_entry(IniStoreRecord* store, IniSection* section)
{
    IniSectionRecord* home = ini_record_of(section);
    if (store->filling != section) {
        ini_settle(store, section);
    }
    return ini_index_reserve(&home->entries, &store->tables, section->firstEntry, section->entryCount,
                             !Plain && home->anyCase, !Plain && home->layout != nullptr, store->fillSize,
                             ini_expected(store, section->entryCount));
}

// A new entry for `section`, whose index has room for it, not yet linked;
// null with the memory error.
template <bool Plain>
static inline IniEntry* ini_new_entry(IniStoreRecord* store, IniSpan key, IniSpan value, IniSpan comment)
{
    IniRecordKind kind = Plain ? INI_ENTRY_RECORD : ini_entry_kind(store);
    IniEntryRecord* record = static_cast<IniEntryRecord*>(ini_chunks_take(&store->chunks, kind, ini_size_of(kind)));
    if (record == nullptr) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    record->layout = ini_layout_behind(record, kind);
    IniEntry* entry = &record->entry;
    IniLongText** whole = ini_long_texts(record);
    bool fits = ini_span_fits(key) && ini_span_fits(value);
    if (fits) {
        // The texts of nearly every entry fit, and are copied in line,
        // without a call.
        ini_copy_span(entry->key, key);
        ini_copy_span(entry->value, value);
    }
    if (!ini_set_comment(store, entry->comment, whole, comment) ||
        (!fits && (!ini_set_text(store, entry->key, whole, INI_PART_NAME, key, 0) ||
                   !ini_set_entry_value(store, entry, value, 0)))) {
        if (whole != nullptr) {
            ini_drop_long_texts(store, whole);
        }
        ini_chunks_give(&store->chunks, kind, record);
        return nullptr;
    }
    return entry;
}

// The add of a key `entry` holds already: its value, and its comment
// unless `comment` is null, replaced. It is out of line, so that the add
// of a new key stays lean.
[[gnu::noinline]] static IniEntry* ini_replace_entry(IniStoreRecord* store, IniEntry* entry, IniSpan value,
                                                     const IniSpan* comment)
{
    IniEntryRecord* found = ini_record_of(entry);
    // A key alone takes a value, and a line with a separator, even "".
    bool bare = found->layout != nullptr && found->layout->bare;
    // An add of a key alone with its empty value replaces the comment alone
    // (a program that sets a comment keeps the value it read).
    bool keepBare = bare && comment != nullptr && value.length == 0;
    if (!keepBare && value.length > INI_TEXT_MAX) {
        // A long value, in a store read with INI_READ_LONG_TEXTS: its
        // caller's copy lies in no field.
        if (!ini_set_entry_value(store, entry, value, 0)) {
            return nullptr;
        }
        ini_mark_changed(store->layout, ini_place(found), INI_CHANGED_VALUE);
    } else if (!keepBare) {
        // The value may lie in the comment about to be replaced.
        char kept[INI_FIELD_SIZE];
        ini_copy_span(kept, value);
        if (found->layout != nullptr) {
            // A value set to what it was leaves its line as the file had it.
            bool same = !bare && ini_long_of(found->layout->whole, INI_PART_VALUE) == nullptr &&
                        ini_field_is(entry->value, IniSpan{kept, value.length});
            ini_mark_changed(store->layout, ini_place(found), same ? INI_CHANGED_STORE : INI_CHANGED_VALUE);
        }
        ini_set_entry_value(store, entry, IniSpan{kept, value.length}, 0);
    }
    if (bare && !keepBare) {
        found->layout->bare = false;
    }
    if (comment != nullptr) {
        if (!ini_set_comment(store, entry->comment, ini_long_texts(found), *comment)) {
            return nullptr;
        }
        ini_mark_changed(store->layout, ini_place(found), INI_CHANGED_COMMENT);
    }
    return entry;
}

template <bool Plain>
static IniEntry* ini_put_entry_as(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value,
                                  const IniSpan* comment)
{
    IniSectionRecord* home = ini_record_of(section);
    bool anyCase = !Plain && home->anyCase;
    std::uint32_t hash = ini_hash(key, anyCase);
    // Room first, so that the one probe that tells whether the key is there
    // finds the slot it goes to in the table it stays in. A replace needs
    // no room.
    bool room = ini_reserve_entry<Plain>(store, section);
    IniIndex& index = home->entries;
    IniSlot* slot = index.slots != nullptr ? ini_index_probe<IniEntry>(index, key, hash, anyCase) : nullptr;
    // An add to an empty section checks nothing, and in a file of short
    // sections half the adds are to an empty one.
    IniEntry* entry = slot != nullptr                  ? static_cast<IniEntry*>(slot->record)
                      : section->firstEntry == nullptr ? nullptr
                      : Plain ? ini_index_find<IniEntry, true>(index, section->firstEntry, key, hash, false)
                              : ini_lookup_entry(section, key, hash);
    if (entry != nullptr) {
        return ini_replace_entry(store, entry, value, comment);
    }
    if (!room) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    entry = ini_new_entry<Plain>(store, key, value, comment != nullptr ? *comment : IniSpan{"", 0});
    if (entry == nullptr) {
        return nullptr;
    }
    if (IniPlace* place = Plain ? nullptr : ini_place(ini_record_of(entry))) {
        // A new key goes after the last entry of its section's last block.
        ini_place_at_end(place, ini_place(home));
    }
    ini_mark_changed(store->layout, nullptr, INI_CHANGED_STORE);
    entry->next = nullptr;
    ini_link_last(section->firstEntry, section->lastEntry, section->entryCount, entry);
    if (slot != nullptr) {
        *slot = IniSlot{hash, entry};
    }
    return entry;
}

// The add to a store read with options is out of line, so that it leaves
// the strict one its registers.
[[gnu::noinline]] static IniEntry* ini_put_dialect_entry(IniStoreRecord* store, IniSection* section, IniSpan key,
                                                         IniSpan value, const IniSpan* comment)
{
    return ini_put_entry_as<false>(store, section, key, value, comment);
}

IniEntry* ini_put_any_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value,
                            const IniSpan* comment)
{
    return store->options == 0 ? ini_put_entry_as<true>(store, section, key, value, comment)
                               : ini_put_dialect_entry(store, section, key, value, comment);
}

IniEntry* ini_append_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value, IniSpan comment,
                           bool atEnd)
{
    IniSectionRecord* home = ini_record_of(section);
    std::uint32_t hash = ini_hash(key, home->anyCase);
    IniEntry* last = ini_lookup_entry(section, key, hash);
    if (!ini_reserve_entry<false>(store, section)) {
        ini_fail(&store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return nullptr;
    }
    IniEntry* entry = ini_new_entry<false>(store, key, value, comment);
    if (entry == nullptr) {
        return nullptr;
    }
    ini_mark_changed(store->layout, nullptr, INI_CHANGED_STORE);
    IniEntryRecord* record = ini_record_of(entry);
    record->layout->several = last != nullptr;
    if (last == nullptr || atEnd) {
        ini_place_at_end(ini_place(record), ini_place(home));
        entry->next = nullptr;
        ini_link_last(section->firstEntry, section->lastEntry, section->entryCount, entry);
        if (last == nullptr) {
            ini_index_add(&home->entries, entry, hash);
        } else {
            ini_index_replace(home->entries, last, entry, hash);
        }
        return entry;
    }
    // Right after the key's last assignment, under the same header.
    ini_place_after(ini_place(record), ini_place(ini_record_of(last)));
    entry->next = last->next;
    last->next = entry;
    if (section->lastEntry == last) {
        section->lastEntry = entry;
    }
    section->entryCount++;
    ini_index_replace(home->entries, last, entry, hash);
    return entry;
}

int ini_several_values(const IniEntry* entry)
{
    const IniEntryRecord* record = entry != nullptr ? ini_record_of(entry) : nullptr;
    return record != nullptr && record->layout != nullptr && record->layout->several ? INI_REASON_SEVERAL_VALUES : 0;
}

// A name or key longer than a field is looked up whole: only a store read
// with INI_READ_LONG_TEXTS holds one, and any other finds none.
IniSection* ini_store_find_section(IniStore* store, const char* name)
{
    IniSpan span = ini_whole_span(name);
    return store != nullptr && span.text != nullptr ? ini_lookup_section(ini_record_of(store), span) : nullptr;
}

IniEntry* ini_find_entry(const IniSection* section, const char* key)
{
    IniSpan span = ini_whole_span(key);
    return span.text != nullptr ? ini_lookup_entry(section, span) : nullptr;
}

const char* ini_store_value(const IniStore* store, const char* section, const char* key)
{
    static const char empty[] = "";
    const IniEntry* entry = ini_find_entry(ini_store_find_section(const_cast<IniStore*>(store), section), key);
    return entry != nullptr ? ini_entry_value(entry) : empty;
}

// Why an add refuses its texts before it changes anything, or none.
// With `anyLength` (INI_READ_LONG_TEXTS) the texts may be of any length.
static int ini_refusal(std::initializer_list<IniSpan> texts, IniSpan comment, IniSpan mark, bool anyLength = false)
{
    if (comment.text == nullptr ||
        std::any_of(texts.begin(), texts.end(), [](IniSpan text) { return text.text == nullptr; })) {
        return INI_REASON_NULL_TEXT;
    }
    if (!anyLength && (!std::all_of(texts.begin(), texts.end(), ini_span_fits) || !ini_comment_fits(comment, mark))) {
        return INI_REASON_TEXT_TOO_LONG;
    }
    return INI_REASON_NONE;
}

// The span of a name, key or value handed to a store: of any length in a
// store read with INI_READ_LONG_TEXTS, else measured up to what a field holds.
static IniSpan ini_span_for(const IniStoreRecord* store, const char* text)
{
    return (store->options & INI_READ_LONG_TEXTS) != 0 ? ini_whole_span(text) : ini_span(text);
}

int ini_add_section_to(IniStoreRecord* store, const char* name, const char* comment)
{
    IniSpan n = ini_span_for(store, name);
    IniSpan c = ini_span_for(store, comment);
    int refused = ini_refusal({n}, c, ini_mark_of(store), (store->options & INI_READ_LONG_TEXTS) != 0);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    // The global keys stand under no header: a comment written above them
    // would read back as their first key's, or as the next section's.
    if (n.length == 0 && c.length > 0 && (store->options & INI_READ_GLOBAL_KEYS) != 0) {
        return INI_REASON_GLOBAL_COMMENT;
    }
    if (ini_several_sections(store, ini_lookup_section(store, n))) {
        return INI_REASON_SEVERAL_SECTIONS;
    }
    return ini_put_section(store, n, c) != nullptr ? INI_REASON_NONE : INI_REASON_NO_MEMORY;
}

int ini_add_entry_to(IniStoreRecord* store, const char* section, const char* key, const char* value,
                     const char* comment)
{
    IniSpan s = ini_span_for(store, section);
    IniSpan k = ini_span_for(store, key);
    IniSpan v = ini_span_for(store, value);
    IniSpan c = ini_span_for(store, comment);
    int refused = ini_refusal({s, k, v}, c, ini_mark_of(store), (store->options & INI_READ_LONG_TEXTS) != 0);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    const IniSection* found = ini_lookup_section(store, s);
    if (ini_several_sections(store, found)) {
        return INI_REASON_SEVERAL_SECTIONS;
    }
    if (ini_entries_unloaded(found)) {
        return INI_REASON_PARTIAL_STORE;
    }
    if (ini_several_values(ini_lookup_entry(found, k)) != 0) {
        return INI_REASON_SEVERAL_VALUES;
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
    IniSpan mark = ini_mark_of(store);
    int refused = ini_refusal({}, c, mark);
    if (refused != INI_REASON_NONE) {
        return refused;
    }
    ini_store_comment(store->store.closingComment, c, mark);
    ini_mark_changed(store->layout, nullptr, INI_CHANGED_COMMENT);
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
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_ADD_SECTION, name, nullptr, nullptr, comment);
    }
    return store != nullptr ? ini_add_result(store, ini_add_section_to(ini_record_of(store), name, comment)) : 0;
}

int ini_store_add_entry(IniStore* store, const char* section, const char* key, const char* value, const char* comment)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_ADD_ENTRY, section, key, value, comment);
    }
    if (store == nullptr) {
        return 0;
    }
    int reason = ini_add_entry_to(ini_record_of(store), section, key, value, comment);
    if (reason == INI_REASON_SEVERAL_VALUES || reason == INI_REASON_PARTIAL_STORE ||
        reason == INI_REASON_SEVERAL_SECTIONS) {
        // As a refused set, it names the key.
        return ini_refuse_change(&ini_record_of(store)->error, reason, ini_span(section), ini_span(key));
    }
    return ini_add_result(store, reason);
}

int ini_store_set_closing_comment(IniStore* store, const char* comment)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_CLOSING, nullptr, nullptr, nullptr, comment);
    }
    return store != nullptr ? ini_add_result(store, ini_set_closing_comment_of(ini_record_of(store), comment)) : 0;
}

// Frees an entry unlinked from its section, with its long texts.
static void ini_drop_record(IniStoreRecord* owner, IniEntry* entry)
{
    if (IniLayout* layout = ini_record_of(entry)->layout) {
        ini_drop_long_texts(owner, &layout->whole);
    }
    ini_chunks_give(&owner->chunks, ini_entry_kind(owner), ini_record_of(entry));
}

// Unlinks, in one walk, the assignments of `key` in `section` that `goes`
// picks (given each one and whether an earlier one is kept), and returns
// them as a list, to be freed after the walk, as the key or the value
// compared may be the text of one of them. Each assignment kept is marked
// as the key's first or a later one; `*lastKept` is the last kept, or null.
template <typename Goes>
static IniEntry* ini_unlink_assignments(IniSection* section, IniSpan key, Goes goes, IniEntry** lastKept)
{
    bool anyCase = ini_record_of(section)->anyCase;
    IniEntry* gone = nullptr;
    IniEntry** tail = &gone;
    IniEntry* before = nullptr;
    *lastKept = nullptr;
    for (IniEntry* e = section->firstEntry; e != nullptr;) {
        IniEntry* next = e->next;
        bool assignment = ini_field_is(ini_entry_key(e), key, anyCase);
        if (assignment && goes(e, *lastKept != nullptr)) {
            (before == nullptr ? section->firstEntry : before->next) = next;
            section->entryCount--;
            *tail = e;
            tail = &e->next;
        } else {
            if (assignment) {
                if (IniLayout* layout = ini_record_of(e)->layout) {
                    layout->several = *lastKept != nullptr;
                }
                *lastKept = e;
            }
            before = e;
        }
        e = next;
    }
    *tail = nullptr;
    section->lastEntry = before;
    return gone;
}

// Frees the entries of a list that ini_unlink_assignments made; how many.
static int ini_drop_entries(IniStoreRecord* owner, IniEntry* gone)
{
    int count = 0;
    while (gone != nullptr) {
        IniEntry* next = gone->next;
        ini_drop_record(owner, gone);
        gone = next;
        ++count;
    }
    return count;
}

// Unlinks and frees every assignment of `key` in `section` (but its first,
// with `keepFirst`).
static void ini_drop_assignments(IniStoreRecord* owner, IniSection* section, IniSpan key, bool keepFirst)
{
    IniEntry* lastKept = nullptr;
    auto goes = [keepFirst](const IniEntry*, bool earlierKept) { return !keepFirst || earlierKept; };
    ini_drop_entries(owner, ini_unlink_assignments(section, key, goes, &lastKept));
}

IniEntry* ini_put_one_value(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value)
{
    IniSectionRecord* home = ini_record_of(section);
    std::uint32_t hash = ini_hash(key, home->anyCase);
    IniEntry* last = ini_lookup_entry(section, key, hash);
    if (ini_several_values(last) == 0) {
        return ini_put_entry(store, section, key, value, nullptr);
    }
    IniEntry* first = section->firstEntry;
    while (!ini_field_is(ini_entry_key(first), key, home->anyCase)) {
        first = first->next;
    }
    // The value first, the one step that can fail: a refusal changes nothing.
    IniLayout* kept = ini_record_of(first)->layout;
    if (kept->bare || !ini_field_is(ini_entry_value(first), value)) {
        if (!ini_set_entry_value(store, first, value, 0)) {
            return nullptr;
        }
        kept->bare = false;
        ini_mark_changed(store->layout, ini_place(ini_record_of(first)), INI_CHANGED_VALUE);
    }
    ini_index_replace(home->entries, last, first, hash);
    ini_drop_assignments(store, section, key, true);
    ini_mark_changed(store->layout, nullptr, INI_CHANGED_STORE);
    return first;
}

// The global keys have no header: without an entry they are no longer in the file.
static void ini_drop_empty_global(IniStore* store, const IniSection* home)
{
    if (home->firstEntry == nullptr && home->name[0] == '\0' &&
        (ini_record_of(store)->options & INI_READ_GLOBAL_KEYS) != 0) {
        ini_store_remove_section(store, "");
    }
}

// Removes every assignment of `key` from `home`, a section of `store` (or
// null) whose name is `section`, as ini_store_remove_entry.
static int ini_remove_entry_of(IniStore* store, IniSection* home, const char* section, const char* key)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_REMOVE, section, key, nullptr, nullptr);
    }
    IniSpan k = ini_whole_span(key);
    // A null key is absent from every section, as in a whole store: no
    // refusal, and the last error left alone.
    if (k.text != nullptr && ini_entries_unloaded(home)) {
        return ini_refuse_change(&ini_record_of(store)->error, INI_REASON_PARTIAL_STORE, ini_span(section), k);
    }
    IniEntry* entry = k.text != nullptr ? ini_lookup_entry(home, k) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    IniSectionRecord* record = ini_record_of(home);
    ini_index_forget(&record->entries, entry, ini_hash(k, record->anyCase));
    IniStoreRecord* owner = ini_record_of(store);
    if (ini_several_values(entry) == 0) {
        ini_unlink(home->firstEntry, home->lastEntry, home->entryCount, entry);
        ini_drop_record(owner, entry);
    } else {
        ini_drop_assignments(owner, home, k, false);
    }
    ini_mark_changed(owner->layout, nullptr, INI_CHANGED_STORE);
    ini_drop_empty_global(store, home);
    return 1;
}

int ini_store_remove_entry(IniStore* store, const char* section, const char* key)
{
    IniSection* home = ini_store_find_section(store, section);
    if (key != nullptr && home != nullptr && ini_several_sections(ini_record_of(store), home)) {
        return ini_refuse_change(&ini_record_of(store)->error, INI_REASON_SEVERAL_SECTIONS, ini_span(section),
                                 ini_span(key));
    }
    return ini_remove_entry_of(store, home, section, key);
}

int ini_store_remove_block_entry(IniStore* store, IniSection* section, const char* key)
{
    if (store != nullptr && ini_refuse_layered_block(ini_record_of(store))) {
        return 0;
    }
    return store != nullptr && section != nullptr ? ini_remove_entry_of(store, section, ini_section_name(section), key)
                                                  : 0;
}

int ini_store_remove_value(IniStore* store, const char* section, const char* key, const char* value)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_REMOVE_VALUE, section, key, value, nullptr);
    }
    IniSpan k = ini_whole_span(key);
    IniSpan v = ini_whole_span(value);
    IniSection* home = ini_store_find_section(store, section);
    // Null texts are absent, as for a removal of the key.
    if (k.text == nullptr || v.text == nullptr) {
        return 0;
    }
    if (home != nullptr && (ini_several_sections(ini_record_of(store), home) || ini_entries_unloaded(home))) {
        int reason = ini_entries_unloaded(home) ? INI_REASON_PARTIAL_STORE : INI_REASON_SEVERAL_SECTIONS;
        ini_refuse_change(&ini_record_of(store)->error, reason, ini_span(section), k);
        return -1;
    }
    IniEntry* last = ini_lookup_entry(home, k);
    if (last == nullptr) {
        return 0;
    }
    IniEntry* lastKept = nullptr;
    auto goes = [v](const IniEntry* e, bool) { return ini_field_is(ini_entry_value(e), v); };
    IniEntry* gone = ini_unlink_assignments(home, k, goes, &lastKept);
    if (gone == nullptr) {
        return 0;
    }
    // The index holds the key's last assignment.
    IniSectionRecord* record = ini_record_of(home);
    std::uint32_t hash = ini_hash(k, record->anyCase);
    if (lastKept == nullptr) {
        ini_index_forget(&record->entries, last, hash);
    } else if (lastKept != last) {
        ini_index_replace(record->entries, last, lastKept, hash);
    }
    IniStoreRecord* owner = ini_record_of(store);
    int removed = ini_drop_entries(owner, gone);
    ini_mark_changed(owner->layout, nullptr, INI_CHANGED_STORE);
    ini_drop_empty_global(store, home);
    return removed;
}

// Removes `section` of `store` with its headers and entries.
static void ini_remove_section_of(IniStore* store, IniSection* section)
{
    IniStoreRecord* record = ini_record_of(store);
    // Every header of the section goes with it.
    if (const IniPlace* place = ini_place(ini_record_of(section))) {
        ini_forget_headers(record->layout, place, section);
    }
    // The index holds the first section of a name; the next of it, if
    // any, takes its slot.
    IniSpan n = ini_whole_span(ini_section_name(section));
    std::uint32_t hash = ini_hash(n, ini_any_case(record));
    if (ini_lookup_section(record, n, hash) == section) {
        IniSection* next = section->next;
        while (next != nullptr && !ini_field_is(ini_section_name(next), n, ini_any_case(record))) {
            next = next->next;
        }
        if (next != nullptr) {
            ini_index_replace(record->sections, section, next, hash);
        } else {
            ini_index_forget(&record->sections, section, hash);
        }
    }
    ini_unlink(store->firstSection, store->lastSection, store->sectionCount, section);
    ini_drop_long_values(record, section);
    ini_free_section(record, section);
    ini_mark_changed(record->layout, nullptr, INI_CHANGED_STORE);
}

int ini_store_remove_section(IniStore* store, const char* name)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_REMOVE_SECTION, name, nullptr, nullptr, nullptr);
    }
    IniSection* section = ini_store_find_section(store, name);
    if (section == nullptr) {
        return 0;
    }
    if (ini_several_sections(ini_record_of(store), section)) {
        return ini_refuse_change(&ini_record_of(store)->error, INI_REASON_SEVERAL_SECTIONS, ini_span(name),
                                 IniSpan{"", 0});
    }
    ini_remove_section_of(store, section);
    return 1;
}

int ini_store_remove_block(IniStore* store, IniSection* section)
{
    if (store == nullptr || section == nullptr || ini_refuse_layered_block(ini_record_of(store))) {
        return 0;
    }
    ini_remove_section_of(store, section);
    return 1;
}

IniSection* ini_store_find_block(IniStore* store, const char* name, int index)
{
    IniSpan n = ini_whole_span(name);
    if (store == nullptr || n.text == nullptr || index < 0) {
        return nullptr;
    }
    const IniStoreRecord* record = ini_record_of(store);
    for (IniSection* section = ini_lookup_section(record, n); section != nullptr; section = section->next) {
        if (ini_field_is(ini_section_name(section), n, ini_any_case(record)) && index-- == 0) {
            return section;
        }
    }
    return nullptr;
}

IniSection* ini_store_add_block(IniStore* store, const char* name, const char* comment)
{
    if (store == nullptr) {
        return nullptr;
    }
    IniStoreRecord* record = ini_record_of(store);
    if (ini_refuse_layered_block(record)) {
        return nullptr;
    }
    IniSpan n = ini_span_for(record, name);
    IniSpan c = ini_span_for(record, comment);
    bool blocks = (record->options & INI_READ_SECTION_BLOCKS) != 0;
    int reason = ini_refusal({n}, c, ini_mark_of(record), (record->options & INI_READ_LONG_TEXTS) != 0);
    if (reason == INI_REASON_NONE) {
        const IniSection* found = ini_lookup_section(record, n);
        // The global keys stand first, under no header: none follows the file's last line.
        bool global = n.length == 0 && (record->options & INI_READ_GLOBAL_KEYS) != 0;
        reason = global                        ? INI_REASON_EMPTY_SECTION_NAME
                 : found != nullptr && !blocks ? INI_REASON_SEVERAL_SECTIONS
                                               : INI_REASON_NONE;
    }
    if (reason != INI_REASON_NONE) {
        ini_add_result(store, reason);
        return nullptr;
    }
    return blocks ? ini_put_new_section(record, n, c) : ini_put_section(record, n, c);
}
