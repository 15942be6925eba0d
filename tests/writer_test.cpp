// SPDX-License-Identifier: MIT
// The form in which the store is written, reading back what was written,
// and saves that fail without losing the old file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#ifdef _WIN32
#  include <windows.h>
#else
#  include <csignal>
#  include <pwd.h>
#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include <inifile/inifile.h>

#include "support.h"

namespace {

#ifndef _WIN32
// Makes the calling process an unprivileged user, for whom permission bits
// count; false when that user does not exist.
bool become_unprivileged()
{
    // Any other user is already bound by permission bits, so there is nothing to drop and no
    // account is looked up.
    if (geteuid() != 0) {
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    // The group has to change first: once setuid has given up root, setgid would be refused.
    return nobody != nullptr && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

// Writes a store of some 40 KB to `path` in a child process that may write
// no more than 8 KB to any file; true when the write reports the failure.
bool write_fails_part_way(const std::string& path)
{
    ini_create_store();
    for (int i = 0; i < 200; ++i) {
        // Each entry takes its key, an equals sign, 200 bytes of value and a line end: "0" makes
        // 204 bytes, "199" makes 206. With the section line the file comes to 41,095 bytes, about
        // five times the limit set below, so the write is sure to hit it.
        ini_add_entry("S", std::to_string(i).c_str(), std::string(200, 'v').c_str(), "");
    }
    // The limit and the ignored signal last for the life of the process, so they are set only in
    // the child and the test process keeps writing freely.
    return in_child([&] {
               // By default this signal kills a process that passes its file size limit. Ignored,
               // it lets the write call fail with an error instead, which the library must then
               // notice and report.
               std::signal(SIGXFSZ, SIG_IGN);
               rlimit limit{8192, 8192};
               setrlimit(RLIMIT_FSIZE, &limit);
               return ini_write_file(path.c_str()) == 0 && ini_last_error() == INI_ERROR_OPEN ? 0 : 1;
           }) == 0;
}
#endif

class Writer : public ::testing::Test {
protected:
    // Flag 0 releases the store without saving, so a test that stops early leaves no store behind
    // for the next one.
    void TearDown() override { ini_close(0); }

    // Writes the store to a fresh file and returns its bytes.
    std::string written()
    {
        // The name is the same on each call, so a second call overwrites the first file, and tests
        // can load "out.ini" again after calling this.
        std::string path = dir.file("out.ini");
        // These checks are EXPECT because the ASSERT forms return from the function without a
        // value, which one returning a string cannot do.
        EXPECT_EQ(ini_write_file(path.c_str()), 1);
        EXPECT_EQ(ini_last_error(), nullptr);
        return read_bytes(path).value_or("(no file)");
    }
    TempDir dir;
};

TEST_F(Writer, CanonicalForm)
{
    ini_create_store();
    EXPECT_EQ(written(), "");

    ini_add_section("Empty", "alone");
    ini_add_section("Main", "");
    ini_add_entry("Main", "PLC", "5", "");
    ini_add_entry("Main", "", "no key", "#c");
    ini_add_entry("Main", "no value", "", "");
    // The comment's two lines are split at the bare \n and each is written with \r\n above the
    // entry. The equals sign inside the key is written as it stands, giving "a=b=c".
    ini_add_entry("Main", "a=b", "c", ";a\n#b");
    ini_add_section("Empty", "#again"); // stays first, takes the new comment
    ini_set_closing_comment("#end\n;really");
    EXPECT_EQ(written(), "#again\r\n[Empty]\r\n"
                         "[Main]\r\nPLC=5\r\n#c\r\n=no key\r\nno value=\r\n;a\r\n#b\r\na=b=c\r\n"
                         "#end\r\n;really\r\n");
}

TEST_F(Writer, WritingReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    std::string path = dir.file("out.ini");
    // The old text is longer on purpose: a write that failed to cut the file down would leave its
    // tail after the new bytes.
    write_bytes(path, "old content that is longer than the new\n");
    ini_create_store();
    ini_add_entry("S", "k", "v", "");
    ASSERT_EQ(ini_write_file(path.c_str()), 1);
    EXPECT_EQ(read_bytes(path), std::string("[S]\r\nk=v\r\n"));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"out.ini"});
    EXPECT_EQ(dump_store(), "[S]\n  k=v\n"); // writing changes nothing in the store
}

// Files that load; each saved form must load to the same store and save to
// the same bytes again.
const char* const kRoundTrips[] = {
    "",
    "#only\n;comments\n",
    "[Main]\nPLC=5\n",
    "#a\n;b\n[A]\n#k\nk=v\n;x\n=\n[B]\n[]\n#tail\n",
    "[A]\na=1\n[B]\nb=2\n[A]\na=3\nc==\n",
    "[M]\r\n k = v \r\nw=x\r\r\n[a]b]junk\r\n",
    "[M]\nk=v\x1a\n\nanything",
};

TEST_F(Writer, SavedFileLoadsToTheSameStoreAndSavesToTheSameBytes)
{
    for (const char* input : kRoundTrips) {
        SCOPED_TRACE(input);
        ASSERT_EQ(load_bytes(dir, input), 1);
        // The dump must be taken before the reload below, which replaces the store it describes.
        std::string store = dump_store();
        std::string first = written();
        ASSERT_EQ(ini_load(dir.file("out.ini").c_str()), 1);
        EXPECT_EQ(dump_store(), store);
        // This saves the reloaded store over the very file it was loaded from; equal bytes show
        // that saving again changes nothing more.
        EXPECT_EQ(written(), first);
    }
}

TEST_F(Writer, LongestLinesReadBack)
{
    // The longest comment line and the longest line the reader takes.
    std::string comment = "#" + std::string(INI_TEXT_MAX - 2, 'c');
    // With "k=" in front, the line is 2 + INI_TEXT_MAX - 3 = INI_TEXT_MAX - 1 characters, the same
    // length as the comment line.
    std::string value(INI_TEXT_MAX - 3, 'v');
    ASSERT_EQ(load_bytes(dir, comment + "\n[M]\nk=" + value + "\n"), 1);
    std::string first = written();
    ASSERT_EQ(ini_load(dir.file("out.ini").c_str()), 1);
    EXPECT_STREQ(ini_get_value("M", "k"), value.c_str());
    EXPECT_EQ(written(), first);
}

TEST_F(Writer, OpenFailuresGiveOpenFileError)
{
    ini_create_store();
    ini_add_section("S", "");
    for (std::string name : {std::string(""), dir.file("no/such/folder.ini"), dir.path()}) {
        EXPECT_EQ(ini_write_file(name.c_str()), 0) << name;
        EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN) << name;
    }
    // A refused write must not leave a temporary file either.
    EXPECT_TRUE(folder_names(dir.path()).empty());
}

TEST_F(Writer, DevicesAreWrittenInPlaceAndEveryWriteIsChecked)
{
    ini_create_store();
    ini_add_entry("S", "k", "v", "");
#ifdef _WIN32
    EXPECT_EQ(ini_write_file("NUL"), 1);
    EXPECT_EQ(ini_last_error(), nullptr);
#else
    EXPECT_EQ(ini_write_file("/dev/null"), 1);
    EXPECT_EQ(ini_last_error(), nullptr);
    // Windows has no device that is always full.
    EXPECT_EQ(ini_write_file("/dev/full"), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
#endif
}

TEST_F(Writer, SaveFailingPartWayLeavesTheOldFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a file a process writes";
#else
    std::string path = dir.file("big.ini");
    write_bytes(path, "[Old]\nkept=1\n");
    EXPECT_TRUE(write_fails_part_way(path));
    EXPECT_EQ(read_bytes(path), std::string("[Old]\nkept=1\n"));
    // The partly written data must not stay behind under another name.
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"big.ini"});
#endif
}

TEST_F(Writer, NewFileFailingPartWayIsRemoved)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a file a process writes";
#else
    EXPECT_TRUE(write_fails_part_way(dir.file("new.ini")));
    EXPECT_TRUE(folder_names(dir.path()).empty());
#endif
}

TEST_F(Writer, ReadOnlyFileIsRefusedAndUntouched)
{
#ifdef _WIN32
    // Windows: the read-only attribute, which stops every writer.
    std::string path = dir.file("locked.ini");
    write_bytes(path, "[Old]\n");
    std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    ini_create_store();
    ini_add_section("New", "");
    EXPECT_EQ(ini_write_file(path.c_str()), 0);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_CANNOT_WRITE);
    // Windows refuses to delete a read-only file, so the attribute is cleared to let the folder be
    // removed.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    std::string path = dir.file("locked.ini");
    write_bytes(path, "[Old]\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Replacing a file by renaming needs rights on the folder, not on the file. With the folder
    // open to everyone, only the file's own mode can be the ground for refusing.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0); // a temporary file could be made beside it
    ini_create_store();
    ini_add_section("New", "");
    int status = in_child([&] {
        if (!become_unprivileged()) {
            // Status 2 is kept apart from pass (0) and fail (1) so that the parent, where the skip
            // has to be declared, can tell that the check never ran.
            return 2;
        }
        return ini_write_file(path.c_str()) == 0 && ini_last_error() == INI_ERROR_OPEN ? 0 : 1;
    });
    if (status == 2) {
        GTEST_SKIP() << "no unprivileged user to drop to, and permission bits stop no write of root";
    }
    EXPECT_EQ(status, 0);
#endif
    EXPECT_EQ(read_bytes(path), std::string("[Old]\n"));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"locked.ini"});
}

TEST_F(Writer, FileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
#ifdef _WIN32
    GTEST_SKIP() << "a folder closed to new files needs access control lists, which this test does not set on Windows";
#else
    std::string path = dir.file("open.ini");
    write_bytes(path, "[Old]\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // The file may be written by anyone but the folder takes no new name, so a temporary file
    // cannot be made and the save succeeds only by writing into the existing file.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    ini_create_store();
    ini_add_section("New", "");
    int status = in_child([&] {
        if (!become_unprivileged()) {
            return 2;
        }
        return ini_write_file(path.c_str()) == 1 ? 0 : 1;
    });
    // Write permission comes back before the skip below can return, since the folder's contents
    // cannot be removed without it.
    chmod(dir.path().c_str(), 0700);
    if (status == 2) {
        GTEST_SKIP() << "no unprivileged user to drop to, and permission bits stop no write of root";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), std::string("[New]\r\n"));
#endif
}

TEST_F(Writer, PermissionBitsAndSymbolicLinksSurvive)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no permission bits, and symbolic links need a privilege there";
#else
    std::string real = dir.file("real.ini");
    std::string link = dir.file("link.ini");
    write_bytes(real, "[Old]\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The target is relative and resolves from the link's own folder.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ini_create_store();
    ini_add_section("New", "");
    ASSERT_EQ(ini_write_file(link.c_str()), 1);

    struct stat status;
    // lstat examines the link itself. Had the save renamed a new file over the link, this would
    // find a regular file.
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(read_bytes(real), std::string("[New]\r\n"));
#endif
}

TEST_F(Writer, CloseSavesOnlyForFlagOneAndAlwaysReleases)
{
    std::string path = dir.file("in.ini");
    // 2 and -1 show that the flag is compared with 1, not merely tested for being nonzero.
    for (int flag : {0, 2, -1}) {
        ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);
        ini_add_entry("Main", "PLC", "6", "");
        EXPECT_EQ(ini_close(flag), 0);
        EXPECT_EQ(ini_get_store(), nullptr);
        // A save would show twice here: PLC would be 6 and the lines would end in \r\n.
        EXPECT_EQ(read_bytes(path), std::string("[Main]\nPLC=5\n")) << "flag " << flag;
    }
    ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);
    ini_add_entry("Main", "PLC", "6", "");
    EXPECT_EQ(ini_close(1), 0);
    EXPECT_EQ(ini_get_store(), nullptr);
    EXPECT_EQ(ini_last_error(), nullptr);
    EXPECT_EQ(read_bytes(path), std::string("[Main]\r\nPLC=6\r\n"));
}

TEST_F(Writer, CloseAndSaveThatCannotWriteStillReleases)
{
    std::string path = dir.file("in.ini");
    ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    make_folder(path); // the remembered name can no longer be written
    // The result is 0 after a successful save as well, so only the last error tells the two apart.
    EXPECT_EQ(ini_close_and_save(), 0);
    EXPECT_EQ(ini_get_store(), nullptr);
    EXPECT_EQ(ini_last_error(), INI_ERROR_OPEN);
}

TEST_F(Writer, WithoutAStoreNothingIsWritten)
{
    std::string path = dir.file("in.ini");
    ASSERT_EQ(load_bytes(dir, "[Main]\nPLC=5\n"), 1);
    ini_close_and_save();
    // This copy is taken after the one real save, as the bytes that the calls without a store must
    // leave alone.
    std::string saved = read_bytes(path).value();
    // A second close-and-save has no store: it must not wipe the file.
    EXPECT_EQ(ini_close_and_save(), 0);
    EXPECT_EQ(ini_save(), 0);
    EXPECT_EQ(ini_write_file(dir.file("other.ini").c_str()), 0);
    EXPECT_EQ(read_bytes(path), saved);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"in.ini"});
}

} // namespace
