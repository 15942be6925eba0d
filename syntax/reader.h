// SPDX-License-Identifier: MIT
// The reader's own steps behind the loads. Not installed: tests may include
// it to see the messages of the parse itself (ini_parse_path).
#ifndef INIFILE_SYNTAX_READER_H
#define INIFILE_SYNTAX_READER_H

#include "syntax/lines.h"
#include "store/records.h"

// Every option a load or a scan reads by; other bits are no option.
constexpr unsigned INI_READ_ALL = INI_READ_COMMON | INI_READ_ANY_CASE | INI_READ_INLINE_COMMENTS | INI_READ_LONG_TEXTS |
                                  INI_READ_BARE_KEYS | INI_READ_SECTION_BLOCKS;

// What a parse found wrong: one of the messages "open file error",
// "parse ini error" and "cannot malloc memory !" (null when every line was
// read), its reason and system error number, the line (0 for a failure of
// the file itself), and whether the file had been opened.
struct IniParseResult {
    const char* message;
    int reason;
    int systemError;
    int line;
    bool opened;
};

// The comment lines above the next header or assignment, joined by LF.
struct IniCommentBlock {
    std::size_t length;
    char text[INI_FIELD_SIZE];
};

// Appends one comment line; false, changing nothing, when the block would
// no longer fit the store's comment field, where cutting it would lose part
// of it at the next save.
bool ini_append_comment(IniCommentBlock* block, IniSpan line);

// The block gathered so far, which the block then forgets. The text stays
// valid until the next line is appended.
IniSpan ini_take_comment(IniCommentBlock* block);

// The reason a line the line reader returned with `status` breaks, before
// its text is looked at: INI_REASON_LINE_TOO_LONG, INI_REASON_NUL_BYTE, or 0.
inline int ini_line_status_reason(IniLineStatus status)
{
    if (status == INI_LINE_TOO_LONG) {
        return INI_REASON_LINE_TOO_LONG;
    }
    return status == INI_LINE_NUL ? INI_REASON_NUL_BYTE : INI_REASON_NONE;
}

// A parse that failed with `reason` at the line `lineNumber` (1 for the
// first), counted wide: a file of more lines than an int counts is reported
// at INT_MAX, never at a negative line.
IniParseResult ini_line_failed(int reason, long long lineNumber);

// The one parse loop, for the strict parse and the parse with options:
// hands each line of `reader` to `handle(line)`, or with `Equals` to
// `handle(line, equals)` with the line's last "=" (ini_read_line_equals),
// which gives 0 or the INI_REASON_ of the rule it breaks, until the input
// ends or a line fails. Null message: every line was read, `*lines` of them.
template <bool Equals = false, typename Handle>
IniParseResult ini_each_line(IniLineReader* reader, long long* lines, Handle handle)
{
    long long lineNumber = 0;
    for (;;) {
        IniSpan line{nullptr, 0};
        const char* equals = nullptr;
        IniLineStatus status = Equals ? ini_read_line_equals(reader, &line, &equals) : ini_read_line(reader, &line);
        if (status == INI_LINE_NONE) {
            break;
        }
        if (status == INI_LINE_READ_ERROR) {
            // The file failed, not one of its lines.
            return {INI_ERROR_OPEN, reader->readReason, reader->readError, 0, true};
        }
        ++lineNumber;
        int reason = ini_line_status_reason(status);
        if (reason == INI_REASON_NONE) {
            if constexpr (Equals) {
                reason = handle(line, equals);
            } else {
                reason = handle(line);
            }
        }
        if (reason != INI_REASON_NONE) {
            return ini_line_failed(reason, lineNumber);
        }
    }
    *lines = lineNumber;
    return {nullptr, INI_REASON_NONE, 0, 0, true};
}

// Reads the lines of `reader` into `store`, which is empty, by the strict
// rules (options 0), keeping no layout. The lines before the failing one
// stay in the store; the comment lines after the last header or assignment
// become its closing comment.
IniParseResult ini_parse_lines(IniStoreRecord* store, IniLineReader* reader);

// Opens the file `fileName` and reads it into `store` as ini_parse_lines.
IniParseResult ini_parse_path(IniStoreRecord* store, const char* fileName);

// Reads the lines of `reader` by the store's options, which are not 0, into
// the store, which is empty, giving the layout every record's place, its
// headers, its line end, byte order mark and closing block, as unchanged
// since. The layout's copy of the file (`text`, `textLength`) is the
// buffer read, or, for a file read into a window that keeps every byte, the
// window, which the layout then owns (also where the parse failed).
IniParseResult ini_parse_with_layout(IniStoreRecord* store, IniLineReader* reader);

#endif
