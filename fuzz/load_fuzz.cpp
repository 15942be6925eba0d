// SPDX-License-Identifier: MIT
// Arbitrary bytes as a file and as a buffer: the load never crashes, both
// give the same, and a file that loads is saved in a form that loads to the
// same store and saves to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <inifile/inifile.h>

#include "fuzz/check.h"
#include "tests/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    static const std::string first = dir.file("first.ini");
    static const std::string second = dir.file("second.ini");

    const char* bytes = reinterpret_cast<const char*>(data);
    int loaded = load_bytes(dir, std::string(bytes, size));
    const std::string fromFile = dump_store();
    const int line = ini_last_error_line();
    const int reason = ini_last_error_reason();
    // The same bytes from memory give the same store and the same failure.
    INI_FUZZ_CHECK(ini_load_buffer(bytes, size) == loaded);
    INI_FUZZ_CHECK(dump_store() == fromFile && ini_last_error_line() == line && ini_last_error_reason() == reason);
    if (loaded != 1) {
        const char* error = ini_last_error();
        INI_FUZZ_CHECK(error == INI_ERROR_LOAD || error == INI_ERROR_NO_MEMORY);
        ini_close(0);
        return 0;
    }
    INI_FUZZ_CHECK(ini_last_error() == nullptr);
    const std::string store = dump_store();
    INI_FUZZ_CHECK(ini_fuzz_consistent(ini_get_store()));

    INI_FUZZ_CHECK(ini_write_file(first.c_str()) == 1);
    INI_FUZZ_CHECK(ini_load(first.c_str()) == 1);
    INI_FUZZ_CHECK(dump_store() == store);
    INI_FUZZ_CHECK(ini_write_file(second.c_str()) == 1);
    INI_FUZZ_CHECK(read_bytes(first) == read_bytes(second));
    ini_close(0);
    return 0;
}
