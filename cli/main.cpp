// SPDX-License-Identifier: MIT
// inifile: read and edit INI files from scripts, keeping every comment and
// never losing a file. Built on the library's public calls only.
//
// Exit statuses: 0 done; 1 absent, refused or failed (check: a file fails);
// 2 a usage error; 3 a file that fails to load (never written).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <inifile/inifile.h>
#include <inifile/inifile.hpp>

#include "cli/lint.h"
#include "cli/shell.h"
#include "cli/system.h"

namespace {

const int kDone = 0;
const int kFailed = 1;
const int kUsage = 2;
const int kCannotLoad = 3;

const char kToolHelp[] =
    "usage: inifile COMMAND [OPTION]... ARGUMENT...\n"
    "Reads and edits INI files, keeping every comment; a changed file is replaced only\n"
    "whole, and set and del lock it against other runs of inifile.\n"
    "\n"
    "  get FILE SECTION [KEY]       the value of KEY, or the entries of SECTION\n"
    "      --default TEXT           print TEXT when the section or key is absent\n"
    "  set FILE SECTION KEY VALUE   set a value, keeping the key's comment and place\n"
    "      --comment TEXT           set the comment above the key too\n"
    "  del FILE SECTION [KEY]       remove a key, or a whole section (with --strict,\n"
    "                               fail when it is absent)\n"
    "  list FILE [SECTION]          the sections, or the keys of SECTION, one a line\n"
    "      --format lines|sh        section<TAB>key<TAB>value lines, or shell assignments\n"
    "  check FILE...                FILE: ok, or FILE:LINE: reason; status 1 if any fails\n"
    "      --lint                   also warn of what loads but may not mean what it seems\n"
    "  format FILE                  the form a save writes, on standard output\n"
    "\n"
    "Files are read as INI files commonly are (blank lines, indentation, blanks around\n"
    "\"=\", keys before the first section, ...) and written back byte for byte but for\n"
    "what changed; --strict reads and writes the library's strict format instead.\n"
    "FILE - is standard input; set and del then write the result to standard output.\n"
    "Options may stand anywhere; -- ends them. --help and -h after a command tell of it.\n"
    "Exit status: 0 done, 1 absent, refused or failed, 2 usage error, 3 a file that does not load.\n";

struct Command {
    const char* name;
    int least;          // arguments, FILE included
    int most;           // -1: any number
    const char* option; // the one option it takes, or null
    bool optionHasValue;
    const char* usage;
};

const Command kCommands[] = {
    {"get", 2, 3, "--default", true, "usage: inifile get FILE SECTION [KEY] [--default TEXT]\n"},
    {"set", 4, 4, "--comment", true, "usage: inifile set FILE SECTION KEY VALUE [--comment TEXT]\n"},
    {"del", 2, 3, nullptr, false, "usage: inifile del FILE SECTION [KEY] [--strict]\n"},
    {"list", 1, 2, "--format", true, "usage: inifile list FILE [SECTION] [--format lines|sh]\n"},
    {"check", 1, -1, "--lint", false, "usage: inifile check FILE... [--lint]\n"},
    {"format", 1, 1, nullptr, false, "usage: inifile format FILE\n"},
};

// The arguments of one command, its option apart.
struct Call {
    const Command* command = nullptr;
    std::vector<std::string> args;
    bool option = false;
    std::string optionValue;
    bool strict = false; // the strict format; for del, also: what is absent fails
    unsigned readOptions() const { return strict ? 0 : INI_READ_COMMON; }
};

int usage_error(const std::string& what, const char* usage)
{
    std::fprintf(stderr, "inifile: %s\n%s", what.c_str(), usage);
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

// Says why a file failed to load, as compilers print it; 0 for no line.
std::string where(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

std::string reason_of(const IniStore* store) { return ini_reason_text(ini_store_last_error_reason(store)); }

// A store that the command owns, freed when it goes.
using Store = inifile::Store;

// Loads FILE ("-": standard input, whose bytes are then left in `*bytes`)
// into the store; the load's result.
int load_from(IniStore* store, const std::string& file, unsigned options, std::string* bytes)
{
    if (file == "-") {
        *bytes = read_all(stdin);
        return ini_store_load_buffer_with(store, bytes->data(), bytes->size(), options);
    }
    return ini_store_load_with(store, file.c_str(), options);
}

// Loads FILE ("-": standard input) into the store. A missing file is an
// empty store where `missingIsEmpty`. Otherwise a failure is told and gives
// kCannotLoad; kDone on success.
int load(IniStore* store, const std::string& file, unsigned options, bool missingIsEmpty)
{
    std::string bytes;
    if (load_from(store, file, options, &bytes) == 1) {
        return kDone;
    }
    if (missingIsEmpty && ini_store_last_error_reason(store) == INI_REASON_FILE_NOT_FOUND) {
        return kDone;
    }
    std::fprintf(stderr, "inifile: %s: %s\n", where(file, ini_store_last_error_line(store)).c_str(),
                 reason_of(store).c_str());
    return kCannotLoad;
}

// Saves the changed store to FILE, or writes it to standard output for "-".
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

const IniSection* find_section(IniStore* store, const std::string& name)
{
    return ini_store_find_section(store, name.c_str());
}

int run_get(const Call& call)
{
    Store store;
    const std::string& file = call.args[0];
    if (int status = load(store.get(), file, call.readOptions(), false)) {
        return status;
    }
    const IniSection* section = find_section(store.get(), call.args[1]);
    if (call.args.size() == 2) {
        if (section == nullptr) {
            std::fprintf(stderr, "inifile: %s: no section [%s]\n", file.c_str(), call.args[1].c_str());
            return kFailed;
        }
        for (const IniEntry* e = section->firstEntry; e != nullptr; e = e->next) {
            out(std::string(e->key) + "=" + e->value + "\n");
        }
        return kDone;
    }
    const IniEntry* entry = ini_find_entry(section, call.args[2].c_str());
    if (entry != nullptr) {
        out(std::string(entry->value) + "\n");
        return kDone;
    }
    if (call.option) {
        out(call.optionValue + "\n");
        return kDone;
    }
    std::fprintf(stderr, "inifile: %s: no key %s in [%s]\n", file.c_str(), call.args[2].c_str(), call.args[1].c_str());
    return kFailed;
}

// Whether a comment fits its field once stored by the comment rule.
bool comment_fits(const std::string& comment)
{
    bool marked = comment.empty() || comment[0] == '#' || comment[0] == ';';
    return comment.size() + (marked ? 0 : 1) <= INI_TEXT_MAX;
}

// For a change: locks FILE (not standard input) across the load, change and
// save, and loads it; 0, or the exit status of a failure, told.
int lock_and_load(FileLock* lock, IniStore* store, const Call& call, bool missingIsEmpty)
{
    const std::string& file = call.args[0];
    if (file != "-" && !lock->acquire(file.c_str())) {
        std::fprintf(stderr, "inifile: %s: cannot lock: %s\n", file.c_str(), std::strerror(errno));
        return kFailed;
    }
    return load(store, file, call.readOptions(), missingIsEmpty);
}

int run_set(const Call& call)
{
    const std::string& file = call.args[0];
    FileLock lock;
    Store store;
    if (int status = lock_and_load(&lock, store.get(), call, true)) {
        return status;
    }
    const char* section = call.args[1].c_str();
    const char* key = call.args[2].c_str();
    const char* value = call.args[3].c_str();
    if (ini_store_set_value(store.get(), section, key, value) != 1) {
        std::fprintf(stderr, "inifile: %s: cannot set %s in [%s]: %s\n", file.c_str(), key, section,
                     reason_of(store.get()).c_str());
        return kFailed;
    }
    if (call.option) {
        if (!comment_fits(call.optionValue)) {
            std::fprintf(stderr, "inifile: %s: cannot set the comment: %s\n", file.c_str(),
                         ini_reason_text(INI_REASON_TEXT_TOO_LONG));
            return kFailed;
        }
        ini_store_add_entry(store.get(), section, key, value, call.optionValue.c_str());
    }
    return save(store.get(), file);
}

int run_del(const Call& call)
{
    const std::string& file = call.args[0];
    FileLock lock;
    Store store;
    if (int status = lock_and_load(&lock, store.get(), call, false)) {
        return status;
    }
    bool whole = call.args.size() == 2;
    int removed = whole ? ini_store_remove_section(store.get(), call.args[1].c_str())
                        : ini_store_remove_entry(store.get(), call.args[1].c_str(), call.args[2].c_str());
    if (removed == 0 && call.strict) {
        std::string what =
            whole ? "no section [" + call.args[1] + "]" : "no key " + call.args[2] + " in [" + call.args[1] + "]";
        std::fprintf(stderr, "inifile: %s: %s\n", file.c_str(), what.c_str());
        return kFailed;
    }
    if (removed == 0 && file != "-") {
        return kDone; // nothing changed: the file is not touched
    }
    return save(store.get(), file);
}

int run_list(const Call& call)
{
    const std::string format = call.option ? call.optionValue : "";
    if (!format.empty() && format != "lines" && format != "sh") {
        return usage_error("unknown format '" + format + "'", call.command->usage);
    }
    Store store;
    const std::string& file = call.args[0];
    if (int status = load(store.get(), file, call.readOptions(), false)) {
        return status;
    }
    const IniSection* only = nullptr;
    if (call.args.size() == 2) {
        only = find_section(store.get(), call.args[1]);
        if (only == nullptr) {
            std::fprintf(stderr, "inifile: %s: no section [%s]\n", file.c_str(), call.args[1].c_str());
            return kFailed;
        }
    }
    for (const IniSection* s = store.get()->firstSection; s != nullptr; s = s->next) {
        if (only != nullptr && s != only) {
            continue;
        }
        if (format.empty() && only == nullptr) {
            out(std::string(s->name) + "\n");
            continue;
        }
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            if (format == "lines") {
                out(std::string(s->name) + "\t" + e->key + "\t" + e->value + "\n");
            } else if (format == "sh") {
                out(shell_word(s->name, e->key) + "=" + shell_quoted(e->value) + "\n");
            } else {
                out(std::string(e->key) + "\n");
            }
        }
    }
    return kDone;
}

int run_check(const Call& call)
{
    int status = kDone;
    Store store;
    for (const std::string& file : call.args) {
        std::string bytes;
        if (load_from(store.get(), file, call.readOptions(), &bytes) != 1) {
            out(where(file, ini_store_last_error_line(store.get())) + ": " + reason_of(store.get()) + "\n");
            status = kFailed;
            continue;
        }
        if (call.option) {
            if (file != "-") {
                std::FILE* in = std::fopen(file.c_str(), "rbe");
                if (in != nullptr) {
                    bytes = read_all(in);
                    std::fclose(in);
                }
            }
            for (const LintWarning& w : lint(bytes, call.strict)) {
                out(where(file, static_cast<int>(w.line)) + ": warning: " + w.text + "\n");
            }
        }
        out(file + ": ok\n");
    }
    return status;
}

int run_format(const Call& call)
{
    Store store;
    if (int status = load(store.get(), call.args[0], call.readOptions(), false)) {
        return status;
    }
    return save(store.get(), "-");
}

int run(const Call& call)
{
    const std::string name = call.command->name;
    if (name == "get") {
        return run_get(call);
    }
    if (name == "set") {
        return run_set(call);
    }
    if (name == "del") {
        return run_del(call);
    }
    if (name == "list") {
        return run_list(call);
    }
    if (name == "check") {
        return run_check(call);
    }
    return run_format(call);
}

} // namespace

int main(int argc, char** argv)
{
    use_binary_streams();
    std::vector<std::string> words = program_arguments(argc, argv);
    if (words.empty()) {
        return usage_error("no command", "usage: inifile COMMAND [OPTION]... ARGUMENT... (inifile --help)\n");
    }
    Call call;
    bool help = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
            if (call.command == nullptr) {
                for (const Command& c : kCommands) {
                    if (word == c.name) {
                        call.command = &c;
                    }
                }
                if (call.command == nullptr) {
                    return usage_error("unknown command '" + word + "'",
                                       "usage: inifile COMMAND ... (inifile --help)\n");
                }
            } else {
                call.args.push_back(word);
            }
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            help = true;
        } else if (word == "--strict") {
            call.strict = true;
        } else if (word == "--version" && call.command == nullptr) {
            std::printf("inifile %s\n", ini_version());
            return kDone;
        } else {
            const char* usage = call.command != nullptr ? call.command->usage : kToolHelp;
            std::string option = word.substr(0, word.find('='));
            if (call.command == nullptr || call.command->option == nullptr || option != call.command->option) {
                return usage_error("unknown option '" + word + "'", usage);
            }
            call.option = true;
            if (call.command->optionHasValue) {
                if (option.size() < word.size()) {
                    call.optionValue = word.substr(option.size() + 1);
                } else if (i + 1 < words.size()) {
                    call.optionValue = words[++i];
                } else {
                    return usage_error("option '" + option + "' needs a value", usage);
                }
            } else if (option.size() < word.size()) {
                return usage_error("option '" + option + "' takes no value", usage);
            }
        }
    }
    if (help) {
        std::fputs(call.command != nullptr ? call.command->usage : kToolHelp, stdout);
        return kDone;
    }
    if (call.command == nullptr) {
        return usage_error("no command", "usage: inifile COMMAND ... (inifile --help)\n");
    }
    int count = static_cast<int>(call.args.size());
    if (count < call.command->least) {
        return usage_error("missing argument", call.command->usage);
    }
    if (call.command->most >= 0 && count > call.command->most) {
        return usage_error("extra argument '" + call.args[static_cast<std::size_t>(call.command->most)] + "'",
                           call.command->usage);
    }
    int status = run(call);
    if (std::fflush(stdout) != 0 && status == kDone) {
        std::fprintf(stderr, "inifile: cannot write standard output\n");
        return kFailed;
    }
    return status;
}
