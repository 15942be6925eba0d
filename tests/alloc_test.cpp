// SPDX-License-Identifier: MIT
// What a failed allocation of each record kind leaves: the memory message,
// nothing half-linked, and a load that does not pass a store with lost
// records off as a success.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <inifile/inifile.h>

#include "store/chunks.h"
#include "support.h"

// This binary links with --wrap=malloc and --wrap=calloc (the compiler may
// turn a malloc and a memset into a calloc): every allocation of the
// library comes here, and the one chosen by `ini_test_fail_after` fails.
namespace {
int ini_test_fail_after = -1; // allocations to let through before one fails; -1: none fails

bool ini_test_allocation_fails()
{
    if (ini_test_fail_after == 0) {
        ini_test_fail_after = -1;
        return true;
    }
    if (ini_test_fail_after > 0) {
        --ini_test_fail_after;
    }
    return false;
}
} // namespace

extern "C" void* __real_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier): named by the linker
extern "C" void* __wrap_malloc(std::size_t size)  // NOLINT(bugprone-reserved-identifier): named by the linker
{
    return ini_test_allocation_fails() ? nullptr : __real_malloc(size);
}

extern "C" void* __real_calloc(std::size_t count, std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size)  // NOLINT(bugprone-reserved-identifier)
{
    return ini_test_allocation_fails() ? nullptr : __real_calloc(count, size);
}

namespace {

void fail_allocation(int after) { ini_test_fail_after = after; }

std::string replace_first(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Counting allocations a record at a time: every record is its own here, as
// in the sanitizer builds. The chunks' own failures are tested below.
class Allocation : public ::testing::Test {
protected:
    void SetUp() override { ini_records_one_by_one = true; }
    void TearDown() override
    {
        ini_test_fail_after = -1;
        ini_close(0);
        ini_records_one_by_one = false;
    }
};

TEST_F(Allocation, FailedStoreLeavesNoStore)
{
    ini_create_store();
    ini_add_section("A", "");
    fail_allocation(0);
    ini_create_store();
    EXPECT_EQ(ini_get_store(), nullptr);
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_STREQ(ini_get_value("A", "k"), "");
    EXPECT_EQ(ini_find_section("A"), nullptr);
}

TEST_F(Allocation, LoadWithoutAStoreOpensNothing)
{
    TempDir dir;
    const std::string path = dir.file("in.ini"); // made before any allocation fails
    write_bytes(path, "[A]\n");
    fail_allocation(0);
    EXPECT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_EQ(ini_last_error_line(), 0);
    EXPECT_EQ(ini_get_store(), nullptr);
}

TEST_F(Allocation, FailedSectionOrEntryLinksNothing)
{
    ini_create_store();
    ini_add_entry("A", "k", "v", "");

    fail_allocation(0);
    ini_add_section("B", "");
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_EQ(dump_store(), "[A]\n  k=v\n");

    fail_allocation(0);
    ini_add_entry("A", "j", "w", "");
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_EQ(dump_store(), "[A]\n  k=v\n");

    // The missing section itself cannot be made.
    fail_allocation(0);
    ini_add_entry("C", "j", "w", "");
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_EQ(dump_store(), "[A]\n  k=v\n");

    // The missing section is made, its entry is not.
    fail_allocation(1);
    ini_add_entry("C", "j", "w", "");
    EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
    EXPECT_EQ(dump_store(), "[A]\n  k=v\n[C]\n");
}

// The index of a list is built once the list grows long, and grown later:
// a table that cannot be allocated fails the add it was for, as a record
// that cannot be allocated does, and the store stays as it was.
TEST_F(Allocation, FailedIndexFailsItsAddAndLinksNothing)
{
    ini_create_store();
    for (int i = 0; i < 100; ++i) {
        std::string name = std::to_string(i);
        // The first or the second allocation of the add fails: the table,
        // when the add needs one, or the record.
        for (int failing : {0, 1}) {
            std::string before = dump_store();
            fail_allocation(failing);
            ini_add_section(name.c_str(), "");
            ini_test_fail_after = -1;
            if (ini_find_section(name.c_str()) == nullptr) {
                EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
                EXPECT_EQ(dump_store(), before);
            }
            before = dump_store();
            fail_allocation(failing);
            ini_add_entry("0", name.c_str(), "v", "");
            ini_test_fail_after = -1;
            if (ini_find_entry(ini_find_section("0"), name.c_str()) == nullptr) {
                EXPECT_EQ(ini_last_error(), INI_ERROR_NO_MEMORY);
                EXPECT_EQ(dump_store(), before);
            }
        }
        ini_add_section(name.c_str(), "");
        ini_add_entry("0", name.c_str(), "v", "");
        ASSERT_EQ(ini_last_error(), nullptr);
    }
    for (int i = 0; i < 100; ++i) {
        std::string name = std::to_string(i);
        EXPECT_NE(ini_find_section(name.c_str()), nullptr) << name;
        EXPECT_STREQ(ini_get_value("0", name.c_str()), "v") << name;
    }
    EXPECT_EQ(ini_get_store()->sectionCount, 100);
    EXPECT_EQ(ini_find_section("0")->entryCount, 100);
}

// Records taken from chunks: a chunk that cannot be allocated fails the add
// that needed it, and the load that needed it, at its line.
TEST(ChunkAllocation, FailedChunkFailsItsAddOrLoad)
{
    ini_records_one_by_one = false;
    IniStore* store = ini_store_new();
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string key = std::to_string(i);
        fail_allocation(0);
        int added = ini_store_add_entry(store, "S", key.c_str(), "v", "");
        ini_test_fail_after = -1;
        EXPECT_EQ(added, ini_store_value(store, "S", key.c_str())[0] == '\0' ? 0 : 1);
        if (ini_store_value(store, "S", key.c_str())[0] == '\0') {
            ++failures;
            EXPECT_EQ(ini_store_last_error(store), INI_ERROR_NO_MEMORY);
            EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_MEMORY);
            ini_store_add_entry(store, "S", key.c_str(), "v", "");
        }
        ASSERT_STREQ(ini_store_value(store, "S", key.c_str()), "v");
    }
    EXPECT_GT(failures, 3) << "the chunks grew, and each new one was refused once";
    EXPECT_EQ(ini_store_find_section(store, "S")->entryCount, 3000);
    ini_store_free(store);

    TempDir dir;
    std::string bytes = "[S]\n";
    for (int i = 0; i < 100; ++i) {
        bytes += "k" + std::to_string(i) + "=" + std::string(100, 'v') + "\n";
    }
    const std::string path = dir.file("in.ini");
    write_bytes(path, bytes);
    store = ini_store_new();
    fail_allocation(1); // the first chunk comes through, the next does not
    EXPECT_EQ(ini_store_load(store, path.c_str()), 0);
    ini_test_fail_after = -1;
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_MEMORY);
    EXPECT_GT(ini_store_last_error_line(store), 2);
    ini_store_free(store);
}

// A load with options, an added value and a write, with each allocation
// failing in turn: the call it fails says so, and nothing else is written
// than the whole edit.
TEST_F(Allocation, EditOfAFileReadWithOptionsFailsWhole)
{
    std::string file = "[a]\nk = 1\n[b]\nx = 1\n[a]\nk = 2\nlong = " + std::string(300, 'v') + "\n[" +
                       std::string(300, 'n') + "]\n" + std::string(300, 'q') + " = 1\n";
    for (int i = 0; i < 30; ++i) {
        file += "# a comment block longer than a field, line " + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 18; ++i) {
        file += "[s" + std::to_string(i) + "]\n";
    }
    const std::string added(300, 'w');
    const std::string edited = replace_first(file, "k = 2\n", "k = 2\nk = " + added + "\n");
    const unsigned options = INI_READ_COMMON | INI_READ_LONG_TEXTS;
    // The test's own strings are made while nothing fails: where the C++
    // library allocates through the same malloc (MinGW), they would throw.
    bool reachedTheEnd = false;
    for (int after = 0; !reachedTheEnd; ++after) {
        IniStore* store = ini_store_new();
        ASSERT_NE(store, nullptr);
        fail_allocation(after);
        std::size_t length = 0;
        int failed = 0;
        if (ini_store_load_buffer_with(store, file.data(), file.size(), options) == 0) {
            failed = ini_store_last_error_reason(store);
        } else if (ini_store_add_value(store, "a", "k", added.c_str()) == 0) {
            failed = ini_store_last_error_reason(store);
            EXPECT_STREQ(ini_store_value(store, "a", "k"), "2");
        } else {
            length = ini_store_format(store, nullptr, 0);
            failed = length == 0 ? ini_store_last_error_reason(store) : 0;
            // Every allocation of the edit passed.
            reachedTheEnd = length > 0 && ini_test_fail_after > 0;
        }
        ini_test_fail_after = -1;
        if (length > 0) {
            std::string written(length, '\0');
            ini_store_format(store, written.data(), written.size() + 1);
            EXPECT_EQ(written, edited) << "failing allocation " << after;
        } else {
            EXPECT_EQ(failed, INI_REASON_NO_MEMORY) << "failing allocation " << after;
        }
        ini_store_free(store);
    }
}

// The writer's layout of a file read with options is the load's first
// allocation: without it the load fails, a save cuts nothing, and the next
// load reads the file with its layout again.
TEST_F(Allocation, LoadWithoutItsWritersLayoutFailsAndCutsNoFile)
{
    TempDir dir;
    const std::string path = dir.file("in.ini");
    const std::string file = "[a]\n    k = 1\n";
    write_bytes(path, file);
    IniStore* store = ini_store_new();
    ASSERT_NE(store, nullptr);
    fail_allocation(0);
    EXPECT_EQ(ini_store_load_with(store, path.c_str(), INI_READ_COMMON), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_MEMORY);
    EXPECT_EQ(ini_store_save(store), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_PARTIAL_STORE);
    EXPECT_EQ(read_bytes(path), file);
    ASSERT_EQ(ini_store_load_with(store, path.c_str(), INI_READ_COMMON), 1);
    ASSERT_EQ(ini_store_set_value(store, "a", "k", "2"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path), "[a]\n    k = 2\n");
    ini_store_free(store);
}

TEST_F(Allocation, LoadThatLosesARecordFails)
{
    // The store, then [A], then [B] which fails: saving what was read would
    // drop [B] and its entry from the file, so the load must not succeed.
    TempDir dir;
    const std::string path = dir.file("in.ini");
    write_bytes(path, "[A]\na=1\n[B]\nb=2\n");
    fail_allocation(3);
    EXPECT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_LOAD);
    EXPECT_EQ(ini_last_error_line(), 3);
    EXPECT_EQ(dump_store(), "[A]\n  a=1\n");
}

// Each allocation of a load of layers failing in turn: the store keeps
// what it held while any layer is read, and is left empty, never holding
// some layers and not others, once the view is being built; so after an
// edit.
TEST_F(Allocation, FailedLoadOfLayersKeepsTheStoreOrEmptiesIt)
{
    TempDir dir;
    write_bytes(dir.file("a.ini"), "[s]\nk=1\n");
    write_bytes(dir.file("b.ini"), "[s]\nk=2\nj=3\n");
    bool loaded = false;
    for (int after = 0; after < 1000 && !loaded; ++after) {
        SCOPED_TRACE(after);
        IniStore* store = ini_store_new();
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(ini_store_load_buffer_with(store, "[old]\nx=1\n", 10, INI_READ_COMMON), 1);
        ASSERT_EQ(ini_store_add_layer(store, dir.file("a.ini").c_str()), 1);
        ASSERT_EQ(ini_store_add_layer(store, dir.file("b.ini").c_str()), 1);
        ASSERT_EQ(ini_store_set_write_layer(store, dir.file("b.ini").c_str()), 1);
        fail_allocation(after);
        int result = ini_store_load_layers(store, INI_READ_COMMON);
        fail_allocation(-1);
        std::string view = dump_store(store);
        if (result == 1) {
            EXPECT_EQ(view, "[s]\n  k=1\n  k=2\n  j=3\n");
            loaded = true;
        } else {
            EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NO_MEMORY);
            EXPECT_TRUE(view == "[old]\n  x=1\n" || view.empty()) << view;
        }
        ini_store_free(store);
    }
    EXPECT_TRUE(loaded);
    for (int after = 0; after < 1000; ++after) {
        SCOPED_TRACE(after);
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_add_layer(store, dir.file("a.ini").c_str()), 1);
        ASSERT_EQ(ini_store_add_layer(store, dir.file("b.ini").c_str()), 1);
        ASSERT_EQ(ini_store_set_write_layer(store, dir.file("b.ini").c_str()), 1);
        ASSERT_EQ(ini_store_load_layers(store, INI_READ_COMMON), 1);
        fail_allocation(after);
        int result = ini_store_set_value(store, "s", "n", "4");
        fail_allocation(-1);
        std::string view = dump_store(store);
        ini_store_free(store);
        if (result == 1) {
            EXPECT_EQ(view, "[s]\n  k=1\n  k=2\n  j=3\n  n=4\n");
            break;
        }
        EXPECT_TRUE(view == "[s]\n  k=1\n  k=2\n  j=3\n" || view.empty()) << view;
    }
}

} // namespace
