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

// Whether a span fits a field (a null text fits none).
inline bool ini_span_fits(IniSpan span) { return span.length <= INI_TEXT_MAX; }

// Copies the span into `field` of INI_FIELD_SIZE bytes; the span may lie in
// the field itself. Always terminates and never writes past the field;
// returns false when the span did not fit, and then the field holds its
// first INI_TEXT_MAX bytes. Inline, since a load copies two texts an
// entry.
inline bool ini_copy_span(char* field, IniSpan span)
{
    bool fits = ini_span_fits(span);
    std::size_t length = fits ? span.length : INI_TEXT_MAX;
    // The span may be the field's own text, or a part of it.
    std::memmove(field, span.text, length);
    field[length] = '\0';
    return fits;
}

// Whether a comment gets "#" in front by the comment rule.
bool ini_needs_marker(IniSpan comment);

// Whether a comment fits a field once stored by the comment rule.
bool ini_comment_fits(IniSpan comment);

// Stores a comment that fits into a comment field by the comment rule: empty
// stays empty, a text that begins with a comment marker is kept as it is,
// any other gets "#" in front. The comment may lie in the field itself.
void ini_store_comment_text(char* field, IniSpan comment);
inline void ini_store_comment(char* field, IniSpan comment)
{
    // Most records have none, and take no call.
    if (comment.length == 0) {
        field[0] = '\0';
        return;
    }
    ini_store_comment_text(field, comment);
}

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

// `count` bytes (at most eight) as a little-endian number: a name hashes
// alike on every machine, so names known to collide collide on all of them.
// With `Fold`, its ASCII capitals as lower case.
template <bool Fold>
inline std::uint64_t ini_word(const char* text, std::size_t count)
{
    std::uint64_t word = 0;
    if (Fold) {
        char folded[8] = {};
        for (std::size_t i = 0; i < count; ++i) {
            folded[i] = ini_lower(text[i]);
        }
        std::memcpy(&word, folded, count);
    } else if (count == 8) {
        std::memcpy(&word, text, 8);
    } else {
        // The word is read by two loads that overlap, not copied a byte at
        // a time.
        unsigned char bytes[8] = {};
        if (count >= 4) {
            std::size_t back = (count - 4) & 3; // count is 4 to 7 here
            std::memcpy(bytes, text, 4);
            std::memcpy(bytes + back, text + back, 4);
        } else if (count >= 2) {
            std::size_t back = count - 2; // 0 or 1
            std::memcpy(bytes, text, 2);
            std::memcpy(bytes + back, text + back, 2);
        } else if (count == 1) {
            bytes[0] = static_cast<unsigned char>(text[0]);
        }
        std::memcpy(&word, bytes, 8);
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// One loop for each case rule, so that no word tests the rule.
template <bool Fold>
inline std::uint32_t ini_hash_words(IniSpan span)
{
    // Eight bytes at a time, each word mixed in by a multiply: the names and
    // keys of most files take one or two words, where a byte at a time
    // costs a multiply a byte.
    const char* text = span.text;
    std::size_t left = span.length;
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ left;
    while (left >= 8) {
        hash = (hash ^ ini_word<Fold>(text, 8)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
        text += 8;
        left -= 8;
    }
    hash = (hash ^ ini_word<Fold>(text, left)) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 29;
    return static_cast<std::uint32_t>(hash);
}

// The hash by which the index finds a name or key; with `anyCase`, the
// same for texts that differ only in ASCII letter case. Inline, since
// every add of a load hashes its name.
inline std::uint32_t ini_hash(IniSpan span, bool anyCase = false)
{
    return anyCase ? ini_hash_words<true>(span) : ini_hash_words<false>(span);
}

#endif
