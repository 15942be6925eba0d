// SPDX-License-Identifier: MIT
// The scan's sink of the one parse loop: the events that a scan hands to
// its handler, made of what the parse decided. Contract of the scan:
// <inifile/inifile.h>.
#ifndef INIFILE_SYNTAX_SCAN_H
#define INIFILE_SYNTAX_SCAN_H

#include <cstddef>

#include <inifile/inifile.h>

#include "syntax/lines.h"
#include "syntax/reader.h"

// A text that grows, for what a scan must keep across lines.
struct IniScanText {
    char* text;
    std::size_t length;
    std::size_t room;
};

struct IniScan {
    IniScanHandler handler;
    void* user;
    IniLineReader* reader; // the input, whose window keeps the open entry's lines
    long long line;        // the number of the line the parse is at
    long long stopLine;    // the line of the event the handler stopped on
    // The section that assignments stand in: whether a header was read,
    // and its name.
    bool headed;
    IniScanText section;
    // The assignment whose event waits for the lines that may continue it:
    // its first line, the lines it spans, its bytes (offsets in the input),
    // its key's and its first value line's, and its value once continued.
    bool open;
    long long entryLine;
    long long entryLines;
    std::size_t rawStart;
    std::size_t rawEnd;
    std::size_t keyStart;
    std::size_t keyLength;
    std::size_t valueStart;
    std::size_t valueLength;
    bool joined;
    IniScanText value;
    long long pendingLine; // the line of the next waiting line that no value took
};

// An event of one line, the parse at it: 0, or INI_REASON_STOPPED.
int ini_scan_line(IniScan* scan, int kind, IniSpan raw);

// A header's line: its name becomes the section of the entries after it.
int ini_scan_header(IniScan* scan, IniSpan name, IniSpan raw);

// An assignment at `lineStart` in the input: its event waits where
// `waits` (lines may continue it), else goes at once, as a key alone's
// (`bare`, INI_READ_BARE_KEYS) always does.
int ini_scan_entry(IniScan* scan, IniSpan key, IniSpan value, std::size_t lineStart, std::size_t lineEnd, bool waits,
                   bool bare);

// A line of the waiting assignment's value, the line's bytes up to `lineEnd`.
int ini_scan_continue(IniScan* scan, IniSpan text, std::size_t lineEnd);

// A waiting line that no value took, after the assignment's event.
int ini_scan_pending(IniScan* scan, int kind, IniSpan raw);

// Hands over the waiting assignment's event, if any.
int ini_scan_close(IniScan* scan);

// Reads the lines of `reader` by `options`, handing each event to `scan`'s
// handler; the result as the loads', INI_REASON_STOPPED at the line where
// the handler stopped.
IniParseResult ini_parse_scan(IniScan* scan, IniLineReader* reader, unsigned options);

#endif
