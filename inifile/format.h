// The one form in which the store is written out.
#ifndef INIFILE_INIFILE_FORMAT_H
#define INIFILE_INIFILE_FORMAT_H

#include <cstdio>

#include <inifile/inifile.h>

// Writes `store` to `file`: per section its comment, "[name]", then per
// entry its comment and "key=value"; the closing comment last. Every LF,
// inside a comment too, goes out as CR LF, and an empty comment gives no
// line. Returns false when any write failed (the stream's error flag).
bool ini_format_store(std::FILE* file, const IniStore* store);

#endif
