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

namespace {

std::string ini_fuzz_formatted(const IniStore* store)
{
    std::string text(ini_store_format(store, nullptr, 0), '\0');
    ini_store_format(store, text.data(), text.size() + 1);
    return text;
}

int ini_fuzz_raw(void* user, const IniScanEvent* event)
{
    static_cast<std::string*>(user)->append(event->raw, event->rawLength);
    return 1;
}

// The same bytes read with options taken from them: a file read as it is
// parsed gives what the buffer gives, and so does a scan; whenever they
// load, a save without a change gives them back byte for byte, and what a
// set writes loads again to the store that was written.
void ini_fuzz_dialect(const std::uint8_t* data, std::size_t size, const std::string& file)
{
    if (size < 2) {
        return;
    }
    unsigned options = (static_cast<unsigned>(data[0]) | (static_cast<unsigned>(data[1]) << 8)) &
                       (INI_READ_COMMON | INI_READ_ANY_CASE | INI_READ_BARE_KEYS);
    if (options == 0) {
        return; // the strict load, which the rest of the target checks
    }
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    std::size_t length = size - 2;
    IniStore* store = ini_store_new();
    int loaded = ini_store_load_buffer_with(store, bytes, length, options);
    int reason = ini_store_last_error_reason(store);
    int line = ini_store_last_error_line(store);
    write_bytes(file, std::string(bytes, length));
    IniStore* fromFile = ini_store_new();
    INI_FUZZ_CHECK(ini_store_load_with(fromFile, file.c_str(), options) == loaded);
    INI_FUZZ_CHECK(dump_store(fromFile) == dump_store(store) && ini_store_last_error_reason(fromFile) == reason &&
                   ini_store_last_error_line(fromFile) == line);
    INI_FUZZ_CHECK(loaded != 1 || ini_fuzz_formatted(fromFile) == std::string(bytes, length));
    ini_store_free(fromFile);
    // The scan's events span the bytes as they stand, those of a byte order
    // mark and after a 0x1A, and of a failing line, left out.
    std::string raw;
    IniScanError error{};
    INI_FUZZ_CHECK(ini_scan_buffer(bytes, length, options, ini_fuzz_raw, &raw, &error) == loaded);
    INI_FUZZ_CHECK(error.reason == reason && error.line == line);
    std::size_t mark =
        (options & INI_READ_BOM) != 0 && std::string(bytes, length).rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    INI_FUZZ_CHECK(std::string(bytes + mark, length - mark).compare(0, raw.size(), raw) == 0);
    if (loaded == 1) {
        INI_FUZZ_CHECK(ini_fuzz_consistent(store));
        INI_FUZZ_CHECK(ini_fuzz_formatted(store) == std::string(bytes, length));
        const IniSection* first = store->firstSection;
        if (first != nullptr && ini_store_set_value(store, first->name, "fuzz key", "fuzz value") == 1) {
            std::string written = ini_fuzz_formatted(store);
            std::string model = dump_store(store);
            IniStore* again = ini_store_new();
            INI_FUZZ_CHECK(written.empty() ||
                           ini_store_load_buffer_with(again, written.data(), written.size(), options) == 1);
            INI_FUZZ_CHECK(written.empty() || dump_store(again) == model);
            ini_store_free(again);
        }
    }
    ini_store_free(store);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TempDir dir;
    static const std::string first = dir.file("first.ini");
    static const std::string second = dir.file("second.ini");

    ini_fuzz_dialect(data, size, dir.file("dialect.ini"));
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
