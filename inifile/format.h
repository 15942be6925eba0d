// The one form in which the store is written out.
#ifndef INIFILE_INIFILE_FORMAT_H
#define INIFILE_INIFILE_FORMAT_H

#include <cstddef>

#include <inifile/inifile.h>

// Bytes gathered before they are written to the file.
#define INI_WRITE_BLOCK 16384

// The file being written: its bytes are gathered in `block` and written a
// block at a time. `failed` stays set from the first write that failed.
struct IniOutput {
    int fd;
    std::size_t used;
    bool failed;
    char block[INI_WRITE_BLOCK];
};

// Writes `store` through `out`: per section its comment, "[name]", then per
// entry its comment and "key=value"; the closing comment last. Every LF,
// inside a comment too, goes out as CR LF, and an empty comment gives no
// line. Writes out what is gathered; returns false when any write failed.
bool ini_format_store(IniOutput* out, const IniStore* store);

#endif
