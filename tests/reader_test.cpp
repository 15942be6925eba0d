// SPDX-License-Identifier: MIT
// How a file's bytes become sections, entries and comments, and which files
// fail to load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <inifile/inifile.h>

#include "syntax/reader.h"
#include "support.h"

namespace {

// Feeds exact bytes to the loader and checks the resulting store, the messages, the reason and the
// line number. The table rows each go through three ways in: a load from a file, a load from
// memory and a direct parse into a separate store; the later tests build inputs that a table shows
// badly, such as missing files, folders, overlong names and block boundaries. The ini_ calls
// without a store argument share one store and one last error for the whole process, so tests that
// use them end with ini_close(0), and a result must be read before the next load replaces it.
struct ReadCase {
    const char* name;
    std::string bytes;
    // Compared as a pointer, not as text, so a row has to name the library's own constant; a
    // literal with the same words may have another address.
    const char* parseError; // what the parse itself leaves; null when it loads
    std::string store;      // what the store holds afterwards, as dump_store shows it
    // Rows that load can leave this out; a failing row has to give its reason.
    int reason = INI_REASON_NONE;
};

// Builds lines of an exact length: "k=" and 251 letters make 253 characters, the longest line that
// loads.
std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A failing row still lists what the lines before the bad one stored. In the expected text an LF
// inside a comment shows as a backslash and an n, so "#a" and ";b" joined read #a\n;b on one line.
// Bytes with a NUL need an explicit length, or the string would end there: "[M]\nk=v\0w\nx=y\n"
// counts 14. The comment limit includes the joining LF: 127 + 1 + 126 = 254 is kept, and one
// letter more fails.
const ReadCase kReadCases[] = {
    {"empty file loads as an empty store", "", nullptr, ""},
    {"a file of comments keeps them as the closing comment", "#a\n;b\n", nullptr, "#a\\n;b\n"},
    {"header and assignment", "[Main]\nPLC=5\n", nullptr, "[Main]\n  PLC=5\n"},
    {"last line without line end", "[Main]\nPLC=5", nullptr, "[Main]\n  PLC=5\n"},
    {"closing comment as last line without line end", "#top\n[M]\nk=v\n#end", nullptr, "[M] #top\n  k=v\n#end\n"},
    {"CR LF reads as LF", "[Main]\r\nPLC=5\r\n", nullptr, "[Main]\n  PLC=5\n"},
    {"CR before CR LF stays in the value", "[M]\r\nk=v\r\r\n", nullptr, "[M]\n  k=v\r\n"},
    {"lone CR is a character, not a line end", "[M]\rk=v\r", nullptr, "[M]\n"},
    {"Ctrl-Z ends the input", std::string("[M]\nk=v\n\x1a\n\nbad\n"), nullptr, "[M]\n  k=v\n"},
    {"Ctrl-Z inside a line ends it", std::string("[M]\nk=v\x1ajunk"), nullptr, "[M]\n  k=v\n"},
    {"CR then Ctrl-Z keeps the CR", std::string("[M]\nk=v\r\x1a"), nullptr, "[M]\n  k=v\r\n"},
    {"empty line fails, lines before it stay", "[M]\nk=v\n\nx=y\n", INI_ERROR_PARSE, "[M]\n  k=v\n",
     INI_REASON_EMPTY_LINE},
    {"second line end at the end fails", "[M]\nk=v\n\n", INI_ERROR_PARSE, "[M]\n  k=v\n", INI_REASON_EMPTY_LINE},
    {"empty line as CR LF fails", "[M]\r\n\r\n", INI_ERROR_PARSE, "[M]\n", INI_REASON_EMPTY_LINE},
    {"assignment before any header fails", "k=v\n[M]\n", INI_ERROR_PARSE, "", INI_REASON_NO_SECTION},
    {"line of blanks fails", "[M]\n  \n", INI_ERROR_PARSE, "[M]\n", INI_REASON_NO_EQUALS},
    {"marker after a blank is no comment", "[M]\n #c\n", INI_ERROR_PARSE, "[M]\n", INI_REASON_NO_EQUALS},
    {"marker after a blank starts a key", "[M]\n #x=1\n", nullptr, "[M]\n   #x=1\n"},
    {"blanks around = belong to key and value", "[M]\n k = v \n", nullptr, "[M]\n   k = v \n"},
    {"split at the last =", "[M]\na=b=c\n", nullptr, "[M]\n  a=b=c\n"},
    {"empty key and empty value", "[M]\n=v\nk=\n", nullptr, "[M]\n  =v\n  k=\n"},
    {"header name runs to the last ]", "[a]b]tail\n", nullptr, "[a]b]\n"},
    {"blanks and markers inside brackets", "[ a=#; ]\n", nullptr, "[ a=#; ]\n"},
    {"header without ] fails", "[M]\n[N\n", INI_ERROR_PARSE, "[M]\n", INI_REASON_NO_BRACKET},
    {"empty section name is a section", "[]\n", nullptr, "[]\n"},
    {"assignment under an empty name fails", "[M]\n[]\nk=v\n", INI_ERROR_PARSE, "[M]\n[]\n", INI_REASON_NO_SECTION},
    {"comment lines join with LF and keep their markers", "#a\n;b\n#c\n[M]\n;x\nk=v\n", nullptr,
     "[M] #a\\n;b\\n#c\n  k=v ;x\n"},
    {"closing comment after the last assignment", "[M]\nk=v\n#end\n", nullptr, "[M]\n  k=v\n#end\n"},
    {"repeated header adds to the first place and takes the last comment", "[A]\na=1\n[B]\n#c\n[A]\nb=2\n", nullptr,
     "[A] #c\n  a=1\n  b=2\n[B]\n"},
    {"repeated key keeps its place, takes last value and comment", "[A]\n#x\nk=1\nj=0\nk=2\n", nullptr,
     "[A]\n  k=2\n  j=0\n"},
    {"case and blanks make names differ", "[M]\n[m]\n[ M]\n", nullptr, "[M]\n[m]\n[ M]\n"},
    {"NUL in a line fails at that line", std::string("[M]\nk=v\0w\nx=y\n", 14), INI_ERROR_PARSE, "[M]\n",
     INI_REASON_NUL_BYTE},
    {"line beginning with NUL fails", std::string("[M]\n\0\n", 6), INI_ERROR_PARSE, "[M]\n", INI_REASON_NUL_BYTE},
    {"253 characters and LF read whole", "[M]\nk=" + repeat('v', 251) + "\n", nullptr,
     "[M]\n  k=" + repeat('v', 251) + "\n"},
    {"253 characters as last line read whole", "[M]\nk=" + repeat('v', 251), nullptr,
     "[M]\n  k=" + repeat('v', 251) + "\n"},
    {"253 characters and CR LF read whole", "[M]\nk=" + repeat('v', 251) + "\r\n", nullptr,
     "[M]\n  k=" + repeat('v', 251) + "\n"},
    {"254 characters fail before reaching the store", "[M]\nk=" + repeat('v', 252) + "\n", INI_ERROR_PARSE, "[M]\n",
     INI_REASON_LINE_TOO_LONG},
    {"254 characters as last line fail", "[M]\nk=" + repeat('v', 252), INI_ERROR_PARSE, "[M]\n",
     INI_REASON_LINE_TOO_LONG},
    {"long value with = in its tail fails whole", "[M]\nk=" + repeat('v', 260) + "=x\n", INI_ERROR_PARSE, "[M]\n",
     INI_REASON_LINE_TOO_LONG},
    {"300-character comment line fails", "[M]\n#" + repeat('c', 299) + "\nk=v\n", INI_ERROR_PARSE, "[M]\n",
     INI_REASON_LINE_TOO_LONG},
    {"comment block of 254 characters is kept", "[M]\n#" + repeat('a', 126) + "\n#" + repeat('b', 125) + "\nk=v\n",
     nullptr, "[M]\n  k=v #" + repeat('a', 126) + "\\n#" + repeat('b', 125) + "\n"},
    {"comment block past 254 characters fails", "[M]\n#" + repeat('a', 126) + "\n#" + repeat('b', 126) + "\nk=v\n",
     INI_ERROR_PARSE, "[M]\n", INI_REASON_COMMENT_TOO_LONG},
};

// GoogleTest finds this by the argument's type and prints the row's name in failures, where it
// would otherwise dump the struct's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Has no state of its own; it makes every row a separate test, which can be filtered and fails
// alone.
class ReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, LoadAndParseGiveTheStoreAndMessage)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    int loaded = load_bytes(dir, c.bytes);
    EXPECT_EQ(loaded, c.parseError == nullptr ? 1 : 0);
    // A failed load leaves the general message whatever the cause; the specific one shows only in
    // the direct parse below.
    EXPECT_EQ(ini_last_error(), c.parseError == nullptr ? nullptr : INI_ERROR_LOAD);
    EXPECT_EQ(dump_store(), c.store);
    EXPECT_EQ(ini_last_error_reason(), c.reason);
    // Kept because the load from memory replaces it. The table has no expected line, so the two
    // loads are only compared with each other; FailedLoadTellsItsLine checks actual numbers.
    int line = ini_last_error_line();

    // The same bytes from memory give the same.
    EXPECT_EQ(ini_load_buffer(c.bytes.data(), c.bytes.size()), loaded);
    EXPECT_EQ(ini_last_error(), c.parseError == nullptr ? nullptr : INI_ERROR_LOAD);
    EXPECT_EQ(dump_store(), c.store);
    EXPECT_EQ(ini_last_error_reason(), c.reason);
    EXPECT_EQ(ini_last_error_line(), line);

    // The parse itself tells why.
    IniStore* store = ini_store_new();
    // Reads the in.ini that load_bytes left in the folder, so the folder has to outlive the first
    // load.
    IniParseResult parsed = ini_parse_path(ini_record_of(store), dir.file("in.ini").c_str());
    EXPECT_EQ(parsed.message, c.parseError);
    EXPECT_EQ(dump_store(store), c.store);
    ini_store_free(store);
    ini_close(0);
}

// What the parse of a file that cannot be read tells.
const char* parse_message(const std::string& path)
{
    // The message is returned after its store is freed, so it must not point into that store.
    // Using a separate store also leaves the shared one, with its remembered file name, untouched.
    IniStore* store = ini_store_new();
    const char* message = ini_parse_path(ini_record_of(store), path.c_str()).message;
    ini_store_free(store);
    return message;
}

// GoogleTest wants distinct test names without blanks or punctuation, so two rows must not have
// names that test_name turns into the same one.
INSTANTIATE_TEST_SUITE_P(Lines, ReadRules, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return test_name(info.param.name); });

TEST(Reader, FailedLoadTellsItsLine)
{
    struct {
        std::string bytes;
        int line;
    } cases[] = {
        {"[M]\na=1\nb=2\nc=3\nd=4\ne=5\nbroken\n", 7},
        {"k=v\n", 1},
        {"[M]\r\n\r\n", 2},
        {"[M]\rx=1\n\n", 2}, // a lone CR ends no line
        {"[M]\nk=v\nk=" + std::string(300, 'v') + "\n", 3},
        {std::string("[M]\n\0\n", 6), 2},
        {"#" + std::string(200, 'a') + "\n#" + std::string(200, 'b') + "\n[M]\n", 2},
        {"[M]\nk=v\n", 0},
        {"", 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        load_bytes(dir, c.bytes);
        EXPECT_EQ(ini_last_error_line(), c.line) << c.bytes;
    }
    // Sets the line to 1 first, so that the 0 after the missing file shows a reset and not a value
    // left from the loop.
    load_bytes(dir, "broken\n");
    EXPECT_EQ(ini_load(dir.file("absent.ini").c_str()), 0);
    EXPECT_EQ(ini_last_error_line(), 0);
    make_folder(dir.file("folder"));
    EXPECT_EQ(ini_load(dir.file("folder").c_str()), 0);
    EXPECT_EQ(ini_last_error_line(), 0);
    ini_close(0);
}

TEST(Reader, CrLfSplitAcrossReadBlocksIsOneLineEnd)
{
    // "k=v" ends right where a read block ends, its CR LF straddling two blocks.
    std::string head = "[M]\n";
    std::string filler;
    // The 3 is the length of "k=v". The header's 4 bytes and 4094 filler lines of 4 bytes give
    // 16380, and "k=v" brings that to 16383, so its CR is byte 16384 and its LF byte 16385. The
    // number follows the reader's block size: with another size the test would still pass, but no
    // longer split the pair.
    while (head.size() + filler.size() + 3 < 16383) {
        filler += "x=y\n";
    }
    ASSERT_EQ(head.size() + filler.size() + 3, 16383u);
    TempDir dir;
    ASSERT_EQ(load_bytes(dir, head + filler + "k=v\r\nz=1\r\n"), 1);
    // A CR taken for a character would leave "v\r" here; the next key shows that reading went on
    // at the right byte.
    EXPECT_STREQ(ini_get_value("M", "k"), "v");
    EXPECT_STREQ(ini_get_value("M", "z"), "1");
    ini_close(0);
}

// The split's "=" is found with the line's end, sixteen bytes at a time:
// lines of every length up to a few groups, with one to three "=" in any
// group, the next line's close behind, CR LF or LF, each split at its own
// last "=", from a file and from a buffer.
TEST(Reader, EachLineSplitsAtItsOwnLastEquals)
{
    std::string bytes = "[S]\n";
    std::vector<std::pair<std::string, std::string>> expected;
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The high bits
    // are used below because the low bits of such a generator repeat after a short period.
    std::uint32_t state = 7;
    for (int i = 0; i < 600; ++i) {
        std::string line = "n" + std::to_string(i) + "_";
        state = state * 1103515245u + 12345u;
        std::size_t length = line.size() + (state >> 16) % 50;
        while (line.size() < length) {
            state = state * 1103515245u + 12345u;
            line += (state >> 16) % 7 == 0 ? '=' : static_cast<char>('a' + (state >> 20) % 26);
        }
        // A line without "=" would fail the whole load. Adding it at the end also gives entries
        // with an empty value.
        if (line.find('=') == std::string::npos) {
            line += '=';
        }
        // The expected pair is worked out independently of the reader: "n5_a=b=c" gives the key
        // "n5_a=b" and the value "c".
        std::size_t split = line.rfind('=');
        expected.emplace_back(line.substr(0, split), line.substr(split + 1));
        bytes += line + (i % 3 == 0 ? "\r\n" : "\n");
        if (i % 5 == 0) {
            // The "=" signs in this comment must neither make an entry nor move the split of a
            // line beside it.
            bytes += "; a=comment=line\n";
        }
    }
    TempDir dir;
    std::string path = dir.file("equals.ini");
    write_bytes(path, bytes);
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "buffer");
        IniStore* store = ini_store_new();
        ASSERT_EQ(fromFile ? ini_store_load(store, path.c_str())
                           : ini_store_load_buffer(store, bytes.data(), bytes.size()),
                  1);
        // All 600 entries have to be there, which the lookups alone would not show if extra ones
        // had been made.
        EXPECT_EQ(ini_store_find_section(store, "S")->entryCount, static_cast<int>(expected.size()));
        for (const auto& entry : expected) {
            EXPECT_STREQ(ini_store_value(store, "S", entry.first.c_str()), entry.second.c_str()) << entry.first;
        }
        ini_store_free(store);
    }
}

TEST(Reader, MissingFileFailsWithEmptyStoreAndRemembersTheName)
{
    TempDir dir;
    std::string path = dir.file("absent.ini");
    EXPECT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_LOAD);
    EXPECT_EQ(dump_store(), "");
    EXPECT_EQ(parse_message(path), INI_ERROR_OPEN);

    // The name stays remembered: a save goes to it.
    ASSERT_EQ(ini_load(path.c_str()), 0);
    // A missing file does not count as partly read, so the save is allowed and creates it from the
    // empty store.
    EXPECT_EQ(ini_save(), 1);
    // The empty string differs from the empty optional of an absent file, so this proves that the
    // file was made.
    EXPECT_EQ(read_bytes(path), std::string(""));
    ini_close(0);
}

// On POSIX systems a folder can be opened for reading and only the read fails, so a reader that
// ignored read errors would take it for an empty file.
TEST(Reader, FolderIsAReadErrorNotAnEmptyFile)
{
    TempDir dir;
    std::string path = dir.file("sample.ini");
    make_folder(path);
    EXPECT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_LOAD);
    EXPECT_EQ(parse_message(path), INI_ERROR_OPEN);
    ini_close(0);
}

TEST(Reader, OverlongFileNameIsNotOpenedAndNotRemembered)
{
    TempDir dir;
    std::string path = dir.file(std::string(250, 'n'));
    ASSERT_GT(path.size(), static_cast<std::size_t>(INI_TEXT_MAX));
    write_bytes(path, "[Main]\nPLC=5\n");
    // A second file lies at the name cut to the limit. A loader that shortened the path would find
    // it and store PLC=cut, and a later save would overwrite it.
    std::string cut = path.substr(0, INI_TEXT_MAX);
    write_bytes(cut, "[Main]\nPLC=cut\n");

    EXPECT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_LOAD);
    EXPECT_EQ(dump_store(), "");
    // No save can reach the cut name, or any name.
    EXPECT_EQ(ini_save(), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    EXPECT_EQ(read_bytes(cut), std::string("[Main]\nPLC=cut\n"));
    ini_close(0);
}

TEST(Reader, SecondLoadStartsFromAnEmptyStore)
{
    TempDir dir;
    ASSERT_EQ(load_bytes(dir, "[A]\na=1\n"), 1);
    ASSERT_EQ(load_bytes(dir, "[B]\nb=2\n"), 1);
    // Entries left from the first load would show here as a section [A] before [B].
    EXPECT_EQ(dump_store(), "[B]\n  b=2\n");
    ini_close(0);
}

} // namespace
