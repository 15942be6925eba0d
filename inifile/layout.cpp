// SPDX-License-Identifier: MIT
// Writing a store read with options back in its file's layout: each record
// unchanged since as the file had it, byte for byte, each other one anew in
// the layout of its neighbours. Contract: the options in <inifile/inifile.h>.
#include <cstring>

#include "inifile/dialect.h"
#include "inifile/rules.h"
#include "platform/platform.h"

namespace {

bool ini_has(unsigned options, unsigned option) { return (options & option) != 0; }

// Where the parts of an assignment line stand in its first physical line,
// as the options read it: its indentation, the blanks between the key and
// "=", those after "=", the value, and the blanks after the value.
struct IniLineParts {
    std::size_t indent; // end of the indentation
    std::size_t keyEnd; // end of the key, its blanks not counted
    std::size_t equals; // the "="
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

IniLineParts ini_parts_of(const char* line, std::size_t length, unsigned options)
{
    std::size_t end = ini_without_line_end(line, length);
    IniLineParts parts{0, 0, 0, 0, end};
    // Without INI_READ_INDENTED, blanks before a key are part of it.
    if (ini_has(options, INI_READ_INDENTED)) {
        while (parts.indent < end && ini_is_blank(line[parts.indent])) {
            ++parts.indent;
        }
    }
    const void* equals = ini_has(options, INI_READ_FIRST_EQUALS)
                             ? std::memchr(line + parts.indent, '=', end - parts.indent)
                             : ini_find_last_byte(line + parts.indent, '=', end - parts.indent);
    parts.equals = equals != nullptr ? static_cast<std::size_t>(static_cast<const char*>(equals) - line) : end;
    parts.keyEnd = parts.equals;
    parts.valueStart = parts.equals < end ? parts.equals + 1 : end;
    parts.valueEnd = end;
    if (ini_has(options, INI_READ_TRIM)) {
        while (parts.keyEnd > parts.indent && ini_is_blank(line[parts.keyEnd - 1])) {
            --parts.keyEnd;
        }
        while (parts.valueStart < end && ini_is_blank(line[parts.valueStart])) {
            ++parts.valueStart;
        }
        while (parts.valueEnd > parts.valueStart && ini_is_blank(line[parts.valueEnd - 1])) {
            --parts.valueEnd;
        }
    }
    return parts;
}

// An entry's line (`raw`, `length`, with any continuation lines) as the
// model of another: the parts of its first physical line, and the
// indentation of its continuation lines, four blanks where it has none.
struct IniModelLine {
    IniLineParts parts;
    bool continued; // it has continuation lines
    const char* indent;
    std::size_t indentLength;
};

IniModelLine ini_model_of(const char* raw, std::size_t length, unsigned options)
{
    const char* lf = static_cast<const char*>(std::memchr(raw, '\n', length));
    std::size_t firstLength = lf != nullptr ? static_cast<std::size_t>(lf - raw) + 1 : length;
    IniModelLine model{ini_parts_of(raw, firstLength, options), firstLength < length, "    ", 4};
    if (model.continued) {
        const char* next = lf + 1;
        std::size_t n = 0;
        while (next + n < raw + length && ini_is_blank(next[n])) {
            ++n;
        }
        model.indent = next;
        model.indentLength = n;
    }
    return model;
}

int ini_rule_text(const char* text, bool equals)
{
    char line[INI_LINE_ROOM];
    int broken = 0;
    return ini_copy_in_line(line, text, equals, &broken) != nullptr ? 0 : broken;
}

bool ini_edge_blank(const char* text, bool atEnd)
{
    std::size_t length = std::strlen(text);
    return length > 0 && (ini_is_blank(text[0]) || (atEnd && ini_is_blank(text[length - 1])));
}

struct IniWriter {
    const IniStoreRecord* store;
    unsigned options;
    IniOutput out;
    const char* eol;
    std::size_t eolLength;
    bool atLineStart; // the last byte written ended a line, or none was written
    char lastByte;
    std::size_t rawEnd; // where the last bytes written as the file had them end in it, or none
    int broken;
};

bool ini_put(IniWriter* w, const char* bytes, std::size_t length)
{
    if (!ini_put_bytes(&w->out, bytes, length)) {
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
    if (start != w->rawEnd && !ini_begin_line(w)) {
        return false;
    }
    if (!ini_put(w, w->store->text + start, length)) {
        return false;
    }
    w->rawEnd = std::size_t{start} + length;
    return true;
}

bool ini_put_comment_anew(IniWriter* w, const char* comment)
{
    if (comment[0] == '\0') {
        return true;
    }
    if (!ini_begin_line(w) || !ini_put_formed(&w->out, &w->broken, [w, comment](char* to) {
            return ini_copy_comment(to, comment, w->eol, &w->broken);
        })) {
        return false;
    }
    w->atLineStart = true;
    return true;
}

// A record's comment block: as the file had it, or anew when replaced.
bool ini_put_block(IniWriter* w, const IniLayout* layout, const char* comment)
{
    if (layout->blockLength > 0 && !layout->commentChanged && !w->store->merged) {
        return ini_put_raw(w, layout->blockStart, layout->blockLength);
    }
    return ini_put_comment_anew(w, comment);
}

// A value written after `prefix`: its lines after the first each on a
// continuation line, indented by `indent`.
bool ini_put_value(IniWriter* w, const char* value, const char* indent, std::size_t indentLength)
{
    const char* line = value;
    for (;;) {
        const char* lf = std::strchr(line, '\n');
        std::size_t length = lf != nullptr ? static_cast<std::size_t>(lf - line) : std::strlen(line);
        if (!ini_put(w, line, length)) {
            return false;
        }
        if (lf == nullptr) {
            return true;
        }
        if (!ini_end_line(w) || !ini_put(w, indent, indentLength)) {
            return false;
        }
        line = lf + 1;
    }
}

// An entry whose value was replaced, in its own line's layout: all before
// the value as it was, the new value, then what followed the value on a
// line of its own (the blanks before its line end), and its line end. A
// value that went on over continuation lines is replaced to its last line.
bool ini_put_changed(IniWriter* w, const IniEntry* entry, const IniLayout* layout)
{
    const char* raw = w->store->text + layout->lineStart;
    std::size_t length = layout->lineLength;
    IniModelLine line = ini_model_of(raw, length, w->options);
    std::size_t ending = ini_without_line_end(raw, length);
    std::size_t tailStart = line.continued || line.parts.valueEnd > ending ? ending : line.parts.valueEnd;
    if (!ini_put(w, raw, line.parts.valueStart) || !ini_put_value(w, entry->value, line.indent, line.indentLength) ||
        !ini_put(w, raw + tailStart, ending - tailStart)) {
        return false;
    }
    // The line end it had, or the file's last line without one.
    if (ending == length) {
        return true;
    }
    return w->lastByte == '\r' && raw[ending] == '\n' ? ini_put(w, "\r\n", 2)
                                                      : ini_put(w, raw + ending, length - ending);
}

// A new entry, in the layout of `model` (an entry of its section as the
// file had it), or as "key=value".
bool ini_put_new(IniWriter* w, const IniEntry* entry, const IniLayout* model)
{
    if (!ini_begin_line(w)) {
        return false;
    }
    const char* raw = model != nullptr ? w->store->text + model->lineStart : "=";
    IniModelLine line = ini_model_of(raw, model != nullptr ? model->lineLength : 1, w->options);
    return ini_put(w, raw, line.parts.indent) && ini_put(w, entry->key, std::strlen(entry->key)) &&
           ini_put(w, raw + line.parts.keyEnd, line.parts.valueStart - line.parts.keyEnd) &&
           ini_put_value(w, entry->value, line.indent, line.indentLength) && ini_end_line(w);
}

bool ini_put_header_anew(IniWriter* w, const IniSection* section)
{
    return ini_begin_line(w) && ini_put(w, "[", 1) && ini_put(w, section->name, std::strlen(section->name)) &&
           ini_put(w, "]", 1) && ini_end_line(w);
}

// The line of an entry as it would be written anew checks by the rule.
int ini_check_line_length(const char* key, const char* value)
{
    std::size_t first = std::strcspn(value, "\n");
    if (std::strlen(key) + 1 + first > INI_LINE_MAX) {
        return INI_REASON_LINE_TOO_LONG;
    }
    for (const char* lf = std::strchr(value, '\n'); lf != nullptr; lf = std::strchr(lf + 1, '\n')) {
        if (std::strcspn(lf + 1, "\n") + 4 > INI_LINE_MAX) {
            return INI_REASON_LINE_TOO_LONG;
        }
    }
    return 0;
}

} // namespace

int ini_rule_section_with(const char* name, unsigned options)
{
    if (options == 0) {
        return ini_rule_section(name);
    }
    if (int broken = ini_rule_text(name, false)) {
        return broken;
    }
    if (ini_has(options, INI_READ_TRIM) && ini_edge_blank(name, true)) {
        return INI_REASON_EDGE_BLANK;
    }
    return std::strlen(name) + 2 > INI_LINE_MAX ? INI_REASON_LINE_TOO_LONG : 0;
}

int ini_rule_entry_with(const char* key, const char* value, unsigned options)
{
    if (options == 0) {
        return ini_rule_entry(key, value);
    }
    if (key[0] == '#' || key[0] == ';' || key[0] == '[') {
        return INI_REASON_KEY_MARKER;
    }
    bool firstEquals = ini_has(options, INI_READ_FIRST_EQUALS);
    if (int broken = ini_rule_text(key, firstEquals)) {
        return broken == INI_REASON_VALUE_EQUALS ? INI_REASON_KEY_EQUALS : broken;
    }
    bool trim = ini_has(options, INI_READ_TRIM);
    bool indented = ini_has(options, INI_READ_INDENTED | INI_READ_CONTINUATION);
    if ((trim || indented) && ini_edge_blank(key, trim)) {
        return INI_REASON_EDGE_BLANK;
    }
    // A value of several lines is written as continuation lines, each of
    // which must read back as one: not empty, not indented, no comment.
    bool continued = ini_has(options, INI_READ_CONTINUATION);
    for (const char* line = value; continued;) {
        const char* lf = std::strchr(line, '\n');
        if (lf == nullptr) {
            break;
        }
        char next = lf[1];
        if (next == '\0' || next == '\n' || ini_is_blank(next) || next == '#' || next == ';') {
            return INI_REASON_LINE_END_IN_TEXT;
        }
        line = lf + 1;
    }
    if (!continued && std::strchr(value, '\n') != nullptr) {
        return INI_REASON_LINE_END_IN_TEXT;
    }
    if (std::strchr(value, INI_END_OF_TEXT) != nullptr) {
        return INI_REASON_END_OF_TEXT;
    }
    if (!firstEquals && std::strchr(value, '=') != nullptr) {
        return INI_REASON_VALUE_EQUALS;
    }
    std::size_t first = std::strcspn(value, "\n");
    if (trim && (ini_is_blank(value[0]) || (first > 0 && value[first] == '\0' && ini_is_blank(value[first - 1])))) {
        return INI_REASON_EDGE_BLANK;
    }
    return ini_check_line_length(key, value);
}

IniFormatted ini_format_layout(const IniStoreRecord* store)
{
    IniWriter w{store,
                store->options,
                IniOutput{},
                store->lineEndLf ? "\n" : "\r\n",
                static_cast<std::size_t>(store->lineEndLf ? 1 : 2),
                true,
                '\0',
                0,
                0};
    auto refused = [&w](int reason, const IniSection* section, const IniEntry* entry) {
        return ini_refused(&w.out, reason, section, entry);
    };
    // Unchanged since the load, the file is its own written form, whatever
    // it repeated: it loaded to this very store.
    if (!store->changed) {
        if (!ini_put(&w, store->text, store->textLength)) {
            return refused(w.broken, nullptr, nullptr);
        }
        return IniFormatted{w.out.first, w.out.length, 0, nullptr, nullptr};
    }
    if (store->byteOrderMark) {
        if (!ini_put(&w, store->text, 3)) {
            return refused(w.broken, nullptr, nullptr);
        }
        w.atLineStart = true; // the first line follows the mark
        w.rawEnd = 3;
    }
    const IniStore& root = store->store;
    for (const IniSection* section = root.firstSection; section != nullptr; section = section->next) {
        const IniLayout* layout = ini_record_of(section)->layout;
        bool global = ini_has(w.options, INI_READ_GLOBAL_KEYS) && section->name[0] == '\0' &&
                      section == root.firstSection && layout->lineLength == 0;
        if (!ini_put_block(&w, layout, section->comment)) {
            return refused(w.broken, section, nullptr);
        }
        if (layout->lineLength > 0 && !store->merged) {
            if (!ini_put_raw(&w, layout->lineStart, layout->lineLength)) {
                return refused(w.broken, section, nullptr);
            }
        } else if (!global) {
            int broken = ini_rule_section_with(section->name, w.options);
            if (broken != 0 || !ini_put_header_anew(&w, section)) {
                return refused(broken != 0 ? broken : w.broken, section, nullptr);
            }
        }
        const IniLayout* model = nullptr;
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            const IniLayout* own = ini_record_of(entry)->layout;
            if (section->name[0] == '\0' && !global) {
                return refused(INI_REASON_EMPTY_SECTION_NAME, section, entry);
            }
            if (!ini_put_block(&w, own, entry->comment)) {
                return refused(w.broken, section, entry);
            }
            bool written = false;
            // An indented line that moved (a repeated section's entry now
            // under the first header) would read as the continuation of the
            // entry it now follows: it is written anew, unindented.
            bool moved = own->lineLength > 0 && own->lineStart != w.rawEnd &&
                         ini_has(w.options, INI_READ_CONTINUATION) && ini_is_blank(store->text[own->lineStart]);
            // A store that merged a repeated header or key is written anew
            // whole, in plain lines: its records left the file's order.
            moved = moved || store->merged;
            if (own->lineLength > 0 && !own->valueChanged && !moved) {
                written = ini_put_raw(&w, own->lineStart, own->lineLength);
            } else {
                int broken = ini_rule_entry_with(entry->key, entry->value, w.options);
                if (broken != 0) {
                    return refused(broken, section, entry);
                }
                if (moved) {
                    written = ini_put_new(&w, entry, nullptr);
                } else {
                    written = own->lineLength > 0 ? ini_put_changed(&w, entry, own) : ini_put_new(&w, entry, model);
                }
            }
            if (!written) {
                return refused(w.broken, section, entry);
            }
            if (own->lineLength > 0) {
                model = own;
            }
        }
    }
    if (!ini_put_block(&w, &store->closing, root.closingComment)) {
        return refused(w.broken, nullptr, nullptr);
    }
    return IniFormatted{w.out.first, w.out.length, 0, nullptr, nullptr};
}
