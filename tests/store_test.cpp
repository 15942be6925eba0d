// SPDX-License-Identifier: MIT
// Adding, replacing and finding sections and entries, the comment and length
// rules, and what each operation leaves in the last error.
#include <gtest/gtest.h>

#include <string>

#include <inifile/inifile.h>

#include "support.h"

namespace {

// Leaves a message in the last error without touching the store: a write to
// an empty name fails to open.
void record_error()
{
    // A failed ASSERT in this helper returns from the helper only, so the calling test still runs
    // on.
    ASSERT_EQ(ini_write_file(""), 0);
    ASSERT_EQ(ini_last_error(), INI_ERROR_OPEN);
}

// Each test starts with an empty store, but creating one does not reset the last error. Tests that
// check the error therefore call record_error first.
class Store : public ::testing::Test {
protected:
    void SetUp() override { ini_create_store(); }
    void TearDown() override { ini_close(0); }
};

TEST_F(Store, EmptyStoreFindsNothing)
{
    EXPECT_EQ(ini_find_section(""), nullptr);
    EXPECT_EQ(ini_find_section("Main"), nullptr);
    EXPECT_EQ(ini_find_entry(nullptr, "k"), nullptr);
    // A missing section yields an empty string rather than null, so the result alone cannot tell a
    // missing entry from an empty value.
    EXPECT_STREQ(ini_get_value("Main", "PLC"), "");
    EXPECT_EQ(dump_store(), "");
}

TEST_F(Store, NamesAndKeysDifferByCaseAndBlanks)
{
    for (const char* name : {"a", "A", " a", "a "}) {
        ini_add_section(name, "");
    }
    // Section "s" was never added by itself; the first entry creates it and the other three join
    // it.
    for (const char* name : {"a", "A", " a", "a "}) {
        ini_add_entry("s", name, name, "");
    }
    // The dump indents entries by two blanks, so the third blank before " a" belongs to the key.
    EXPECT_EQ(dump_store(), "[a]\n[A]\n[ a]\n[a ]\n[s]\n  a=a\n  A=A\n   a= a\n  a =a \n");
    EXPECT_STREQ(ini_get_value("s", "A"), "A");
    EXPECT_STREQ(ini_get_value("S", "A"), "");
}

TEST_F(Store, EmptyNameIsFoundByTheEmptyNameOnly)
{
    ini_add_section("", "");
    ini_add_entry("", "k", "v", "");
    EXPECT_NE(ini_find_section(""), nullptr);
    EXPECT_EQ(ini_find_section(" "), nullptr);
    EXPECT_STREQ(ini_get_value("", "k"), "v");
}

TEST_F(Store, RepeatedSectionKeepsPlaceAndEntriesTakesNewComment)
{
    ini_add_section("A", "first");
    ini_add_entry("A", "k", "1", "");
    ini_add_section("B", "");
    ini_add_section("A", "second");
    EXPECT_EQ(dump_store(), "[A] #second\n  k=1\n[B]\n");
    // An empty comment removes the old one instead of leaving it in place.
    ini_add_section("A", "");
    EXPECT_EQ(dump_store(), "[A]\n  k=1\n[B]\n");
    EXPECT_EQ(ini_get_store()->sectionCount, 2);
}

TEST_F(Store, RepeatedKeyReplacesValueAndCommentInPlace)
{
    ini_add_entry("A", "k", "1", "old");
    ini_add_entry("A", "j", "2", "");
    // This pointer is taken before the replacement and is no copy. A caller that needs the old
    // value must copy it first.
    const char* value = ini_get_value("A", "k");
    ini_add_entry("A", "k", "3", "new");
    EXPECT_EQ(dump_store(), "[A]\n  k=3 #new\n  j=2\n");
    EXPECT_STREQ(value, "3"); // a value text shows later replacements
    ini_add_entry("A", "k", "4", "");
    EXPECT_EQ(dump_store(), "[A]\n  k=4\n  j=2\n");
    EXPECT_EQ(ini_find_section("A")->entryCount, 2);
}

TEST_F(Store, EntryIntoMissingSectionAddsItAtTheEndAndClearsTheError)
{
    ini_add_section("A", "c");
    record_error();
    ini_add_entry("B", "k", "v", "");
    EXPECT_EQ(ini_last_error(), nullptr);
    EXPECT_EQ(dump_store(), "[A] #c\n[B]\n  k=v\n");
    EXPECT_EQ(ini_get_store()->sectionCount, 2);
    EXPECT_EQ(ini_find_section("B")->entryCount, 1);
}

TEST_F(Store, AddingASectionClearsTheErrorWhetherNewOrReplaced)
{
    record_error();
    ini_add_section("A", "");
    EXPECT_EQ(ini_last_error(), nullptr);
    // The first add already cleared the error, so it is recorded again; otherwise the check after
    // the replacement would prove nothing.
    record_error();
    ini_add_section("A", "again");
    EXPECT_EQ(ini_last_error(), nullptr);
}

TEST_F(Store, EntryIntoExistingSectionAndLookupsKeepTheError)
{
    // The section must exist before the error is recorded, because an entry that has to create its
    // section clears the error.
    ini_add_section("A", "");
    record_error();
    ini_add_entry("A", "k", "v", "");
    ini_add_entry("A", "k", "w", "");
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    ini_get_value("A", "k");
    ini_find_section("x");
    ini_find_entry(ini_find_section("A"), "k");
    ini_set_closing_comment("#c");
    ini_create_store();
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
}

TEST_F(Store, CommentRule)
{
    // Text starting with "#" or ";" is kept, other text gets one "#" in front, and empty text
    // stays empty. Only the very first character counts: " #x" starts with a blank and becomes "#
    // #x", and in "a\nb" the second line gets no mark.
    struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"", ""},        {"x", "#x"},       {"#x", "#x"}, {";x", ";x"},
        {" #x", "# #x"}, {"a\nb", "#a\nb"}, {"#", "#"},   {";a\n#b", ";a\n#b"},
    };
    // The same section and key serve all cases, so after the first pass each add also replaces the
    // comment of the case before.
    for (const auto& c : cases) {
        ini_add_section("S", c.given);
        EXPECT_STREQ(ini_find_section("S")->comment, c.stored) << "section comment " << c.given;
        ini_add_entry("S", "k", "v", c.given);
        EXPECT_STREQ(ini_find_entry(ini_find_section("S"), "k")->comment, c.stored) << "entry comment " << c.given;
        ini_set_closing_comment(c.given);
        EXPECT_STREQ(ini_get_store()->closingComment, c.stored) << "closing comment " << c.given;
    }
}

TEST_F(Store, TextsThatFitAreStoredWhole)
{
    // INI_TEXT_MAX counts characters without the terminating null, so a text of exactly that
    // length must fit.
    std::string longest(INI_TEXT_MAX, 'x');
    std::string comment(INI_TEXT_MAX - 1, 'c'); // gains its "#"
    std::string marked = "#" + std::string(INI_TEXT_MAX - 1, 'c');
    ini_add_section(longest.c_str(), comment.c_str());
    ini_add_entry(longest.c_str(), longest.c_str(), longest.c_str(), marked.c_str());
    const IniSection* section = ini_find_section(longest.c_str());
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->comment, "#" + comment);
    const IniEntry* entry = ini_find_entry(section, longest.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, longest);
    EXPECT_EQ(entry->comment, marked);
}

TEST_F(Store, TextsThatDoNotFitAreRefusedAndChangeNothing)
{
    std::string tooLong(INI_TEXT_MAX + 1, 'x');
    std::string commentTooLong(INI_TEXT_MAX, 'c'); // with its "#" one too many
    ini_add_section("A", "keep");
    ini_add_entry("A", "k", "v", "keep");
    // This must follow the adds above, since adding a section would clear the error.
    record_error();
    const std::string before = dump_store();
    const char* error = ini_last_error();

    ini_add_section(tooLong.c_str(), "");
    ini_add_section("A", commentTooLong.c_str());
    // The refusal must come before the missing section is created, or the dump would show a new
    // one.
    ini_add_entry(tooLong.c_str(), "k", "v", "");
    ini_add_entry("A", tooLong.c_str(), "v", "");
    ini_add_entry("A", "k", tooLong.c_str(), "");
    // The value "w" would fit, yet the long comment refuses the whole call, so "v" must remain.
    // All texts have to be checked before any is written.
    ini_add_entry("A", "k", "w", commentTooLong.c_str());
    ini_set_closing_comment(commentTooLong.c_str());
    EXPECT_EQ(dump_store(), before);
    // Both sides are pointers, so this compares addresses, not text.
    EXPECT_EQ(ini_last_error(), error);
}

TEST(StoreLifecycle, WithoutAStoreNothingIsFoundOrAdded)
{
    ini_close(0);
    ini_close(0); // closing twice is harmless
    EXPECT_EQ(ini_get_store(), nullptr);
    // Unlike a missing section, a missing store is not created on demand; the adds do nothing.
    ini_add_section("A", "");
    ini_add_entry("A", "k", "v", "");
    ini_set_closing_comment("#c");
    EXPECT_EQ(ini_get_store(), nullptr);
    EXPECT_EQ(ini_find_section("A"), nullptr);
    EXPECT_STREQ(ini_get_value("A", "k"), "");
}

// Without the fixture, this test has to create and close its store itself.
TEST(StoreLifecycle, CreatingReleasesTheCurrentStore)
{
    ini_create_store();
    ini_add_entry("A", "k", "v", "");
    ini_create_store(); // the records of the first are freed, not leaked
    EXPECT_EQ(dump_store(), "");
    ini_close(0);
}

} // namespace
