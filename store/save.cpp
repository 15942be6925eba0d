// SPDX-License-Identifier: MIT
// Writing a store to a file, or into a buffer, in its one written form,
// never writing what would read back differently. Contracts:
// <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>

#include "syntax/layout.h"
#include "syntax/format.h"
#include "platform/platform.h"
#include "store/default.h"
#include "store/layers.h"
#include "store/records.h"

namespace {

// Records what the writer refused: the rule, and the record by its names.
void ini_refuse(IniError* error, const char* message, const IniFormatted& formatted)
{
    ini_fail(error, message, formatted.reason, 0);
    if (formatted.section != nullptr) {
        ini_copy_span(error->section, ini_span(formatted.section->name));
    }
    if (formatted.entry != nullptr) {
        ini_copy_span(error->key, ini_span(formatted.entry->key));
    }
}

// The written form: the strict one, or the file's own layout for a store
// read with options.
IniFormatted ini_formatted(const IniStore* store)
{
    const IniStoreRecord* record = ini_record_of(store);
    return record->options != 0 ? ini_format_layout(record) : ini_format_store(store);
}

int ini_write_blocks(const void* context, int fd)
{
    const IniFormatted* formatted = static_cast<const IniFormatted*>(context);
    for (const IniBlock* block = formatted->first; block != nullptr; block = block->next) {
        if (int error = ini_file_write(fd, block->bytes, block->used)) {
            return error;
        }
    }
    return 0;
}

// Whether the file open as `fd` holds exactly the written form at `context`.
bool ini_holds_blocks(const void* context, int fd)
{
    const IniFormatted* formatted = static_cast<const IniFormatted*>(context);
    if (ini_file_size(fd) != formatted->length) {
        return false;
    }
    const IniBlock* block = formatted->first;
    std::size_t at = 0; // bytes of `block` compared
    char buffer[16384];
    for (;;) {
        std::size_t got = 0;
        if (ini_file_read(fd, buffer, sizeof buffer, &got).reason != INI_REASON_NONE) {
            return false;
        }
        for (std::size_t done = 0; done < got || got == 0;) {
            while (block != nullptr && at == block->used) {
                block = block->next;
                at = 0;
            }
            if (got == 0 || block == nullptr) {
                // The file ends where the form does, or goes on past it.
                return got == 0 && block == nullptr;
            }
            std::size_t part = got - done < block->used - at ? got - done : block->used - at;
            if (std::memcmp(buffer + done, block->bytes + at, part) != 0) {
                return false;
            }
            done += part;
            at += part;
        }
    }
}

// Whether the written form is the bytes that the store read with options
// was loaded from.
bool ini_is_loaded_form(const IniStoreRecord* store, const IniFormatted& formatted)
{
    const IniFileLayout* layout = store->layout;
    if (store->options == 0 || layout == nullptr || layout->textLength != formatted.length) {
        return false;
    }
    std::size_t at = 0;
    for (const IniBlock* block = formatted.first; block != nullptr; block = block->next) {
        if (block->used > 0 && std::memcmp(layout->text + at, block->bytes, block->used) != 0) {
            return false;
        }
        at += block->used;
    }
    return true;
}

// ini_store_write_file, and with `keepSame` as ini_store_save: a file that
// holds what the store was loaded from, and would be written, is left as it is.
int ini_write_store(const IniStore* store, const char* fileName, bool keepSame)
{
    if (store == nullptr) {
        return 0;
    }
    IniError* error = &ini_record_of(store)->error;
    ini_clear_error(error);
    if (fileName == nullptr) {
        ini_fail(error, INI_ERROR_OPEN, INI_REASON_NULL_TEXT, 0);
        return 0;
    }
    // The whole store is formed and checked before any file is touched.
    IniFormatted formatted = ini_formatted(store);
    if (formatted.reason != 0) {
        ini_refuse(error, INI_ERROR_OPEN, formatted);
        return 0;
    }
    bool same = keepSame && ini_is_loaded_form(ini_record_of(store), formatted);
    IniSystemResult saved = ini_file_replace(
        fileName, IniContent{formatted.length, ini_write_blocks, &formatted, same ? ini_holds_blocks : nullptr});
    ini_free_formatted(&formatted);
    if (saved.reason != 0) {
        ini_fail(error, INI_ERROR_OPEN, saved.reason, saved.systemError);
        return 0;
    }
    return 1;
}

// Copies the first `room` bytes of the blocks of `formatted` to `to`; the
// end of the copy.
char* ini_copy_blocks(const IniFormatted& formatted, char* to, std::size_t room)
{
    for (const IniBlock* block = formatted.first; block != nullptr && room > 0; block = block->next) {
        std::size_t part = block->used < room ? block->used : room;
        std::memcpy(to, block->bytes, part);
        to += part;
        room -= part;
    }
    return to;
}

void ini_report_scan(IniScanError* error, int reason)
{
    if (error != nullptr) {
        *error = IniScanError{reason, 0, 0};
    }
}

} // namespace

int ini_store_write_file(const IniStore* store, const char* fileName)
{
    return ini_write_store(store, fileName, false);
}

int ini_store_save(IniStore* store)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    if (ini_edits_layers(record)) {
        return ini_save_layers(record);
    }
    if (record->partial) {
        ini_fail(&record->error, INI_ERROR_OPEN, INI_REASON_PARTIAL_STORE, 0);
        return 0;
    }
    if (record->fileName[0] == '\0') {
        ini_fail(&record->error, INI_ERROR_OPEN, INI_REASON_NO_FILE_NAME, 0);
        return 0;
    }
    return ini_write_store(store, record->fileName, true);
}

size_t ini_store_format(const IniStore* store, char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    if (store == nullptr) {
        return 0;
    }
    IniFormatted formatted = ini_formatted(store);
    if (formatted.reason != 0) {
        IniError* error = &ini_record_of(store)->error;
        ini_refuse(error, error->message, formatted);
        return 0;
    }
    if (buffer != nullptr && size > 0) {
        std::size_t room = formatted.length < size ? formatted.length : size - 1;
        *ini_copy_blocks(formatted, buffer, room) = '\0';
    }
    ini_free_formatted(&formatted);
    return formatted.length;
}

int ini_store_scan(const IniStore* store, IniScanHandler handler, void* user, IniScanError* error)
{
    if (store == nullptr || handler == nullptr) {
        ini_report_scan(error, INI_REASON_NULL_TEXT);
        return 0;
    }
    IniFormatted formatted = ini_formatted(store);
    if (formatted.reason != 0) {
        ini_report_scan(error, formatted.reason);
        return 0;
    }
    // The scan reads one run of bytes: the blocks are joined, unless one
    // holds them all. The copy also leaves the store free of the walk.
    const IniBlock* only = formatted.first;
    char* joined = nullptr;
    if (only != nullptr && only->next != nullptr) {
        joined = static_cast<char*>(std::malloc(formatted.length));
        if (joined == nullptr) {
            ini_free_formatted(&formatted);
            ini_report_scan(error, INI_REASON_NO_MEMORY);
            return 0;
        }
        ini_copy_blocks(formatted, joined, formatted.length);
    }
    const char* bytes = joined != nullptr ? joined : only != nullptr ? only->bytes : "";
    int scanned = ini_scan_buffer(bytes, formatted.length, ini_record_of(store)->options, handler, user, error);
    std::free(joined);
    ini_free_formatted(&formatted);
    return scanned;
}

int ini_write_file(const char* fileName)
{
    IniStoreRecord* store = ini_default_record();
    return store != nullptr ? ini_store_write_file(&store->store, fileName) : 0;
}

int ini_save(void)
{
    IniStoreRecord* store = ini_default_record();
    return store != nullptr ? ini_store_save(&store->store) : 0;
}

size_t ini_format(char* buffer, size_t size)
{
    IniStoreRecord* store = ini_default_record();
    // A missing default store is passed on as null rather than answered here, so that the buffer
    // is still emptied.
    return ini_store_format(store != nullptr ? &store->store : nullptr, buffer, size);
}
