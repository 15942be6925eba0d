// SPDX-License-Identifier: MIT
// For each file named on standard input, one line: whether it loads in the
// strict format, with INI_READ_COMMON, with the options the inifile tool
// reads by, and with inih; whether what loads with the tool's options is
// written back byte for byte; and how many one-line edits were made of it,
// and how many of those changed any other line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <ini.h>

#include <inifile/inifile.h>

namespace {

// What the inifile tool reads files with.
const unsigned kTool = INI_READ_COMMON | INI_READ_LONG_TEXTS | INI_READ_BARE_KEYS;

int ignore(void*, const char*, const char*, const char*) { return 1; }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string::npos ? text.size() : lf;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string formatted(const IniStore* store)
{
    std::string out(ini_store_format(store, nullptr, 0), '\0');
    ini_store_format(store, out.data(), out.size() + 1);
    return out;
}

std::size_t lead_of(const std::string& line)
{
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) {
        ++n;
    }
    return n;
}

// Whether `line` is an assignment of `key`, a comment or blank line, or a
// line indented deeper than `indent` (a continuation): what an edit of the
// key may take with it.
bool own_line(const std::string& line, const std::string& key, std::size_t indent)
{
    std::size_t lead = lead_of(line);
    std::string rest = line.substr(lead);
    if (!rest.empty() && rest.back() == '\r') {
        rest.pop_back();
    }
    if (rest.empty() || rest[0] == '#' || rest[0] == ';' || lead > indent) {
        return true;
    }
    if (rest.compare(0, key.size(), key) != 0) {
        return false;
    }
    std::size_t after = key.size();
    while (after < rest.size() && (rest[after] == ' ' || rest[after] == '\t')) {
        ++after;
    }
    // A key alone, or an assignment of it.
    return after == rest.size() || rest[after] == '=' || rest[after] == ':';
}

// Whether an edit of `key` (whose first assignment is indented by
// `indent`) changed only its own lines: the old lines that are gone are
// its own, and the lines that came are at most one, holding `added`.
bool only_own_lines(const std::string& before, const std::string& after, const std::string& key, std::size_t indent,
                    const char* added)
{
    std::vector<std::string> old = lines_of(before);
    std::vector<std::string> now = lines_of(after);
    std::size_t at = 0;
    int came = 0;
    for (const std::string& line : now) {
        std::size_t found = at;
        while (found < old.size() && old[found] != line) {
            ++found;
        }
        if (found == old.size()) {
            if (added == nullptr || line.find(added) == std::string::npos || ++came > 1) {
                return false;
            }
            continue;
        }
        for (; at < found; ++at) {
            if (!own_line(old[at], key, indent)) {
                return false;
            }
        }
        ++at;
    }
    for (; at < old.size(); ++at) {
        if (!own_line(old[at], key, indent)) {
            return false;
        }
    }
    return true;
}

struct Edits {
    int made = 0;
    int others = 0;  // edits that changed another line
    int refused = 0; // edits whose write the writer refused, with its reason
};

// The first key of the store that has one assignment, and the first that
// has several; empty where there is none.
struct Picked {
    std::string section, key;
};

void pick_keys(const IniStore* store, Picked* single, Picked* several)
{
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            int count = 0;
            for (const IniEntry* other = s->firstEntry; other != nullptr; other = other->next) {
                count += std::strcmp(other->key, e->key) == 0 ? 1 : 0;
            }
            Picked& into = count == 1 ? *single : *several;
            if (into.key.empty() && e->key[0] != '\0') {
                into = Picked{s->name, e->key};
            }
        }
    }
}

// One edit of a fresh load of `bytes`, counted.
template <typename Edit>
void edit_once(const std::string& bytes, const Picked& picked, const char* added, Edits* edits, Edit edit)
{
    if (picked.key.empty()) {
        return;
    }
    IniStore* store = ini_store_new();
    if (ini_store_load_buffer_with(store, bytes.data(), bytes.size(), kTool) == 1 && edit(store) == 1) {
        std::string after = formatted(store);
        if (after.empty() && ini_store_last_error_reason(store) != 0) {
            edits->refused++;
            ini_store_free(store);
            return;
        }
        edits->made++;
        std::size_t indent = 0;
        for (const std::string& line : lines_of(bytes)) {
            if (own_line(line, picked.key, SIZE_MAX) && line.find(picked.key) != std::string::npos) {
                indent = lead_of(line);
                break;
            }
        }
        bool readsBack = false;
        IniStore* check = ini_store_new();
        if (ini_store_load_buffer_with(check, after.data(), after.size(), kTool) == 1) {
            readsBack = true;
        }
        ini_store_free(check);
        if (!readsBack || !only_own_lines(bytes, after, picked.key, indent, added)) {
            edits->others++;
        }
    }
    ini_store_free(store);
}

} // namespace

int main()
{
    std::string path;
    IniStore* store = ini_store_new();
    static const char kValue[] = "survey-value";
    while (std::getline(std::cin, path)) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int strict = ini_store_load_buffer(store, bytes.data(), bytes.size());
        int common = ini_store_load_buffer_with(store, bytes.data(), bytes.size(), INI_READ_COMMON);
        int tool = ini_store_load_buffer_with(store, bytes.data(), bytes.size(), kTool);
        int same = 0;
        Edits edits;
        if (tool == 1) {
            same = formatted(store) == bytes ? 1 : 0;
            Picked single;
            Picked several;
            pick_keys(store, &single, &several);
            // A set and a removal of a key with one assignment; an added
            // value, one value in place of them all, and a removal of one
            // with several.
            edit_once(bytes, single, kValue, &edits, [&](IniStore* s) {
                return ini_store_set_value(s, single.section.c_str(), single.key.c_str(), kValue);
            });
            edit_once(bytes, single, nullptr, &edits, [&](IniStore* s) {
                return ini_store_remove_entry(s, single.section.c_str(), single.key.c_str());
            });
            edit_once(bytes, several, kValue, &edits, [&](IniStore* s) {
                return ini_store_add_value(s, several.section.c_str(), several.key.c_str(), kValue);
            });
            edit_once(bytes, several, kValue, &edits, [&](IniStore* s) {
                return ini_store_replace_values(s, several.section.c_str(), several.key.c_str(), kValue);
            });
            edit_once(bytes, several, nullptr, &edits, [&](IniStore* s) {
                return ini_store_remove_entry(s, several.section.c_str(), several.key.c_str());
            });
        }
        int inih = ini_parse(path.c_str(), ignore, nullptr) == 0 ? 1 : 0;
        std::printf("%d %d %d %d %d %d %d %d %s\n", strict, common, tool, same, inih, edits.made, edits.others,
                    edits.refused, path.c_str());
    }
    ini_store_free(store);
    return 0;
}
