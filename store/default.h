// SPDX-License-Identifier: MIT
// The default store of the process, behind the calls without `store` in
// their name. Not installed: tests may include it.
#ifndef INIFILE_STORE_DEFAULT_H
#define INIFILE_STORE_DEFAULT_H

#include "store/records.h"

// The current default store, or null.
IniStoreRecord* ini_default_record();

// The last error of the default store: the current store's own, or, while
// there is none, the one that the last store left (or that the failure to
// make one set).
IniError* ini_default_error();

// Frees the default store, keeping its last error; then no store is current.
// No store: no-op.
void ini_release_store();

#endif
