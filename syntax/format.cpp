// SPDX-License-Identifier: MIT
#include "syntax/format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "syntax/lines.h"
#include "syntax/rules.h"

// Where the next line goes, with room for INI_LINE_ROOM bytes; null when
// no block can be had.
char* ini_room(IniOutput* out)
{
    if (out->last != nullptr && INI_FORMAT_BLOCK - out->last->used >= INI_LINE_ROOM) {
        return out->last->bytes + out->last->used;
    }
    IniBlock* block = static_cast<IniBlock*>(std::malloc(sizeof(IniBlock)));
    if (block == nullptr) {
        out->failed = true;
        return nullptr;
    }
    block->next = nullptr;
    block->used = 0;
    (out->last != nullptr ? out->last->next : out->first) = block;
    out->last = block;
    return block->bytes;
}

void ini_advance(IniOutput* out, const char* to)
{
    std::size_t used = static_cast<std::size_t>(to - out->last->bytes);
    out->length += used - out->last->used;
    out->last->used = used;
}

bool ini_put_bytes(IniOutput* out, const char* bytes, std::size_t length)
{
    while (length > 0) {
        char* to = ini_room(out);
        if (to == nullptr) {
            return false;
        }
        std::size_t part = INI_FORMAT_BLOCK - out->last->used;
        part = part < length ? part : length;
        std::memcpy(to, bytes, part);
        ini_advance(out, to + part);
        bytes += part;
        length -= part;
    }
    return true;
}

// Copies a name, key or value up to its NUL: gives the place after it, or
// null when it holds a byte that would end its line or the file (`*broken`
// then tells which). `equals` refuses "=" too. The searches run over the
// whole text at once, which for texts of a few dozen bytes costs less than
// one look at each byte.
char* ini_copy_in_line(char* to, const char* text, bool equals, int* broken)
{
    if (std::strchr(text, '\n') != nullptr) {
        *broken = INI_REASON_LINE_END_IN_TEXT;
        return nullptr;
    }
    if (std::strchr(text, INI_END_OF_TEXT) != nullptr) {
        *broken = INI_REASON_END_OF_TEXT;
        return nullptr;
    }
    if (equals && std::strchr(text, '=') != nullptr) {
        *broken = INI_REASON_VALUE_EQUALS;
        return nullptr;
    }
    // Bytes into the written form, which is no NUL-terminated text.
    std::size_t length = std::strlen(text);
    return std::copy_n(text, length, to);
}

// Copies a comment as its lines, each LF as `eol`, checking that every line
// reads back as a comment line; null with `*broken` set when one would not.
char* ini_copy_comment(char* to, const char* text, const char* eol, int* broken)
{
    const char* line = text;
    for (;; ++text) {
        char c = *text;
        if (text == line && c != '#' && c != ';') {
            *broken = INI_REASON_COMMENT_MARKER; // an empty line, or one without its marker
            return nullptr;
        }
        if (c == '\0' || c == '\n') {
            if (static_cast<std::size_t>(text - line) > INI_LINE_MAX) {
                *broken = INI_REASON_LINE_TOO_LONG;
                return nullptr;
            }
            // A CR that ends the line stays part of it only before a CR LF.
            if (eol[0] == '\n' && text > line && text[-1] == '\r') {
                *to++ = '\r';
            }
            for (const char* e = eol; *e != '\0'; ++e) {
                *to++ = *e;
            }
            if (c == '\0') {
                return to;
            }
            line = text + 1;
            continue;
        }
        if (c == INI_END_OF_TEXT) {
            *broken = INI_REASON_END_OF_TEXT;
            return nullptr;
        }
        *to++ = c;
    }
}

namespace {

// Writes a comment's lines, if it has any; false when it would not read back.
bool ini_put_comment(IniOutput* out, const char* comment, int* broken)
{
    return comment[0] == '\0' ||
           ini_put_formed(out, broken, [&](char* to) { return ini_copy_comment(to, comment, "\r\n", broken); });
}

// Writes "[name]" and its line end at `to`, which has INI_LINE_ROOM bytes:
// the place after it, or null with `*broken` set.
char* ini_header_line(char* start, const char* name, int* broken)
{
    char* to = start;
    *to++ = '[';
    to = ini_copy_in_line(to, name, false, broken);
    if (to == nullptr) {
        return nullptr;
    }
    if (static_cast<std::size_t>(to - start) + 1 > INI_LINE_MAX) {
        *broken = INI_REASON_LINE_TOO_LONG;
        return nullptr;
    }
    return std::copy_n("]\r\n", 3, to);
}

// Writes "key=value" and its line end at `to`, as ini_header_line.
char* ini_assignment_line(char* start, const char* key, const char* value, int* broken)
{
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') {
        *broken = INI_REASON_KEY_MARKER;
        return nullptr;
    }
    // The reader splits at the last "=": the key may hold one, the value not.
    char* to = ini_copy_in_line(start, key, false, broken);
    if (to == nullptr) {
        return nullptr;
    }
    *to++ = '=';
    to = ini_copy_in_line(to, value, true, broken);
    if (to == nullptr) {
        return nullptr;
    }
    if (static_cast<std::size_t>(to - start) > INI_LINE_MAX) {
        *broken = INI_REASON_LINE_TOO_LONG;
        return nullptr;
    }
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

bool ini_put_header(IniOutput* out, const char* name, int* broken)
{
    return ini_put_formed(out, broken, [&](char* to) { return ini_header_line(to, name, broken); });
}

bool ini_put_assignment(IniOutput* out, const IniEntry* entry, int* broken)
{
    return ini_put_formed(out, broken,
                          [&](char* to) { return ini_assignment_line(to, entry->key, entry->value, broken); });
}

} // namespace

IniFormatted ini_refused(IniOutput* out, int reason, const IniSection* section, const IniEntry* entry)
{
    bool memory = reason == INI_REASON_NO_MEMORY;
    IniFormatted formatted{out->first, 0, reason, memory ? nullptr : section, memory ? nullptr : entry};
    ini_free_formatted(&formatted);
    return formatted;
}

IniFormatted ini_format_store(const IniStore* store)
{
    IniOutput out;
    int broken = 0;
    for (const IniSection* section = store->firstSection; section != nullptr; section = section->next) {
        if (!ini_put_comment(&out, section->comment, &broken) || !ini_put_header(&out, section->name, &broken)) {
            return ini_refused(&out, broken, section, nullptr);
        }
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            if (section->name[0] == '\0') {
                return ini_refused(&out, INI_REASON_EMPTY_SECTION_NAME, section, entry);
            }
            if (!ini_put_comment(&out, entry->comment, &broken) || !ini_put_assignment(&out, entry, &broken)) {
                return ini_refused(&out, broken, section, entry);
            }
        }
    }
    if (!ini_put_comment(&out, store->closingComment, &broken)) {
        return ini_refused(&out, broken, nullptr, nullptr);
    }
    return IniFormatted{out.first, out.length, 0, nullptr, nullptr};
}

int ini_rule_section(const char* name)
{
    char line[INI_LINE_ROOM];
    int broken = 0;
    return ini_header_line(line, name, &broken) != nullptr ? 0 : broken;
}

int ini_rule_entry(const char* key, const char* value)
{
    char line[INI_LINE_ROOM];
    int broken = 0;
    return ini_assignment_line(line, key, value, &broken) != nullptr ? 0 : broken;
}

void ini_free_formatted(IniFormatted* formatted)
{
    IniBlock* block = formatted->first;
    while (block != nullptr) {
        IniBlock* next = block->next;
        std::free(block);
        block = next;
    }
    formatted->first = nullptr;
}
