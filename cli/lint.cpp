// SPDX-License-Identifier: MIT
#include "cli/lint.h"

#include <map>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void drop_leading_blanks(std::string_view& text)
{
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
}

void drop_trailing_blanks(std::string_view& text)
{
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

void check_ends(std::vector<LintWarning>& out, long line, const char* what, std::string_view text)
{
    if (text.empty()) {
        return;
    }
    if (is_blank(text.front()) || is_blank(text.back())) {
        out.push_back({line, std::string("the ") + what + " " + quoted(text) +
                                 " has a blank at its start or end, which is part of it"});
    }
}

} // namespace

std::vector<LintWarning> lint(std::string_view bytes, bool strict, bool inlineComments)
{
    // The file loaded, so its lines are of the three kinds (or, in the common
    // dialect, blank or continuing a value) and end at an LF (a CR before it
    // is part of the line end), up to a byte 0x1A.
    std::size_t stop = bytes.find('\x1a');
    if (stop != std::string_view::npos) {
        bytes = bytes.substr(0, stop);
    }
    std::vector<LintWarning> out;
    std::map<std::string, long> headers;
    long number = 0;
    while (!bytes.empty()) {
        std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number;
        if (!strict) {
            // The dialect's blanks around a line, and its continuation lines,
            // are no part of a name, key or value.
            bool indented = !line.empty() && is_blank(line[0]);
            drop_leading_blanks(line);
            if (indented && !line.empty() && line[0] != '[' && line[0] != '#' && line[0] != ';') {
                continue;
            }
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            std::string_view inside = line.substr(1, line.rfind(']') - 1);
            if (!strict) {
                drop_leading_blanks(inside);
                drop_trailing_blanks(inside);
            }
            std::string name(inside);
            auto [at, added] = headers.emplace(name, number);
            if (!added) {
                out.push_back({number, "the section " + quoted(name) + " was begun at line " +
                                           std::to_string(at->second) + ": the two are merged on save"});
            }
            continue;
        }
        std::size_t equals = strict ? line.rfind('=') : line.find('=');
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        if (strict) {
            check_ends(out, number, "key", key);
            check_ends(out, number, "value", value);
        } else {
            drop_leading_blanks(value);
        }
        for (std::size_t i = 1; i < value.size() && !inlineComments; ++i) {
            if ((value[i] == '#' || value[i] == ';') && is_blank(value[i - 1])) {
                out.push_back({number, "the value " + quoted(value) + " holds " + quoted(value.substr(i - 1, 2)) +
                                           ": a comment after a value stays part of the value"});
                break;
            }
        }
    }
    return out;
}
