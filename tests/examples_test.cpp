// SPDX-License-Identifier: MIT
// The example programs, run as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

// Runs the example programs over a table of cases and compares exit status, both output streams
// and the file's bytes after the run. A row gives the arguments, the starting bytes and the
// expected results, and the one test walks the rows in order. The real path differs from run to
// run, so arguments and expected texts say FILE and with_path puts the path in. Rows share no
// state, so they can be added or moved freely.
struct ExampleCase {
    const char* name;
    const char* program;
    std::vector<std::string> args; // "FILE" stands for the file below
    std::string file;              // the file's bytes before the run
    int status;
    // The bare word "usage" is a marker: the test then checks how the output begins instead of
    // comparing the whole text.
    std::string out;
    std::string err;
    std::string after; // the file's bytes after the run
};

// The lines end in a bare \n, so a rewrite shows: the row that stores Port=8080 expects \r\n on
// all three lines, while a refused edit expects these bytes back.
const std::string kSettings = "[Network]\n# the port\nPort=502\n";

const ExampleCase kExamples[] = {
    {"set keeps the comment",
     INI_SET_PATH,
     {"FILE", "Network", "Port", "8080"},
     kSettings,
     0,
     "",
     "",
     "[Network]\r\n# the port\r\nPort=8080\r\n"},
    {"set refuses a value that would not read back",
     INI_SET_PATH,
     {"FILE", "Network", "Url", "http://y?q=1"},
     kSettings,
     1,
     "",
     "FILE: cannot store that value: a value holds \"=\", where the line would be split\n",
     kSettings},
    {"set on a file that fails",
     INI_SET_PATH,
     {"FILE", "Network", "Port", "1"},
     "[Network]\n\n",
     1,
     "",
     "FILE:2: an empty line\n",
     "[Network]\n\n"},
    {"set --help", INI_SET_PATH, {"--help"}, kSettings, 0, "usage", "", kSettings},
    {"set --help among the arguments",
     INI_SET_PATH,
     {"FILE", "--help", "a", "b"},
     kSettings,
     0,
     "usage",
     "",
     kSettings},
    {"check a good file", INI_CHECK_PATH, {"FILE"}, kSettings, 0, "FILE: ok\n", "", kSettings},
    {"check a bad file",
     INI_CHECK_PATH,
     {"FILE"},
     "[A]\nk=v\nbroken\n",
     1,
     "FILE:3: a line without \"=\" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS)\n",
     "",
     "[A]\nk=v\nbroken\n"},
    {"check --help", INI_CHECK_PATH, {"--help"}, kSettings, 0, "usage", "", kSettings},
    {"list", INI_LIST_PATH, {"FILE"}, kSettings, 0, "[Network] (1 keys)\n  Port = 502\n", "", kSettings},
    {"list --help", INI_LIST_PATH, {"--help"}, kSettings, 0, "usage", "", kSettings},
    {"service",
     INI_SERVICE_PATH,
     {"FILE"},
     "[server]\nport=9000\nverbose=yes\n",
     0,
     "host localhost, port 9000, verbose 1, timeout 2.5 s\n",
     "",
     "[server]\nport=9000\nverbose=yes\n"},
    {"service reads the common dialect",
     INI_SERVICE_PATH,
     {"FILE"},
     "[server]\nhost = example.org\n\ntimeout = 0.5\n",
     0,
     "host example.org, port 8080, verbose 0, timeout 0.5 s\n",
     "",
     "[server]\nhost = example.org\n\ntimeout = 0.5\n"},
    {"service reports a value that is not a number",
     INI_SERVICE_PATH,
     {"FILE"},
     "[server]\nport = 9090 ; the port\n",
     1,
     "",
     "FILE: a [server] value is not of its type\n",
     "[server]\nport = 9090 ; the port\n"},
    {"service reports a failed load with its line",
     INI_SERVICE_PATH,
     {"FILE"},
     "[server]\nport = 1\n[limits\n",
     1,
     "",
     "FILE:3: a header without \"]\"\n",
     "[server]\nport = 1\n[limits\n"},
    {"service reports a missing file",
     INI_SERVICE_PATH,
     {"FILE.absent"},
     "",
     1,
     "",
     "FILE.absent: the file does not exist\n",
     ""},
    {"service --help", INI_SERVICE_PATH, {"--help"}, kSettings, 0, "usage", "", kSettings},
    {"count the entries, a continued value as one",
     INI_COUNT_PATH,
     {"FILE"},
     "[a]\nk = 1\n  2\n# c\n[b]\nk = 3\n",
     0,
     "2 entries\n",
     "",
     "[a]\nk = 1\n  2\n# c\n[b]\nk = 3\n"},
    {"count the entries before a failing line",
     INI_COUNT_PATH,
     {"FILE"},
     "[a]\nk = 1\n[b\n",
     1,
     "1 entries, then: a header without \"]\"\n",
     "",
     "[a]\nk = 1\n[b\n"},
};

TEST(Examples, OutputStatusAndFile)
{
    for (const ExampleCase& c : kExamples) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so a file rewritten by one row cannot reach the next.
        TempDir dir;
        std::string file = dir.file("settings.ini");
        // Written for the missing-file row too, as an empty file; that row passes FILE.absent, a
        // path beside it that nobody creates.
        write_bytes(file, c.file);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(with_path(a, file));
        }
        ProgramRun run = run_program(c.program, args, dir.path());
        // The expected texts use \n, so both streams are converted before they are compared; the
        // file's bytes below are compared raw.
        run.out = from_text_stream(run.out);
        run.err = from_text_stream(run.err);
        EXPECT_EQ(run.status, c.status);
        if (c.out == "usage") {
            // With position 0, rfind can match at the very start alone, so this is a prefix test.
            EXPECT_EQ(run.out.rfind("usage: ", 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, with_path(c.out, file));
        }
        EXPECT_EQ(run.err, with_path(c.err, file));
        // A file that vanished during the run reads as no value, which equals no string, so the
        // row fails without throwing.
        EXPECT_EQ(read_bytes(file), c.after);
    }
}

} // namespace
