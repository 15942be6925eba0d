// SPDX-License-Identifier: MIT
// The one form in which a store is written out.
#ifndef INIFILE_INIFILE_FORMAT_H
#define INIFILE_INIFILE_FORMAT_H

#include <cstddef>

#include <inifile/inifile.h>

// Bytes gathered before they are written to a file.
#define INI_WRITE_BLOCK 16384

// What a check of the store found: the length of its written form, or the
// first text that would not read back as it is, with the rule it breaks
// and its record (a null entry for a section's own text, a null section
// for the closing comment).
struct IniMeasure {
    std::size_t length;
    int reason;
    const IniSection* section;
    const IniEntry* entry;
};

// Checks every text of the store by the round-trip rule and measures the
// form written: per section its comment, "[name]", then per entry its
// comment and "key=value"; the closing comment last. Every LF, inside a
// comment too, goes out as CR LF, and an empty comment gives no line.
IniMeasure ini_measure_store(const IniStore* store);

// Writes that form of a store that passed the check into `fd`; 0, or the
// system error number of the write that failed.
int ini_format_to_file(const IniStore* store, int fd);

// Writes at most `size` bytes of that form into `buffer`.
void ini_format_to_buffer(const IniStore* store, char* buffer, std::size_t size);

#endif
