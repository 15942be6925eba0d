// SPDX-License-Identifier: MIT
// The common dialect: what each option reads, and that a file read with
// options comes back byte for byte, with a change touching only its lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <inifile/inifile.h>

#include "support.h"

namespace {

struct DialectCase {
    const char* name;
    std::string bytes;
    unsigned options;
    std::string store; // as dump_store shows it
    // One set after the load, and the bytes a save then writes.
    const char* section;
    const char* key;
    const char* value;
    std::string afterSet;
};

const unsigned kAll = INI_READ_COMMON;
const unsigned kBare = INI_READ_COMMON | INI_READ_BARE_KEYS;

const DialectCase kCases[] = {
    {"blank lines belong to the next block", "[a]\nk=1\n\n# about b\n\n[b]\nj=2\n\n", INI_READ_BLANK_LINES,
     "[a]\n  k=1\n[b] # about b\n  j=2\n", "a", "k", "3", "[a]\nk=3\n\n# about b\n\n[b]\nj=2\n\n"},
    {"indented lines keep their indent", "[a]\n  # c\n  k=1\n  [b]\n", INI_READ_INDENTED, "[a]\n  k=1 # c\n[b]\n", "a",
     "k", "2", "[a]\n  # c\n  k=2\n  [b]\n"},
    {"trim keeps the blanks of the line", "[ a ]\nkey = old  \n", INI_READ_TRIM, "[a]\n  key=old\n", "a", "key", "new",
     "[ a ]\nkey = new  \n"},
    {"first equals splits at the first", "[a]\nurl=http://y?q=1\n", INI_READ_FIRST_EQUALS, "[a]\n  url=http://y?q=1\n",
     "a", "url", "x=y", "[a]\nurl=x=y\n"},
    {"a byte order mark is kept", "\xEF\xBB\xBF[a]\nk=1\n", INI_READ_BOM, "[a]\n  k=1\n", "a", "j", "2",
     "\xEF\xBB\xBF[a]\nk=1\nj=2\n"},
    {"global keys go first without a header", "k=1\n[a]\nj=2\n", INI_READ_GLOBAL_KEYS, "[]\n  k=1\n[a]\n  j=2\n", "",
     "k", "3", "k=3\n[a]\nj=2\n"},
    {"continuation lines join the value", "[tox]\ndeps =\n    pytest\n    mock\nx=1\n", INI_READ_CONTINUATION,
     "[tox]\n  deps =\npytest\nmock\n  x=1\n", "tox", "x", "2", "[tox]\ndeps =\n    pytest\n    mock\nx=2\n"},
    {"any case finds either case", "[Main]\nPLC=5\n", INI_READ_ANY_CASE, "[Main]\n  PLC=5\n", "main", "plc", "6",
     "[Main]\nPLC=6\n"},
    {"long comments are kept whole", "# " + std::string(200, 'a') + "\n# " + std::string(200, 'b') + "\n[a]\n",
     INI_READ_LONG_COMMENTS, "[a] # " + std::string(200, 'a') + "\n", "a", "k", "v",
     "# " + std::string(200, 'a') + "\n# " + std::string(200, 'b') + "\n[a]\nk=v\n"},
    {"CR LF files get CR LF lines", "[a]\r\nk = 1\r\n", kAll, "[a]\n  k=1\n", "a", "j", "2",
     "[a]\r\nk = 1\r\nj = 2\r\n"},
    {"a last line without a line end", "[a]\nk=1", kAll, "[a]\n  k=1\n", "a", "j", "2", "[a]\nk=1\nj=2\n"},
    {"a new section goes last", "k = 1\n\n[a]\n  j = 2\n", kAll, "[]\n  k=1\n[a]\n  j=2\n", "b", "x", "y",
     "k = 1\n\n[a]\n  j = 2\n[b]\n  x = y\n"},
    {"a set value of several lines", "[tox]\ndeps = a\n", kAll, "[tox]\n  deps=a\n", "tox", "deps", "a\nb",
     "[tox]\ndeps = a\n    b\n"},
    {"a new key takes the layout of the last", "[a]\n    one   = 1\n\n[b]\n", kAll, "[a]\n  one=1\n[b]\n", "a", "two",
     "2", "[a]\n    one   = 1\n    two   = 2\n\n[b]\n"},
    {"the closing block and all after 0x1A", "[a]\nk=1\n\n# end\n\x1agarbage\n\n", kAll, "[a]\n  k=1\n# end\n", "a",
     "k", "2", "[a]\nk=2\n\n# end\n\x1agarbage\n\n"},
    // Keys alone: a MySQL option file, pacman.conf, an Ansible inventory.
    {"keys alone are entries without a value", "[mysqld]\nskip-name-resolve\nport = 3306\n", kBare,
     "[mysqld]\n  skip-name-resolve\n  port=3306\n", "mysqld", "port", "3307",
     "[mysqld]\nskip-name-resolve\nport = 3307\n"},
    {"keys alone among aligned keys and comments",
     "[options]\nHoldPkg     = pacman glibc\nColor\nCheckSpace\n#VerbosePkgLists\nParallelDownloads = 5\n", kBare,
     "[options]\n  HoldPkg=pacman glibc\n  Color\n  CheckSpace\n  ParallelDownloads=5 #VerbosePkgLists\n", "options",
     "ParallelDownloads", "8",
     "[options]\nHoldPkg     = pacman glibc\nColor\nCheckSpace\n#VerbosePkgLists\nParallelDownloads = 8\n"},
    {"host lines of an inventory", "[web]\nfoo.example.com\nbar.example.com ansible_port=5987\n", kBare,
     "[web]\n  foo.example.com\n  bar.example.com ansible_port=5987\n", "web", "foo.example.com", "x",
     "[web]\nfoo.example.com=x\nbar.example.com ansible_port=5987\n"},
    {"a key alone ends at an inline comment, trimmed", "[s]\n  flag   ; why\n", kBare | INI_READ_INLINE_COMMENTS,
     "[s]\n  flag\n", "s", "flag", "on", "[s]\n  flag=on   ; why\n"},
    // The first marker after a blank cuts, whichever of the two comes first.
    {"an inline comment begins at the first marker after a blank", "[s]\nurl = a#b;c ;d #e\n",
     kAll | INI_READ_INLINE_COMMENTS, "[s]\n  url=a#b;c\n", "s", "url", "x", "[s]\nurl = x ;d #e\n"},
    {"an inline comment of either marker", "[s]\nk = a;b#c #d ;e\n", kAll | INI_READ_INLINE_COMMENTS,
     "[s]\n  k=a;b#c\n", "s", "k", "y", "[s]\nk = y #d ;e\n"},
    {"a key alone without trimming keeps its blanks", "[s]\nflag \n", INI_READ_BARE_KEYS, "[s]\n  flag \n", "s",
     "flag ", "1", "[s]\nflag =1\n"},
    // A comment line at the line's start among continuation lines.
    {"a commented-out flag leaves the list going on",
     "[env:uno]\nbuild_flags =\n    -DFOO\n;    -DBAR\n    -DBAZ=1\nlib_deps = x\n", kAll,
     "[env:uno]\n  build_flags=\n-DFOO\n-DBAZ=1\n  lib_deps=x\n", "env:uno", "lib_deps", "y",
     "[env:uno]\nbuild_flags =\n    -DFOO\n;    -DBAR\n    -DBAZ=1\nlib_deps = y\n"},
    {"a comment before a shallower line is that line's", "[s]\nk = 1\n  more\n# about j\nj = 2\n", kAll,
     "[s]\n  k=1\nmore\n  j=2 # about j\n", "s", "k", "3", "[s]\nk = 3\n# about j\nj = 2\n"},
};

void PrintTo(const DialectCase& c, std::ostream* out) { *out << c.name; }

class Dialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(Dialect, ReadsTheFileAndWritesItBack)
{
    const DialectCase& c = GetParam();
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options), 1)
        << ini_reason_text(ini_store_last_error_reason(store)) << " at " << ini_store_last_error_line(store);
    EXPECT_EQ(dump_store(store), c.store);
    EXPECT_EQ(formatted(store), c.bytes) << "not back byte for byte";
    ASSERT_EQ(ini_store_set_value(store, c.section, c.key, c.value), 1)
        << ini_reason_text(ini_store_last_error_reason(store));
    std::string after = formatted(store);
    EXPECT_EQ(after, c.afterSet);
    // What is written reads back to the same store.
    std::string before = dump_store(store);
    ASSERT_EQ(ini_store_load_buffer_with(store, after.data(), after.size(), c.options), 1);
    EXPECT_EQ(dump_store(store), before);
    ini_store_free(store);
}

INSTANTIATE_TEST_SUITE_P(Options, Dialect, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialectCase>& info) { return test_name(info.param.name); });

// A file as people write them: a licence header, blank lines between
// sections, aligned blanks around "=", a byte order mark, LF line ends, keys
// before the first header; through load, save, set, save.
TEST(DialectFiles, RealLookingFileRoundTrips)
{
    std::string licence;
    for (int i = 0; i < 20; ++i) {
        licence += "# Licensed under the terms that line " + std::to_string(i) + " of this header states, and more.\n";
    }
    const std::string file = "\xEF\xBB\xBF" + licence +
                             "\nname = service\n\n[server]\nhost    = example.org\n"
                             "port    = 8080\n\n; logging\n[log]\nlevel = info\n";
    TempDir dir;
    const std::string path = dir.file("real.ini");
    write_bytes(path, file);
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_with(store, path.c_str(), INI_READ_COMMON), 1)
        << ini_reason_text(ini_store_last_error_reason(store));
    EXPECT_STREQ(ini_store_value(store, "", "name"), "service");
    EXPECT_EQ(ini_store_get_long(store, "server", "port", 0), 8080);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path), file);
    ASSERT_EQ(ini_store_set_value(store, "server", "port", "9090"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    std::string changed = file;
    changed.replace(changed.find("8080"), 4, "9090");
    EXPECT_EQ(read_bytes(path), changed);
    ini_store_free(store);
}

// A file that repeats a key (as systemd units do) keeps every assignment
// where it stands, also once something else changed.
TEST(DialectFiles, RepeatedKeysStayWhereTheyStand)
{
    const std::string file = "[Service]\nExecStart=\nExecStart=/bin/run --now\n\n[Install]\nWantedBy = multi-user\n";
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, file.data(), file.size(), INI_READ_COMMON), 1);
    EXPECT_STREQ(ini_store_value(store, "Service", "ExecStart"), "/bin/run --now");
    EXPECT_EQ(formatted(store), file);
    ASSERT_EQ(ini_store_set_value(store, "Install", "Alias", "run"), 1);
    std::string written = formatted(store);
    EXPECT_EQ(written, file + "Alias = run\n");
    std::string before = dump_store(store);
    ASSERT_EQ(ini_store_load_buffer_with(store, written.data(), written.size(), INI_READ_COMMON), 1);
    EXPECT_EQ(dump_store(store), before);
    ini_store_free(store);
}

TEST(DialectFiles, RemovalTakesTheRecordsLinesAndBlock)
{
    const std::string file = "[a]\n# about k\nk = 1\n\nj = 2\n\n# about b\n[b]\nx = 1\n";
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, file.data(), file.size(), INI_READ_COMMON), 1);
    EXPECT_EQ(ini_store_remove_entry(store, "a", "k"), 1);
    EXPECT_EQ(formatted(store), "[a]\n\nj = 2\n\n# about b\n[b]\nx = 1\n");
    EXPECT_EQ(ini_store_remove_section(store, "b"), 1);
    EXPECT_EQ(formatted(store), "[a]\n\nj = 2\n");
    ini_store_add_entry(store, "a", "j", "3", "new comment");
    EXPECT_EQ(formatted(store), "[a]\n# new comment\nj = 3\n");
    ini_store_free(store);
}

// What the options do not relax still fails, with its reason and line.
TEST(DialectFiles, WhatStillFails)
{
    struct {
        std::string bytes;
        int reason;
        int line;
    } cases[] = {
        {"[a]\nk=" + std::string(INI_TEXT_MAX, 'v') + "\n", INI_REASON_LINE_TOO_LONG, 2},
        {std::string("[a]\nk=v\0\n", 9), INI_REASON_NUL_BYTE, 2},
        {"[a]\n\nno equals here\n", INI_REASON_NO_EQUALS, 3},
        {"[a]\n[b\n", INI_REASON_NO_BRACKET, 2},
        {"#" + std::string(200, 'a') + "\n#" + std::string(200, 'b') + "\n[a]\n", INI_REASON_COMMENT_TOO_LONG, 2},
    };
    IniStore* store = ini_store_new();
    for (const auto& c : cases) {
        unsigned options = INI_READ_COMMON & ~INI_READ_LONG_COMMENTS;
        EXPECT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), options), 0) << c.bytes;
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << c.bytes;
        EXPECT_EQ(ini_store_last_error_line(store), c.line) << c.bytes;
    }
    ini_store_free(store);
}

// A key alone has no value, which tells it from "key="; a set gives it one,
// and a load without the option names the option where it fails.
TEST(DialectFiles, KeysAloneHaveNoValue)
{
    const std::string bytes = "[mysqld]\nskip-name-resolve\nuser=\nport = 3306\n";
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, bytes.data(), bytes.size(), kBare), 1);
    IniSection* section = ini_store_find_section(store, "mysqld");
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(section, "skip-name-resolve")), 0);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(section, "user")), 1);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(section, "port")), 1);
    EXPECT_EQ(ini_entry_has_value(nullptr), 0);
    EXPECT_STREQ(ini_store_value(store, "mysqld", "skip-name-resolve"), "");
    EXPECT_STREQ(ini_store_get_text(store, "mysqld", "skip-name-resolve", "absent"), "");
    ASSERT_EQ(ini_store_set_value(store, "mysqld", "skip-name-resolve", ""), 1);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(section, "skip-name-resolve")), 1);
    EXPECT_EQ(formatted(store), "[mysqld]\nskip-name-resolve=\nuser=\nport = 3306\n");
    // Without the option the line fails, in the strict format and the common dialect alike.
    for (unsigned options : {0u, INI_READ_COMMON}) {
        EXPECT_EQ(ini_store_load_buffer_with(store, bytes.data(), bytes.size(), options), 0);
        EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_EQUALS);
        EXPECT_EQ(ini_store_last_error_line(store), 2);
        EXPECT_NE(std::string(ini_reason_text(INI_REASON_NO_EQUALS)).find("INI_READ_BARE_KEYS"), std::string::npos);
    }
    ASSERT_EQ(ini_store_load_buffer(store, "[s]\nk=1\n", 8), 1);
    EXPECT_EQ(ini_entry_has_value(ini_find_entry(ini_store_find_section(store, "s"), "k")), 1);
    ini_store_free(store);
}

// Texts that the options would read back differently are refused.
TEST(DialectFiles, RefusalsFollowTheOptions)
{
    struct {
        unsigned options;
        const char* key;
        const char* value;
        int reason;
    } cases[] = {
        {INI_READ_TRIM, " k", "v", INI_REASON_EDGE_BLANK},
        {INI_READ_TRIM, "k", "v ", INI_REASON_EDGE_BLANK},
        {INI_READ_INDENTED, " k", "v", INI_REASON_EDGE_BLANK},
        {INI_READ_FIRST_EQUALS, "a=b", "v", INI_REASON_KEY_EQUALS},
        {INI_READ_BLANK_LINES, "k", "a=b", INI_REASON_VALUE_EQUALS},
        {INI_READ_BLANK_LINES, "k", "a\nb", INI_REASON_LINE_END_IN_TEXT},
        {INI_READ_CONTINUATION, "k", "a\n#b", INI_REASON_LINE_END_IN_TEXT},
        {INI_READ_CONTINUATION, "k", "a\n\nb", INI_REASON_LINE_END_IN_TEXT},
    };
    for (const auto& c : cases) {
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_buffer_with(store, "[s]\n", 4, c.options), 1);
        EXPECT_EQ(ini_store_set_value(store, "s", c.key, c.value), 0) << c.key << "=" << c.value;
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << c.key << "=" << c.value;
        ini_store_free(store);
    }
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, "[s]\n", 4, INI_READ_FIRST_EQUALS), 1);
    EXPECT_EQ(ini_store_set_value(store, "s", "k", "a=b"), 1);
    ini_store_free(store);
}

// A store read with options keeps offsets into the file's bytes in 32
// bits: a larger buffer is refused before a byte of it is read (here a
// fake size past a small buffer, which the sanitizers would catch read).
// A file goes through the same limit as it is read (not tried: it would
// take 4 GiB of memory).
TEST(DialectFiles, PastFourGibibytesIsRefusedBeforeItIsRead)
{
    if (SIZE_MAX <= UINT32_MAX) {
        GTEST_SKIP() << "a size_t holds no size past 4 GiB here";
    }
    const char small[] = "[a]\nk=1\n";
    IniStore* store = ini_store_new();
    const std::size_t past = static_cast<std::size_t>(UINT32_MAX) + 1;
    EXPECT_EQ(ini_store_load_buffer_with(store, small, past, INI_READ_COMMON), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_FILE_TOO_LARGE);
    EXPECT_EQ(dump_store(store), "");
    ASSERT_EQ(ini_store_load_buffer_with(store, small, sizeof small - 1, INI_READ_COMMON), 1);
    ini_store_free(store);
}

TEST(DialectFiles, ProcessWideLoadWithOptions)
{
    TempDir dir;
    write_bytes(dir.file("in.ini"), "[Main]\nPLC = 5\n\n");
    ASSERT_EQ(ini_load_with(dir.file("in.ini").c_str(), INI_READ_COMMON | INI_READ_ANY_CASE), 1);
    EXPECT_STREQ(ini_get_value("MAIN", "plc"), "5");
    ini_close(0);
    EXPECT_EQ(ini_load(dir.file("in.ini").c_str()), 0) << "the strict load is as it was";
    ini_close(0);
}

// The store's sections in order, each with its comment, and the entries of
// `kept` (a section of `store`) alone: what a load of that one section holds.
std::string held(const IniStore* store, const IniSection* kept)
{
    std::string text;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        text += std::string("[") + ini_section_name(s) + "] " + ini_section_comment(s) + "\n";
        for (const IniEntry* e = s == kept ? s->firstEntry : nullptr; e != nullptr; e = e->next) {
            text += std::string("  ") + ini_entry_key(e) + "=" + ini_entry_value(e) + " " + ini_entry_comment(e) + "\n";
        }
    }
    return text;
}

// A load of one section holds what the whole load holds, but for the
// entries of every other section, and reads and checks every line as the
// whole load does; a save of it is refused.
TEST(SectionLoad, KeepsOneSectionsEntriesAndReadsEveryLine)
{
    const std::string longValue(300, 'v');
    struct {
        const char* name;
        std::string bytes;
        unsigned options;
    } files[] = {
        {"repeated headers and keys", "k=0\n# about a\n[a]\nx=1\n[b]\n# about y\ny=2\n[a]\nx=3\n", INI_READ_COMMON},
        {"continuation lines of a value not kept", "[b]\ndeps =\n    one\n\n    two\n[a]\nk = v\n  more\n",
         INI_READ_COMMON},
        {"any case", "[Main]\nPLC=5\n[other]\nPLC=6\n", INI_READ_COMMON | INI_READ_ANY_CASE},
        {"long texts", "[a]\nk=" + longValue + "\n[b]\nj=" + longValue + "\n", INI_READ_COMMON | INI_READ_LONG_TEXTS},
        {"the strict format", "[a]\nx=1\n[b]\n;about y\ny=2\n[a]\nx=3\n", 0},
    };
    TempDir dir;
    const std::string path = dir.file("in.ini");
    IniStore* whole = ini_store_new();
    IniStore* part = ini_store_new();
    for (const auto& f : files) {
        write_bytes(path, f.bytes);
        ASSERT_EQ(ini_store_load_with(whole, path.c_str(), f.options), 1) << f.name;
        for (const IniSection* s = whole->firstSection; s != nullptr; s = s->next) {
            // The name is the store's own text, which the load empties.
            ASSERT_EQ(ini_store_load_with(part, path.c_str(), f.options), 1) << f.name;
            const char* name = ini_section_name(ini_store_find_section(part, ini_section_name(s)));
            ASSERT_EQ(ini_store_load_section(part, path.c_str(), f.options, name), 1) << f.name << ": " << name;
            EXPECT_EQ(held(part, ini_store_find_section(part, ini_section_name(s))), held(whole, s))
                << f.name << ": " << ini_section_name(s);
            EXPECT_EQ(ini_store_save(part), 0) << f.name;
            EXPECT_EQ(ini_store_last_error_reason(part), INI_REASON_PARTIAL_STORE) << f.name;
        }
        ASSERT_EQ(ini_store_load_section(part, path.c_str(), f.options, "no such section"), 1) << f.name;
        EXPECT_EQ(held(part, nullptr), held(whole, nullptr)) << f.name;
    }
    EXPECT_EQ(ini_store_load_section(part, path.c_str(), 0, nullptr), 0);
    EXPECT_EQ(ini_store_last_error_reason(part), INI_REASON_NULL_TEXT);

    // A line that breaks a rule in a section not kept fails the load as it
    // fails the whole load: with its reason and line.
    const std::string wide(251, 'w');
    struct {
        std::string bytes;
        unsigned options;
        int reason;
        int line;
    } broken[] = {
        {"[a]\nk=1\n[b]\nno equals\n", INI_READ_COMMON, INI_REASON_NO_EQUALS, 4},
        {"[a]\n[b]\nk=" + std::string(INI_TEXT_MAX, 'v') + "\n", INI_READ_COMMON, INI_REASON_LINE_TOO_LONG, 3},
        {"[a]\n[b]\nk=v\n  " + wide + "\n  " + wide + "\n", INI_READ_COMMON, INI_REASON_TEXT_TOO_LONG, 5},
        {"[a]\n[b]\nk=v\n\n", 0, INI_REASON_EMPTY_LINE, 4},
        {"[b]\nk=v\n[]\nj=1\n[a]\n", INI_READ_COMMON, INI_REASON_NO_SECTION, 3},
    };
    for (const auto& b : broken) {
        write_bytes(path, b.bytes);
        EXPECT_EQ(ini_store_load_with(whole, path.c_str(), b.options), 0) << b.bytes;
        EXPECT_EQ(ini_store_load_section(part, path.c_str(), b.options, "a"), 0) << b.bytes;
        EXPECT_EQ(ini_store_last_error_reason(part), b.reason) << b.bytes;
        EXPECT_EQ(ini_store_last_error_line(part), b.line) << b.bytes;
        EXPECT_EQ(ini_store_last_error_reason(whole), b.reason) << b.bytes;
        EXPECT_EQ(ini_store_last_error_line(whole), b.line) << b.bytes;
    }
    ini_store_free(part);
    ini_store_free(whole);
}

} // namespace
