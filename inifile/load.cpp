// The library's entry point for reading a file. Contract: <inifile/inifile.h>.
#include "inifile/reader.h"
#include "store/state.h"
#include "store/text.h"

int ini_load(const char* fileName)
{
    ini_state.errorLine = 0;
    ini_create_store();
    if (ini_state.store == nullptr) {
        return 0;
    }
    ini_state.lastError = nullptr;
    // A cut name would name another file, which a later save would overwrite.
    if (!ini_copy_span(ini_state.fileName, ini_span(fileName))) {
        ini_state.fileName[0] = '\0';
        ini_state.lastError = INI_ERROR_LOAD;
        return 0;
    }
    if (!ini_parse_file(ini_state.fileName)) {
        ini_state.lastError = INI_ERROR_LOAD;
        return 0;
    }
    return 1;
}
