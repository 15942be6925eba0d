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

bool ini_put_bytes_in_blocks(IniOutput* out, const char* bytes, std::size_t length)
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

// One search for the first byte that the rule refuses; only past an "="
// or a 0x1A is the rest read again, as a line end anywhere decides first.
int ini_in_line_broken(const char* text, bool equals)
{
    const char* at = text + std::strcspn(text, equals ? "\n\x1A=" : "\n\x1A");
    if (*at == '\0') {
        return 0;
    }
    std::size_t rest = std::strcspn(at, "\n");
    if (at[rest] == '\n') {
        return INI_REASON_LINE_END_IN_TEXT;
    }
    return *at == INI_END_OF_TEXT || std::memchr(at, INI_END_OF_TEXT, rest) != nullptr ? INI_REASON_END_OF_TEXT
                                                                                       : INI_REASON_VALUE_EQUALS;
}

// Copies a comment as its lines, each LF as `eol`, checking that every line
// reads back as a comment line; null with `*broken` set when one would not.
// Each line is found and copied whole, not a byte at a time.
char* ini_copy_comment(char* to, const char* text, std::size_t length, const char* eol, int* broken)
{
    const char* end = text + length;
    std::size_t eolLength = eol[1] == '\0' ? 1 : 2;
    for (const char* line = text;;) {
        if (line == end || (*line != '#' && *line != ';')) {
            *broken = INI_REASON_COMMENT_MARKER; // an empty line, or one without its marker
            return nullptr;
        }
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        const char* stop = lf != nullptr ? lf : end;
        std::size_t lineLength = static_cast<std::size_t>(stop - line);
        if (std::memchr(line, INI_END_OF_TEXT, lineLength) != nullptr) {
            *broken = INI_REASON_END_OF_TEXT;
            return nullptr;
        }
        if (lineLength > INI_LINE_MAX) {
            *broken = INI_REASON_LINE_TOO_LONG;
            return nullptr;
        }
        std::memcpy(to, line, lineLength);
        to += lineLength;
        // A CR that ends the line stays part of it only before a CR LF.
        if (eolLength == 1 && line[lineLength - 1] == '\r') {
            *to++ = '\r';
        }
        std::memcpy(to, eol, eolLength);
        to += eolLength;
        if (lf == nullptr) {
            return to;
        }
        line = lf + 1;
    }
}

namespace {

// Writes a comment's lines, if it has any; false when it would not read
// back. A comment of the strict format fits its field.
bool ini_put_comment(IniOutput* out, const char* comment, int* broken)
{
    return comment[0] == '\0' || ini_put_formed(out, broken, [&](char* to) {
               return ini_copy_comment(to, comment, std::strlen(comment), "\r\n", broken);
           });
}

// The texts are checked by the rule before they are copied: only a line
// that fits one reaches the room of INI_LINE_ROOM bytes.
bool ini_put_header(IniOutput* out, const char* name, int* broken)
{
    *broken = ini_rule_section(name);
    return *broken == 0 && ini_put_formed(out, broken, [name](char* to) {
        to = std::copy_n("[", 1, to);
        to = std::copy_n(name, std::strlen(name), to);
        return std::copy_n("]\r\n", 3, to);
    });
}

bool ini_put_assignment(IniOutput* out, const IniEntry* entry, int* broken)
{
    *broken = ini_rule_entry(entry->key, entry->value);
    return *broken == 0 && ini_put_formed(out, broken, [entry](char* to) {
        to = std::copy_n(entry->key, std::strlen(entry->key), to);
        to = std::copy_n("=", 1, to);
        to = std::copy_n(entry->value, std::strlen(entry->value), to);
        return std::copy_n("\r\n", 2, to);
    });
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
    if (int broken = ini_in_line_broken(name, false)) {
        return broken;
    }
    return std::strlen(name) + 2 > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}

int ini_rule_entry(const char* key, const char* value)
{
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') {
        return INI_REASON_KEY_MARKER;
    }
    // The reader splits at the last "=": the key may hold one, the value not.
    if (int broken = ini_in_line_broken(key, false)) {
        return broken;
    }
    if (int broken = ini_in_line_broken(value, true)) {
        return broken;
    }
    return std::strlen(key) + 1 + std::strlen(value) > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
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
