// SPDX-License-Identifier: MIT
// The common dialect: reading a file with INI_READ_ options, and writing a
// store so read back in its file's layout.
#ifndef INIFILE_INIFILE_DIALECT_H
#define INIFILE_INIFILE_DIALECT_H

#include "inifile/format.h"
#include "inifile/reader.h"
#include "inifile/split.h"
#include "store/records.h"

// Reads the store's copy of its file (`text`, `textLength`) by the store's
// options into the store, which is empty, giving each record its layout.
IniParseResult ini_parse_dialect(IniStoreRecord* store);

// The written form of a store read with options: each record unchanged
// since as the file had it, each other one in the layout of its neighbours,
// every text written anew checked by the round-trip rule as the options
// read it.
IniFormatted ini_format_layout(const IniStoreRecord* store);

#endif
