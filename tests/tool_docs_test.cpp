// SPDX-License-Identifier: MIT
// What tells of the tool agrees with it: the manual page renders without a
// warning, names every option of --help and lists the names that --format sh
// refuses, the bash completion offers the same options and reads names from
// the file, and every example of the README prints what the README shows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/shell.h"
#include "support.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

#ifndef _WIN32

// Compares the tool's documents with the tool itself by running it and reading what it prints. The
// helpers take the command and option names from --help and the offers from the completion script
// as bash runs it, and the tests hold these against each other and against the text of the manual
// page. The README test reads its section line by line, writes the files shown there and runs the
// commands in order in the same folder, so a later command sees what an earlier one changed. On
// Windows the helpers are left out and each test skips.
std::string tool_folder()
{
    std::string tool = INI_TOOL_PATH;
    return tool.substr(0, tool.rfind('/'));
}

// The commands, as the tool's --help lists them.
std::vector<std::string> commands()
{
    std::vector<std::string> names;
    bool listing = false;
    for (const std::string& line : lines_of(run_program(INI_TOOL_PATH, {"--help"}, ".").out)) {
        if (line == "Commands:") {
            listing = true;
        } else if (listing && line.empty()) {
            // The empty line after the list ends it, so indented text further down is not taken
            // for a command.
            break;
        } else if (listing) {
            // Skips the indent of two and stops at the next space: in "  get  ..." that space is
            // at 5, so 5 - 2 = 3 characters are taken.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// The options that `inifile COMMAND --help` lists (-h as --help).
std::set<std::string> help_options(const std::string& command)
{
    std::set<std::string> options;
    for (const std::string& line : lines_of(run_program(INI_TOOL_PATH, {command, "--help"}, ".").out)) {
        if (line.rfind("  -h, --help", 0) == 0) {
            options.insert("--help");
        } else if (line.rfind("  -", 0) == 0) {
            options.insert(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return options;
}

// What the completion offers for `words`, the last being completed, in
// `folder`: bash sources the script alone, and the tool is on the PATH.
std::vector<std::string> complete(const std::vector<std::string>& words, const std::string& folder)
{
    std::vector<std::string> args = {"-c",
                                     "PATH='" + tool_folder() +
                                         "':$PATH; source '" INI_COMPLETION_PATH
                                         "'; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _inifile; "
                                         "printf '%s\\n' \"${COMPREPLY[@]}\"",
                                     "-"};
    // bash takes the "-" before these words as $0, so "$@" is the words alone. For inifile, get, a
    // there are 3, and COMP_CWORD is 3 - 1 = 2, the index of "a".
    args.insert(args.end(), words.begin(), words.end());
    ProgramRun run = run_program("/bin/bash", args, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offered = lines_of(run.out);
    // printf prints its format once even without arguments, so an empty COMPREPLY arrives as one
    // empty line.
    if (offered == std::vector<std::string>{""}) {
        offered.clear();
    }
    return offered;
}

bool has_program(const std::string& name)
{
    // The shell's own lookup along the PATH: `command -v` exits with 0 only when it finds the
    // name.
    return run_program("/bin/sh", {"-c", "command -v " + name}, ".").status == 0;
}

#endif

TEST(ToolDocs, ManualPageRendersWithoutWarnings)
{
#ifdef _WIN32
    GTEST_SKIP() << "groff renders the page; Windows builds run without it";
#else
    if (!has_program("groff")) {
        GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
    }
    // -z drops the rendered page and -ww turns on all warnings. They go to standard error and need
    // not change the exit status, so `err` is checked too.
    ProgramRun run = run_program("/bin/sh", {"-c", "groff -ww -man -z '" INI_MANUAL_PATH "'"}, ".");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
#endif
}

TEST(ToolDocs, ManualAndCompletionGiveTheOptionsOfHelp)
{
#ifdef _WIN32
    GTEST_SKIP() << "the manual page and bash completion are not installed on Windows";
#else
    std::string manual = read_bytes(INI_MANUAL_PATH).value_or("");
    ASSERT_EQ(commands(), (std::vector<std::string>{"get", "set", "del", "merge", "list", "check", "format", "layers",
                                                    "cat-config"}));
    // A "-" as roff writes it, so that it is no hyphen.
    auto escaped = [](const std::string& text) {
        std::string roff;
        for (char c : text) {
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return roff;
    };
    for (const std::string& command : commands()) {
        SCOPED_TRACE(command);
        std::set<std::string> options = help_options(command);
        EXPECT_TRUE(options.count("--strict") == 1 && options.count("--help") == 1);
        std::vector<std::string> offered = complete({"inifile", command, "-"}, ".");
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), options);
        EXPECT_NE(manual.find(".B inifile " + escaped(command) + "\n"), std::string::npos) << "not in the synopsis";
        EXPECT_NE(manual.find(".B " + escaped(command) + " "), std::string::npos) << "not among the commands";
        for (const std::string& option : options) {
            EXPECT_NE(manual.find(escaped(option)), std::string::npos) << option << " is not in the manual page";
        }
        // Each command's help ends with an example of it.
        std::string help = run_program(INI_TOOL_PATH, {command, "--help"}, ".").out;
        EXPECT_NE(help.find("\nExample:\n  "), std::string::npos);
        EXPECT_NE(help.find("inifile " + command + " ", help.find("\nExample:\n")), std::string::npos);
    }
#endif
}

// The manual page's SHELL NAMES are the list that --format sh refuses, each
// name as it stands or, given with "*", as the beginning of names.
TEST(ToolDocs, ManualListsTheNamesThatShellAssignmentsRefuse)
{
    std::string manual = read_bytes(INI_MANUAL_PATH).value_or("");
    std::size_t begin = manual.find("\n.SH SHELL NAMES\n");
    ASSERT_NE(begin, std::string::npos);
    begin = manual.find("\n.nh\n", begin);
    std::size_t end = manual.find("\n.hy\n", begin);
    ASSERT_LT(end, manual.find("\n.SH ", begin));
    std::set<std::string> listed;
    for (const std::string& line : lines_of(manual.substr(begin, end - begin))) {
        if (line.rfind(".B ", 0) == 0) {
            listed.insert(line.substr(3));
        }
    }
    std::vector<std::string> names = shell_read_names();
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
    for (const std::string& name : listed) {
        bool beginning = name.back() == '*';
        std::string stem = beginning ? name.substr(0, name.size() - 1) : name;
        EXPECT_TRUE(shell_reads(stem)) << name;
        EXPECT_EQ(shell_reads(stem + "x"), beginning) << name;
    }
}

TEST(ToolDocs, CompletionOffersCommandsOptionsFilesAndNames)
{
#ifdef _WIN32
    GTEST_SKIP() << "bash completion; Windows has no bash to run it";
#else
    struct CompletionCase {
        std::vector<std::string> words; // after "inifile"; the last is being completed
        std::vector<std::string> offered;
    };
    const CompletionCase cases[] = {
        {{""}, {"get", "set", "del", "merge", "list", "check", "format", "layers", "cat-config"}},
        {{"ca"}, {"cat-config"}},
        {{"me"}, {"merge"}},
        {{"--"}, {"--help", "--version", "--strict"}},
        {{"set", "--e"}, {"--existing"}},
        {{"list", "app.ini", "--format", ""}, {"lines", "sh", "json"}},
        {{"get", "--format", "j"}, {"json"}},
        {{"get", "--default", ""}, {}},
        {{"list", "-z", "app.ini", ""}, {"server", "my\\ app"}},
        {{"get", "app.ini", "-z", "server", ""}, {"port", "host"}},
        {{"get", "-"},
         {"-z", "--default", "--all", "--format", "--show-origin", "--inline-comments", "--strict", "--help",
          "--blocks", "--block", "--where", "--layer", "--dropins", "--search", "--dirs", "--root"}},
        {{"del", "--r"}, {"--reset", "--root"}},
        {{"get", "--layer", "a"}, {"app.ini"}},
        {{"set", "--to", "m"}, {"more.ini"}},
        // The layers stand for FILE, and give the names.
        {{"get", "--layer", "app.ini", ""}, {"server", "my\\ app"}},
        {{"set", "--dropins", "app.ini", "--to", "more.ini", "server", "p"}, {"port"}},
        {{"get", "--search", "app.ini", "--dirs", ".", "s"}, {"server"}},
        {{"layers", ""}, {"app.ini", "more.ini"}},
        {{"set", "--block", ""}, {"new"}},
        {{"get", "a"}, {"app.ini"}},
        {{"merge", "app.ini", ""}, {"app.ini", "more.ini"}},
        {{"check", "app.ini", "m"}, {"more.ini"}},
        {{"get", "app.ini", ""}, {"server", "my\\ app"}},
        {{"get", "--strict", "app.ini", "s"}, {"server"}},
        {{"del", "app.ini", "server", ""}, {"port", "host"}},
        {{"set", "app.ini", "server", "h"}, {"host"}},
        {{"get", "app.ini", "my\\ app", ""}, {"k"}},
        {{"get", "app.ini", "'my app'", ""}, {"k"}},
        {{"get", "missing.ini", ""}, {}},
        {{"set", "app.ini", "server", "port", ""}, {}},
    };
    TempDir dir;
    write_bytes(dir.file("app.ini"), "[server]\nport=80\nhost=example\n[my app]\nk=v\n");
    write_bytes(dir.file("more.ini"), "");
    for (const CompletionCase& c : cases) {
        std::vector<std::string> words = {"inifile"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(testing::PrintToString(words));
        std::vector<std::string> offered = complete(words, dir.path());
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()),
                  std::set<std::string>(c.offered.begin(), c.offered.end()));
    }
#endif
}

// The tool's session in the README, run command by command in one folder
// that holds the files the README shows: each prints what follows it.
TEST(ToolDocs, ReadmeExamplesPrintWhatTheReadmeShows)
{
#ifdef _WIN32
    GTEST_SKIP() << "the README's commands are bash commands";
#else
    std::string readme = read_bytes(INI_README_PATH).value_or("");
    std::size_t begin = readme.find("\n## The command-line tool\n");
    ASSERT_NE(begin, std::string::npos);
    std::vector<std::string> lines = lines_of(readme.substr(begin, readme.find("\n## ", begin + 1) - begin));
    TempDir dir;
    std::string file;  // the file the next block shows
    std::string block; // the kind of fenced block we are in, "" outside
    std::string text;  // the file's bytes so far
    std::string command;
    std::string expected;
    int commands = 0;
    auto run_command = [&] {
        if (command.empty()) {
            return;
        }
        SCOPED_TRACE(command);
        ProgramRun run =
            run_program("/bin/bash", {"-c", "PATH='" + tool_folder() + "':$PATH; " + command + " 2>&1"}, dir.path());
        EXPECT_EQ(run.out, expected);
        ++commands;
        command.clear();
        expected.clear();
    };
    for (const std::string& line : lines) {
        if (block.empty() && line.rfind("<!-- file: ", 0) == 0) {
            file = line.substr(11, line.find(' ', 11) - 11);
        } else if (block.empty() && line.rfind("```", 0) == 0) {
            block = line.substr(3);
            text.clear();
        } else if (line == "```") {
            if (block == "ini" && !file.empty()) {
                // A file of a scratch root, in folders of its own.
                for (std::size_t slash = file.find('/'); slash != std::string::npos;
                     slash = file.find('/', slash + 1)) {
                    make_folder(dir.file(file.substr(0, slash)));
                }
                write_bytes(dir.file(file), text);
                file.clear();
            }
            if (block == "console") {
                run_command();
            }
            block.clear();
        } else if (block == "ini") {
            text += line + "\n";
        } else if (block == "console" && line.rfind("$ ", 0) == 0) {
            run_command();
            command = line.substr(2);
        } else if (block == "console") {
            expected += line + "\n";
        }
    }
    EXPECT_GE(commands, 10) << "the README's session was not found";
#endif
}

} // namespace
