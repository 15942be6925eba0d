// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a fresh folder per test, files as bytes, and
// the store shown as text so that a whole store compares in one assertion.
#ifndef INIFILE_TESTS_SUPPORT_H
#define INIFILE_TESTS_SUPPORT_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <inifile/inifile.h>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_bytes(const std::string& path, const std::string& bytes);
std::optional<std::string> read_bytes(const std::string& path);

// The files that the differential tests read: the sample under `root`, the
// source folder, and every input of the fuzz targets' corpora.
std::vector<std::filesystem::path> fixture_files(const std::string& root);

// The current store, one line per record: "[name] #comment" for a section,
// "  key=value #comment" for an entry, "# closing" for the closing comment.
// LF inside a comment shows as "\n". "(no store)" when there is none. A line
// beginning with "!" tells that a count or a last pointer disagrees with the links.
std::string dump_store();
std::string dump_store(const IniStore* store);

// What `ini_store_format` writes for `store`: its whole written form, or ""
// when the writer refuses it.
std::string formatted(const IniStore* store);

// An edit of a store, as the edit tests and the edit fuzz target make them.
enum EditOperation {
    SET,
    ADD_ENTRY,
    ADD_VALUE,
    REPLACE,
    REMOVE_ENTRY,
    REMOVE_SECTION,
    REMOVE_VALUE,
    ADD_BARE_KEY,
    // Of the section at `block` among those named `section` (a store read
    // with INI_READ_SECTION_BLOCKS); ADD_BLOCK adds one, with `key` set
    // unless it is empty.
    SET_BLOCK,
    ADD_BLOCK_VALUE,
    REMOVE_BLOCK_ENTRY,
    REMOVE_BLOCK,
    ADD_BLOCK,
};

// Makes `operation` in `store` (an add with `comment`, empty unless told; a
// section's removal takes `section` alone, a key alone no value): the store
// call's result, 1 when done (a removal of a value: how many it removed, -1
// when refused).
int apply_edit(IniStore* store, EditOperation operation, const char* section, const char* key, const char* value,
               const char* comment = "", int block = 0);

// What a program run left: its exit status (-1 when it did not exit by
// itself), its standard output and its standard error.
struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// Runs `program` with `args` in `folder`, `input` on its standard input.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::string& input = "");

// Each system's half of run_program: runs `program` with `args` in `folder`,
// its standard streams the files `in`, `out` and `err`; its exit status, or
// -1 when it did not exit by itself or did not start (then said in `err`).
int run_with_files(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& in, const std::string& out, const std::string& err);

// Makes the folder `path`; throws when it cannot.
void make_folder(const std::string& path);

// What a program printed as text: on Windows, where a text stream ends its
// lines in CR LF, with each CR LF back to LF; elsewhere as it is.
std::string from_text_stream(std::string printed);

// The names in a folder, "." and ".." left out.
std::vector<std::string> folder_names(const std::string& path);

#ifndef _WIN32
// Runs `body` in a child process and returns its exit status; -1 when it did
// not exit by itself. Windows has no such call: tests that need it are
// POSIX tests.
int in_child(const std::function<int()>& body);
#endif

// What tells a file written from one left as it was: its file number and
// the time of its last write (in the system's own unit); 0 and 0 for a
// path that names nothing.
struct FileIdentity {
    unsigned long long number;
    long long written;
    bool operator==(const FileIdentity& other) const { return number == other.number && written == other.written; }
};
FileIdentity identity_of(const std::string& path);

// Writes `bytes` to `path`, its time of last write set far in the past, so
// that any later write moves it.
void write_old_file(const std::string& path, const std::string& bytes);

// A service with three assignments of one key, the way drop-ins accumulate
// them, comments above two of them.
const char kServiceUnit[] = "[Unit]\n"
                            "Description=A daemon for tests\n"
                            "\n"
                            "[Service]\n"
                            "ExecStart=/usr/bin/daemon\n"
                            "# the locale\n"
                            "Environment=LANG=C\n"
                            "Environment=TZ=UTC\n"
                            "\n"
                            "# debugging, for now\n"
                            "Environment=DEBUG=1\n"
                            "Restart=on-failure\n";

// `text` with each "FILE" replaced by `path`.
std::string with_path(std::string text, const std::string& path);

// A test's name made of a case's name: each byte but a letter or digit as "_".
std::string test_name(const char* name);

// Loads `bytes` as a file and returns ini_load's result.
int load_bytes(const TempDir& dir, const std::string& bytes);

#endif
