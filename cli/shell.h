// SPDX-License-Identifier: MIT
// Texts for the shell: names made into shell words, values quoted so that
// `eval` gives them back and runs nothing.
#ifndef INIFILE_CLI_SHELL_H
#define INIFILE_CLI_SHELL_H

#include <string>
#include <string_view>
#include <vector>

// `section_key` as a shell variable name: every byte that is not an ASCII
// letter, digit or "_" becomes "_", and a name that would begin with a digit
// gets "_" in front.
std::string shell_word(std::string_view section, std::string_view key);

// Whether `name` is one that bash, dash, zsh or the C library reads for
// itself (PATH, PROMPT_EOL_MARK, GLIBC_TUNABLES, every BASH*, LD_*, LC_* and
// MALLOC_* name, ...), which an `eval` of an assignment to it would change.
bool shell_reads(std::string_view name);

// The list that shell_reads checks, as the manual page gives it: each a
// name, or a beginning and "*" ("LD_*") for every name that begins so.
std::vector<std::string> shell_read_names();

// The text in single quotes, each "'" written as '\'' : within single quotes
// the shell takes every byte as it is.
std::string shell_quoted(std::string_view text);

#endif
