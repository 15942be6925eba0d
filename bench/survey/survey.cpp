// SPDX-License-Identifier: MIT
// For each file named on standard input, one line: whether it loads in the
// strict format, with INI_READ_COMMON, and with inih, and whether what loads
// with INI_READ_COMMON is written back byte for byte.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <ini.h>

#include <inifile/inifile.h>

namespace {

int ignore(void*, const char*, const char*, const char*) { return 1; }

} // namespace

int main()
{
    std::string path;
    IniStore* store = ini_store_new();
    while (std::getline(std::cin, path)) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int strict = ini_store_load_buffer(store, bytes.data(), bytes.size());
        int common = ini_store_load_buffer_with(store, bytes.data(), bytes.size(), INI_READ_COMMON);
        int same = 0;
        if (common == 1) {
            std::string out(ini_store_format(store, nullptr, 0), '\0');
            ini_store_format(store, out.data(), out.size() + 1);
            same = out == bytes ? 1 : 0;
        }
        int inih = ini_parse(path.c_str(), ignore, nullptr) == 0 ? 1 : 0;
        std::printf("%d %d %d %d %s\n", strict, common, same, inih, path.c_str());
    }
    ini_store_free(store);
    return 0;
}
