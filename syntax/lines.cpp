// SPDX-License-Identifier: MIT
#include "syntax/lines.h"

#include <cstring>

#include "platform/platform.h"

// Looks once over the bytes just at hand, instead of over every line: a
// 0x1A ends the input there, and the first NUL fails the line it is in
// (a typical file's load: 10 % fewer instructions than two searches a line).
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

IniLineStatus ini_read_line_slow(IniLineReader* reader, IniSpan* line)
{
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
