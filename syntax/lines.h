// SPDX-License-Identifier: MIT
// Cutting a file, or a buffer, into lines by the format's reading rules,
// which are the same on every platform: CR LF is one line end, a lone CR is
// an ordinary character, a byte 0x1A ends the input.
#ifndef INIFILE_SYNTAX_LINES_H
#define INIFILE_SYNTAX_LINES_H

#include <cstddef>
#include <cstring>

#include "syntax/rules.h"
#include "platform/platform.h"

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif
#include "store/text.h"

// The byte that ends the input: nothing after it is read.
constexpr char INI_END_OF_TEXT = 0x1A;

// Bytes taken from a file per read. The reader lives on the caller's stack
// for one parse, so it stays modest.
#define INI_READ_BLOCK 16384

enum IniLineStatus {
    INI_LINE_READ,       // a line
    INI_LINE_NONE,       // the input has ended: no further line
    INI_LINE_TOO_LONG,   // more than INI_LINE_MAX characters before its line end
    INI_LINE_NUL,        // a NUL byte in the line
    INI_LINE_READ_ERROR, // the file could not be read
};

struct IniLineReader {
    int fd;             // the file read, or -1 for a buffer
    const char* bytes;  // the bytes at hand: the block, the window, or the whole buffer
    std::size_t next;   // the next byte of `bytes` to deliver
    std::size_t end;    // one past the last byte at hand, a 0x1A and what follows it excluded
    std::size_t nul;    // the first NUL byte at hand, or `end`
    std::size_t passed; // the bytes of the input before `bytes`
    std::size_t size;   // the whole input's bytes as known at its start, or 0
    bool ended;         // no byte is read any more: end of input, 0x1A or error
    bool anyLength;     // a buffer's lines are delivered whatever their length
    int readReason;     // the INI_REASON_ of a failed read, 0 otherwise
    int readError;      // its system error number
    // A window instead of the block: the bytes read stay in place from the
    // earliest still needed on, so that a line, and the lines a record
    // spans, lie whole in one run. Null for the block or a buffer.
    char* window;
    std::size_t room;          // the window's bytes
    std::size_t held;          // the bytes in it, a 0x1A and what follows it included
    std::size_t keep;          // the first byte of the input still needed, or SIZE_MAX
    std::size_t limit;         // the input's bytes at most (INI_REASON_FILE_TOO_LARGE past it), or 0
    char line[INI_FIELD_SIZE]; // a line that straddles two blocks, gathered
    char block[INI_READ_BLOCK];
};

// Starts reading the open file `fd` from its current place.
void ini_lines_from_file(IniLineReader* reader, int fd);

// Starts reading `size` bytes at `data`, which stay in place while read.
void ini_lines_from_buffer(IniLineReader* reader, const char* data, std::size_t size);

// Starts reading the open file `fd` into a window of `room` bytes at first,
// which grows as needed: each line lies whole in it, with its line end, and
// the bytes from `keep` on stay until `keep` moves. With `keep` 0 the window
// ends up holding the whole input. False where no window could be had.
bool ini_lines_from_file_window(IniLineReader* reader, int fd, std::size_t room);

// The window's bytes, for the caller to free; the reader then has none.
char* ini_lines_take_window(IniLineReader* reader);

// Reads the rest of the input into the window, after the 0x1A that ended
// its lines; false on a failed read (`readReason`).
bool ini_lines_read_rest(IniLineReader* reader);

// Skips `length` bytes `prefix` at the start of the input where they stand
// there (a byte order mark).
void ini_lines_skip_prefix(IniLineReader* reader, const char* prefix, std::size_t length);

// The bytes of the input from `offset` on, which must be still at hand.
inline const char* ini_lines_at(const IniLineReader* reader, std::size_t offset)
{
    return reader->bytes + (offset - reader->passed);
}

// The bytes of the input delivered so far, their line ends included.
inline std::size_t ini_lines_read(const IniLineReader* reader) { return reader->passed + reader->next; }

// The rest of ini_read_line: a line that straddles blocks, ends the input,
// or breaks a rule.
IniLineStatus ini_read_line_slow(IniLineReader* reader, IniSpan* line);

// The bytes from `next`, the first not yet delivered, in which an in-line
// read looks for a line end: up to the first NUL at hand, and no further
// than past the longest line, so that a line end found is of a line that
// keeps the rules.
inline std::size_t ini_line_window(const IniLineReader* reader, std::size_t next)
{
    std::size_t size = reader->nul - next;
    return size > INI_LINE_MAX + 1 && !reader->anyLength ? INI_LINE_MAX + 1 : size;
}

// Delivers as `line` the `length` bytes from `next`, which an LF follows,
// without a CR before it (CR LF is one line end).
inline IniLineStatus ini_deliver_line(IniLineReader* reader, std::size_t next, std::size_t length, IniSpan* line)
{
    const char* run = reader->bytes + next;
    reader->next = next + length + 1;
    if (length > 0 && run[length - 1] == '\r') {
        --length;
    }
    *line = IniSpan{run, length};
    return INI_LINE_READ;
}

// Delivers the next line in `line`, without its line end; it stays valid
// until the next call. Nothing of a line that breaks a rule is delivered.
inline IniLineStatus ini_read_line(IniLineReader* reader, IniSpan* line)
{
    // Nearly every line lies whole in the bytes at hand, short and without
    // NUL, and is delivered in line by one search. The search stops at the
    // first NUL and past the longest line, so that a line end found is of a
    // line that keeps the rules and needs no check after the search.
    std::size_t next = reader->next;
    if (next < reader->nul) {
        const char* run = reader->bytes + next;
        const char* lf = static_cast<const char*>(std::memchr(run, '\n', ini_line_window(reader, next)));
        if (lf != nullptr) {
            return ini_deliver_line(reader, next, static_cast<std::size_t>(lf - run), line);
        }
    }
    return ini_read_line_slow(reader, line);
}

// As ini_read_line, and `*equals` the line's last "=", or null where it
// has none: the strict load's split, found in the one pass that finds the
// line's end, sixteen bytes at a time, not by a second search. Elsewhere,
// and where a line is not whole in the groups at hand, it makes the two
// searches.
inline IniLineStatus ini_read_line_equals(IniLineReader* reader, IniSpan* line, const char** equals)
{
#if defined(__SSE2__)
    std::size_t next = reader->next;
    if (next < reader->nul) {
        const char* run = reader->bytes + next;
        std::size_t size = ini_line_window(reader, next);
        const char* last = nullptr;
        const __m128i lineEnds = _mm_set1_epi8('\n');
        const __m128i signs = _mm_set1_epi8('=');
        // Whole groups of sixteen within the bytes at hand alone: nothing
        // past them is read.
        for (std::size_t at = 0; at + 16 <= size; at += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + at));
            unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineEnds)));
            unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, signs)));
            if (lf != 0) {
                unsigned place = static_cast<unsigned>(__builtin_ctz(lf));
                eq &= (1u << place) - 1;
                if (eq != 0) {
                    last = run + at + 31 - static_cast<unsigned>(__builtin_clz(eq));
                }
                *equals = last;
                return ini_deliver_line(reader, next, at + place, line);
            }
            if (eq != 0) {
                last = run + at + 31 - static_cast<unsigned>(__builtin_clz(eq));
            }
        }
    }
#endif
    IniLineStatus status = ini_read_line(reader, line);
    if (status == INI_LINE_READ) {
        *equals = ini_find_last_byte(line->text, '=', line->length);
    }
    return status;
}

#endif
