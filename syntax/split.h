// SPDX-License-Identifier: MIT
// The one reading of a line: which kind it is and where its parts stand,
// by the strict rules (options 0) or by INI_READ_ options. The loads and
// the layout writer take their parts from here, so that no other code
// splits a line. Inline: the strict load takes every line
// through here.
#ifndef INIFILE_SYNTAX_SPLIT_H
#define INIFILE_SYNTAX_SPLIT_H

#include <cstddef>
#include <cstring>

#include <inifile/inifile.h>

#include "platform/platform.h"
#include "store/text.h"

enum IniLineKind {
    INI_KIND_BLANK,      // empty, or blanks alone (a kind of its own with INI_READ_BLANK_LINES)
    INI_KIND_COMMENT,    // "#" or ";" first, after the indentation where that is read
    INI_KIND_HEADER,     // "[" first: `name` runs to the last "]"
    INI_KIND_ASSIGNMENT, // split at `separator` into `name` (the key) and `value`
};

// A line's parts; every span points into the line.
struct IniLine {
    IniLineKind kind;
    std::size_t lead;      // the blanks that begin the line, however the options read them
    IniSpan content;       // the line from where the options read it: a comment from its marker
    IniSpan name;          // a header's name, or an assignment's key; trimmed with INI_READ_TRIM
    IniSpan value;         // an assignment's value; trimmed with INI_READ_TRIM
    const char* separator; // an assignment's "=" or ":"; null for a key alone (INI_READ_BARE_KEYS)
};

// The blanks that indentation and trimming take: space and tab.
inline bool ini_is_blank(char c) { return c == ' ' || c == '\t'; }

// `text` without the blanks at its ends.
inline IniSpan ini_trim_blanks(IniSpan text)
{
    std::size_t start = 0;
    while (start < text.length && ini_is_blank(text.text[start])) {
        ++start;
    }
    std::size_t end = text.length;
    while (end > start && ini_is_blank(text.text[end - 1])) {
        --end;
    }
    return IniSpan{text.text + start, end - start};
}

// The byte at which an assignment's `text` is split by `options`: its
// first or last "=", or with INI_READ_COLON its first ":" where that stands
// before; null when it has neither.
inline const char* ini_find_separator(const char* text, std::size_t length, unsigned options)
{
    const char* equals = (options & (INI_READ_FIRST_EQUALS)) != 0
                             ? static_cast<const char*>(std::memchr(text, '=', length))
                             : ini_find_last_byte(text, '=', length);
    if ((options & (INI_READ_COLON)) != 0) {
        // The first of "=" and ":" splits, as configparser reads them.
        std::size_t before = equals != nullptr ? static_cast<std::size_t>(equals - text) : length;
        const char* colon = static_cast<const char*>(std::memchr(text, ':', before));
        if (colon != nullptr) {
            return colon;
        }
    }
    return equals;
}

// `text` up to an inline comment (INI_READ_INLINE_COMMENTS): a ";" or "#"
// after a blank ends it, with the blanks before the marker.
// Out of line: only a load or write with that option takes it.
IniSpan ini_before_inline_comment(IniSpan text);

// A line without a separator (`content`, from where the options read it):
// with INI_READ_BARE_KEYS a key alone, whose empty value stands at the key's
// end and which has no separator; else INI_REASON_NO_EQUALS.
inline int ini_split_bare_key(IniSpan content, unsigned options, IniLine* parts)
{
    if ((options & INI_READ_BARE_KEYS) == 0) {
        return INI_REASON_NO_EQUALS;
    }
    IniSpan key = (options & INI_READ_INLINE_COMMENTS) != 0 ? ini_before_inline_comment(content) : content;
    if ((options & (INI_READ_TRIM)) != 0) {
        key = ini_trim_blanks(key);
    }
    parts->name = key;
    parts->value = IniSpan{key.text + key.length, 0};
    return 0;
}

// Reads `line` (without its line end) by `options` into `*parts`: 0, or
// the INI_REASON_ of a line that is no comment, header or assignment (an
// empty line, a line of blanks, one without "]" or "=", but with
// INI_READ_BARE_KEYS a key alone). A line that may
// continue a value is the caller's to see: its `lead` and `content` tell.
// A strict split (options 0) may be given the line's last "=" found
// already, in `*lastEquals` (null: it has none).
inline int ini_split_line(IniSpan line, unsigned options, IniLine* parts, const char* const* lastEquals = nullptr)
{
    std::size_t lead = 0;
    if (options != 0) {
        while (lead < line.length && ini_is_blank(line.text[lead])) {
            ++lead;
        }
    }
    parts->lead = lead;
    parts->content = line;
    parts->name = IniSpan{nullptr, 0};
    parts->value = IniSpan{nullptr, 0};
    parts->separator = nullptr;
    if (line.length == 0 || (options != 0 && lead == line.length)) {
        parts->kind = INI_KIND_BLANK;
        if ((options & (INI_READ_BLANK_LINES)) != 0) {
            return 0;
        }
        return line.length == 0 ? INI_REASON_EMPTY_LINE : INI_REASON_NO_EQUALS;
    }
    // A comment is read from its marker wherever indentation is read; a
    // header or assignment only with INI_READ_INDENTED (a deeper line that
    // continues a value is the caller's).
    IniSpan indented{line.text + lead, line.length - lead};
    if ((options & (INI_READ_INDENTED | INI_READ_CONTINUATION)) != 0 &&
        (indented.text[0] == '#' || indented.text[0] == ';')) {
        parts->kind = INI_KIND_COMMENT;
        parts->content = indented;
        return 0;
    }
    IniSpan content = (options & (INI_READ_INDENTED)) != 0 ? indented : line;
    parts->content = content;
    switch (content.text[0]) {
    case '#':
    case ';':
        parts->kind = INI_KIND_COMMENT;
        return 0;
    case '[': {
        parts->kind = INI_KIND_HEADER;
        const char* close = ini_find_last_byte(content.text, ']', content.length);
        if (close == nullptr) {
            return INI_REASON_NO_BRACKET;
        }
        parts->name = IniSpan{content.text + 1, static_cast<std::size_t>(close - content.text - 1)};
        if ((options & (INI_READ_TRIM)) != 0) {
            parts->name = ini_trim_blanks(parts->name);
        }
        return 0;
    }
    default: {
        parts->kind = INI_KIND_ASSIGNMENT;
        const char* separator = options == 0 && lastEquals != nullptr
                                    ? *lastEquals
                                    : ini_find_separator(content.text, content.length, options);
        if (separator == nullptr) {
            return ini_split_bare_key(content, options, parts);
        }
        std::size_t keyLength = static_cast<std::size_t>(separator - content.text);
        parts->separator = separator;
        parts->name = IniSpan{content.text, keyLength};
        // The separator's own blanks may stand before a comment's marker.
        IniSpan value{separator, content.length - keyLength};
        if ((options & INI_READ_INLINE_COMMENTS) != 0) {
            value = ini_before_inline_comment(value);
        }
        parts->value = IniSpan{value.text + 1, value.length - 1};
        if ((options & (INI_READ_TRIM)) != 0) {
            parts->name = ini_trim_blanks(parts->name);
            parts->value = ini_trim_blanks(parts->value);
        }
        return 0;
    }
    }
}

#endif
