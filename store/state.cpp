/*
 * Defines the process-wide state, zero at start, and the error texts, with getters that read the
 * state and change nothing.
 */
#include "store/state.h"

IniState ini_state;

const char INI_ERROR_NO_MEMORY[] = "cannot malloc memory !";
const char INI_ERROR_OPEN[] = "open file error";
const char INI_ERROR_PARSE[] = "parse ini error";
const char INI_ERROR_LOAD[] = "initial parse file error";

const char* ini_last_error(void) { return ini_state.lastError; }

int ini_last_error_line(void) { return ini_state.errorLine; }

const IniStore* ini_get_store(void) { return ini_state.store; }
