// SPDX-License-Identifier: MIT
// The check of a file: whether it loads, and, for the lint, what loads but
// probably does not mean what its writer thought. Both read the file with
// the library's scan, which keeps no store.
#ifndef INIFILE_CLI_LINT_H
#define INIFILE_CLI_LINT_H

#include <string>
#include <vector>

struct LintWarning {
    long line;
    std::string text;
};

// What a check of one file found: whether every line was read, else the
// line (0 for the file itself) and the reason's text, and the warnings.
struct CheckResult {
    bool read;
    int line;
    std::string reason;
    std::vector<LintWarning> warnings;
};

// Reads FILE ("-": standard input) by `options` as a load does. With
// `lint`, the warnings of a file that read: a value line holding ";" or "#"
// after a blank (an inline comment that stays part of the value, unless
// read with `inlineComments`), a header that repeats an earlier one (in the
// `strict` format its sections are merged on save; read with options, each
// header stays where it stands), and, in the strict format, which trims
// nothing, a key or value with a blank at either end. In the order of their
// lines.
CheckResult check_file(const std::string& file, unsigned options, bool lint, bool strict, bool inlineComments);

#endif
