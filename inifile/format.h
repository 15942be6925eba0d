// SPDX-License-Identifier: MIT
// The one form in which a store is written out.
#ifndef INIFILE_INIFILE_FORMAT_H
#define INIFILE_INIFILE_FORMAT_H

#include <cstddef>

#include <inifile/inifile.h>

// Bytes of one block of the written form: large enough that a file takes
// few of them, small enough that a small store takes little.
#define INI_FORMAT_BLOCK 65536

struct IniBlock {
    IniBlock* next;
    std::size_t used;
    char bytes[INI_FORMAT_BLOCK];
};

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

// Frees the blocks of a form.
void ini_free_formatted(IniFormatted* formatted);

#endif
