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

// A comment read from a file already begins with its marker; giving it one
// more would make it grow by a "#" on every load and save.
bool ini_needs_marker(IniSpan comment)
{
    return comment.length > 0 && comment.text[0] != '#' && comment.text[0] != ';';
}

bool ini_comment_fits(IniSpan comment, IniSpan mark)
{
    return ini_span_fits(comment) && comment.length + (ini_needs_marker(comment) ? mark.length : 0) <= INI_TEXT_MAX;
}

void ini_store_comment_text(char* field, IniSpan comment, IniSpan mark)
{
    std::size_t marker = ini_needs_marker(comment) ? mark.length : 0;
    std::memmove(field + marker, comment.text, comment.length);
    // A comment read from a file has its marker, and takes no call for one.
    if (marker != 0) {
        std::memcpy(field, mark.text, marker);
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
