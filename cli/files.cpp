// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/system.h"

int usage_error(const std::string& what, const Command* command)
{
    std::string line = command != nullptr
                           ? std::string("usage: inifile ") + command->name + " " + command->arguments +
                                 " [OPTION]... (inifile " + command->name + " --help)\n"
                           : std::string("usage: inifile COMMAND [OPTION]... ARGUMENT... (inifile --help)\n");
    std::fprintf(stderr, "inifile: %s\n%s", what.c_str(), line.c_str());
    return kUsage;
}

void out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string read_all(std::FILE* file)
{
    std::string bytes;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.append(block, got);
    }
    return bytes;
}

std::string where(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

std::string reason_of(const IniStore* store) { return reason_with_remedy(ini_store_last_error_reason(store)); }

std::string reason_with_remedy(int reason)
{
    std::string text = ini_reason_text(reason);
    if (reason == INI_REASON_TEXT_TOO_LONG) {
        text += " (a name, key, value or comment holds at most " + std::to_string(INI_TEXT_MAX) + " bytes)";
    }
    return text;
}

int load_from(IniStore* store, const std::string& file, unsigned options, std::string* bytes)
{
    if (file == "-") {
        *bytes = read_all(stdin);
        return ini_store_load_buffer_with(store, bytes->data(), bytes->size(), options);
    }
    return ini_store_load_with(store, file.c_str(), options);
}

int load(IniStore* store, const std::string& file, unsigned options, bool missingIsEmpty)
{
    std::string bytes;
    if (load_from(store, file, options, &bytes) == 1) {
        return kDone;
    }
    if (missingIsEmpty && ini_store_last_error_reason(store) == INI_REASON_FILE_NOT_FOUND) {
        return kDone;
    }
    std::string remedy;
    if (options != INI_READ_COMMON && ini_store_last_error_line(store) > 0) {
        // Only the strict format fails where the common dialect reads the
        // file: then there is one thing to do.
        OwnedStore common;
        bool reads = file == "-"
                         ? ini_store_load_buffer_with(common.get(), bytes.data(), bytes.size(), INI_READ_COMMON) == 1
                         : ini_store_load_with(common.get(), file.c_str(), INI_READ_COMMON) == 1;
        remedy = reads ? " (without --strict, the file is read as INI files commonly are)" : "";
    }
    std::fprintf(stderr, "inifile: %s: %s%s\n", where(file, ini_store_last_error_line(store)).c_str(),
                 reason_of(store).c_str(), remedy.c_str());
    return kCannotLoad;
}

int lock_and_load(FileLock* lock, IniStore* store, const Call& call, bool missingIsEmpty)
{
    const std::string& file = call.args[0];
    if (file != "-" && !lock->acquire(file.c_str())) {
        std::fprintf(stderr, "inifile: %s: cannot lock: %s\n", file.c_str(), std::strerror(errno));
        return kFailed;
    }
    return load(store, file, call.readOptions(), missingIsEmpty);
}

int save(IniStore* store, const std::string& file)
{
    if (file == "-") {
        // Only an empty store has an empty form; any other gives 0 when refused.
        bool empty = store->firstSection == nullptr && store->closingComment[0] == '\0';
        std::string text(ini_store_format(store, nullptr, 0), '\0');
        if (!text.empty() || empty) {
            ini_store_format(store, text.data(), text.size() + 1);
            out(text);
            return kDone;
        }
    } else if (ini_store_save(store) == 1) {
        return kDone;
    }
    std::fprintf(stderr, "inifile: %s: not saved: %s\n", file.c_str(), reason_of(store).c_str());
    return kFailed;
}
