#include "inifile/lines.h"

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

IniLineStatus ini_read_line(IniLineReader* reader, char* line)
{
    std::size_t length = 0;
    while (ini_fill(reader)) {
        char c = reader->block[reader->next];
        if (c == INI_END_OF_TEXT) {
            // Nothing after it is ever read.
            reader->ended = true;
            reader->next = reader->end;
            break;
        }
        if (c == '\0') {
            return INI_LINE_NUL;
        }
        reader->next++;
        if (c == '\r') {
            // Only a CR directly followed by an LF is a line end; the LF may
            // stand in the next block.
            if (ini_fill(reader) && reader->block[reader->next] == '\n') {
                reader->next++;
                c = '\n';
            }
        }
        if (c == '\n') {
            line[length++] = '\n';
            line[length] = '\0';
            return INI_LINE_READ;
        }
        if (length == INI_LINE_MAX) {
            return INI_LINE_TOO_LONG;
        }
        line[length++] = c;
    }
    if (reader->failed) {
        return INI_LINE_READ_ERROR;
    }
    if (length == 0) {
        return INI_LINE_NONE;
    }
    line[length] = '\0';
    return INI_LINE_READ;
}
