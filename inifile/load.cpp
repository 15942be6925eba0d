// SPDX-License-Identifier: MIT
// The loads: a file or a buffer into a store. Contracts: <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "inifile/reader.h"
#include "store/default.h"
#include "store/store.h"

namespace {

// Empties the store and clears its error, as every load begins.
void ini_begin_load(IniStoreRecord* store)
{
    ini_store_empty(store);
    ini_clear_error(&store->error);
    store->error.line = 0;
    store->partial = false;
    store->fileName[0] = '\0';
}

int ini_end_load(IniStoreRecord* store, const IniParseResult& result)
{
    if (result.message == nullptr) {
        return 1;
    }
    ini_fail(&store->error, INI_ERROR_LOAD, result.reason, result.systemError);
    store->error.line = result.line;
    store->partial = result.opened;
    return 0;
}

// Loads the file named `name` into `store`: a copy, made before anything
// was freed, or a text that fits no field.
int ini_load_named(IniStoreRecord* store, IniSpan name)
{
    ini_begin_load(store);
    if (!ini_span_fits(name)) {
        // A cut name would name another file, which a later save would overwrite.
        ini_fail(&store->error, INI_ERROR_LOAD, name.text == nullptr ? INI_REASON_NULL_TEXT : INI_REASON_NAME_TOO_LONG,
                 0);
        return 0;
    }
    ini_copy_span(store->fileName, name);
    return ini_end_load(store, ini_parse_path(store, store->fileName));
}

// Whether `data` lies in one of the store's records, which the load frees.
bool ini_points_into(const IniStoreRecord* store, const char* data)
{
    auto inside = [data](const void* record, std::size_t size) {
        const char* start = static_cast<const char*>(record);
        return !std::less<const char*>()(data, start) && std::less<const char*>()(data, start + size);
    };
    for (const IniSection* s = store->store.firstSection; s != nullptr; s = s->next) {
        if (inside(s, sizeof(IniSectionRecord) + sizeof(IniLayout))) {
            return true;
        }
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            if (inside(e, sizeof(IniEntryRecord) + sizeof(IniLayout))) {
                return true;
            }
        }
    }
    return inside(store, sizeof(IniStoreRecord));
}

int ini_load_bytes(IniStoreRecord* store, const char* data, std::size_t size)
{
    if (data == nullptr && size > 0) {
        ini_begin_load(store);
        ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_NULL_TEXT, 0);
        return 0;
    }
    // Bytes that the store itself holds are copied before it is emptied.
    char* copy = nullptr;
    if (size > 0 && ini_points_into(store, data)) {
        copy = static_cast<char*>(std::malloc(size));
        if (copy == nullptr) {
            ini_begin_load(store);
            ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_NO_MEMORY, 0);
            return 0;
        }
        std::memcpy(copy, data, size);
        data = copy;
    }
    ini_begin_load(store);
    IniLineReader reader;
    ini_lines_from_buffer(&reader, data, size);
    IniParseResult result = ini_parse_lines(store, &reader);
    // A buffer names no file that a save could cut.
    result.opened = false;
    std::free(copy);
    return ini_end_load(store, result);
}

// A copy of the name, taken before the store that may hold it is freed.
struct IniName {
    IniSpan span;
    char text[INI_FIELD_SIZE];
};

void ini_keep_name(IniName* name, const char* fileName)
{
    name->span = ini_span(fileName);
    if (ini_span_fits(name->span)) {
        ini_copy_span(name->text, name->span);
        name->span.text = name->text;
    }
}

} // namespace

int ini_store_load(IniStore* store, const char* fileName)
{
    if (store == nullptr) {
        return 0;
    }
    IniName name;
    ini_keep_name(&name, fileName);
    return ini_load_named(ini_record_of(store), name.span);
}

int ini_store_load_buffer(IniStore* store, const char* data, size_t size)
{
    return store != nullptr ? ini_load_bytes(ini_record_of(store), data, size) : 0;
}

int ini_load(const char* fileName)
{
    IniName name;
    ini_keep_name(&name, fileName);
    ini_default_error()->line = 0;
    ini_create_store();
    IniStoreRecord* store = ini_default_store();
    return store != nullptr ? ini_load_named(store, name.span) : 0;
}

int ini_load_buffer(const char* data, size_t size)
{
    ini_default_error()->line = 0;
    // The bytes may lie in the store that is about to be released.
    IniStoreRecord* old = ini_default_store();
    char* copy = nullptr;
    if (old != nullptr && data != nullptr && size > 0 && ini_points_into(old, data)) {
        copy = static_cast<char*>(std::malloc(size));
        if (copy == nullptr) {
            ini_fail(ini_default_error(), INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
            return 0;
        }
        std::memcpy(copy, data, size);
        data = copy;
    }
    ini_create_store();
    IniStoreRecord* store = ini_default_store();
    int loaded = store != nullptr ? ini_load_bytes(store, data, size) : 0;
    std::free(copy);
    return loaded;
}
