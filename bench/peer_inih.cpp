// SPDX-License-Identifier: MIT
// inih feeding a plain std::unordered_map store (section to key to value),
// and a writer of that map through one buffered stream.
#include <cstdio>
#include <string>
#include <unordered_map>

#include <ini.h>

#include "bench/peers.h"

namespace {

using Store = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
// Parses with inih into a nested map that lookup reads and save prints. Comments and the file's
// order are not kept, so a saved file has just headers and pairs, in whatever order the maps yield
// them.
Store store;

// Called by ini_parse for each pair; a repeated key keeps its last value.
int handler(void* user, const char* section, const char* name, const char* value)
{
    (*static_cast<Store*>(user))[section][name] = value;
    return 1;
}

void load(const char* path)
{
    // The handler adds or overwrites but removes nothing, so entries of an earlier load would
    // otherwise stay.
    store.clear();
    if (ini_parse(path, handler, &store) != 0) {
        throw std::string("inih load failed");
    }
}

std::string lookup()
{
    // Uses find because operator[] would insert an empty section.
    auto section = store.find("Main");
    if (section == store.end()) {
        return "";
    }
    auto entry = section->second.find("PLC");
    return entry == section->second.end() ? "" : entry->second;
}

void save(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    for (const auto& [name, entries] : store) {
        std::fprintf(file, "[%s]\n", name.c_str());
        for (const auto& [key, value] : entries) {
            std::fprintf(file, "%s=%s\n", key.c_str(), value.c_str());
        }
    }
    if (std::fclose(file) != 0) {
        throw std::string("inih save failed");
    }
}

void release() { store.clear(); }

} // namespace

Contender bench_inih() { return {"inih+map", load, lookup, save, release, nullptr}; }
