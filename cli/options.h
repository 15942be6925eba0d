// SPDX-License-Identifier: MIT
// The tool's commands and their options, read from the command line; the
// help of the tool and of each command is made from the same table.
#ifndef INIFILE_CLI_OPTIONS_H
#define INIFILE_CLI_OPTIONS_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Call;

// An option of a command: its name ("--default"), the name of its value in
// the help ("TEXT"; null where it takes none), and what it does.
struct Option {
    const char* name;
    const char* value;
    const char* help;
};

// The most options one command takes, --strict and --help apart.
const int kMostOptions = 12;

struct Command {
    const char* name;
    int least;                    // arguments, FILE included
    int most;                     // -1: any number
    const char* arguments;        // as the usage line shows them
    const char* summary;          // one line, for the tool's help
    const char* about;            // lines, for the command's help
    Option options[kMostOptions]; // those given; the rest have a null name
    const char* example;
    int (*run)(const Call&);
};

// The arguments of one command, its options apart.
struct Call {
    const Command* command = nullptr;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> options; // name and value ("" for none), as given
    bool strict = false;

    bool has(std::string_view option) const;
    // Whether --layer, --dropins or --search stand for FILE, which args[0]
    // then names for the messages alone.
    bool layered() const;
    // The value given last to `option`, or null.
    const std::string* value(std::string_view option) const;
    unsigned readOptions() const;
};

// What main does with its arguments: runs the call, or prints the help or
// version, or tells a usage error. Gives the exit status.
int run_command_line(const std::vector<std::string>& words);

#endif
