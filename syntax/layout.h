// SPDX-License-Identifier: MIT
// The writer's own part of a store read with options: the file's bytes and
// where each record stood in them, so that a save writes back what did not
// change as the file had it. The parse fills it; the store points to it
// (null for the strict format, which has one written form) and tells it
// through ini_mark_changed what changed, which the writer alone reads.
#ifndef INIFILE_SYNTAX_LAYOUT_H
#define INIFILE_SYNTAX_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include <inifile/inifile.h>

#include "syntax/format.h"

struct IniStoreRecord;

// Where a record stood in the file, kept behind the record in a store read
// with options (store/records.h). Offsets into the file's bytes, line ends
// included; a length of 0 for a record added since.
struct IniPlace {
    std::uint32_t blockStart; // the comment and blank lines above it
    std::uint32_t blockLength;
    std::uint32_t lineStart; // its header, or its assignment with any continuation lines
    std::uint32_t lineLength;
    // An entry: the header it stands under, as an index of the file's
    // headers. A section: its first header and its last. INI_NO_HEADER
    // for a record that no header of the file holds.
    std::uint32_t header;
    std::uint32_t lastHeader;
    // An assignment's parts on its first line, from the line's start, as the
    // parse found them, so that the writer never splits a line again: its
    // indentation's end, its key's end (the indentation's for an empty
    // key), its separator, its value, and the value's end, after which what
    // followed the value there (blanks, an inline comment) runs to the line
    // end.
    std::uint32_t indent;
    std::uint32_t keyEnd;
    std::uint32_t separator;
    std::uint32_t valueStart;
    std::uint32_t valueEnd;
    bool commentChanged; // its comment was replaced since
    bool valueChanged;   // its value was replaced since
};

// The index of no header: a section added since the load, and its entries.
constexpr std::uint32_t INI_NO_HEADER = UINT32_MAX;

// The largest file a store read with options holds: the layout keeps its
// offsets in 32 bits, half the room of 64 in every record.
constexpr std::size_t INI_LAYOUT_TEXT_MAX = UINT32_MAX;

// The place of a record that no file held.
constexpr IniPlace ini_place_none()
{
    return IniPlace{0, 0, 0, 0, INI_NO_HEADER, INI_NO_HEADER, 0, 0, 0, 0, 0, false, false};
}

// One header line of the file, in file order: a section that the file
// heads twice has two. The section is null once it is removed.
struct IniHeader {
    IniSection* section;
    std::uint32_t blockStart; // the comment and blank lines above it
    std::uint32_t blockLength;
    std::uint32_t lineStart; // the header line; empty for the global keys, which have none
    std::uint32_t lineLength;
    // The indentation of the last assignment under it whose entry took no
    // record (a load for an edit of another section), or INI_NO_LEAD: where
    // a line written after those lines would continue that value.
    std::uint32_t lastLead;
};

// The lastLead of a header with no such assignment under it.
constexpr std::uint32_t INI_NO_LEAD = UINT32_MAX;

// The file as the writer keeps it: its bytes, the line end and byte order
// mark that lines written anew follow, every header in file order, where its
// closing comment and blank lines stand, and whether any record was added,
// changed or removed since the load (until then the file's own bytes are
// what a save writes).
struct IniFileLayout {
    char* text;
    std::size_t textLength;
    bool lineEndLf;
    bool byteOrderMark;
    bool changed;
    IniHeader* headers;
    std::uint32_t headerCount;
    std::uint32_t headerRoom;
    IniPlace closing;
};

// A file layout for a store read with options but from no file yet: no
// bytes, LF line ends, and changed, so that what is added is written anew.
// Null when no memory can be had.
IniFileLayout* ini_file_layout_new();

// Frees the layout with the file's bytes and headers; null is a no-op.
void ini_file_layout_free(IniFileLayout* file);

// What a store operation changed, for ini_mark_changed.
enum IniChange {
    INI_CHANGED_STORE,   // a record added or removed, or a change that leaves every record's lines
    INI_CHANGED_VALUE,   // the value of `record`
    INI_CHANGED_COMMENT, // the comment of `record`, or with a null record the closing comment
};

// Tells the writer of `file` that `what` changed; a null file (a strict
// store) takes nothing. Inline, since the strict load marks every record
// it adds.
inline void ini_mark_changed(IniFileLayout* file, IniPlace* record, IniChange what)
{
    if (file == nullptr) {
        return;
    }
    file->changed = true;
    if (what == INI_CHANGED_COMMENT) {
        (record != nullptr ? record : &file->closing)->commentChanged = true;
    } else if (what == INI_CHANGED_VALUE && record != nullptr) {
        record->valueChanged = true;
    }
}

// Where a new entry is written: after the last entry of its section's
// last block, or right after `before`, an assignment of its key.
inline void ini_place_at_end(IniPlace* entry, const IniPlace* section) { entry->header = section->lastHeader; }
inline void ini_place_after(IniPlace* entry, const IniPlace* before) { entry->header = before->header; }

// Appends a header of the file, of the section whose place is `place`, to
// the file's headers, the section's first or last; false when no memory can
// be had.
bool ini_add_header(IniFileLayout* file, IniPlace* place, const IniHeader& header);

// Forgets every header of `section` (whose place is `place`), which goes
// with all its blocks.
void ini_forget_headers(IniFileLayout* file, const IniPlace* place, const IniSection* section);

// Whether comment lines stand among the lines of the loaded assignment at
// `place` (a continued value), which a value of one line written there
// could not keep.
bool ini_value_holds_comment_lines(const IniFileLayout* file, const IniPlace* place, unsigned options);

// The written form of a store read with options: each record unchanged
// since as the file had it, each other one in the layout of its neighbours,
// every text written anew checked by the round-trip rule as the options
// read it.
IniFormatted ini_format_layout(const IniStoreRecord* store);

#endif
