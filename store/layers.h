// SPDX-License-Identifier: MIT
// The files a store reads as one, its layers, and the edits that go to one
// of them. Contracts: <inifile/inifile.h>.
#ifndef INIFILE_STORE_LAYERS_H
#define INIFILE_STORE_LAYERS_H

#include "store/records.h"

// What an edit of a store of layers does to its write layer.
enum IniEdit {
    INI_EDIT_SET,            // ini_store_set_value
    INI_EDIT_ADD_VALUE,      // ini_store_add_value
    INI_EDIT_REPLACE,        // ini_store_replace_values
    INI_EDIT_ADD_ENTRY,      // ini_store_add_entry
    INI_EDIT_BARE_KEY,       // ini_store_add_bare_key
    INI_EDIT_RESET,          // ini_store_reset_value
    INI_EDIT_REMOVE,         // ini_store_remove_entry
    INI_EDIT_REMOVE_VALUE,   // ini_store_remove_value
    INI_EDIT_ADD_SECTION,    // ini_store_add_section: `section`, `comment`
    INI_EDIT_REMOVE_SECTION, // ini_store_remove_section: `section`
    INI_EDIT_CLOSING,        // ini_store_set_closing_comment: `comment`
};

// Whether the edits of `store` go to its layers: they were loaded.
bool ini_edits_layers(const IniStoreRecord* store);

// Makes `edit` in the write layer of `store`, which ini_edits_layers
// says reads layers, and rebuilds the view; returns what the edit's public
// call returns.
int ini_edit_layers(IniStoreRecord* store, IniEdit edit, const char* section, const char* key, const char* value,
                    const char* comment);

// ini_store_save of a store of layers: its write layer's file alone.
int ini_save_layers(IniStoreRecord* store);

// Frees the layers of `store` and their records (null after).
void ini_layers_free(IniStoreRecord* store);

#endif
