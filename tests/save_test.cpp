// SPDX-License-Identifier: MIT
// What a save promises: nothing written that would read back differently,
// and no save that loses, exposes or litters a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#ifdef _WIN32
#  include <windows.h>
#else
#  include <csignal>
#  include <fcntl.h>
#  include <grp.h>
#  include <pwd.h>
#  include <sched.h>
#  include <sys/file.h>
#  include <sys/inotify.h>
#  include <sys/mount.h>
#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <sys/xattr.h>
#  include <unistd.h>
#endif

#include <inifile/inifile.h>

#include "syntax/rules.h"
#include "support.h"

namespace {

#ifndef _WIN32
// Drops to the user "nobody", with `group` as a further group when given;
// false when that cannot be done.
bool become_nobody(gid_t group = 0)
{
    if (geteuid() != 0) {
        return false;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        return false;
    }
    gid_t groups[1] = {group};
    return setgroups(group != 0 ? 1 : 0, groups) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

const char* const kNoNobody = "needs root to drop to the user nobody, for whom permission bits count";

ino_t inode_of(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool has_tool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0;
}
#else
const char* const kNoOwners = "Windows has no owner, group and permission bits; the replace keeps the access rights";
#endif

class Save : public ::testing::Test {
protected:
    void TearDown() override { ini_close(0); }
    TempDir dir;
};

// One row per rule of the round trip: the texts the store holds, the
// reason the write gives.
struct RefusedCase {
    const char* name;
    std::function<void()> fill;
    int reason;
    std::string section;
    std::string key;
};

TEST_F(Save, TextsThatWouldReadBackDifferentlyAreNeverWritten)
{
    const std::string longName(INI_LINE_MAX - 1, 'n'); // with its brackets, a line too long
    const RefusedCase cases[] = {
        {"value with =", [] { ini_add_entry("S", "url", "http://y?q=1", ""); }, INI_REASON_VALUE_EQUALS, "S", "url"},
        {"key with #", [] { ini_add_entry("S", "#k", "v", ""); }, INI_REASON_KEY_MARKER, "S", "#k"},
        {"key with ;", [] { ini_add_entry("S", ";k", "v", ""); }, INI_REASON_KEY_MARKER, "S", ";k"},
        {"key with [", [] { ini_add_entry("S", "[k]", "v", ""); }, INI_REASON_KEY_MARKER, "S", "[k]"},
        {"LF in a value", [] { ini_add_entry("S", "k", "a\nb", ""); }, INI_REASON_LINE_END_IN_TEXT, "S", "k"},
        {"LF in a key", [] { ini_add_entry("S", "a\nb", "v", ""); }, INI_REASON_LINE_END_IN_TEXT, "S", "a\nb"},
        {"LF in a name", [] { ini_add_section("a\nb", ""); }, INI_REASON_LINE_END_IN_TEXT, "a\nb", ""},
        {"0x1A in a value", [] { ini_add_entry("S", "k", "a\x1a", ""); }, INI_REASON_END_OF_TEXT, "S", "k"},
        {"0x1A in a name", [] { ini_add_section("\x1a", ""); }, INI_REASON_END_OF_TEXT, "\x1a", ""},
        {"0x1A in a comment", [] { ini_add_section("S", "#\x1a"); }, INI_REASON_END_OF_TEXT, "S", ""},
        {"comment line without marker", [] { ini_add_entry("S", "k", "v", "#a\nb"); }, INI_REASON_COMMENT_MARKER, "S",
         "k"},
        {"empty comment line", [] { ini_add_section("S", "#a\n\n#b"); }, INI_REASON_COMMENT_MARKER, "S", ""},
        {"comment ending in LF", [] { ini_set_closing_comment("#a\n"); }, INI_REASON_COMMENT_MARKER, "", ""},
        {"entry under an empty name", [] { ini_add_entry("", "k", "v", ""); }, INI_REASON_EMPTY_SECTION_NAME, "", "k"},
        {"header longer than a line", [longName] { ini_add_section(longName.c_str(), ""); }, INI_REASON_LINE_TOO_LONG,
         longName, ""},
        {"assignment longer than a line",
         [] { ini_add_entry("S", "k", std::string(INI_LINE_MAX - 1, 'v').c_str(), ""); }, INI_REASON_LINE_TOO_LONG, "S",
         "k"},
        {"comment line longer than a line", [] { ini_add_section("S", std::string(INI_TEXT_MAX, '#').c_str()); },
         INI_REASON_LINE_TOO_LONG, "S", ""},
    };
    const std::string path = dir.file("old.ini");
    const std::string old = "[Old]\nkept=1\n";
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path, old);
        ini_create_store();
        ini_add_entry("Fine", "a", "1", "");
        c.fill();
        EXPECT_EQ(ini_write_file(path.c_str()), 0);
        EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
        EXPECT_EQ(ini_last_error_reason(), c.reason);
        EXPECT_EQ(ini_last_error_section(), c.section);
        EXPECT_EQ(ini_last_error_key(), c.key);
        EXPECT_EQ(read_bytes(path), old);
        EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"old.ini"});
        // Nothing is created either.
        EXPECT_EQ(ini_write_file(dir.file("new.ini").c_str()), 0);
        EXPECT_FALSE(read_bytes(dir.file("new.ini")).has_value());
    }
}

TEST_F(Save, LongestTextsThatReadBackAreWritten)
{
    ini_create_store();
    ini_add_section(std::string(INI_LINE_MAX - 2, 'n').c_str(), std::string(INI_LINE_MAX, '#').c_str());
    ini_add_entry("S", std::string(INI_LINE_MAX - 1, 'k').c_str(), "", "");
    ini_add_entry("S", "a=b", "", "");
    ini_add_entry("S", "", "", "");
    ini_add_entry("S", "k\r", "v\r", "");
    ini_set_closing_comment("#a\n;b");
    std::string before = dump_store();
    ASSERT_EQ(ini_write_file(dir.file("out.ini").c_str()), 1);
    ASSERT_EQ(ini_load(dir.file("out.ini").c_str()), 1);
    EXPECT_EQ(dump_store(), before);
}

TEST_F(Save, SaveAfterAFailedLoadDoesNotCutTheFile)
{
    const std::string path = dir.file("in.ini");
    const std::string bytes = "[A]\na=1\nbroken\nb=2\n";
    write_bytes(path, bytes);
    ASSERT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_save(), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_PARTIAL_STORE);
    ini_close(1);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_PARTIAL_STORE);
    EXPECT_EQ(read_bytes(path), bytes);

    // Asked for by name, it writes.
    ASSERT_EQ(ini_load(path.c_str()), 0);
    EXPECT_EQ(ini_write_file(path.c_str()), 1);
    EXPECT_EQ(read_bytes(path), std::string("[A]\r\na=1\r\n"));

    // A file that did not exist may be made by the save.
    ASSERT_EQ(ini_load(dir.file("absent.ini").c_str()), 0);
    EXPECT_EQ(ini_save(), 1);
    EXPECT_EQ(read_bytes(dir.file("absent.ini")), std::string(""));
}

// A save of a store read with options whose form is the bytes it was
// loaded from, which the file still holds, writes nothing: the file keeps
// its number and its time. Any other save writes, the strict format's too.
TEST_F(Save, UnchangedFileIsNotWritten)
{
    const unsigned kCommon = INI_READ_COMMON;
    const std::string file = "[a]\nk = 1\n# two\nk = 2\nj = 3\n";
    const struct {
        const char* name;
        std::string bytes;
        unsigned options;
        std::function<int(IniStore*)> change;
        bool written;
        std::string after;
    } cases[] = {
        {"nothing changed", file, kCommon, [](IniStore*) { return 1; }, false, file},
        {"a set to the value a key has", file, kCommon,
         [](IniStore* s) { return ini_store_set_value(s, "a", "j", "3"); }, false, file},
        {"a value set and set back", file, kCommon,
         [](IniStore* s) { return ini_store_set_value(s, "a", "j", "4") + ini_store_set_value(s, "a", "j", "3") - 1; },
         false, file},
        {"a removal of a value that none has", file, kCommon,
         [](IniStore* s) { return ini_store_remove_value(s, "a", "k", "3") + 1; }, false, file},
        {"a set to a new value", file, kCommon, [](IniStore* s) { return ini_store_set_value(s, "a", "j", "4"); }, true,
         "[a]\nk = 1\n# two\nk = 2\nj = 4\n"},
        {"a value removed", file, kCommon, [](IniStore* s) { return ini_store_remove_value(s, "a", "k", "2"); }, true,
         "[a]\nk = 1\nj = 3\n"},
        {"the strict format, in its own form", "[a]\r\nk=1\r\n", 0, [](IniStore*) { return 1; }, true,
         "[a]\r\nk=1\r\n"},
    };
    const std::string path = dir.file("same.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_old_file(path, c.bytes);
        const FileIdentity before = identity_of(path);
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_with(store, path.c_str(), c.options), 1);
        EXPECT_EQ(c.change(store), 1);
        EXPECT_EQ(ini_store_save(store), 1);
        EXPECT_EQ(ini_store_last_error(store), nullptr);
        EXPECT_EQ(read_bytes(path), c.after);
        EXPECT_EQ(identity_of(path) == before, !c.written);
        ASSERT_EQ(ini_store_load_with(store, path.c_str(), c.options), 1);
        EXPECT_EQ(formatted(store), c.after) << "the file reads back to the store saved";
        ini_store_free(store);
    }
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"same.ini"});
}

// The bytes a store was loaded from count only while the file holds them:
// a file changed since is written back, and a write to a name always writes.
TEST_F(Save, FileChangedSinceTheLoadIsWritten)
{
    const std::string path = dir.file("changed.ini");
    const std::string file = "[a]\nk = 1\n";
    write_old_file(path, file);
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_with(store, path.c_str(), INI_READ_COMMON), 1);
    for (const std::string& other : {std::string("[a]\nk = 2\n"), std::string("[a]\nk = 1\n\n")}) {
        write_old_file(path, other);
        const FileIdentity before = identity_of(path);
        EXPECT_EQ(ini_store_save(store), 1);
        EXPECT_EQ(read_bytes(path), file) << "the store's bytes, over " << other;
        EXPECT_FALSE(identity_of(path) == before);
    }
    write_old_file(path, file);
    const FileIdentity before = identity_of(path);
    EXPECT_EQ(ini_store_write_file(store, path.c_str()), 1);
    EXPECT_FALSE(identity_of(path) == before) << "a write to a name writes";
    ini_store_free(store);

    // The default store read with options saves as a store does.
    write_old_file(path, file);
    const FileIdentity loaded = identity_of(path);
    ASSERT_EQ(ini_load_with(path.c_str(), INI_READ_COMMON), 1);
    EXPECT_EQ(ini_save(), 1);
    EXPECT_TRUE(identity_of(path) == loaded);
}

// A save that writes nothing still refuses what any save refuses.
TEST_F(Save, UnchangedFileThatMayNotBeWrittenIsRefused)
{
#ifdef _WIN32
    const std::string path = dir.file("read-only.ini");
    write_bytes(path, "[a]\nk = 1\n");
    ASSERT_TRUE(SetFileAttributesW(std::wstring(path.begin(), path.end()).c_str(), FILE_ATTRIBUTE_READONLY));
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_with(store, path.c_str(), INI_READ_COMMON), 1);
    EXPECT_EQ(ini_store_save(store), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_CANNOT_WRITE);
    ini_store_free(store);
    SetFileAttributesW(std::wstring(path.begin(), path.end()).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    if (geteuid() != 0 || getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << kNoNobody;
    }
    const std::string path = dir.file("read-only.ini");
    write_bytes(path, "[a]\nk = 1\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    int status = in_child([&] {
        if (!become_nobody()) {
            return 2;
        }
        IniStore* store = ini_store_new();
        if (ini_store_load_with(store, path.c_str(), INI_READ_COMMON) != 1) {
            return 3;
        }
        int saved = ini_store_save(store);
        int reason = ini_store_last_error_reason(store);
        ini_store_free(store);
        return saved == 0 && reason == INI_REASON_CANNOT_WRITE ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
#endif
}

// A load that could not open a file that is there (no descriptor left, no
// permission to read it) holds none of it: a save would replace it all.
TEST_F(Save, SaveAfterALoadThatCouldNotOpenTheFileIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "descriptor limits and write-only files are POSIX's";
#else
    struct UnopenedCase {
        const char* name;
        mode_t mode;
        std::function<bool()> refuse; // in the child, before the load; false: cannot be done here
        std::function<void()> restore;
        int systemError;
    };
    const UnopenedCase cases[] = {
        {"no descriptor left", 0644,
         [] {
             // The next descriptor would pass the limit.
             int next = dup(0);
             close(next);
             rlimit limit{};
             getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = static_cast<rlim_t>(next);
             return setrlimit(RLIMIT_NOFILE, &limit) == 0;
         },
         [] {
             rlimit limit{};
             getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_NOFILE, &limit);
         },
         EMFILE},
        {"written but not read", 0222, [] { return become_nobody(); }, [] {}, EACCES},
    };
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    for (const UnopenedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("there.ini");
        const std::string bytes = "[A]\na=1\nb=2\n";
        write_bytes(path, bytes);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        int status = in_child([&] {
            if (!c.refuse()) {
                return 2;
            }
            int loaded = ini_load(path.c_str());
            int reason = ini_last_error_reason();
            int error = ini_last_error_errno();
            c.restore();
            if (loaded != 0 || reason != INI_REASON_CANNOT_OPEN || error != c.systemError) {
                return 3;
            }
            if (ini_set_value("New", "k", "v") != 1 || ini_save() != 0 ||
                ini_last_error_reason() != INI_REASON_PARTIAL_STORE) {
                return 4;
            }
            ini_close_and_save();
            return ini_last_error_reason() == INI_REASON_PARTIAL_STORE ? 0 : 5;
        });
        if (status == 2) {
            GTEST_SKIP() << kNoNobody;
        }
        EXPECT_EQ(status, 0) << "3: the load did not fail as meant; 4, 5: the save was not refused";
        chmod(path.c_str(), 0644);
        EXPECT_EQ(read_bytes(path), bytes);
        EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"there.ini"});
    }
#endif
}

// A folder that the process may write and search but not list: the save
// cannot see the leftovers there and removes none, and still makes the file
// and replaces it by rename.
TEST_F(Save, FolderThatCannotBeListedIsSavedIn)
{
#ifdef _WIN32
    GTEST_SKIP() << "the save on Windows lists no folder";
#else
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string folder = dir.file("unlisted");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // One that a save which could list the folder would remove.
    const std::string leftover = ".inifile-abcdefghijkl";
    write_bytes(folder + "/" + leftover, "");
    ASSERT_EQ(chmod((folder + "/" + leftover).c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
    const std::string path = folder + "/settings.ini";
    int status = in_child([&] {
        if (!become_nobody()) {
            return 2;
        }
        IniStore* store = ini_store_new();
        if (ini_store_set_value(store, "S", "k", "1") != 1 || ini_store_write_file(store, path.c_str()) != 1) {
            return 3;
        }
        ino_t made = inode_of(path);
        if (ini_store_set_value(store, "S", "k", "2") != 1 || ini_store_write_file(store, path.c_str()) != 1) {
            return 4;
        }
        int result = inode_of(path) != made ? 0 : 5;
        ini_store_free(store);
        return result;
    });
    chmod(folder.c_str(), 0700);
    if (status == 2) {
        GTEST_SKIP() << kNoNobody;
    }
    EXPECT_EQ(status, 0) << "3: the new file refused; 4: the replace refused; 5: written in place";
    EXPECT_EQ(read_bytes(path), std::string("[S]\r\nk=2\r\n"));
    std::vector<std::string> names = folder_names(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{leftover, "settings.ini"}));
#endif
}

// Where the folder takes no new file, the file is written in place, but
// only once its space is reserved: a size limit fails with the old file.
TEST_F(Save, InPlaceWriteFailsWholeUnderASizeLimit)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a file a process writes";
#else
    const std::string path = dir.file("open.ini");
    const std::string old = "[Old]\nkept=1\n";
    write_bytes(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    ini_create_store();
    for (int i = 0; i < 200; ++i) {
        ini_add_entry("S", std::to_string(i).c_str(), std::string(200, 'v').c_str(), "");
    }
    int status = in_child([&] {
        if (!become_nobody()) {
            return 2;
        }
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        return ini_write_file(path.c_str()) == 0 && ini_last_error_reason() == INI_REASON_WRITE_FAILED ? 0 : 1;
    });
    chmod(dir.path().c_str(), 0700);
    if (status == 2) {
        GTEST_SKIP() << kNoNobody;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), old);
#endif
}

TEST_F(Save, LongestFileNameIsStillReplacedByRename)
{
#ifdef _WIN32
    GTEST_SKIP() << "the folder's path with a name of 250 letters passes MAX_PATH, which Windows opens only for "
                    "programs that opt in";
#else
    const std::string path = dir.file(std::string(250, 'n'));
    write_bytes(path, "[Old]\n");
    ino_t before = inode_of(path);
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
    EXPECT_NE(inode_of(path), before) << "written in place";
    EXPECT_EQ(folder_names(dir.path()).size(), 1u);
#endif
}

// A file's size and number are 64-bit on every system, also where a long
// has 32 bits: a file past 4 GiB (sparse, so it costs no disk) is replaced.
TEST_F(Save, FileLargerThan32BitsIsReplaced)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' calls take 64-bit sizes in every build, and it has no truncate to make a sparse file";
#else
    const std::string path = dir.file("large.ini");
    write_bytes(path, "[Old]\n");
    // Grown by the system's tool: a test built as the library was has no
    // type here for a size past what off_t holds.
    if (!has_tool("truncate") || std::system(("truncate -s 4G '" + path + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "truncate is missing or this file system holds no file of 4 GiB";
    }
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1) << ini_last_error_reason();
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"large.ini"});
#endif
}

TEST_F(Save, NewFileAppearsOnlyCompleteAndOthersFileIsLeftAlone)
{
    ini_create_store();
    ini_add_section("New", "");
    const std::string path = dir.file("new.ini");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"new.ini"});
#ifndef _WIN32 // where a new file has permission bits
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
#endif
    // A folder that does not exist is no place for it.
    EXPECT_EQ(ini_write_file(dir.file("none/new.ini").c_str()), 0);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_FILE_NOT_FOUND);
}

// File names are UTF-8 on every system (on Windows, whatever the code page).
TEST_F(Save, FileNamesAreUtf8)
{
    const std::string name = "\xc3\xa9t\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.ini"; // "été-日本.ini"
    const std::string path = dir.file(name);
    write_bytes(path, "[A]\nk=1\n");
    ASSERT_EQ(ini_load(path.c_str()), 1);
    ini_add_entry("A", "k", "2", "");
    ASSERT_EQ(ini_save(), 1);
    const std::string made = dir.file("\xc3\xb1" + name);
    ASSERT_EQ(ini_write_file(made.c_str()), 1);
    EXPECT_EQ(read_bytes(path), std::string("[A]\r\nk=2\r\n"));
    EXPECT_EQ(read_bytes(made), std::string("[A]\r\nk=2\r\n"));
    std::vector<std::string> names = folder_names(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name, "\xc3\xb1" + name}));
}

// A file that another program holds open and shares with no writer cannot
// be replaced: the save fails before it makes anything.
TEST_F(Save, FileHeldOpenWithoutSharingIsRefused)
{
#ifndef _WIN32
    GTEST_SKIP() << "only Windows lets a program open a file that no other may write";
#else
    const std::string path = dir.file("held.ini");
    write_bytes(path, "[Old]\n");
    HANDLE held = CreateFileW(std::wstring(path.begin(), path.end()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ini_create_store();
    ini_add_section("New", "");
    int written = ini_write_file(path.c_str());
    int reason = ini_last_error_reason();
    std::vector<std::string> names = folder_names(dir.path());
    CloseHandle(held);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(reason, INI_REASON_CANNOT_WRITE);
    EXPECT_EQ(names, std::vector<std::string>{"held.ini"});
    EXPECT_EQ(read_bytes(path), std::string("[Old]\n"));
#endif
}

// Saves killed at any moment, of an existing file and of a new one: the
// name holds a whole version or, for a new file, nothing. Only a kill in the
// instant between naming the complete new file and renaming it leaves a
// file beside it, and that one is whole too.
TEST_F(Save, KilledSavesLeaveNoPartialFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "a kill at any moment needs fork and SIGKILL";
#else
    const std::string path = dir.file("killed.ini");
    ini_create_store();
    for (int i = 0; i < 3000; ++i) {
        ini_add_entry(("S" + std::to_string(i % 10)).c_str(), std::to_string(i).c_str(), "value", "");
    }
    const std::string written = dump_store();
    unsigned seed = 12345;
    int leftovers = 0;
    for (int kill = 0; kill < 60; ++kill) {
        bool fresh = kill % 2 == 1;
        if (fresh) {
            std::remove(path.c_str());
        } else if (!read_bytes(path)) {
            ASSERT_EQ(ini_write_file(path.c_str()), 1);
        }
        pid_t saver = fork();
        if (saver == 0) {
            for (;;) {
                ini_write_file(path.c_str());
            }
        }
        seed = seed * 1103515245u + 12345u;
        usleep(200 + (seed >> 8) % 20000);
        ::kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        for (const std::string& name : folder_names(dir.path())) {
            SCOPED_TRACE(name + " after kill " + std::to_string(kill) + (fresh ? ", a new file" : ""));
            ASSERT_EQ(ini_load(dir.file(name).c_str()), 1);
            EXPECT_EQ(dump_store(), written);
            if (name != "killed.ini") {
                ++leftovers;
                std::remove(dir.file(name).c_str());
            }
        }
    }
    // Two system calls' time out of a whole save's: seen about once in 60.
    EXPECT_LE(leftovers, 10);
#endif
}

#ifndef _WIN32
// A store of `entries` entries, large enough that a save takes a while.
void fill_store(int entries)
{
    ini_create_store();
    for (int i = 0; i < entries; ++i) {
        ini_add_entry(("S" + std::to_string(i % 10)).c_str(), std::to_string(i).c_str(), "value", "");
    }
}

// Starts `save` in a child and kills it after a pseudo-random pause drawn
// from `seed`, of up to `most` microseconds.
void kill_during(const std::function<void()>& save, unsigned* seed, unsigned most)
{
    pid_t saver = fork();
    if (saver == 0) {
        save();
        _exit(0);
    }
    *seed = *seed * 1103515245u + 12345u;
    usleep((*seed >> 8) % most);
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
}

// Leaves /proc, in a mount namespace of the process's own: to be called in
// a child. False where no such namespace can be made.
bool leave_proc()
{
    // Private first: an unmount must not reach the mounts outside.
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0 &&
           umount2("/proc", MNT_DETACH) == 0 && access("/proc/self/fd", F_OK) != 0;
}

const char* const kNoNamespace = "cannot make a mount namespace without /proc here (needs root)";

// A name that a save gives its temporary files.
std::string temp_name(char letter) { return ".inifile-" + std::string(12, letter); }
#endif

// A save takes the temporary files that killed saves left in the folder
// away, and only those: a live saver holds its file's lock.
TEST_F(Save, NextSaveRemovesTemporariesWhoseSaverIsGone)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows deletes a temporary file whose saver ended, but in the instant before the replace; no "
                    "lock tells a later save about one left then";
#else
    const std::string path = dir.file("app.ini");
    write_bytes(path, "[Old]\n");
    write_bytes(dir.file(temp_name('a')), "[Left]\n");   // its saver is gone
    write_bytes(dir.file(temp_name('b')), "[Held]\n");   // its saver lives
    write_bytes(dir.file(temp_name('c')), "");           // its saver was killed before it wrote
    write_bytes(dir.file(".inifile-short"), "[Mine]\n"); // not a name that a save makes
    write_bytes(dir.file(temp_name('d') + "x"), "[Mine]\n");
    int held = open(dir.file(temp_name('b')).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    std::vector<std::string> names = folder_names(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".inifile-bbbbbbbbbbbb", ".inifile-ddddddddddddx", ".inifile-short",
                                               "app.ini"}));
    close(held);
    // A new file's save clears the folder as well.
    ASSERT_EQ(ini_write_file(dir.file("other.ini").c_str()), 1);
    EXPECT_FALSE(read_bytes(dir.file(temp_name('b'))).has_value());
#endif
}

// However many saves were killed, one more save leaves only the file.
TEST_F(Save, KilledSavesLeaveNothingAfterTheNextSave)
{
#ifdef _WIN32
    GTEST_SKIP() << "a kill at any moment needs fork and SIGKILL";
#else
    const std::string path = dir.file("killed.ini");
    fill_store(3000);
    const std::string written = dump_store();
    // What the folder holds after 40 kills, of new files and of
    // replacements, and one more save.
    auto kills_then_save = [&](unsigned seed) {
        for (int kill = 0; kill < 40; ++kill) {
            kill_during(
                [&] {
                    for (;;) {
                        ini_write_file(path.c_str());
                    }
                },
                &seed, 20000);
            if (kill % 4 == 3) {
                std::remove(path.c_str());
            }
        }
        return ini_write_file(path.c_str()) == 1 ? folder_names(dir.path()) : std::vector<std::string>{};
    };
    const std::vector<std::string> onlyTheFile{"killed.ini"};
    EXPECT_EQ(kills_then_save(54321), onlyTheFile);
    ASSERT_EQ(ini_load(path.c_str()), 1);
    EXPECT_EQ(dump_store(), written);

    // Without /proc a temporary file has its name from the start, so that
    // a kill leaves one far more often.
    fill_store(3000);
    int status = in_child([&] { return leave_proc() ? (kills_then_save(98765) == onlyTheFile ? 0 : 1) : 2; });
    if (status == 2) {
        GTEST_SKIP() << kNoNamespace;
    }
    EXPECT_EQ(status, 0) << "without /proc, a file was left beside it";
    ASSERT_EQ(ini_load(path.c_str()), 1);
    EXPECT_EQ(dump_store(), written);
#endif
}

// Savers of one file at once: each that loses the race is told that the
// file changed under it, never that it may not be written.
TEST_F(Save, ConcurrentSaversThatLoseAreToldTheFileChanged)
{
#ifdef _WIN32
    GTEST_SKIP() << "the savers are forked processes";
#else
    const std::string path = dir.file("shared.ini");
    write_bytes(path, "[Old]\n");
    std::vector<pid_t> savers;
    for (int saver = 0; saver < 8; ++saver) {
        pid_t pid = fork();
        if (pid == 0) {
            int wrong = 0;
            for (int i = 0; i < 500; ++i) {
                ini_create_store();
                ini_add_entry("S", "k", std::to_string(saver * 1000 + i).c_str(), "");
                wrong += ini_write_file(path.c_str()) == 0 && ini_last_error_reason() != INI_REASON_FILE_CHANGED;
            }
            _exit(wrong < 100 ? wrong : 100);
        }
        savers.push_back(pid);
    }
    for (pid_t pid : savers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failures with another reason than INI_REASON_FILE_CHANGED";
    }
    EXPECT_EQ(ini_load(path.c_str()), 1);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"shared.ini"});
#endif
}

// A symbolic link to nothing makes the file it names the way any new file
// is made: it appears there only complete, and a full disk leaves nothing.
TEST_F(Save, LinkToNothingMakesItsFileOnlyComplete)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    const std::string full = dir.file("full");
    make_folder(full);
    if (mount("inifile-test", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small memory file system here (needs root)";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{full};
    // A chain of two links, the first one relative to its folder.
    const std::string link = dir.file("app.ini");
    const std::string target = full + "/app.ini";
    ASSERT_EQ(symlink("hop.ini", link.c_str()), 0);
    ASSERT_EQ(symlink("full/app.ini", dir.file("hop.ini").c_str()), 0);
    // The file system filled to its last byte.
    {
        int filler = open((full + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, "x", 1) > 0) {
        }
        close(filler);
    }
    fill_store(1000);
    EXPECT_EQ(ini_write_file(link.c_str()), 0);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_WRITE_FAILED);
    EXPECT_EQ(ini_last_error_errno(), ENOSPC);
    EXPECT_EQ(folder_names(full), std::vector<std::string>{"filler"});
    ASSERT_EQ(std::remove((full + "/filler").c_str()), 0);

    const std::string written = dump_store();
    unsigned seed = 777;
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::remove(target.c_str());
        kill_during([&] { ini_write_file(link.c_str()); }, &seed, 3000);
        for (const std::string& name : folder_names(full)) {
            ASSERT_EQ(ini_load((full + "/" + name).c_str()), 1) << name;
            EXPECT_EQ(dump_store(), written);
        }
        fill_store(1000);
    }
    std::remove(target.c_str());
    ASSERT_EQ(ini_write_file(link.c_str()), 1);
    EXPECT_EQ(folder_names(full), std::vector<std::string>{"app.ini"});
    ASSERT_EQ(ini_load(link.c_str()), 1);
    EXPECT_EQ(dump_store(), written);
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced";
#endif
}

// Without /proc (a container or chroot may have none) a save names its
// temporary file from the start and renames it, with the same promises.
TEST_F(Save, SavesWorkWithoutProc)
{
#ifdef _WIN32
    GTEST_SKIP() << "/proc is Linux's";
#else
    const std::string path = dir.file("old.ini");
    write_bytes(path, "[Old]\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(symlink("made.ini", dir.file("link.ini").c_str()), 0);
    ino_t before = inode_of(path);
    ini_create_store();
    ini_add_section("New", "");
    int status = in_child([&] {
        if (!leave_proc()) {
            return 2;
        }
        if (ini_write_file(path.c_str()) != 1) {
            return 10 + ini_last_error_reason();
        }
        if (ini_write_file(dir.file("new.ini").c_str()) != 1 || ini_write_file(dir.file("link.ini").c_str()) != 1) {
            return 50 + ini_last_error_reason();
        }
        return 0;
    });
    if (status == 2) {
        GTEST_SKIP() << kNoNamespace;
    }
    ASSERT_EQ(status, 0) << "10 + the reason of the replace, 50 + that of a new file";
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
    EXPECT_NE(inode_of(path), before) << "written in place";
    struct stat old;
    ASSERT_EQ(stat(path.c_str(), &old), 0);
    EXPECT_EQ(old.st_mode & 07777, 0640u);
    EXPECT_EQ(read_bytes(dir.file("new.ini")), std::string("[New]\r\n"));
    EXPECT_EQ(read_bytes(dir.file("made.ini")), std::string("[New]\r\n"));
    std::vector<std::string> names = folder_names(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.ini", "made.ini", "new.ini", "old.ini"}));
#endif
}

TEST_F(Save, HardLinkKeepsTheOldContent)
{
    const std::string path = dir.file("a.ini");
    write_bytes(path, "[Old]\n");
#ifdef _WIN32
    std::wstring from(path.begin(), path.end());
    std::string other = dir.file("b.ini");
    ASSERT_TRUE(CreateHardLinkW(std::wstring(other.begin(), other.end()).c_str(), from.c_str(), nullptr));
#else
    ASSERT_EQ(link(path.c_str(), dir.file("b.ini").c_str()), 0);
#endif
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
    EXPECT_EQ(read_bytes(dir.file("b.ini")), std::string("[Old]\n"));
}

// The save's writability check opens nothing for writing: a watcher sees a
// finished write of the file only once the new file is in place.
TEST_F(Save, WatchersSeeNoWriteBeforeTheNewFileIsThere)
{
#ifdef _WIN32
    GTEST_SKIP() << "the check that opens nothing for writing is Linux's; Windows asks by an open that writes nothing";
#else
    const std::string path = dir.file("watched.ini");
    write_bytes(path, "[Old]\n");
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE), 0);
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    alignas(inotify_event) char events[4096];
    ssize_t got = read(watch, events, sizeof events);
    close(watch);
    bool moved = false;
    for (ssize_t at = 0; at < got;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
        std::string name = e->len > 0 ? e->name : "";
        if (name == "watched.ini") {
            EXPECT_FALSE((e->mask & IN_CLOSE_WRITE) != 0 && !moved) << "a finished write before the new file";
            moved = moved || (e->mask & IN_MOVED_TO) != 0;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
    EXPECT_TRUE(moved);
#endif
}

TEST_F(Save, AccessControlListAndExtendedAttributesAreKept)
{
#ifdef _WIN32
    GTEST_SKIP() << kNoOwners;
#else
    const std::string path = dir.file("acl.ini");
    write_bytes(path, "[Old]\n");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    if (!has_tool("setfacl") || !has_tool("getfacl") ||
        std::system(("setfacl -m u:nobody:r " + path + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "setfacl is missing or this file system keeps no access control lists";
    }
    bool attributes = setxattr(path.c_str(), "user.origin", "test", 4, 0) == 0;
    std::string acl = dir.file("acl.before");
    ASSERT_EQ(std::system(("getfacl -c " + path + " >" + acl + " 2>/dev/null").c_str()), 0);
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    ASSERT_EQ(std::system(("getfacl -c " + path + " >" + acl + ".after 2>/dev/null").c_str()), 0);
    EXPECT_EQ(read_bytes(acl), read_bytes(acl + ".after"));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 070, 040u) << "the group bits are the list's mask, not wider";
    if (attributes) {
        char value[16] = "";
        EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
        EXPECT_EQ(std::string(value, 4), "test");
    }
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
#endif
}

// A folder's default access control list is for files made there, not for
// a replacement: the file keeps exactly the list it had, or none.
TEST_F(Save, FolderDefaultAccessControlListGivesNoAccess)
{
#ifdef _WIN32
    GTEST_SKIP() << kNoOwners;
#else
    if (!has_tool("setfacl") || !has_tool("getfacl") ||
        std::system(("setfacl -d -m u:nobody:rw " + dir.path() + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "setfacl is missing or this file system keeps no access control lists";
    }
    const struct {
        const char* name;
        const char* acl; // given to the old file, or null for none
    } cases[] = {{"no list, as the mode", nullptr}, {"its own list", "u:daemon:r"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("shared.ini");
        std::remove(path.c_str());
        write_bytes(path, "[Old]\n");
        // Written before the folder's list came, as a file that another
        // program made: the folder's list is removed from this one.
        ASSERT_EQ(std::system(("setfacl -b " + path).c_str()), 0);
        ASSERT_EQ(chmod(path.c_str(), 0660), 0);
        if (c.acl != nullptr) {
            ASSERT_EQ(std::system(("setfacl -m " + std::string(c.acl) + " " + path).c_str()), 0);
        }
        struct stat old;
        ASSERT_EQ(stat(path.c_str(), &old), 0);
        const std::string before = dir.file("acl.before");
        ASSERT_EQ(std::system(("getfacl -cp " + path + " >" + before + " 2>/dev/null").c_str()), 0);
        ini_create_store();
        ini_add_section("New", "");
        ASSERT_EQ(ini_write_file(path.c_str()), 1);
        ASSERT_EQ(std::system(("getfacl -cp " + path + " >" + before + ".after 2>/dev/null").c_str()), 0);
        EXPECT_EQ(read_bytes(before + ".after"), read_bytes(before));
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, old.st_mode & 07777);
        EXPECT_EQ(getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0, c.acl != nullptr);
        std::remove(before.c_str());
        std::remove((before + ".after").c_str());
    }
#endif
}

// An unprivileged process that may write another user's file (through its
// group) cannot give a new file that owner: it writes in place, so that the
// owner, group and mode stay.
TEST_F(Save, OwnerThatCannotBeKeptMeansInPlace)
{
#ifdef _WIN32
    GTEST_SKIP() << kNoOwners;
#else
    const group* users = getgrnam("users");
    if (geteuid() != 0 || users == nullptr || getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "needs root, the group users and the user nobody";
    }
    const std::string path = dir.file("shared.ini");
    write_bytes(path, "[Old]\n");
    ASSERT_EQ(chown(path.c_str(), 0, users->gr_gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ini_create_store();
    ini_add_section("New", "");
    int status = in_child([&] {
        if (!become_nobody(users->gr_gid)) {
            return 2;
        }
        return ini_write_file(path.c_str()) == 1 ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, users->gr_gid);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"shared.ini"});
#endif
}

// A link that another user planted in a sticky world-writable folder is
// not followed where the kernel's link protection would refuse it.
TEST_F(Save, LinkTheKernelWouldNotFollowIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "the link protection of sticky folders is Linux's";
#else
    std::optional<std::string> setting = read_bytes("/proc/sys/fs/protected_symlinks");
    if (geteuid() != 0 || !setting || getpwnam("nobody") == nullptr) {
        GTEST_SKIP() << "needs root, the user nobody and /proc/sys/fs/protected_symlinks";
    }
    const std::string secret = dir.file("secret.ini");
    write_bytes(secret, "[Secret]\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
    const std::string sticky = dir.file("tmp");
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const std::string planted = sticky + "/app.ini";
    ASSERT_EQ(in_child([&] { return become_nobody() && symlink(secret.c_str(), planted.c_str()) == 0 ? 0 : 1; }), 0);
    try {
        write_bytes("/proc/sys/fs/protected_symlinks", "1\n");
    } catch (...) {
        GTEST_SKIP() << "cannot turn the kernel's link protection on here";
    }
    ini_create_store();
    ini_add_section("Planted", "");
    int written = ini_write_file(planted.c_str());
    int reason = ini_last_error_reason();
    write_bytes("/proc/sys/fs/protected_symlinks", *setting);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(reason, INI_REASON_CANNOT_WRITE);
    EXPECT_EQ(read_bytes(secret), std::string("[Secret]\n"));
#endif
}

// A file mounted on its own (as a container gets its configuration) cannot
// be renamed over: it is written in place.
TEST_F(Save, FileMountedOnItsOwnIsWrittenInPlace)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows mounts no file on its own";
#else
    const std::string source = dir.file("source.ini");
    const std::string target = dir.file("target.ini");
    write_bytes(source, "[Old]\n");
    write_bytes(target, "");
    if (mount(source.c_str(), target.c_str(), "none", MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "cannot bind-mount a file here";
    }
    ini_create_store();
    ini_add_section("New", "");
    int written = ini_write_file(target.c_str());
    std::optional<std::string> seen = read_bytes(target);
    std::vector<std::string> names = folder_names(dir.path());
    umount(target.c_str());
    EXPECT_EQ(written, 1);
    EXPECT_EQ(seen, std::string("[New]\r\n"));
    EXPECT_EQ(read_bytes(source), std::string("[New]\r\n"));
    EXPECT_EQ(names.size(), 2u) << "a temporary file was left";
#endif
}

} // namespace
