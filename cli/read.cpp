// SPDX-License-Identifier: MIT
// The commands that only read: get, list, check, format, layers and
// cat-config.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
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

// Where an assignment stands, for --show-origin: its file (FILE where the
// store names none, and "-" for standard input) and line (0 where none is
// known, as in the strict format). No file for a --default text.
struct Origin {
    std::optional<std::string> file;
    int line = 0;
};

Origin origin_of(const inifile::Store& store, inifile::Entry e, const std::string& file)
{
    std::string held = ini_entry_file(store.c_store(), e.c_entry());
    return {held.empty() || file == "-" ? file : held, ini_entry_line(e.c_entry())};
}

// FILE:LINE and a tab (or `part`), before a value of --show-origin; a tab
// alone for a --default text.
std::string origin_field(const Origin& origin, char part = '\t')
{
    return (origin.file ? where(*origin.file, origin.line) : "") + part;
}

// A JSON value (`shown`) of --show-origin: an object of it and its origin.
std::string json_origin(const std::string& shown, const Origin& origin)
{
    return "{\"value\":" + shown + ",\"file\":" + (origin.file ? json_string(*origin.file) : "null") +
           ",\"line\":" + (origin.line > 0 ? std::to_string(origin.line) : "null") + "}";
}

// The keys of a section as one JSON object, each with its last value, in
// the order of those; with `origins` (the store) each with its origin too.
std::string json_entries(inifile::Section section, const inifile::Store* origins = nullptr,
                         const std::string& file = "")
{
    std::string text = "{";
    for (inifile::Entry e : section.entries()) {
        if (is_last(section, e)) {
            // A key alone has no value: null, not "".
            std::string shown = e.has_value() ? json_string(e.value()) : "null";
            text += (text.size() > 1 ? "," : "") + json_string(e.key()) + ":" +
                    (origins != nullptr ? json_origin(shown, origin_of(*origins, e, file)) : shown);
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
    bool shown = call.has("--show-origin");
    inifile::Store store;
    const std::string& file = call.args[0];
    // A get reads one section and saves nothing, so the other sections'
    // entries take no record.
    // A key with a default has it also in a missing file.
    bool missingIsEmpty = call.args.size() == 3 && call.has("--default");
    if (int loaded = load_call(&store, call, missingIsEmpty, Keep{&call.args[1], false})) {
        return loaded;
    }
    if (call.args.size() == 2) {
        std::optional<inifile::Section> section = section_read(store, call, call.args[1], &status);
        if (!section) {
            return status;
        }
        if (json) {
            out(json_entries(*section, shown ? &store : nullptr, file) + "\n");
            return kDone;
        }
        std::string text;
        for (inifile::Entry e : section->entries()) {
            if (const char* why = nul ? nullptr : splits_record(e.value(), false)) {
                return split_refused(file, "the value of " + std::string(e.key()) + " in [" + call.args[1] + "]", why);
            }
            text += shown ? origin_field(origin_of(store, e, file)) : "";
            text.append(e.key()).append(e.has_value() ? "=" : "").append(e.value()) += end;
        }
        out(text);
        return kDone;
    }
    // A key alone has no value: an empty line, or null in JSON.
    std::vector<std::optional<std::string>> values;
    std::vector<Origin> origins; // of each of the values
    auto take = [&](inifile::Entry e) {
        values.push_back(e.has_value() ? std::optional<std::string>(e.value()) : std::nullopt);
        origins.push_back(origin_of(store, e, file));
    };
    bool picking = call.has("--block") || call.has("--where");
    if (all && call.layered()) {
        // The list that the layers make: the values after the last empty
        // one, which are the last of the key's assignments.
        const std::string& section = call.args[1];
        const std::string& key = call.args[2];
        std::size_t count = ini_store_read_list(store.c_store(), section.c_str(), key.c_str(), nullptr, 0);
        std::vector<const char*> list(count);
        count = ini_store_read_list(store.c_store(), section.c_str(), key.c_str(), list.data(), list.size());
        inifile::Values every = store.values(section, key);
        std::vector<inifile::Entry> entries(every.begin(), every.end());
        for (std::size_t i = 0; i < count && count <= entries.size(); ++i) {
            values.emplace_back(list[i]);
            origins.push_back(origin_of(store, entries[entries.size() - count + i], file));
        }
    } else if (all && count_blocks(store, call.args[1]) > 1 && !picking) {
        // Every section's values of KEY, in file order.
        for (int i = 0; std::optional<inifile::Section> s = store.block(call.args[1], i); ++i) {
            for (inifile::Entry e : s->entries()) {
                if (e.key() == call.args[2]) {
                    take(e);
                }
            }
        }
    } else if (all && !picking) {
        inifile::Values every = store.values(call.args[1], call.args[2]);
        std::for_each(every.begin(), every.end(), take);
    } else if (store.section(call.args[1])) {
        std::optional<inifile::Section> section = section_read(store, call, call.args[1], &status);
        if (!section) {
            return status;
        }
        for (inifile::Entry e : section->entries()) {
            if (e.key() == call.args[2] && (all || is_last(*section, e))) {
                take(e);
            }
        }
    }
    const std::string* fallback = call.value("--default");
    // A list that the layers leave empty is no absent key.
    bool listed = all && call.layered() && store.value(call.args[1], call.args[2]);
    bool fallen = values.empty() && fallback != nullptr && !listed;
    if (fallen) {
        values.emplace_back(*fallback);
        origins.emplace_back();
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
    if (!values.empty() || listed) {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::optional<std::string>& value = values[i];
            std::string printed = json ? (value ? json_string(*value) : "null") : value.value_or("") + end;
            if (shown) {
                printed = json ? json_origin(printed, origins[i]) : origin_field(origins[i]).append(printed);
            }
            text += (json && !text.empty() ? "," : "") + printed;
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
    // A section's name is every file's that holds it: no one line.
    bool shown = call.has("--show-origin");
    if (shown && (format == "sh" || (format.empty() && call.args.size() == 1))) {
        return usage_error("--show-origin tells where values stand: it goes with SECTION, --format lines or json",
                           call.command);
    }
    const char end = nul ? '\0' : '\n';
    const char part = nul ? '\n' : '\t';
    inifile::Store store;
    const std::string& file = call.args[0];
    // A list of one section keeps the entries of that section alone.
    const std::string* named = call.args.size() == 2 ? &call.args[1] : nullptr;
    if (int loaded = load_call(&store, call, false, Keep{named, false})) {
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
            std::string value = json_entries(s, shown ? &store : nullptr, file);
            if (count > 1) {
                value = "[";
                for (int i = 0; i < count; ++i) {
                    value +=
                        (i > 0 ? "," : "") + json_entries(*store.block(section, i), shown ? &store : nullptr, file);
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
            std::string origin = shown ? origin_field(origin_of(store, e, file), part) : "";
            std::string_view at = std::string_view(origin).substr(0, origin.empty() ? 0 : origin.size() - 1);
            if (const char* why = nul ? nullptr : splits_record(at, true)) {
                std::string what = "the name of the file of " + key;
                return split_refused(file, what.append(" in [").append(section).append("]"), why);
            }
            text += origin;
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
    // With layers, each file that they read.
    std::vector<std::string> files = call.args;
    if (call.layered()) {
        if (call.args.size() > 1) {
            return usage_error("extra argument '" + call.args[1] + "' (the layers stand for FILE)", call.command);
        }
        inifile::Store store;
        if (int status = add_layers(&store, call)) {
            return status;
        }
        files.clear();
        for (const inifile::Layer& layer : layers_of(store)) {
            if (layer.state == INI_LAYER_READ) {
                files.emplace_back(layer.file);
            }
        }
    }
    int status = kDone;
    for (const std::string& file : files) {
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
    if (int status = load_call(&store, call, false)) {
        return status;
    }
    return save(&store, "-");
}

namespace {

const char* state_name(int state)
{
    switch (state) {
    case INI_LAYER_READ:
        return "read";
    case INI_LAYER_MISSING:
        return "missing";
    case INI_LAYER_MASKED:
        return "masked";
    default:
        return "overridden";
    }
}

// FILE of layers and cat-config, without layer options: a file alone.
int refuse_standard_input(const Call& call)
{
    return usage_error(std::string(call.command->name) + " reads files: standard input is none", call.command);
}

// The effective settings as one file: each section once (the keys before
// any section first, under no header), with the assignments of each key
// from its last empty one on (which the list of a list setting keeps, and
// whose last a lookup gives), # FILE:LINE above each.
std::string effective_text(const inifile::Store& store, const std::string& file)
{
    std::vector<inifile::Section> sections;
    for (inifile::Section s : store.sections()) {
        sections.insert(s.name().empty() ? sections.begin() : sections.end(), s);
    }
    std::string text;
    for (inifile::Section s : sections) {
        text += text.empty() ? "" : "\n";
        if (!s.name().empty()) {
            text += "[" + std::string(s.name()) + "]\n";
        }
        // Of each key: how many assignments, and how many come before
        // its last empty one (0 where none is).
        std::map<std::string_view, std::pair<std::size_t, std::size_t>> counts;
        for (inifile::Entry e : s.entries()) {
            auto& [count, beforeEmpty] = counts[e.key()];
            beforeEmpty = e.value().empty() ? count + 1 : beforeEmpty;
            ++count;
        }
        std::map<std::string_view, std::size_t> seen;
        for (inifile::Entry e : s.entries()) {
            auto [count, beforeEmpty] = counts[e.key()];
            // A last empty assignment is the value; an earlier one drops
            // itself and those before it.
            std::size_t first = beforeEmpty == count ? count - 1 : beforeEmpty;
            if (seen[e.key()]++ < first) {
                continue;
            }
            Origin origin = origin_of(store, e, file);
            text += "# " + where(*origin.file, origin.line) + "\n";
            text.append(e.key()).append(e.has_value() ? "=" : "").append(e.value()) += "\n";
        }
    }
    return text;
}

} // namespace

int run_layers(const Call& call)
{
    if (!call.layered() && call.args[0] == "-") {
        return refuse_standard_input(call);
    }
    inifile::Store store;
    if (int status = add_layers(&store, call)) {
        return status;
    }
    std::string text;
    for (const inifile::Layer& layer : layers_of(store)) {
        text.append(layer.file).append(": ").append(state_name(layer.state)) += "\n";
    }
    out(text);
    return kDone;
}

int run_cat_config(const Call& call)
{
    if (!call.layered() && call.args[0] == "-") {
        return refuse_standard_input(call);
    }
    inifile::Store store;
    if (call.has("--effective")) {
        if (int status = load_layers(&store, call)) {
            return status;
        }
        out(effective_text(store, call.args[0]));
        return kDone;
    }
    if (int status = add_layers(&store, call)) {
        return status;
    }
    // Printed only once whole, so that a file that cannot be read prints nothing.
    std::string text;
    for (const inifile::Layer& layer : layers_of(store)) {
        if (layer.state != INI_LAYER_READ) {
            continue;
        }
        std::string name(layer.file);
        std::FILE* opened = std::fopen(name.c_str(), "rb");
        if (opened == nullptr) {
            std::fprintf(stderr, "inifile: %s: cannot read: %s\n", name.c_str(), std::strerror(errno));
            return kFailed;
        }
        std::string bytes = read_all(opened);
        bool failed = std::ferror(opened) != 0;
        std::fclose(opened);
        if (failed) {
            std::fprintf(stderr, "inifile: %s: cannot read\n", name.c_str());
            return kFailed;
        }
        text.append(text.empty() ? "# " : "\n# ").append(name).append("\n").append(bytes);
        if (!bytes.empty() && bytes.back() != '\n') {
            text += "\n";
        }
    }
    out(text);
    return kDone;
}
