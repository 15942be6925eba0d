# SPDX-License-Identifier: MIT
# What the module's tests share: the project's folder, and the table of
# edits in tests/edits.txt that the C++ tests read too.
import ast
import os
import pathlib

import inifile

SOURCE_DIR = pathlib.Path(os.environ.get("INI_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


class EditCase:
    def __init__(self, name, options, operation, section, key, value, reason, before, after):
        self.name = name
        self.options = options
        self.operation = operation
        self.section = section
        self.key = key
        self.value = value
        self.reason = reason
        self.before = before
        self.after = after

    def __repr__(self):
        return self.name


def _quoted(token):
    # The file's escapes are those of a Python bytes literal.
    return ast.literal_eval("b" + token).decode("utf-8", "surrogateescape")


def _tokens(line):
    tokens, at = [], 0
    while at < len(line):
        if line[at] == " ":
            at += 1
        elif line[at] == '"':
            end = at + 1
            while line[end] != '"':
                end += 2 if line[end] == "\\" else 1
            tokens.append(line[at : end + 1])
            at = end + 1
        else:
            end = line.find(" ", at)
            end = len(line) if end < 0 else end
            tokens.append(line[at:end])
            at = end
    return tokens


def edit_cases():
    """The cases of tests/edits.txt, in the file's order."""
    lines = [
        line
        for line in (SOURCE_DIR / "tests" / "edits.txt").read_text(encoding="ascii").splitlines()
        if line and not line.startswith("#")
    ]
    cases = []
    for at in range(0, len(lines), 4):
        name, operation, before, after = lines[at : at + 4]
        words = _tokens(operation)
        options = 0
        for option in words[0].split("|"):
            options |= getattr(inifile, option)
        reason = getattr(inifile.Reason, words[5]) if len(words) > 5 else None
        (before,) = _tokens(before)
        (after,) = _tokens(after)
        cases.append(
            EditCase(name, options, words[1], *map(_quoted, words[2:5]), reason, _quoted(before), _quoted(after))
        )
    return cases
