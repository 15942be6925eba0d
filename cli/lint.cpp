// SPDX-License-Identifier: MIT
#include "cli/lint.h"

#include <cstdio>
#include <map>
#include <string_view>

#include <inifile/inifile.h>

#include "cli/commands.h"
#include "cli/system.h"

namespace {

// Turns the library's scan of a file into a verdict and, on request, warnings. check_file picks
// the source and hands a Lint to the scan as user data; on_event passes each header and entry to
// it, and Lint gathers warnings in the order the events come. Warnings reach the caller only when
// the whole file was read.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool blank(char c) { return c == ' ' || c == '\t'; }

struct Lint {
    // When false the scan still runs, for its errors alone, and on_event skips the checks.
    bool on;
    bool strict;
    bool inlineComments;
    // The line where each name was first seen. std::less<> lets find take a string_view without
    // building a string.
    std::map<std::string, long, std::less<>> headers;
    std::vector<LintWarning> out;

    void ends(long line, const char* what, std::string_view text)
    {
        if (!text.empty() && (blank(text.front()) || blank(text.back()))) {
            out.push_back({line, std::string("the ") + what + " " + quoted(text) +
                                     " has a blank at its start or end, which is part of it"});
        }
    }

    // A ";" or "#" after a blank in a value line: a comment there stays part of it.
    void inline_comment(long line, std::string_view value)
    {
        // Starts at 1 because a marker needs a blank before it: "80 # web" warns at index 3,
        // "80#web" and "#fff" do not. The first hit ends the search, so a line gives at most one
        // warning.
        for (std::size_t i = 1; i < value.size() && !inlineComments; ++i) {
            if ((value[i] == '#' || value[i] == ';') && blank(value[i - 1])) {
                out.push_back({line, "the value " + quoted(value) + " holds " + quoted(value.substr(i - 1, 2)) +
                                         ": a comment after a value stays part of the value"});
                return;
            }
        }
    }

    void header(long line, std::string_view name)
    {
        auto at = headers.find(name);
        if (at == headers.end()) {
            headers.emplace(std::string(name), line);
            return;
        }
        // The strict format writes one section of a name; a store read with
        // options writes each header back where it stands.
        out.push_back({line, "the section " + quoted(name) + " was begun at line " + std::to_string(at->second) +
                                 (strict ? ": the two are merged on save"
                                         : ": both stay where they stand, their keys read as one section's")});
    }

    void entry(const IniScanEvent& e)
    {
        std::string_view key(e.key, e.keyLength);
        std::string_view value(e.value, e.valueLength);
        if (e.hasValue == 0) {
            out.push_back(
                {e.line, "the key " + quoted(key) + " stands alone, without a value: a line that lost its \"=\"?"});
            return;
        }
        if (strict) {
            ends(e.line, "key", key);
            ends(e.line, "value", value);
        }
        // Only the value's first line is looked at here; the later ones are taken from the raw
        // text, where their own line numbers can be counted.
        inline_comment(e.line, value.substr(0, value.find('\n')));
        // The lines that continue the value, each read from its indent; the
        // blank and comment lines among them are none of it.
        std::string_view raw(e.raw, e.rawLength);
        raw.remove_prefix(std::min(raw.size(), raw.find('\n') + 1));
        // Blank and comment lines are counted as well, which keeps the line number true to the
        // file even though they are not checked.
        for (long line = e.line + 1; !raw.empty(); ++line) {
            std::size_t lf = raw.find('\n');
            std::string_view text = raw.substr(0, lf);
            raw.remove_prefix(lf == std::string_view::npos ? raw.size() : lf + 1);
            // A "\r" is dropped only where a "\n" followed it, as part of the line end.
            if (lf != std::string_view::npos && !text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
            }
            std::size_t indent = 0;
            while (indent < text.size() && blank(text[indent])) {
                ++indent;
            }
            if (indent < text.size() && text[indent] != '#' && text[indent] != ';') {
                inline_comment(line, text.substr(indent));
            }
        }
    }
};

int on_event(void* user, const IniScanEvent* e)
{
    auto* lint = static_cast<Lint*>(user);
    if (!lint->on) {
        return 1;
    }
    if (e->kind == INI_SCAN_SECTION) {
        lint->header(e->line, std::string_view(e->section, e->sectionLength));
    } else if (e->kind == INI_SCAN_ENTRY) {
        lint->entry(*e);
    }
    return 1;
}

} // namespace

// The options decide how the file is read; strict and inlineComments only steer the warnings, so
// the caller must keep them in line with options.
CheckResult check_file(const std::string& file, unsigned options, bool lint, bool strict, bool inlineComments)
{
    Lint linter{lint, strict, inlineComments, {}, {}};
    IniScanError error{};
    int read = 0;
    if (file != "-") {
        read = ini_scan_file(file.c_str(), options, on_event, &linter, &error);
    } else if (const char* input = standard_input_name()) {
        read = ini_scan_file(input, options, on_event, &linter, &error);
    } else {
        std::string bytes = read_all(stdin);
        read = ini_scan_buffer(bytes.data(), bytes.size(), options, on_event, &linter, &error);
    }
    // Warnings gathered before the failing line are dropped, and the error stands alone.
    if (read == 0) {
        return {false, error.line, reason_text(error.reason), {}};
    }
    return {true, 0, "", std::move(linter.out)};
}
