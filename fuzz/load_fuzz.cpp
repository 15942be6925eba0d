// Arbitrary bytes as a file: the load never crashes, and a file that loads is
// saved in a form that loads to the same store and saves to the same bytes.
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

    if (load_bytes(dir, std::string(reinterpret_cast<const char*>(data), size)) != 1) {
        const char* error = ini_last_error();
        INI_FUZZ_CHECK(error == INI_ERROR_LOAD || error == INI_ERROR_NO_MEMORY);
        ini_close(0);
        return 0;
    }
    INI_FUZZ_CHECK(ini_last_error() == nullptr);
    const std::string store = dump_store();
    INI_FUZZ_CHECK(ini_fuzz_consistent());

    INI_FUZZ_CHECK(ini_write_file(first.c_str()) == 1);
    INI_FUZZ_CHECK(ini_load(first.c_str()) == 1);
    INI_FUZZ_CHECK(dump_store() == store);
    INI_FUZZ_CHECK(ini_write_file(second.c_str()) == 1);
    INI_FUZZ_CHECK(read_bytes(first) == read_bytes(second));
    ini_close(0);
    return 0;
}
