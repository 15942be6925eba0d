// SPDX-License-Identifier: MIT
// The one form in which a store is written out.
#ifndef INIFILE_SYNTAX_FORMAT_H
#define INIFILE_SYNTAX_FORMAT_H

#include <cstddef>
#include <cstring>

#include <inifile/inifile.h>

// Bytes of one block of the written form: large enough that a file takes
// few of them, small enough that a small store takes little.
#define INI_FORMAT_BLOCK 65536

struct IniBlock {
    IniBlock* next;
    std::size_t used;
    char bytes[INI_FORMAT_BLOCK];
};

// Room that one formed line needs at most: a header or an assignment that
// the rule lets through (INI_LINE_MAX characters and CR LF), or a comment of
// at most INI_TEXT_MAX bytes written as its lines. Longer texts go out
// through ini_put_bytes, which takes any length.
#define INI_LINE_ROOM (2 * INI_FIELD_SIZE + 8)

// A written form being made, a block at a time.
struct IniOutput {
    IniBlock* first = nullptr;
    IniBlock* last = nullptr;
    std::size_t length = 0;
    bool failed = false; // a block could not be allocated
};

// Where the next line goes, with room for INI_LINE_ROOM bytes; null when
// no block can be had.
char* ini_room(IniOutput* out);

// Takes the bytes up to `to` of the room that ini_room gave as written.
void ini_advance(IniOutput* out, const char* to);

// Appends bytes of any length across blocks; false when no block can be had.
bool ini_put_bytes_in_blocks(IniOutput* out, const char* bytes, std::size_t length);

// Appends bytes of any length; false when no block can be had. The writer
// puts a line a few bytes at a time: what fits the last block goes in
// without a call.
inline bool ini_put_bytes(IniOutput* out, const char* bytes, std::size_t length)
{
    if (out->last != nullptr && INI_FORMAT_BLOCK - out->last->used >= length) {
        if (length > 0) {
            std::memcpy(out->last->bytes + out->last->used, bytes, length);
            out->last->used += length;
            out->length += length;
        }
        return true;
    }
    return ini_put_bytes_in_blocks(out, bytes, length);
}

// Forms bytes at the end of `out` by `form(to)`, which writes at most
// INI_LINE_ROOM bytes at `to` and gives the place after them, or null with
// `*broken` set. False when it gave null or no block could be had.
template <typename Form>
bool ini_put_formed(IniOutput* out, int* broken, Form form)
{
    char* to = ini_room(out);
    if (to == nullptr) {
        *broken = INI_REASON_NO_MEMORY;
        return false;
    }
    to = form(to);
    if (to == nullptr) {
        return false;
    }
    ini_advance(out, to);
    return true;
}

// 0, or the rule that a name, key or value of any length breaks within its
// line: it holds an LF or a 0x1A (or, with `equals`, an "="). It only
// reads the text, so that a text is checked before any of it is copied.
int ini_in_line_broken(const char* text, bool equals);

// Copies the `length` bytes of a comment as its lines, each ending in
// `eol`: gives the place after them, or null when a line would not read
// back as a comment line (empty, without its marker, longer than a line, or
// holding a 0x1A). It writes at most 2 * `length` + 2 bytes (a line end for
// each line), so a comment of at most INI_TEXT_MAX bytes fits INI_LINE_ROOM.
char* ini_copy_comment(char* to, const char* text, std::size_t length, const char* eol, int* broken);

// The written form of a store, in blocks: per section its comment,
// "[name]", then per entry its comment and "key=value"; the closing comment
// last. Every LF, inside a comment too, goes out as CR LF, and an empty
// comment gives no line. Or, when a text would not read back as it is, the
// rule it breaks and its record (a null entry for a section's own text, a
// null section for the closing comment), and no blocks.
struct IniFormatted {
    IniBlock* first;
    std::size_t length;
    int reason; // 0, an INI_REASON_ of the round-trip rule, or INI_REASON_NO_MEMORY
    const IniSection* section;
    const IniEntry* entry;
};

// Forms the store in one pass, checking every text on the way.
IniFormatted ini_format_store(const IniStore* store);

// A form refused for `reason` at `section` and `entry` (at neither for
// memory that ran out, which is no fault of a record), its blocks freed.
IniFormatted ini_refused(IniOutput* out, int reason, const IniSection* section, const IniEntry* entry);

// Frees the blocks of a form.
void ini_free_formatted(IniFormatted* formatted);

#endif
