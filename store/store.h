// SPDX-License-Identifier: MIT
// The store operations as the rest of the library calls them: with the
// lengths it already knows, returning what happened.
#ifndef INIFILE_STORE_STORE_H
#define INIFILE_STORE_STORE_H

#include "store/records.h"
#include "store/text.h"

// Frees every section and entry of the store and its index, the sections in
// list order, each after its entries, and empties its closing comment. The
// store stays, with its error and file name, and keeps the chunks its
// records were taken from for the next ones.
void ini_store_empty(IniStoreRecord* store);

// The section named `name`, or null.
IniSection* ini_lookup_section(const IniStoreRecord* store, IniSpan name);

// The entry of `section` whose key is `key`, or null; `section` may be null.
IniEntry* ini_lookup_entry(const IniSection* section, IniSpan key);

// As ini_add_section, for texts that fit their fields (names within
// INI_TEXT_MAX, comments by ini_comment_fits): clears the store's error,
// then returns the section added or found, or null with the memory error.
IniSection* ini_put_section(IniStoreRecord* store, IniSpan name, IniSpan comment);

// As ini_add_entry into `section` of `store`, for texts that fit: returns the
// entry added or replaced, or null with the memory error; `comment` null
// keeps the comment of an entry replaced (and gives a new one none).
IniEntry* ini_put_entry(IniStoreRecord* store, IniSection* section, IniSpan key, IniSpan value, const IniSpan* comment);

// The section named `name`, added at the end with an empty comment (which
// clears the store's error) when absent; null with the memory error.
IniSection* ini_section_for(IniStoreRecord* store, IniSpan name);

// As ini_store_add_section, ini_store_add_entry and
// ini_store_set_closing_comment, but a refusal leaves the last error as it
// was: returns INI_REASON_NONE when the store took the change, or why not
// (INI_REASON_NO_MEMORY with the memory error set).
int ini_add_section_to(IniStoreRecord* store, const char* name, const char* comment);
int ini_add_entry_to(IniStoreRecord* store, const char* section, const char* key, const char* value,
                     const char* comment);
int ini_set_closing_comment_of(IniStoreRecord* store, const char* comment);

#endif
