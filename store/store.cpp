// Creating the store, finding, adding and replacing its sections and
// entries, and looking a value up. The contracts are in <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>

#include "store/put.h"
#include "store/records.h"
#include "store/state.h"

// Equality of names and keys is byte for byte; the fingerprint is compared
// first, so most records that differ are passed without reading their text.
static bool ini_same(const char* field, std::uint32_t fingerprint, std::uint32_t wanted, IniSpan name)
{
    return fingerprint == wanted && std::memcmp(field, name.text, name.length) == 0 && field[name.length] == '\0';
}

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

static IniSection* ini_lookup_section(IniSpan name, std::uint32_t fingerprint)
{
    if (ini_state.store == nullptr) {
        return nullptr;
    }
    IniSection* recent = ini_state.recentSection;
    if (recent != nullptr && ini_same(recent->name, ini_name_fingerprint(recent), fingerprint, name)) {
        return recent;
    }
    for (IniSection* section = ini_state.store->firstSection; section != nullptr; section = section->next) {
        if (ini_same(section->name, ini_name_fingerprint(section), fingerprint, name)) {
            ini_state.recentSection = section;
            return section;
        }
    }
    return nullptr;
}

static IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key, std::uint32_t fingerprint)
{
    if (section == nullptr) {
        return nullptr;
    }
    for (IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
        if (ini_same(entry->key, ini_key_fingerprint(entry), fingerprint, key)) {
            return entry;
        }
    }
    return nullptr;
}

void ini_create_store(void)
{
    ini_release_store();
    IniStore* store = static_cast<IniStore*>(std::malloc(sizeof(IniStore)));
    if (store == nullptr) {
        ini_state.lastError = INI_ERROR_NO_MEMORY;
        return;
    }
    store->sectionCount = 0;
    store->firstSection = nullptr;
    store->lastSection = nullptr;
    store->closingComment[0] = '\0';
    ini_state.store = store;
}

IniSection* ini_find_section(const char* name)
{
    IniSpan span = ini_span(name);
    return ini_span_fits(span) ? ini_lookup_section(span, ini_fingerprint(span)) : nullptr;
}

IniEntry* ini_find_entry(const IniSection* section, const char* key)
{
    IniSpan span = ini_span(key);
    return ini_span_fits(span) ? ini_lookup_entry(section, span, ini_fingerprint(span)) : nullptr;
}

// Adds the section, or replaces its comment; returns it, or null when it
// could not be allocated.
static IniSection* ini_place_section(IniSpan name, std::uint32_t fingerprint, IniSpan comment)
{
    IniSection* section = ini_lookup_section(name, fingerprint);
    ini_state.lastError = nullptr;
    if (section != nullptr) {
        ini_store_comment(section->comment, comment);
        return section;
    }
    IniSectionRecord* record = static_cast<IniSectionRecord*>(std::malloc(sizeof(IniSectionRecord)));
    if (record == nullptr) {
        ini_state.lastError = INI_ERROR_NO_MEMORY;
        return nullptr;
    }
    record->nameFingerprint = fingerprint;
    section = &record->section;
    ini_copy_span(section->name, name);
    ini_store_comment(section->comment, comment);
    section->firstEntry = nullptr;
    section->lastEntry = nullptr;
    section->entryCount = 0;
    section->next = nullptr;

    IniStore* store = ini_state.store;
    ini_link_last(store->firstSection, store->lastSection, store->sectionCount, section);
    // The entries that follow a header go to the section it just added.
    ini_state.recentSection = section;
    return section;
}

void ini_put_section(IniSpan name, IniSpan comment)
{
    if (ini_state.store != nullptr) {
        ini_place_section(name, ini_fingerprint(name), comment);
    }
}

void ini_put_entry(IniSpan section, IniSpan key, IniSpan value, IniSpan comment)
{
    if (ini_state.store == nullptr) {
        return;
    }
    // Entries mostly go to the section of the header just read: a direct
    // comparison with it spares the fingerprint.
    IniSection* home = ini_state.recentSection;
    if (home == nullptr || std::memcmp(home->name, section.text, section.length) != 0 ||
        home->name[section.length] != '\0') {
        std::uint32_t sectionFingerprint = ini_fingerprint(section);
        home = ini_lookup_section(section, sectionFingerprint);
        if (home == nullptr) {
            home = ini_place_section(section, sectionFingerprint, IniSpan{"", 0});
            if (home == nullptr) {
                return;
            }
        }
    }
    std::uint32_t keyFingerprint = ini_fingerprint(key);
    IniEntry* entry = ini_lookup_entry(home, key, keyFingerprint);
    if (entry != nullptr) {
        ini_store_comment(entry->comment, comment);
        ini_copy_span(entry->value, value);
        return;
    }
    IniEntryRecord* record = static_cast<IniEntryRecord*>(std::malloc(sizeof(IniEntryRecord)));
    if (record == nullptr) {
        ini_state.lastError = INI_ERROR_NO_MEMORY;
        return;
    }
    record->keyFingerprint = keyFingerprint;
    entry = &record->entry;
    entry->next = nullptr;
    ini_store_comment(entry->comment, comment);
    ini_copy_span(entry->key, key);
    ini_copy_span(entry->value, value);

    ini_link_last(home->firstEntry, home->lastEntry, home->entryCount, entry);
}

void ini_put_closing_comment(IniSpan comment)
{
    if (ini_state.store != nullptr) {
        ini_store_comment(ini_state.store->closingComment, comment);
    }
}

void ini_add_section(const char* name, const char* comment)
{
    IniSpan n = ini_span(name);
    IniSpan c = ini_span(comment);
    if (ini_span_fits(n) && ini_comment_fits(c)) {
        ini_put_section(n, c);
    }
}

void ini_add_entry(const char* section, const char* key, const char* value, const char* comment)
{
    IniSpan s = ini_span(section);
    IniSpan k = ini_span(key);
    IniSpan v = ini_span(value);
    IniSpan c = ini_span(comment);
    if (ini_span_fits(s) && ini_span_fits(k) && ini_span_fits(v) && ini_comment_fits(c)) {
        ini_put_entry(s, k, v, c);
    }
}

void ini_set_closing_comment(const char* comment)
{
    IniSpan c = ini_span(comment);
    if (ini_comment_fits(c)) {
        ini_put_closing_comment(c);
    }
}

const char* ini_get_value(const char* section, const char* key)
{
    static const char empty[] = "";
    const IniEntry* entry = ini_find_entry(ini_find_section(section), key);
    return entry != nullptr ? entry->value : empty;
}
