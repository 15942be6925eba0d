// SPDX-License-Identifier: MIT
// What the library keeps beside the public records: each public record is
// the first member of a private one, allocated with it, so that a pointer to
// the one is a pointer to the other.
#ifndef INIFILE_STORE_RECORDS_H
#define INIFILE_STORE_RECORDS_H

#include <cstddef>
#include <cstdint>

#include <inifile/inifile.h>

#include "syntax/layout.h"
#include "store/chunks.h"
#include "store/index.h"

struct IniLineReader;
struct IniLayers;

// What the last failure left: one of the four texts, its reason, the line of
// a load, the system's error number, and the record a write refused.
struct IniError {
    const char* message;
    int reason;
    int systemError;
    int line;
    char section[INI_FIELD_SIZE];
    char key[INI_FIELD_SIZE];
    char file[INI_FIELD_SIZE]; // the file of a layers' load or refusal; else empty
};

// A text longer than a field (a value, key or section name read or set, or a
// comment block read, with INI_READ_LONG_TEXTS), whole, beside its record:
// the store's content, as its field is, which lookups, reads and the writer
// alike take. In its store's list of them, for the store's release, and in
// its record's, which holds one of each part at most; its text follows it,
// NUL-terminated.
enum IniTextPart : unsigned char { INI_PART_NAME, INI_PART_VALUE, INI_PART_COMMENT };

struct IniLongText {
    IniLongText* previous;
    IniLongText* next;
    IniLongText* sibling; // its record's next long text
    IniTextPart part;     // which text of its record it holds
    std::size_t length;
    std::size_t room; // bytes the text may take, its NUL not counted
};

inline char* ini_long_text_of(IniLongText* text) { return reinterpret_cast<char*>(text + 1); }

// What a record of a store read with options has right behind it: its long
// texts and the mark of a repeated key, which are the store's content, and
// its place in the file, which is its writer's. A strict store's record has
// nothing behind it: it has none of these, and its load sets none.
struct IniLayout {
    IniLongText* whole; // its long texts, or null
    IniPlace place;
    bool several; // an entry: an earlier assignment of its key stands before it
    bool bare;    // an entry: a key alone, without a value (INI_READ_BARE_KEYS)
    // A section: its entries took no record, in a load for an edit of
    // another (ini_store_load_for_edit); they take no change, and the
    // writer writes its lines as the file had them.
    bool unloaded;
    // An entry: its line in its file, 1-based (0 for one that no file holds
    // yet), and the index of its file among the store's layers (0 for a
    // store of one file).
    std::uint32_t line;
    std::uint32_t layer;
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
    // back as it was (null for the strict format).
    unsigned options;
    IniFileLayout* layout;
    IniLongText* longTexts; // every text longer than a field, for the store's release
    // During a load of one section (ini_store_load_section, _for_edit): its name, whose
    // entries alone take records; null otherwise.
    const char* onlySection;
    // The reader of the load under way, whose way through an input
    // of known size tells how large the lists will grow; null otherwise.
    const IniLineReader* input;
    IniLayers* layers; // the files the store reads as one (store/layers.h); null for one file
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
