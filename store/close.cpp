// SPDX-License-Identifier: MIT
// Ending the default store's use. Contracts: <inifile/inifile.h>.
#include "store/default.h"

int ini_close(int saveFlag)
{
    // Only exactly 1 asks for a save; a failed one shows in the last error.
    if (saveFlag == 1) {
        ini_save();
    }
    ini_release_store();
    return 0;
}

int ini_close_and_save(void) { return ini_close(1); }
