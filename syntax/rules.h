// SPDX-License-Identifier: MIT
// The round-trip rule: which texts the writer can write so that the reader
// reads them back as they are. The writer applies it as it forms each line
// (syntax/format.cpp); these checks apply it to one line alone. Each gives
// 0, or the INI_REASON_ of the first rule the text breaks.
#ifndef INIFILE_SYNTAX_RULES_H
#define INIFILE_SYNTAX_RULES_H

#include <inifile/inifile.h>

// Characters of a line, its line end not counted. One less than a field
// holds, so that a line with its CR fits the line buffer and every name, key
// and value cut from a line fits its field.
#define INI_LINE_MAX (INI_TEXT_MAX - 1)

// A section's name, written as "[name]".
int ini_rule_section(const char* name);

// An entry, written as "key=value".
int ini_rule_entry(const char* key, const char* value);

// The round-trip rule for a section's name and for an entry, as a store
// read with `options` would write them anew (options 0: the two above); 0
// or the INI_REASON_ broken.
int ini_rule_section_with(const char* name, unsigned options);
int ini_rule_entry_with(const char* key, const char* value, unsigned options);

// A key alone on its line, as a store read with `options` would write it
// anew: INI_REASON_BARE_KEY where the options do not read one.
int ini_rule_bare_key_with(const char* key, unsigned options);

#endif
