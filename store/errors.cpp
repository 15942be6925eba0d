// SPDX-License-Identifier: MIT
// The last error of a store, and the texts of the messages and reasons.
#include <cstring>

#include "store/records.h"

// Keeps the record of what last went wrong in a store and turns its reason numbers into text.
// Failures and refusals both pass through ini_fail, which overwrites an IniError in place;
// ini_clear_error is the same write with nothing to report, and ini_refuse_change adds the section
// and key concerned. The ini_store_last_error calls only read that record, through ini_error_of,
// which lets each of them answer for a null store too.
const char INI_ERROR_NO_MEMORY[] = "cannot malloc memory !";
const char INI_ERROR_OPEN[] = "open file error";
const char INI_ERROR_PARSE[] = "parse ini error";
const char INI_ERROR_LOAD[] = "initial parse file error";

// Leaves `line` as it was, so a caller that has a line number, or must drop an old one, sets it
// itself, as ini_store_load_layers does after this call.
void ini_fail(IniError* error, const char* message, int reason, int systemError)
{
    // Only the pointer is kept, so the message must outlive the error. ini_carry_error also
    // compares it by address with the INI_ERROR_ arrays, which a copy of the same text would not
    // match.
    error->message = message;
    error->reason = reason;
    error->systemError = systemError;
    error->section[0] = '\0';
    error->key[0] = '\0';
    error->file[0] = '\0';
}

void ini_clear_error(IniError* error) { ini_fail(error, nullptr, INI_REASON_NONE, 0); }

// Returns 0 so that a refusing edit can return the call's result directly.
int ini_refuse_change(IniError* error, int reason, IniSpan section, IniSpan key)
{
    // Passing the error's own message back keeps it: a refusal shows in the reason alone, and the
    // message may still be null or that of an earlier failure.
    ini_fail(error, error->message, reason, 0);
    // A name too long for its field is left out whole, not cut short; ini_fail has already made
    // the field empty.
    if (ini_span_fits(section)) {
        ini_copy_span(error->section, section);
    }
    if (ini_span_fits(key)) {
        ini_copy_span(error->key, key);
    }
    return 0;
}

const char* ini_reason_text(int reason)
{
    // Indexed by the INI_REASON_ numbers, which never change.
    static const char* const texts[] = {
        "",
        "the file does not exist",
        "the file cannot be opened",
        "the file cannot be read",
        "the file is a folder",
        "an empty line",
        "a line without \"=\" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS)",
        "an assignment before the first section or under an empty section name",
        "a header without \"]\"",
        "a line longer than 253 characters",
        "a NUL byte",
        "comment lines above one line longer than 254 characters in all",
        "a file name longer than 254 characters",
        "memory could not be allocated",
        "a write, sync or rename failed",
        "a text does not fit its field",
        "a text is a null pointer",
        "the store holds only part of the file",
        "no file name to save to",
        "a value holds \"=\", where the line would be split",
        "a key begins with \"#\", \";\" or \"[\"",
        "a name, key or value holds a line end",
        "a comment line does not begin with \"#\" or \";\"",
        "an entry in a section with an empty name",
        "a text holds the byte 0x1A, which ends a file",
        "the file may not be written",
        "the file was replaced while it was saved",
        "a name, key or value begins or ends with a blank that the file's format leaves out",
        "a key holds \"=\", where the line would be split",
        "the key has several values, which one value cannot replace",
        "a file read with options is larger than 4 GiB",
        "a key holds \":\", where the line would be split",
        "a value holds \";\" or \"#\" that would read as a comment",
        "the global keys stand under no header, above which a comment would stand",
        "the scan's handler stopped it",
        "comment lines stand within the value, which a value of one line cannot keep",
        "a key alone on its line, which the store's options do not read (INI_READ_BARE_KEYS)",
        "no write layer, or a file that can be none",
        "another layer's assignment would hide the change",
        "the load request is null, or of a version or a keep that this library does not know",
        "several sections hold the name: name one of them",
        "the edit would make a deeper line read as the continuation of a value",
    };
    // The negative test comes first, as the cast would turn -1 into a huge index. With 42 texts,
    // 41 gives the last one, while 42 gives "", the same as reason 0.
    if (reason < 0 || static_cast<std::size_t>(reason) >= sizeof texts / sizeof texts[0]) {
        return "";
    }
    return texts[reason];
}

const char* ini_version(void) { return INIFILE_VERSION; }

// The result points into the store, so it ends with the store, and the next failure changes what
// it shows.
static const IniError* ini_error_of(const IniStore* store)
{
    return store != nullptr ? &ini_record_of(store)->error : nullptr;
}

// Null for a null store, and also when no message is set, unlike the section and key calls, which
// give "".
const char* ini_store_last_error(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->message : nullptr;
}

int ini_store_last_error_line(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->line : 0;
}

int ini_store_last_error_reason(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->reason : 0;
}

int ini_store_last_error_errno(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->systemError : 0;
}

const char* ini_store_last_error_section(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->section : "";
}

const char* ini_store_last_error_key(const IniStore* store)
{
    const IniError* e = ini_error_of(store);
    return e != nullptr ? e->key : "";
}
