// How the store allocates its records: each public record with the
// fingerprint of its name or key right behind it, beside its `next` link,
// so that a walk reads one place of each record it passes.
#ifndef INIFILE_STORE_RECORDS_H
#define INIFILE_STORE_RECORDS_H

#include <cstdint>

#include <inifile/inifile.h>

struct IniSectionRecord {
    IniSection section; // first, so that a record and its section share an address
    std::uint32_t nameFingerprint;
};

struct IniEntryRecord {
    IniEntry entry;
    std::uint32_t keyFingerprint;
};

inline std::uint32_t ini_name_fingerprint(const IniSection* section)
{
    return reinterpret_cast<const IniSectionRecord*>(section)->nameFingerprint;
}

inline std::uint32_t ini_key_fingerprint(const IniEntry* entry)
{
    return reinterpret_cast<const IniEntryRecord*>(entry)->keyFingerprint;
}

#endif
