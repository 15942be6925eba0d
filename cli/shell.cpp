// SPDX-License-Identifier: MIT
#include "cli/shell.h"

#include <algorithm>
#include <iterator>

namespace {

// Builds text for a shell to evaluate, working byte by byte with fixed ASCII ranges, so the result
// does not depend on the locale. shell_word joins two names into one variable name, shell_quoted
// wraps a value, and shell_reads looks a name up among reserved ones; they share no state.
bool is_word_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Replaces byte for byte, so a two-byte UTF-8 letter gives two underscores.
void append_word(std::string& out, std::string_view text)
{
    for (char c : text) {
        out += is_word_byte(c) ? c : '_';
    }
}

} // namespace

std::string shell_word(std::string_view section, std::string_view key)
{
    std::string word;
    append_word(word, section);
    word += '_';
    append_word(word, key);
    // The "_" between the parts keeps word from being empty, so word[0] exists. "2nd" and "port"
    // give "_2nd_port".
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
            // Closes the quotes, adds an escaped quote outside them and opens them again: it's
            // becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

bool shell_reads(std::string_view name)
{
    // Read by bash, dash or zsh themselves, by the dynamic loader, or by the
    // C library for every program a script runs (the locale, time zone,
    // temporary folder); zsh ties the lower-case arrays to PATH and friends.
    // clang-format off
    static const char* const kNames[] = {
        "PATH", "IFS", "ENV", "CDPATH", "HOME", "PS0", "PS1", "PS2", "PS3", "PS4", "PROMPT_COMMAND",
        "PROMPT_DIRTRIM", "SHELLOPTS", "POSIXLY_CORRECT", "LANG", "LANGUAGE", "TZ", "TMPDIR", "SHELL", "MAIL",
        "MAILPATH", "MAILCHECK", "OPTIND", "OPTARG", "OPTERR", "PWD", "OLDPWD", "PPID", "UID", "EUID",
        "GROUPS", "SHLVL", "RANDOM", "SRANDOM", "SECONDS", "LINENO", "FUNCNAME", "GLOBIGNORE", "GLOBSORT",
        "FIGNORE", "EXECIGNORE", "FCEDIT", "HOSTFILE", "HOSTNAME", "HOSTTYPE", "MACHTYPE", "OSTYPE",
        "INPUTRC", "IGNOREEOF", "TIMEFORMAT", "TMOUT", "TERM", "COLUMNS", "LINES", "DIRSTACK", "PIPESTATUS",
        "REPLY", "NLSPATH", "GCONV_PATH", "LOCPATH", "MALLOC_CHECK_", "auto_resume", "histchars", "path",
        "cdpath", "fpath", "manpath", "mailpath", "module_path", "psvar", "argv",
    };
    // clang-format on
    static const char* const kPrefixes[] = {"BASH", "LD_", "LC_", "HIST", "COMP_", "READLINE_", "EPOCH", "ZDOTDIR"};
    auto is_name = [&](std::string_view reserved) { return name == reserved; };
    // substr stops at the end of a shorter name, so "LD" does not match "LD_", while "LD_PRELOAD"
    // does.
    auto has_prefix = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    return std::any_of(std::begin(kNames), std::end(kNames), is_name) ||
           std::any_of(std::begin(kPrefixes), std::end(kPrefixes), has_prefix);
}
