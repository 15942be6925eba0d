// SPDX-License-Identifier: MIT
// The scan: the one parse loop's events handed to a program's handler,
// with no store. Contract: <inifile/inifile.h>.
#include "syntax/scan.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

// The bytes a scan of a file reads at a time, and its window holds at
// first: a window grows only for a longer record.
const std::size_t INI_SCAN_WINDOW = std::size_t{4} * INI_READ_BLOCK;

// Appends `length` bytes and keeps a NUL after them that `length` doesn't count. Starting from a
// zeroed text the first call allocates, even for no bytes, so an empty section name still gets a
// buffer. On false the text and its buffer are as before and still have to be freed.
bool ini_text_append(IniScanText* text, const char* bytes, std::size_t length)
{
    if (text->length + length + 1 > text->room) {
        // Doubled: a long value is copied a few times, not at each line.
        std::size_t needed = text->length + length + 1;
        std::size_t room = needed * 2;
        // A doubling that wraps round gives a room no larger than needed and fails like a refused
        // allocation. From empty, 5 bytes need 6 and get 12; 6 more then fill the 12 exactly,
        // without another realloc.
        char* larger = room > needed ? static_cast<char*>(std::realloc(text->text, room)) : nullptr;
        if (larger == nullptr) {
            return false;
        }
        text->text = larger;
        text->room = room;
    }
    // `bytes` may be null when `length` is 0, which memcpy doesn't allow.
    if (length > 0) {
        std::memcpy(text->text + text->length, bytes, length);
    }
    text->length += length;
    text->text[text->length] = '\0';
    return true;
}

int ini_line_number(long long line) { return line > INT_MAX ? INT_MAX : static_cast<int>(line); }

// Fields not set here stay zero or null, so an event that is no entry carries no key or value.
// `raw` is pointed to, not copied.
IniScanEvent ini_event(int kind, long long line, long long lineCount, IniSpan raw)
{
    IniScanEvent event{};
    event.kind = kind;
    event.line = ini_line_number(line);
    event.lineCount = ini_line_number(lineCount);
    event.raw = raw.text;
    event.rawLength = raw.length;
    return event;
}

// The section that an entry stands in: "" for the global keys.
void ini_event_section(const IniScan* scan, IniScanEvent* event)
{
    event->section = scan->section.text != nullptr ? scan->section.text : "";
    event->sectionLength = scan->section.length;
}

// The handler returns 0 to stop the scan. The event's own line is kept in `stopLine`, since an
// entry handed over late may begin lines before the one the parse has reached.
int ini_hand(IniScan* scan, const IniScanEvent& event)
{
    if (scan->handler(scan->user, &event) != 0) {
        return 0;
    }
    scan->stopLine = event.line;
    return INI_REASON_STOPPED;
}

// Held as an offset, not a pointer, so that ini_lines_at can find the text again after further
// lines have been read.
std::size_t ini_offset_in(std::size_t lineStart, IniSpan line, const char* at)
{
    return lineStart + static_cast<std::size_t>(at - line.text);
}

void ini_report(IniScanError* error, int reason, int line, int systemError)
{
    if (error != nullptr) {
        *error = IniScanError{reason, line, systemError};
    }
}

// Runs the whole scan and frees the section and value buffers however it ends, so event pointers
// into them don't outlast it. `error` is filled on success too. The reader stays the caller's to
// release.
int ini_scan_reader(IniLineReader* reader, unsigned options, IniScanHandler handler, void* user, IniScanError* error)
{
    IniScan scan{};
    scan.handler = handler;
    scan.user = user;
    scan.reader = reader;
    IniParseResult result = ini_parse_scan(&scan, reader, options & INI_READ_ALL);
    std::free(scan.section.text);
    std::free(scan.value.text);
    int line = result.reason == INI_REASON_STOPPED ? ini_line_number(scan.stopLine) : result.line;
    ini_report(error, result.reason, line, result.systemError);
    return result.message == nullptr ? 1 : 0;
}

} // namespace

int ini_scan_line(IniScan* scan, int kind, IniSpan raw) { return ini_hand(scan, ini_event(kind, scan->line, 1, raw)); }

int ini_scan_header(IniScan* scan, IniSpan name, IniSpan raw)
{
    // The name is copied because entries on later lines still need it; resetting only the length
    // reuses the buffer.
    scan->section.length = 0;
    if (!ini_text_append(&scan->section, name.text, name.length)) {
        return INI_REASON_NO_MEMORY;
    }
    scan->headed = true;
    IniScanEvent event = ini_event(INI_SCAN_SECTION, scan->line, 1, raw);
    ini_event_section(scan, &event);
    return ini_hand(scan, event);
}

// With `waits` a later line may still continue the value, so the entry is only recorded here and
// ini_scan_close hands it over. A bare key has no value to continue and goes out at once.
int ini_scan_entry(IniScan* scan, IniSpan key, IniSpan value, std::size_t lineStart, std::size_t lineEnd, bool waits,
                   bool bare)
{
    IniSpan line{ini_lines_at(scan->reader, lineStart), lineEnd - lineStart};
    if (!waits || bare) {
        IniScanEvent event = ini_event(INI_SCAN_ENTRY, scan->line, 1, line);
        ini_event_section(scan, &event);
        event.key = key.text;
        event.keyLength = key.length;
        event.value = value.text;
        event.valueLength = value.length;
        // Tells a key alone on its line from "key=" with an empty value.
        event.hasValue = bare ? 0 : 1;
        return ini_hand(scan, event);
    }
    // Its bytes stay in the window until its event is handed over.
    scan->open = true;
    scan->entryLine = scan->line;
    scan->entryLines = 1;
    scan->rawStart = lineStart;
    scan->rawEnd = lineEnd;
    scan->keyStart = ini_offset_in(lineStart, line, key.text);
    scan->keyLength = key.length;
    scan->valueStart = ini_offset_in(lineStart, line, value.text);
    scan->valueLength = value.length;
    scan->joined = false;
    scan->reader->keep = lineStart;
    return 0;
}

// Expects an open entry. The first continuation copies the value out of the window, then each adds
// LF and its text: "a" continued by "b" becomes "a\nb", length 3.
int ini_scan_continue(IniScan* scan, IniSpan text, std::size_t lineEnd)
{
    if (!scan->joined) {
        scan->value.length = 0;
        if (!ini_text_append(&scan->value, ini_lines_at(scan->reader, scan->valueStart), scan->valueLength)) {
            return INI_REASON_NO_MEMORY;
        }
        scan->joined = true;
    }
    if (!ini_text_append(&scan->value, "\n", 1) || !ini_text_append(&scan->value, text.text, text.length)) {
        return INI_REASON_NO_MEMORY;
    }
    scan->rawEnd = lineEnd;
    scan->entryLines = scan->line - scan->entryLine + 1;
    return 0;
}

// Hands over a line read while the entry was still open. Numbering starts where ini_scan_close set
// `pendingLine`, so the entry must be closed first and the lines given in file order.
int ini_scan_pending(IniScan* scan, int kind, IniSpan raw)
{
    return ini_hand(scan, ini_event(kind, scan->pendingLine++, 1, raw));
}

// Does nothing when no entry is open. The state is cleared before the handler runs, so an entry is
// handed over once even if the handler stops the scan.
int ini_scan_close(IniScan* scan)
{
    if (!scan->open) {
        return 0;
    }
    scan->open = false;
    // Lifts the hold on the window. The pointers taken below stay good for the handler, as no line
    // is read before it returns.
    scan->reader->keep = SIZE_MAX;
    scan->pendingLine = scan->entryLine + scan->entryLines;
    const IniLineReader* reader = scan->reader;
    IniScanEvent event = ini_event(INI_SCAN_ENTRY, scan->entryLine, scan->entryLines,
                                   IniSpan{ini_lines_at(reader, scan->rawStart), scan->rawEnd - scan->rawStart});
    ini_event_section(scan, &event);
    event.key = ini_lines_at(reader, scan->keyStart);
    event.keyLength = scan->keyLength;
    event.value = scan->joined ? scan->value.text : ini_lines_at(reader, scan->valueStart);
    event.valueLength = scan->joined ? scan->value.length : scan->valueLength;
    event.hasValue = 1;
    return ini_hand(scan, event);
}

int ini_scan_buffer(const char* data, size_t size, unsigned options, IniScanHandler handler, void* user,
                    IniScanError* error)
{
    // Null data is accepted with size 0, as an empty input.
    if ((data == nullptr && size > 0) || handler == nullptr) {
        ini_report(error, INI_REASON_NULL_TEXT, 0, 0);
        return 0;
    }
    // The reader is large for a stack; it lives for this one scan.
    IniLineReader reader;
    ini_lines_from_buffer(&reader, data, size);
    return ini_scan_reader(&reader, options, handler, user, error);
}

int ini_scan_file(const char* fileName, unsigned options, IniScanHandler handler, void* user, IniScanError* error)
{
    if (fileName == nullptr || handler == nullptr) {
        ini_report(error, INI_REASON_NULL_TEXT, 0, 0);
        return 0;
    }
    int fd = -1;
    IniSystemResult opened = ini_file_open_read(fileName, &fd);
    if (opened.reason != INI_REASON_NONE) {
        ini_report(error, opened.reason, 0, opened.systemError);
        return 0;
    }
    IniLineReader reader;
    int scanned = 0;
    if (ini_lines_from_file_window(&reader, fd, INI_SCAN_WINDOW)) {
        scanned = ini_scan_reader(&reader, options, handler, user, error);
    } else {
        ini_report(error, INI_REASON_NO_MEMORY, 0, 0);
    }
    // Only now, since events point into the window during the scan. This and the close also run
    // after a failed scan or a window that could not be set up.
    std::free(ini_lines_take_window(&reader));
    ini_file_close(fd);
    return scanned;
}
