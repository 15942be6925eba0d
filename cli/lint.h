// SPDX-License-Identifier: MIT
// What loads but probably does not mean what its writer thought.
#ifndef INIFILE_CLI_LINT_H
#define INIFILE_CLI_LINT_H

#include <string>
#include <string_view>
#include <vector>

struct LintWarning {
    long line;
    std::string text;
};

// The warnings for the bytes of a file that loaded, its lines read by the
// library's own split (the strict format, or the common dialect with its
// ":" separators and continuation lines): a value line holding ";" or "#"
// after a blank (an inline comment that stays part of the value, unless
// read with `inlineComments`), a header
// that repeats an earlier one (in the strict format its sections are merged
// on save; read with options, each header stays where it stands), and, in
// the `strict` format, which trims nothing, a key or value with a blank at
// either end. In the order of their lines.
std::vector<LintWarning> lint(std::string_view bytes, bool strict, bool inlineComments);

#endif
