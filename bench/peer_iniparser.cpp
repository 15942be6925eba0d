// SPDX-License-Identifier: MIT
// iniparser with its own load and dump. It folds keys to lower case, and
// finds "section:key" as it folds the name asked for.
#include <cstdio>
#include <string>

#include <iniparser.h>

#include "bench/peers.h"

namespace {

dictionary* ini = nullptr;

void load(const char* path)
{
    ini = iniparser_load(path);
    if (ini == nullptr) {
        throw std::string("iniparser load failed");
    }
}

std::string lookup() { return iniparser_getstring(ini, "Main:PLC", ""); }

void save(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        throw std::string("iniparser save failed");
    }
    iniparser_dump_ini(ini, file);
    if (std::fclose(file) != 0) {
        throw std::string("iniparser save failed");
    }
}

void release()
{
    iniparser_freedict(ini);
    ini = nullptr;
}

} // namespace

Contender bench_iniparser() { return {"iniparser", load, lookup, save, release, nullptr}; }
