// SPDX-License-Identifier: MIT
// The default store: the process-wide calls are the store calls on it.
// Contracts: <inifile/inifile.h>.
#include "store/default.h"

#include "store/store.h"

namespace {

struct IniDefault {
    IniStore* store; // the current default store, or null
    IniError error;  // the last error while there is no store
};

// Zero at process start: no store, no error.
IniDefault ini_default;

} // namespace

IniStoreRecord* ini_default_record()
{
    return ini_default.store != nullptr ? ini_record_of(ini_default.store) : nullptr;
}

IniError* ini_default_error()
{
    IniStoreRecord* store = ini_default_record();
    return store != nullptr ? &store->error : &ini_default.error;
}

void ini_release_store()
{
    if (ini_default.store != nullptr) {
        ini_default.error = ini_record_of(ini_default.store)->error;
        ini_store_free(ini_default.store);
        ini_default.store = nullptr;
    }
}

void ini_create_store(void)
{
    // The last error goes over to the new store as it is.
    if (ini_default.store != nullptr) {
        ini_default.error = ini_record_of(ini_default.store)->error;
    }
    // The new store takes over the chunks and tables of the one it replaces,
    // as a store reloaded keeps its own, so that a program that reloads by
    // ini_load takes no fresh memory and no page faults.
    IniStore* store = ini_store_renew(ini_default.store);
    if (store == nullptr) {
        ini_release_store();
        ini_fail(&ini_default.error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return;
    }
    ini_record_of(store)->error = ini_default.error;
    ini_default.store = store;
}

IniStore* ini_default_store(void) { return ini_default.store; }

const IniStore* ini_get_store(void) { return ini_default.store; }

const char* ini_last_error(void) { return ini_default_error()->message; }
int ini_last_error_line(void) { return ini_default_error()->line; }
int ini_last_error_reason(void) { return ini_default_error()->reason; }
int ini_last_error_errno(void) { return ini_default_error()->systemError; }
const char* ini_last_error_section(void) { return ini_default_error()->section; }
const char* ini_last_error_key(void) { return ini_default_error()->key; }

IniSection* ini_find_section(const char* name) { return ini_store_find_section(ini_default.store, name); }

const char* ini_get_value(const char* section, const char* key)
{
    return ini_store_value(ini_default.store, section, key);
}

long ini_get_long(const char* section, const char* key, long fallback)
{
    return ini_store_get_long(ini_default.store, section, key, fallback);
}

double ini_get_double(const char* section, const char* key, double fallback)
{
    return ini_store_get_double(ini_default.store, section, key, fallback);
}

int ini_get_bool(const char* section, const char* key, int fallback)
{
    return ini_store_get_bool(ini_default.store, section, key, fallback);
}

// The process-wide adds change nothing, not even the last error, when they
// refuse: they ignore the reason that the store's adds report.
void ini_add_section(const char* name, const char* comment)
{
    if (ini_default.store != nullptr) {
        ini_add_section_to(ini_record_of(ini_default.store), name, comment);
    }
}

void ini_add_entry(const char* section, const char* key, const char* value, const char* comment)
{
    if (ini_default.store != nullptr) {
        ini_add_entry_to(ini_record_of(ini_default.store), section, key, value, comment);
    }
}

void ini_set_closing_comment(const char* comment)
{
    if (ini_default.store != nullptr) {
        ini_set_closing_comment_of(ini_record_of(ini_default.store), comment);
    }
}

int ini_set_value(const char* section, const char* key, const char* value)
{
    return ini_store_set_value(ini_default.store, section, key, value);
}

int ini_remove_entry(const char* section, const char* key)
{
    return ini_store_remove_entry(ini_default.store, section, key);
}

int ini_remove_section(const char* name) { return ini_store_remove_section(ini_default.store, name); }
