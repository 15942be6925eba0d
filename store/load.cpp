// SPDX-License-Identifier: MIT
// The loads: a file or a buffer into a store. Contracts: <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "syntax/layout.h"
#include "syntax/reader.h"
#include "platform/platform.h"
#include "store/default.h"
#include "store/layers.h"
#include "store/store.h"

namespace {

// Empties the store and clears its error, as every load begins; the store
// then reads by `options`, with its writer's layout where they are not 0.
// False where that layout could not be had: the store then reads by the
// strict rules, which keep none, and the caller fails the load. `named`:
// the caller has put the file name in place, which stays.
bool ini_begin_load(IniStoreRecord* store, unsigned options = 0, bool named = false)
{
    // The records go as they were made, by the options they were read with.
    ini_store_empty(store);
    // A load of one file forgets the layers.
    ini_layers_free(store);
    store->options = options & INI_READ_ALL;
    ini_clear_error(&store->error);
    store->error.line = 0;
    store->partial = false;
    if (!named) {
        store->fileName[0] = '\0';
    }
    if (store->options != 0) {
        store->layout = ini_file_layout_new();
        if (store->layout == nullptr) {
            store->options = 0;
            return false;
        }
    }
    return true;
}

// The result of a load whose store's layout could not be had.
const IniParseResult INI_NO_LAYOUT{INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0, 0, false};

int ini_end_load(IniStoreRecord* store, const IniParseResult& result)
{
    if (result.message == nullptr) {
        return 1;
    }
    ini_fail(&store->error, INI_ERROR_LOAD, result.reason, result.systemError);
    store->error.line = result.line;
    // Only a file that does not exist may be made by a save: one that
    // could not be opened for any other reason (no descriptor left, no
    // permission to read) is there, and a save would replace all of it.
    store->partial = result.opened || (store->fileName[0] != '\0' && result.reason != INI_REASON_FILE_NOT_FOUND);
    return 0;
}

// Reads the file by the store's options as it is read, into the store's
// own copy: the writer gives back from it what did not change. A failing
// line stops the read there.
IniParseResult ini_parse_file_with_layout(IniStoreRecord* store, const char* fileName)
{
    int fd = -1;
    IniSystemResult opened = ini_file_open_read(fileName, &fd);
    if (opened.reason != INI_REASON_NONE) {
        return {INI_ERROR_OPEN, opened.reason, opened.systemError, 0, false};
    }
    // The window has room for the file's bytes at once where the system
    // tells their size, and for one more, so that the read that finds the
    // end needs no larger window: the bytes are read into place, not copied
    // as the window doubles.
    std::size_t expected = ini_file_size(fd);
    std::size_t room = expected > 0 && expected <= INI_LAYOUT_TEXT_MAX ? expected + 1 : INI_READ_BLOCK;
    IniLineReader reader;
    IniParseResult result{INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0, 0, true};
    if (ini_lines_from_file_window(&reader, fd, room)) {
        reader.keep = 0;
        reader.limit = INI_LAYOUT_TEXT_MAX;
        reader.size = expected;
        result = ini_parse_with_layout(store, &reader);
    }
    std::free(ini_lines_take_window(&reader));
    ini_file_close(fd);
    return result;
}

// What the store keeps of the input that a load of `keep` read (or read
// part of: `loaded` 0), the section named `only` alone in the two keeps of
// one section.
void ini_settle_keep(IniStoreRecord* store, int loaded, const char* only, int keep)
{
    if (loaded == 1 && keep == INI_KEEP_SECTION_TO_READ) {
        // Only part of the file is held: a save would lose the rest, and a
        // write writes what is held, not the file's bytes.
        store->partial = true;
        ini_mark_changed(store->layout, nullptr, INI_CHANGED_STORE);
    } else if (keep == INI_KEEP_SECTION_TO_EDIT) {
        // Also where the load failed part-way: the other sections' keys
        // take no change, and the writer, which copies their lines only from
        // a store that read the whole file, writes what the store holds.
        store->onlySection = only;
        for (IniSection* section = store->store.firstSection; section != nullptr; section = section->next) {
            ini_record_of(section)->layout->unloaded = !ini_keeps_entries(store, section);
        }
        store->onlySection = nullptr;
    }
}

// Loads the file named `name` into `store`: a text that may lie in the
// store's records, or one that fits no field, whose bytes are not read.
// With `only`, the entries of the section of that name alone, as `keep` says.
int ini_load_named(IniStoreRecord* store, IniSpan name, unsigned options, const char* only, int keep)
{
    // Copied into place while the records it may lie in are there.
    bool fits = ini_span_fits(name);
    if (fits) {
        ini_copy_span(store->fileName, name);
    }
    bool begun = ini_begin_load(store, options, fits);
    if (!fits) {
        // A cut name would name another file, which a later save would overwrite.
        ini_fail(&store->error, INI_ERROR_LOAD, name.text == nullptr ? INI_REASON_NULL_TEXT : INI_REASON_NAME_TOO_LONG,
                 0);
        return 0;
    }
    if (!begun) {
        return ini_end_load(store, INI_NO_LAYOUT);
    }
    store->onlySection = only;
    IniParseResult result{nullptr, 0, 0, 0, true};
    if (store->options == 0) {
        result = ini_parse_path(store, store->fileName);
    } else {
        result = ini_parse_file_with_layout(store, store->fileName);
    }
    store->onlySection = nullptr;
    int loaded = ini_end_load(store, result);
    if (keep != INI_KEEP_ALL) {
        ini_settle_keep(store, loaded, only, keep);
    }
    return loaded;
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

// `data` itself, or, where it lies in the records of `store`, which the load
// frees, a copy made in `*copy` for the caller to free; null where that copy
// could not be made.
const char* ini_outside(const IniStoreRecord* store, const char* data, std::size_t size, char** copy)
{
    *copy = nullptr;
    if (store == nullptr || data == nullptr || size == 0 || !ini_points_into(store, data)) {
        return data;
    }
    *copy = static_cast<char*>(std::malloc(size));
    if (*copy != nullptr) {
        std::memcpy(*copy, data, size);
    }
    return *copy;
}

// Loads `size` bytes at `data` into `store`; `only` and `keep` as for
// ini_load_named.
int ini_load_bytes(IniStoreRecord* store, const char* data, std::size_t size, unsigned options, const char* only,
                   int keep)
{
    if (data == nullptr && size > 0) {
        ini_begin_load(store, options);
        ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_NULL_TEXT, 0);
        return 0;
    }
    if ((options & INI_READ_ALL) != 0 && size > INI_LAYOUT_TEXT_MAX) {
        ini_begin_load(store, options);
        ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_FILE_TOO_LARGE, 0);
        return 0;
    }
    if ((options & INI_READ_ALL) != 0) {
        // The store keeps its own copy, made before the old one goes.
        char* text = static_cast<char*>(std::malloc(size > 0 ? size : 1));
        if (text != nullptr && size > 0) {
            std::memcpy(text, data, size);
        }
        if (!ini_begin_load(store, options) || text == nullptr) {
            std::free(text);
            ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_NO_MEMORY, 0);
            return 0;
        }
        store->layout->text = text;
        store->layout->textLength = size;
        IniLineReader reader;
        ini_lines_from_buffer(&reader, text, size);
        store->onlySection = only;
        IniParseResult result = ini_parse_with_layout(store, &reader);
        store->onlySection = nullptr;
        result.opened = false;
        int loaded = ini_end_load(store, result);
        if (keep != INI_KEEP_ALL) {
            // Bytes that failed part-way hold part of what an edit would
            // write back, as a file that failed once opened does.
            store->partial = store->partial || (loaded == 0 && keep == INI_KEEP_SECTION_TO_EDIT);
            ini_settle_keep(store, loaded, only, keep);
        }
        return loaded;
    }
    // Bytes that the store itself holds are copied before it is emptied.
    char* copy = nullptr;
    data = ini_outside(store, data, size, &copy);
    if (data == nullptr && size > 0) {
        ini_begin_load(store);
        ini_fail(&store->error, INI_ERROR_LOAD, INI_REASON_NO_MEMORY, 0);
        return 0;
    }
    ini_begin_load(store, options);
    IniLineReader reader;
    ini_lines_from_buffer(&reader, data, size);
    store->onlySection = only;
    IniParseResult result = ini_parse_lines(store, &reader);
    store->onlySection = nullptr;
    // A buffer names no file that a save could cut.
    result.opened = false;
    std::free(copy);
    int loaded = ini_end_load(store, result);
    if (keep != INI_KEEP_ALL) {
        ini_settle_keep(store, loaded, only, keep);
    }
    return loaded;
}

// The section a load of one section keeps, copied before the store that
// may hold it is emptied: in `field` where it fits, else on the heap.
struct IniOnly {
    char field[INI_FIELD_SIZE];
    char* text; // the copy; null where no memory was had
    bool own;   // `text` is on the heap
};

bool ini_keep_only(IniOnly* only, const char* section)
{
    std::size_t length = std::strlen(section) + 1;
    only->own = length > sizeof only->field;
    only->text = only->own ? static_cast<char*>(std::malloc(length)) : only->field;
    if (only->text == nullptr) {
        return false;
    }
    std::memcpy(only->text, section, length);
    return true;
}

// Loads one section of the file named `name` (as ini_load_named takes it)
// or, without a name, of `size` bytes at `data`, into `store`, as `keep`
// says. The strict format has one written form, which its writer makes of
// every record: its load for an edit loads them all.
int ini_load_one(IniStoreRecord* store, const IniSpan* name, const char* data, std::size_t size, unsigned options,
                 const char* section, int keep)
{
    if (section != nullptr && keep == INI_KEEP_SECTION_TO_EDIT && (options & INI_READ_ALL) == 0) {
        return name != nullptr ? ini_load_named(store, *name, options, nullptr, INI_KEEP_ALL)
                               : ini_load_bytes(store, data, size, options, nullptr, INI_KEEP_ALL);
    }
    IniOnly only;
    if (section == nullptr || !ini_keep_only(&only, section)) {
        ini_begin_load(store, options);
        ini_fail(&store->error, INI_ERROR_LOAD, section == nullptr ? INI_REASON_NULL_TEXT : INI_REASON_NO_MEMORY, 0);
        return 0;
    }
    int loaded = name != nullptr ? ini_load_named(store, *name, options, only.text, keep)
                                 : ini_load_bytes(store, data, size, options, only.text, keep);
    if (only.own) {
        std::free(only.text);
    }
    return loaded;
}

// Every load of a file: `name` as ini_load_named takes it.
int ini_load_file(IniStore* store, IniSpan name, unsigned options, const char* section, int keep)
{
    if (store == nullptr) {
        return 0;
    }
    return keep == INI_KEEP_ALL ? ini_load_named(ini_record_of(store), name, options, nullptr, keep)
                                : ini_load_one(ini_record_of(store), &name, nullptr, 0, options, section, keep);
}

// Every load of bytes.
int ini_load_data(IniStore* store, const char* data, std::size_t size, unsigned options, const char* section, int keep)
{
    if (store == nullptr) {
        return 0;
    }
    return keep == INI_KEEP_ALL ? ini_load_bytes(ini_record_of(store), data, size, options, nullptr, keep)
                                : ini_load_one(ini_record_of(store), nullptr, data, size, options, section, keep);
}

// Whether this library can carry out a request: one of a version it knows
// that asks for a kind of keep it knows. A request of an older version
// would be read here into one of this version, the fields it lacks as its
// INI_LOAD_INIT gives them.
bool ini_known(const IniLoad* request)
{
    return request != nullptr && request->version >= 1 && request->version <= INI_LOAD_VERSION &&
           (request->keep == INI_KEEP_ALL || request->keep == INI_KEEP_SECTION_TO_READ ||
            request->keep == INI_KEEP_SECTION_TO_EDIT);
}

// The load of a request that the library cannot carry out: it fails before
// it reads, the store empty and reading by the strict format.
int ini_refuse_request(IniStore* store)
{
    IniStoreRecord* record = ini_record_of(store);
    ini_begin_load(record);
    ini_fail(&record->error, INI_ERROR_LOAD, INI_REASON_BAD_REQUEST, 0);
    return 0;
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

int ini_store_load_from(IniStore* store, const char* fileName, const IniLoad* request)
{
    if (store == nullptr || !ini_known(request)) {
        return store != nullptr ? ini_refuse_request(store) : 0;
    }
    return ini_load_file(store, ini_span(fileName), request->options, request->section, request->keep);
}

int ini_store_load_bytes(IniStore* store, const char* data, size_t size, const IniLoad* request)
{
    if (store == nullptr || !ini_known(request)) {
        return store != nullptr ? ini_refuse_request(store) : 0;
    }
    return ini_load_data(store, data, size, request->options, request->section, request->keep);
}

int ini_store_load(IniStore* store, const char* fileName)
{
    return ini_load_file(store, ini_span(fileName), 0, nullptr, INI_KEEP_ALL);
}

int ini_store_load_with(IniStore* store, const char* fileName, unsigned options)
{
    return ini_load_file(store, ini_span(fileName), options, nullptr, INI_KEEP_ALL);
}

int ini_store_load_section(IniStore* store, const char* fileName, unsigned options, const char* section)
{
    return ini_load_file(store, ini_span(fileName), options, section, INI_KEEP_SECTION_TO_READ);
}

int ini_store_load_for_edit(IniStore* store, const char* fileName, unsigned options, const char* section)
{
    return ini_load_file(store, ini_span(fileName), options, section, INI_KEEP_SECTION_TO_EDIT);
}

int ini_store_load_buffer_with(IniStore* store, const char* data, size_t size, unsigned options)
{
    return ini_load_data(store, data, size, options, nullptr, INI_KEEP_ALL);
}

int ini_store_load_buffer(IniStore* store, const char* data, size_t size)
{
    return ini_load_data(store, data, size, 0, nullptr, INI_KEEP_ALL);
}

int ini_load_with(const char* fileName, unsigned options)
{
    IniName name;
    ini_keep_name(&name, fileName);
    ini_default_error()->line = 0;
    ini_create_store();
    return ini_load_file(ini_default_store(), name.span, options, nullptr, INI_KEEP_ALL);
}

int ini_load(const char* fileName) { return ini_load_with(fileName, 0); }

int ini_load_buffer(const char* data, size_t size)
{
    ini_default_error()->line = 0;
    // The bytes may lie in the store that is about to be released.
    char* copy = nullptr;
    const char* bytes = ini_outside(ini_default_record(), data, size, &copy);
    if (bytes == nullptr && data != nullptr) {
        ini_fail(ini_default_error(), INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
        return 0;
    }
    data = bytes;
    ini_create_store();
    int loaded = ini_load_data(ini_default_store(), data, size, 0, nullptr, INI_KEEP_ALL);
    std::free(copy);
    return loaded;
}
