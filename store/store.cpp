// Creating the store, finding, adding and replacing its sections and
// entries, and looking a value up. The contracts are in <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>

#include "store/state.h"
#include "store/text.h"

// Equality of names and keys: byte for byte. The first bytes are compared
// before the full comparison, as most names in a walk differ at once.
static bool ini_same_name(const char* a, const char* b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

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
    if (ini_state.store == nullptr) {
        return nullptr;
    }
    IniSection* recent = ini_state.recentSection;
    if (recent != nullptr && ini_same_name(recent->name, name)) {
        return recent;
    }
    for (IniSection* section = ini_state.store->firstSection; section != nullptr; section = section->next) {
        if (ini_same_name(section->name, name)) {
            ini_state.recentSection = section;
            return section;
        }
    }
    return nullptr;
}

IniEntry* ini_find_entry(const IniSection* section, const char* key)
{
    if (section == nullptr) {
        return nullptr;
    }
    for (IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
        if (ini_same_name(entry->key, key)) {
            return entry;
        }
    }
    return nullptr;
}

void ini_add_section(const char* name, const char* comment)
{
    IniStore* store = ini_state.store;
    if (store == nullptr || !ini_text_fits(name) || !ini_comment_fits(comment)) {
        return;
    }
    IniSection* section = ini_find_section(name);
    ini_state.lastError = nullptr;
    if (section != nullptr) {
        ini_store_comment(section->comment, comment);
        return;
    }
    section = static_cast<IniSection*>(std::malloc(sizeof(IniSection)));
    if (section == nullptr) {
        ini_state.lastError = INI_ERROR_NO_MEMORY;
        return;
    }
    ini_copy_text(section->name, INI_FIELD_SIZE, name);
    ini_store_comment(section->comment, comment);
    section->firstEntry = nullptr;
    section->lastEntry = nullptr;
    section->entryCount = 0;
    section->next = nullptr;

    store->sectionCount++;
    if (store->lastSection == nullptr) {
        store->firstSection = section;
    } else {
        store->lastSection->next = section;
    }
    store->lastSection = section;
    // The entries that follow a header go to the section it just added.
    ini_state.recentSection = section;
}

void ini_add_entry(const char* section, const char* key, const char* value, const char* comment)
{
    if (ini_state.store == nullptr || !ini_text_fits(section) || !ini_text_fits(key) || !ini_text_fits(value) ||
        !ini_comment_fits(comment)) {
        return;
    }
    IniSection* home = ini_find_section(section);
    if (home == nullptr) {
        ini_add_section(section, "");
        home = ini_find_section(section);
        if (home == nullptr) {
            return;
        }
    }
    IniEntry* entry = ini_find_entry(home, key);
    if (entry != nullptr) {
        ini_store_comment(entry->comment, comment);
        ini_copy_text(entry->value, INI_FIELD_SIZE, value);
        return;
    }
    entry = static_cast<IniEntry*>(std::malloc(sizeof(IniEntry)));
    if (entry == nullptr) {
        ini_state.lastError = INI_ERROR_NO_MEMORY;
        return;
    }
    entry->next = nullptr;
    ini_store_comment(entry->comment, comment);
    ini_copy_text(entry->key, INI_FIELD_SIZE, key);
    ini_copy_text(entry->value, INI_FIELD_SIZE, value);

    home->entryCount++;
    if (home->lastEntry == nullptr) {
        home->firstEntry = entry;
    } else {
        home->lastEntry->next = entry;
    }
    home->lastEntry = entry;
}

void ini_set_closing_comment(const char* comment)
{
    if (ini_state.store != nullptr && ini_comment_fits(comment)) {
        ini_store_comment(ini_state.store->closingComment, comment);
    }
}

const char* ini_get_value(const char* section, const char* key)
{
    static const char empty[] = "";
    const IniEntry* entry = ini_find_entry(ini_find_section(section), key);
    return entry != nullptr ? entry->value : empty;
}
