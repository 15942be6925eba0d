// SPDX-License-Identifier: MIT
// The commands that only read: get, list, check and format.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/lint.h"
#include "cli/shell.h"

namespace {

// Whether `entry` is the assignment of its key that a lookup gives (the
// last, where the file assigns the key several times).
bool is_last(inifile::Section section, inifile::Entry entry) { return section.at(entry.key()).entry() == entry; }

// The keys of a section as one JSON object, each with its last value, in
// the order of those.
std::string json_entries(inifile::Section section)
{
    std::string text = "{";
    for (inifile::Entry e : section.entries()) {
        if (is_last(section, e)) {
            // A key alone has no value: null, not "".
            text += (text.size() > 1 ? "," : "") + json_string(e.key()) + ":" +
                    (e.has_value() ? json_string(e.value()) : "null");
        }
    }
    return text + "}";
}

int no_section(const std::string& file, const std::string& section)
{
    std::fprintf(stderr, "inifile: %s: no section [%s]\n", file.c_str(), section.c_str());
    return kFailed;
}

// The section named `name` that a read gives: the one that --block or
// --where picks, else the first, telling on standard error where several
// hold the name. Empty, and `*status` set, where none is.
std::optional<inifile::Section> section_read(const inifile::Store& store, const Call& call, const std::string& name,
                                             int* status)
{
    std::optional<inifile::Section> picked;
    *status = pick_block(store, call, name, &picked);
    if (*status != kDone || picked) {
        return picked;
    }
    picked = store.section(name);
    if (!picked) {
        *status = no_section(call.args[0], name);
        return picked;
    }
    if (int count = count_blocks(store, name); count > 1) {
        std::fprintf(stderr,
                     "inifile: %s: %d sections [%s]: this is the first (--block N or --where KEY=VALUE names "
                     "another)\n",
                     call.args[0].c_str(), count, name.c_str());
    }
    return picked;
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

// What in `text` would make its record read as two, for a message ("a line
// end, ..."), or null: a line end, and where `fields`, a tab.
const char* splits_record(std::string_view text, bool fields)
{
    if (text.find('\n') != std::string_view::npos) {
        return "a line end, which would read as two lines";
    }
    if (fields && text.find('\t') != std::string_view::npos) {
        return "a tab, which would read as two fields";
    }
    return nullptr;
}

// Tells that `what` holds what `why` says (from splits_record); kFailed.
int split_refused(const std::string& file, const std::string& what, const char* why)
{
    std::fprintf(stderr,
                 "inifile: %s: %s holds %s: -z ends each record with a NUL byte instead, or --format json prints "
                 "it whole\n",
                 file.c_str(), what.c_str(), why);
    return kFailed;
}

// Refuses, telling why, an entry whose key or value would make its record
// of --format lines read as two; kDone where it reads as one.
int refuse_split_entry(const std::string& file, const std::string& section, const std::string& key,
                       std::string_view value)
{
    if (const char* why = splits_record(key, true)) {
        return split_refused(file, "the key " + key + " of [" + section + "]", why);
    }
    if (const char* why = splits_record(value, true)) {
        return split_refused(file, "the value of " + key + " in [" + section + "]", why);
    }
    return kDone;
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
    bool all = call.has("--all");
    if (all && call.args.size() == 2) {
        return usage_error("--all goes with KEY", call.command);
    }
    // Records that end in a NUL byte hold any byte that a value can.
    bool nul = call.has("-z");
    if (nul && json) {
        return usage_error("-z ends lines, which --format json does not print", call.command);
    }
    const char end = nul ? '\0' : '\n';
    inifile::Store store;
    const std::string& file = call.args[0];
    // A get reads one section and saves nothing, so the other sections'
    // entries take no record.
    // A key with a default has it also in a missing file.
    bool missingIsEmpty = call.args.size() == 3 && call.has("--default");
    if (int loaded = load(&store, file, call.readOptions(), missingIsEmpty, Keep{&call.args[1], false})) {
        return loaded;
    }
    if (call.args.size() == 2) {
        std::optional<inifile::Section> section = section_read(store, call, call.args[1], &status);
        if (!section) {
            return status;
        }
        if (json) {
            out(json_entries(*section) + "\n");
            return kDone;
        }
        std::string text;
        for (inifile::Entry e : section->entries()) {
            if (const char* why = nul ? nullptr : splits_record(e.value(), false)) {
                return split_refused(file, "the value of " + std::string(e.key()) + " in [" + call.args[1] + "]", why);
            }
            text.append(e.key()).append(e.has_value() ? "=" : "").append(e.value()) += end;
        }
        out(text);
        return kDone;
    }
    // A key alone has no value: an empty line, or null in JSON.
    std::vector<std::optional<std::string>> values;
    auto valueOf = [](inifile::Entry e) {
        return e.has_value() ? std::optional<std::string>(e.value()) : std::nullopt;
    };
    bool picking = call.has("--block") || call.has("--where");
    if (all && count_blocks(store, call.args[1]) > 1 && !picking) {
        // Every section's values of KEY, in file order.
        for (int i = 0; std::optional<inifile::Section> s = store.block(call.args[1], i); ++i) {
            for (inifile::Entry e : s->entries()) {
                if (e.key() == call.args[2]) {
                    values.push_back(valueOf(e));
                }
            }
        }
    } else if (all && !picking) {
        inifile::Values every = store.values(call.args[1], call.args[2]);
        std::transform(every.begin(), every.end(), std::back_inserter(values), valueOf);
    } else if (store.section(call.args[1])) {
        std::optional<inifile::Section> section = section_read(store, call, call.args[1], &status);
        if (!section) {
            return status;
        }
        for (inifile::Entry e : section->entries()) {
            if (e.key() == call.args[2] && (all || is_last(*section, e))) {
                values.push_back(valueOf(e));
            }
        }
    }
    const std::string* fallback = call.value("--default");
    bool fallen = values.empty() && fallback != nullptr;
    if (fallen) {
        values.emplace_back(*fallback);
    }
    // One value is the whole output, whatever it holds; each of --all must
    // read as one line.
    if (all && !json && !nul) {
        auto split = std::find_if(values.begin(), values.end(), [](const std::optional<std::string>& value) {
            return value && splits_record(*value, false) != nullptr;
        });
        if (split != values.end()) {
            return split_refused(
                file, fallen ? "the --default text" : "a value of " + call.args[2] + " in [" + call.args[1] + "]",
                splits_record(**split, false));
        }
    }
    if (!values.empty()) {
        std::string text;
        for (const std::optional<std::string>& value : values) {
            std::string shown = json ? (value ? json_string(*value) : "null") : value.value_or("") + end;
            text += (json && !text.empty() ? "," : "") + shown;
        }
        out(json && all ? "[" + text + "]\n" : json ? text + "\n" : text);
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
    // Records that end in a NUL byte, their fields parted by a line end
    // (which no name or key holds), hold any byte that a value can.
    bool nul = call.has("-z");
    if (nul && (format == "sh" || format == "json")) {
        return usage_error("-z ends lines, which --format " + format + " does not print", call.command);
    }
    const char end = nul ? '\0' : '\n';
    const char part = nul ? '\n' : '\t';
    inifile::Store store;
    const std::string& file = call.args[0];
    // A list of one section keeps the entries of that section alone.
    const std::string* named = call.args.size() == 2 ? &call.args[1] : nullptr;
    if (int loaded = load(&store, file, call.readOptions(), false, Keep{named, false})) {
        return loaded;
    }
    std::optional<inifile::Section> only;
    if (call.args.size() == 2) {
        only = section_read(store, call, call.args[1], &status);
        if (!only) {
            return status;
        }
    }
    bool blocks = (call.readOptions() & INI_READ_SECTION_BLOCKS) != 0;
    // Printed only once whole, so that a refused name prints nothing.
    std::string text = format == "json" ? "{" : "";
    for (inifile::Section s : store.sections()) {
        if (only && s.c_section() != only->c_section()) {
            continue;
        }
        std::string section(s.name());
        // A name that several sections hold: in JSON an array of them, in
        // shell assignments the first, whose names the later would repeat.
        bool first = store.section(section)->c_section() == s.c_section();
        int count = blocks && first && !only ? count_blocks(store, section) : 1;
        if (!first && !only && format == "sh") {
            continue;
        }
        if (count > 1 && format == "sh") {
            std::fprintf(stderr, "inifile: %s: %d sections [%s]: the first is listed\n", file.c_str(), count,
                         section.c_str());
        }
        if (format == "json") {
            if (!first && !only) {
                continue;
            }
            std::string value = json_entries(s);
            if (count > 1) {
                value = "[";
                for (int i = 0; i < count; ++i) {
                    value += (i > 0 ? "," : "") + json_entries(*store.block(section, i));
                }
                value += "]";
            }
            text += (text.size() > 1 ? "," : "") + json_string(section) + ":" + value;
            continue;
        }
        if (format.empty() && !only) {
            text += section + end;
            continue;
        }
        // The section's name is in each of its lines.
        const char* sectionSplits = format == "lines" && !nul ? splits_record(section, true) : nullptr;
        for (inifile::Entry e : s.entries()) {
            std::string key(e.key());
            // Every assignment is a line of its own; a name or key, the
            // last assignment of each key alone.
            if (format != "lines" && !is_last(s, e)) {
                continue;
            }
            if (format == "lines") {
                if (sectionSplits != nullptr) {
                    return split_refused(file, "the section [" + section + "]", sectionSplits);
                }
                if (int refused = nul ? kDone : refuse_split_entry(file, section, key, e.value())) {
                    return refused;
                }
                text += section;
                text += part;
                text += key;
                text += part;
                text += e.value();
                text += end;
            } else if (format == "sh") {
                std::string name = prefix + shell_word(section, key);
                if (shell_reads(name)) {
                    const char* advice = prefix.empty()
                                             ? "give every name a prefix with --prefix TEXT (say --prefix cfg_)"
                                             : "give another --prefix";
                    std::fprintf(stderr,
                                 "inifile: %s: the key %s of [%s] would set %s, which a shell or the C library "
                                 "reads itself: %s\n",
                                 file.c_str(), key.c_str(), section.c_str(), name.c_str(), advice);
                    return kFailed;
                }
                text += name + "=" + shell_quoted(e.value()) + "\n";
            } else {
                text += key + end;
            }
        }
    }
    out(format == "json" ? text + "}\n" : text);
    return kDone;
}

int run_check(const Call& call)
{
    int status = kDone;
    for (const std::string& file : call.args) {
        CheckResult checked =
            check_file(file, call.readOptions(), call.has("--lint"), call.strict, call.has("--inline-comments"));
        if (!checked.read) {
            out(where(file, checked.line) + ": " + checked.reason + "\n");
            status = kFailed;
            continue;
        }
        for (const LintWarning& w : checked.warnings) {
            out(where(file, static_cast<int>(w.line)) + ": warning: " + w.text + "\n");
        }
        out(file + ": ok\n");
    }
    return status;
}

int run_format(const Call& call)
{
    inifile::Store store;
    if (int status = load(&store, call.args[0], call.readOptions(), false)) {
        return status;
    }
    return save(&store, "-");
}
