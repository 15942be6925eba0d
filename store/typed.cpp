// SPDX-License-Identifier: MIT
// Reading values as texts, numbers and truth values. Contracts: <inifile/inifile.h>.
#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "store/store.h"

namespace {

// Compares against the ASCII range rather than calling isdigit, so the locale plays no part and a
// negative char is simply no digit.
bool ini_is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1.
int ini_hex_digit(char c)
{
    if (ini_is_digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The entry of `key` in `section`, or null when either is absent.
const IniEntry* ini_entry_of(const IniStore* store, const char* section, const char* key)
{
    // The const_cast only satisfies the lookup's signature, as the result goes back out as const.
    // An absent section passes as null into the entry lookup, so callers have a single null to
    // test.
    return ini_find_entry(ini_store_find_section(const_cast<IniStore*>(store), section), key);
}

// The value text of an entry, or null when the section or key is absent.
const char* ini_value_of(const IniStore* store, const char* section, const char* key)
{
    const IniEntry* entry = ini_entry_of(store, section, key);
    return entry != nullptr ? ini_entry_value(entry) : nullptr;
}

// Reads the whole text as a long, with an optional sign, then decimal digits or 0x and hexadecimal
// ones: "-0x10" gives -16, and "010" gives 10, as a leading zero does not mean octal. Blanks,
// trailing characters and values out of range give false, with `out` unwritten.
bool ini_read_long(const char* text, long* out)
{
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    // Refuses an empty text, a lone sign and a bare "0x", which the loop below would otherwise let
    // through as 0.
    if (*text == '\0') {
        return false;
    }
    // Gathered as a negative number, whose range is one larger.
    long value = 0;
    for (; *text != '\0'; ++text) {
        int digit = base == 16 ? ini_hex_digit(*text) : (ini_is_digit(*text) ? *text - '0' : -1);
        // Tests before the step, since signed overflow is undefined. Division truncates toward
        // zero, which gives the exact bound: with a 32-bit long and value -214748364, digit 8 has
        // the bound -214748364 and passes, digit 9 has -214748363 and fails.
        if (digit < 0 || value < (LONG_MIN + digit) / base) {
            return false;
        }
        value = value * base - digit;
    }
    // LONG_MIN has no positive counterpart, so negating it below would overflow.
    if (!negative && value == LONG_MIN) {
        return false;
    }
    *out = negative ? value : -value;
    return true;
}

// Whether the text has the form of a decimal number: a sign, digits with
// an optional fraction, an optional exponent.
bool ini_is_decimal(const char* text)
{
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int digits = 0;
    for (; ini_is_digit(*text); ++text) {
        ++digits;
    }
    if (*text == '.') {
        for (++text; ini_is_digit(*text); ++text) {
            ++digits;
        }
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." and "e5" do not.
    if (digits == 0) {
        return false;
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        if (*text == '-' || *text == '+') {
            ++text;
        }
        if (!ini_is_digit(*text)) {
            return false;
        }
        while (ini_is_digit(*text)) {
            ++text;
        }
    }
    return *text == '\0';
}

// Whether `text` equals the lower-case `word`, ASCII letter case ignored.
bool ini_is_word(const char* text, const char* word)
{
    // A shorter text stops the loop at its NUL, which differs from the word's letter, so nothing
    // past its end is read.
    for (; *word != '\0'; ++text, ++word) {
        if (ini_lower(*text) != *word) {
            return false;
        }
    }
    return *text == '\0';
}

} // namespace

// Returns 1 when read, 0 for a null entry and -1 for a value that is no long. `out` is written
// only with 1, and may be null to test the value alone.
int ini_entry_read_long(const IniEntry* entry, long* out)
{
    if (entry == nullptr) {
        return 0;
    }
    long value = 0;
    if (!ini_read_long(ini_entry_value(entry), &value)) {
        return -1;
    }
    if (out != nullptr) {
        *out = value;
    }
    return 1;
}

int ini_entry_read_double(const IniEntry* entry, double* out)
{
    if (entry == nullptr) {
        return 0;
    }
    const char* text = ini_entry_value(entry);
    double value = 0;
    // The form is checked first, so spellings such as "inf", "nan" or hexadecimal never reach the
    // conversion.
    if (!ini_is_decimal(text) || !ini_read_double(text, std::strlen(text), &value)) {
        return -1;
    }
    if (out != nullptr) {
        *out = value;
    }
    return 1;
}

int ini_entry_read_bool(const IniEntry* entry, int* out)
{
    if (entry == nullptr) {
        return 0;
    }
    const char* text = ini_entry_value(entry);
    // Each row holds the true word, then the false one, so the result is 1 minus the column: "OFF"
    // matches column 1 and gives 0.
    static const char* const words[][2] = {{"1", "0"}, {"true", "false"}, {"yes", "no"}, {"on", "off"}};
    for (const auto& pair : words) {
        for (int truth = 0; truth < 2; ++truth) {
            if (ini_is_word(text, pair[truth])) {
                if (out != nullptr) {
                    *out = 1 - truth;
                }
                return 1;
            }
        }
    }
    return -1;
}

int ini_store_read_long(const IniStore* store, const char* section, const char* key, long* out)
{
    return ini_entry_read_long(ini_entry_of(store, section, key), out);
}

int ini_store_read_double(const IniStore* store, const char* section, const char* key, double* out)
{
    return ini_entry_read_double(ini_entry_of(store, section, key), out);
}

int ini_store_read_bool(const IniStore* store, const char* section, const char* key, int* out)
{
    return ini_entry_read_bool(ini_entry_of(store, section, key), out);
}

const char* ini_store_get_text(const IniStore* store, const char* section, const char* key, const char* fallback)
{
    const char* text = ini_value_of(store, section, key);
    // The fallback replaces only a null text; an empty one is returned as it is.
    return text != nullptr ? text : fallback;
}

long ini_store_get_long(const IniStore* store, const char* section, const char* key, long fallback)
{
    // The fallback doubles as the output: a missing or malformed value leaves it untouched, so the
    // caller cannot tell these cases from a stored value equal to it.
    ini_store_read_long(store, section, key, &fallback);
    return fallback;
}

double ini_store_get_double(const IniStore* store, const char* section, const char* key, double fallback)
{
    ini_store_read_double(store, section, key, &fallback);
    return fallback;
}

int ini_store_get_bool(const IniStore* store, const char* section, const char* key, int fallback)
{
    // A value read is 0 or 1, but the fallback comes back as given, whatever int it is.
    ini_store_read_bool(store, section, key, &fallback);
    return fallback;
}
