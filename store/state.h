// The library's one process-wide state, and the store operations that only
// the library itself calls. Not installed: tests may include it.
#ifndef INIFILE_STORE_STATE_H
#define INIFILE_STORE_STATE_H

#include <inifile/inifile.h>

struct IniState {
    IniStore* store;               // the current store, or null
    char fileName[INI_FIELD_SIZE]; // the name remembered by the last load
    const char* lastError;         // one of the INI_ERROR_ texts, or null
    int errorLine;                 // the line at which the last load failed, or 0
    // The section the last find returned. Names are unique in a store, so a
    // hit gives exactly what the walk would; it spares the walk for every
    // entry that follows its header. Forgotten whenever the store goes.
    IniSection* recentSection;
};

// Zero at process start: no store, no name, no error.
extern IniState ini_state;

// Frees every entry, section and the root record of the current store, the
// sections in list order, each after its entries; then no store is current.
// Leaves the last error and the remembered name alone. No store: no-op.
void ini_release_store();

#endif
