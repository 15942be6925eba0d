// SPDX-License-Identifier: MIT
// Stores a program owns: several at once, each with its own last error and
// file, beside the default store; the index answering as a walk would.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <inifile/inifile.h>

#include "store/text.h"
#include "support.h"

namespace {

// Pairs of names that the index's hash cannot tell apart.
const char* const kCollisions[][2] = {{"a84aa", "ilcca"}, {"sy6ba", "ydoda"}, {"gg3ca", "5btda"}};

struct OwnedStore {
    IniStore* store = ini_store_new();
    OwnedStore() = default;
    OwnedStore(const OwnedStore&) = delete;
    OwnedStore& operator=(const OwnedStore&) = delete;
    ~OwnedStore() { ini_store_free(store); }
};

TEST(Stores, TwoFilesAtOnceBesideTheDefaultStore)
{
    TempDir dir;
    write_bytes(dir.file("a.ini"), "[A]\nk=1\n");
    write_bytes(dir.file("b.ini"), "[B]\nk=2\n");
    ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);

    OwnedStore a, b;
    ASSERT_EQ(ini_store_load(a.store, dir.file("a.ini").c_str()), 1);
    ASSERT_EQ(ini_store_load(b.store, dir.file("b.ini").c_str()), 1);
    ini_store_add_entry(a.store, "A", "k", "10", "");
    ini_store_add_entry(b.store, "B", "j", "20", "new");
    EXPECT_STREQ(ini_store_value(a.store, "A", "k"), "10");
    EXPECT_STREQ(ini_store_value(b.store, "A", "k"), "");
    EXPECT_EQ(ini_store_save(a.store), 1);
    EXPECT_EQ(ini_store_save(b.store), 1);
    EXPECT_EQ(read_bytes(dir.file("a.ini")), std::string("[A]\r\nk=10\r\n"));
    EXPECT_EQ(read_bytes(dir.file("b.ini")), std::string("[B]\r\nk=2\r\n#new\r\nj=20\r\n"));

    // The default store saw none of it.
    EXPECT_EQ(dump_store(), "[Main]\n  PLC=5\n");
    EXPECT_STREQ(ini_get_value("A", "k"), "");
    ini_close(0);
}

TEST(Stores, EachStoreHasItsOwnLastError)
{
    TempDir dir;
    OwnedStore good, bad;
    write_bytes(dir.file("good.ini"), "[A]\n");
    write_bytes(dir.file("bad.ini"), "[A]\nk=v\n\n");
    ASSERT_EQ(load_bytes(dir, "[Main]\n"), 1);

    EXPECT_EQ(ini_store_load(bad.store, dir.file("bad.ini").c_str()), 0);
    EXPECT_EQ(ini_store_load(good.store, dir.file("good.ini").c_str()), 1);
    EXPECT_EQ(ini_store_last_error(bad.store), INI_ERROR_LOAD);
    EXPECT_EQ(ini_store_last_error_line(bad.store), 3);
    EXPECT_EQ(ini_store_last_error_reason(bad.store), INI_REASON_EMPTY_LINE);
    EXPECT_EQ(ini_store_last_error(good.store), nullptr);
    EXPECT_EQ(ini_store_last_error_line(good.store), 0);
    EXPECT_EQ(ini_last_error(), nullptr);
    EXPECT_EQ(ini_last_error_line(), 0);

    EXPECT_EQ(ini_store_write_file(good.store, ""), 0);
    EXPECT_EQ(ini_store_last_error(good.store), INI_ERROR_OPEN);
    EXPECT_EQ(ini_last_error(), nullptr);
    ini_close(0);
}

TEST(Stores, FreeingAStoreLeavesTheDefaultStore)
{
    TempDir dir;
    ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);
    IniStore* owned = ini_store_new();
    ASSERT_EQ(ini_store_load(owned, dir.file("in.ini").c_str()), 1);
    ini_store_free(owned);
    ini_store_free(nullptr);
    EXPECT_STREQ(ini_get_value("Main", "PLC"), "5");
    ini_close(0);
}

TEST(Stores, NullStoreDoesNothing)
{
    EXPECT_EQ(ini_store_load(nullptr, "x.ini"), 0);
    EXPECT_STREQ(ini_store_value(nullptr, "A", "k"), "");
    EXPECT_EQ(ini_store_find_section(nullptr, "A"), nullptr);
    ini_store_add_section(nullptr, "A", "");
    ini_store_add_entry(nullptr, "A", "k", "v", "");
    EXPECT_EQ(ini_store_write_file(nullptr, "x.ini"), 0);
    EXPECT_EQ(ini_store_save(nullptr), 0);
    EXPECT_EQ(ini_store_last_error(nullptr), nullptr);
    EXPECT_EQ(ini_store_last_error_line(nullptr), 0);
}

// Many names, among them names whose hashes collide and names that are
// prefixes of the one before: each is found, and only by its own name, in
// lists long enough to be indexed and in short ones that are walked.
TEST(Stores, IndexFindsWhatAWalkFinds)
{
    for (const auto& pair : kCollisions) {
        ASSERT_EQ(ini_hash(ini_span(pair[0])), ini_hash(ini_span(pair[1]))) << "no longer a collision: " << pair[0];
    }
    for (int count : {3, 40, 1000}) {
        SCOPED_TRACE(count);
        OwnedStore owned;
        std::vector<std::string> names;
        for (const auto& pair : kCollisions) {
            names.push_back(pair[0]);
            names.push_back(pair[1]);
        }
        names.push_back("prefix-long");
        names.push_back("prefix-lon");
        names.push_back("prefix");
        names.push_back("");
        for (int i = 0; static_cast<int>(names.size()) < count; ++i) {
            names.push_back("name" + std::to_string(i));
        }
        for (const std::string& name : names) {
            ini_store_add_section(owned.store, name.c_str(), "");
        }
        for (const std::string& name : names) {
            ini_store_add_entry(owned.store, "keys", name.c_str(), ("v" + name).c_str(), "");
        }
        for (const std::string& name : names) {
            IniSection* section = ini_store_find_section(owned.store, name.c_str());
            ASSERT_NE(section, nullptr) << name;
            EXPECT_EQ(section->name, name);
            EXPECT_EQ(ini_store_value(owned.store, "keys", name.c_str()), "v" + name);
        }
        EXPECT_EQ(ini_store_find_section(owned.store, "prefix-l"), nullptr);
        EXPECT_EQ(ini_store_find_section(owned.store, "7yzl"), nullptr);
        // The walk's answer: every section once, in the order of addition.
        const IniSection* s = owned.store->firstSection;
        for (const std::string& name : names) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->name, name);
            s = s->next;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name, "keys");
        EXPECT_EQ(s, owned.store->lastSection);
        EXPECT_EQ(owned.store->sectionCount, static_cast<int>(names.size()) + 1);
    }
}

// A load sizes its tables by the file read so far: files that thin out,
// that grow denser and that repeat a key after the tables' first sizes,
// read from a file and from a buffer, each give every key its last value.
TEST(Stores, TablesSizedDuringALoadFindEveryKey)
{
    struct Case {
        const char* name;
        int dense, denseLength, sections, sparse, sparseLength, tail;
    };
    // dense: keys of one section first, of `denseLength`-byte values; then
    // `sections` sections of one key; then `sparse` keys of the first
    // section, repeated, of `sparseLength`; then `tail` keys of a last
    // section, of long values.
    const Case cases[] = {
        {"thins out", 600, 4, 600, 0, 0, 2000},
        {"grows denser", 600, 200, 3000, 0, 0, 0},
        {"repeats its keys", 3000, 8, 3000, 3000, 1, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "[first]\n";
        for (int k = 0; k < c.dense; ++k) {
            bytes += "k" + std::to_string(k) + "=" + std::string(static_cast<std::size_t>(c.denseLength), 'd') + "\n";
        }
        for (int n = 0; n < c.sections; ++n) {
            bytes += "[s" + std::to_string(n) + "]\nkey=" + std::to_string(n) + "\n";
        }
        bytes += "[first]\n";
        for (int k = 0; k < c.sparse; ++k) {
            bytes += "k" + std::to_string(k) + "=" + std::string(static_cast<std::size_t>(c.sparseLength), 's') + "\n";
        }
        bytes += "[tail]\n";
        for (int n = 0; n < c.tail; ++n) {
            bytes += "t" + std::to_string(n) + "=" + std::string(INI_TEXT_MAX - 8, 't') + "\n";
        }
        std::string path = dir.file("tables.ini");
        write_bytes(path, bytes);
        for (bool fromFile : {true, false}) {
            SCOPED_TRACE(fromFile ? "file" : "buffer");
            OwnedStore owned;
            ASSERT_EQ(fromFile ? ini_store_load(owned.store, path.c_str())
                               : ini_store_load_buffer(owned.store, bytes.data(), bytes.size()),
                      1);
            EXPECT_EQ(owned.store->sectionCount, c.sections + 2);
            const IniSection* first = ini_store_find_section(owned.store, "first");
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->entryCount, c.dense);
            for (int k = 0; k < c.dense; ++k) {
                bool repeated = k < c.sparse;
                std::string value(static_cast<std::size_t>(repeated ? c.sparseLength : c.denseLength),
                                  repeated ? 's' : 'd');
                ASSERT_EQ(ini_store_value(owned.store, "first", ("k" + std::to_string(k)).c_str()), value) << k;
            }
            for (int n = 0; n < c.sections; ++n) {
                ASSERT_EQ(ini_store_value(owned.store, ("s" + std::to_string(n)).c_str(), "key"), std::to_string(n))
                    << n;
            }
            EXPECT_EQ(ini_store_find_section(owned.store, "tail")->entryCount, c.tail);
            for (int n = 0; n < c.tail; ++n) {
                ASSERT_EQ(ini_store_value(owned.store, "tail", ("t" + std::to_string(n)).c_str()),
                          std::string(INI_TEXT_MAX - 8, 't'))
                    << n;
            }
        }
    }
}

// Removing from an indexed list: the others stay found, whatever slots the
// removed ones held, and the removed are found no more.
TEST(Stores, RemovalKeepsTheIndexRight)
{
    OwnedStore owned;
    std::vector<std::string> names;
    for (const auto& pair : kCollisions) {
        names.push_back(pair[0]);
        names.push_back(pair[1]);
    }
    for (int i = 0; i < 200; ++i) {
        names.push_back("k" + std::to_string(i));
    }
    for (const std::string& name : names) {
        ini_store_add_entry(owned.store, "S", name.c_str(), name.c_str(), "");
        ini_store_add_section(owned.store, name.c_str(), "");
    }
    for (std::size_t i = 0; i < names.size(); i += 3) {
        EXPECT_EQ(ini_store_remove_entry(owned.store, "S", names[i].c_str()), 1);
        EXPECT_EQ(ini_store_remove_section(owned.store, names[i].c_str()), 1);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool removed = i % 3 == 0;
        EXPECT_EQ(ini_find_entry(ini_store_find_section(owned.store, "S"), names[i].c_str()) == nullptr, removed)
            << names[i];
        EXPECT_EQ(ini_store_find_section(owned.store, names[i].c_str()) == nullptr, removed) << names[i];
    }
    // Added again, they go last.
    ini_store_add_entry(owned.store, "S", names[0].c_str(), "again", "");
    EXPECT_EQ(ini_store_find_section(owned.store, "S")->lastEntry->key, names[0]);
}

// What a store shows after a load: its records, the last error, and its
// written form.
std::string load_state(const IniStore* store, int loaded)
{
    const char* message = ini_store_last_error(store);
    return std::to_string(loaded) + " " + (message != nullptr ? message : "(none)") + " reason " +
           std::to_string(ini_store_last_error_reason(store)) + " line " +
           std::to_string(ini_store_last_error_line(store)) + "\n" + dump_store(store) + "--\n" + formatted(store);
}

// A set in the kept section and one in another, with their results.
std::string edited(IniStore* store)
{
    std::string done;
    for (const char* section : {"a", "b"}) {
        done += std::to_string(ini_store_set_value(store, section, "k", "9")) + " " +
                std::to_string(ini_store_last_error_reason(store)) + "\n";
    }
    return done + formatted(store);
}

// Every request of a file or of bytes, strict or with options, keeping all,
// one section to read or one to edit, loads as the load it replaces: the
// same store, the same last error, the same written form, the same edits.
// Bytes kept in part have no load to replace: they load as the same bytes
// from a file, and their write gives what that file's save wrote.
TEST(LoadRequest, EveryKindLoadsAsTheLoadItReplaces)
{
    struct Input {
        const char* name;
        std::string bytes;
    };
    const Input inputs[] = {
        {"whole", "# top\n[a]\nk=1\n# about b\n[b]\nk=2\nj=3\n[a]\nm=4\n# end\n"},
        {"failing in another section", "[a]\nk=1\n[b]\nk=2\nbad line\n[c]\nx=1\n"},
        {"failing in the kept section", "[b]\nk=2\n[a]\nk=1\nbad line\n"},
        {"without the kept section", "[b]\nk=2\n[c]\nx=1\n"},
    };
    const int keeps[] = {INI_KEEP_ALL, INI_KEEP_SECTION_TO_READ, INI_KEEP_SECTION_TO_EDIT};
    TempDir dir;
    const std::string path = dir.file("new.ini");
    const std::string old = dir.file("old.ini");
    for (const Input& input : inputs) {
        for (bool fromFile : {true, false}) {
            for (unsigned options : {0u, unsigned{INI_READ_COMMON}}) {
                for (int keep : keeps) {
                    SCOPED_TRACE(std::string(input.name) + (fromFile ? ", file" : ", bytes") + ", options " +
                                 std::to_string(options) + ", keep " + std::to_string(keep));
                    write_bytes(path, input.bytes);
                    write_bytes(old, input.bytes);
                    IniLoad request = INI_LOAD_INIT;
                    request.options = options;
                    request.section = "a";
                    request.keep = keep;
                    OwnedStore asked;
                    OwnedStore before;
                    int loaded =
                        fromFile ? ini_store_load_from(asked.store, path.c_str(), &request)
                                 : ini_store_load_bytes(asked.store, input.bytes.data(), input.bytes.size(), &request);
                    int reference = 0;
                    if (!fromFile && keep == INI_KEEP_ALL) {
                        reference = options == 0
                                        ? ini_store_load_buffer(before.store, input.bytes.data(), input.bytes.size())
                                        : ini_store_load_buffer_with(before.store, input.bytes.data(),
                                                                     input.bytes.size(), options);
                    } else if (keep == INI_KEEP_ALL) {
                        reference = options == 0 ? ini_store_load(before.store, old.c_str())
                                                 : ini_store_load_with(before.store, old.c_str(), options);
                    } else if (keep == INI_KEEP_SECTION_TO_READ) {
                        reference = ini_store_load_section(before.store, old.c_str(), options, "a");
                    } else {
                        reference = ini_store_load_for_edit(before.store, old.c_str(), options, "a");
                    }
                    ASSERT_EQ(load_state(asked.store, loaded), load_state(before.store, reference));
                    ASSERT_EQ(edited(asked.store), edited(before.store));
                    int saved = ini_store_save(before.store);
                    if (fromFile || keep == INI_KEEP_ALL) {
                        EXPECT_EQ(ini_store_save(asked.store), saved);
                        EXPECT_EQ(ini_store_last_error_reason(asked.store), ini_store_last_error_reason(before.store));
                        EXPECT_EQ(read_bytes(path), read_bytes(old));
                    } else {
                        EXPECT_EQ(ini_store_save(asked.store), 0) << "bytes name no file";
                        if (saved == 1) {
                            ASSERT_EQ(ini_store_write_file(asked.store, path.c_str()), 1);
                            EXPECT_EQ(read_bytes(path), read_bytes(old));
                        }
                    }
                }
            }
        }
    }
}

// Bytes loaded for an edit keep the other sections' lines as they stood:
// their save has no file to go to, and their written form is the bytes
// edited. Bytes that failed part-way hold part of them, as a file does.
TEST(LoadRequest, BytesLoadedForAnEditAreWrittenBackAsTheyStood)
{
    const std::string bytes = "[a]\nk = 1\n\n# about b\n[b]\n  j = 2\n";
    OwnedStore owned;
    IniLoad request = INI_LOAD_INIT;
    request.options = INI_READ_COMMON;
    request.section = "a";
    request.keep = INI_KEEP_SECTION_TO_EDIT;
    ASSERT_EQ(ini_store_load_bytes(owned.store, bytes.data(), bytes.size(), &request), 1);
    EXPECT_EQ(ini_store_find_section(owned.store, "b")->entryCount, 0);
    EXPECT_EQ(formatted(owned.store), bytes);
    EXPECT_EQ(ini_store_set_value(owned.store, "b", "j", "3"), 0);
    EXPECT_EQ(ini_store_last_error_reason(owned.store), INI_REASON_PARTIAL_STORE);
    ASSERT_EQ(ini_store_set_value(owned.store, "a", "k", "2"), 1);
    EXPECT_EQ(ini_store_save(owned.store), 0);
    EXPECT_EQ(ini_store_last_error(owned.store), INI_ERROR_OPEN);
    EXPECT_EQ(ini_store_last_error_reason(owned.store), INI_REASON_NO_FILE_NAME);
    const std::string after = "[a]\nk = 2\n\n# about b\n[b]\n  j = 2\n";
    EXPECT_EQ(formatted(owned.store), after);
    TempDir dir;
    ASSERT_EQ(ini_store_write_file(owned.store, dir.file("out.ini").c_str()), 1);
    EXPECT_EQ(read_bytes(dir.file("out.ini")).value_or(""), after);

    // The bytes and the section may be the store's own texts.
    ASSERT_EQ(ini_store_set_value(owned.store, "a", "n", "b"), 1);
    const std::string own = formatted(owned.store);
    ASSERT_EQ(ini_store_set_closing_comment(owned.store, ("#" + own).c_str()), 1);
    request.section = ini_store_value(owned.store, "a", "n");
    const char* text = owned.store->closingComment + 1;
    ASSERT_EQ(ini_store_load_bytes(owned.store, text, own.size(), &request), 1);
    EXPECT_EQ(formatted(owned.store), own);
    EXPECT_EQ(ini_store_find_section(owned.store, "a")->entryCount, 0);
    EXPECT_EQ(ini_store_find_section(owned.store, "b")->entryCount, 1);

    const std::string failing = "[a]\nk=1\n[b]\nj=2\nbad line\n";
    request.section = "a";
    EXPECT_EQ(ini_store_load_bytes(owned.store, failing.data(), failing.size(), &request), 0);
    EXPECT_EQ(ini_store_last_error_reason(owned.store), INI_REASON_NO_EQUALS);
    EXPECT_EQ(formatted(owned.store), "[a]\nk=1\n[b]\n");
    EXPECT_EQ(ini_store_save(owned.store), 0);
    EXPECT_EQ(ini_store_last_error_reason(owned.store), INI_REASON_PARTIAL_STORE);
}

// A request the library cannot carry out whole fails the load before it
// reads, as every load begins: the store empty, no name remembered.
TEST(LoadRequest, UnknownRequestsAreRefused)
{
    IniLoad good = INI_LOAD_INIT;
    IniLoad later = good;
    later.version = INI_LOAD_VERSION + 1;
    IniLoad none = good;
    none.version = 0;
    IniLoad keep = good;
    keep.keep = 3;
    IniLoad noSection = good;
    noSection.keep = INI_KEEP_SECTION_TO_READ;
    const struct {
        const char* name;
        const IniLoad* request;
        int reason;
    } cases[] = {
        {"null", nullptr, INI_REASON_BAD_REQUEST},
        {"a later version", &later, INI_REASON_BAD_REQUEST},
        {"version 0", &none, INI_REASON_BAD_REQUEST},
        {"no kind of keep", &keep, INI_REASON_BAD_REQUEST},
        {"a keep of no section", &noSection, INI_REASON_NULL_TEXT},
    };
    TempDir dir;
    const std::string path = dir.file("s.ini");
    write_bytes(path, "[a]\nk=1\n");
    OwnedStore owned;
    for (const auto& c : cases) {
        for (bool fromFile : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? ", file" : ", bytes"));
            ASSERT_EQ(ini_store_load_from(owned.store, path.c_str(), &good), 1);
            EXPECT_EQ(fromFile ? ini_store_load_from(owned.store, path.c_str(), c.request)
                               : ini_store_load_bytes(owned.store, "[a]\n", 4, c.request),
                      0);
            EXPECT_EQ(ini_store_last_error(owned.store), INI_ERROR_LOAD);
            EXPECT_EQ(ini_store_last_error_reason(owned.store), c.reason);
            EXPECT_STRNE(ini_reason_text(c.reason), "");
            EXPECT_EQ(dump_store(owned.store), "");
            EXPECT_EQ(ini_store_save(owned.store), 0);
            EXPECT_EQ(ini_store_last_error_reason(owned.store), INI_REASON_NO_FILE_NAME);
        }
    }
    EXPECT_EQ(ini_store_load_from(nullptr, path.c_str(), &good), 0);
    EXPECT_EQ(ini_store_load_bytes(nullptr, "", 0, nullptr), 0);
}

// Each thread loads, changes and saves a file of its own, many times.
TEST(Stores, ThreadsUseTheirOwnStoresAtOnce)
{
    TempDir dir;
    const int threads = 4;
    const int rounds = 30;
    std::vector<std::thread> workers;
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::string path = dir.file("thread" + std::to_string(t) + ".ini");
            write_bytes(path, "[T]\nround=0\n");
            IniStore* store = ini_store_new();
            for (int round = 1; round <= rounds; ++round) {
                bool ok = ini_store_load(store, path.c_str()) == 1 &&
                          ini_store_get_long(store, "T", "round", -1) == round - 1 &&
                          ini_store_set_value(store, "T", "round", std::to_string(round).c_str()) == 1 &&
                          ini_store_set_value(store, "T", ("key" + std::to_string(round)).c_str(), "v") == 1 &&
                          ini_store_save(store) == 1;
                failures[static_cast<std::size_t>(t)] += ok ? 0 : 1;
            }
            ini_store_free(store);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;
        OwnedStore check;
        ASSERT_EQ(ini_store_load(check.store, dir.file("thread" + std::to_string(t) + ".ini").c_str()), 1);
        EXPECT_EQ(ini_store_get_long(check.store, "T", "round", -1), rounds);
        EXPECT_EQ(ini_store_find_section(check.store, "T")->entryCount, rounds + 1);
    }
}

} // namespace
