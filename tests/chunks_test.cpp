// SPDX-License-Identifier: MIT
// Where records live: a store loaded anew takes its records from the chunks
// it already has, and the checked builds (AddressSanitizer, valgrind) watch
// those chunks so that a use past a record's end is caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <inifile/inifile.h>

#include "store/chunks.h"
#include "store/records.h"
#include "support.h"

#if defined(__SANITIZE_ADDRESS__)
#  define INI_TEST_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define INI_TEST_ASAN 1
#  endif
#endif
#ifndef INI_TEST_ASAN
#  define INI_TEST_ASAN 0
#endif
#if INI_TEST_ASAN
#  include <sanitizer/asan_interface.h>
#endif
#if defined(__has_include)
#  if __has_include(<valgrind/memcheck.h>)
#    include <valgrind/memcheck.h>
#    define INI_TEST_MEMCHECK 1
#  endif
#endif
#ifndef INI_TEST_MEMCHECK
#  define INI_TEST_MEMCHECK 0
#endif

namespace {

// `sections` sections of `keys` keys each, a comment above every fifth
// line: large enough for several chunks of every size below a huge one.
std::string file_of(int sections, int keys)
{
    std::string bytes;
    for (int s = 0; s < sections; ++s) {
        bytes += "[s" + std::to_string(s) + "]\n";
        for (int k = 0; k < keys; ++k) {
            if (k % 5 == 0) {
                bytes += "; about k" + std::to_string(k) + "\n";
            }
            bytes += "k" + std::to_string(k) + "=" + std::to_string(s * keys + k) + "\n";
        }
    }
    return bytes;
}

// Every record of the store, in list order.
std::vector<const void*> records_of(IniStore* store)
{
    std::vector<const void*> records;
    for (IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        records.push_back(s);
        for (IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            records.push_back(e);
        }
    }
    return records;
}

TEST(Reload, TakesTheRecordsFromTheChunksOfTheLoadsBefore)
{
    TempDir dir;
    const std::string small = dir.file("small.ini");
    const std::string big = dir.file("big.ini");
    write_bytes(small, file_of(20, 40)); // about 640 KiB of records
    write_bytes(big, file_of(40, 40));
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load(store, small.c_str()), 1);
    const std::string smallStore = dump_store(store);
    const std::vector<const void*> first = records_of(store);

    ASSERT_EQ(ini_store_load(store, small.c_str()), 1);
    EXPECT_EQ(dump_store(store), smallStore);
    EXPECT_EQ(records_of(store), first) << "the second load stands where the first stood";

    // A larger file fills the chunks there are, then takes new ones; a
    // smaller one after it again starts from the first chunk.
    ASSERT_EQ(ini_store_load(store, big.c_str()), 1);
    std::vector<const void*> grown = records_of(store);
    EXPECT_EQ(std::vector<const void*>(grown.begin(), grown.begin() + static_cast<std::ptrdiff_t>(first.size())),
              first);
    EXPECT_STREQ(ini_store_value(store, "s39", "k39"), "1599");
    ASSERT_EQ(ini_store_load(store, small.c_str()), 1);
    EXPECT_EQ(dump_store(store), smallStore);
    EXPECT_EQ(records_of(store), first);

    // Records with their layout behind them are of other sizes, from the
    // same chunks; records added after a load go on from where it stopped.
    ASSERT_EQ(ini_store_load_with(store, big.c_str(), INI_READ_COMMON), 1);
    EXPECT_EQ(records_of(store).front(), first.front());
    EXPECT_STREQ(ini_store_value(store, "s39", "k39"), "1599");
    ini_store_add_entry(store, "s0", "added", "1", "");
    ASSERT_EQ(ini_store_remove_entry(store, "s0", "k1"), 1);
    ini_store_add_entry(store, "s0", "again", "2", "");
    EXPECT_STREQ(ini_store_value(store, "s0", "added"), "1");
    EXPECT_STREQ(ini_store_value(store, "s0", "again"), "2");
    ASSERT_EQ(ini_store_load(store, small.c_str()), 1);
    EXPECT_EQ(dump_store(store), smallStore);
    ini_store_free(store);
}

// A fresh store's first load asks for memory in proportion to what it
// keeps: a small chunk, then one for the records still to come as the input
// read so far foretells, not chunks that double past what it holds. Files
// whose records stay below a huge chunk, read strict and with options.
TEST(FreshStore, TakesChunksInProportionToItsRecords)
{
    struct Case {
        int sections;
        int keys;
        unsigned options;
    };
    const Case cases[] = {{30, 15, 0}, {30, 15, INI_READ_COMMON}, {20, 40, 0}, {4, 100, INI_READ_COMMON}, {300, 1, 0},
                          {1, 2, 0}};
    auto room = [](std::size_t size) {
        std::size_t gap = ini_chunks_watched() ? 16 : 0;
        return (size + gap + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sections) + " of " + std::to_string(c.keys) + ", options " +
                     std::to_string(c.options));
        const std::string bytes = file_of(c.sections, c.keys);
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_buffer_with(store, bytes.data(), bytes.size(), c.options), 1);
        std::size_t layout = c.options != 0 ? sizeof(IniLayout) : 0;
        std::size_t kept = static_cast<std::size_t>(c.sections) * room(sizeof(IniSectionRecord) + layout) +
                           static_cast<std::size_t>(c.sections * c.keys) * room(sizeof(IniEntryRecord) + layout);
        std::size_t taken = ini_record_of(store)->chunks.total;
        EXPECT_GE(taken, kept);
        // The first 16 KiB of records foretell the rest: a fifth more, where
        // the lines grow longer further on.
        EXPECT_LE(taken, kept + kept / 4 + 2 * 16384) << "records of " << kept << " bytes";
        ini_store_free(store);
    }
}

// A store's lists walked from the head, as the index must answer: the
// last record of a name (a store read with options may repeat a key).
const IniSection* walk_section(const IniStore* store, const std::string& name)
{
    const IniSection* found = nullptr;
    for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
        found = s->name == name ? s : found;
    }
    return found;
}

const IniEntry* walk_entry(const IniSection* section, const std::string& key)
{
    const IniEntry* found = nullptr;
    for (const IniEntry* e = section != nullptr ? section->firstEntry : nullptr; e != nullptr; e = e->next) {
        found = e->key == key ? e : found;
    }
    return found;
}

// Reloads reuse the index's tables, kept from the loads before and cleared,
// and each section's first table is sized as the one before it needed:
// after each load, every name gives what a walk gives and the names of the
// loads before give nothing. Sections of 1, 1/2 and 1/4 of `keys` keys in
// turn (tables too large, then too small, for what the one before needed);
// among the names: pairs whose hashes collide, prefixes of each other, keys
// that a line assigns again, and a section that a later header heads again.
TEST(Reload, IndexFindsWhatAWalkFindsAfterEachLoad)
{
    const std::vector<std::string> tricky = {"a84aa", "ilcca", "sy6ba", "ydoda", "p", "pr", "pre"};
    auto file = [&tricky](const std::string& tag, int sections, int keys) {
        std::string bytes;
        for (int s = 0; s < sections; ++s) {
            bytes += "[" + (s < static_cast<int>(tricky.size()) ? tricky[static_cast<std::size_t>(s)] : tag) +
                     std::to_string(s) + "]\n";
            for (int k = 0; k < keys >> (s % 3); ++k) {
                std::string key =
                    k < static_cast<int>(tricky.size()) ? tricky[static_cast<std::size_t>(k)] : tag + std::to_string(k);
                bytes += key + "=" + tag + std::to_string(s * keys + k) + "\n";
            }
            // Assigned again, once the section is long enough for a table.
            bytes += tricky[0] + "=again" + std::to_string(s) + "\n";
        }
        return bytes + "[" + tricky[0] + "0]\nlate=" + tag + "\n";
    };
    struct Load {
        std::string tag;
        int sections;
        int keys;
        unsigned options;
    };
    const Load loads[] = {
        {"a", 40, 60, 0}, {"b", 3, 9, 0}, {"c", 60, 30, 0}, {"d", 20, 40, INI_READ_COMMON}, {"e", 40, 60, 0}};
    IniStore* store = ini_store_new();
    std::vector<std::string> before;
    for (const Load& load : loads) {
        SCOPED_TRACE(load.tag);
        const std::string bytes = file(load.tag, load.sections, load.keys);
        ASSERT_EQ(ini_store_load_buffer_with(store, bytes.data(), bytes.size(), load.options), 1);
        for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
            EXPECT_EQ(ini_store_find_section(store, s->name), walk_section(store, s->name)) << s->name;
            for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
                const IniEntry* found = ini_find_entry(s, e->key);
                ASSERT_EQ(found, walk_entry(s, e->key)) << s->name << "/" << e->key;
            }
            EXPECT_STREQ(ini_store_value(store, s->name, tricky[0].c_str()),
                         load.options == 0 || s->entryCount > 0 ? ini_entry_value(walk_entry(s, tricky[0])) : "");
            EXPECT_EQ(ini_find_entry(s, "a84a"), nullptr);
            EXPECT_EQ(ini_find_entry(s, (load.tag + "1x").c_str()), nullptr);
        }
        EXPECT_EQ(store->sectionCount, load.sections);
        for (const std::string& name : before) {
            if (walk_section(store, name) == nullptr) {
                EXPECT_EQ(ini_store_find_section(store, name.c_str()), nullptr) << name;
            }
        }
        before.clear();
        for (const IniSection* s = store->firstSection; s != nullptr; s = s->next) {
            before.emplace_back(s->name);
        }
    }
    EXPECT_STREQ(ini_store_value(store, "a84aa0", "late"), "e");
    // Added and removed after a load, through the kept tables.
    ini_store_add_entry(store, "e10", "added", "1", "");
    ASSERT_EQ(ini_store_remove_entry(store, "e10", "ilcca"), 1);
    EXPECT_STREQ(ini_store_value(store, "e10", "added"), "1");
    EXPECT_STREQ(ini_store_value(store, "e10", "ilcca"), "");
    EXPECT_STREQ(ini_store_value(store, "e10", "a84aa"), "again10");
    ini_store_free(store);
}

// Whether the byte at `p` is closed to the program, as the checker running
// it sees it; false where none runs.
bool closed(const void* p)
{
#if INI_TEST_ASAN
    return __asan_address_is_poisoned(p) != 0;
#elif INI_TEST_MEMCHECK
    unsigned char bits = 0;
    // 3: a byte that may not be touched, which valgrind reports nowhere.
    return VALGRIND_GET_VBITS(p, &bits, 1) == 3;
#else
    static_cast<void>(p);
    return false;
#endif
}

const char* after(const void* record, std::size_t size) { return static_cast<const char*>(record) + size; }

TEST(CheckedBuild, BytesBeyondEveryRecordAreClosed)
{
#if INI_TEST_ASAN
    ASSERT_TRUE(ini_chunks_watched());
#endif
    if (!ini_chunks_watched()) {
        GTEST_SKIP() << "neither AddressSanitizer nor valgrind's memcheck watches this run";
    }
    TempDir dir;
    const std::string big = dir.file("big.ini");
    const std::string small = dir.file("small.ini");
    write_bytes(big, file_of(10, 30));
    write_bytes(small, file_of(2, 3));
    IniStore* store = ini_store_new();
    for (unsigned options : {0u, static_cast<unsigned>(INI_READ_COMMON)}) {
        ASSERT_EQ(ini_store_load_with(store, big.c_str(), options), 1);
        const std::size_t layout = options != 0 ? sizeof(IniLayout) : 0;
        for (IniSection* s = store->firstSection; s != nullptr; s = s->next) {
            EXPECT_FALSE(closed(after(s, sizeof(IniSectionRecord) + layout - 1))) << s->name;
            EXPECT_TRUE(closed(after(s, sizeof(IniSectionRecord) + layout))) << s->name;
            for (IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
                EXPECT_FALSE(closed(after(e, sizeof(IniEntryRecord) + layout - 1))) << e->key;
                EXPECT_TRUE(closed(after(e, sizeof(IniEntryRecord) + layout))) << e->key;
            }
        }
    }

    // A removed record is closed until it is taken again.
    IniEntry* removed = ini_find_entry(ini_store_find_section(store, "s0"), "k0");
    ASSERT_EQ(ini_store_remove_entry(store, "s0", "k0"), 1);
    EXPECT_TRUE(closed(removed->key));
    ini_store_add_entry(store, "s0", "k0", "back", "");
    EXPECT_EQ(ini_find_entry(ini_store_find_section(store, "s0"), "k0"), removed);
    EXPECT_FALSE(closed(removed->key));

    // The records of the load before are closed once a smaller load is in.
    IniSection* last = store->lastSection;
    ASSERT_EQ(ini_store_load(store, small.c_str()), 1);
    EXPECT_TRUE(closed(last->name));
    ini_store_free(store);
}

#if INI_TEST_ASAN
TEST(CheckedBuildDeathTest, ReadPastARecordIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    IniStore* store = ini_store_new();
    ini_store_add_entry(store, "s", "k", "v", "");
    ini_store_add_entry(store, "s", "j", "w", "");
    const volatile char* past = after(ini_find_entry(ini_store_find_section(store, "s"), "k"), sizeof(IniEntryRecord));
    EXPECT_DEATH(static_cast<void>(*past), "use-after-poison");
    ini_store_free(store);
}
#endif

} // namespace
