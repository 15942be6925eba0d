// SPDX-License-Identifier: MIT
// The floor: read the file's bytes, find the value, write the same bytes back.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/peers.h"

namespace {

// Holds the whole file as one string: load fills it, lookup searches it as plain text, and save
// writes it back without parsing, so load has to come first.
std::string bytes;

void load(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        throw std::string("floor load failed");
    }
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(got);
}

std::string lookup()
{
    // The leading line feed rules out a header on the file's first line; in bench_make_file's
    // output a comment or another section precedes it.
    std::size_t section = bytes.find("\n[Main]\n");
    // With no section the search starts at npos and finds nothing.
    std::size_t key = bytes.find("\nPLC=", section);
    if (section == std::string::npos || key == std::string::npos) {
        return "";
    }
    // Skips the line feed and "PLC=", five characters in all.
    std::size_t start = key + 5;
    return bytes.substr(start, bytes.find('\n', start) - start);
}

void save(const char* path)
{
    std::FILE* file = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    if (std::fclose(file) != 0) {
        throw std::string("floor save failed");
    }
}

void release() { bytes.clear(); }

} // namespace

Contender bench_floor() { return {"floor", load, lookup, save, release, nullptr}; }
