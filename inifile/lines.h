// Cutting a file into lines by the format's reading rules, which are the
// same on every platform: CR LF is one line end, a lone CR is an ordinary
// character, a byte 0x1A ends the input.
#ifndef INIFILE_INIFILE_LINES_H
#define INIFILE_INIFILE_LINES_H

#include <cstddef>
#include <cstdio>

#include <inifile/inifile.h>

// Bytes taken from the file per read. The block lives on the caller's stack
// for one parse, so it stays modest.
#define INI_READ_BLOCK 16384
// Characters of a line, its line end not counted. One less than a field
// holds, so that a line with its LF fits the line buffer and every name, key
// and value cut from a line fits its field.
#define INI_LINE_MAX (INI_TEXT_MAX - 1)

enum IniLineStatus {
    INI_LINE_READ,       // a line, with its LF unless it was the last one
    INI_LINE_NONE,       // the input has ended: no further line
    INI_LINE_TOO_LONG,   // more than INI_LINE_MAX characters before an LF
    INI_LINE_NUL,        // a NUL byte in the line
    INI_LINE_READ_ERROR, // the file could not be read
};

struct IniLineReader {
    std::FILE* file;
    std::size_t next; // the next byte of `block` to deliver
    std::size_t end;  // one past the last byte read into `block`
    bool ended;       // no byte is read any more: end of file, 0x1A or error
    bool failed;      // a read failed
    char block[INI_READ_BLOCK];
};

// Starts reading `file` from its current place.
void ini_begin_lines(IniLineReader* reader, std::FILE* file);

// Delivers the next line into `line` (INI_FIELD_SIZE bytes), NUL-terminated,
// a CR LF at its end delivered as LF, and its length in `length`. Nothing of
// a line that breaks a rule is delivered.
IniLineStatus ini_read_line(IniLineReader* reader, char* line, std::size_t* length);

#endif
