// SPDX-License-Identifier: MIT
// The commands that only read: get, list, check and format.
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/lint.h"
#include "cli/shell.h"

namespace {

// The entries of a section as one JSON object, in their order.
std::string json_entries(const IniSection* section)
{
    std::string text = "{";
    for (const IniEntry* e = section->firstEntry; e != nullptr; e = e->next) {
        text += (e == section->firstEntry ? "" : ",") + json_string(e->key) + ":" + json_string(e->value);
    }
    return text + "}";
}

int no_section(const std::string& file, const std::string& section)
{
    std::fprintf(stderr, "inifile: %s: no section [%s]\n", file.c_str(), section.c_str());
    return kFailed;
}

// The format a command was given ("" for none), when it is one of `known`
// ("a|b"); otherwise the usage error is told and `*status` set.
bool format_of(const Call& call, const std::string& known, std::string* format, int* status)
{
    const std::string* given = call.value("--format");
    *format = given != nullptr ? *given : "";
    if (given == nullptr || ("|" + known + "|").find("|" + *given + "|") != std::string::npos) {
        return true;
    }
    *status =
        usage_error("unknown format '" + *given + "' (" + call.command->name + " knows " + known + ")", call.command);
    return false;
}

// Whether a prefix makes names that the shell takes for a variable's.
bool is_shell_prefix(const std::string& prefix)
{
    for (char c : prefix) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) {
            return false;
        }
    }
    return prefix.empty() || prefix[0] < '0' || prefix[0] > '9';
}

} // namespace

int run_get(const Call& call)
{
    std::string format;
    int status = kDone;
    if (!format_of(call, "json", &format, &status)) {
        return status;
    }
    bool json = format == "json";
    OwnedStore store;
    const std::string& file = call.args[0];
    if (int loaded = load(store.get(), file, call.readOptions(), false)) {
        return loaded;
    }
    const IniSection* section = ini_store_find_section(store.get(), call.args[1].c_str());
    if (call.args.size() == 2) {
        if (section == nullptr) {
            return no_section(file, call.args[1]);
        }
        if (json) {
            out(json_entries(section) + "\n");
            return kDone;
        }
        for (const IniEntry* e = section->firstEntry; e != nullptr; e = e->next) {
            out(std::string(e->key) + "=" + e->value + "\n");
        }
        return kDone;
    }
    const IniEntry* entry = ini_find_entry(section, call.args[2].c_str());
    const std::string* fallback = call.value("--default");
    if (entry != nullptr || fallback != nullptr) {
        std::string value = entry != nullptr ? std::string(entry->value) : *fallback;
        out((json ? json_string(value) : value) + "\n");
        return kDone;
    }
    std::fprintf(stderr, "inifile: %s: no key %s in [%s]\n", file.c_str(), call.args[2].c_str(), call.args[1].c_str());
    return kFailed;
}

int run_list(const Call& call)
{
    std::string format;
    int status = kDone;
    if (!format_of(call, "lines|sh|json", &format, &status)) {
        return status;
    }
    const std::string* given = call.value("--prefix");
    std::string prefix = given != nullptr ? *given : "";
    if (given != nullptr && format != "sh") {
        return usage_error("--prefix goes with --format sh", call.command);
    }
    if (!is_shell_prefix(prefix)) {
        return usage_error("the prefix '" + prefix +
                               "' holds a byte that is no ASCII letter, digit or \"_\", "
                               "or begins with a digit",
                           call.command);
    }
    OwnedStore store;
    const std::string& file = call.args[0];
    if (int loaded = load(store.get(), file, call.readOptions(), false)) {
        return loaded;
    }
    const IniSection* only = nullptr;
    if (call.args.size() == 2) {
        only = ini_store_find_section(store.get(), call.args[1].c_str());
        if (only == nullptr) {
            return no_section(file, call.args[1]);
        }
    }
    // Printed only once whole, so that a refused name prints nothing.
    std::string text = format == "json" ? "{" : "";
    for (const IniSection* s = store.get()->firstSection; s != nullptr; s = s->next) {
        if (only != nullptr && s != only) {
            continue;
        }
        if (format == "json") {
            text += (text.size() > 1 ? "," : "") + json_string(s->name) + ":" + json_entries(s);
            continue;
        }
        if (format.empty() && only == nullptr) {
            text += std::string(s->name) + "\n";
            continue;
        }
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            if (format == "lines") {
                text += std::string(s->name) + "\t" + e->key + "\t" + e->value + "\n";
            } else if (format == "sh") {
                std::string name = prefix + shell_word(s->name, e->key);
                if (shell_reads(name)) {
                    std::fprintf(stderr,
                                 "inifile: %s: the key %s of [%s] would set the shell's own variable %s: "
                                 "give every name a prefix with --prefix TEXT (say --prefix cfg_)\n",
                                 file.c_str(), e->key, s->name, name.c_str());
                    return kFailed;
                }
                text += name + "=" + shell_quoted(e->value) + "\n";
            } else {
                text += std::string(e->key) + "\n";
            }
        }
    }
    out(format == "json" ? text + "}\n" : text);
    return kDone;
}

int run_check(const Call& call)
{
    int status = kDone;
    OwnedStore store;
    for (const std::string& file : call.args) {
        std::string bytes;
        if (load_from(store.get(), file, call.readOptions(), &bytes) != 1) {
            out(where(file, ini_store_last_error_line(store.get())) + ": " + reason_of(store.get()) + "\n");
            status = kFailed;
            continue;
        }
        if (call.has("--lint")) {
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
    OwnedStore store;
    if (int status = load(store.get(), call.args[0], call.readOptions(), false)) {
        return status;
    }
    return save(store.get(), "-");
}
