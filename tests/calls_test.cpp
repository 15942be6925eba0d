// SPDX-License-Identifier: MIT
// The everyday calls: typed reads, a set that keeps the comment, removal,
// memory buffers, the reason of a failure, the version, and null texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <inifile/inifile.h>

#include "support.h"

namespace {

// Checks the everyday calls by what a caller can observe: results, the recorded message, reason
// and system error, and dumps of the store as text. Tests on this fixture start from an empty
// default store and close it at the end, so that no record reaches the next test; the others make
// stores of their own or close the default one themselves. Many tests run a table of cases through
// one loop, with fallbacks and marks that no expected value in the table equals. Refusals are
// checked twice over, by the reason they give and by a dump that must equal the one taken before.
class Calls : public ::testing::Test {
protected:
    void SetUp() override { ini_create_store(); }
    // Runs also after a test that has closed the store itself, as RefusedSetChangesNothing does,
    // so a close without a store has to be accepted.
    void TearDown() override { ini_close(0); }
};

// The fallbacks 99 and 9 double as the table's mark for a refused text. A new case must therefore
// not hold a text that really reads as 99, or a refusal could not be told from a read.
TEST_F(Calls, TypedReads)
{
    // The rows fix the grammar: a leading zero stays decimal ("010" is 10, not 8), hexadecimal is
    // for whole numbers alone ("0x1F" is 31 as a long and refused as a double), and blanks at
    // either end refuse the text. A double too large or too small to hold is refused ("1e400",
    // "1e-400"), while a subnormal one is read.
    struct {
        const char* value;
        long asLong;     // 99: not a number
        double asDouble; // 99: not a number
        int asBool;      // 9: not a truth value
    } cases[] = {
        {"0", 0, 0, 0},
        {"1", 1, 1, 1},
        {"-17", -17, -17, 9},
        {"+17", 17, 17, 9},
        {"010", 10, 10, 9},
        {"0x1F", 31, 99, 9},
        {"0X1f", 31, 99, 9},
        {"-0x10", -16, 99, 9},
        {"0x", 99, 99, 9},
        {"2.5", 99, 2.5, 9},
        {"-.5e1", 99, -5, 9},
        {"1e400", 99, 99, 9},
        {"1e-400", 99, 99, 9},
        {"5e-324", 99, 5e-324, 9}, // the least subnormal number
        {"-2.5e-310", 99, -2.5e-310, 9},
        {"inf", 99, 99, 9},
        {"nan", 99, 99, 9},
        {" 502", 99, 99, 9},
        {"502 ", 99, 99, 9},
        {"", 99, 99, 9},
        {"-", 99, 99, 9},
// The range's edges, those of the platform's long.
#if LONG_MAX == 9223372036854775807L
        {"9223372036854775807", LONG_MAX, 9223372036854775807.0, 9},
        {"-9223372036854775808", LONG_MIN, -9223372036854775808.0, 9},
        {"9223372036854775808", 99, 9223372036854775808.0, 9},
        {"0x7fffffffffffffff", LONG_MAX, 99, 9},
        {"0x8000000000000000", 99, 99, 9},
#else
        {"2147483647", LONG_MAX, 2147483647.0, 9},
        {"-2147483648", LONG_MIN, -2147483648.0, 9},
        {"2147483648", 99, 2147483648.0, 9},
        {"0x7fffffff", LONG_MAX, 99, 9},
        {"0x80000000", 99, 99, 9},
#endif
        {"TRUE", 99, 99, 1},
        {"Yes", 99, 99, 1},
        {"on", 99, 99, 1},
        {"False", 99, 99, 0},
        {"NO", 99, 99, 0},
        {"off", 99, 99, 0},
        {"onn", 99, 99, 9},
        {"y", 99, 99, 9},
    };
    for (const auto& c : cases) {
        // Adding a key that exists replaces its value, so the reads below see this case's text and
        // no earlier one.
        ini_add_entry("S", "k", c.value, "");
        EXPECT_EQ(ini_get_long("S", "k", 99), c.asLong) << c.value;
        EXPECT_EQ(ini_get_double("S", "k", 99), c.asDouble) << c.value;
        // The fallback comes back as it was given, not turned into 0 or 1; that is what lets 9
        // stand for no truth value.
        EXPECT_EQ(ini_get_bool("S", "k", 9), c.asBool) << c.value;
    }
    // Absent section or key: the fallback.
    EXPECT_EQ(ini_get_long("S", "absent", -3), -3);
    EXPECT_EQ(ini_get_double("absent", "k", 1.5), 1.5);
    EXPECT_EQ(ini_get_bool("S", nullptr, 7), 7);
}

// The reads that report tell an absent key from one that is not of the
// type, in a strict store and in a common one alike; `*out` changes only
// when the read gives 1.
TEST(ReadsThatReport, AbsentOfTheTypeOrNot)
{
    // The read columns hold what the call returns: 1 for a value read, 0 for an absent key, -1 for
    // a key whose text is not of the type. The value column beside a 0 or -1 is a filler that is
    // not compared.
    struct {
        const char* key;
        int longRead;
        long asLong;
        int doubleRead;
        double asDouble;
        int boolRead;
        int asBool;
    } cases[] = {
        {"port", 1, 9090, 1, 9090, -1, 0}, {"noted", -1, 0, -1, 0, -1, 0}, {"ratio", -1, 0, 1, 2.5, -1, 0},
        {"flag", -1, 0, -1, 0, 1, 1},      {"zero", 1, 0, 1, 0, 1, 0},     {"empty", -1, 0, -1, 0, -1, 0},
        {"absent", 0, 0, 0, 0, 0, 0},
    };
    // Both stores hold the same keys, so one table serves them. The common one has blanks around
    // its keys and values, which the load must take off, since a number with a blank at its end is
    // refused. "noted" fails in both, as the text after the ";" stays in the value.
    struct {
        const char* dialect;
        unsigned options;
        std::string bytes;
    } stores[] = {
        {"strict", 0, "[s]\nport=9090\nnoted=9090 ; the port\nratio=2.5\nflag=yes\nzero=0\nempty=\n"},
        {"common", INI_READ_COMMON,
         "[s]\n  port = 9090\n  noted = 9090 ; the port\n  ratio = 2.5\n  flag = yes\n  zero = 0\n  empty =\n"},
    };
    for (const auto& st : stores) {
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_buffer_with(store, st.bytes.data(), st.bytes.size(), st.options), 1) << st.dialect;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(st.dialect) + " " + c.key);
            // No case expects -7, so finding it after a read proves that the call left the
            // variable alone. The same number is the fallback further down, which makes both kinds
            // of read comparable.
            long asLong = -7;
            double asDouble = -7;
            int asBool = -7;
            EXPECT_EQ(ini_store_read_long(store, "s", c.key, &asLong), c.longRead);
            EXPECT_EQ(ini_store_read_double(store, "s", c.key, &asDouble), c.doubleRead);
            EXPECT_EQ(ini_store_read_bool(store, "s", c.key, &asBool), c.boolRead);
            // For "ratio" the long read gives -1, so asLong must still be -7, while the double
            // read gives 1 and asDouble must be 2.5.
            EXPECT_EQ(asLong, c.longRead == 1 ? c.asLong : -7);
            EXPECT_EQ(asDouble, c.doubleRead == 1 ? c.asDouble : -7);
            EXPECT_EQ(asBool, c.boolRead == 1 ? c.asBool : -7);
            // The reads with a fallback give the same answers.
            EXPECT_EQ(ini_store_get_long(store, "s", c.key, -7), asLong);
            EXPECT_EQ(ini_store_get_double(store, "s", c.key, -7), asDouble);
            EXPECT_EQ(ini_store_get_bool(store, "s", c.key, -7), asBool);
            // A null `out` asks only which.
            EXPECT_EQ(ini_store_read_long(store, "s", c.key, nullptr), c.longRead);
            // The reads of the record itself give the same answers.
            const IniEntry* entry = ini_find_entry(ini_store_find_section(store, "s"), c.key);
            long entryLong = -7;
            double entryDouble = -7;
            int entryBool = -7;
            // For the key "absent" the lookup gives a null entry, so these calls also fix that a
            // null record reads as 0 and leaves the variable alone.
            EXPECT_EQ(ini_entry_read_long(entry, &entryLong), c.longRead);
            EXPECT_EQ(ini_entry_read_double(entry, &entryDouble), c.doubleRead);
            EXPECT_EQ(ini_entry_read_bool(entry, &entryBool), c.boolRead);
            EXPECT_EQ(entryLong, asLong);
            EXPECT_EQ(entryDouble, asDouble);
            EXPECT_EQ(entryBool, asBool);
        }
        EXPECT_EQ(ini_store_read_long(store, "absent", "port", nullptr), 0);
        EXPECT_EQ(ini_store_read_bool(store, "s", nullptr, nullptr), 0);
        // An absent key or a text of another type is an answer, not a failure: after the whole
        // table the store still holds neither a message nor a reason.
        EXPECT_EQ(ini_store_last_error(store), nullptr);
        EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NONE);
        ini_store_free(store);
    }
    // A null store reads as one without the key, and a null out is accepted there too.
    EXPECT_EQ(ini_store_read_double(nullptr, "s", "port", nullptr), 0);
}

TEST(ReadsThatReport, TextOrItsFallback)
{
    IniStore* store = ini_store_new();
    const std::string bytes = "[s]\nhost=example.org\nempty=\n";
    ASSERT_EQ(ini_store_load_buffer(store, bytes.data(), bytes.size()), 1);
    const char* fallback = "localhost";
    EXPECT_STREQ(ini_store_get_text(store, "s", "host", fallback), "example.org");
    // Compares addresses, not characters: the text handed out is the store's own, the one
    // ini_store_value gives, and not a copy.
    EXPECT_EQ(ini_store_get_text(store, "s", "host", fallback), ini_store_value(store, "s", "host"));
    EXPECT_STREQ(ini_store_get_text(store, "s", "empty", fallback), "") << "an empty value is a value";
    EXPECT_EQ(ini_store_get_text(store, "s", "absent", fallback), fallback);
    EXPECT_EQ(ini_store_get_text(store, "absent", "host", fallback), fallback);
    EXPECT_EQ(ini_store_get_text(store, "s", nullptr, fallback), fallback);
    // With a null fallback a caller can tell an absent key, which gives null, from an empty value,
    // which gives "".
    EXPECT_EQ(ini_store_get_text(store, "s", "absent", nullptr), nullptr);
    EXPECT_EQ(ini_store_get_text(nullptr, "s", "host", fallback), fallback);
    ini_store_free(store);
}

// Each add of a store says whether it took the change; a refusal changes
// nothing in the store and sets the reason alone, leaving the message.
TEST(AddsThatReport, EachRefusalWithItsReason)
{
    const std::string tooLong(INI_TEXT_MAX + 1, 'x');
    const std::string commentTooLong(INI_TEXT_MAX, 'c'); // with its "#" one too many
    const char* t = tooLong.c_str();
    const char* ct = commentTooLong.c_str();
    // The lambdas capture nothing, as they must to convert to a plain function pointer. That is
    // why the two long texts reach them as arguments, and why rows that need neither still take
    // them.
    struct {
        const char* name;
        int (*add)(IniStore*, const char*, const char*);
        int reason;
    } cases[] = {
        {"section, null name",
         [](IniStore* s, const char*, const char*) { return ini_store_add_section(s, nullptr, ""); },
         INI_REASON_NULL_TEXT},
        {"section, null comment",
         [](IniStore* s, const char*, const char*) { return ini_store_add_section(s, "A", nullptr); },
         INI_REASON_NULL_TEXT},
        {"section, long name", [](IniStore* s, const char* t, const char*) { return ini_store_add_section(s, t, ""); },
         INI_REASON_TEXT_TOO_LONG},
        {"section, long comment",
         [](IniStore* s, const char*, const char* ct) { return ini_store_add_section(s, "A", ct); },
         INI_REASON_TEXT_TOO_LONG},
        {"entry, null section",
         [](IniStore* s, const char*, const char*) { return ini_store_add_entry(s, nullptr, "k", "v", ""); },
         INI_REASON_NULL_TEXT},
        {"entry, null key",
         [](IniStore* s, const char*, const char*) { return ini_store_add_entry(s, "A", nullptr, "v", ""); },
         INI_REASON_NULL_TEXT},
        {"entry, null value",
         [](IniStore* s, const char*, const char*) { return ini_store_add_entry(s, "A", "k", nullptr, ""); },
         INI_REASON_NULL_TEXT},
        {"entry, null comment",
         [](IniStore* s, const char*, const char*) { return ini_store_add_entry(s, "A", "k", "v", nullptr); },
         INI_REASON_NULL_TEXT},
        {"entry, long section in a new section",
         [](IniStore* s, const char* t, const char*) { return ini_store_add_entry(s, t, "k", "v", ""); },
         INI_REASON_TEXT_TOO_LONG},
        {"entry, long key",
         [](IniStore* s, const char* t, const char*) { return ini_store_add_entry(s, "A", t, "v", ""); },
         INI_REASON_TEXT_TOO_LONG},
        {"entry, long value in a new section",
         [](IniStore* s, const char* t, const char*) { return ini_store_add_entry(s, "B", "k", t, ""); },
         INI_REASON_TEXT_TOO_LONG},
        {"entry, long comment",
         [](IniStore* s, const char*, const char* ct) { return ini_store_add_entry(s, "A", "k", "w", ct); },
         INI_REASON_TEXT_TOO_LONG},
        {"closing comment, null",
         [](IniStore* s, const char*, const char*) { return ini_store_set_closing_comment(s, nullptr); },
         INI_REASON_NULL_TEXT},
        {"closing comment, long",
         [](IniStore* s, const char*, const char* ct) { return ini_store_set_closing_comment(s, ct); },
         INI_REASON_TEXT_TOO_LONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniStore* store = ini_store_new();
        // Gives the refused calls something to damage: an add that replaced the value or dropped
        // the comment before checking its texts would show in the dump.
        ASSERT_EQ(ini_store_add_entry(store, "A", "k", "v", "keep"), 1);
        ASSERT_EQ(ini_store_write_file(store, nullptr), 0); // a message for the refusal to keep
        const std::string before = dump_store(store);
        EXPECT_EQ(c.add(store, t, ct), 0);
        // The rows that name a new section matter most here: with a value too long for "B", no
        // empty [B] may be left behind, so the texts have to be checked before the section is
        // linked.
        EXPECT_EQ(dump_store(store), before);
        // The message is still the one of the failed write above, while the reason is already that
        // of the refused add; the two are set apart from each other.
        EXPECT_EQ(ini_store_last_error(store), INI_ERROR_OPEN);
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason);
        EXPECT_EQ(c.add(nullptr, t, ct), 0);
        ini_store_free(store);
    }

    IniStore* store = ini_store_new();
    // A comment given with its "#" is stored as it is, without a second one; one given without it,
    // such as "about a" in the tests below, gets it.
    EXPECT_EQ(ini_store_add_section(store, "A", "#a"), 1);
    EXPECT_EQ(ini_store_add_entry(store, "A", "k", "v", ""), 1);
    EXPECT_EQ(ini_store_add_entry(store, "A", "k", "w", ""), 1) << "a replacement is taken too";
    EXPECT_EQ(ini_store_set_closing_comment(store, "#end"), 1);
    EXPECT_EQ(ini_store_add_entry(store, "A", "j", "x=y", ""), 1) << "the round-trip rule waits for a write";
    EXPECT_EQ(dump_store(store), "[A] #a\n  k=w\n  j=x=y\n#end\n");
    EXPECT_EQ(ini_store_last_error(store), nullptr);
    ini_store_free(store);
}

// A locale whose decimal point is a comma: an installed one, or one made
// from the system's locale sources into `dir`. Null when neither can be had.
const char* comma_locale(const TempDir& dir)
{
    // A successful setlocale changes the whole process, and the locale found is left in force on
    // return, because the caller's reads depend on it. The caller has to set "C" again. The
    // decimal point is checked too, as the name alone does not prove a comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            return name;
        }
    }
#ifdef _WIN32
    (void)dir;
    return std::setlocale(LC_ALL, "German") != nullptr && std::localeconv()->decimal_point[0] == ',' ? "German"
                                                                                                     : nullptr;
#else
    // The path contains a slash, so localedef writes the locale into this folder instead of the
    // system's archive. Its last part has to be the name asked for below, since the search in
    // LOCPATH goes by that name.
    std::string made = dir.file("de_DE.UTF-8");
    // In this program's byte order, which the localedef of the machine that
    // emulates it may not share.
    const std::uint16_t one = 1;
    // The first byte of a 16-bit 1 is 0 only where the high byte comes first, so the option is
    // added on big-endian machines alone.
    std::string order = reinterpret_cast<const unsigned char*>(&one)[0] == 0 ? "--big-endian " : "";
    if (std::system(("localedef " + order + "-i de_DE -f UTF-8 " + made + " >/dev/null 2>&1").c_str()) == 0) {
        // Has to come before setlocale, which looks for the locale in this folder. It stays set on
        // return, even if the locale is then not usable, so the caller must call
        // forget_locale_path in either case.
        setenv("LOCPATH", dir.path().c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && std::localeconv()->decimal_point[0] == ',') {
            return "de_DE.UTF-8";
        }
    }
    return nullptr;
#endif
}

void forget_locale_path()
{
#ifndef _WIN32
    unsetenv("LOCPATH");
#endif
}

TEST_F(Calls, DoublesReadInTheCLocaleWhateverTheProgramsLocale)
{
    TempDir dir;
    const char* comma = comma_locale(dir);
    if (comma == nullptr) {
        // Needed even though no locale was found: a setlocale may have succeeded with a locale
        // that has no decimal comma. It stands before the skip because GTEST_SKIP returns from the
        // test.
        std::setlocale(LC_ALL, "C");
        forget_locale_path();
        GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef cannot make one";
    }
    ini_add_entry("S", "k", "2.5", "");
    // A conversion that followed the locale would stop at the point and not read 2.5. In the same
    // way "2,5" below must be refused, giving the fallback 0, though the locale would accept it.
    EXPECT_EQ(ini_get_double("S", "k", 0), 2.5);
    ini_add_entry("S", "k", "2,5", "");
    EXPECT_EQ(ini_get_double("S", "k", 0), 0);
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this line and later tests run in the "C" locale.
    std::setlocale(LC_ALL, "C");
    forget_locale_path();
}

TEST_F(Calls, SetKeepsTheCommentAndThePlace)
{
    ini_add_entry("S", "a", "1", "about a");
    ini_add_entry("S", "b", "2", "about b");
    // Unlike ini_add_entry, which takes a comment with the value, a set carries none and must
    // leave the one that is there.
    EXPECT_EQ(ini_set_value("S", "a", "10"), 1);
    EXPECT_EQ(dump_store(), "[S]\n  a=10 #about a\n  b=2 #about b\n");
    EXPECT_EQ(ini_set_value("S", "c", "3"), 1);
    EXPECT_EQ(ini_set_value("T", "d", "4"), 1);
    EXPECT_EQ(dump_store(), "[S]\n  a=10 #about a\n  b=2 #about b\n  c=3\n[T]\n  d=4\n");
    // A value that the store itself holds.
    EXPECT_EQ(ini_set_value("T", "e", ini_get_value("S", "b")), 1);
    // The new value is the comment of the very record being changed, so the set must not spoil its
    // source while it writes. The result reads "b=#about b #about b", the value first and then the
    // comment kept.
    EXPECT_EQ(ini_set_value("S", "b", ini_find_entry(ini_find_section("S"), "b")->comment), 1);
    EXPECT_EQ(dump_store(), "[S]\n  a=10 #about a\n  b=#about b #about b\n  c=3\n[T]\n  d=4\n  e=2\n");
}

TEST_F(Calls, RefusedSetChangesNothing)
{
    const std::string tooLong(INI_TEXT_MAX + 1, 'x');
    // The value alone is short enough for a text; only with "k=" before it does the line pass its
    // own, lower limit. This keeps the case apart from the one of a text that is too long.
    const std::string lineTooLong(INI_TEXT_MAX - 2, 'v'); // "k=" and it make 254 characters
    struct {
        const char* section;
        const char* key;
        const char* value;
        int reason;
    } cases[] = {
        {"S", "k", tooLong.c_str(), INI_REASON_TEXT_TOO_LONG},
        {tooLong.c_str(), "k", "v", INI_REASON_TEXT_TOO_LONG},
        {"S", "k", "http://y?q=1", INI_REASON_VALUE_EQUALS},
        {"S", "#k", "v", INI_REASON_KEY_MARKER},
        {"S", ";k", "v", INI_REASON_KEY_MARKER},
        {"S", "[k", "v", INI_REASON_KEY_MARKER},
        {"S", "k", "a\nb", INI_REASON_LINE_END_IN_TEXT},
        {"S\nT", "k", "v", INI_REASON_LINE_END_IN_TEXT},
        {"S", "k", "a\x1a", INI_REASON_END_OF_TEXT},
        // An LF decides before a 0x1A, and a 0x1A before an "=", wherever each stands.
        {"S", "k", "a=b\x1a", INI_REASON_END_OF_TEXT},
        {"S", "k", "a\x1a\nb", INI_REASON_LINE_END_IN_TEXT},
        {"", "k", "v", INI_REASON_EMPTY_SECTION_NAME},
        {"S", "k", lineTooLong.c_str(), INI_REASON_LINE_TOO_LONG},
        {nullptr, "k", "v", INI_REASON_NULL_TEXT},
        {"S", "k", nullptr, INI_REASON_NULL_TEXT},
    };
    ini_add_entry("S", "k", "old", "keep");
    ASSERT_EQ(ini_write_file(""), 0); // leaves a message that a refusal keeps
    const std::string before = dump_store();
    for (const auto& c : cases) {
        EXPECT_EQ(ini_set_value(c.section, c.key, c.value), 0) << c.reason;
        EXPECT_EQ(ini_last_error_reason(), c.reason);
        EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
        EXPECT_EQ(dump_store(), before);
    }
    // These names come from the last row, whose section and key are given and whose value is null.
    // A row added after it changes what is expected here.
    EXPECT_STREQ(ini_last_error_section(), "S");
    EXPECT_STREQ(ini_last_error_key(), "k");
    ini_close(0);
    EXPECT_EQ(ini_set_value("S", "k", "v"), 0); // no store
}

TEST_F(Calls, RemovalOfFirstMiddleAndLast)
{
    TempDir dir;
    // The "#b1" line belongs to the entry below it and goes when b1 is removed. "#end" has no
    // record after it, so it is the closing comment of the store and outlives the removal of [D].
    ASSERT_EQ(load_bytes(dir, "[A]\na=1\n[B]\n#b1\nb1=1\nb2=2\nb3=3\n[C]\nc=1\n[D]\n#end\n"), 1);
    EXPECT_EQ(ini_remove_entry("B", "b1"), 1);
    EXPECT_EQ(ini_remove_entry("B", "b3"), 1);
    EXPECT_EQ(ini_remove_entry("B", "b3"), 0);
    EXPECT_EQ(ini_remove_entry("X", "b3"), 0);
    // A and D are the first and last sections, as b1 and b3 are the first and last entries of B,
    // so both ends of both lists are unlinked here.
    EXPECT_EQ(ini_remove_section("A"), 1);
    EXPECT_EQ(ini_remove_section("D"), 1);
    EXPECT_EQ(ini_remove_section("D"), 0);
    EXPECT_EQ(dump_store(), "[B]\n  b2=2\n[C]\n  c=1\n#end\n");
    // What goes next goes last.
    ini_add_entry("B", "b4", "4", "");
    // With D gone, C is the last section and E must follow it, just as b4 must follow b2. A
    // removal that left the end of a list at the freed record would show here.
    ini_add_section("E", "");
    EXPECT_EQ(dump_store(), "[B]\n  b2=2\n  b4=4\n[C]\n  c=1\n[E]\n#end\n");
    EXPECT_EQ(ini_remove_section("C"), 1);
    EXPECT_EQ(ini_remove_entry("B", "b2"), 1);
    EXPECT_EQ(ini_remove_entry("B", "b4"), 1);
    // The save goes to the file that was loaded, and reading it again shows that B, now without
    // entries, is still written as a section.
    ASSERT_EQ(ini_save(), 1);
    ASSERT_EQ(ini_load(dir.file("in.ini").c_str()), 1);
    EXPECT_EQ(dump_store(), "[B]\n[E]\n#end\n");
    // A name that the store itself holds.
    EXPECT_EQ(ini_remove_section(ini_get_store()->firstSection->name), 1);
    EXPECT_EQ(dump_store(), "[E]\n#end\n");
}

TEST_F(Calls, FormatWritesAsSnprintfDoes)
{
    ini_add_entry("S", "k", "v", "");
    const std::string whole = "[S]\r\nk=v\r\n";
    // With no buffer the call only measures. The text is 10 bytes, 5 for each line with its CR and
    // LF, and the ending zero is not counted.
    EXPECT_EQ(ini_format(nullptr, 0), whole.size());
    char buffer[64];
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, whole.size(), whole.size() + 1, sizeof buffer - 1}) {
        // The mark is laid afresh for each size, so a byte written past the size shows. The
        // largest size is one below the buffer's, which keeps buffer[size] inside the array.
        std::memset(buffer, '@', sizeof buffer);
        EXPECT_EQ(ini_format(buffer, size), whole.size());
        if (size > 0) {
            // One byte of the size goes to the ending zero: size 5 gives the 4 bytes "[S]" and CR,
            // size 10 still loses the final LF, and size 11 is the first to hold the whole text.
            EXPECT_EQ(std::string(buffer), whole.substr(0, size - 1));
        }
        EXPECT_EQ(buffer[size], '@') << "nothing is written past the size";
    }
    // A store that the writer refuses gives nothing.
    ini_add_entry("S", "url", "http://y?q=1", "");
    EXPECT_EQ(ini_format(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_VALUE_EQUALS);
}

TEST_F(Calls, BufferLoadRemembersNoName)
{
    const char bytes[] = "[Main]\nPLC=5\n";
    // The length leaves out the zero that ends the literal, which is no part of the text.
    ASSERT_EQ(ini_load_buffer(bytes, sizeof bytes - 1), 1);
    EXPECT_STREQ(ini_get_value("Main", "PLC"), "5");
    EXPECT_EQ(ini_save(), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_NO_FILE_NAME);
    // A buffer cut short of its last line end, and the store's own bytes.
    ASSERT_EQ(ini_load_buffer(bytes, 11), 1);
    // The whole text is 13 bytes; the first 11 end right after "PLC=", so the load succeeds with
    // an empty value.
    EXPECT_STREQ(ini_get_value("Main", "PLC"), "");
    ini_add_entry("Main", "PLC", "[X]", "");
    const char* own = ini_get_value("Main", "PLC");
    // The bytes lie in the store that this load replaces, so they have to be read before the old
    // records are released. Their three characters, without a line end, make a header.
    ASSERT_EQ(ini_load_buffer(own, 3), 1);
    EXPECT_EQ(dump_store(), "[X]\n");
    IniStore* store = ini_store_new();
    ini_store_add_entry(store, "A", "k", "[Y]", "");
    ASSERT_EQ(ini_store_load_buffer(store, ini_store_value(store, "A", "k"), 3), 1);
    EXPECT_EQ(ini_store_find_section(store, "Y")->entryCount, 0);
    ini_store_free(store);
    // Null is accepted as an empty text when the length is 0; with a length of 1 it is refused,
    // since there would be a byte to read.
    EXPECT_EQ(ini_load_buffer(nullptr, 0), 1);
    EXPECT_EQ(ini_load_buffer(nullptr, 1), 0);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_NULL_TEXT);
}

TEST(Failures, EachTellsItsReasonAndSystemError)
{
    TempDir dir;
    make_folder(dir.file("folder"));
    write_bytes(dir.file("ok.ini"), "[A]\n");
    struct {
        std::string name;
        int reason;
        int systemError;
    } cases[] = {
#ifdef _WIN32 // the codes of GetLastError; a file taken for a folder is a path not found
        {dir.file("absent.ini"), INI_REASON_FILE_NOT_FOUND, 2},
        {dir.file("folder"), INI_REASON_IS_FOLDER, 5},
        {dir.file("ok.ini/x"), INI_REASON_FILE_NOT_FOUND, 3},
#else
        {dir.file("absent.ini"), INI_REASON_FILE_NOT_FOUND, ENOENT},
        {dir.file("folder"), INI_REASON_IS_FOLDER, EISDIR},
        {dir.file("ok.ini/x"), INI_REASON_CANNOT_OPEN, ENOTDIR},
#endif
        {dir.file(std::string(INI_TEXT_MAX, 'n')), INI_REASON_NAME_TOO_LONG, 0},
        {dir.file("ok.ini"), INI_REASON_NONE, 0},
    };
    // The row that succeeds comes last, after the failures, so it also shows that a good load
    // clears the reason and the system error they left.
    for (const auto& c : cases) {
        EXPECT_EQ(ini_load(c.name.c_str()), c.reason == INI_REASON_NONE ? 1 : 0) << c.name;
        EXPECT_EQ(ini_last_error_reason(), c.reason) << c.name;
        EXPECT_EQ(ini_last_error_errno(), c.systemError) << c.name;
        // A failure's reason must have a text. For the row that succeeds the comparison is with
        // "x" instead, so that an empty text is accepted there.
        EXPECT_STRNE(ini_reason_text(c.reason), c.reason == INI_REASON_NONE ? "x" : "");
    }
    EXPECT_EQ(ini_load(nullptr), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_LOAD);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_NULL_TEXT);
    // Numbers outside the range of reasons give an empty text rather than null, so the result can
    // be printed without a check.
    EXPECT_STREQ(ini_reason_text(-1), "");
    EXPECT_STREQ(ini_reason_text(1000), "");
    ini_close(0);
}

TEST(Version, HeaderAndLibraryAgree)
{
    EXPECT_STREQ(ini_version(), INIFILE_VERSION);
    // The version string and the three numbers are separate macros; this fails when a release
    // changes one and forgets another.
    EXPECT_EQ(std::to_string(INIFILE_VERSION_MAJOR) + "." + std::to_string(INIFILE_VERSION_MINOR) + "." +
                  std::to_string(INIFILE_VERSION_PATCH),
              INIFILE_VERSION);
}

// No call dereferences a null text: reads give their empty answer, adds
// change nothing, loads and writes are refused.
TEST_F(Calls, NullTextsAreNeverRead)
{
    ini_add_entry("S", "k", "v", "c");
    const std::string before = dump_store();
    ini_add_section(nullptr, "");
    ini_add_section("S", nullptr);
    ini_add_entry(nullptr, "k", "v", "");
    ini_add_entry("S", nullptr, "v", "");
    ini_add_entry("S", "k", nullptr, "");
    ini_add_entry("S", "k", "v", nullptr);
    ini_set_closing_comment(nullptr);
    // The refused adds name a section and a key that exist, so one that changed the value or the
    // comment in part would differ from the dump taken before.
    EXPECT_EQ(dump_store(), before);
    EXPECT_EQ(ini_find_section(nullptr), nullptr);
    EXPECT_EQ(ini_find_entry(ini_find_section("S"), nullptr), nullptr);
    EXPECT_STREQ(ini_get_value(nullptr, "k"), "");
    EXPECT_STREQ(ini_get_value("S", nullptr), "");
    EXPECT_EQ(ini_remove_entry("S", nullptr), 0);
    EXPECT_EQ(ini_remove_section(nullptr), 0);
    EXPECT_EQ(ini_write_file(nullptr), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_NULL_TEXT);
    // A null buffer only measures, whatever size comes with it. The next check rules out that both
    // calls agree by failing with 0.
    EXPECT_EQ(ini_format(nullptr, 10), ini_format(nullptr, 0));
    EXPECT_GT(ini_format(nullptr, 0), 0u);
    EXPECT_EQ(dump_store(), before);
}

// Texts that point into the store itself, handed to the calls that free or
// overwrite what they point at (the asan build sees any read after free).
TEST(SelfReference, CallsCopyTextsFromTheStoreFirst)
{
    TempDir dir;
    std::string target = dir.file("target.ini");
    write_bytes(target, "[Main]\nPLC=7\n");
    ASSERT_EQ(load_bytes(dir, "[Include]\nfile=" + target + "\n"), 1);
    // The file name is a value of the store that this load replaces, so it must be copied before
    // the old records go.
    ASSERT_EQ(ini_load(ini_get_value("Include", "file")), 1);
    EXPECT_STREQ(ini_get_value("Main", "PLC"), "7");

    // Value and comment both point at the value being replaced. Each must be taken before either
    // is written; the comment then becomes "#7".
    ini_add_entry("Main", "PLC", ini_get_value("Main", "PLC"), ini_find_entry(ini_find_section("Main"), "PLC")->value);
    EXPECT_EQ(dump_store(), "[Main]\n  PLC=7 #7\n");
    // Adding a section that exists replaces its comment and keeps its entries. Here the new
    // comment is the section's own name.
    ini_add_section(ini_find_section("Main")->name, ini_find_section("Main")->name);
    EXPECT_EQ(dump_store(), "[Main] #Main\n  PLC=7 #7\n");
    // The key passed in belongs to the entry that the call frees, so it may not be read once the
    // entry is gone.
    EXPECT_EQ(ini_remove_entry("Main", ini_find_section("Main")->firstEntry->key), 1);

    IniStore* store = ini_store_new();
    ini_store_add_entry(store, "S", "file", target.c_str(), "");
    // The same on a store made by the caller, where the name again lies in the records that the
    // load replaces.
    ASSERT_EQ(ini_store_load(store, ini_store_value(store, "S", "file")), 1);
    EXPECT_STREQ(ini_store_value(store, "Main", "PLC"), "7");
    ini_store_free(store);
    ini_close(0);
}

} // namespace
