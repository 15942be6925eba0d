// SPDX-License-Identifier: MIT
// The round-trip rule for a store read with options, in one place for the
// layout writer and the set: which texts a line written anew reads back as.
// The strict format's rule is applied where its lines are formed
// (syntax/format.cpp). Contract: <inifile/inifile.h>.
#include "syntax/rules.h"

#include <cstring>

#include "syntax/format.h"
#include "syntax/lines.h"
#include "syntax/split.h"

namespace {

bool ini_has(unsigned options, unsigned option) { return (options & option) != 0; }

bool ini_edge_blank(const char* text, bool atEnd)
{
    std::size_t length = std::strlen(text);
    return length > 0 && (ini_is_blank(text[0]) || (atEnd && ini_is_blank(text[length - 1])));
}

// The line of an entry as it would be written anew checks by the rule.
int ini_check_line_length(const char* key, const char* value)
{
    std::size_t first = std::strcspn(value, "\n");
    if (std::strlen(key) + 1 + first > INI_LINE_MAX) {
        return INI_REASON_LINE_TOO_LONG;
    }
    for (const char* lf = std::strchr(value, '\n'); lf != nullptr; lf = std::strchr(lf + 1, '\n')) {
        if (std::strcspn(lf + 1, "\n") + 4 > INI_LINE_MAX) {
            return INI_REASON_LINE_TOO_LONG;
        }
    }
    return 0;
}

} // namespace

int ini_rule_section_with(const char* name, unsigned options)
{
    if (options == 0) {
        return ini_rule_section(name);
    }
    // Where the global keys are read, a header "[]" is an error.
    if (name[0] == '\0' && ini_has(options, INI_READ_GLOBAL_KEYS)) {
        return INI_REASON_EMPTY_SECTION_NAME;
    }
    if (int broken = ini_in_line_broken(name, false)) {
        return broken;
    }
    if (ini_has(options, INI_READ_TRIM) && ini_edge_blank(name, true)) {
        return INI_REASON_EDGE_BLANK;
    }
    bool anyLength = ini_has(options, INI_READ_LONG_TEXTS);
    return !anyLength && std::strlen(name) + 2 > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}

int ini_rule_entry_with(const char* key, const char* value, unsigned options)
{
    if (options == 0) {
        return ini_rule_entry(key, value);
    }
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') {
        return INI_REASON_KEY_MARKER;
    }
    bool firstEquals = ini_has(options, INI_READ_FIRST_EQUALS);
    bool colon = ini_has(options, INI_READ_COLON);
    // A key may hold a separator only where the reader splits at a later one.
    if (int broken = ini_in_line_broken(key, firstEquals || colon)) {
        return broken == INI_REASON_VALUE_EQUALS ? INI_REASON_KEY_EQUALS : broken;
    }
    if (colon && std::strchr(key, ':') != nullptr) {
        return INI_REASON_KEY_COLON;
    }
    bool trim = ini_has(options, INI_READ_TRIM);
    bool indented = ini_has(options, INI_READ_INDENTED | INI_READ_CONTINUATION);
    if ((trim || indented) && ini_edge_blank(key, trim)) {
        return INI_REASON_EDGE_BLANK;
    }
    // A value of several lines is written as continuation lines, each of
    // which must read back as one: not empty, not indented, no comment.
    bool continued = ini_has(options, INI_READ_CONTINUATION);
    const char* end = value + std::strlen(value);
    std::size_t length = static_cast<std::size_t>(end - value);
    for (const char* line = value; continued;) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (lf == nullptr) {
            break;
        }
        // An empty line within the value reads back as one where blank
        // lines are read; its last line may not be empty.
        char next = lf[1];
        bool empty = next == '\n' && ini_has(options, INI_READ_BLANK_LINES);
        if (next == '\0' || (next == '\n' && !empty) || ini_is_blank(next) || next == '#' || next == ';') {
            return INI_REASON_LINE_END_IN_TEXT;
        }
        line = lf + 1;
    }
    if (!continued && std::memchr(value, '\n', length) != nullptr) {
        return INI_REASON_LINE_END_IN_TEXT;
    }
    if (std::memchr(value, INI_END_OF_TEXT, length) != nullptr) {
        return INI_REASON_END_OF_TEXT;
    }
    if (!firstEquals && std::memchr(value, '=', length) != nullptr) {
        return INI_REASON_VALUE_EQUALS;
    }
    if (ini_has(options, INI_READ_INLINE_COMMENTS)) {
        // Blanks may stand before the value on its line.
        if (value[0] == ';' || value[0] == '#' || ini_before_inline_comment(IniSpan{value, length}).length < length) {
            return INI_REASON_VALUE_COMMENT;
        }
        // The reader takes the blanks before a comment kept after a line
        // with the comment, so no line of the value may end in one.
        if (length > 0 && ini_is_blank(value[length - 1])) {
            return INI_REASON_EDGE_BLANK;
        }
        for (const char* lf = static_cast<const char*>(std::memchr(value, '\n', length)); lf != nullptr;
             lf = static_cast<const char*>(std::memchr(lf + 1, '\n', static_cast<std::size_t>(end - lf - 1)))) {
            if (lf > value && ini_is_blank(lf[-1])) {
                return INI_REASON_EDGE_BLANK;
            }
        }
    }
    std::size_t first = std::strcspn(value, "\n");
    // The reader trims a value's first line at both ends, also where it goes on.
    if (trim && (ini_is_blank(value[0]) || (first > 0 && ini_is_blank(value[first - 1])))) {
        return INI_REASON_EDGE_BLANK;
    }
    return ini_has(options, INI_READ_LONG_TEXTS) ? 0 : ini_check_line_length(key, value);
}

int ini_rule_bare_key_with(const char* key, unsigned options)
{
    if (!ini_has(options, INI_READ_BARE_KEYS)) {
        return INI_REASON_BARE_KEY;
    }
    // As the key of an assignment, but that no separator may stand in it.
    std::size_t length = std::strlen(key);
    std::size_t blanks = std::strspn(key, " \t");
    if (length == 0 || blanks == length) {
        return INI_REASON_EMPTY_LINE;
    }
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') {
        return INI_REASON_KEY_MARKER;
    }
    if (int broken = ini_in_line_broken(key, true)) {
        return broken == INI_REASON_VALUE_EQUALS ? INI_REASON_KEY_EQUALS : broken;
    }
    if (ini_has(options, INI_READ_COLON) && std::strchr(key, ':') != nullptr) {
        return INI_REASON_KEY_COLON;
    }
    bool trim = ini_has(options, INI_READ_TRIM);
    if ((trim || ini_has(options, INI_READ_INDENTED | INI_READ_CONTINUATION)) && ini_edge_blank(key, trim)) {
        return INI_REASON_EDGE_BLANK;
    }
    if (ini_has(options, INI_READ_INLINE_COMMENTS) && ini_before_inline_comment(IniSpan{key, length}).length < length) {
        return INI_REASON_VALUE_COMMENT;
    }
    return !ini_has(options, INI_READ_LONG_TEXTS) && length > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}
