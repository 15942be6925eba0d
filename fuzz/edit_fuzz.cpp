// SPDX-License-Identifier: MIT
// Edits of a file read with options: a file made from the bytes, line by
// line, with repeated headers and keys, indentation, comments, blank and
// continuation lines as the options read them; then sets, adds, added values
// and removals. After
// every edit the written form (a) loads with the same options to exactly
// the store edited and (b) holds every line of the file that no edit
// touched, byte for byte and in order. Loaded for an edit of one section,
// the file takes the same edits to the same bytes. A write may be refused
// only where no layout keeps a key (its blanks, without INI_READ_INDENTED).
// With INI_FUZZ_SHOW set in the environment it prints the file and each
// step, to read a failing input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <inifile/inifile.h>

#include "fuzz/check.h"
#include "tests/support.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T, std::size_t N>
    T pick(const T (&choices)[N])
    {
        return choices[byte() % N];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Whether to print each step (INI_FUZZ_SHOW in the environment).
const bool kShow = std::getenv("INI_FUZZ_SHOW") != nullptr;

const char* const kNames[] = {"s", "t", "S", "a b"};
const char* const kKeys[] = {"k", "j", "K", "Environment", "x y"};
const char* const kValues[] = {"1", "", "v w", "a=b", "/bin/run --now", "a\nb", "a:b", "a\n\nb"};
const char* const kEquals[] = {"=", " = ", "= ", " =", "   =  ", ":", ": ", " : "};
const char* const kIndents[] = {"", " ", "  ", "    ", "\t"};
const char* const kComments[] = {"# c", "; d", "#", "# [s]", "#k=v"};

// Names and keys reach 64 KiB like the other texts.
constexpr std::size_t kTextMost = 65536;
constexpr std::size_t kNameMost = kTextMost;

// A length for a text past a field, up to `most`: mostly near a field's
// size, and now and then up to 64 KiB.
std::size_t long_length(Input& in, std::size_t most)
{
    std::uint8_t scale = in.byte() % 8;
    std::size_t n = in.byte();
    if (scale >= 3 && scale < 6) {
        n += 200;
    } else if (scale == 6) {
        n *= 16;
    } else if (scale == 7) {
        n = n << 8 | in.byte();
    }
    return n < most ? n : most;
}

// The texts drawn past a field in a run, for edits to name again.
struct Drawn {
    std::vector<std::string> names;
    std::vector<std::string> keys;
};

// A section's name or a key: one of `choices`, with INI_READ_LONG_TEXTS
// at times made long, or one drawn so before.
template <std::size_t N>
std::string draw_name(Input& in, unsigned options, const char* const (&choices)[N], std::vector<std::string>* drawn)
{
    std::string name = in.pick(choices);
    if ((options & INI_READ_LONG_TEXTS) == 0 || in.byte() % 4 != 0) {
        return name;
    }
    if (!drawn->empty() && in.byte() % 2 == 0) {
        return (*drawn)[in.byte() % drawn->size()];
    }
    name += std::string(long_length(in, kNameMost - name.size()), 'n');
    drawn->push_back(name);
    return name;
}

enum Kind { HEADER, ASSIGNMENT, CONTINUATION, COMMENT, BLANK };

// One line of the file made, with what it belongs to.
struct Line {
    std::string text; // without its line end
    Kind kind;
    std::string section; // the section it stands in ("" before the first header)
    std::string key;     // an assignment's, or that of the assignment it continues
    std::size_t owner;   // a comment or blank line: the record line below it; others: itself
    bool touched = false;
};

bool same(const std::string& a, const std::string& b, bool anyCase)
{
    if (a.size() != b.size() || !anyCase) {
        return a == b;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (anyCase) {
            x = x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x;
            y = y >= 'A' && y <= 'Z' ? static_cast<char>(y - 'A' + 'a') : y;
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::size_t lead_of(const std::string& text)
{
    std::size_t n = 0;
    while (n < text.size() && (text[n] == ' ' || text[n] == '\t')) {
        ++n;
    }
    return n;
}

bool has(unsigned options, unsigned option) { return (options & option) != 0; }

// Makes the file: each line as the options read it, so that it loads.
std::vector<Line> make_file(Input& in, unsigned options, bool drawAll, std::string* bytes, Drawn* drawn)
{
    bool indented = has(options, INI_READ_INDENTED);
    bool continued = has(options, INI_READ_CONTINUATION);
    std::vector<Line> lines;
    std::string section;
    std::string key;
    bool anyHeader = false;
    std::size_t open = SIZE_MAX; // the indent of the assignment a deeper line would continue
    int count = 1 + in.byte() % 40;
    for (int i = 0; i < count && in.more(); ++i) {
        Line line{"", BLANK, section, "", lines.size()};
        std::uint8_t what = in.byte() % 8;
        std::string indent = in.pick(kIndents);
        if (open != SIZE_MAX && indent.size() > open) {
            indent.resize(open); // not deeper, or it would continue the value
        }
        // Without the option, keys before the first header fail the load.
        if (what == 0 || (!anyHeader && what <= 3 && (in.byte() % 2 == 0 || !has(options, INI_READ_GLOBAL_KEYS)))) {
            section = draw_name(in, options, kNames, &drawn->names);
            line.text = (indented ? indent : "") + "[" + section + "]";
            line.kind = HEADER;
            line.section = section;
            anyHeader = true;
            open = SIZE_MAX;
        } else if (what <= 3) {
            std::string name = draw_name(in, options, kKeys, &drawn->keys);
            std::string value = in.pick(kValues);
            std::string equals = in.pick(kEquals);
            // A line is split at its last "=" unless told, and at ":" only when told.
            if (value.find('\n') != std::string::npos ||
                (!has(options, INI_READ_FIRST_EQUALS) && value.find('=') != std::string::npos)) {
                value = "v";
            }
            if (!has(options, INI_READ_COLON) && equals.find(':') != std::string::npos) {
                equals = "=";
            }
            if (has(options, INI_READ_LONG_TEXTS) && in.byte() % 4 == 0) {
                value += std::string(long_length(in, kTextMost), 'l');
            }
            // A key alone opens no value.
            bool bare = has(options, INI_READ_BARE_KEYS) && in.byte() % 4 == 0;
            line.text = indent + name + (bare ? "" : equals + value);
            if (has(options, INI_READ_INLINE_COMMENTS) && in.byte() % 2 == 0) {
                line.text += " ; note";
            }
            line.kind = ASSIGNMENT;
            // The key as read: the blanks around it are its own unless the
            // options read indentation and trim.
            key = (indented || has(options, INI_READ_TRIM) ? "" : indent) + name +
                  (has(options, INI_READ_TRIM) || bare ? "" : equals.substr(0, equals.find_first_of("=:")));
            line.key = key;
            open = continued && !bare ? indent.size() : SIZE_MAX;
        } else if (what == 4 && open != SIZE_MAX) {
            line.text = std::string(open, ' ') + in.pick(kIndents) + " " + in.pick(kValues);
            if (line.text.find('\n') != std::string::npos) {
                line.text = line.text.substr(0, line.text.find('\n'));
            }
            if (lead_of(line.text) == line.text.size()) {
                line.text += "more";
            }
            if (drawAll && has(options, INI_READ_INLINE_COMMENTS) && in.byte() % 2 == 0) {
                line.text += " ; more";
            }
            line.kind = CONTINUATION;
            line.key = key;
        } else if (what <= 5 || !has(options, INI_READ_BLANK_LINES)) {
            // No comment ends a value: a deeper line after it continues it.
            line.text = (indented || continued ? indent : "") + in.pick(kComments);
            line.kind = COMMENT;
        } else {
            line.text = in.byte() % 2 == 0 ? "" : indent;
            line.kind = BLANK;
        }
        lines.push_back(line);
        *bytes += line.text + (in.byte() % 4 == 0 ? "\r\n" : "\n");
    }
    // Blank and comment lines before a continuation line belong
    // to the value; any other comment or blank line to the record below it.
    for (std::size_t i = lines.size(); i-- > 1;) {
        Line& before = lines[i - 1];
        if (lines[i].kind == CONTINUATION && (before.kind == BLANK || before.kind == COMMENT)) {
            before.kind = CONTINUATION;
            before.key = lines[i].key;
        }
    }
    std::size_t owner = SIZE_MAX;
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].kind == COMMENT || lines[i].kind == BLANK) {
            lines[i].owner = owner;
        } else if (lines[i].kind != CONTINUATION) {
            owner = i;
        }
    }
    return lines;
}

// Whether the line is a comment line among a value's lines (no line of
// a value that the file is made with begins as a comment).
bool among_value(const Line& line)
{
    std::size_t lead = lead_of(line.text);
    return line.kind == CONTINUATION && lead < line.text.size() && (line.text[lead] == '#' || line.text[lead] == ';');
}

// Marks the lines of the records that `match` takes, and, `withBlocks`,
// the comment and blank lines above them.
template <typename Match>
void touch(std::vector<Line>& lines, Match match, bool withBlocks)
{
    std::vector<bool> hit(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != COMMENT && lines[i].kind != BLANK && match(lines[i])) {
            hit[i] = true;
            lines[i].touched = true;
        }
    }
    for (Line& line : lines) {
        if (withBlocks && (line.kind == COMMENT || line.kind == BLANK) && line.owner != SIZE_MAX && hit[line.owner]) {
            line.touched = true;
        }
    }
}

// The lines of `text`, each without its line end.
std::vector<std::string_view> split(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// The store's written form, in `*room`, kept from one form to the next:
// the writer runs once where the room holds the form, not once to measure
// and once to copy into a string made anew as formatted() does.
std::string_view form(const IniStore* store, std::vector<char>* room)
{
    std::size_t length = ini_store_format(store, room->data(), room->size());
    if (length >= room->size()) {
        room->resize(length + 1);
        ini_store_format(store, room->data(), room->size());
    }
    return {room->data(), length};
}

// The store with each value whole (dump_store shows the fields).
std::string whole_values(const IniStore* store)
{
    std::string out;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            out += std::string(ini_entry_value(e)) + "\n";
        }
    }
    return out;
}

// Whether the untouched lines stand in `written` in order. A header that a
// removal left after a shallower assignment is written unindented: it
// matches without its indentation.
bool untouched_kept(const std::vector<Line>& lines, std::string_view written)
{
    std::vector<std::string_view> out = split(written);
    std::size_t at = 0;
    for (const Line& line : lines) {
        if (line.touched) {
            continue;
        }
        std::string_view text = line.text;
        std::string_view bare = text.substr(lead_of(line.text));
        bool unindentable = line.kind == HEADER;
        while (at < out.size() && out[at] != text && !(unindentable && out[at] == bare)) {
            ++at;
        }
        if (at == out.size()) {
            if (kShow) {
                std::fprintf(stderr, "missing: [%s]\n", line.text.c_str());
            }
            return false;
        }
        ++at;
    }
    return true;
}

// One edit of the run, kept to be made again.
struct Edit {
    EditOperation operation;
    std::string section;
    std::string key;
    std::string value;
    int block = 0;       // the block calls': which section of the name
    std::string comment; // an add's
};

// Makes `e` in `store`; 1 when done, else 0.
int apply(IniStore* store, const Edit& e)
{
    return apply_edit(store, e.operation, e.section.c_str(), e.key.c_str(), e.value.c_str(), e.comment.c_str(),
                      e.block);
}

// An add's comment: a few comment lines, with INI_READ_LONG_TEXTS at times
// lines of 200 bytes up to 64 KiB in all (a line may not be longer than a
// line may be).
std::string draw_comment(Input& in, unsigned options)
{
    std::string comment;
    for (int n = in.byte() % 3; n > 0; --n) {
        comment += std::string(comment.empty() ? "" : "\n") + in.pick(kComments);
    }
    if (has(options, INI_READ_LONG_TEXTS) && in.byte() % 4 == 0) {
        for (std::size_t n = long_length(in, kTextMost) / 200; n > 0; --n) {
            comment += std::string(comment.empty() ? "" : "\n") + "#" + std::string(199, 'c');
        }
    }
    return comment;
}

// Whether a set of the edit's texts is taken by a store read with `options`,
// which then writes them so that they read back.
bool settable(unsigned options, const Edit& e)
{
    IniStore* probe = ini_store_new();
    INI_FUZZ_CHECK(probe != nullptr && ini_store_load_buffer_with(probe, "", 0, options) == 1);
    bool taken = ini_store_set_value(probe, e.section.c_str(), e.key.c_str(), e.value.c_str()) == 1;
    ini_store_free(probe);
    return taken;
}

// The operations that an input's byte picks, in an order that inputs kept
// in the corpus rely on.
const EditOperation kOperations[] = {SET, ADD_ENTRY, ADD_VALUE, REMOVE_ENTRY, REPLACE, REMOVE_SECTION, REMOVE_VALUE};
// Drawn besides, in a store read with INI_READ_SECTION_BLOCKS.
const EditOperation kBlockOperations[] = {SET_BLOCK, ADD_BLOCK_VALUE, REMOVE_BLOCK_ENTRY, REMOVE_BLOCK, ADD_BLOCK};

// The edits made again to the file loaded whole and loaded for an edit of
// the first one's section: each that the second takes (every one but those
// of the other sections' keys) is done or refused alike, and both write the
// same bytes after it.
void edit_one_section(const std::string& bytes, unsigned options, const std::vector<Edit>& edits)
{
    if (edits.empty()) {
        return;
    }
    IniStore* whole = ini_store_new();
    IniStore* part = ini_store_new();
    INI_FUZZ_CHECK(whole != nullptr && part != nullptr);
    INI_FUZZ_CHECK(ini_store_load_buffer_with(whole, bytes.data(), bytes.size(), options) == 1);
    IniLoad request = INI_LOAD_INIT;
    request.options = options;
    request.section = edits[0].section.c_str();
    request.keep = INI_KEEP_SECTION_TO_EDIT;
    INI_FUZZ_CHECK(ini_store_load_bytes(part, bytes.data(), bytes.size(), &request) == 1);
    std::vector<char> partRoom;
    std::vector<char> wholeRoom;
    INI_FUZZ_CHECK(form(part, &partRoom) == bytes);
    for (const Edit& e : edits) {
        int done = apply(part, e);
        if (done <= 0 && ini_store_last_error_reason(part) == INI_REASON_PARTIAL_STORE) {
            continue;
        }
        INI_FUZZ_CHECK(apply(whole, e) == done);
        std::string_view partForm = form(part, &partRoom);
        std::string_view wholeForm = form(whole, &wholeRoom);
        if (kShow && partForm != wholeForm) {
            std::fprintf(stderr, "edit of [%s] alone, op %d [%s] %s:\n%.*s--whole:\n%.*s--\n", edits[0].section.c_str(),
                         e.operation, e.section.c_str(), e.key.c_str(), static_cast<int>(partForm.size()),
                         partForm.data(), static_cast<int>(wholeForm.size()), wholeForm.data());
        }
        INI_FUZZ_CHECK(partForm == wholeForm);
    }
    ini_store_free(part);
    ini_store_free(whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    std::uint8_t mode = in.byte();
    unsigned options = ((mode & 1) != 0 ? INI_READ_ANY_CASE : 0u) | ((mode & 2) != 0 ? INI_READ_INLINE_COMMENTS : 0u) |
                       ((mode & 4) != 0 ? INI_READ_LONG_TEXTS : 0u) | ((mode & 0x20) != 0 ? INI_READ_BARE_KEYS : 0u) |
                       ((mode & 0x80) != 0 ? INI_READ_SECTION_BLOCKS : 0u);
    // With three bits of the first byte set, two more give every other
    // option; else the common dialect, as the corpus's older inputs have it.
    bool drawAll = (mode & 0x58) == 0x58;
    unsigned common = INI_READ_COMMON;
    if (drawAll) {
        common = in.byte();
        common = (common | static_cast<unsigned>(in.byte()) << 8) & (INI_READ_COMMON | INI_READ_SECTION_BLOCKS);
    }
    options |= common != 0 || options != 0 ? common : INI_READ_COMMON; // 0 would be the strict format
    bool anyCase = has(options, INI_READ_ANY_CASE);
    std::string bytes;
    if (drawAll && has(options, INI_READ_BOM) && in.byte() % 4 == 0) {
        bytes = "\xEF\xBB\xBF";
    }
    Drawn drawn;
    std::vector<Line> lines = make_file(in, options, drawAll, &bytes, &drawn);
    IniStore* store = ini_store_new();
    IniStore* check = ini_store_new();
    INI_FUZZ_CHECK(store != nullptr && check != nullptr);
    if (kShow) {
        std::fprintf(stderr, "options %x file:\n%s--\n", options, bytes.c_str());
    }
    std::vector<Edit> edits;
    bool added = false; // an add was made, which the rule does not check
    if (ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options) == 1) {
        std::vector<char> room;
        INI_FUZZ_CHECK(form(store, &room) == bytes);
        // The written form and the store when last read back. A load
        // depends on its bytes and options alone: where both are as then,
        // the read-back is too, and the lines untouched now were untouched then.
        bool anyChecked = false;
        std::string checkedForm;
        std::string checkedStore;
        std::string checkedValues;
        while (in.more()) {
            Edit e{in.pick(kOperations), "", "", "", 0, ""};
            if (has(options, INI_READ_BARE_KEYS) && e.operation == ADD_VALUE && in.byte() % 2 == 0) {
                e.operation = ADD_BARE_KEY; // an added value that is a key alone
            }
            if (has(options, INI_READ_SECTION_BLOCKS) && in.byte() % 2 == 0) {
                e.operation = in.pick(kBlockOperations);
                e.block = in.byte() % 3;
            }
            e.section = in.byte() % 8 == 0 ? "" : draw_name(in, options, kNames, &drawn.names);
            e.key = draw_name(in, options, kKeys, &drawn.keys);
            e.value = in.pick(kValues);
            if (has(options, INI_READ_LONG_TEXTS) && in.byte() % 4 == 0) {
                e.value = std::string(long_length(in, kTextMost), 'L') + e.value; // past a field
            }
            // The keys that the file's blanks make, where they are the key's.
            if (drawAll && !has(options, INI_READ_INDENTED | INI_READ_TRIM) && in.byte() % 4 == 0) {
                e.key = in.pick(kIndents) + e.key;
            }
            if (drawAll && !has(options, INI_READ_TRIM) && in.byte() % 4 == 0) {
                e.key += " ";
            }
            if (e.operation == ADD_ENTRY && (drawAll || has(options, INI_READ_LONG_TEXTS))) {
                e.comment = draw_comment(in, options);
            }
            const std::string& section = e.section;
            const std::string& key = e.key;
            auto ofKey = [&](const Line& line) {
                return (line.kind == ASSIGNMENT || line.kind == CONTINUATION) && same(line.section, section, anyCase) &&
                       same(line.key, key, anyCase);
            };
            // An add takes what no file can hold (entries under "" after the
            // first section, texts that a set refuses), which the writer
            // then refuses: not that.
            if (e.operation == ADD_ENTRY && (section.empty() || !settable(options, e))) {
                continue;
            }
            edits.push_back(e);
            int done = apply(store, e);
            added = added || (e.operation == ADD_ENTRY && done == 1);
            switch (e.operation) {
            case SET:
            case SET_BLOCK:
                // A set rewrites its own lines, not the block above them nor
                // the comment lines among them.
                if (done == 1) {
                    touch(
                        lines, [&](const Line& line) { return ofKey(line) && !among_value(line); }, false);
                }
                break;
            case ADD_ENTRY:
                // An add replaces the comment too: an empty one takes the block.
                touch(lines, ofKey, true);
                break;
            case ADD_VALUE:
            case ADD_BLOCK_VALUE:
            case ADD_BLOCK:
            case ADD_BARE_KEY:
                break;
            case REMOVE_VALUE:
                // Only the assignments of the value go, but a removal may
                // write the next line anew.
                if (done > 0) {
                    touch(lines, ofKey, true);
                }
                break;
            case REMOVE_ENTRY:
            case REMOVE_BLOCK_ENTRY:
            case REPLACE:
                // Every assignment's lines; a replacement rewrites the first's.
                if (done == 1) {
                    touch(lines, ofKey, true);
                }
                break;
            case REMOVE_SECTION:
            case REMOVE_BLOCK:
                // Of a block, every section of its name is taken as touched.
                if (done == 1) {
                    touch(
                        lines, [&](const Line& line) { return same(line.section, section, anyCase); }, true);
                }
                break;
            }
            if (kShow) {
                std::fprintf(stderr, "op %d [%s] %s = %s\n%s--\n", e.operation, section.c_str(), key.c_str(),
                             e.value.c_str(), formatted(store).c_str());
            }
            INI_FUZZ_CHECK(ini_fuzz_consistent(store));
            std::string_view written = form(store, &room);
            if (written.empty() && store->firstSection != nullptr) {
                // Refused: an assignment that an edit leaves after a
                // shallower value (its blanks its key's own where indentation
                // is not read), or a value of one line that an add put where
                // comment lines stand among its lines.
                int reason = ini_store_last_error_reason(store);
                bool indented = has(options, INI_READ_INDENTED | INI_READ_TRIM);
                INI_FUZZ_CHECK(
                    ((reason == INI_REASON_EDGE_BLANK && !indented) ||
                     (reason == INI_REASON_WOULD_CONTINUE && indented && has(options, INI_READ_BARE_KEYS))) &&
                        has(options, INI_READ_CONTINUATION) ||
                    (reason == INI_REASON_COMMENT_IN_VALUE && added));
                continue;
            }
            std::string shown = dump_store(store);
            std::string values = whole_values(store);
            if (anyChecked && written == checkedForm && shown == checkedStore && values == checkedValues) {
                continue;
            }
            INI_FUZZ_CHECK(ini_store_load_buffer_with(check, written.data(), written.size(), options) == 1);
            if (kShow && dump_store(check) != shown) {
                std::fprintf(stderr, "edited:\n%s--read back:\n%s--\n", shown.c_str(), dump_store(check).c_str());
            }
            INI_FUZZ_CHECK(dump_store(check) == shown);
            INI_FUZZ_CHECK(whole_values(check) == values);
            INI_FUZZ_CHECK(untouched_kept(lines, written.substr(written.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0)));
            anyChecked = true;
            checkedForm.assign(written);
            checkedStore = std::move(shown);
            checkedValues = std::move(values);
        }
        edit_one_section(bytes, options, edits);
    }
    ini_store_free(check);
    ini_store_free(store);
    return 0;
}
