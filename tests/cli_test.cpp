// SPDX-License-Identifier: MIT
// The command-line tool, run as scripts run it, in a fresh folder each time.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <inifile/inifile.h>

#include "support.h"

namespace {

const std::string kFile = "# about the service\n[server]\n; the port it listens on\nport=8080\nhost=example\n[empty]\n";
const std::string kFileCrLf =
    "# about the service\r\n[server]\r\n; the port it listens on\r\nport=8080\r\nhost=example\r\n"
    "[empty]\r\n";

struct CliCase {
    const char* name;
    std::vector<std::string> args;   // "FILE" stands for the path of the file below
    std::optional<std::string> file; // "settings.ini" before the run; none: absent
    std::string input;
    std::string out;
    std::string err; // "usage" stands for any text that ends in a usage line
    int status;
    std::optional<std::string> after; // the file after the run; "same": as before
};

const std::optional<std::string> kSame = std::string("same");

const CliCase kCases[] = {
    // get
    {"get a value", {"get", "FILE", "server", "port"}, kFile, "", "8080\n", "", 0, kSame},
    {"get a section", {"get", "FILE", "server"}, kFile, "", "port=8080\nhost=example\n", "", 0, kSame},
    {"get an absent key",
     {"get", "FILE", "server", "nope"},
     kFile,
     "",
     "",
     "inifile: FILE: no key nope in [server]\n",
     1,
     kSame},
    {"get an absent section", {"get", "FILE", "nope"}, kFile, "", "", "inifile: FILE: no section [nope]\n", 1, kSame},
    {"get with a default", {"get", "FILE", "server", "nope", "--default", "-1"}, kFile, "", "-1\n", "", 0, kSame},
    {"get with the default first", {"get", "--default=x", "FILE", "nope", "k"}, kFile, "", "x\n", "", 0, kSame},
    {"get from standard input", {"get", "-", "server", "host"}, std::nullopt, kFile, "example\n", "", 0, std::nullopt},
    {"get from a missing file",
     {"get", "FILE", "server", "port"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist\n",
     3,
     std::nullopt},
    {"get from a file that fails",
     {"get", "FILE", "a", "k"},
     "[a]\nk=v\nbroken\n",
     "",
     "",
     "inifile: FILE:3: a line without \"=\" that is no comment or header\n",
     3,
     kSame},
    {"get from a file that fails strictly",
     {"get", "--strict", "FILE", "a", "k"},
     "[a]\nk=v\n\n",
     "",
     "",
     "inifile: FILE:3: an empty line\n",
     3,
     kSame},
    {"get in the common dialect",
     {"get", "FILE", "server", "port"},
     "\n[server]\n  port = 80\n",
     "",
     "80\n",
     "",
     0,
     kSame},
    // set
    {"set keeps the comment and place",
     {"set", "FILE", "server", "port", "9090"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=9090\nhost=example\n[empty]\n"},
    {"set changes one line of a real file",
     {"set", "FILE", "Server", "port", "8080"},
     "# licence\n\n[Server]\n  host   = example\n  port   = 80\n\n[Other]\n",
     "",
     "",
     "",
     0,
     "# licence\n\n[Server]\n  host   = example\n  port   = 8080\n\n[Other]\n"},
    {"set strictly writes the strict form",
     {"set", "--strict", "FILE", "server", "port", "9090"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\r\n[server]\r\n; the port it listens on\r\nport=9090\r\nhost=example\r\n[empty]\r\n"},
    {"set a new key goes last in its section",
     {"set", "FILE", "server", "debug", "on"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=8080\nhost=example\ndebug=on\n[empty]\n"},
    {"set a new section goes last",
     {"set", "FILE", "log", "level", "3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=3\n"},
    {"set with a comment as it is",
     {"set", "FILE", "log", "level", "3", "--comment", "# added"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\n# added\nlevel=3\n"},
    {"set with a comment given its marker",
     {"set", "--comment", "added", "FILE", "log", "level", "3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\n#added\nlevel=3\n"},
    {"set a value beginning with -",
     {"set", "FILE", "log", "--", "level", "-3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=-3\n"},
    {"set creates a missing file", {"set", "FILE", "a", "k", "v"}, std::nullopt, "", "", "", 0, "[a]\nk=v\n"},
    {"set refuses what would not read back",
     {"set", "FILE", "server", "#url", "x"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set #url in [server]: a key begins with \"#\", \";\" or \"[\"\n",
     1,
     kSame},
    {"set strictly refuses a value with =",
     {"set", "--strict", "FILE", "server", "url", "http://y?q=1"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set url in [server]: a value holds \"=\", where the line would be split\n",
     1,
     kSame},
    {"set refuses a comment that would not read back",
     {"set", "FILE", "a", "k", "v", "--comment", "#x\ny"},
     kFile,
     "",
     "",
     "inifile: FILE: not saved: a comment line does not begin with \"#\" or \";\"\n",
     1,
     kSame},
    {"set refuses a key too long",
     {"set", "FILE", "a", std::string(300, 'k'), "v"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set " + std::string(300, 'k') + " in [a]: a text does not fit its field\n",
     1,
     kSame},
    {"set never writes a file that fails to load",
     {"set", "FILE", "a", "k", "v"},
     "[a]\nbroken\n",
     "",
     "",
     "inifile: FILE:2: a line without \"=\" that is no comment or header\n",
     3,
     kSame},
    {"set on standard input writes standard output",
     {"set", "-", "server", "port", "1"},
     std::nullopt,
     "[server]\nport = 8080\n",
     "[server]\nport = 1\n",
     "",
     0,
     std::nullopt},
    // del
    {"del a key takes its comment",
     {"del", "FILE", "server", "port"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\nhost=example\n[empty]\n"},
    {"del a section", {"del", "FILE", "server"}, kFile, "", "", "", 0, "[empty]\n"},
    {"del what is absent", {"del", "FILE", "server", "nope"}, kFile, "", "", "", 0, kSame},
    {"del what is absent, strictly",
     {"del", "--strict", "FILE", "nope"},
     kFile,
     "",
     "",
     "inifile: FILE: no section [nope]\n",
     1,
     kSame},
    {"del on standard input",
     {"del", "-", "a", "k"},
     std::nullopt,
     "[a]\nk=v\nj=w\n",
     "[a]\nj=w\n",
     "",
     0,
     std::nullopt},
    // list
    {"list the sections", {"list", "FILE"}, kFile, "", "server\nempty\n", "", 0, kSame},
    {"list the keys of a section", {"list", "FILE", "server"}, kFile, "", "port\nhost\n", "", 0, kSame},
    {"list as lines",
     {"list", "FILE", "--format", "lines"},
     kFile,
     "",
     "server\tport\t8080\nserver\thost\texample\n",
     "",
     0,
     kSame},
    {"list as shell assignments",
     {"list", "--format=sh", "FILE"},
     "[my app]\n2nd=it's\n",
     "",
     "my_app_2nd='it'\\''s'\n",
     "",
     0,
     kSame},
    {"list in an unknown format", {"list", "FILE", "--format", "xml"}, kFile, "", "", "usage", 2, kSame},
    // check and format
    {"check files",
     {"check", "FILE", "missing.ini"},
     kFile,
     "",
     "FILE: ok\nmissing.ini: the file does not exist\n",
     "",
     1,
     kSame},
    {"check a file that fails",
     {"check", "FILE"},
     "[a]\nk=v\nbroken\n",
     "",
     "FILE:3: a line without \"=\" that is no comment or header\n",
     "",
     1,
     kSame},
    {"check with lint in the common dialect",
     {"check", "--lint", "FILE"},
     "[a]\nhost = 1.2.3.4\nk = v ; note\n[ a ]\n",
     "",
     "FILE:3: warning: the value \"v ; note\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE:4: warning: the section \"a\" was begun at line 1: the two are merged on save\nFILE: ok\n",
     "",
     0,
     kSame},
    {"check with lint, strictly",
     {"check", "--lint", "--strict", "FILE"},
     "[a]\nhost = 1.2.3.4\nk=v ; note\n[a]\n",
     "",
     "FILE:2: warning: the key \"host \" has a blank at its start or end, which is part of it\n"
     "FILE:2: warning: the value \" 1.2.3.4\" has a blank at its start or end, which is part of it\n"
     "FILE:3: warning: the value \"v ; note\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE:4: warning: the section \"a\" was begun at line 1: the two are merged on save\nFILE: ok\n",
     "",
     0,
     kSame},
    {"format as a save writes it", {"format", "FILE"}, kFile + "\n", "", kFile + "\n", "", 0, kSame},
    {"format strictly", {"format", "--strict", "FILE"}, kFile, "", kFileCrLf, "", 0, kSame},
    // usage
    {"no command", {}, kFile, "", "", "usage", 2, kSame},
    {"unknown command", {"frob", "FILE"}, kFile, "", "", "usage", 2, kSame},
    {"unknown option", {"get", "FILE", "a", "--frob"}, kFile, "", "", "usage", 2, kSame},
    {"missing argument", {"set", "FILE", "a", "k"}, kFile, "", "", "usage", 2, kSame},
    {"extra argument", {"get", "FILE", "a", "k", "l"}, kFile, "", "", "usage", 2, kSame},
    {"option without its value", {"get", "FILE", "a", "k", "--default"}, kFile, "", "", "usage", 2, kSame},
    {"help", {"--help"}, kFile, "", "usage: inifile COMMAND", "", 0, kSame},
    {"help of a command", {"set", "-h"}, kFile, "", "usage: inifile set", "", 0, kSame},
    {"version", {"--version"}, kFile, "", std::string("inifile ") + INIFILE_VERSION + "\n", "", 0, kSame},
};

TEST(Cli, Commands)
{
    for (const CliCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.file("settings.ini");
        if (c.file) {
            write_bytes(path, *c.file);
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a == "FILE" ? path : a);
        }
        ProgramRun run = run_program(INI_TOOL_PATH, args, dir.path(), c.input);
        EXPECT_EQ(run.status, c.status);
        std::string out = with_path(c.out, path);
        if (c.out.rfind("usage:", 0) == 0) {
            EXPECT_EQ(run.out.rfind(out, 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, out);
        }
        if (c.err == "usage") {
            EXPECT_EQ(run.err.rfind("inifile: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find("\nusage: inifile"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, with_path(c.err, path));
        }
        EXPECT_EQ(read_bytes(path), c.after == kSame ? c.file : c.after);
        // No lock or temporary file is left beside it.
        EXPECT_EQ(folder_names(dir.path()).size(), read_bytes(path) ? 1u : 0u);
    }
}

// What --format sh prints, a shell's eval gives back exactly and runs
// nothing of.
TEST(Cli, ShellAssignmentsEvalToTheValues)
{
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX shell's eval; Windows has no such shell to run it";
#else
    const std::vector<std::string> values = {
        "it's", "$(touch ran)", "`touch ran`", "a\tb\x01\x7f", "\\n $HOME ;|&", "\"quoted\"", ""};
    TempDir dir;
    std::string path = dir.file("settings.ini");
    std::string file = "[s]\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        file += "k" + std::to_string(i) + "=" + values[i] + "\n";
    }
    write_bytes(path, file);
    std::string script = "eval \"$('" + std::string(INI_TOOL_PATH) + "' list '" + path + "' --format sh)\"";
    for (std::size_t i = 0; i < values.size(); ++i) {
        script += "; printf '%s|' \"$s_k" + std::to_string(i) + "\"";
    }
    ProgramRun run = run_program("/bin/sh", {"-c", script}, dir.path());
    std::string expected;
    for (const std::string& v : values) {
        expected += v + "|";
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_FALSE(read_bytes(dir.file("ran")).has_value()) << "eval ran a command";
#endif
}

// Scripts setting keys of one file at once lose none of them.
TEST(Cli, ConcurrentSetsLoseNoChange)
{
#ifdef INI_TEST_USER_MODE_EMULATOR
    // The child stops in the emulator's own locks before it reaches exec,
    // about one run in ten; on the machine itself the test passes.
    GTEST_SKIP() << "QEMU's user mode deadlocks now and then in a child forked while other threads run";
#endif
    TempDir dir;
    std::string path = dir.file("shared.ini");
    write_bytes(path, "[s]\n");
    const int writers = 8;
    const int keys = 50;
    std::vector<std::string> failures(writers); // what the failed runs printed
    std::vector<std::thread> scripts;
    for (int w = 0; w < writers; ++w) {
        scripts.emplace_back([&, w] {
            for (int k = 0; k < keys; ++k) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                ProgramRun run =
                    run_program(INI_TOOL_PATH, {"set", path, "s", key, std::to_string(w * 1000 + k)}, dir.path());
                if (run.status != 0) {
                    failures[w] += run.err;
                }
            }
        });
    }
    for (std::thread& script : scripts) {
        script.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>(writers));
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load(store, path.c_str()), 1);
    EXPECT_EQ(ini_store_find_section(store, "s")->entryCount, writers * keys);
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keys; ++k) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            EXPECT_EQ(ini_store_get_long(store, "s", key.c_str(), -1), w * 1000 + k) << key;
        }
    }
    ini_store_free(store);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"shared.ini"});
}

} // namespace
