#include "inifile/format.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

// Writes out what is gathered, all of it, or marks the output failed.
static void ini_flush(IniOutput* out)
{
    std::size_t done = 0;
    while (!out->failed && done < out->used) {
        ssize_t wrote = write(out->fd, out->block + done, out->used - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            out->failed = true;
        } else {
            done += static_cast<std::size_t>(wrote);
        }
    }
    out->used = 0;
}

static void ini_put(IniOutput* out, const char* bytes, std::size_t length)
{
    while (length > 0) {
        if (out->used == sizeof out->block) {
            ini_flush(out);
        }
        std::size_t room = sizeof out->block - out->used;
        std::size_t part = length < room ? length : room;
        std::memcpy(out->block + out->used, bytes, part);
        out->used += part;
        bytes += part;
        length -= part;
    }
}

// The file's line end, whatever the platform's own.
static void ini_end_line(IniOutput* out) { ini_put(out, "\r\n", 2); }

// Writes `text` byte for byte but for each LF, which goes out as a line end:
// a comment of several lines comes out as several lines.
static void ini_write_text(IniOutput* out, const char* text)
{
    std::size_t length = std::strlen(text);
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        if (lf == nullptr) {
            ini_put(out, text, length);
            return;
        }
        std::size_t line = static_cast<std::size_t>(lf - text);
        ini_put(out, text, line);
        ini_end_line(out);
        text = lf + 1;
        length -= line + 1;
    }
}

// Asks for the parts of the next entry that will be written, while this one
// is: its texts lie far apart in a large record.
static void ini_prefetch_entry(const IniEntry* entry)
{
#if defined(__GNUC__) || defined(__clang__)
    if (entry != nullptr) {
        __builtin_prefetch(entry->comment);
        __builtin_prefetch(entry->key);
        __builtin_prefetch(entry->value);
        __builtin_prefetch(&entry->next);
    }
#else
    (void)entry;
#endif
}

static void ini_write_comment(IniOutput* out, const char* comment)
{
    if (comment[0] != '\0') {
        ini_write_text(out, comment);
        ini_end_line(out);
    }
}

bool ini_format_store(IniOutput* out, const IniStore* store)
{
    for (const IniSection* section = store->firstSection; section != nullptr; section = section->next) {
        ini_write_comment(out, section->comment);
        ini_put(out, "[", 1);
        ini_write_text(out, section->name);
        ini_put(out, "]\r\n", 3);
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            ini_prefetch_entry(entry->next);
            ini_write_comment(out, entry->comment);
            ini_write_text(out, entry->key);
            ini_put(out, "=", 1);
            ini_write_text(out, entry->value);
            ini_end_line(out);
        }
    }
    ini_write_comment(out, store->closingComment);
    ini_flush(out);
    return !out->failed;
}
