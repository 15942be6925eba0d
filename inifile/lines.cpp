#include "inifile/lines.h"

#include <cstring>

static const char INI_END_OF_TEXT = 0x1A;

void ini_begin_lines(IniLineReader* reader, std::FILE* file)
{
    reader->file = file;
    reader->next = 0;
    reader->end = 0;
    reader->ended = false;
    reader->failed = false;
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
    std::size_t got = std::fread(reader->block, 1, sizeof reader->block, reader->file);
    reader->next = 0;
    reader->end = got;
    if (got == 0) {
        reader->ended = true;
        reader->failed = std::ferror(reader->file) != 0;
        return false;
    }
    return true;
}

IniLineStatus ini_read_line(IniLineReader* reader, char* line, std::size_t* length)
{
    // A line is taken a run of bytes at a time: up to its LF, or to the end
    // of the block when the line goes on in the next one. Up to one byte more
    // than a line holds is taken, for a CR that turns out to stand before LF.
    std::size_t taken = 0;
    bool lineEnd = false;
    while (!lineEnd && ini_fill(reader)) {
        const char* run = reader->block + reader->next;
        std::size_t size = reader->end - reader->next;
        const char* lf = static_cast<const char*>(std::memchr(run, '\n', size));
        if (lf != nullptr) {
            size = static_cast<std::size_t>(lf - run);
        }
        const char* stop = static_cast<const char*>(std::memchr(run, INI_END_OF_TEXT, size));
        if (stop != nullptr) {
            // Nothing after it is ever read.
            size = static_cast<std::size_t>(stop - run);
            reader->ended = true;
            reader->end = reader->next + size;
            lf = nullptr;
        }
        if (std::memchr(run, '\0', size) != nullptr) {
            return INI_LINE_NUL;
        }
        if (taken + size > INI_LINE_MAX + 1) {
            return INI_LINE_TOO_LONG;
        }
        std::memcpy(line + taken, run, size);
        taken += size;
        reader->next += size;
        if (lf != nullptr) {
            reader->next++;
            lineEnd = true;
        }
    }
    if (reader->failed) {
        return INI_LINE_READ_ERROR;
    }
    if (lineEnd && taken > 0 && line[taken - 1] == '\r') {
        taken--; // CR LF is one line end
    }
    if (taken > INI_LINE_MAX) {
        return INI_LINE_TOO_LONG;
    }
    if (!lineEnd && taken == 0) {
        return INI_LINE_NONE;
    }
    if (lineEnd) {
        line[taken++] = '\n';
    }
    line[taken] = '\0';
    *length = taken;
    return INI_LINE_READ;
}
