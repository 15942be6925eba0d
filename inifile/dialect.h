// SPDX-License-Identifier: MIT
// The common dialect: reading a file with INI_READ_ options, and writing a
// store so read back in its file's layout.
#ifndef INIFILE_INIFILE_DIALECT_H
#define INIFILE_INIFILE_DIALECT_H

#include "inifile/format.h"
#include "inifile/reader.h"
#include "store/records.h"

// The blanks that indentation and trimming take: space and tab.
inline bool ini_is_blank(char c) { return c == ' ' || c == '\t'; }

// The byte at which an assignment's `text` is split by `options`: its
// first or last "=", or with INI_READ_COLON its first ":" where that stands
// before; null when it has neither.
const char* ini_find_separator(const char* text, std::size_t length, unsigned options);

// Reads the store's copy of its file (`text`, `textLength`) by the store's
// options into the store, which is empty, giving each record its layout.
IniParseResult ini_parse_dialect(IniStoreRecord* store);

// The written form of a store read with options: each record unchanged
// since as the file had it, each other one in the layout of its neighbours,
// every text written anew checked by the round-trip rule as the options
// read it.
IniFormatted ini_format_layout(const IniStoreRecord* store);

// The round-trip rule for a section's name and for an entry, as a store
// read with `options` would write them anew; 0 or the INI_REASON_ broken.
int ini_rule_section_with(const char* name, unsigned options);
int ini_rule_entry_with(const char* key, const char* value, unsigned options);

#endif
