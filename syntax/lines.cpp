// SPDX-License-Identifier: MIT
#include "syntax/lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "syntax/split.h"

// Looks once over the bytes just at hand, instead of twice over every line:
// a 0x1A ends the input there, and the first NUL fails the line it is in.
static void ini_scan(IniLineReader* reader)
{
    if (reader->end == 0) {
        reader->nul = 0; // nothing at hand, and perhaps no bytes at all
        return;
    }
    const void* stop = std::memchr(reader->bytes, INI_END_OF_TEXT, reader->end);
    if (stop != nullptr) {
        // Nothing after it is ever read.
        reader->end = static_cast<std::size_t>(static_cast<const char*>(stop) - reader->bytes);
        reader->ended = true;
    }
    const void* nul = std::memchr(reader->bytes, '\0', reader->end);
    reader->nul =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - reader->bytes) : reader->end;
}

void ini_lines_from_file(IniLineReader* reader, int fd)
{
    reader->fd = fd;
    reader->bytes = reader->block;
    reader->next = 0;
    reader->end = 0;
    reader->nul = 0;
    reader->passed = 0;
    reader->size = 0;
    reader->ended = false;
    reader->readReason = 0;
    reader->readError = 0;
    reader->anyLength = false;
    reader->window = nullptr;
    reader->room = 0;
    reader->held = 0;
    reader->keep = SIZE_MAX;
    reader->limit = 0;
}

void ini_lines_from_buffer(IniLineReader* reader, const char* data, std::size_t size)
{
    ini_lines_from_file(reader, -1);
    reader->bytes = data;
    reader->end = size;
    reader->size = size;
    reader->ended = true;
    ini_scan(reader);
}

// Makes at least one byte available; false when the input has ended.
static bool ini_fill(IniLineReader* reader)
{
    if (reader->next < reader->end) {
        return true;
    }
    if (reader->ended) {
        return false;
    }
    std::size_t got = 0;
    IniSystemResult read = ini_file_read(reader->fd, reader->block, sizeof reader->block, &got);
    reader->passed += reader->end;
    reader->next = 0;
    reader->end = got;
    // Nothing of the block before is at hand any more: the in-line read
    // looks as far as `nul`, which would otherwise still mark its bytes.
    reader->nul = 0;
    if (got == 0) {
        reader->ended = true;
        reader->readReason = read.reason;
        reader->readError = read.systemError;
        return false;
    }
    ini_scan(reader);
    return reader->end > 0;
}

bool ini_lines_from_file_window(IniLineReader* reader, int fd, std::size_t room)
{
    ini_lines_from_file(reader, fd);
    reader->room = room > 0 ? room : INI_READ_BLOCK;
    reader->window = static_cast<char*>(std::malloc(reader->room));
    reader->bytes = reader->window;
    return reader->window != nullptr;
}

char* ini_lines_take_window(IniLineReader* reader)
{
    char* window = reader->window;
    reader->window = nullptr;
    reader->bytes = nullptr;
    return window;
}

// Fails the window's read with `reason`: no line is read after it.
static bool ini_window_failed(IniLineReader* reader, int reason, int systemError)
{
    reader->ended = true;
    reader->readReason = reason;
    reader->readError = systemError;
    return false;
}

// Reads more of the file into the window after the bytes held, first
// dropping those before `*start` (the line being read) and before `keep`,
// and moving `*start` and `*searched` with them; false when nothing more
// can be read.
static bool ini_read_more(IniLineReader* reader, std::size_t* start, std::size_t* searched, bool rest = false)
{
    std::size_t needed = reader->keep < reader->passed ? 0 : reader->keep - reader->passed;
    std::size_t drop = needed < *start ? needed : *start;
    if (drop > 0) {
        std::memmove(reader->window, reader->window + drop, reader->held - drop);
        reader->passed += drop;
        reader->held -= drop;
        reader->next -= drop;
        reader->end -= drop;
        reader->nul -= drop;
        *start -= drop;
        *searched -= drop;
    }
    if (reader->held == reader->room) {
        // Doubled: a long record is moved a few times, not at each block.
        std::size_t room = reader->room * 2;
        char* larger = room > reader->room ? static_cast<char*>(std::realloc(reader->window, room)) : nullptr;
        if (larger == nullptr) {
            return ini_window_failed(reader, INI_REASON_NO_MEMORY, 0);
        }
        reader->window = larger;
        reader->bytes = larger;
        reader->room = room;
    }
    std::size_t got = 0;
    IniSystemResult read = ini_file_read(reader->fd, reader->window + reader->held, reader->room - reader->held, &got);
    if (got == 0) {
        return ini_window_failed(reader, read.reason, read.systemError);
    }
    std::size_t from = reader->held;
    reader->held += got;
    if (reader->limit > 0 && reader->passed + reader->held > reader->limit) {
        return ini_window_failed(reader, INI_REASON_FILE_TOO_LARGE, 0);
    }
    if (rest) {
        return true;
    }
    const void* stop = std::memchr(reader->window + from, INI_END_OF_TEXT, got);
    reader->end =
        stop != nullptr ? static_cast<std::size_t>(static_cast<const char*>(stop) - reader->window) : reader->held;
    reader->ended = stop != nullptr;
    if (reader->nul == from) {
        const void* nul = std::memchr(reader->window + from, '\0', reader->end - from);
        reader->nul =
            nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - reader->window) : reader->end;
    }
    return reader->end > from;
}

bool ini_lines_read_rest(IniLineReader* reader)
{
    std::size_t start = 0;
    std::size_t searched = 0;
    reader->keep = 0;
    reader->ended = false;
    while (reader->readReason == 0 && ini_read_more(reader, &start, &searched, true)) {
    }
    reader->ended = true;
    return reader->readReason == 0;
}

void ini_lines_skip_prefix(IniLineReader* reader, const char* prefix, std::size_t length)
{
    std::size_t start = 0;
    std::size_t searched = 0;
    while (reader->window != nullptr && reader->end < length && !reader->ended &&
           ini_read_more(reader, &start, &searched)) {
    }
    if (reader->end >= length && std::memcmp(reader->bytes, prefix, length) == 0) {
        reader->next = length;
    }
}

// The rest of ini_read_line from a window: the line is read on into the
// window until its line end, and delivered where it lies.
static IniLineStatus ini_read_line_window(IniLineReader* reader, IniSpan* line)
{
    std::size_t start = reader->next;
    std::size_t searched = start;
    for (;;) {
        const char* run = reader->bytes + searched;
        const char* lf = static_cast<const char*>(std::memchr(run, '\n', reader->nul - searched));
        if (lf != nullptr) {
            ini_deliver_line(reader, start, static_cast<std::size_t>(lf - (reader->bytes + start)), line);
            return line->length > INI_LINE_MAX && !reader->anyLength ? INI_LINE_TOO_LONG : INI_LINE_READ;
        }
        if (reader->nul < reader->end) {
            return INI_LINE_NUL;
        }
        // Up to one byte more than a line holds, for a CR before its LF.
        if (reader->end - start > INI_LINE_MAX + 1 && !reader->anyLength) {
            return INI_LINE_TOO_LONG;
        }
        searched = reader->end;
        if (reader->ended || !ini_read_more(reader, &start, &searched)) {
            break;
        }
    }
    if (reader->readReason != 0) {
        return INI_LINE_READ_ERROR;
    }
    if (start == reader->end) {
        return INI_LINE_NONE;
    }
    *line = IniSpan{reader->bytes + start, reader->end - start};
    reader->next = reader->end;
    return line->length > INI_LINE_MAX && !reader->anyLength ? INI_LINE_TOO_LONG : INI_LINE_READ;
}

IniLineStatus ini_read_line_slow(IniLineReader* reader, IniSpan* line)
{
    if (reader->window != nullptr) {
        return ini_read_line_window(reader, line);
    }
    // A line is taken a run of bytes at a time: up to its LF, or to the end
    // of the bytes at hand when it goes on in the next block. A line within
    // one run is delivered where it lies; one that straddles is gathered.
    // Up to one byte more than a line holds is taken, for a CR that turns
    // out to stand before LF.
    std::size_t taken = 0;
    bool gathered = false;
    const char* text = reader->line;
    bool lineEnd = false;
    while (!lineEnd && ini_fill(reader)) {
        const char* run = reader->bytes + reader->next;
        std::size_t size = reader->end - reader->next;
        const char* lf = static_cast<const char*>(std::memchr(run, '\n', size));
        if (lf != nullptr) {
            size = static_cast<std::size_t>(lf - run);
        }
        if (reader->nul < reader->next + size) {
            return INI_LINE_NUL;
        }
        if (taken + size > INI_LINE_MAX + 1 && !reader->anyLength) {
            return INI_LINE_TOO_LONG;
        }
        reader->next += size;
        if (lf != nullptr) {
            reader->next++;
            lineEnd = true;
        }
        bool last = lineEnd || (reader->ended && reader->next == reader->end);
        if (!gathered && last) {
            text = run;
        } else {
            std::memcpy(reader->line + taken, run, size);
            gathered = true;
        }
        taken += size;
    }
    if (reader->readReason != 0) {
        return INI_LINE_READ_ERROR;
    }
    if (lineEnd && taken > 0 && text[taken - 1] == '\r') {
        taken--; // CR LF is one line end
    }
    if (taken > INI_LINE_MAX && !reader->anyLength) {
        return INI_LINE_TOO_LONG;
    }
    if (!lineEnd && taken == 0) {
        return INI_LINE_NONE;
    }
    *line = IniSpan{text, taken};
    return INI_LINE_READ;
}

IniSpan ini_before_inline_comment(IniSpan text)
{
    if (text.length < 2) {
        return text;
    }
    // The markers are found by a search each, in order, not by a look at
    // every byte: a long value holds few of them or none.
    const char* end = text.text + text.length;
    auto next = [end](const char* from, char marker) {
        return static_cast<const char*>(std::memchr(from, marker, static_cast<std::size_t>(end - from)));
    };
    const char* semicolon = next(text.text + 1, ';');
    const char* hash = next(text.text + 1, '#');
    while (semicolon != nullptr || hash != nullptr) {
        bool first = semicolon != nullptr && (hash == nullptr || semicolon < hash);
        const char* marker = first ? semicolon : hash;
        if (ini_is_blank(marker[-1])) {
            std::size_t cut = static_cast<std::size_t>(marker - 1 - text.text);
            while (cut > 0 && ini_is_blank(text.text[cut - 1])) {
                --cut;
            }
            return IniSpan{text.text, cut};
        }
        (first ? semicolon : hash) = next(marker + 1, *marker);
    }
    return text;
}
