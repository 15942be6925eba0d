// SPDX-License-Identifier: MIT
#include "store/text.h"

#include <cstring>

IniSpan ini_span(const char* text)
{
    if (text == nullptr) {
        return {nullptr, static_cast<std::size_t>(-1)};
    }
    return {text, strnlen(text, INI_FIELD_SIZE)};
}

IniSpan ini_whole_span(const char* text)
{
    IniSpan span = ini_span(text);
    if (text != nullptr && !ini_span_fits(span)) {
        span.length = std::strlen(text);
    }
    return span;
}

bool ini_copy_span(char* field, IniSpan span)
{
    bool fits = ini_span_fits(span);
    std::size_t length = fits ? span.length : INI_TEXT_MAX;
    // The span may be the field's own text, or a part of it.
    std::memmove(field, span.text, length);
    field[length] = '\0';
    return fits;
}

// A comment read from a file already begins with its marker; giving it one
// more would make it grow by a "#" on every load and save.
bool ini_needs_marker(IniSpan comment)
{
    return comment.length > 0 && comment.text[0] != '#' && comment.text[0] != ';';
}

bool ini_comment_fits(IniSpan comment)
{
    return ini_span_fits(comment) && comment.length + (ini_needs_marker(comment) ? 1 : 0) <= INI_TEXT_MAX;
}

void ini_store_comment(char* field, IniSpan comment)
{
    // Most records have none (the load of large: 29.05 M instructions copying nothing, 28.47 M).
    if (comment.length == 0) {
        field[0] = '\0';
        return;
    }
    std::size_t marker = ini_needs_marker(comment) ? 1 : 0;
    std::memmove(field + marker, comment.text, comment.length);
    if (marker != 0) {
        field[0] = '#';
    }
    field[marker + comment.length] = '\0';
}

bool ini_field_is_any_case(const char* field, IniSpan span)
{
    for (std::size_t i = 0; i < span.length; ++i) {
        if (field[i] == '\0' || ini_lower(field[i]) != ini_lower(span.text[i])) {
            return false;
        }
    }
    return field[span.length] == '\0';
}

// `count` bytes (at most eight) as a little-endian number: a name hashes
// alike on every machine, so names known to collide collide on all of them.
// With `Fold`, its ASCII capitals as lower case.
template <bool Fold>
static std::uint64_t ini_word(const char* text, std::size_t count)
{
    std::uint64_t word = 0;
    if (Fold) {
        char folded[8] = {};
        for (std::size_t i = 0; i < count; ++i) {
            folded[i] = ini_lower(text[i]);
        }
        std::memcpy(&word, folded, count);
    } else {
        std::memcpy(&word, text, count);
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// One loop for each case rule: a test of the rule at each word cost the
// load of the large file 2.4 % more instructions (callgrind).
template <bool Fold>
static std::uint32_t ini_hash_words(IniSpan span)
{
    // Eight bytes at a time, each word mixed in by a multiply: the names and
    // keys of most files take one or two words, where a byte at a time
    // costs a multiply a byte (the load of a typical file: 3.5 % fewer instructions).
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

std::uint32_t ini_hash(IniSpan span, bool anyCase)
{
    return anyCase ? ini_hash_words<true>(span) : ini_hash_words<false>(span);
}
