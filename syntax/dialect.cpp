// SPDX-License-Identifier: MIT
// Reading the common dialect: the INI_READ_ options, each a rule of the
// strict format relaxed, and every record's place in the file remembered so
// that the writer can give the file back as it was. Contract: the options
// in <inifile/inifile.h>.
#include <cstdlib>
#include <cstring>

#include "syntax/dialect.h"
#include "syntax/split.h"
#include "store/store.h"
#include "platform/platform.h"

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

// The state of one parse with options.
struct IniDialect {
    IniStoreRecord* store;
    unsigned options;
    IniSection* section;     // the section of the last header, or null
    IniEntry* entry;         // the last assignment while lines may continue it, or null
    std::size_t entryIndent; // its indentation
    // Where the blank and indented comment lines since that entry's last
    // line begin: they belong to its value if a deeper line follows them,
    // else to the block of the next record. The file's length while none.
    std::size_t pending;
    std::size_t blockStart;  // where the lines since the last header or assignment begin
    IniCommentBlock comment; // the comment lines among them
    bool commentFull;        // a comment line did not fit and the block is kept whole
    // With INI_READ_LONG_TEXTS, the whole block once it outgrows a field.
    char* whole;
    std::size_t wholeLength; // 0 while the block fits its field
    std::size_t wholeRoom;
};

bool ini_has(const IniDialect& d, unsigned option) { return (d.options & option) != 0; }

// Adds a comment line to the block: 0, or INI_REASON_COMMENT_TOO_LONG when
// it does not fit a field and long comments are not kept (or the memory
// error's reason).
// Appends a comment line to the whole block, which begins as the lines
// gathered in the field; false with the memory error.
bool ini_add_whole_line(IniDialect* d, IniSpan line)
{
    IniSpan before =
        d->wholeLength > 0 ? IniSpan{d->whole, d->wholeLength} : IniSpan{d->comment.text, d->comment.length};
    std::size_t length = before.length + (before.length > 0 ? 1 : 0) + line.length;
    if (length + 1 > d->wholeRoom) {
        // Doubled: a long block is copied a few times, not at each line.
        std::size_t room = (length + 1) * 2;
        char* larger = static_cast<char*>(std::malloc(room));
        if (larger == nullptr) {
            ini_fail(&d->store->error, INI_ERROR_NO_MEMORY, INI_REASON_NO_MEMORY, 0);
            return false;
        }
        std::memcpy(larger, before.text, before.length);
        std::free(d->whole);
        d->whole = larger;
        d->wholeRoom = room;
    } else if (d->wholeLength == 0) {
        std::memcpy(d->whole, before.text, before.length);
    }
    if (before.length > 0) {
        d->whole[before.length] = '\n';
    }
    std::memcpy(d->whole + length - line.length, line.text, line.length);
    d->wholeLength = length;
    return true;
}

int ini_add_comment_line(IniDialect* d, IniSpan line)
{
    if (ini_has(*d, INI_READ_LONG_TEXTS)) {
        if (d->wholeLength == 0 && ini_append_comment(&d->comment, line)) {
            return 0;
        }
        return ini_add_whole_line(d, line) ? 0 : INI_REASON_NO_MEMORY;
    }
    if (d->commentFull || !ini_append_comment(&d->comment, line)) {
        // The field keeps the lines that fit whole; the file keeps them all.
        d->commentFull = true;
        return ini_has(*d, INI_READ_LONG_COMMENTS) ? 0 : INI_REASON_COMMENT_TOO_LONG;
    }
    return 0;
}

// The block gathered so far, as the layout of the record that ends it.
IniSpan ini_take_block(IniDialect* d, IniLayout* layout, std::size_t lineStart, std::size_t lineEnd)
{
    layout->blockStart = ini_offset(d->blockStart);
    layout->blockLength = ini_offset(lineStart - d->blockStart);
    layout->lineStart = ini_offset(lineStart);
    layout->lineLength = ini_offset(lineEnd - lineStart);
    IniSpan comment = ini_take_comment(&d->comment);
    if (d->wholeLength > 0) {
        comment = IniSpan{d->whole, d->wholeLength};
        d->wholeLength = 0;
    }
    d->blockStart = lineEnd;
    d->commentFull = false;
    return comment;
}

// Appends a continuation line to the last entry's value.
int ini_continue_value(IniDialect* d, IniSpan text, std::size_t lineEnd)
{
    IniEntry* entry = d->entry;
    IniLayout* layout = ini_record_of(entry)->layout;
    if (ini_has(*d, INI_READ_LONG_TEXTS)) {
        if (!ini_append_to_value(d->store, entry, text)) {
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
    d->blockStart = lineEnd;
    return 0;
}

// Settles the pending lines that end before `end`: into the value, a
// blank line as an empty line of it and a comment line as no part of it,
// or, `continued` false, into the block of the next record.
int ini_settle_pending(IniDialect* d, std::size_t end, bool continued)
{
    if (d->pending >= end) {
        return 0;
    }
    IniLineReader reader;
    ini_lines_from_buffer(&reader, d->store->layout->text + d->pending, end - d->pending);
    reader.anyLength = ini_has(*d, INI_READ_LONG_TEXTS);
    d->pending = d->store->layout->textLength;
    IniSpan line{nullptr, 0};
    while (ini_read_line(&reader, &line) == INI_LINE_READ) {
        std::size_t indent = ini_leading_blanks(line);
        if (indent < line.length && !continued) {
            if (int broken = ini_add_comment_line(d, IniSpan{line.text + indent, line.length - indent})) {
                return broken;
            }
        }
        if (indent == line.length && continued) {
            if (int broken = ini_continue_value(d, IniSpan{"", 0}, end)) {
                return broken;
            }
        }
    }
    return 0;
}

// Handles one line, at `lineStart` in the file and ending (its line end
// included) at `lineEnd`; 0, or the INI_REASON_ of the rule it breaks.
int ini_dialect_line(IniDialect* d, IniSpan line, std::size_t lineStart, std::size_t lineEnd)
{
    IniLine parts;
    int reason = ini_split_line(line, d->options, &parts);
    bool open = d->entry != nullptr && ini_has(*d, INI_READ_CONTINUATION);
    if (parts.kind == INI_KIND_BLANK || (parts.kind == INI_KIND_COMMENT && open && parts.lead > 0)) {
        // Blank and indented comment lines wait for the line after them.
        if (reason == 0 && open && d->pending > lineStart) {
            d->pending = lineStart;
        }
        return reason;
    }
    // A deeper line continues the value, whatever it holds.
    bool continues = open && parts.kind != INI_KIND_COMMENT && parts.lead > d->entryIndent;
    if (int broken = ini_settle_pending(d, lineStart, continues)) {
        return broken;
    }
    if (continues) {
        IniSpan text{line.text + parts.lead, line.length - parts.lead};
        if (ini_has(*d, INI_READ_INLINE_COMMENTS)) {
            text = ini_before_inline_comment(text);
        }
        return ini_continue_value(d, text, lineEnd);
    }
    d->entry = nullptr;
    if (reason != 0) {
        return reason;
    }
    if (parts.kind == INI_KIND_COMMENT) {
        return ini_add_comment_line(d, parts.content);
    }
    if (parts.kind == INI_KIND_HEADER) {
        IniSpan name = parts.name;
        if (!ini_span_fits(name) && !ini_has(*d, INI_READ_LONG_TEXTS)) {
            return INI_REASON_TEXT_TOO_LONG;
        }
        if (name.length == 0 && ini_has(*d, INI_READ_GLOBAL_KEYS)) {
            // The section of that name is the global keys', which has no header.
            return INI_REASON_NO_SECTION;
        }
        IniLayout placed{};
        IniSpan comment = ini_take_block(d, &placed, lineStart, lineEnd);
        // A repeated header heads another block of the section, which keeps
        // the comment of its first; the lines above it stay in the file.
        d->section = ini_lookup_section(d->store, name);
        if (d->section == nullptr) {
            d->section = ini_put_section(d->store, name, comment);
        }
        if (d->section == nullptr || !ini_add_header(d->store->layout, ini_record_of(d->section)->layout,
                                                     IniHeader{d->section, placed.blockStart, placed.blockLength,
                                                               placed.lineStart, placed.lineLength})) {
            return INI_REASON_NO_MEMORY;
        }
        return 0;
    }
    if (d->section == nullptr && ini_has(*d, INI_READ_GLOBAL_KEYS) && d->store->store.firstSection == nullptr) {
        // It stands under no header line: its block and line are empty.
        d->section = ini_put_section(d->store, IniSpan{"", 0}, IniSpan{"", 0});
        std::uint32_t at = ini_offset(d->blockStart);
        if (d->section == nullptr ||
            !ini_add_header(d->store->layout, ini_record_of(d->section)->layout, IniHeader{d->section, at, 0, at, 0})) {
            return INI_REASON_NO_MEMORY;
        }
    }
    if (d->section == nullptr || (d->section->name[0] == '\0' && d->section != d->store->store.firstSection)) {
        return INI_REASON_NO_SECTION;
    }
    const IniFileLayout* file = d->store->layout;
    if (d->section->name[0] == '\0' && file->headers[file->headerCount - 1].lineLength != 0) {
        return INI_REASON_NO_SECTION; // under a header "[]"
    }
    IniSpan key = parts.name;
    IniSpan value = parts.value;
    if (!ini_span_fits(key) && !ini_has(*d, INI_READ_LONG_TEXTS)) {
        return INI_REASON_TEXT_TOO_LONG;
    }
    IniLayout placed{};
    IniSpan comment = ini_take_block(d, &placed, lineStart, lineEnd);
    // Every assignment is an entry of its own, a repeated key too.
    IniEntry* entry = ini_append_entry(d->store, d->section, key, value, comment, true);
    if (entry == nullptr) {
        return INI_REASON_NO_MEMORY;
    }
    IniLayout* layout = ini_record_of(entry)->layout;
    layout->blockStart = placed.blockStart;
    layout->blockLength = placed.blockLength;
    layout->lineStart = placed.lineStart;
    layout->lineLength = placed.lineLength;
    layout->header = file->headerCount - 1;
    // Lines indented deeper continue it.
    d->entry = entry;
    d->entryIndent = parts.lead;
    return 0;
}

} // namespace

IniParseResult ini_parse_dialect(IniStoreRecord* store)
{
    IniFileLayout* file = store->layout;
    IniDialect d;
    d.store = store;
    d.options = store->options;
    d.section = nullptr;
    d.entry = nullptr;
    d.entryIndent = 0;
    d.pending = file->textLength;
    d.comment.length = 0;
    d.comment.text[0] = '\0';
    d.commentFull = false;
    d.whole = nullptr;
    d.wholeLength = 0;
    d.wholeRoom = 0;
    // The whole block's buffer goes with the parse, however it ends.
    struct IniWholeBlock {
        IniDialect* d;
        ~IniWholeBlock() { std::free(d->whole); }
    } wholeBlock{&d};

    std::size_t start = 0;
    file->byteOrderMark = false;
    if ((d.options & INI_READ_BOM) != 0 && file->textLength >= 3 &&
        std::memcmp(file->text, INI_BYTE_ORDER_MARK, 3) == 0) {
        file->byteOrderMark = true;
        start = 3;
    }
    d.blockStart = start;
    // Lines written anew end as the file's first line ends.
    const char* lf = static_cast<const char*>(std::memchr(file->text, '\n', file->textLength));
    file->lineEndLf = lf == nullptr || lf == file->text || lf[-1] != '\r';

    IniLineReader reader;
    ini_lines_from_buffer(&reader, file->text + start, file->textLength - start);
    reader.anyLength = (d.options & INI_READ_LONG_TEXTS) != 0;
    long long lineNumber = 0;
    IniParseResult result = ini_each_line(&reader, &lineNumber, [&d, &reader, file, start](IniSpan line) {
        std::size_t lineStart = static_cast<std::size_t>(line.text - file->text);
        return ini_dialect_line(&d, line, lineStart, start + reader.next);
    });
    if (result.message != nullptr) {
        return result;
    }
    if (int broken = ini_settle_pending(&d, file->textLength, false)) {
        return ini_line_failed(broken, lineNumber);
    }
    // The closing block runs to the end of the file: a 0x1A and all after it
    // are written back too.
    IniLayout closing{};
    IniSpan firstLines{d.comment.text, d.comment.length};
    IniSpan comment = ini_take_block(&d, &closing, file->textLength, file->textLength);
    // The closing comment's field holds the first lines that fit, as with
    // INI_READ_LONG_COMMENTS: the file keeps them all.
    ini_store_comment(store->store.closingComment, comment.length > INI_TEXT_MAX ? firstLines : comment);
    file->closing = closing;
    file->changed = false;
    return {nullptr, INI_REASON_NONE, 0, 0, true};
}
