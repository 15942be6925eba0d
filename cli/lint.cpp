// SPDX-License-Identifier: MIT
#include "cli/lint.h"

#include <map>

#include <inifile/inifile.h>

// The library's own reading of a line: the lint sees the separators, the
// indentation and the continuation lines exactly as a load does.
#include "syntax/split.h"

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string quoted(IniSpan text) { return quoted(std::string_view(text.text, text.length)); }

void check_ends(std::vector<LintWarning>& out, long line, const char* what, IniSpan text)
{
    if (text.length == 0) {
        return;
    }
    if (ini_is_blank(text.text[0]) || ini_is_blank(text.text[text.length - 1])) {
        out.push_back({line, std::string("the ") + what + " " + quoted(text) +
                                 " has a blank at its start or end, which is part of it"});
    }
}

// A ";" or "#" after a blank in a value line: a comment there stays part of it.
void check_inline_comment(std::vector<LintWarning>& out, long line, IniSpan value)
{
    for (std::size_t i = 1; i < value.length; ++i) {
        if ((value.text[i] == '#' || value.text[i] == ';') && ini_is_blank(value.text[i - 1])) {
            out.push_back({line, "the value " + quoted(value) + " holds " + quoted(IniSpan{value.text + i - 1, 2}) +
                                     ": a comment after a value stays part of the value"});
            return;
        }
    }
}

} // namespace

std::vector<LintWarning> lint(std::string_view bytes, bool strict, bool inlineComments)
{
    // The file loaded, so its lines are of the kinds the options read and end
    // at an LF (a CR before it is part of the line end), up to a byte 0x1A.
    std::size_t stop = bytes.find('\x1a');
    if (stop != std::string_view::npos) {
        bytes = bytes.substr(0, stop);
    }
    // As the tool reads a file: the strict format, or the common dialect with
    // texts of any length.
    const unsigned options = strict ? 0 : INI_READ_COMMON | INI_READ_LONG_TEXTS | INI_READ_BARE_KEYS;
    const bool continuation = (options & INI_READ_CONTINUATION) != 0;
    std::vector<LintWarning> out;
    std::map<std::string, long> headers;
    bool open = false; // the last assignment may be continued by deeper lines
    std::size_t entryIndent = 0;
    long number = 0;
    while (!bytes.empty()) {
        std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number;
        IniLine parts;
        int broken = ini_split_line(IniSpan{line.data(), line.size()}, options, &parts);
        if (parts.kind == INI_KIND_BLANK || (open && parts.kind == INI_KIND_COMMENT)) {
            // Blank and comment lines leave a value open.
            continue;
        }
        if (open && parts.kind != INI_KIND_COMMENT && parts.lead > entryIndent) {
            // A deeper line continues the value, whatever it holds.
            if (!inlineComments) {
                check_inline_comment(out, number, IniSpan{line.data() + parts.lead, line.size() - parts.lead});
            }
            continue;
        }
        if (broken != 0) {
            continue;
        }
        open = false;
        if (parts.kind == INI_KIND_HEADER) {
            std::string name(parts.name.text, parts.name.length);
            auto [at, added] = headers.emplace(name, number);
            if (!added) {
                // The strict format writes one section of a name; a store read
                // with options writes each header back where it stands.
                out.push_back({number, "the section " + quoted(name) + " was begun at line " +
                                           std::to_string(at->second) +
                                           (strict ? ": the two are merged on save"
                                                   : ": both stay where they stand, their keys read as one "
                                                     "section's")});
            }
        } else if (parts.kind == INI_KIND_ASSIGNMENT && parts.separator == nullptr) {
            // A key alone leaves no value open.
            out.push_back({number, "the key " + quoted(parts.name) +
                                       " stands alone, without a value: a line that lost its \"=\"?"});
        } else if (parts.kind == INI_KIND_ASSIGNMENT) {
            if (strict) {
                check_ends(out, number, "key", parts.name);
                check_ends(out, number, "value", parts.value);
            }
            IniSpan value = parts.value;
            if (!strict) {
                // The blanks after the separator are no part of the value.
                while (value.length > 0 && ini_is_blank(value.text[0])) {
                    value = IniSpan{value.text + 1, value.length - 1};
                }
            }
            if (!inlineComments) {
                check_inline_comment(out, number, value);
            }
            open = continuation;
            entryIndent = parts.lead;
        }
    }
    return out;
}
