// SPDX-License-Identifier: MIT
// Texts as JSON strings, for `--format json`.
#ifndef INIFILE_CLI_JSON_H
#define INIFILE_CLI_JSON_H

#include <string>
#include <string_view>

// The text as a JSON string, quotes included. Well-formed UTF-8 passes
// through as it is; `"`, `\` and the control bytes below 0x20 are escaped
// as JSON requires. A byte that is not part of a well-formed UTF-8 sequence
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF,
// a cut sequence) becomes \u00XX with XX the byte: the character of the
// same number, as Latin-1 would read the byte, so that the document is
// valid whatever the file holds.
std::string json_string(std::string_view text);

#endif
