// SPDX-License-Identifier: MIT
// This library, through its public entry points.
#include <string>

#include <inifile/inifile.h>

#include "bench/ours.h"

static void ours_load(const char* path)
{
    if (ini_load(path) != 1) {
        throw std::string("load failed");
    }
}

static std::string ours_lookup() { return ini_get_value("Main", "PLC"); }

static void ours_save(const char* path)
{
    if (ini_write_file(path) != 1) {
        throw std::string("save failed");
    }
}

// Between rounds nothing: the next ini_load replaces the store and takes
// over the memory of its records, as a program that reloads its settings
// does, and as the limits keep their blocks. Closed after the last round.
static void ours_release() {}

static void ours_end() { ini_close(0); }

Contender bench_ours() { return {"inifile", ours_load, ours_lookup, ours_save, ours_release, ours_end}; }
