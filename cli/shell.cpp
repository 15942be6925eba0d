// SPDX-License-Identifier: MIT
#include "cli/shell.h"

namespace {

bool is_word_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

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
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}
