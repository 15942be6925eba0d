// SPDX-License-Identifier: MIT
// What the library keeps beside the public records: each public record is
// the first member of a private one, allocated with it, so that a pointer to
// the one is a pointer to the other.
#ifndef INIFILE_STORE_RECORDS_H
#define INIFILE_STORE_RECORDS_H

#include <cstddef>
#include <cstdint>

#include <inifile/inifile.h>

#include "store/chunks.h"
#include "store/index.h"

// What the last failure left: one of the four texts, its reason, the line of
// a load, the system's error number, and the record a write refused.
struct IniError {
    const char* message;
    int reason;
    int systemError;
    int line;
    char section[INI_FIELD_SIZE];
    char key[INI_FIELD_SIZE];
};

// Where a record stood in the file a store read with options came from, so
// that its lines are written back as they were while it is unchanged.
// Offsets into the store's copy of the file, line ends included; a length
// of 0 for a record added since.
// A text longer than a field (a value, key or section name read or set, or a
// comment block read, with INI_READ_LONG_TEXTS), whole, beside its record, in its store's list of
// them; its text follows it, NUL-terminated.
struct IniLongText {
    IniLongText* previous;
    IniLongText* next;
    std::size_t length;
    std::size_t room; // bytes the text may take, its NUL not counted
};

inline char* ini_long_text_of(IniLongText* text) { return reinterpret_cast<char*>(text + 1); }

struct IniLayout {
    std::uint32_t blockStart; // the comment and blank lines above it
    std::uint32_t blockLength;
    std::uint32_t lineStart; // its header, or its assignment with any continuation lines
    std::uint32_t lineLength;
    // An entry: the header it stands under, as an index of the store's
    // headers. A section: its first header and its last. INI_NO_HEADER
    // for a record that no header of the file holds.
    std::uint32_t header;
    std::uint32_t lastHeader;
    bool commentChanged;  // its comment was replaced since
    bool valueChanged;    // its value was replaced since
    bool several;         // an entry: an earlier assignment of its key stands before it
    IniLongText* value;   // an entry: its whole value where longer than its field, else null
    IniLongText* name;    // its whole key or section name where longer than its field, else null
    IniLongText* comment; // its whole comment block, as read, where longer than its field, else null
};

// The index of no header: a section added since the load, and its entries.
constexpr std::uint32_t INI_NO_HEADER = UINT32_MAX;

// The largest file a store read with options holds: the layout keeps its
// offsets in 32 bits, half the room of 64 in every record.
constexpr std::size_t INI_LAYOUT_TEXT_MAX = UINT32_MAX;

// One header line of the file, in file order: a section that the file
// heads twice has two. The section is null once it is removed.
struct IniHeader {
    IniSection* section;
    std::uint32_t blockStart; // the comment and blank lines above it
    std::uint32_t blockLength;
    std::uint32_t lineStart; // the header line; empty for the global keys, which have none
    std::uint32_t lineLength;
};

struct IniSectionRecord {
    IniSection section; // first: the record and its section share an address
    IniIndex entries;
    IniLayout* layout; // in a store read with options; null otherwise
    bool anyCase;      // its keys compare without regard to ASCII letter case
};

struct IniEntryRecord {
    IniEntry entry;    // first: the record and its entry share an address
    IniLayout* layout; // in a store read with options; null otherwise
};

struct IniStoreRecord {
    IniStore store; // first: the record and its store share an address
    IniIndex sections;
    IniTables tables; // its indexes' tables, kept across its loads
    // The section entries were last added to, and the slots of the table
    // that the section before it needed (0: it had none), the size of the
    // next one's first table, built from its first entry.
    IniSection* filling;
    std::uint32_t fillSize;
    IniChunks chunks; // where its sections and entries live
    IniError error;
    // The last load of a file failed other than by its absence: saving the
    // store over that file would cut it to the lines before the failing
    // one, or, where it could not be opened, replace it all.
    bool partial;
    char fileName[INI_FIELD_SIZE]; // remembered by the last load; empty if none
    // How the file was read (INI_READ_ options, 0 for the strict format),
    // and, for a file read with options, what its writer needs to write it
    // back as it was: the file's bytes, its line end, its byte order mark,
    // and where its closing comment and blank lines stand.
    unsigned options;
    char* text;
    std::size_t textLength;
    bool lineEndLf;
    bool byteOrderMark;
    // Every header of the file in file order, each section's entries
    // standing under the header they stood under.
    IniHeader* headers;
    std::uint32_t headerCount;
    std::uint32_t headerRoom;
    IniLongText* longTexts; // every value longer than a field, for the store's release
    // A record was added, changed or removed since the load: until then the
    // file's own bytes are what a save writes.
    bool changed;
    IniLayout closing;
};

inline IniStoreRecord* ini_record_of(IniStore* store) { return reinterpret_cast<IniStoreRecord*>(store); }
inline IniStoreRecord* ini_record_of(const IniStore* store)
{
    // A store's error changes through a const store: it is the library's
    // bookkeeping, not the store's content, and every store is allocated
    // as a mutable record.
    return reinterpret_cast<IniStoreRecord*>(const_cast<IniStore*>(store));
}
inline IniSectionRecord* ini_record_of(IniSection* section) { return reinterpret_cast<IniSectionRecord*>(section); }
inline const IniSectionRecord* ini_record_of(const IniSection* section)
{
    return reinterpret_cast<const IniSectionRecord*>(section);
}
inline IniEntryRecord* ini_record_of(IniEntry* entry) { return reinterpret_cast<IniEntryRecord*>(entry); }
inline const IniEntryRecord* ini_record_of(const IniEntry* entry)
{
    return reinterpret_cast<const IniEntryRecord*>(entry);
}

// Errors: set with a message and a reason; cleared, message and reason alike
// (the line is the load's alone). `section` and `key` are set only by the
// refusals of the round-trip rule, and emptied by every other failure.
void ini_fail(IniError* error, const char* message, int reason, int systemError);
void ini_clear_error(IniError* error);

// A refusal of a change to the record `key` of `section`: the store stays as
// it was, and so does the message of its last error; the reason and the
// record (where they fit their fields) are set. Returns 0, the refusal.
int ini_refuse_change(IniError* error, int reason, IniSpan section, IniSpan key);

#endif
