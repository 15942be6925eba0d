// SPDX-License-Identifier: MIT
#include "cli/json.h"

namespace {

// Turns arbitrary bytes into one quoted JSON string. json_string walks the text, handling ASCII
// byte by byte and asking sequence_length about each byte from 0x80 up: a well-formed sequence is
// copied whole, any other byte is escaped alone. Each step moves on by at least one byte, so the
// walk ends.
const char kHex[] = "0123456789abcdef";

bool is_continuation(unsigned c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence at the start of `text`, 0
// where there is none (the ranges of the Unicode standard's table 3-7).
std::size_t sequence_length(std::string_view text)
{
    // Past the end this gives 0, which is below each lower bound used here, so a cut sequence
    // fails without a length test.
    auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned lead = at(0);
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms; they end in the last
    // branch, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return is_continuation(at(1)) ? 2 : 0;
    }
    unsigned low = 0x80;
    unsigned high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // These bounds narrow the second byte alone: E0 9F BF would be U+07FF, which fits in two
        // bytes, so after E0 it starts at A0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // above: the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // above: past U+10FFFF
    } else {
        return 0;
    }
    if (at(1) < low || at(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(at(i))) {
            return 0;
        }
    }
    return length;
}

void append_escaped_byte(std::string& out, unsigned char c)
{
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

} // namespace

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t length = sequence_length(text.substr(i));
            if (length == 0) {
                append_escaped_byte(out, c);
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20) {
            append_escaped_byte(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}
