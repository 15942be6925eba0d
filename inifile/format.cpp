#include "inifile/format.h"

#include <cstring>

// The file's line end, whatever the platform's own.
static void ini_end_line(std::FILE* file) { std::fwrite("\r\n", 1, 2, file); }

// Writes `text` byte for byte but for each LF, which goes out as a line end:
// a comment of several lines comes out as several lines.
static void ini_write_text(std::FILE* file, const char* text)
{
    for (;;) {
        const char* lf = std::strchr(text, '\n');
        if (lf == nullptr) {
            std::fputs(text, file);
            return;
        }
        std::fwrite(text, 1, static_cast<std::size_t>(lf - text), file);
        ini_end_line(file);
        text = lf + 1;
    }
}

static void ini_write_comment(std::FILE* file, const char* comment)
{
    if (comment[0] != '\0') {
        ini_write_text(file, comment);
        ini_end_line(file);
    }
}

bool ini_format_store(std::FILE* file, const IniStore* store)
{
    for (const IniSection* section = store->firstSection; section != nullptr; section = section->next) {
        ini_write_comment(file, section->comment);
        std::fputc('[', file);
        ini_write_text(file, section->name);
        std::fputc(']', file);
        ini_end_line(file);
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            ini_write_comment(file, entry->comment);
            ini_write_text(file, entry->key);
            std::fputc('=', file);
            ini_write_text(file, entry->value);
            ini_end_line(file);
        }
    }
    ini_write_comment(file, store->closingComment);
    return std::ferror(file) == 0;
}
