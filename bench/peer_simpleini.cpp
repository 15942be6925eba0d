// SPDX-License-Identifier: MIT
// SimpleIni with its own load and save.
#include <memory>
#include <string>

// Plain bytes, no character conversion: the same bytes in and out as the others.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "bench/peers.h"

namespace {

std::unique_ptr<CSimpleIniA> ini;

void load(const char* path)
{
    ini = std::make_unique<CSimpleIniA>();
    if (ini->LoadFile(path) < 0) {
        throw std::string("SimpleIni load failed");
    }
}

std::string lookup()
{
    const char* value = ini->GetValue("Main", "PLC", "");
    return value;
}

void save(const char* path)
{
    if (ini->SaveFile(path, false) < 0) {
        throw std::string("SimpleIni save failed");
    }
}

void release() { ini.reset(); }

} // namespace

Contender bench_simpleini() { return {"SimpleIni", load, lookup, save, release, nullptr}; }
