// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <inifile/inifile.hpp>

#include "cli/commands.h"

namespace {

// Of every command but listed with each, as it is one of the dialect's.
const Option kInlineComments = {"--inline-comments", nullptr,
                                "a \";\" or \"#\" after a blank ends a value: the rest\n"
                                "of the line is a comment, kept where it stands"};

// Of the commands that read or change a section: the sections of one name.
const Option kBlocks = {"--blocks", nullptr,
                        "read each header as a section of its own, as a\n"
                        "WireGuard file's [Peer] for each peer (else a repeated\n"
                        "header adds to its section)"};
// The command set has an entry of its own for --block instead of this one, since it also takes
// "new"; check_blocks enforces that difference.
const Option kBlock = {"--block", "N",
                       "the Nth section (from 1) of the name SECTION; implies\n"
                       "--blocks"};
// Split at the first "=" by pick_block, so VALUE may hold further ones; check_blocks refuses a KEY
// that is empty.
const Option kWhere = {"--where", "KEY=VALUE",
                       "the one section of the name SECTION whose KEY has\n"
                       "VALUE; implies --blocks"};

// Of the commands that read values: where each comes from.
const Option kShowOrigin = {"--show-origin", nullptr,
                            "FILE:LINE of each value and a tab before it (in JSON,\n"
                            "each key an object of its value, file and line)"};

// Of the commands that change a file: the layer that takes the change.
const Option kTo = {"--to", "FILE",
                    "with layers: the one to change, as inifile layers\n"
                    "lists it, or a new drop-in in one of their folders"};

// Of the commands that change a file.
const Option kVerbose = {"--verbose", nullptr,
                         "tell on standard error whether FILE changed: a change\n"
                         "that leaves every byte as it was writes no file"};

// One row for each command, read by the parser, the checks and the help alike. The two numbers are
// the least and the most arguments, FILE included, with -1 for no upper bound; a layered call gets
// its FILE filled in before they are compared. An option missing from a row is unknown to that
// command, unless it is a layer option or one that run_command_line handles by itself. Slots of
// the options array left unfilled have a null name, which readers of the array must skip.
const Command kCommands[] = {
    {"get",
     2,
     3,
     "FILE SECTION [KEY]",
     "the value of KEY, or the lines of SECTION",
     "Prints the value of KEY in SECTION and a line end, or without KEY the\n"
     "key=value lines of SECTION. A key that the file assigns several times gives\n"
     "its last value. Status 1 when the section or key is absent, 3 when FILE\n"
     "does not load (a missing FILE too, but with --default).\n",
     {{"--default", "TEXT", "print TEXT when the section or key is absent, or FILE\nis missing"},
      {"--all", nullptr,
       "every value of KEY, one a line, in file order; with\n"
       "layers, the list they make, an empty value dropping\n"
       "those before it"},
      {"--format", "json",
       "one JSON document: the value as a string (with --all,\nan array of them), the section as an object"},
      {"-z", nullptr,
       "end each value or key=value with a NUL byte instead\n"
       "of a line end; without it, --all or a section with a\n"
       "value that holds a line end is refused"},
      kShowOrigin,
      kInlineComments,
      kBlocks,
      kBlock,
      kWhere},
     "inifile get app.ini server port --default 80",
     run_get},
    {"set",
     3,
     4,
     "FILE SECTION KEY VALUE",
     "set a value, keeping the key's comment and place",
     "Sets KEY in SECTION to VALUE, keeping the key's comment and place; a new key\n"
     "goes last in its section, a new section last in the file, and a missing FILE\n"
     "is created. A key that the file assigns several times is refused (use --add\n"
     "or --all). What would not read back as it was given is refused, writing\n"
     "nothing. With --blocks, a SECTION that several headers hold is refused unless\n"
     "--block or --where names one; --block new adds one more at the end.\n",
     {{"--comment", "TEXT",
       "set the comment above the key too (\"added\" is stored\nas \"# added\", or with the marker of the file's "
       "last\ncomment line)"},
      {"--existing", nullptr, "fail, writing nothing, unless FILE, SECTION and\nKEY exist"},
      {"--add", nullptr, "add one more assignment of KEY, after its last one"},
      {"--all", nullptr,
       "leave one assignment of KEY, with VALUE, where its\n"
       "first stood"},
      {"--bare", nullptr,
       "without VALUE: add KEY alone on its line, a key\n"
       "without a value (after its last assignment)"},
      kTo,
      kVerbose,
      kInlineComments,
      kBlocks,
      {"--block", "N|new", "the Nth section (from 1) of the name SECTION, or a\nnew one at the end; implies --blocks"},
      kWhere},
     "inifile set app.ini server port 9090",
     run_set},
    {"del",
     2,
     3,
     "FILE SECTION [KEY]",
     "remove a key with its comment, or a whole section",
     "Removes KEY from SECTION with its comment (every assignment of it), or without\n"
     "KEY the whole section. What is absent, a missing FILE included, is no error,\n"
     "and the file is then not touched.\n",
     {{"--existing", nullptr, "fail unless FILE, SECTION and KEY exist (and, with\n--value, an assignment of TEXT)"},
      {"--value", "TEXT",
       "remove only the assignments of KEY whose value is\nTEXT, each with its comment; the others stay where\nthey "
       "stand"},
      {"--reset", nullptr,
       "leave KEY with one empty assignment (KEY=), which\n"
       "hides the layers below and empties a list setting"},
      kTo,
      kVerbose,
      kInlineComments,
      kBlocks,
      kBlock,
      kWhere},
     "inifile del app.ini server debug",
     run_del},
    {"merge",
     1,
     2,
     "FILE [SOURCE]",
     "merge SOURCE (or standard input) into FILE",
     "Sets every section and entry of SOURCE (standard input when absent or -) into\n"
     "FILE in one locked change and one save: a key of FILE takes the new value in\n"
     "its line's layout, a new key goes after its section's last entry and a new\n"
     "section at the end, both with their comments. When any one of them is refused,\n"
     "a key that FILE assigns several times included, nothing is written.\n",
     {kTo, kVerbose, kInlineComments},
     "inifile merge app.ini defaults.ini",
     run_merge},
    {"list",
     1,
     2,
     "FILE [SECTION]",
     "the sections, or the keys of SECTION, one a line",
     "Prints the sections of FILE, or the keys of SECTION, one a line; or, with\n"
     "--format, its entries (those of SECTION alone where it is given).\n",
     {{"--format", "lines|sh|json",
       "section<TAB>key<TAB>value lines, one for every\n"
       "assignment; shell assignments section_key='value', of\n"
       "the last value of each key; or one JSON object of\n"
       "sections, each an object of its keys' last values"},
      {"--prefix", "TEXT",
       "with --format sh, TEXT before every name; without it a\n"
       "name that bash, dash, zsh or the C library reads\n"
       "(PROMPT_COMMAND, PROMPT_EOL_MARK, GLIBC_TUNABLES, BASH*,\n"
       "LD_*, LC_*, MALLOC_*, ...: man inifile lists them) is\n"
       "refused"},
      {"-z", nullptr,
       "end each name or line with a NUL byte instead of a\n"
       "line end, and part the fields of --format lines with\n"
       "a line end; without it, a tab in one of their fields,\n"
       "or a line end in a value, is refused"},
      {"--show-origin", nullptr,
       "FILE:LINE of each key's value and a tab (a field of\n"
       "--format lines) before it; in JSON, each key an\n"
       "object of its value, file and line"},
      kInlineComments,
      {"--blocks", nullptr,
       "read each header as a section of its own; --format\n"
       "json gives a name that several hold as an array"},
      kBlock,
      kWhere},
     "vars=$(inifile list app.ini --format sh --prefix cfg_) && eval \"$vars\"",
     run_list},
    {"check",
     1,
     -1,
     "FILE...",
     "FILE: ok, or FILE:LINE: reason, for each FILE",
     "Prints FILE: ok, or FILE:LINE: reason, for each FILE on standard output (with\n"
     "layers, each file that they read); status 1 when any fails to load.\n",
     {{"--lint", nullptr,
       "also warn of what loads but may not mean what it\n"
       "seems: an inline comment that stays part of the\n"
       "value, a repeated header, and with --strict blanks\n"
       "at the ends of a key or value"},
      kInlineComments},
     "inifile check --lint app.ini",
     run_check},
    {"format",
     1,
     1,
     "FILE",
     "the form a save writes, on standard output",
     "Prints the form in which a save writes FILE, for a diff against it; with\n"
     "layers, the form of the settings they make.\n",
     {kInlineComments},
     "inifile format app.ini | diff app.ini -",
     run_format},
    {"layers",
     1,
     1,
     "FILE",
     "each file of the layers, with its state",
     "Prints each file that the layer options name, lowest first, as FILE: state:\n"
     "read, missing (it holds nothing), masked (an empty file or a link to\n"
     "/dev/null, which hides the copies of its name below it) or overridden (by a\n"
     "higher folder's copy of its name). Without layer options, FILE alone.\n",
     {kInlineComments},
     "inifile layers --search systemd/logind.conf",
     run_layers},
    {"cat-config",
     1,
     1,
     "FILE",
     "every file read, each under a # FILE line",
     "Prints each file that the layer options read, lowest first, each under a\n"
     "line # FILE; or, with --effective, the merged settings as one file.\n",
     {{"--effective", nullptr,
       "the one file that the layers make: each section\n"
       "once, with what counts of each key (its assignments\n"
       "from its last empty one on), # FILE:LINE above each"},
      kInlineComments},
     "inifile cat-config --search systemd/logind.conf --effective",
     run_cat_config},
};

// Of every command: the files read as one, lowest first, instead of FILE.
const Option kLayerOptions[] = {
    {"--layer", "FILE", "read FILE as a layer, above those given before it"},
    {"--dropins", "FILE", "read FILE, then the drop-ins FILE.d/*.conf in byte\norder of their names"},
    {"--search", "NAME",
     "read NAME as a program's settings are searched: the\n"
     "first DIR/NAME of --dirs, then the drop-ins\n"
     "DIR/NAME.d/*.conf of each DIR, the higher DIR's copy\n"
     "of a name winning; an empty file or a link to\n"
     "/dev/null masks the copies of its name below"},
    {"--dirs", "D:D:...",
     "the folders of --search, the highest first (default\n"
     "/etc:/run:/usr/local/lib:/usr/lib; parted by \";\" on\n"
     "Windows)"},
    {"--root", "DIR", "take the folders of --search under DIR, the root of\nan image or a test"},
};

// Of every command.
const Option kStrict = {"--strict", nullptr,
                        "read and write the library's strict format instead of\nthe common dialect"};
// For the help text only: the name is a label of two spellings that no word would equal, so
// run_command_line compares "-h" and "--help" itself.
const Option kHelp = {"-h, --help", nullptr, "tell of the tool, or of the command it follows"};

// Ends with a line end, as tool_help adds only the empty line before "Commands:".
const char kAbout[] = "Reads and edits INI files, keeping every comment; a changed file is replaced\n"
                      "only whole, and set, del and merge lock it against other runs of inifile.\n";

// These sentences describe what run_command_line and the checks do with "-", "--", layers and exit
// statuses, so a change there has to be made here too.
const char kRules[] = "Files are read as INI files commonly are (blank lines, indentation, blanks\n"
                      "around \"=\", key: value, keys before the first section, keys alone, lines of\n"
                      "any length, ...) and written back byte for byte but for what changed; a key assigned\n"
                      "several times and a repeated header stay where they stand. FILE - is standard\n"
                      "input; set, del and merge then write the result to standard output. Options\n"
                      "may stand anywhere; an argument that begins with \"-\" but is no option (-5, -)\n"
                      "is taken as an argument, a word that begins with \"--\" must be an option, and\n"
                      "-- ends the options.\n"
                      "With --layer, --dropins or --search, which may repeat, the command takes no\n"
                      "FILE: it reads the files they name as one, lowest first, a later assignment\n"
                      "of a key winning; set, del and merge then change the one named by --to.\n"
                      "Exit status: 0 done, 1 absent, refused or failed, 2 usage error, 3 a file that\n"
                      "does not load.\n";

// "  --name VALUE" padded to the column of the help, then the help's lines.
std::string option_lines(const Option& option)
{
    // The column where the help's text begins, on the option's first line as on those that follow.
    const std::size_t column = 26;
    std::string head =
        std::string("  ") + option.name + (option.value != nullptr ? std::string(" ") + option.value : "");
    // At least two blanks part the head from its text. "  --format lines|sh|json" is 24 long and
    // gets 2 blanks; a head of 25 or more stands on a line alone, with the text below it at the
    // column.
    std::string text =
        head + (head.size() + 1 < column ? std::string(column - head.size(), ' ') : "\n" + std::string(column, ' '));
    // The indent follows each line end inside the help text, so a text in the tables must not end
    // with one: it would leave a line of blanks.
    for (const char* c = option.help; *c != '\0'; ++c) {
        text += *c;
        if (*c == '\n') {
            text.append(column, ' ');
        }
    }
    return text + "\n";
}

std::string usage_line(const Command& command)
{
    return std::string("usage: inifile ") + command.name + " " + command.arguments + " [OPTION]...\n";
}

std::string tool_help()
{
    std::string text = std::string("usage: inifile COMMAND [OPTION]... ARGUMENT...\n") + kAbout + "\nCommands:\n";
    for (const Command& command : kCommands) {
        std::string head = std::string("  ") + command.name + " " + command.arguments;
        // Summaries begin at column 31: "  get FILE SECTION [KEY]" is 24 long and gets 7 blanks. A
        // longer head pushes its summary to the right, with one blank between, rather than being
        // cut.
        text += head + std::string(head.size() < 31 ? 31 - head.size() : 1, ' ') + command.summary + "\n";
    }
    // The --version entry is built in place because no table holds it; the parser knows the option
    // only before a command.
    text += "\nOptions of every command:\n" + option_lines(kInlineComments) + option_lines(kStrict) +
            option_lines(kHelp) + option_lines({"--version", nullptr, "the tool's version (without a command)"}) +
            "\nLayers, instead of FILE (of every command):\n";
    for (const Option& option : kLayerOptions) {
        text += option_lines(option);
    }
    text += "\n" + std::string(kRules) + "Each command's own options: inifile COMMAND --help.\n";
    return text;
}

std::string command_help(const Command& command)
{
    std::string text = usage_line(command) + command.about + "\nOptions:\n";
    for (const Option& option : command.options) {
        // Skips the unfilled slots of the array; option_lines would build a string from their null
        // name.
        if (option.name != nullptr) {
            text += option_lines(option);
        }
    }
    // --strict and --help are in no command's row, since the parser handles them before it looks
    // an option up, so they are added here.
    text += option_lines(kStrict) + option_lines(kHelp) + "\nLayers, instead of FILE:\n";
    for (const Option& option : kLayerOptions) {
        text += option_lines(option);
    }
    text += "\nExample:\n  " + std::string(command.example) + "\n";
    return text;
}

// The usage errors of --blocks, --block and --where; 0 where none.
int check_blocks(const Call& call)
{
    // Checks run on what was given, before any file is opened. The functions that use --block and
    // --where later, pick_block above all, rely on the forms that are let through here.
    const std::string* block = call.value("--block");
    const std::string* pair = call.value("--where");
    // Either way of picking a section implies --blocks, the same rule as in readOptions; the two
    // must agree.
    bool blocks = call.has("--blocks") || block != nullptr || pair != nullptr;
    if (!blocks) {
        return 0;
    }
    if (call.strict) {
        return usage_error("--blocks is of the common dialect: it goes without --strict", call.command);
    }
    if (block != nullptr && pair != nullptr) {
        return usage_error("--block and --where exclude each other", call.command);
    }
    // "new" makes sense only where a section can be added, so for the other commands it falls
    // through to the error about numbers.
    bool isNew = block != nullptr && *block == "new" && std::string(call.command->name) == "set";
    // Nine digits at most keep the number within an int for the std::stoi in pick_block: 999999999
    // fits. No leading 0 means that "0" and "01" are both refused, so the count starts at 1.
    bool number = block != nullptr && !block->empty() && block->size() <= 9 && (*block)[0] != '0' &&
                  block->find_first_not_of("0123456789") == std::string::npos;
    if (block != nullptr && !number && !isNew) {
        bool set = std::string(call.command->name) == "set";
        return usage_error(std::string("--block takes a number from 1") + (set ? ", or new" : ""), call.command);
    }
    // "=x" is refused for its empty key, while "Name=" passes and looks for an empty value.
    if (pair != nullptr && (pair->find('=') == std::string::npos || pair->find('=') == 0)) {
        return usage_error("--where takes KEY=VALUE", call.command);
    }
    bool picked = block != nullptr || pair != nullptr;
    // The arguments are FILE and SECTION at this point: a layered call, whose FILE is not among
    // them yet, was already turned away by check_layers.
    if (picked && call.args.size() < 2) {
        return usage_error("--block and --where go with SECTION", call.command);
    }
    // The calls by name that have no block form.
    for (const char* byName : {"--comment", "--all", "--value"}) {
        // --all is shared by two commands, and only get can apply it to a picked section; for set
        // it is refused like the others.
        if (picked && call.has(byName) && !(std::string(byName) == "--all" && call.command->run == run_get)) {
            return usage_error(std::string(byName) + " goes without --block and --where", call.command);
        }
    }
    return 0;
}

// Gives a pointer into the static tables, so it stays good for the whole run, or null for an
// unknown name. The name must come without its "=VALUE" part.
const Option* find_option(const Command& command, const std::string& name)
{
    const Option* end = std::end(command.options);
    const Option* found = std::find_if(std::begin(command.options), end, [&](const Option& option) {
        // The null test has to come first: the array's unfilled slots have no name, and comparing
        // a std::string with a null pointer is undefined.
        return option.name != nullptr && name == option.name;
    });
    if (found != end) {
        return found;
    }
    // Layer options are looked up last and for every command, so no row has to list them. All of
    // these entries have names, hence no null test.
    const Option* layer = std::find_if(std::begin(kLayerOptions), std::end(kLayerOptions),
                                       [&](const Option& option) { return name == option.name; });
    return layer != std::end(kLayerOptions) ? layer : nullptr;
}

// The usage errors of the layer options and --to; 0 where none.
int check_layers(const Call& call)
{
    std::string name = call.command->name;
    // The commands that write are known by their functions; a new command that saves must be added
    // here, or it would run on layers without being told which one to change.
    bool edits = call.command->run == run_set || call.command->run == run_del || call.command->run == run_merge;
    // Both only shape the folders of a search, so without --search they would be silently without
    // effect.
    if ((call.has("--dirs") || call.has("--root")) && !call.has("--search")) {
        return usage_error("--dirs and --root go with --search", call.command);
    }
    if (!call.layered()) {
        return call.has("--to") ? usage_error("--to goes with --layer, --dropins or --search", call.command) : 0;
    }
    // Goes through all the options given rather than asking value(), which sees only the last of a
    // repeated one: in "--layer - --layer b.ini" the first is the wrong one.
    for (const auto& given : call.options) {
        bool file = given.first == "--layer" || given.first == "--dropins" || given.first == "--search";
        if (file && (given.second.empty() || given.second == "-")) {
            return usage_error(given.first + " takes a file's name: standard input is no layer", call.command);
        }
    }
    // Reading merges all the layers, but a save goes to one file, and the tool does not guess
    // which.
    if (edits && !call.has("--to")) {
        return usage_error(name + " on layers needs --to FILE: the layer that takes the change (inifile layers lists "
                                  "them), or a new drop-in in one of their folders",
                           call.command);
    }
    // Also spares check_blocks and pick_block the layered case, as such a call gets no further
    // than this.
    if (call.has("--blocks") || call.has("--block") || call.has("--where")) {
        return usage_error("--blocks, --block and --where go without layers, whose sections of one name are one",
                           call.command);
    }
    return 0;
}

} // namespace

// An option that takes no value is stored with an empty string, so a pointer is found for it as
// well: null means not given, and empty does not.
bool Call::has(std::string_view option) const { return value(option) != nullptr; }

bool Call::layered() const { return has("--layer") || has("--dropins") || has("--search"); }

// Null when the option was not given. The pointer leads into this call's options and is good only
// as long as that list does not change.
const std::string* Call::value(std::string_view option) const
{
    const std::string* found = nullptr;
    // Runs to the end on purpose, so that the last of a repeated option wins: "--root a --root b"
    // gives "b". Options whose every use counts, like --layer, have to be read from the list
    // itself.
    for (const auto& given : options) {
        if (given.first == option) {
            found = &given.second;
        }
    }
    return found;
}

unsigned Call::readOptions() const
{
    // Returned with no other flag added, since load compares the options with inifile::strict to
    // tell the format. The flags below belong to the common dialect, and the parser has refused
    // them together with --strict.
    if (strict) {
        return inifile::strict;
    }
    bool blocks = has("--blocks") || has("--block") || has("--where");
    return kDialect | (has("--inline-comments") ? INI_READ_INLINE_COMMENTS : 0u) |
           (blocks ? INI_READ_SECTION_BLOCKS : 0u);
}

// Works in stages whose order matters: the words are sorted into command, options and arguments;
// help is answered; options that do not go together are refused; a layered call gets its FILE; the
// arguments are counted; and only then does the command run. A usage error thus ends the call
// before the command has touched a file.
int run_command_line(const std::vector<std::string>& words)
{
    if (words.empty()) {
        return usage_error("no command", nullptr);
    }
    Call call;
    bool help = false;
    // Set by "--"; each later word is an argument, or the command if none was named yet, even when
    // it begins with "-".
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After the command, of what begins with one "-" only -h and the
        // command's own (-z) are options: -5 and -x are arguments, which a
        // script may hand over without knowing what they hold.
        bool option =
            !optionsEnded && word.size() > 1 && word[0] == '-' &&
            (word[1] == '-' || word == "-h" || call.command == nullptr || find_option(*call.command, word) != nullptr);
        if (!option) {
            // The first word that is no option names the command, and later ones are its
            // arguments. The command's own options can only follow it, as there is no row to look
            // them up in before.
            if (call.command != nullptr) {
                call.args.push_back(word);
                continue;
            }
            for (const Command& c : kCommands) {
                if (word == c.name) {
                    call.command = &c;
                }
            }
            if (call.command == nullptr) {
                return usage_error("unknown command '" + word + "'", nullptr);
            }
            continue;
        }
        // Only the first "--" gets here; a second one is an argument, since optionsEnded is set by
        // then.
        if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            help = true;
        } else if (word == "--strict") {
            // Kept as a field of the call and not in its option list, so has("--strict") would not
            // find it.
            call.strict = true;
        } else if (word == "--version" && call.command == nullptr) {
            // Answered at once, without reading the remaining words. After a command the same word
            // is looked up like any other and is unknown.
            std::printf("inifile %s\n", std::string(inifile::version()).c_str());
            return kDone;
        } else {
            // The first "=" ends the name: "--default=a=b" is "--default" with the value "a=b".
            // Without "=", find gives npos and the name is the whole word.
            std::string name = word.substr(0, word.find('='));
            // Before a command there is no row to search, so what is left here is an unknown
            // option.
            const Option* known = call.command != nullptr ? find_option(*call.command, name) : nullptr;
            if (known == nullptr) {
                return usage_error("unknown option '" + word + "' (an argument that begins with \"--\" goes after --)",
                                   call.command);
            }
            std::string value;
            if (known->value != nullptr) {
                // A name shorter than the word means that "=" was there, so "--default=" gives an
                // empty value and does not take the next word.
                if (name.size() < word.size()) {
                    value = word.substr(name.size() + 1);
                } else if (i + 1 < words.size()) {
                    // Takes the next word whatever it looks like, so "--default -1" and even
                    // "--default --all" give values; moving i keeps that word from being read
                    // again.
                    value = words[++i];
                } else {
                    return usage_error("option '" + name + "' needs a value", call.command);
                }
            } else if (name.size() < word.size()) {
                // "--all=x" is refused rather than having its "x" dropped.
                return usage_error("option '" + name + "' takes no value", call.command);
            }
            // Kept in the order given, repeats included: add_layers takes the order of the layers
            // from this list.
            call.options.emplace_back(name, value);
        }
    }
    // Waits until all words are read, so --help may stand after the command or before it. It comes
    // ahead of the other checks, so "inifile get --help" does not complain of missing arguments.
    if (help) {
        std::string text = call.command != nullptr ? command_help(*call.command) : tool_help();
        std::fputs(text.c_str(), stdout);
        return kDone;
    }
    // Reached when the words held only options, as with "inifile --strict".
    if (call.command == nullptr) {
        return usage_error("no command", nullptr);
    }
    if (call.strict && call.has("--inline-comments")) {
        return usage_error("--inline-comments is of the common dialect: it goes without --strict", call.command);
    }
    // One adds an assignment and the other leaves a single one, so together they have no meaning.
    if (call.has("--add") && call.has("--all")) {
        return usage_error("--add and --all exclude each other", call.command);
    }
    // Before check_blocks, which counts the arguments as if FILE were among them; that holds only
    // once layers with blocks are ruled out.
    if (int status = check_layers(call)) {
        return status;
    }
    if (int status = check_blocks(call)) {
        return status;
    }
    if (call.layered()) {
        // The layers stand for FILE; messages name the layer written, or
        // the first named.
        const std::string* to = call.value("--to");
        // Always finds one, because layered() is true just when one of these three was given; so
        // first can be used without a test for the end.
        auto first = std::find_if(call.options.begin(), call.options.end(), [](const auto& given) {
            return given.first == "--layer" || given.first == "--dropins" || given.first == "--search";
        });
        // Must come before the count below. "get --layer a.ini server port" has two arguments and
        // becomes "a.ini", "server", "port", the same shape as a call with FILE, so the commands
        // find SECTION at the same index either way.
        call.args.insert(call.args.begin(), to != nullptr ? *to : first->second);
    }
    int count = static_cast<int>(call.args.size());
    if (count < call.command->least) {
        return usage_error("missing argument", call.command);
    }
    // A most of -1 means no bound. The arguments count from 0, so args[most] is the first one too
    // many: get takes 3, and a fourth is args[3].
    if (call.command->most >= 0 && count > call.command->most) {
        return usage_error("extra argument '" + call.args[static_cast<std::size_t>(call.command->most)] + "'",
                           call.command);
    }
    // The command's result is the exit status of the tool, unless main finds that standard output
    // could not be written.
    return call.command->run(call);
}
