// SPDX-License-Identifier: MIT
// The rows of the README's "Coming from another INI library": each example,
// what the strict format makes of it, and what the option that reads it as
// the other libraries do makes of it.
#include <gtest/gtest.h>

#include <string>

#include <inifile/inifile.h>

#include "support.h"

namespace {

struct NewcomerCase {
    const char* rule;
    std::string example;
    int strictReason;        // the reason the strict load fails with; 0 when it loads
    std::string strictStore; // what the strict load gives (when it loads)
    unsigned option;         // the option that reads it as the other libraries do
    std::string optionStore;
};

const NewcomerCase kRows[] = {
    {"empty lines", "[a]\nk=1\n\n[b]\n", INI_REASON_EMPTY_LINE, "", INI_READ_BLANK_LINES, "[a]\n  k=1\n[b]\n"},
    {"blanks around =", "[a]\nhost = x\n", 0, "[a]\n  host = x\n", INI_READ_TRIM, "[a]\n  host=x\n"},
    {"the last =", "[a]\nurl=http://h?q=1\n", 0, "[a]\n  url=http://h?q=1\n", INI_READ_FIRST_EQUALS,
     "[a]\n  url=http://h?q=1\n"},
    {"inline comments", "[a]\nport=80 ; web\n", 0, "[a]\n  port=80 ; web\n", INI_READ_COMMON, "[a]\n  port=80 ; web\n"},
    {"keys before the first section", "k=1\n[a]\n", INI_REASON_NO_SECTION, "", INI_READ_GLOBAL_KEYS,
     "[]\n  k=1\n[a]\n"},
    {"letter case", "[Main]\nPLC=5\n", 0, "[Main]\n  PLC=5\n", INI_READ_ANY_CASE, "[Main]\n  PLC=5\n"},
    {"a byte order mark", "\xEF\xBB\xBF[a]\nk=1\n", INI_REASON_NO_EQUALS, "", INI_READ_BOM, "[a]\n  k=1\n"},
    {"indented lines", "[a]\n  k=1\n", 0, "[a]\n    k=1\n", INI_READ_INDENTED, "[a]\n  k=1\n"},
    {"continuation lines", "[a]\nk=1\n  2\n", INI_REASON_NO_EQUALS, "", INI_READ_CONTINUATION, "[a]\n  k=1\n2\n"},
    {"long values", "[a]\nk=" + std::string(300, 'v') + "\n", INI_REASON_LINE_TOO_LONG, "", INI_READ_LONG_TEXTS,
     "[a]\n  k=" + std::string(INI_TEXT_MAX, 'v') + "\n"},
    {"colons", "[a]\nk: v\n", INI_REASON_NO_EQUALS, "", INI_READ_COMMON, "[a]\n  k=v\n"},
    {"repeated keys", "[a]\nk=1\nk=2\n", 0, "[a]\n  k=2\n", INI_READ_COMMON, "[a]\n  k=1\n  k=2\n"},
    {"keys alone", "[mysqld]\nskip-name-resolve\nport = 3306\n", INI_REASON_NO_EQUALS, "",
     INI_READ_COMMON | INI_READ_BARE_KEYS, "[mysqld]\n  skip-name-resolve\n  port=3306\n"},
    {"a comment among continuation lines", "[env]\nbuild_flags =\n  -DA\n; -DB\n  -DC=1\n", INI_REASON_NO_EQUALS, "",
     INI_READ_COMMON, "[env]\n  build_flags=\n-DA\n-DC=1\n"},
};

TEST(Newcomers, EachRowOfTheReadmeTable)
{
    IniStore* store = ini_store_new();
    for (const NewcomerCase& c : kRows) {
        SCOPED_TRACE(c.rule);
        int loaded = ini_store_load_buffer(store, c.example.data(), c.example.size());
        EXPECT_EQ(loaded, c.strictReason == 0 ? 1 : 0);
        EXPECT_EQ(ini_store_last_error_reason(store), c.strictReason);
        if (loaded == 1) {
            EXPECT_EQ(dump_store(store), c.strictStore);
        }
        ASSERT_EQ(ini_store_load_buffer_with(store, c.example.data(), c.example.size(), c.option), 1);
        EXPECT_EQ(dump_store(store), c.optionStore);
    }
    // The lookups that the rows promise.
    ASSERT_EQ(ini_store_load_buffer_with(store, "[Main]\nPLC=5\n", 13, INI_READ_ANY_CASE), 1);
    EXPECT_STREQ(ini_store_value(store, "main", "plc"), "5");
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nport=80 ; web\n", 18, INI_READ_INLINE_COMMENTS), 1);
    EXPECT_STREQ(ini_store_value(store, "a", "port"), "80");
    ASSERT_EQ(ini_store_load_buffer(store, "[a]\nhost = x\n", 13), 1);
    EXPECT_STREQ(ini_store_value(store, "a", "host"), "");
    // A value that is not a number, told apart from an absent one.
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nport=80 ; web\n", 17, INI_READ_COMMON), 1);
    long port = 8080;
    EXPECT_EQ(ini_store_get_long(store, "a", "port", 8080), 8080);
    EXPECT_EQ(ini_store_read_long(store, "a", "port", &port), -1);
    EXPECT_EQ(ini_store_read_long(store, "a", "absent", &port), 0);
    EXPECT_EQ(port, 8080);
    ini_store_free(store);
}

} // namespace
