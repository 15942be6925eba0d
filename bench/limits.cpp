// SPDX-License-Identifier: MIT
#include "bench/limits.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <inifile/inifile.h>

namespace {

// What the file holds, counted line by line in the plainest way.
struct Expected {
    std::size_t bytes, lines, sections, entries, comments;
};
// Set by bench_limits_expect and read by the lookups, so it has to describe a file before that
// file's load is checked.
Expected expected{};

// The file's bytes, in a buffer kept from one load to the next.
char* buffer = nullptr;
std::size_t capacity = 0;
std::size_t length = 0;

void read_bytes(const char* path)
{
    int fd = open(path, O_RDONLY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        throw std::string("limit: cannot open ") + path;
    }
    std::size_t size = static_cast<std::size_t>(status.st_size);
    // The buffer grows but does not shrink. Freeing it before the new malloc, instead of calling
    // realloc, avoids copying old bytes that the read below replaces anyway.
    if (size > capacity) {
        std::free(buffer);
        capacity = size;
        buffer = static_cast<char*>(std::malloc(capacity));
    }
    length = 0;
    // One read may return fewer bytes than asked for, so it is repeated until the size is reached.
    // An early end or an error leaves `length` short, which read_lookup reports as a wrong size.
    while (length < size) {
        ssize_t got = read(fd, buffer + length, size - length);
        if (got <= 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    close(fd);
}

const char* line_end(const char* p, const char* end)
{
    // A last line without LF ends at `end`, so callers treat it like the others.
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    return eol != nullptr ? eol : end;
}

std::string wrong(const char* what) { return std::string("wrong ") + what; }

// Reading the bytes.
void read_load(const char* path) { read_bytes(path); }

std::string read_lookup()
{
    if (length != expected.bytes) {
        return wrong("size");
    }
    // Matches where PLC=5 stands directly below [Main] and some line comes before that header,
    // since the pattern begins with LF.
    return std::string(buffer, length).find("\n[Main]\nPLC=5\n") != std::string::npos ? "5" : wrong("bytes");
}

// One memchr pass.
std::size_t lineCount = 0;

void memchr_load(const char* path)
{
    read_bytes(path);
    // Counts lines as bench_limits_expect does: "a\nb" and "a\nb\n" both give 2, as a final LF
    // opens no further line.
    lineCount = 0;
    const char* end = buffer + length;
    for (const char* p = buffer; p < end; p = line_end(p, end) + 1) {
        ++lineCount;
    }
}

std::string memchr_lookup() { return lineCount == expected.lines ? read_lookup() : wrong("line count"); }

// The views of each line, kept from one load to the next.
struct View {
    // Points into `buffer` without owning anything, so a view holds until the next read_bytes.
    const char* text;
    std::uint32_t length;
};
struct Line {
    char kind; // '[' a section, ';' a comment, '=' an entry
    View name; // the name, the key, or the whole comment line
    View value;
};
std::vector<Line> lines;

View view(const char* from, const char* to) { return {from, static_cast<std::uint32_t>(to - from)}; }

void split_load(const char* path)
{
    read_bytes(path);
    // Drops the lines but keeps the vector's capacity, so that a later load of the same file need
    // not grow it again.
    lines.clear();
    const char* end = buffer + length;
    for (const char* p = buffer; p < end;) {
        const char* eol = line_end(p, end);
        if (*p == '[') {
            const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(eol - p)));
            lines.push_back({'[', view(p + 1, close), {}});
        } else if (*p == ';' || *p == '#') {
            lines.push_back({';', view(p, eol), {}});
        } else {
            // A line that starts with none of '[', ';' and '#' is taken as an entry and has to
            // hold '='. The first one splits it: "a=b=c" gives the key "a" and the value "b=c".
            const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(eol - p)));
            lines.push_back({'=', view(p, equals), view(equals + 1, eol)});
        }
        p = eol + 1;
    }
}

// The lengths are compared first, which keeps memcmp within the view; views have no terminator.
bool is(View v, const char* text) { return v.length == std::strlen(text) && std::memcmp(v.text, text, v.length) == 0; }

std::string split_lookup()
{
    std::size_t count[3] = {0, 0, 0};
    bool inMain = false;
    std::string value;
    for (const Line& line : lines) {
        // Slot 0 counts sections, 1 entries and 2 comments, in step with the checks after the
        // loop.
        count[line.kind == '[' ? 0 : line.kind == '=' ? 1 : 2]++;
        if (line.kind == '[') {
            // Each header sets this anew, so a PLC under another section is passed over. If Main
            // holds several, the last one wins.
            inMain = is(line.name, "Main");
        } else if (line.kind == '=' && inMain && is(line.name, "PLC")) {
            value.assign(line.value.text, line.value.length);
        }
    }
    if (count[0] != expected.sections || count[1] != expected.entries || count[2] != expected.comments) {
        return wrong("line kinds");
    }
    return value;
}

// Records taken from blocks kept from one load to the next, as a store that
// keeps its chunks across loads.
template <typename Record>
struct Pool {
    static const std::size_t BLOCK = 4096;
    std::vector<Record*> blocks;
    // Index of the block to hand out next, not of the one in use.
    std::size_t block = 0;
    Record* next = nullptr;
    Record* end = nullptr;

    Record* take()
    {
        // Equal in two cases: both null, before the first take or after a reset, and when the
        // block is used up. The first take thus fetches block 0 and the 4097th block 1, allocating
        // only if no earlier load left one there.
        if (next == end) {
            if (block == blocks.size()) {
                blocks.push_back(new Record[BLOCK]);
            }
            next = blocks[block++];
            end = next + BLOCK;
        }
        return next++;
    }
    void reset()
    {
        // Keeps the blocks and hands the same records out again, old contents included. Pointers
        // from the previous load must be dropped, and whoever takes a record must set each field
        // that is read later.
        block = 0;
        next = end = nullptr;
    }
};
Pool<IniSection> sectionPool;
Pool<IniEntry> entryPool;
IniSection* firstSection = nullptr;

// The one bounded copy into a field.
void copy_field(char* field, const char* text, std::size_t n)
{
    // A text of exactly INI_TEXT_MAX bytes passes, so a field needs room for one byte more, the
    // terminator.
    if (n > INI_TEXT_MAX) {
        throw std::string("limit: a text longer than its field");
    }
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// The comment lines from `comment` to `commentEnd` into `field`, and none
// pending after.
void take_comment(char* field, const char*& comment, const char*& commentEnd)
{
    // The empty text must be written, since a reused record may still hold a comment from an
    // earlier load.
    if (comment == nullptr) {
        field[0] = '\0';
        return;
    }
    // The run is copied in one piece, so the field's limit applies to all its lines together: ";
    // a" and "; b" take 7 bytes with the LF between them.
    copy_field(field, comment, static_cast<std::size_t>(commentEnd - comment));
    comment = commentEnd = nullptr;
}

// Each line split as above, and copied into its record at once. A run of
// comment lines, joined by LF as they stand in the file, goes to the record
// below it; a record with none gets an empty comment.
template <bool COMMENTS>
void fields_load(const char* path)
{
    read_bytes(path);
    sectionPool.reset();
    entryPool.reset();
    firstSection = nullptr;
    IniSection* section = nullptr;
    const char* comment = nullptr;
    const char* commentEnd = nullptr;
    const char* end = buffer + length;
    for (const char* p = buffer; p < end;) {
        const char* eol = line_end(p, end);
        if (*p == ';' || *p == '#') {
            if (COMMENTS) {
                // The first line of a run fixes its start and later ones move only its end. Any
                // record in between takes the run, so the range holds nothing but comment lines. A
                // run with no record below it is dropped.
                comment = comment != nullptr ? comment : p;
                commentEnd = eol;
            }
        } else if (*p == '[') {
            const char* close = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(eol - p)));
            IniSection* s = sectionPool.take();
            copy_field(s->name, p + 1, static_cast<std::size_t>(close - p - 1));
            if (COMMENTS) {
                take_comment(s->comment, comment, commentEnd);
            }
            // The record may come from an earlier load, so its links and count are cleared before
            // entries are attached.
            s->firstEntry = s->lastEntry = nullptr;
            s->entryCount = 0;
            s->next = nullptr;
            (section != nullptr ? section->next : firstSection) = s;
            section = s;
        } else {
            if (section == nullptr) {
                throw std::string("limit: an entry before any section");
            }
            const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(eol - p)));
            IniEntry* e = entryPool.take();
            copy_field(e->key, p, static_cast<std::size_t>(equals - p));
            copy_field(e->value, equals + 1, static_cast<std::size_t>(eol - equals - 1));
            if (COMMENTS) {
                take_comment(e->comment, comment, commentEnd);
            }
            e->next = nullptr;
            (section->lastEntry != nullptr ? section->lastEntry->next : section->firstEntry) = e;
            // Keeping the tail lets the next entry be appended without walking the list, however
            // long the section is.
            section->lastEntry = e;
            section->entryCount++;
        }
        p = eol + 1;
    }
}

// COMMENTS must match the load's: without it the comment fields are not written, and so must not
// be read here.
template <bool COMMENTS>
std::string fields_lookup()
{
    std::size_t sections = 0, entries = 0, comments = 0;
    std::string value;
    for (const IniSection* s = firstSection; s != nullptr; s = s->next) {
        ++sections;
        // Counts records that have a comment, while `expected` counts comment lines. The two agree
        // when each run is a single line with a record below it.
        comments += COMMENTS && s->comment[0] != '\0' ? 1 : 0;
        int count = 0;
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            ++count;
            comments += COMMENTS && e->comment[0] != '\0' ? 1 : 0;
            if (std::strcmp(s->name, "Main") == 0 && std::strcmp(e->key, "PLC") == 0) {
                value = e->value;
            }
        }
        entries += static_cast<std::size_t>(count);
        // Checks the count kept during the load against the entries that the links really reach.
        if (count != s->entryCount) {
            return wrong("entry count");
        }
    }
    if (sections != expected.sections || entries != expected.entries || (COMMENTS && comments != expected.comments)) {
        return wrong("records");
    }
    return value;
}

// Does nothing, as the buffer, the lines and the pools stay for the next load. Callers call
// release without a null check, so the function has to exist.
void release() {}

} // namespace

void bench_limits_expect(const std::string& bytes)
{
    // Starts from zero for each file, so that nothing carries over from the one before.
    expected = Expected{bytes.size(), 0, 0, 0, 0};
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t eol = bytes.find('\n', start);
        eol = eol == std::string::npos ? bytes.size() : eol;
        expected.lines++;
        // The first byte alone decides the kind, by the same rule as split_load and fields_load.
        char first = bytes[start];
        (first == '[' ? expected.sections : first == ';' || first == '#' ? expected.comments : expected.entries)++;
        start = eol + 1;
    }
}

std::vector<Contender> bench_limits()
{
    // The names are what --once and --once-load match. The null save and end are tested for in
    // time_side_by_side, and `once` runs a limit's load and release only.
    return {{"read", read_load, read_lookup, nullptr, release, nullptr},
            {"memchr", memchr_load, memchr_lookup, nullptr, release, nullptr},
            {"split", split_load, split_lookup, nullptr, release, nullptr},
            {"fields", fields_load<true>, fields_lookup<true>, nullptr, release, nullptr},
            {"fields-nc", fields_load<false>, fields_lookup<false>, nullptr, release, nullptr}};
}
