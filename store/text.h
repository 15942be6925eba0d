// Filling the store's fixed text fields, and what the store compares first.
#ifndef INIFILE_STORE_TEXT_H
#define INIFILE_STORE_TEXT_H

#include <cstddef>
#include <cstdint>

#include <inifile/inifile.h>

// A text with its length, which the reader knows and need not scan again.
// The text has no NUL in its first `length` bytes.
struct IniSpan {
    const char* text;
    std::size_t length;
};

// The span of a NUL-terminated text, measured up to one byte past what a
// field holds: a length over INI_TEXT_MAX tells that it does not fit.
IniSpan ini_span(const char* text);

// Copies the span into `field` of INI_FIELD_SIZE bytes. Always terminates and
// never writes past the field; returns false when the span did not fit, and
// then the field holds its first INI_TEXT_MAX bytes.
bool ini_copy_span(char* field, IniSpan span);

// Whether a span fits a field.
inline bool ini_span_fits(IniSpan span) { return span.length <= INI_TEXT_MAX; }

// Whether a comment fits a field once stored by the comment rule.
bool ini_comment_fits(IniSpan comment);

// Stores a comment that fits into a comment field by the comment rule: empty
// stays empty, a text that begins with a comment marker is kept as it is,
// any other gets "#" in front.
void ini_store_comment(char* field, IniSpan comment);

// A fingerprint of a name or key. Names that differ mostly differ in it, so
// a walk compares the fingerprints and only compares the texts when they
// agree.
std::uint32_t ini_fingerprint(IniSpan span);

#endif
