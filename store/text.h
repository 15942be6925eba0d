// SPDX-License-Identifier: MIT
// Filling the store's fixed text fields, and the hash by which they are found.
#ifndef INIFILE_STORE_TEXT_H
#define INIFILE_STORE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <inifile/inifile.h>

// A text with its length, which the reader knows and need not scan again.
// The text has no NUL in its first `length` bytes. A null text is a span
// with a null `text` that fits no field.
struct IniSpan {
    const char* text;
    std::size_t length;
};

// The span of a NUL-terminated text, measured up to one byte past what a
// field holds: a length over INI_TEXT_MAX tells that it does not fit.
IniSpan ini_span(const char* text);

// The span of a NUL-terminated text of any length, for what a store read
// with INI_READ_LONG_TEXTS may hold; a null text gives the null span.
IniSpan ini_whole_span(const char* text);

// Copies the span into `field` of INI_FIELD_SIZE bytes; the span may lie in
// the field itself. Always terminates and never writes past the field;
// returns false when the span did not fit, and then the field holds its
// first INI_TEXT_MAX bytes.
bool ini_copy_span(char* field, IniSpan span);

// Whether a span fits a field (a null text fits none).
inline bool ini_span_fits(IniSpan span) { return span.length <= INI_TEXT_MAX; }

// Whether a comment gets "#" in front by the comment rule.
bool ini_needs_marker(IniSpan comment);

// Whether a comment fits a field once stored by the comment rule.
bool ini_comment_fits(IniSpan comment);

// Stores a comment that fits into a comment field by the comment rule: empty
// stays empty, a text that begins with a comment marker is kept as it is,
// any other gets "#" in front. The comment may lie in the field itself.
void ini_store_comment(char* field, IniSpan comment);

// `c` in lower case where it is an ASCII capital letter.
inline char ini_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a field (or a long text, INI_READ_LONG_TEXTS) holds the span: byte
// for byte, or with `anyCase` without regard to ASCII letter case.
bool ini_field_is_any_case(const char* field, IniSpan span);
inline bool ini_field_is(const char* field, IniSpan span, bool anyCase = false)
{
    if (anyCase) {
        return ini_field_is_any_case(field, span);
    }
    if (span.length > INI_TEXT_MAX) {
        // A long text is compared no further than the field's NUL: a field
        // of INI_FIELD_SIZE bytes holds no such text, and ends before it.
        return std::strncmp(field, span.text, span.length) == 0 && field[span.length] == '\0';
    }
    return std::memcmp(field, span.text, span.length) == 0 && field[span.length] == '\0';
}

// The hash by which the index finds a name or key; with `anyCase`, the
// same for texts that differ only in ASCII letter case.
std::uint32_t ini_hash(IniSpan span, bool anyCase = false);

#endif
