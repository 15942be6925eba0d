// SPDX-License-Identifier: MIT
// The one parse: classifying the lines of a file and handing its sections
// and entries to the store, by the strict rules (options 0) or by INI_READ_
// options, each a rule of the strict format relaxed. With options every
// record's place in the file goes to its writer's layout, so that the
// writer can give the file back as it was. Contract: the options in
// <inifile/inifile.h>.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "syntax/reader.h"
#include "syntax/scan.h"
#include "syntax/split.h"
#include "platform/platform.h"
#include "store/store.h"

bool ini_append_comment(IniCommentBlock* block, IniSpan line)
{
    std::size_t joint = block->length > 0 ? 1 : 0;
    if (block->length + joint + line.length > INI_TEXT_MAX) {
        return false;
    }
    if (joint != 0) {
        block->text[block->length++] = '\n';
    }
    std::memcpy(block->text + block->length, line.text, line.length);
    block->length += line.length;
    block->text[block->length] = '\0';
    return true;
}

IniSpan ini_take_comment(IniCommentBlock* block)
{
    IniSpan comment{block->text, block->length};
    block->length = 0;
    return comment;
}

namespace {

const char INI_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

std::size_t ini_leading_blanks(IniSpan text)
{
    std::size_t n = 0;
    while (n < text.length && ini_is_blank(text.text[n])) {
        ++n;
    }
    return n;
}

std::uint32_t ini_offset(std::size_t at) { return static_cast<std::uint32_t>(at); }

// Who takes what the parse finds: a store by the strict rules, a store read
// with options and its writer's layout, or a scan's handler, which reads by
// options too and keeps nothing.
enum IniSink { INI_TO_STRICT_STORE, INI_TO_LAYOUT, INI_TO_SCAN };

// The state of one parse. The strict parse uses the first five alone.
struct IniParse {
    IniStoreRecord* store; // null for a scan
    unsigned options;
    IniSection* section;     // the section of the last header, or null
    bool keep;               // the entries of `section` take records (ini_keeps_entries)
    IniCommentBlock comment; // the comment lines since the last header or assignment
    IniEntry* entry;         // the last assignment while lines may continue it, or null
    std::size_t entryIndent; // its indentation
    // The last assignment stood in a section whose entries the load does not
    // keep: lines that continue it are read and checked as if it were kept,
    // and kept nowhere. Its value's length so far.
    bool skipped;
    std::size_t skippedLength;
    // Where the blank and comment lines since that entry's last
    // line begin: they belong to its value if a deeper line follows them,
    // else to the block of the next record. SIZE_MAX while none.
    std::size_t pending;
    // The first of them: its length without its line end, and where it ends.
    std::size_t pendingLength;
    std::size_t pendingEnd;
    std::size_t blockStart; // where the lines since the last header or assignment begin
    bool commentFull;       // a comment line did not fit and the block is kept whole
    // With INI_READ_LONG_TEXTS, the whole block once it outgrows a field.
    char* whole;
    std::size_t wholeLength; // 0 while the block fits its field
    std::size_t wholeRoom;
    IniLineReader* reader; // the input, from which the pending lines are read again
    IniScan* scan;         // the scan's events, or null
    long long lineNumber;  // the line being parsed, 1 for the first (the layout's parse alone)
};

// The options a parse reads by: the strict parse's are 0, so that each test
// of one below is settled when it is compiled and the strict load does none
// of the work the options ask.
template <IniSink Sink>
bool ini_has(const IniParse& p, unsigned option)
{
    return Sink != INI_TO_STRICT_STORE && (p.options & option) != 0;
}

// Appends a comment line to the whole block, which begins as the lines
// gathered in the field; false with the memory error.
bool ini_add_whole_line(IniParse* p, IniSpan line)
{
    IniSpan before =
        p->wholeLength > 0 ? IniSpan{p->whole, p->wholeLength} : IniSpan{p->comment.text, p->comment.length};
    std::size_t length = before.length + (before.length > 0 ? 1 : 0) + line.length;
    if (p->whole == nullptr || length + 1 > p->wholeRoom) {
        // Doubled: a long block is copied a few times, not at each line.
        std::size_t room = (length + 1) * 2;
        char* larger = static_cast<char*>(std::malloc(room));
        if (larger == nullptr) {
            ini_fail(&p->store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
            return false;
        }
        std::memcpy(larger, before.text, before.length);
        std::free(p->whole);
        p->whole = larger;
        p->wholeRoom = room;
    } else if (p->wholeLength == 0) {
        std::memcpy(p->whole, before.text, before.length);
    }
    if (before.length > 0) {
        p->whole[before.length] = '\n';
    }
    std::memcpy(p->whole + length - line.length, line.text, line.length);
    p->wholeLength = length;
    return true;
}

// Adds a comment line to the block: 0, or INI_REASON_COMMENT_TOO_LONG when
// it does not fit a field and long comments are not kept (or the memory
// error's reason).
template <IniSink Sink>
int ini_add_comment_line(IniParse* p, IniSpan line)
{
    // A line of its marker alone shows no blank either way.
    if (Sink == INI_TO_LAYOUT && line.length > 1) {
        char* mark = p->store->layout->commentMark;
        mark[0] = line.text[0];
        mark[1] = ini_is_blank(line.text[1]) ? line.text[1] : '\0';
        mark[2] = '\0';
    }
    if (ini_has<Sink>(*p, INI_READ_LONG_TEXTS)) {
        if (Sink == INI_TO_SCAN) {
            return 0; // a block of any length breaks no rule, and a scan keeps none
        }
        if (p->wholeLength == 0 && ini_append_comment(&p->comment, line)) {
            return 0;
        }
        return ini_add_whole_line(p, line) ? 0 : INI_REASON_NO_MEMORY;
    }
    if ((Sink != INI_TO_STRICT_STORE && p->commentFull) || !ini_append_comment(&p->comment, line)) {
        // The field keeps the lines that fit whole; the file keeps them all.
        p->commentFull = true;
        return ini_has<Sink>(*p, INI_READ_LONG_COMMENTS) ? 0 : INI_REASON_COMMENT_TOO_LONG;
    }
    return 0;
}

// The block gathered so far, as the comment of the record that ends it,
// and, with options, as its place in `*layout`.
template <IniSink Sink>
IniSpan ini_take_block(IniParse* p, IniPlace* layout, std::size_t lineStart, std::size_t lineEnd)
{
    IniSpan comment = ini_take_comment(&p->comment);
    if (Sink == INI_TO_STRICT_STORE) {
        return comment;
    }
    layout->blockStart = ini_offset(p->blockStart);
    layout->blockLength = ini_offset(lineStart - p->blockStart);
    layout->lineStart = ini_offset(lineStart);
    layout->lineLength = ini_offset(lineEnd - lineStart);
    if (p->wholeLength > 0) {
        comment = IniSpan{p->whole, p->wholeLength};
        p->wholeLength = 0;
    }
    p->blockStart = lineEnd;
    p->commentFull = false;
    return comment;
}

// Appends a continuation line to the last entry's value.
int ini_continue_value(IniParse* p, IniSpan text, std::size_t lineEnd)
{
    if (p->skipped) {
        if ((p->options & INI_READ_LONG_TEXTS) == 0 && p->skippedLength + 1 + text.length > INI_TEXT_MAX) {
            return INI_REASON_TEXT_TOO_LONG;
        }
        p->skippedLength += 1 + text.length;
        p->blockStart = lineEnd;
        return p->scan != nullptr ? ini_scan_continue(p->scan, text, lineEnd) : 0;
    }
    IniEntry* entry = p->entry;
    IniPlace* layout = &ini_record_of(entry)->layout->place;
    if ((p->options & INI_READ_LONG_TEXTS) != 0) {
        if (!ini_append_to_value(p->store, entry, text)) {
            return INI_REASON_NO_MEMORY;
        }
    } else {
        std::size_t length = std::strlen(entry->value);
        if (length + 1 + text.length > INI_TEXT_MAX) {
            return INI_REASON_TEXT_TOO_LONG;
        }
        entry->value[length] = '\n';
        std::memcpy(entry->value + length + 1, text.text, text.length);
        entry->value[length + 1 + text.length] = '\0';
    }
    layout->lineLength = ini_offset(lineEnd - layout->lineStart);
    p->blockStart = lineEnd;
    return 0;
}

// Settles the pending lines that end before `end`: into the value, a
// blank line as an empty line of it and a comment line as no part of it,
// or, `continued` false, into the block of the next record (for a scan,
// after the entry's event, each an event of its own).
template <IniSink Sink>
int ini_settle_pending(IniParse* p, std::size_t end, bool continued)
{
    if (p->pending >= end) {
        return 0;
    }
    if (Sink == INI_TO_SCAN && !continued) {
        if (int stopped = ini_scan_close(p->scan)) {
            return stopped;
        }
    }
    if (Sink != INI_TO_SCAN && end == p->pendingEnd) {
        // One line, as nearly always: taken as the parse read it, not read again.
        IniSpan line{ini_lines_at(p->reader, p->pending), p->pendingLength};
        p->pending = SIZE_MAX;
        std::size_t indent = ini_leading_blanks(line);
        if (indent < line.length) {
            return continued ? 0 : ini_add_comment_line<Sink>(p, IniSpan{line.text + indent, line.length - indent});
        }
        return continued ? ini_continue_value(p, IniSpan{"", 0}, end) : 0;
    }
    IniLineReader reader;
    ini_lines_from_buffer(&reader, ini_lines_at(p->reader, p->pending), end - p->pending);
    reader.anyLength = (p->options & INI_READ_LONG_TEXTS) != 0;
    p->pending = SIZE_MAX;
    IniSpan line{nullptr, 0};
    while (ini_read_line(&reader, &line) == INI_LINE_READ) {
        std::size_t indent = ini_leading_blanks(line);
        if (indent < line.length && !continued) {
            if (int broken = ini_add_comment_line<Sink>(p, IniSpan{line.text + indent, line.length - indent})) {
                return broken;
            }
        }
        if (Sink == INI_TO_SCAN && !continued) {
            IniSpan raw{line.text, static_cast<std::size_t>(reader.bytes + reader.next - line.text)};
            if (int stopped =
                    ini_scan_pending(p->scan, indent < line.length ? INI_SCAN_COMMENT : INI_SCAN_BLANK, raw)) {
                return stopped;
            }
        }
        if (indent == line.length && continued) {
            if (int broken = ini_continue_value(p, IniSpan{"", 0}, end)) {
                return broken;
            }
        }
    }
    return 0;
}

// The lines that may continue a value, with INI_READ_CONTINUATION: a line
// deeper than the last assignment continues it, whatever it holds; blank
// and comment lines, indented or not, wait for the line after them. True
// when the line was so taken, with `*reason` 0 or the rule it breaks.
template <IniSink Sink>
bool ini_take_continued(IniParse* p, IniSpan line, const IniLine& parts, std::size_t lineStart, std::size_t lineEnd,
                        int* reason)
{
    bool open = (p->entry != nullptr || p->skipped) && (p->options & INI_READ_CONTINUATION) != 0;
    if (parts.kind == INI_KIND_BLANK || (parts.kind == INI_KIND_COMMENT && open)) {
        if (*reason == 0 && open && p->pending > lineStart) {
            p->pending = lineStart;
            p->pendingLength = line.length;
            p->pendingEnd = lineEnd;
        }
        if (Sink == INI_TO_SCAN && *reason == 0 && !open) {
            *reason = ini_scan_line(p->scan, INI_SCAN_BLANK, IniSpan{line.text, lineEnd - lineStart});
        }
        return true;
    }
    bool continues = open && parts.kind != INI_KIND_COMMENT && parts.lead > p->entryIndent;
    // Nearly every line has nothing pending, so that is asked here, not by
    // a call.
    if (int broken = p->pending < lineStart ? ini_settle_pending<Sink>(p, lineStart, continues) : 0) {
        *reason = broken;
        return true;
    }
    if (continues) {
        IniSpan text{line.text + parts.lead, line.length - parts.lead};
        if ((p->options & INI_READ_INLINE_COMMENTS) != 0) {
            text = ini_before_inline_comment(text);
        }
        *reason = ini_continue_value(p, text, lineEnd);
        return true;
    }
    p->entry = nullptr;
    p->skipped = false;
    if (Sink == INI_TO_SCAN) {
        if (int stopped = ini_scan_close(p->scan)) {
            *reason = stopped;
            return true;
        }
    }
    return false;
}

// A header: its section, found or added, and with options the header among
// the file's. The strict reader's lines, and so their names, fit a field.
template <IniSink Sink>
int ini_parse_header(IniParse* p, IniSpan line, IniSpan name, std::size_t lineStart, std::size_t lineEnd)
{
    constexpr bool Layout = Sink == INI_TO_LAYOUT;
    if (Sink != INI_TO_STRICT_STORE && !ini_span_fits(name) && !ini_has<Sink>(*p, INI_READ_LONG_TEXTS)) {
        return INI_REASON_TEXT_TOO_LONG;
    }
    if (name.length == 0 && ini_has<Sink>(*p, INI_READ_GLOBAL_KEYS)) {
        // The section of that name is the global keys', which has no header.
        return INI_REASON_NO_SECTION;
    }
    IniPlace placed{};
    IniSpan comment = ini_take_block<Sink>(p, &placed, lineStart, lineEnd);
    if (Sink == INI_TO_SCAN) {
        return ini_scan_header(p->scan, name, IniSpan{line.text, lineEnd - lineStart});
    }
    // The strict format merges a repeated header into its section, whose
    // comment it replaces. With options it heads another block of the
    // section, which keeps the comment of its first; the lines above it
    // stay in the file. With INI_READ_SECTION_BLOCKS it opens a section of its own.
    bool blocks = Layout && ini_has<Sink>(*p, INI_READ_SECTION_BLOCKS);
    IniSection* section = Layout && !blocks ? ini_lookup_section(p->store, name) : nullptr;
    if (blocks) {
        section = ini_put_new_section(p->store, name, comment);
    } else if (section == nullptr) {
        section = ini_put_section(p->store, name, comment);
    }
    p->section = section;
    if (section == nullptr) {
        return INI_REASON_NO_MEMORY;
    }
    p->keep = ini_keeps_entries(p->store, section);
    if (Layout && !ini_add_header(p->store->layout, &ini_record_of(section)->layout->place,
                                  IniHeader{section, placed.blockStart, placed.blockLength, placed.lineStart,
                                            placed.lineLength, INI_NO_LEAD})) {
        return INI_REASON_NO_MEMORY;
    }
    return 0;
}

// 0 where an assignment may stand in the section of the last header: one
// with a name, or, with INI_READ_GLOBAL_KEYS, the global keys' section
// before any header (made here where it has yet to be); else
// INI_REASON_NO_SECTION, or the memory error's reason.
template <IniSink Sink>
int ini_check_section(IniParse* p)
{
    constexpr bool Layout = Sink == INI_TO_LAYOUT;
    if (Sink == INI_TO_SCAN) {
        // No header yet: the global keys' section, which has none; after
        // one, an empty name is a header "[]".
        if (!p->scan->headed) {
            return ini_has<Sink>(*p, INI_READ_GLOBAL_KEYS) ? 0 : INI_REASON_NO_SECTION;
        }
        return p->scan->section.length > 0 ? 0 : INI_REASON_NO_SECTION;
    }
    IniStoreRecord* store = p->store;
    if (ini_has<Sink>(*p, INI_READ_GLOBAL_KEYS) && p->section == nullptr && store->store.firstSection == nullptr) {
        // It stands under no header line: its block and line are empty.
        p->section = ini_put_section(store, IniSpan{"", 0}, IniSpan{"", 0});
        std::uint32_t at = ini_offset(p->blockStart);
        if (p->section == nullptr || !ini_add_header(store->layout, &ini_record_of(p->section)->layout->place,
                                                     IniHeader{p->section, at, 0, at, 0, INI_NO_LEAD})) {
            return INI_REASON_NO_MEMORY;
        }
        p->keep = ini_keeps_entries(store, p->section);
    }
    if (p->section == nullptr) {
        return INI_REASON_NO_SECTION;
    }
    if (p->section->name[0] != '\0') {
        return 0;
    }
    // An empty name: the global keys', or a header "[]".
    if (!Layout || p->section != store->store.firstSection) {
        return INI_REASON_NO_SECTION;
    }
    const IniFileLayout* file = store->layout;
    return file->headers[file->headerCount - 1].lineLength != 0 ? INI_REASON_NO_SECTION : 0;
}

// A record the store could not take fails the line too: a store that
// silently lacks a section or an entry of the file would lose it from the
// file at the next save.
template <IniSink Sink>
int ini_parse_assignment(IniParse* p, IniSpan line, const IniLine& parts, std::size_t lineStart, std::size_t lineEnd)
{
    constexpr bool Layout = Sink == INI_TO_LAYOUT;
    if (int broken = ini_check_section<Sink>(p)) {
        return broken;
    }
    IniSpan key = parts.name;
    IniSpan value = parts.value;
    if (Sink != INI_TO_STRICT_STORE && !ini_span_fits(key) && !ini_has<Sink>(*p, INI_READ_LONG_TEXTS)) {
        return INI_REASON_TEXT_TOO_LONG;
    }
    IniPlace placed = ini_place_none();
    IniSpan comment = ini_take_block<Sink>(p, &placed, lineStart, lineEnd);
    // A key alone (INI_READ_BARE_KEYS) has no value for a deeper line to continue.
    bool bare = Sink != INI_TO_STRICT_STORE && parts.separator == nullptr;
    if (Sink == INI_TO_SCAN) {
        // Its lines that continue it are read and checked as a skipped
        // entry's, and their text goes to its event.
        p->skipped = !bare;
        p->skippedLength = value.length;
        p->entryIndent = parts.lead;
        return ini_scan_entry(p->scan, key, value, lineStart, lineEnd, ini_has<Sink>(*p, INI_READ_CONTINUATION), bare);
    }
    if (Layout) {
        // Its parts for the writer from the line's start, taken before the
        // store's call, which the line's parts then need not outlive.
        auto at = [line](const char* part) { return ini_offset(static_cast<std::size_t>(part - line.text)); };
        placed.indent = at(parts.content.text);
        placed.keyEnd = key.length > 0 ? at(key.text + key.length) : placed.indent;
        // A key alone: its separator and empty value stand at the key's end.
        placed.separator = bare ? at(value.text) : at(parts.separator);
        placed.valueStart = at(value.text);
        placed.valueEnd = at(value.text + value.length);
        // A key alone has no separator for a new line to copy.
        if (!bare) {
            IniPlace& last = p->store->layout->lastAssignment;
            last = placed;
            last.lineStart = ini_offset(lineStart);
            last.lineLength = ini_offset(lineEnd - lineStart);
        }
    }
    if (!p->keep) {
        // Another section's, in a load of one (ini_store_load_section, _for_edit).
        p->skipped = Layout && !bare;
        p->skippedLength = value.length;
        p->entryIndent = parts.lead;
        if (Layout) {
            IniFileLayout* file = p->store->layout;
            file->headers[file->headerCount - 1].lastLead = bare ? INI_NO_LEAD : ini_offset(parts.lead);
        }
        return 0;
    }
    if (!Layout) {
        // The strict format holds a key once: the later value stands.
        return ini_put_entry(p->store, p->section, key, value, &comment) != nullptr ? 0 : INI_REASON_NO_MEMORY;
    }
    placed.header = p->store->layout->headerCount - 1;
    std::size_t lead = parts.lead;
    // Every assignment is an entry of its own, a repeated key too.
    IniEntry* entry = ini_append_entry(p->store, p->section, key, value, comment, true);
    if (entry == nullptr) {
        return INI_REASON_NO_MEMORY;
    }
    IniLayout* behind = ini_record_of(entry)->layout;
    behind->place = placed;
    behind->bare = bare;
    // Lines past 4 billion stand at the last, as an error's line stands at INT_MAX.
    behind->line = p->lineNumber > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(p->lineNumber);
    // Lines indented deeper continue it.
    p->entry = bare ? nullptr : entry;
    p->entryIndent = lead;
    return 0;
}

// Handles one line, at `lineStart` in the file and ending (its line end
// included) at `lineEnd` (both 0 for the strict parse, which keeps no
// layout); 0, or the INI_REASON_ of the rule it breaks.
// The strict parse is given the line's last "=" in `*equals`.
template <IniSink Sink>
int ini_parse_line(IniParse* p, IniSpan line, std::size_t lineStart, std::size_t lineEnd,
                   const char* const* equals = nullptr)
{
    IniLine parts;
    int reason = ini_split_line(line, Sink != INI_TO_STRICT_STORE ? p->options : 0, &parts, equals);
    if (Sink != INI_TO_STRICT_STORE && ini_take_continued<Sink>(p, line, parts, lineStart, lineEnd, &reason)) {
        return reason;
    }
    if (reason != 0) {
        return reason;
    }
    switch (parts.kind) {
    case INI_KIND_COMMENT: {
        int broken = ini_add_comment_line<Sink>(p, parts.content);
        if (Sink == INI_TO_SCAN && broken == 0) {
            return ini_scan_line(p->scan, INI_SCAN_COMMENT, IniSpan{line.text, lineEnd - lineStart});
        }
        return broken;
    }
    case INI_KIND_HEADER:
        return ini_parse_header<Sink>(p, line, parts.name, lineStart, lineEnd);
    default:
        return ini_parse_assignment<Sink>(p, line, parts, lineStart, lineEnd);
    }
}

IniParse ini_parse_start(IniStoreRecord* store, unsigned options, IniLineReader* reader)
{
    IniParse p;
    p.store = store;
    p.options = options;
    p.section = nullptr;
    p.keep = true;
    p.comment.length = 0;
    p.comment.text[0] = '\0';
    p.entry = nullptr;
    p.entryIndent = 0;
    p.skipped = false;
    p.skippedLength = 0;
    p.lineNumber = 0;
    p.pending = SIZE_MAX;
    p.pendingLength = 0;
    p.pendingEnd = SIZE_MAX;
    p.blockStart = 0;
    p.commentFull = false;
    p.whole = nullptr;
    p.wholeLength = 0;
    p.wholeRoom = 0;
    p.reader = reader;
    p.scan = nullptr;
    return p;
}

} // namespace

IniParseResult ini_line_failed(int reason, long long lineNumber)
{
    int at = lineNumber > INT_MAX ? INT_MAX : static_cast<int>(lineNumber);
    const char* message = reason == INI_REASON_NO_MEMORY ? INI_ERROR_NO_MEMORY : INI_ERROR_PARSE;
    return {message, reason, 0, at, true};
}

IniParseResult ini_parse_lines(IniStoreRecord* store, IniLineReader* reader)
{
    IniParse parse = ini_parse_start(store, 0, reader);
    long long lines = 0;
    ini_store_begin_input(store, reader);
    IniParseResult result = ini_each_line<true>(reader, &lines, [&parse](IniSpan line, const char* equals) {
        return ini_parse_line<INI_TO_STRICT_STORE>(&parse, line, 0, 0, &equals);
    });
    ini_store_end_input(store);
    if (result.message != nullptr) {
        return result;
    }
    ini_store_comment(store->store.closingComment, ini_take_comment(&parse.comment));
    return {nullptr, INI_REASON_NONE, 0, 0, true};
}

IniParseResult ini_parse_path(IniStoreRecord* store, const char* fileName)
{
    int fd = -1;
    IniSystemResult opened = ini_file_open_read(fileName, &fd);
    if (opened.reason != INI_REASON_NONE) {
        return {INI_ERROR_OPEN, opened.reason, opened.systemError, 0, false};
    }
    // The reader is large for a stack; it lives for this one parse.
    IniLineReader reader;
    ini_lines_from_file(&reader, fd);
    reader.size = ini_file_size(fd);
    IniParseResult result = ini_parse_lines(store, &reader);
    ini_file_close(fd);
    return result;
}

IniParseResult ini_parse_with_layout(IniStoreRecord* store, IniLineReader* reader)
{
    IniFileLayout* file = store->layout;
    IniParse p = ini_parse_start(store, store->options, reader);
    // The whole block's buffer goes with the parse, however it ends.
    struct IniWholeBlock {
        IniParse* p;
        ~IniWholeBlock() { std::free(p->whole); }
    } wholeBlock{&p};

    if ((p.options & INI_READ_BOM) != 0) {
        ini_lines_skip_prefix(reader, INI_BYTE_ORDER_MARK, 3);
    }
    file->byteOrderMark = ini_lines_read(reader) > 0;
    p.blockStart = ini_lines_read(reader);
    reader->anyLength = (p.options & INI_READ_LONG_TEXTS) != 0;
    long long lineNumber = 0;
    ini_store_begin_input(store, reader);
    IniParseResult result = ini_each_line(reader, &lineNumber, [&p, reader](IniSpan line) {
        ++p.lineNumber;
        std::size_t lineStart = reader->passed + static_cast<std::size_t>(line.text - reader->bytes);
        return ini_parse_line<INI_TO_LAYOUT>(&p, line, lineStart, ini_lines_read(reader));
    });
    ini_store_end_input(store);
    if (result.message == nullptr) {
        if (int broken = ini_settle_pending<INI_TO_LAYOUT>(&p, ini_lines_read(reader), false)) {
            result = ini_line_failed(broken, lineNumber);
        }
    }
    // A file read as it is parsed: its copy is the window, with the bytes
    // after a 0x1A, which the closing block writes back too.
    if (reader->window != nullptr) {
        if (result.message == nullptr && !ini_lines_read_rest(reader)) {
            result = {INI_ERROR_OPEN, reader->readReason, reader->readError, 0, true};
        }
        file->textLength = reader->held;
        file->text = ini_lines_take_window(reader);
    }
    // Lines written anew end as the file's first line ends.
    const char* lf = static_cast<const char*>(std::memchr(file->text, '\n', file->textLength));
    file->lineEndLf = lf == nullptr || lf == file->text || lf[-1] != '\r';
    if (result.message != nullptr) {
        return result;
    }
    IniPlace closing{};
    IniSpan firstLines{p.comment.text, p.comment.length};
    IniSpan comment = ini_take_block<INI_TO_LAYOUT>(&p, &closing, file->textLength, file->textLength);
    // The closing comment's field holds the first lines that fit, as with
    // INI_READ_LONG_COMMENTS: the file keeps them all.
    ini_store_comment(store->store.closingComment, comment.length > INI_TEXT_MAX ? firstLines : comment);
    file->closing = closing;
    file->changed = false;
    return {nullptr, INI_REASON_NONE, 0, 0, true};
}

IniParseResult ini_parse_scan(IniScan* scan, IniLineReader* reader, unsigned options)
{
    IniParse p = ini_parse_start(nullptr, options, reader);
    p.scan = scan;
    if ((options & INI_READ_BOM) != 0) {
        ini_lines_skip_prefix(reader, INI_BYTE_ORDER_MARK, 3);
    }
    p.blockStart = ini_lines_read(reader);
    reader->anyLength = (options & INI_READ_LONG_TEXTS) != 0;
    long long lineNumber = 0;
    std::size_t delivered = ini_lines_read(reader); // where the lines taken end
    IniParseResult result = ini_each_line(reader, &lineNumber, [&p, reader, scan, &delivered](IniSpan line) {
        ++scan->line;
        std::size_t lineStart = reader->passed + static_cast<std::size_t>(line.text - reader->bytes);
        int broken = ini_parse_line<INI_TO_SCAN>(&p, line, lineStart, ini_lines_read(reader));
        delivered = broken == 0 ? ini_lines_read(reader) : delivered;
        return broken;
    });
    if (result.message != nullptr) {
        // The lines before the failing one are handed over, as a load keeps
        // them: the assignment they continue, then those that wait.
        if (result.reason != INI_REASON_STOPPED && ini_settle_pending<INI_TO_SCAN>(&p, delivered, false) == 0) {
            ini_scan_close(scan);
        }
        return result;
    }
    int broken = ini_settle_pending<INI_TO_SCAN>(&p, ini_lines_read(reader), false);
    if (broken == 0) {
        broken = ini_scan_close(scan);
    }
    return broken != 0 ? ini_line_failed(broken, lineNumber) : IniParseResult{nullptr, INI_REASON_NONE, 0, 0, true};
}
