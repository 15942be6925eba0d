// SPDX-License-Identifier: MIT
#include "cli/shell.h"

#include <algorithm>
#include <iterator>

namespace {

// Turns an INI section and key into a shell variable name, quotes values for the shell, and tells
// which names a shell or the C library already uses. The name and the quoted text are built one
// byte at a time, with no locale and no shared state. The reserved names sit in two constant
// tables, one of whole names and one of beginnings, and both the check and the printable list read
// them, so an entry added there reaches both. shell_word does not consult shell_reads: section
// "LC" and key "ALL" give "LC_ALL", which only a separate call reports as reserved.
bool is_word_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void append_word(std::string& out, std::string_view text)
{
    // Works on bytes, not characters: a letter that takes two bytes in UTF-8 becomes two
    // underscores.
    for (char c : text) {
        out += is_word_byte(c) ? c : '_';
    }
}

} // namespace

// Section "2nd" and key "a-b" give "_2nd_a_b". Different pairs can meet in one word: "a.b" with
// "c" and "a" with "b_c" both give "a_b_c".
std::string shell_word(std::string_view section, std::string_view key)
{
    std::string word;
    append_word(word, section);
    word += '_';
    append_word(word, key);
    // The joining "_" is already in the word, so word[0] exists even when section and key are both
    // empty.
    if (word[0] >= '0' && word[0] <= '9') {
        word.insert(0, 1, '_');
    }
    return word;
}

std::string shell_quoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

namespace {

// Read by bash, dash or zsh, or tied by zsh to its own workings (the
// lower-case arrays and hashes, and UID, which changes the user), or read
// by the dynamic loader or the C library in every program a script runs.
// The manual page lists the same names, and the beginnings below with "*",
// under SHELL NAMES. In byte order, for a binary search.
// clang-format off
constexpr std::string_view kShellNames[] = {
    "ARGC", "ARGP_HELP_FMT", "ARGV0", "BAUD", "CDPATH", "CHILD_MAX", "COLUMNS", "COMPREPLY", "COPROC",
    "CORRECT_IGNORE", "CORRECT_IGNORE_FILE", "CPUTYPE", "DATEMSK", "DIRSTACK", "DIRSTACKSIZE", "EDITOR", "EGID",
    "EMACS", "ENV", "ERRNO", "EUID", "EXECIGNORE", "FCEDIT", "FIGNORE", "FPATH", "FUNCNAME", "FUNCNEST",
    "GCONV_PATH", "GETCONF_DIR", "GID", "GLIBC_TUNABLES", "GLOBIGNORE", "GLOBSORT", "GMON_OUT_PREFIX", "GROUPS",
    "HOME", "HOST", "HOSTALIASES", "HOSTFILE", "HOSTNAME", "HOSTTYPE", "IFS", "IGNOREEOF", "INPUTRC",
    "INSIDE_EMACS", "KEYBOARD_HACK", "KEYTIMEOUT", "LANG", "LANGUAGE", "LIBC_FATAL_STDERR_", "LINENO", "LINES",
    "LISTMAX", "LOCALDOMAIN", "LOCPATH", "LOGCHECK", "LOGNAME", "MACHTYPE", "MAIL", "MAILCHECK", "MAILPATH",
    "MANPATH", "MAPFILE", "MATCH", "MBEGIN", "MEND", "MODULE_PATH", "MSGVERB", "NLSPATH", "NULLCMD", "OLDPWD",
    "OPTARG", "OPTERR", "OPTIND", "OSTYPE", "OUTPUT_CHARSET", "PATH", "PCPROFILE_OUTPUT", "PIPESTATUS",
    "POSIXLY_CORRECT", "POSTEDIT", "PPID", "PROMPT", "PROMPT2", "PROMPT3", "PROMPT4", "PROMPT_COMMAND",
    "PROMPT_DIRTRIM", "PROMPT_EOL_MARK", "PS0", "PS1", "PS2", "PS3", "PS4", "PSVAR", "PWD", "RANDOM", "READNULLCMD",
    "REPLY", "REPORTMEMORY", "REPORTTIME", "RES_OPTIONS", "RPROMPT", "RPROMPT2", "RPS1", "RPS2", "SAVEHIST",
    "SECONDS", "SEV_LEVEL", "SHELL", "SHELLOPTS", "SHLVL", "SPROMPT", "SRANDOM", "STTY", "TERM", "TERMCAP",
    "TERMINFO", "TERMINFO_DIRS", "TEXTDOMAIN", "TEXTDOMAINDIR", "TIMEFMT", "TIMEFORMAT", "TMOUT", "TMPDIR",
    "TMPPREFIX", "TMPSUFFIX", "TRY_BLOCK_ERROR", "TRY_BLOCK_INTERRUPT", "TTY", "TTYIDLE", "TZ", "TZDIR", "UID",
    "USERNAME", "VENDOR", "VISUAL", "WATCH", "WATCHFMT", "WORDCHARS", "ZBEEP", "_", "aliases", "argv",
    "auto_resume", "builtins", "cdpath", "commands", "dirstack", "dis_aliases", "dis_builtins", "dis_functions",
    "dis_functions_source", "dis_galiases", "dis_patchars", "dis_reswords", "dis_saliases", "fignore", "fpath",
    "funcfiletrace", "funcsourcetrace", "funcstack", "functions", "functions_source", "functrace", "galiases",
    "histchars", "history", "historywords", "jobdirs", "jobstates", "jobtexts", "keymaps", "mailpath", "manpath",
    "match", "mbegin", "mend", "module_path", "modules", "nameddirs", "options", "parameters", "patchars", "path",
    "pipestatus", "prompt", "psvar", "reply", "reswords", "saliases", "signals", "status", "termcap", "terminfo",
    "userdirs", "usergroups", "watch", "widgets", "zle_bracketed_paste", "zle_highlight", "zsh_eval_context",
    "zsh_scheduled_events",
};
// clang-format on

// Every name that begins with one of these: BASH_ENV, LD_PRELOAD, ...
constexpr std::string_view kShellBeginnings[] = {
    "BASH",      "COMP_",     "EPOCH",   "HIST",      "LC_",     "LD_",  "MALLOC_",
    "MEMUSAGE_", "READLINE_", "RESOLV_", "SEGFAULT_", "ZDOTDIR", "ZLE_", "ZSH_",
};

constexpr bool is_in_byte_order(const std::string_view* names, std::size_t count)
{
    for (std::size_t i = 1; i < count; ++i) {
        // Strictly less, so a name listed twice fails too. Upper case sorts before "_", and "_"
        // before lower case.
        if (!(names[i - 1] < names[i])) {
            return false;
        }
    }
    return true;
}
// A name out of place stops the build here; otherwise the binary search could silently miss names.
static_assert(is_in_byte_order(kShellNames, std::size(kShellNames)), "kShellNames is searched as sorted");

} // namespace

std::vector<std::string> shell_read_names()
{
    std::vector<std::string> names(std::begin(kShellNames), std::end(kShellNames));
    // The "*" is only for the reader; shell_reads compares with the bare beginnings.
    std::transform(std::begin(kShellBeginnings), std::end(kShellBeginnings), std::back_inserter(names),
                   [](std::string_view beginning) { return std::string(beginning) + "*"; });
    return names;
}

bool shell_reads(std::string_view name)
{
    // Case counts in both tables. substr stops at the end of a short name, so "LD" does not match
    // "LD_", while "BASH" matches itself. An empty name matches nothing.
    return std::binary_search(std::begin(kShellNames), std::end(kShellNames), name) ||
           std::any_of(std::begin(kShellBeginnings), std::end(kShellBeginnings),
                       [&](std::string_view beginning) { return name.substr(0, beginning.size()) == beginning; });
}
