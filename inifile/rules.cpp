// SPDX-License-Identifier: MIT
#include "inifile/rules.h"

#include <cstring>

namespace {

const char INI_END_OF_TEXT = 0x1A;

// What a text written within one line must not hold: an LF would end the
// line, a 0x1A the whole file.
int ini_rule_in_line(IniSpan text)
{
    if (std::memchr(text.text, '\n', text.length) != nullptr) {
        return INI_REASON_LINE_END_IN_TEXT;
    }
    if (std::memchr(text.text, INI_END_OF_TEXT, text.length) != nullptr) {
        return INI_REASON_END_OF_TEXT;
    }
    return 0;
}

} // namespace

int ini_rule_section(IniSpan name)
{
    if (int broken = ini_rule_in_line(name)) {
        return broken;
    }
    return name.length + 2 > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}

int ini_rule_entry(IniSpan key, IniSpan value)
{
    // The reader splits at the last "=": the key may hold one, the value not.
    if (key.length > 0 && (key.text[0] == '#' || key.text[0] == ';' || key.text[0] == '[')) {
        return INI_REASON_KEY_MARKER;
    }
    if (int broken = ini_rule_in_line(key)) {
        return broken;
    }
    if (int broken = ini_rule_in_line(value)) {
        return broken;
    }
    if (std::memchr(value.text, '=', value.length) != nullptr) {
        return INI_REASON_VALUE_EQUALS;
    }
    return key.length + 1 + value.length > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}

int ini_rule_comment(IniSpan comment)
{
    if (std::memchr(comment.text, INI_END_OF_TEXT, comment.length) != nullptr) {
        return INI_REASON_END_OF_TEXT;
    }
    // Every line must read back as a comment line: begin with its marker,
    // and fit a line.
    const char* line = comment.text;
    const char* end = comment.text + comment.length;
    while (line < end) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        const char* stop = lf != nullptr ? lf : end;
        if (stop == line || (line[0] != '#' && line[0] != ';')) {
            return INI_REASON_COMMENT_MARKER;
        }
        if (static_cast<std::size_t>(stop - line) > INI_LINE_MAX) {
            return INI_REASON_LINE_TOO_LONG;
        }
        if (lf == nullptr) {
            break;
        }
        line = lf + 1;
        if (line == end) {
            return INI_REASON_COMMENT_MARKER; // an empty last line
        }
    }
    return 0;
}
