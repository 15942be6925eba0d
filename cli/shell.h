// SPDX-License-Identifier: MIT
// Texts for the shell: names made into shell words, values quoted so that
// `eval` gives them back and runs nothing.
#ifndef INIFILE_CLI_SHELL_H
#define INIFILE_CLI_SHELL_H

#include <string>
#include <string_view>

// `section_key` as a shell variable name: every byte that is not an ASCII
// letter, digit or "_" becomes "_", and a name that would begin with a digit
// gets "_" in front.
std::string shell_word(std::string_view section, std::string_view key);

// Whether `name` is one that a shell or what it runs reads for itself
// (PATH, IFS, PS1, PROMPT_COMMAND, every BASH*, LD_* and LC_* name, ...),
// which an `eval` of an assignment to it would change.
bool shell_reads(std::string_view name);

// The text in single quotes, each "'" written as '\'' : within single quotes
// the shell takes every byte as it is.
std::string shell_quoted(std::string_view text);

#endif
