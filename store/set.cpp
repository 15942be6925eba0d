// SPDX-License-Identifier: MIT
// Setting a value that the writer can write so that it reads back.
// Contract: <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>

#include "syntax/layout.h"
#include "syntax/rules.h"
#include "store/layers.h"
#include "store/store.h"

namespace {

// A copy of a long text, freed with it.
struct IniCopy {
    char* bytes = nullptr;
    IniCopy() = default;
    IniCopy(const IniCopy&) = delete;
    IniCopy& operator=(const IniCopy&) = delete;
    ~IniCopy() { std::free(bytes); }
    char* take(std::size_t size)
    {
        bytes = static_cast<char*>(std::malloc(size));
        return bytes;
    }
};

// INI_REASON_COMMENT_IN_VALUE where `value`, of one line, would replace
// the lines of the loaded `entry` with the comment lines among them, which
// it could not keep; else 0.
int ini_over_comment_lines(const IniStoreRecord* record, const IniEntry* entry, const char* value)
{
    const IniLayout* layout = entry != nullptr ? ini_record_of(entry)->layout : nullptr;
    if (layout == nullptr || std::strchr(value, '\n') != nullptr ||
        !ini_value_holds_comment_lines(record->layout, &layout->place, record->options)) {
        return 0;
    }
    return INI_REASON_COMMENT_IN_VALUE;
}

// An added key alone stands after the key's last assignment, as an added
// value does; only a store read with INI_READ_BARE_KEYS holds one.
struct IniAddBareKey {
    static int check(const IniStoreRecord*, const IniSection*, IniSpan, const char*) { return 0; }
    static IniEntry* store(IniStoreRecord* record, IniSection* home, IniSpan key, IniSpan value)
    {
        IniEntry* entry = ini_append_entry(record, home, key, value, IniSpan{"", 0}, false);
        if (entry != nullptr) {
            ini_record_of(entry)->layout->bare = true;
        }
        return entry;
    }
};

// The round-trip rule for the entry that `Store` makes: an assignment, or
// a key alone.
template <typename Store>
int ini_rule_of(const Store&, const char* key, const char* value, unsigned options)
{
    return ini_rule_entry_with(key, value, options);
}
int ini_rule_of(const IniAddBareKey&, const char* key, const char*, unsigned options)
{
    return ini_rule_bare_key_with(key, options);
}

// A set or an added value of `key` in `section`: checked as the writer
// would write it, then stored by `store` (with the section, which is added
// when absent). With `block`, in that section of the store, whose name
// `section` is. Returns 1 when stored; 0 and changes nothing when refused.
template <typename Store>
int ini_change_value(IniStore* store, const char* section, const char* key, const char* value, Store put,
                     IniSection* block = nullptr)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    IniSpan s = ini_span(section);
    IniSpan k = ini_span(key);
    IniSpan v = ini_span(value);
    if (s.text == nullptr || k.text == nullptr || v.text == nullptr) {
        return ini_refuse_change(&record->error, INI_REASON_NULL_TEXT, s, k);
    }
    // A store read with INI_READ_LONG_TEXTS takes texts of any length.
    if ((record->options & INI_READ_LONG_TEXTS) != 0) {
        s = ini_whole_span(section);
        k = ini_whole_span(key);
        v = ini_whole_span(value);
    } else if (!ini_span_fits(s) || !ini_span_fits(k) || !ini_span_fits(v)) {
        return ini_refuse_change(&record->error, INI_REASON_TEXT_TOO_LONG, s, k);
    }
    // Copies first: the texts may lie in the store, and adding the section
    // clears the last error, whose message a set leaves alone.
    char fields[3][INI_FIELD_SIZE];
    IniCopy copies[3];
    char* texts[3] = {fields[0], fields[1], fields[2]};
    const IniSpan spans[3] = {s, k, v};
    for (int i = 0; i < 3; ++i) {
        if (!ini_span_fits(spans[i])) {
            texts[i] = copies[i].take(spans[i].length + 1);
        }
        if (texts[i] == nullptr) {
            ini_fail(&record->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
            return 0;
        }
        std::memcpy(texts[i], spans[i].text, spans[i].length);
        texts[i][spans[i].length] = '\0';
    }
    const char* sectionName = texts[0];
    const char* keyText = texts[1];
    const char* valueText = texts[2];
    // An entry under an empty name reads back only as a global key: with
    // INI_READ_GLOBAL_KEYS, in the section that stands first.
    unsigned options = record->options;
    const IniSection* first = store->firstSection;
    bool global = (options & INI_READ_GLOBAL_KEYS) != 0 && (first == nullptr || first->name[0] == '\0');
    int broken =
        s.length == 0 ? (global ? 0 : INI_REASON_EMPTY_SECTION_NAME) : ini_rule_section_with(sectionName, options);
    if (broken == 0) {
        broken = ini_rule_of(put, keyText, valueText, options);
    }
    IniSpan name{sectionName, s.length};
    IniSpan keySpan{keyText, k.length};
    IniSpan valueSpan{valueText, v.length};
    if (broken == 0) {
        const IniSection* found = block != nullptr ? block : ini_lookup_section(record, name);
        broken = block == nullptr && ini_several_sections(record, found) ? INI_REASON_SEVERAL_SECTIONS
                 : ini_entries_unloaded(found)                           ? INI_REASON_PARTIAL_STORE
                                                                         : put.check(record, found, keySpan, valueText);
    }
    if (broken != 0) {
        return ini_refuse_change(&record->error, broken, s, k);
    }
    IniError kept = record->error;
    IniSection* home = block != nullptr ? block : ini_section_for(record, name);
    if (home == nullptr) {
        return 0;
    }
    record->error = kept;
    return put.store(record, home, keySpan, valueSpan) != nullptr ? 1 : 0;
}

// A set replaces the one value a key has.
struct IniSetValue {
    static int check(const IniStoreRecord* record, const IniSection* section, IniSpan key, const char* value)
    {
        const IniEntry* entry = ini_lookup_entry(section, key);
        int several = ini_several_values(entry);
        return several != 0 ? several : ini_over_comment_lines(record, entry, value);
    }
    static IniEntry* store(IniStoreRecord* record, IniSection* home, IniSpan key, IniSpan value)
    {
        return ini_put_entry(record, home, key, value, nullptr);
    }
};

// A replacement leaves one assignment, where the first stood.
struct IniReplaceValues {
    static int check(const IniStoreRecord* record, const IniSection* section, IniSpan key, const char* value)
    {
        if (record->layout == nullptr || std::strchr(value, '\n') != nullptr) {
            return 0;
        }
        const IniEntry* first = section != nullptr ? section->firstEntry : nullptr;
        while (first != nullptr && !ini_field_is(ini_entry_key(first), key, ini_record_of(section)->anyCase)) {
            first = first->next;
        }
        return ini_over_comment_lines(record, first, value);
    }
    static IniEntry* store(IniStoreRecord* record, IniSection* home, IniSpan key, IniSpan value)
    {
        return ini_put_one_value(record, home, key, value);
    }
};

// An added value stands after the key's last; the strict format holds a
// key once.
struct IniAddValue {
    static int check(const IniStoreRecord* record, const IniSection* section, IniSpan key, const char*)
    {
        return record->options == 0 && ini_lookup_entry(section, key) != nullptr ? INI_REASON_SEVERAL_VALUES : 0;
    }
    static IniEntry* store(IniStoreRecord* record, IniSection* home, IniSpan key, IniSpan value)
    {
        return record->options == 0 ? ini_put_entry(record, home, key, value, nullptr)
                                    : ini_append_entry(record, home, key, value, IniSpan{"", 0}, false);
    }
};

} // namespace

int ini_store_set_value(IniStore* store, const char* section, const char* key, const char* value)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_SET, section, key, value, nullptr);
    }
    return ini_change_value(store, section, key, value, IniSetValue{});
}

int ini_store_add_value(IniStore* store, const char* section, const char* key, const char* value)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_ADD_VALUE, section, key, value, nullptr);
    }
    return ini_change_value(store, section, key, value, IniAddValue{});
}

int ini_store_replace_values(IniStore* store, const char* section, const char* key, const char* value)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_REPLACE, section, key, value, nullptr);
    }
    return ini_change_value(store, section, key, value, IniReplaceValues{});
}

namespace {

// A change of `key` in the one section `section` that a block call names.
template <typename Change>
int ini_change_block_value(IniStore* store, IniSection* section, const char* key, const char* value, Change change)
{
    if (store != nullptr && ini_refuse_layered_block(ini_record_of(store))) {
        return 0;
    }
    if (store != nullptr && section == nullptr) {
        return ini_refuse_change(&ini_record_of(store)->error, INI_REASON_NULL_TEXT, IniSpan{"", 0}, ini_span(key));
    }
    return ini_change_value(store, section != nullptr ? ini_section_name(section) : nullptr, key, value, change,
                            section);
}

} // namespace

int ini_store_set_block_value(IniStore* store, IniSection* section, const char* key, const char* value)
{
    return ini_change_block_value(store, section, key, value, IniSetValue{});
}

int ini_store_add_block_value(IniStore* store, IniSection* section, const char* key, const char* value)
{
    return ini_change_block_value(store, section, key, value, IniAddValue{});
}

int ini_store_add_bare_key(IniStore* store, const char* section, const char* key)
{
    if (store != nullptr && ini_edits_layers(ini_record_of(store))) {
        return ini_edit_layers(ini_record_of(store), INI_EDIT_BARE_KEY, section, key, nullptr, nullptr);
    }
    return ini_change_value(store, section, key, "", IniAddBareKey{});
}
