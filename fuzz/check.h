// SPDX-License-Identifier: MIT
// A failed check in a fuzz target: report it and stop, so that the fuzzer
// keeps the input that broke the library.
#ifndef INIFILE_FUZZ_CHECK_H
#define INIFILE_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>
#include <inifile/inifile.h>

#define INI_FUZZ_CHECK(condition)                                                                                      \
  do {                                                                                                                 \
    if (!(condition)) {                                                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                               \
      std::abort();                                                                                                    \
    }                                                                                                                  \
  } while (0)

// Whether the counts and the last pointers of a store agree with its links
// (true when there is no store).
inline bool ini_fuzz_consistent(const IniStore* store)
{
    if (store == nullptr) {
        return true;
    }
    int sections = 0;
    const IniSection* lastSection = nullptr;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next, ++sections) {
        int entries = 0;
        const IniEntry* lastEntry = nullptr;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next, ++entries) {
            lastEntry = e;
        }
        if (entries != s->entryCount || lastEntry != s->lastEntry) {
            return false;
        }
        lastSection = s;
    }
    return sections == store->sectionCount && lastSection == store->lastSection;
}

#endif
