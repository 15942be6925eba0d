// SPDX-License-Identifier: MIT
// Writing a store read with options back in its file's layout: each record
// unchanged since as the file had it, byte for byte, each other one anew in
// the layout of its neighbours, from the places and parts the parse kept in
// the writer's own part (syntax/layout.h). Contract: the options in
// <inifile/inifile.h>.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "syntax/layout.h"
#include "syntax/rules.h"
#include "syntax/split.h"
#include "platform/platform.h"
#include "store/records.h"

namespace {

bool ini_has(unsigned options, unsigned option) { return (options & option) != 0; }

// Where the parts of an assignment line stand in its first physical line,
// as the options read it: its indentation, the blanks between the key and
// its separator, those after it, the value, and what follows the value.
struct IniLineParts {
    std::size_t indent;    // end of the indentation
    std::size_t keyEnd;    // end of the key, its blanks not counted
    std::size_t separator; // the "=" or ":"
    std::size_t valueStart;
    std::size_t valueEnd; // end of the value, its blanks not counted
};

// The length of a line without its line end, LF or CR LF; a CR before
// that is part of the line.
std::size_t ini_without_line_end(const char* line, std::size_t length)
{
    std::size_t end = length;
    if (end > 0 && line[end - 1] == '\n') {
        --end;
        if (end > 0 && line[end - 1] == '\r') {
            --end;
        }
    }
    return end;
}

// The parts of a loaded entry's first line as the parse found them.
IniLineParts ini_parts_of(const IniPlace& place)
{
    return IniLineParts{place.indent, place.keyEnd, place.separator, place.valueStart, place.valueEnd};
}

// The parts of the line "=", the model of an entry where none was loaded.
constexpr IniLineParts INI_BARE_PARTS{0, 0, 0, 1, 1};

// Whether a loaded entry's line held its key alone (INI_READ_BARE_KEYS):
// its value stands where a separator would.
bool ini_is_bare_line(const IniPlace& place) { return place.valueStart == place.separator; }

// The blanks that begin a line (up to its end), which decide whether it
// continues the value of the assignment before it.
std::size_t ini_lead_of(const char* line, const char* end)
{
    std::size_t n = 0;
    while (line + n < end && ini_is_blank(line[n])) {
        ++n;
    }
    return n;
}

// The indentation of continuation lines: `lead` bytes, then `extra`
// blanks, so that they stand deeper than the line they continue.
struct IniIndent {
    const char* lead;
    std::size_t leadLength;
    std::size_t extra;
};

// An entry's line (`raw`, `length`, with any continuation lines) as the
// model of another: the parts of its first physical line, and the
// indentation of its continuation lines.
struct IniModelLine {
    IniLineParts parts;
    bool continued;   // it has continuation lines
    const char* next; // its first continuation line
};

IniModelLine ini_model_of(const char* raw, std::size_t length, const IniLineParts& parts)
{
    const char* lf = static_cast<const char*>(std::memchr(raw, '\n', length));
    std::size_t firstLength = lf != nullptr ? static_cast<std::size_t>(lf - raw) + 1 : length;
    return IniModelLine{parts, firstLength < length, lf != nullptr ? lf + 1 : raw};
}

// How a value's further lines are indented on a line that begins with
// `own` blanks (at `line`): as the model's continuation lines where those
// stand deeper, else four blanks deeper than the line.
IniIndent ini_continuation_indent(const IniModelLine& model, const char* modelEnd, const char* line, std::size_t own)
{
    if (model.continued) {
        std::size_t n = ini_lead_of(model.next, modelEnd);
        if (n > own) {
            return IniIndent{model.next, n, 0};
        }
    }
    return IniIndent{line, own, 4};
}

// No assignment whose value a deeper line would continue.
constexpr std::size_t INI_NOT_OPEN = static_cast<std::size_t>(-1);

struct IniWriter {
    const IniStoreRecord* store;
    const IniFileLayout* file;
    unsigned options;
    IniOutput out;
    const char* eol;
    std::size_t eolLength;
    bool atLineStart; // the last byte written ended a line, or none was written
    char lastByte;
    std::size_t rawEnd; // where the last bytes written as the file had them end in it, or none
    // Bytes as the file had them, from here to rawEnd, not yet in `out`:
    // runs of unchanged lines go out in one copy.
    std::size_t rawStart;
    // The indentation of the assignment written last, while a line deeper
    // than it would continue its value; INI_NOT_OPEN after any other line.
    std::size_t open;
    int broken;
    // The models of lines written anew where their section has none: the
    // file's last assignment (null for a file without one), and its last
    // header line (empty for a file without one).
    const IniPlace* lastEntry;
    IniSpan lastHeader;
};

// Writes out the run of the file's bytes held back.
bool ini_flush_raw(IniWriter* w)
{
    if (w->rawEnd == static_cast<std::size_t>(-1) || w->rawStart == w->rawEnd) {
        return true;
    }
    if (!ini_put_bytes(&w->out, w->file->text + w->rawStart, w->rawEnd - w->rawStart)) {
        w->broken = INI_REASON_NO_MEMORY;
        return false;
    }
    w->rawStart = w->rawEnd;
    return true;
}

bool ini_put(IniWriter* w, const char* bytes, std::size_t length)
{
    if (!ini_flush_raw(w) || !ini_put_bytes(&w->out, bytes, length)) {
        w->broken = INI_REASON_NO_MEMORY;
        return false;
    }
    if (length > 0) {
        w->atLineStart = bytes[length - 1] == '\n';
        w->lastByte = bytes[length - 1];
        w->rawEnd = static_cast<std::size_t>(-1);
    }
    return true;
}

bool ini_put_blanks(IniWriter* w, std::size_t count)
{
    static const char blanks[] = "    ";
    return ini_put(w, blanks, count);
}

// Ends a line written anew. A CR that ends its text stays part of it only
// before a CR LF, whatever the file's line end.
bool ini_end_line(IniWriter* w)
{
    return w->lastByte == '\r' ? ini_put(w, "\r\n", 2) : ini_put(w, w->eol, w->eolLength);
}

// A line written anew begins on a line of its own, also after the file's
// last line where that had no line end.
bool ini_begin_line(IniWriter* w) { return w->atLineStart || ini_end_line(w); }

// Lines as the file had them. What follows in the file what was written last
// follows it as it did; anything else began a line there, and the file's
// last line, which may lack a line end, gets one where a record moved after it.
bool ini_put_raw(IniWriter* w, std::uint32_t start, std::uint32_t length)
{
    if (length == 0) {
        return true;
    }
    if (start != w->rawEnd) {
        if (!ini_begin_line(w) || !ini_flush_raw(w)) {
            return false;
        }
        w->rawStart = start;
    }
    w->rawEnd = std::size_t{start} + length;
    w->atLineStart = w->file->text[w->rawEnd - 1] == '\n';
    w->lastByte = w->file->text[w->rawEnd - 1];
    return true;
}

// Whether the header or assignment line at `start`, written next, would
// read as a continuation of the value written last.
bool ini_would_continue(const IniWriter& w, std::uint32_t start, std::uint32_t length)
{
    if (w.open == INI_NOT_OPEN || !ini_has(w.options, INI_READ_CONTINUATION)) {
        return false;
    }
    const char* line = w.file->text + start;
    return ini_lead_of(line, line + length) > w.open;
}

// Writes the `length` bytes of a comment, at most INI_TEXT_MAX, as its lines.
bool ini_put_comment_lines(IniWriter* w, const char* comment, std::size_t length)
{
    if (!ini_begin_line(w) || !ini_flush_raw(w) || !ini_put_formed(&w->out, &w->broken, [&](char* to) {
            return ini_copy_comment(to, comment, length, w->eol, &w->broken);
        })) {
        return false;
    }
    w->atLineStart = true;
    return true;
}

// A comment longer than a field (INI_READ_LONG_TEXTS): written a field's
// worth of whole lines at a time, each by the comment rule.
bool ini_put_long_comment(IniWriter* w, const char* comment)
{
    const char* at = comment;
    const char* end = comment + std::strlen(comment);
    while (at < end) {
        // The lines that fit a field: no search goes past its size.
        const char* limit = end - at > INI_TEXT_MAX ? at + INI_TEXT_MAX + 1 : end;
        std::size_t take = 0;
        for (const char* scan = at;;) {
            const char* lf = static_cast<const char*>(std::memchr(scan, '\n', static_cast<std::size_t>(limit - scan)));
            if (lf == nullptr) {
                take = limit == end ? static_cast<std::size_t>(end - at) : take;
                break;
            }
            take = static_cast<std::size_t>(lf - at);
            scan = lf + 1;
        }
        if (take == 0 || (at[take] == '\n' && at[take + 1] == '\0')) {
            // An empty line, or one longer than a field.
            w->broken = *at == '\n' || at[take] == '\n' ? INI_REASON_COMMENT_MARKER : INI_REASON_LINE_TOO_LONG;
            return false;
        }
        if (!ini_put_comment_lines(w, at, take)) {
            return false;
        }
        at += at[take] == '\n' ? take + 1 : take;
    }
    return true;
}

bool ini_put_comment_anew(IniWriter* w, const char* comment)
{
    if (comment[0] == '\0') {
        return true;
    }
    std::size_t length = strnlen(comment, INI_FIELD_SIZE);
    return length > INI_TEXT_MAX ? ini_put_long_comment(w, comment) : ini_put_comment_lines(w, comment, length);
}

// A record's comment block: as the file had it, or anew when replaced.
bool ini_put_block(IniWriter* w, std::uint32_t start, std::uint32_t length, bool changed, const char* comment)
{
    // Comment and blank lines leave a value open: a deeper line after them
    // continues it.
    if (length > 0 && !changed) {
        return ini_put_raw(w, start, length);
    }
    return ini_put_comment_anew(w, comment);
}

// The further lines of a value (`lines`, after its first LF, or null),
// each on a continuation line indented by `indent`.
bool ini_put_further_lines(IniWriter* w, const char* lines, const IniIndent& indent)
{
    while (lines != nullptr) {
        const char* lf = std::strchr(lines, '\n');
        std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - lines) : std::strlen(lines);
        // An empty line of the value is written empty.
        if (!ini_end_line(w) || (length > 0 && (!ini_put(w, indent.lead, indent.leadLength) ||
                                                !ini_put_blanks(w, indent.extra) || !ini_put(w, lines, length)))) {
            return false;
        }
        lines = lf != nullptr ? lf + 1 : nullptr;
    }
    return true;
}

// The first line of a value; gives where its further lines begin, or null.
const char* ini_put_first_line(IniWriter* w, const char* value, bool* ok)
{
    const char* lf = std::strchr(value, '\n');
    *ok = ini_put(w, value, lf != nullptr ? static_cast<std::size_t>(lf - value) : std::strlen(value));
    return lf != nullptr ? lf + 1 : nullptr;
}

// Whether a value written after `prefix` bytes on its first line (and
// `suffix` after it there), its further lines after `indent` bytes, makes
// lines that read back: none longer than a line may be.
bool ini_lines_fit(IniWriter* w, std::size_t prefix, const char* value, std::size_t suffix, std::size_t indent)
{
    if (ini_has(w->options, INI_READ_LONG_TEXTS)) {
        return true; // lines of any length read back
    }
    std::size_t length = prefix + std::strcspn(value, "\n") + suffix;
    for (const char* lf = std::strchr(value, '\n'); length <= INI_LINE_MAX && lf != nullptr;
         lf = std::strchr(lf + 1, '\n')) {
        length = indent + std::strcspn(lf + 1, "\n");
    }
    if (length > INI_LINE_MAX) {
        w->broken = INI_REASON_LINE_TOO_LONG;
        return false;
    }
    return true;
}

// A line of a continued value after its first, as the file had it: one of
// the value's lines, or a comment line among them.
struct IniOldLine {
    const char* text; // without its line end
    std::size_t length;
    bool comment;
    std::size_t tail; // a value line: where what follows its text begins (an inline comment), or its length
};

// The line at `*at` (before `end`), stepping past it; false when none is left.
bool ini_next_old_line(const char** at, const char* end, unsigned options, IniOldLine* line)
{
    if (*at >= end) {
        return false;
    }
    const char* lf = static_cast<const char*>(std::memchr(*at, '\n', static_cast<std::size_t>(end - *at)));
    std::size_t whole = lf != nullptr ? static_cast<std::size_t>(lf - *at) + 1 : static_cast<std::size_t>(end - *at);
    std::size_t length = ini_without_line_end(*at, whole);
    std::size_t lead = ini_lead_of(*at, *at + length);
    bool comment = lead < length && ((*at)[lead] == '#' || (*at)[lead] == ';');
    std::size_t tail = length;
    if (!comment && lead < length && ini_has(options, INI_READ_INLINE_COMMENTS)) {
        tail = lead + ini_before_inline_comment(IniSpan{*at + lead, length - lead}).length;
    }
    *line = IniOldLine{*at, length, comment, tail};
    *at += whole;
    return true;
}

// Writes the comment lines among the old lines from `from` to `to` (each
// on a line of its own), or else the inline comments of the value lines.
bool ini_put_old_lines(IniWriter* w, const char* from, const char* to, bool comments)
{
    IniOldLine old{};
    for (const char* at = from; ini_next_old_line(&at, to, w->options, &old);) {
        if (old.comment != comments) {
            continue;
        }
        if (!(comments ? ini_end_line(w) && ini_put(w, old.text, old.length)
                       : ini_put(w, old.text + old.tail, old.length - old.tail))) {
            return false;
        }
    }
    return true;
}

// Where the old lines from `at` end after their next value line.
const char* ini_after_old_line(const char* at, const char* end, unsigned options)
{
    IniOldLine old{};
    while (ini_next_old_line(&at, end, options, &old) && old.comment) {
    }
    return at;
}

// An entry whose value was replaced, in its own line's layout: all before
// the value as it was, the new value, then what followed the value on its
// first line (the blanks before its line end, which the reader trims there
// and would keep on a last continuation line), and its line end. A value
// that went on over continuation lines is replaced to its last line, the
// new value's lines taking the old ones' places in order: each comment line
// among them stays after the line it followed (after the new value's last
// but one where it has fewer lines), and each inline comment on its line
// (on the last line where it has fewer; on the next where the new one is
// empty). `model`, the entry whose separator a key alone takes, or null for
// "=".
bool ini_put_changed(IniWriter* w, const IniEntry* entry, const IniPlace* layout, const IniPlace* model)
{
    const char* raw = w->file->text + layout->lineStart;
    std::size_t length = layout->lineLength;
    IniModelLine line = ini_model_of(raw, length, ini_parts_of(*layout));
    std::size_t ending = ini_without_line_end(raw, length);
    std::size_t firstEnd =
        line.continued ? ini_without_line_end(raw, static_cast<std::size_t>(line.next - raw)) : ending;
    std::size_t tailStart = line.parts.valueEnd > firstEnd ? firstEnd : line.parts.valueEnd;
    std::size_t own = ini_lead_of(raw, raw + firstEnd);
    IniIndent indent = ini_continuation_indent(line, raw + length, raw, own);
    // A key alone that takes a value takes the separator of the entry before
    // it, with its blanks, after its key.
    const char* separator = "";
    std::size_t separatorLength = 0;
    if (ini_is_bare_line(*layout)) {
        separator = model != nullptr ? w->file->text + model->lineStart + model->keyEnd : "=";
        separatorLength = model != nullptr ? model->valueStart - model->keyEnd : 1;
    }
    const char* value = ini_entry_value(entry);
    if (!ini_lines_fit(w, line.parts.valueStart + separatorLength, value, firstEnd - tailStart,
                       indent.leadLength + indent.extra)) {
        return false;
    }
    const char* lf = std::strchr(value, '\n');
    if (lf == nullptr && ini_value_holds_comment_lines(w->file, layout, w->options)) {
        w->broken = INI_REASON_COMMENT_IN_VALUE;
        return false;
    }
    const char* end = raw + length;
    const char* at = line.continued ? line.next : end;
    // The inline comments that lines take make them longer: each is measured
    // as written.
    bool anyLength = ini_has(w->options, INI_READ_LONG_TEXTS);
    std::size_t lineStart = 0;
    auto fits = [w, anyLength, &lineStart] {
        if (anyLength || w->out.length - lineStart <= INI_LINE_MAX) {
            return true;
        }
        w->broken = INI_REASON_LINE_TOO_LONG;
        return false;
    };
    bool ok = ini_flush_raw(w);
    lineStart = w->out.length;
    ok = ok && ini_put(w, raw, line.parts.valueStart) && ini_put(w, separator, separatorLength) &&
         ini_put(w, value, lf != nullptr ? static_cast<std::size_t>(lf - value) : std::strlen(value)) &&
         ini_put(w, raw + tailStart, firstEnd - tailStart);
    const char* carried = nullptr; // the old lines whose inline comments wait for a line that is not empty
    for (const char* text = lf != nullptr ? lf + 1 : nullptr; ok && text != nullptr;) {
        lf = std::strchr(text, '\n');
        std::size_t textLength = lf != nullptr ? static_cast<std::size_t>(lf - text) : std::strlen(text);
        const char* before = at;
        // Before the last line, every comment line left.
        at = lf != nullptr ? ini_after_old_line(at, end, w->options) : end;
        ok = ini_put_old_lines(w, before, at, true) && ini_end_line(w);
        lineStart = w->out.length;
        // An empty line of the value is written empty.
        if (ok && textLength > 0) {
            ok = ini_put(w, indent.lead, indent.leadLength) && ini_put_blanks(w, indent.extra) &&
                 ini_put(w, text, textLength) &&
                 ini_put_old_lines(w, carried != nullptr ? carried : before, at, false) && fits();
            carried = nullptr;
        } else if (carried == nullptr) {
            carried = before;
        }
        text = lf != nullptr ? lf + 1 : nullptr;
    }
    // A value of one line: the inline comments of the old lines after it.
    ok = ok && (std::strchr(value, '\n') != nullptr || (ini_put_old_lines(w, at, end, false) && fits()));
    if (!ok) {
        return false;
    }
    w->open = own;
    // The line end it had, or the file's last line without one.
    if (ending == length) {
        return true;
    }
    return w->lastByte == '\r' && raw[ending] == '\n' ? ini_put(w, "\r\n", 2)
                                                      : ini_put(w, raw + ending, length - ending);
}

// A new entry, in the layout of `model` (the entry before it in its section
// as the file had it, else the file's last), or as "key=value"; indented
// as `least` where the model is not as deep, so that the line that follows
// does not continue its value.
bool ini_put_new(IniWriter* w, const IniEntry* entry, const IniPlace* model, const IniIndent& least)
{
    if (!ini_begin_line(w)) {
        return false;
    }
    const char* raw = model != nullptr ? w->file->text + model->lineStart : "=";
    std::size_t length = model != nullptr ? model->lineLength : 1;
    IniModelLine line = ini_model_of(raw, length, model != nullptr ? ini_parts_of(*model) : INI_BARE_PARTS);
    const char* indent = raw;
    // Where blanks around a key are trimmed, those before it are the
    // model's indentation too, though its parts begin at the line's start.
    std::size_t modelLead = ini_has(w->options, INI_READ_TRIM) && model != nullptr
                                ? std::max<std::size_t>(line.parts.indent, ini_lead_of(raw, raw + length))
                                : line.parts.indent;
    std::size_t own = modelLead;
    if (least.leadLength > own && (w->open == INI_NOT_OPEN || least.leadLength <= w->open)) {
        indent = least.lead;
        own = least.leadLength;
    }
    if (w->open != INI_NOT_OPEN && own > w->open) {
        own = w->open; // deeper, it would continue the value before it
    }
    if (ini_entry_has_value(entry) == 0) {
        // A key alone, indented as an assignment would be.
        const char* bare = ini_entry_key(entry);
        std::size_t bareLength = std::strlen(bare);
        if (!ini_lines_fit(w, own + bareLength, "", 0, 0) || !ini_put(w, indent, own) ||
            !ini_put(w, bare, bareLength) || !ini_end_line(w)) {
            return false;
        }
        w->open = INI_NOT_OPEN;
        return true;
    }
    // The blanks between an empty key and "=" would be its line's indent.
    std::size_t gap = std::max(entry->key[0] != '\0' ? line.parts.keyEnd : line.parts.separator, modelLead);
    IniIndent further = ini_continuation_indent(line, raw + length, indent, own);
    const char* key = ini_entry_key(entry);
    std::size_t keyLength = std::strlen(key);
    if (!ini_lines_fit(w, own + keyLength + line.parts.valueStart - gap, ini_entry_value(entry), 0,
                       further.leadLength + further.extra)) {
        return false;
    }
    bool ok =
        ini_put(w, indent, own) && ini_put(w, key, keyLength) && ini_put(w, raw + gap, line.parts.valueStart - gap);
    const char* rest = ok ? ini_put_first_line(w, ini_entry_value(entry), &ok) : nullptr;
    if (!ok || !ini_put_further_lines(w, rest, further) || !ini_end_line(w)) {
        return false;
    }
    w->open = own;
    return true;
}

// A new header in the form of the file's last: its indentation and, where
// the reader trims a name, the blanks within its brackets; else "[name]".
bool ini_put_header_anew(IniWriter* w, const IniSection* section)
{
    const char* line = w->lastHeader.text;
    std::size_t end = ini_without_line_end(line, w->lastHeader.length);
    std::size_t lead = ini_lead_of(line, line + end);
    const char* close = lead < end && line[lead] == '[' ? ini_find_last_byte(line + lead, ']', end - lead) : nullptr;
    std::size_t opening = 0;
    std::size_t closing = 0;
    if (close == nullptr) {
        lead = 0;
    } else if (ini_has(w->options, INI_READ_TRIM)) {
        const char* inside = line + lead + 1;
        std::size_t blanks = static_cast<std::size_t>(close - inside);
        opening = ini_lead_of(inside, close);
        while (opening + closing < blanks && ini_is_blank(*(close - 1 - closing))) {
            ++closing;
        }
        opening = opening < blanks ? opening : 0; // "[ ]" shows no form of a name
    }
    // Deeper than the assignment before it, it would continue that value.
    if (w->open != INI_NOT_OPEN && lead > w->open && ini_has(w->options, INI_READ_CONTINUATION)) {
        lead = w->open;
    }
    const char* name = ini_section_name(section);
    std::size_t length = std::strlen(name);
    // A name that fits its line bare but not so dressed goes bare.
    if (!ini_has(w->options, INI_READ_LONG_TEXTS) && lead + opening + length + closing + 2 > INI_LINE_MAX) {
        lead = opening = closing = 0;
    }
    w->open = INI_NOT_OPEN;
    return ini_begin_line(w) && ini_put(w, line, lead) && ini_put(w, "[", 1) && ini_put(w, line + lead + 1, opening) &&
           ini_put(w, name, length) && ini_put(w, close != nullptr ? close - closing : line, closing) &&
           ini_put(w, "]", 1) && ini_end_line(w);
}

// The entries that stand under each header of the file, as the first of
// each run: a section's list holds them in the order of its headers.
struct IniRuns {
    const IniEntry** first; // per header, or null where none stands there
};

bool ini_find_runs(const IniStoreRecord* store, IniRuns* runs)
{
    runs->first = nullptr;
    if (store->layout->headerCount == 0) {
        return true;
    }
    runs->first = static_cast<const IniEntry**>(std::calloc(store->layout->headerCount, sizeof(const IniEntry*)));
    if (runs->first == nullptr) {
        return false;
    }
    for (const IniSection* section = store->store.firstSection; section != nullptr; section = section->next) {
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            std::uint32_t h = ini_record_of(entry)->layout->place.header;
            if (h != INI_NO_HEADER && runs->first[h] == nullptr) {
                runs->first[h] = entry;
            }
        }
    }
    return true;
}

// The file's last assignment and last header line, which lines written
// anew copy where their section has no model of its own.
void ini_find_models(IniWriter* w)
{
    const IniFileLayout* file = w->file;
    w->lastEntry = file->lastAssignment.lineLength > 0 ? &file->lastAssignment : nullptr;
    for (std::uint32_t h = file->headerCount; h-- > 0;) {
        if (file->headers[h].lineLength > 0) {
            w->lastHeader = IniSpan{file->text + file->headers[h].lineStart, file->headers[h].lineLength};
            return;
        }
    }
}

// The indentation that a new entry at the end of the block of header `h`
// needs so that the header line after it does not read as its value's
// continuation: that line's own, where nothing stands between.
IniIndent ini_least_indent(const IniStoreRecord* store, std::uint32_t h)
{
    const IniFileLayout* file = store->layout;
    if ((store->options & INI_READ_INDENTED) != 0) {
        for (std::uint32_t next = h + 1; next < file->headerCount; ++next) {
            const IniHeader& header = file->headers[next];
            if (header.section == nullptr) {
                continue; // removed, with its block
            }
            if (header.blockLength > 0) {
                break;
            }
            const char* line = file->text + header.lineStart;
            return IniIndent{line, ini_lead_of(line, line + header.lineLength), 0};
        }
    }
    return IniIndent{"", 0, 0};
}

// The first entry after `entry` under header `h` as the file had it with
// a separator, or null: the model of a key alone that takes a value where
// none stands before it.
const IniPlace* ini_model_after(const IniEntry* entry, std::uint32_t h)
{
    for (const IniEntry* e = entry->next; e != nullptr; e = e->next) {
        const IniPlace* place = &ini_record_of(e)->layout->place;
        if (place->header != h) {
            break;
        }
        if (place->lineLength > 0 && !ini_is_bare_line(*place)) {
            return place;
        }
    }
    return nullptr;
}

// Writes the entries of `section` from `entry` on while they stand under
// header `h` (every entry, for INI_NO_HEADER). 0, or the reason and entry.
int ini_put_entries(IniWriter* w, const IniSection* section, const IniEntry* entry, std::uint32_t h,
                    const IniEntry** failed)
{
    const IniStoreRecord* store = w->store;
    const IniFileLayout* file = w->file;
    bool global =
        ini_has(w->options, INI_READ_GLOBAL_KEYS) && section->name[0] == '\0' && section == store->store.firstSection;
    IniIndent least = h != INI_NO_HEADER ? ini_least_indent(store, h) : IniIndent{"", 0, 0};
    // A new line, and a key alone that takes a value, copy the entry before
    // it, or, where none stands before it, the one after it under its header
    // (which it must not leave deeper than itself), or the file's last.
    const IniPlace* model = w->lastEntry;
    const IniPlace* before = nullptr;
    for (; entry != nullptr && (h == INI_NO_HEADER || ini_record_of(entry)->layout->place.header == h);
         entry = entry->next) {
        *failed = entry;
        const IniPlace* own = &ini_record_of(entry)->layout->place;
        if (section->name[0] == '\0' && !global) {
            return INI_REASON_EMPTY_SECTION_NAME;
        }
        if (!ini_put_block(w, own->blockStart, own->blockLength, own->commentChanged, ini_entry_comment(entry))) {
            return w->broken;
        }
        bool loaded = own->lineLength > 0;
        // Under one header only a key alone lets a deeper line follow an
        // assignment; once it takes a value or goes, that line would read as
        // the value's continuation. Unindenting it would change a line the
        // edit did not name, so the edit is refused. (Where indentation is
        // neither read nor trimmed, the blanks are that line's key's own.)
        if (loaded && ini_would_continue(*w, own->lineStart, own->lineLength)) {
            return ini_has(w->options, INI_READ_INDENTED | INI_READ_TRIM) ? INI_REASON_WOULD_CONTINUE
                                                                          : INI_REASON_EDGE_BLANK;
        }
        bool written = false;
        if (loaded && !own->valueChanged) {
            const char* line = file->text + own->lineStart;
            written = ini_put_raw(w, own->lineStart, own->lineLength);
            // A key alone leaves no value for a deeper line to continue.
            w->open = ini_is_bare_line(*own) ? INI_NOT_OPEN : ini_lead_of(line, line + own->lineLength);
        } else {
            int broken = ini_entry_has_value(entry) != 0
                             ? ini_rule_entry_with(ini_entry_key(entry), ini_entry_value(entry), w->options)
                             : ini_rule_bare_key_with(ini_entry_key(entry), w->options);
            if (broken != 0) {
                return broken;
            }
            const IniPlace* neighbour = before != nullptr ? before : ini_model_after(entry, h);
            const IniPlace* like = neighbour != nullptr ? neighbour : model;
            written = loaded ? ini_put_changed(w, entry, own, like) : ini_put_new(w, entry, like, least);
        }
        if (!written) {
            return w->broken;
        }
        // A key alone has no separator for another line to take.
        if (loaded && !ini_is_bare_line(*own)) {
            model = own;
            before = own;
        }
    }
    return 0;
}

// Writes a header of the file and its entries; 0, or the reason and record.
int ini_put_header_block(IniWriter* w, const IniHeader& header, std::uint32_t h, const IniRuns& runs,
                         const IniEntry** failed)
{
    const IniFileLayout* file = w->file;
    const IniSection* section = header.section;
    const IniPlace* layout = &ini_record_of(section)->layout->place;
    // The section's comment is that of its first header.
    bool changed = h == layout->header && layout->commentChanged;
    if (!ini_put_block(w, header.blockStart, header.blockLength, changed,
                       changed ? ini_section_comment(section) : "")) {
        return w->broken;
    }
    if (header.lineLength > 0) {
        // After a shallower assignment, without its indentation, which
        // would make it that value's continuation.
        const char* line = file->text + header.lineStart;
        std::uint32_t drop = ini_would_continue(*w, header.lineStart, header.lineLength)
                                 ? static_cast<std::uint32_t>(ini_lead_of(line, line + header.lineLength))
                                 : 0;
        if (!ini_put_raw(w, header.lineStart + drop, header.lineLength - drop)) {
            return w->broken;
        }
        w->open = INI_NOT_OPEN;
    }
    if (ini_record_of(section)->layout->unloaded && !w->store->partial) {
        // Its entries took no record: its lines, up to the next header's
        // block or the closing one, go as the file had them. (A load that
        // failed part-way found no end of them: the store's own records
        // alone are written, as after a load of one section.)
        std::uint32_t start = header.lineStart + header.lineLength;
        std::uint32_t end = h + 1 < file->headerCount ? file->headers[h + 1].blockStart : file->closing.blockStart;
        if (!ini_put_raw(w, start, end - start)) {
            return w->broken;
        }
        w->open = header.lastLead != INI_NO_LEAD ? header.lastLead : w->open;
        return 0;
    }
    return ini_put_entries(w, section, runs.first != nullptr ? runs.first[h] : nullptr, h, failed);
}

} // namespace

bool ini_value_holds_comment_lines(const IniFileLayout* file, const IniPlace* place, unsigned options)
{
    // A line no file holds yet: a store read from no bytes has no text to look in.
    if (place->lineLength == 0) {
        return false;
    }
    const char* raw = file->text + place->lineStart;
    const char* end = raw + place->lineLength;
    const char* at = static_cast<const char*>(std::memchr(raw, '\n', place->lineLength));
    IniOldLine old{};
    for (at = at != nullptr ? at + 1 : end; ini_next_old_line(&at, end, options, &old);) {
        if (old.comment) {
            return true;
        }
    }
    return false;
}

IniFileLayout* ini_file_layout_new()
{
    IniFileLayout* file = static_cast<IniFileLayout*>(std::malloc(sizeof(IniFileLayout)));
    if (file != nullptr) {
        *file = IniFileLayout{nullptr,         0, true, false, {'#', ' ', '\0'}, true, nullptr, 0, 0, ini_place_none(),
                              ini_place_none()};
    }
    return file;
}

void ini_file_layout_free(IniFileLayout* file)
{
    if (file != nullptr) {
        std::free(file->text);
        std::free(file->headers);
        std::free(file);
    }
}

bool ini_add_header(IniFileLayout* file, IniPlace* place, const IniHeader& header)
{
    if (file->headerCount == file->headerRoom) {
        // Through malloc, as every allocation of the store, so that a test
        // may make any one fail.
        std::uint32_t room = file->headerRoom == 0 ? 16 : file->headerRoom * 2;
        IniHeader* larger = static_cast<IniHeader*>(std::malloc(room * sizeof(IniHeader)));
        if (larger == nullptr) {
            return false;
        }
        if (file->headerCount > 0) {
            std::memcpy(larger, file->headers, file->headerCount * sizeof(IniHeader));
        }
        std::free(file->headers);
        file->headers = larger;
        file->headerRoom = room;
    }
    if (place->header == INI_NO_HEADER) {
        place->header = file->headerCount;
    }
    place->lastHeader = file->headerCount;
    file->headers[file->headerCount++] = header;
    return true;
}

void ini_forget_headers(IniFileLayout* file, const IniPlace* place, const IniSection* section)
{
    for (std::uint32_t h = place->header; h != INI_NO_HEADER && h <= place->lastHeader; ++h) {
        if (file->headers[h].section == section) {
            file->headers[h].section = nullptr;
        }
    }
}

IniFormatted ini_format_layout(const IniStoreRecord* store)
{
    const IniFileLayout* file = store->layout;
    IniWriter w{store,
                file,
                store->options,
                IniOutput{},
                file->lineEndLf ? "\n" : "\r\n",
                static_cast<std::size_t>(file->lineEndLf ? 1 : 2),
                true,
                '\0',
                0,
                0,
                INI_NOT_OPEN,
                0,
                nullptr,
                IniSpan{"", 0}};
    auto refused = [&w](int reason, const IniSection* section, const IniEntry* entry) {
        return ini_refused(&w.out, reason, section, entry);
    };
    // Unchanged since the load, the file is its own written form.
    if (!file->changed) {
        if (!ini_put(&w, file->text, file->textLength)) {
            return refused(w.broken, nullptr, nullptr);
        }
        return IniFormatted{w.out.first, w.out.length, 0, nullptr, nullptr};
    }
    if (file->byteOrderMark) {
        if (!ini_put(&w, file->text, 3)) {
            return refused(w.broken, nullptr, nullptr);
        }
        w.atLineStart = true; // the first line follows the mark
        w.rawStart = 3;
        w.rawEnd = 3;
    }
    ini_find_models(&w);
    IniRuns runs;
    if (!ini_find_runs(store, &runs)) {
        return refused(INI_REASON_NO_MEMORY, nullptr, nullptr);
    }
    // The file's headers in its order, each with the entries under it; then
    // the sections added since, each with its entries.
    int broken = 0;
    const IniSection* section = nullptr;
    const IniEntry* entry = nullptr;
    for (std::uint32_t h = 0; h < file->headerCount && broken == 0; ++h) {
        section = file->headers[h].section;
        entry = nullptr;
        if (section != nullptr) {
            broken = ini_put_header_block(&w, file->headers[h], h, runs, &entry);
        }
    }
    std::free(runs.first);
    for (section = store->store.firstSection; section != nullptr && broken == 0; section = section->next) {
        entry = nullptr;
        if (ini_record_of(section)->layout->place.header != INI_NO_HEADER) {
            continue;
        }
        bool global = ini_has(w.options, INI_READ_GLOBAL_KEYS) && section->name[0] == '\0' &&
                      section == store->store.firstSection;
        if (!ini_put_comment_anew(&w, ini_section_comment(section))) {
            broken = w.broken;
        } else if (!global) {
            broken = ini_rule_section_with(ini_section_name(section), w.options);
            if (broken == 0 && !ini_put_header_anew(&w, section)) {
                broken = w.broken;
            }
        }
        if (broken == 0) {
            broken = ini_put_entries(&w, section, section->firstEntry, INI_NO_HEADER, &entry);
        }
    }
    if (broken != 0) {
        return refused(broken, section, entry);
    }
    if (!ini_put_block(&w, file->closing.blockStart, file->closing.blockLength, file->closing.commentChanged,
                       store->store.closingComment) ||
        !ini_flush_raw(&w)) {
        return refused(w.broken, nullptr, nullptr);
    }
    return IniFormatted{w.out.first, w.out.length, 0, nullptr, nullptr};
}
