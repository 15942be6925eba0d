// SPDX-License-Identifier: MIT
// The common dialect: reading a file with INI_READ_ options into a store
// and its writer's layout (syntax/layout.h).
#ifndef INIFILE_SYNTAX_DIALECT_H
#define INIFILE_SYNTAX_DIALECT_H

#include "syntax/format.h"
#include "syntax/reader.h"
#include "syntax/split.h"
#include "store/records.h"

// Reads the store's copy of its file (`text`, `textLength`) by the store's
// options into the store, which is empty, giving each record its layout.
IniParseResult ini_parse_dialect(IniStoreRecord* store);

#endif
