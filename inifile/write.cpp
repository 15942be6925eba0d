// SPDX-License-Identifier: MIT
// Writing a store to a file, or into a buffer, in its one written form,
// never writing what would read back differently. Contracts:
// <inifile/inifile.h>.
#include "inifile/format.h"
#include "platform/platform.h"
#include "store/default.h"
#include "store/records.h"

namespace {

// Records what the check refused: the rule, and the record by its names.
void ini_refuse(IniError* error, const char* message, const IniMeasure& measure)
{
    ini_fail(error, message, measure.reason, 0);
    if (measure.section != nullptr) {
        ini_copy_span(error->section, ini_span(measure.section->name));
    }
    if (measure.entry != nullptr) {
        ini_copy_span(error->key, ini_span(measure.entry->key));
    }
}

// Runs as the callback of IniContent, with the store as its context; a result other than 0 is
// taken as the system's error number. One save may call it twice, when a rename fails because the
// file is mounted on its own and it is then written in place, so each call must write the whole
// store.
int ini_write_content(const void* context, int fd)
{
    return ini_format_to_file(static_cast<const IniStore*>(context), fd);
}

} // namespace

// The store is const to the caller, yet its error record is cleared and set here.
int ini_store_write_file(const IniStore* store, const char* fileName)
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
    // The whole store is checked before any file is touched.
    IniMeasure measure = ini_measure_store(store);
    if (measure.reason != 0) {
        ini_refuse(error, INI_ERROR_OPEN, measure);
        return 0;
    }
    // The length must match what the callback writes: an in-place write reserves that much space
    // beforehand and cuts the file to it afterwards.
    IniSystemResult saved = ini_file_replace(fileName, IniContent{measure.length, ini_write_content, store});
    if (saved.reason != 0) {
        ini_fail(error, INI_ERROR_OPEN, saved.reason, saved.systemError);
        return 0;
    }
    return 1;
}

int ini_store_save(IniStore* store)
{
    if (store == nullptr) {
        return 0;
    }
    IniStoreRecord* record = ini_record_of(store);
    // A load that broke off after opening its file leaves only part of it here, and saving that
    // would lose the rest.
    if (record->partial) {
        ini_fail(&record->error, INI_ERROR_OPEN, INI_REASON_PARTIAL_STORE, 0);
        return 0;
    }
    // Loading from a buffer leaves the name empty.
    if (record->fileName[0] == '\0') {
        ini_fail(&record->error, INI_ERROR_OPEN, INI_REASON_NO_FILE_NAME, 0);
        return 0;
    }
    return ini_store_write_file(store, record->fileName);
}

// Returns the full length without the NUL even when the buffer is too small, so a null buffer or
// size 0 just measures.
size_t ini_store_format(const IniStore* store, char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    if (store == nullptr) {
        return 0;
    }
    IniMeasure measure = ini_measure_store(store);
    if (measure.reason != 0) {
        IniError* error = &ini_record_of(store)->error;
        // Passing the error its own message keeps that text while the reason is recorded.
        ini_refuse(error, error->message, measure);
        return 0;
    }
    if (buffer != nullptr && size > 0) {
        // With 10 bytes to write, size 4 gives room 3 and size 11 gives room 10, so the NUL fits.
        std::size_t room = measure.length < size ? measure.length : size - 1;
        ini_format_to_buffer(store, buffer, room);
        buffer[room] = '\0';
    }
    return measure.length;
}

int ini_write_file(const char* fileName)
{
    IniStoreRecord* store = ini_default_store();
    return store != nullptr ? ini_store_write_file(&store->store, fileName) : 0;
}

int ini_save(void)
{
    IniStoreRecord* store = ini_default_store();
    return store != nullptr ? ini_store_save(&store->store) : 0;
}

size_t ini_format(char* buffer, size_t size)
{
    IniStoreRecord* store = ini_default_store();
    if (store == nullptr) {
        if (buffer != nullptr && size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return ini_store_format(&store->store, buffer, size);
}
