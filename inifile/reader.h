// The reader's own steps behind `ini_load`. Not installed: tests may include
// it to see the messages of the parse itself.
#ifndef INIFILE_INIFILE_READER_H
#define INIFILE_INIFILE_READER_H

// Bytes of the parse's comment accumulator, its NUL included. A comment
// block is limited far below this by the store's field (INI_TEXT_MAX), which
// is checked before anything is appended.
#define INI_COMMENT_SIZE 1024

// Reads the file `fileName` into the current store, which `ini_load` has
// just made. Clears the last error first. Returns 1 when every line was
// read; returns 0 with "open file error" when the file cannot be opened or
// read, and with "parse ini error" at the first line that breaks a rule of
// the format, and with "cannot malloc memory !" at the first line whose
// record could not be allocated. The lines before the failing one stay in
// the store. Sets the line that `ini_last_error_line` reports.
int ini_parse_file(const char* fileName);

// Removes one LF from the end of `line`, if it ends in one.
void ini_strip_newline(char* line);

#endif
