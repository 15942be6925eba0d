// SPDX-License-Identifier: MIT
// The scan: its events for each kind of line, its failures with their
// lines, a stop, and that its entries are those a load of the same bytes
// stores; the walk of a store, as the scan of what its save writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <inifile/inifile.h>
#include <inifile/inifile.hpp>

#include "support.h"

namespace {

// The events of a scan, one line each: "LINE+COUNT KIND texts", and the
// bytes they span, joined.
struct Scanned {
    std::string events;
    std::string raw;
    int stopAt = 0; // the event to stop on, 1 for the first; 0 never
    // Counts the events recorded so far, the stopping one included.
    int seen = 0;
};

// Writes a newline as the two characters \n, so that a continued value stays on its event's one
// line: "a", newline, "b" comes out as a\nb. The length bounds the read, so the text needs no
// terminator.
std::string shown(const char* text, std::size_t length)
{
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
    }
    return out;
}

// The callback that most tests hand to the scan. The user pointer has to be a Scanned, as the
// first event writes through it; the calls below that pass null for it expect no event at all.
int record(void* user, const IniScanEvent* e)
{
    auto* s = static_cast<Scanned*>(user);
    // Indexed by the event's kind itself, so the order has to follow the values of the INI_SCAN_
    // constants. A further kind needs its letter here, or the index runs past the end.
    const char* kinds[] = {"", "S", "E", "C", "B"};
    s->events += std::to_string(e->line) + "+" + std::to_string(e->lineCount) + " " + kinds[e->kind];
    if (e->kind == INI_SCAN_SECTION) {
        s->events += " " + shown(e->section, e->sectionLength);
    } else if (e->kind == INI_SCAN_ENTRY) {
        // The word "alone" marks a key without an equals sign: "flag" gives a|flag| alone, while a
        // key with an empty value would end at the second bar.
        s->events += " " + shown(e->section, e->sectionLength) + "|" + shown(e->key, e->keyLength) + "|" +
                     shown(e->value, e->valueLength) + (e->hasValue == 0 ? " alone" : "");
    } else {
        // Comments and blank lines carry no texts, and their section and key have to be null
        // rather than empty.
        EXPECT_EQ(e->section, nullptr);
        EXPECT_EQ(e->key, nullptr);
    }
    s->events += "\n";
    s->raw.append(e->raw, e->rawLength);
    // The event is recorded before the count is compared, so stopAt = 2 leaves two events and
    // returns 0 at the second. With stopAt = 0 the result is never 0, since seen is at least 1
    // here.
    return ++s->seen != s->stopAt;
}

struct ScanCase {
    const char* name;
    std::string bytes;
    unsigned options;
    std::string events;
    int reason = 0;
    int line = 0;
    int stopAt = 0;
};

// An unsigned constant, so that it and its sums with other options have one type, which the braced
// list of a range-for needs.
const unsigned kCommon = INI_READ_COMMON;

const ScanCase kCases[] = {
    {"each kind of line, strict", "[a]\n# c\nk=v\n", 0, "1+1 S a\n2+1 C\n3+1 E a|k|v\n"},
    {"CR LF stays in the bytes", "[a]\r\nk = v \r\n", kCommon, "1+1 S a\n2+1 E a|k|v\n"},
    {"a blank line", "[a]\n\n  \nk=v", kCommon, "1+1 S a\n2+1 B\n3+1 B\n4+1 E a|k|v\n"},
    {"a continued value is one event", "[t]\ndeps =\n    a\n\n  # c\n    b\nx=1\n", kCommon,
     "1+1 S t\n2+5 E t|deps|\\na\\n\\nb\n7+1 E t|x|1\n"},
    {"waiting lines that nothing continues", "[t]\nk=v\n\n  # note\n[u]\n", kCommon,
     "1+1 S t\n2+1 E t|k|v\n3+1 B\n4+1 C\n5+1 S u\n"},
    {"waiting lines at the end", "[t]\nk=v\n  x\n\n", kCommon, "1+1 S t\n2+2 E t|k|v\\nx\n4+1 B\n"},
    {"global keys", "k=1\n[a]\n[a]\n", INI_READ_GLOBAL_KEYS, "1+1 E |k|1\n2+1 S a\n3+1 S a\n"},
    {"a byte order mark is no event's", "\xEF\xBB\xBF[a]\n", INI_READ_BOM, "1+1 S a\n"},
    {"0x1A ends the input", "[a]\n\x1ak=v\n", 0, "1+1 S a\n"},
    {"inline comments", "[a]\nk = v ; c\n", kCommon | INI_READ_INLINE_COMMENTS, "1+1 S a\n2+1 E a|k|v\n"},
    {"a NUL byte", std::string("[a]\nk=\0\n", 8), 0, "1+1 S a\n", INI_REASON_NUL_BYTE, 2},
    {"a NUL byte after a value that may go on", std::string("[a]\nk=v\n\n\0", 10), kCommon,
     "1+1 S a\n2+1 E a|k|v\n3+1 B\n", INI_REASON_NUL_BYTE, 4},
    {"an empty line, strict", "[a]\n\n", 0, "1+1 S a\n", INI_REASON_EMPTY_LINE, 2},
    {"no equals", "[a]\nxyz\n", 0, "1+1 S a\n", INI_REASON_NO_EQUALS, 2},
    {"no section", "k=v\n", 0, "", INI_REASON_NO_SECTION, 1},
    {"an empty section name", "[]\nk=v\n", 0, "1+1 S \n", INI_REASON_NO_SECTION, 2},
    {"an empty header with global keys", "k=v\n[]\n", INI_READ_GLOBAL_KEYS, "1+1 E |k|v\n", INI_REASON_NO_SECTION, 2},
    {"no bracket", "[a\n", 0, "", INI_REASON_NO_BRACKET, 1},
    {"a line too long", "[a]\nk=" + std::string(252, 'v') + "\n", 0, "1+1 S a\n", INI_REASON_LINE_TOO_LONG, 2},
    {"a long line with long texts", "[a]\nk=" + std::string(300, 'v') + "\n", kCommon | INI_READ_LONG_TEXTS,
     "1+1 S a\n2+1 E a|k|" + std::string(300, 'v') + "\n"},
    {"a comment block too long", "# " + std::string(200, 'a') + "\n# " + std::string(200, 'b') + "\n", 0, "1+1 C\n",
     INI_REASON_COMMENT_TOO_LONG, 2},
    {"a continued value too long", "[a]\nk=" + std::string(200, 'a') + "\n  " + std::string(100, 'b') + "\n", kCommon,
     "1+1 S a\n2+1 E a|k|" + std::string(200, 'a') + "\n", INI_REASON_TEXT_TOO_LONG, 3},
    {"a stop at an entry that spans lines", "[a]\nk=1\n  2\nj=3\n", kCommon, "1+1 S a\n2+2 E a|k|1\\n2\n",
     INI_REASON_STOPPED, 2, 2},
    {"a stop at the first line", "[a]\nk=1\n", 0, "1+1 S a\n", INI_REASON_STOPPED, 1, 1},
    // Keys alone (INI_READ_BARE_KEYS), which no deeper line continues.
    {"a key alone", "[a]\nk=1\nflag ; c\n  j\n", kCommon | INI_READ_BARE_KEYS | INI_READ_INLINE_COMMENTS,
     "1+1 S a\n2+1 E a|k|1\n3+1 E a|flag| alone\n4+1 E a|j| alone\n"},
    {"a key alone without the option", "[a]\nflag\n", kCommon, "1+1 S a\n", INI_REASON_NO_EQUALS, 2},
    {"a comment at the line's start within a value", "[a]\nk = 1\n# c\n  j\nflag\n", kCommon | INI_READ_BARE_KEYS,
     "1+1 S a\n2+3 E a|k|1\\nj\n5+1 E a|flag| alone\n"},
};

// GoogleTest finds this by the argument's namespace and prints the name for a failed case, in
// place of the struct's raw bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class Scan : public ::testing::TestWithParam<ScanCase> {};

// Runs each case through the buffer and through a file, which have to agree in events, reason and
// line, and then holds the failure against that of a load.
TEST_P(Scan, HandsOverEachLineAndFailsAsTheLoad)
{
    const ScanCase& c = GetParam();
    TempDir dir;
    write_bytes(dir.file("f.ini"), c.bytes);
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "buffer");
        Scanned s;
        s.stopAt = c.stopAt;
        // Starts at -1 so that a field the scan leaves unset shows up; on success all three have
        // to be 0.
        IniScanError error{-1, -1, -1};
        int scanned = file ? ini_scan_file(dir.file("f.ini").c_str(), c.options, record, &s, &error)
                           : ini_scan_buffer(c.bytes.data(), c.bytes.size(), c.options, record, &s, &error);
        EXPECT_EQ(s.events, c.events);
        EXPECT_EQ(scanned, c.reason == 0 ? 1 : 0);
        EXPECT_EQ(error.reason, c.reason) << ini_reason_text(error.reason);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.systemError, 0);
        // The events span the input as it stands, but for a byte order mark
        // and what follows 0x1A.
        bool mark = (c.options & INI_READ_BOM) != 0 && c.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        // Leaves off the three bytes of the mark, but only where the options accept one; otherwise
        // they would count as input.
        std::string input = c.bytes.substr(mark ? 3 : 0);
        // Without an 0x1A, find gives npos and substr keeps the whole input.
        input = input.substr(0, input.find('\x1a'));
        // After a failure or a stop the events cover only the start of the input, so it is cut to
        // their length. If raw were longer than the input, substr would clamp and the two would
        // differ.
        EXPECT_EQ(s.raw, input.substr(0, s.raw.size()));
        // Only a scan that reaches the end has to cover every byte, with no gap between events.
        if (c.reason == 0) {
            EXPECT_EQ(s.raw, input);
        }
    }
    // A load has no callback that could stop it, so the stopped cases have nothing to compare
    // with.
    if (c.reason != INI_REASON_STOPPED) {
        IniStore* store = ini_store_new();
        // The result is not looked at, since many cases are meant to fail; the last error tells
        // both outcomes apart, with reason 0 for success.
        ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options);
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << "not as the load";
        EXPECT_EQ(ini_store_last_error_line(store), c.line);
        ini_store_free(store);
    }
}

// Each case's test is named by its index in the table, so a case put in the middle renumbers those
// after it, which matters to a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, Scan, ::testing::ValuesIn(kCases));

TEST(ScanCalls, NullArgumentsAndFilesThatCannotBeRead)
{
    IniScanError error{};
    // A null buffer fails only with a size above 0; with size 0, at the end of this test, it is an
    // empty input that succeeds without an event.
    EXPECT_EQ(ini_scan_buffer(nullptr, 1, 0, record, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NULL_TEXT);
    // A missing callback is refused even for empty input, where it would never be called.
    EXPECT_EQ(ini_scan_buffer("", 0, 0, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NULL_TEXT);
    EXPECT_EQ(ini_scan_file(nullptr, 0, record, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NULL_TEXT);
    TempDir dir;
    EXPECT_EQ(ini_scan_file(dir.file("absent.ini").c_str(), 0, record, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_FILE_NOT_FOUND);
    // The file was never opened, so there is no line to name.
    EXPECT_EQ(error.line, 0);
    // A directory in place of a file fails as well, and a null error is allowed on a failing call.
    EXPECT_EQ(ini_scan_file(dir.path().c_str(), 0, record, nullptr, nullptr), 0);
    Scanned s;
    EXPECT_EQ(ini_scan_buffer(nullptr, 0, 0, record, &s, nullptr), 1);
    EXPECT_EQ(s.events, "");
}

TEST(ScanCalls, CppCallableSeesViewsAndStops)
{
    std::vector<std::string> keys;
    inifile::Error error = inifile::scan("[a]\nk=1\nj=2\n", inifile::strict, [&keys](const inifile::ScanEvent& e) {
        if (e.kind == INI_SCAN_ENTRY) {
            keys.emplace_back(std::string(e.section) + "." + std::string(e.key) + "=" + std::string(e.value));
        }
        return keys.size() < 1;
    });
    EXPECT_EQ(keys, std::vector<std::string>{"a.k=1"});
    EXPECT_EQ(error.reason, INI_REASON_STOPPED);
    EXPECT_EQ(error.line, 2);
    int events = 0;
    // A callable that returns nothing runs to the end, and the Error of a scan that succeeds
    // converts to false.
    EXPECT_FALSE(inifile::scan("[a]\n", inifile::common, [&events](const inifile::ScanEvent&) { ++events; }));
    EXPECT_EQ(events, 1);
}

// A file of many blocks, whose lines and continued values straddle them,
// reads in blocks as the same bytes read at once: the same events, and for
// a load with options the same store and the same bytes written back.
TEST(ScanCalls, FileInBlocksReadsAsTheBuffer)
{
    std::string bytes = "\xEF\xBB\xBF";
    // The remainders by 60, 7, 20 and 5 vary the length of each section, so that line ends fall at
    // ever different offsets. A value has at most 59 + 6 * 25 + 2 = 211 characters, to load
    // without INI_READ_LONG_TEXTS too; the 301 of a case above fail.
    for (int i = 0; bytes.size() < 400000; ++i) {
        bytes += "[s" + std::to_string(i) + "]\r\n# about it\nkey" + std::to_string(i) + " = " +
                 std::string(static_cast<std::size_t>(i % 60), 'v') + "\n";
        for (int j = 0; j < i % 7; ++j) {
            // Puts a blank line before the first and fourth continued line, so that lines which
            // wait for a continuation also straddle blocks.
            bytes += (j % 3 == 0 ? "\n" : "") + std::string("    more ") +
                     std::string(static_cast<std::size_t>(i % 20), 'm') + "\r\n";
        }
        // A blank line and an indented comment that no value line follows: the next header ends
        // the wait, and both become events of their own.
        bytes += i % 5 == 0 ? "\n  ; a note\n" : "";
    }
    TempDir dir;
    write_bytes(dir.file("f.ini"), bytes);
    for (unsigned options : {kCommon, kCommon | INI_READ_LONG_TEXTS}) {
        Scanned fromFile;
        Scanned fromBuffer;
        EXPECT_EQ(ini_scan_file(dir.file("f.ini").c_str(), options, record, &fromFile, nullptr), 1);
        EXPECT_EQ(ini_scan_buffer(bytes.data(), bytes.size(), options, record, &fromBuffer, nullptr), 1);
        EXPECT_EQ(fromFile.events, fromBuffer.events);
        // The events leave out the three bytes of the mark, but keep each CR LF and LF as it
        // stands.
        EXPECT_EQ(fromFile.raw, bytes.substr(3));
        IniStore* file = ini_store_new();
        IniStore* buffer = ini_store_new();
        EXPECT_EQ(ini_store_load_with(file, dir.file("f.ini").c_str(), options), 1);
        EXPECT_EQ(ini_store_load_buffer_with(buffer, bytes.data(), bytes.size(), options), 1);
        EXPECT_EQ(dump_store(file), dump_store(buffer));
        // The comparison is with all the bytes, mark and mixed line ends included, as a store
        // loaded with options writes its lines back unchanged.
        EXPECT_EQ(formatted(file), bytes);
        ini_store_free(file);
        ini_store_free(buffer);
    }
}

#ifndef _WIN32
// An endless input of NUL bytes fails at its first, as it is read: a read
// of the whole would not end.
TEST(ScanCalls, EndlessNulBytesFailAtTheFirst)
{
    IniScanError error{};
    EXPECT_EQ(ini_scan_file("/dev/zero", kCommon, record, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NUL_BYTE);
    EXPECT_EQ(error.line, 1);
    IniStore* store = ini_store_new();
    EXPECT_EQ(ini_store_load_with(store, "/dev/zero", kCommon), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NUL_BYTE);
    EXPECT_EQ(ini_store_last_error_line(store), 1);
    ini_store_free(store);
}
#endif

// An entry as a store holds it, and the scan's entries made into what a
// load stores of them: with options every assignment, grouped under the
// first header of its section's name; in the strict format also one entry
// per key, the later value replacing the earlier.
struct Stored {
    std::string section, key, value;
    // Tells "flag" from "flag=", whose values are both empty.
    bool hasValue;
    bool operator==(const Stored& o) const
    {
        return section == o.section && key == o.key && value == o.value && hasValue == o.hasValue;
    }
};

// Follows the store's own lists, sections in order and the entries within each. A section without
// entries leaves no trace here, just as in what collect gathers.
std::vector<Stored> stored_entries(const IniStore* store)
{
    std::vector<Stored> out;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            out.push_back({ini_section_name(s), ini_entry_key(e), ini_entry_value(e), ini_entry_has_value(e) != 0});
        }
    }
    return out;
}

// Keeps only the entries and always goes on. The user pointer has to be a vector of Stored; the
// texts are copied by their lengths into strings of its own.
int collect(void* user, const IniScanEvent* e)
{
    if (e->kind == INI_SCAN_ENTRY) {
        static_cast<std::vector<Stored>*>(user)->push_back({std::string(e->section, e->sectionLength),
                                                            std::string(e->key, e->keyLength),
                                                            std::string(e->value, e->valueLength), e->hasValue != 0});
    }
    return 1;
}

// From a.k=1, b.x=1, a.k=2 the strict form makes a.k=2, b.x=1, and the form with options a.k=1,
// a.k=2, b.x=1. The names are kept in a list of their own because the map would sort them.
std::vector<Stored> as_stored(const std::vector<Stored>& scanned, bool strict)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<Stored>> sections;
    for (const Stored& e : scanned) {
        // Has to come before the lookup below, as operator[] inserts the name and it would then
        // never count as new.
        if (sections.count(e.section) == 0) {
            order.push_back(e.section);
        }
        std::vector<Stored>& in = sections[e.section];
        auto same = std::find_if(in.begin(), in.end(), [&e](const Stored& o) { return o.key == e.key; });
        if (strict && same != in.end()) {
            // Only the value changes, so the entry keeps its first place: k=1, j=2, k=3 becomes
            // k=3, j=2.
            same->value = e.value;
        } else {
            in.push_back(e);
        }
    }
    std::vector<Stored> out;
    for (const std::string& name : order) {
        out.insert(out.end(), sections[name].begin(), sections[name].end());
    }
    return out;
}

TEST(ScanDifferential, EntriesAreTheLoadedStoresOverFixturesAndCorpora)
{
    std::vector<std::filesystem::path> files = fixture_files(INI_SOURCE_DIR);
    // The set 0 is the strict format, and the test passes options == 0 to as_stored to choose its
    // rule.
    const unsigned optionSets[] = {0,
                                   kCommon,
                                   kCommon | INI_READ_LONG_TEXTS,
                                   kCommon | INI_READ_INLINE_COMMENTS,
                                   INI_READ_BLANK_LINES | INI_READ_CONTINUATION,
                                   kCommon | INI_READ_BARE_KEYS,
                                   INI_READ_CONTINUATION | INI_READ_BARE_KEYS};
    int entries = 0;
    for (const auto& path : files) {
        std::string bytes = read_bytes(path.string()).value();
        for (unsigned options : optionSets) {
            SCOPED_TRACE(path.filename().string() + " options " + std::to_string(options));
            std::vector<Stored> scanned;
            IniScanError error{};
            // The result is not checked, since files may fail under some options. The scan reads
            // the file and the load the buffer, so their agreement covers both ways of reading.
            ini_scan_file(path.string().c_str(), options, collect, &scanned, &error);
            IniStore* store = ini_store_new();
            ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options);
            EXPECT_EQ(error.reason, ini_store_last_error_reason(store));
            EXPECT_EQ(error.line, ini_store_last_error_line(store));
            // Holds for failed loads too: the entries handed over before the failure have to be
            // those the store keeps.
            EXPECT_EQ(as_stored(scanned, options == 0), stored_entries(store));
            entries += static_cast<int>(scanned.size());
            ini_store_free(store);
        }
    }
    // Guards against passing without a comparison, as when no file is found.
    EXPECT_GT(entries, 0);
}

// The walk of a store: the events of the lines its save writes, numbered
// as written, of a strict store, of one read with options (its lines as
// the file had them) and after edits of each.
struct WalkCase {
    const char* name;
    std::string bytes;
    unsigned options;
    // Null for no edit. It runs twice, on the C store and on the one inside the C++ Store, so it
    // must not depend on an earlier run.
    void (*edit)(IniStore*);
    std::string events;
};

const WalkCase kWalks[] = {
    {"strict: comments and records as written", "[a]\n# c\nk=v\n[b]\nj=1\n", 0, nullptr,
     "1+1 S a\n2+1 C\n3+1 E a|k|v\n4+1 S b\n5+1 E b|j|1\n"},
    {"strict: a repeated key once, its last value", "[a]\nk=1\nk=2\n", 0, nullptr, "1+1 S a\n2+1 E a|k|2\n"},
    {"strict: an edit", "[a]\nk=v\n", 0,
     [](IniStore* store) {
         ini_store_set_value(store, "a", "k", "w");
         ini_store_add_entry(store, "b", "n", "1", "# new");
     },
     "1+1 S a\n2+1 E a|k|w\n3+1 S b\n4+1 C\n5+1 E b|n|1\n"},
    {"options: blanks, a continued value and repeated sections as the file",
     "[a]\n\nk = 1\n  2\n; c\n[b]\n[a]\nj = 3\n", kCommon, nullptr,
     "1+1 S a\n2+1 B\n3+2 E a|k|1\\n2\n5+1 C\n6+1 S b\n7+1 S a\n8+1 E a|j|3\n"},
    {"options: an edit keeps the other lines", "[a]\n\nk = 1\n  2\nj = 3\n", kCommon,
     [](IniStore* store) { ini_store_set_value(store, "a", "j", "4"); },
     "1+1 S a\n2+1 B\n3+2 E a|k|1\\n2\n5+1 E a|j|4\n"},
    {"options: global keys and keys alone", "g = 1\n[a]\nflag\n", kCommon | INI_READ_GLOBAL_KEYS | INI_READ_BARE_KEYS,
     nullptr, "1+1 E |g|1\n2+1 S a\n3+1 E a|flag| alone\n"},
    {"an empty store", "", 0, nullptr, ""},
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class StoreWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(StoreWalk, HandsOverTheLinesASaveWrites)
{
    const WalkCase& c = GetParam();
    IniStore* store = ini_store_new();
    // A store that did not load would make the comparisons below meaningless, so the test ends
    // here on a failure.
    ASSERT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options), 1);
    if (c.edit != nullptr) {
        c.edit(store);
    }
    Scanned s;
    IniScanError error{-1, -1, -1};
    EXPECT_EQ(ini_store_scan(store, record, &s, &error), 1);
    EXPECT_EQ(s.events, c.events);
    EXPECT_EQ(s.raw, formatted(store)) << "the events span what a save writes";
    EXPECT_EQ(error.reason, 0);
    EXPECT_EQ(error.line, 0);
    // C++: the same events, by Store::scan.
    inifile::Store cpp;
    ASSERT_TRUE(cpp.load_buffer(c.bytes, c.options));
    if (c.edit != nullptr) {
        // The same edit works on both, as it takes the C store that the C++ object holds.
        c.edit(cpp.c_store());
    }
    std::string raw;
    // The lambda returns nothing, so the walk goes to its end, and false means no error.
    EXPECT_FALSE(cpp.scan([&raw](const inifile::ScanEvent& e) { raw += e.raw; }));
    EXPECT_EQ(raw, s.raw);
    ini_store_free(store);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreWalk, ::testing::ValuesIn(kWalks));

TEST(StoreWalkCalls, StopsRefusalsAndNullArguments)
{
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nk=1\nj=2\n", 12, kCommon), 1);
    Scanned s;
    s.stopAt = 2;
    IniScanError error{};
    EXPECT_EQ(ini_store_scan(store, record, &s, &error), 0);
    EXPECT_EQ(s.events, "1+1 S a\n2+1 E a|k|1\n");
    EXPECT_EQ(error.reason, INI_REASON_STOPPED);
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(ini_store_last_error_reason(store), 0) << "a walk leaves the last error";
    int events = 0;
    // Declared outside the block so that the Error is read after its Store is gone, and must not
    // depend on it.
    inifile::Error stopped;
    {
        inifile::Store cpp;
        ASSERT_TRUE(cpp.load_buffer("[a]\nk=1\nj=2\n", inifile::strict));
        // The third event gives 3 < 3 and stops. It is also the last line, so a stop counts as one
        // even when nothing is left to hand over.
        stopped = cpp.scan([&events](const inifile::ScanEvent&) { return ++events < 3; });
    }
    EXPECT_EQ(events, 3);
    EXPECT_EQ(stopped.reason, INI_REASON_STOPPED);
    EXPECT_EQ(stopped.line, 3);
    // A store that the writer refuses hands over no event, and keeps its
    // last error as it was.
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\n", 4, INI_READ_GLOBAL_KEYS), 1);
    // The store takes the section with the empty name; the refusal comes only when its lines are
    // to be written.
    ASSERT_EQ(ini_store_add_section(store, "", ""), 1);
    Scanned refused;
    EXPECT_EQ(ini_store_scan(store, record, &refused, &error), 0);
    EXPECT_EQ(refused.events, "");
    EXPECT_EQ(error.reason, INI_REASON_EMPTY_SECTION_NAME);
    // No line was reached, as the refusal comes before the first event.
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(ini_store_last_error_reason(store), 0);
    EXPECT_EQ(ini_store_scan(nullptr, record, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NULL_TEXT);
    // This store would be refused for its empty section name as well, but the null callback is
    // what gets reported.
    EXPECT_EQ(ini_store_scan(store, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error.reason, INI_REASON_NULL_TEXT);
    EXPECT_EQ(ini_store_scan(nullptr, record, nullptr, nullptr), 0);
    ini_store_free(store);
}

// A layered store walks its merged view, every layer's assignment in the
// order of the layers; the default store walks as any.
TEST(StoreWalkCalls, LayersAndTheDefaultStore)
{
    TempDir dir;
    write_bytes(dir.file("base.ini"), "[s]\nk = 1\nj = 2\n");
    write_bytes(dir.file("top.ini"), "[s]\nj = 3\n[t]\n");
    IniStore* store = ini_store_new();
    // The order of these two calls is the order of the layers, so base comes first and top after
    // it.
    ASSERT_EQ(ini_store_add_layer(store, dir.file("base.ini").c_str()), 1);
    ASSERT_EQ(ini_store_add_layer(store, dir.file("top.ini").c_str()), 1);
    ASSERT_EQ(ini_store_load_layers(store, kCommon), 1);
    Scanned s;
    EXPECT_EQ(ini_store_scan(store, record, &s, nullptr), 1);
    EXPECT_EQ(s.events, "1+1 S s\n2+1 E s|k|1\n3+1 E s|j|2\n4+1 E s|j|3\n5+1 S t\n");
    EXPECT_EQ(s.raw, formatted(store));
    ini_store_free(store);

    ASSERT_EQ(ini_load_buffer("[d]\nk=v\n", 8), 1);
    Scanned d;
    EXPECT_EQ(ini_store_scan(ini_default_store(), record, &d, nullptr), 1);
    EXPECT_EQ(d.events, "1+1 S d\n2+1 E d|k|v\n");
    // The default store is shared by the whole process, so it is closed here; otherwise it would
    // outlast this test.
    ini_close(0);
    EXPECT_EQ(ini_store_scan(ini_default_store(), record, nullptr, nullptr), 0) << "no default store";
}

// Over every fixture and corpus file and each set of options, a store's walk
// gives exactly the events of a scan of the bytes its save writes, and its
// entries are the store's own, in the order of its sections: the written
// form reads back to the store, failed loads' stores included.
TEST(StoreWalkDifferential, EventsAreTheScanOfTheWrittenFormOverFixturesAndCorpora)
{
    std::vector<std::filesystem::path> files = fixture_files(INI_SOURCE_DIR);
    const unsigned optionSets[] = {0,
                                   kCommon,
                                   kCommon | INI_READ_LONG_TEXTS,
                                   kCommon | INI_READ_INLINE_COMMENTS,
                                   INI_READ_BLANK_LINES | INI_READ_CONTINUATION,
                                   kCommon | INI_READ_BARE_KEYS | INI_READ_SECTION_BLOCKS,
                                   INI_READ_CONTINUATION | INI_READ_BARE_KEYS | INI_READ_GLOBAL_KEYS};
    int walked = 0;
    for (const auto& path : files) {
        std::string bytes = read_bytes(path.string()).value();
        for (unsigned options : optionSets) {
            SCOPED_TRACE(path.filename().string() + " options " + std::to_string(options));
            IniStore* store = ini_store_new();
            // Not checked, because the store that a failed load leaves is also to be walked.
            ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options);
            Scanned fromStore;
            IniScanError walkError{};
            int walk = ini_store_scan(store, record, &fromStore, &walkError);
            // Has to run after the load and before the last error is read below: the walk leaves
            // that error alone, so only this call puts the writer's reason there in place of the
            // load's.
            std::string written = formatted(store);
            if (walk == 0 && walkError.reason != INI_REASON_STOPPED) {
                // Refused as the writer refuses the store.
                EXPECT_EQ(written, "");
                EXPECT_EQ(walkError.reason, ini_store_last_error_reason(store));
                EXPECT_EQ(fromStore.events, "");
                // The continue skips the free at the end of the loop, so the store is released
                // here.
                ini_store_free(store);
                continue;
            }
            Scanned fromBytes;
            IniScanError scanError{};
            // Scans with the options of the load, as the same bytes could give other events under
            // others.
            int scan = ini_scan_buffer(written.data(), written.size(), options, record, &fromBytes, &scanError);
            EXPECT_EQ(walk, scan);
            EXPECT_EQ(walkError.reason, scanError.reason);
            EXPECT_EQ(walkError.line, scanError.line);
            EXPECT_EQ(fromStore.events, fromBytes.events);
            EXPECT_EQ(fromStore.raw, fromBytes.raw);
            std::vector<Stored> entries;
            // A second walk, this time for the entries alone; walking does not use up the store.
            ini_store_scan(store, collect, &entries, nullptr);
            EXPECT_EQ(as_stored(entries, options == 0), stored_entries(store));
            // A walk that succeeds returns 1, so this counts the finished ones, and the check at
            // the end fails if there was none.
            walked += walk;
            ini_store_free(store);
        }
    }
    EXPECT_GT(walked, 0);
}

} // namespace
