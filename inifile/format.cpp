// SPDX-License-Identifier: MIT
#include "inifile/format.h"

#include <cstring>

#include "inifile/rules.h"
#include "platform/platform.h"
#include "store/text.h"

namespace {

// The file's line end, whatever the platform's own.
const char INI_LINE_END[] = "\r\n";
const std::size_t INI_LINE_END_SIZE = sizeof INI_LINE_END - 1;

// Counts what would be written.
struct IniCounter {
    std::size_t length = 0;
    void put(const char*, std::size_t size) { length += size; }
};

// Gathers the bytes in a block and writes them to a file a block at a time.
struct IniFileSink {
    int fd;
    int error = 0; // from the first write that failed
    std::size_t used = 0;
    char block[INI_WRITE_BLOCK];

    void flush()
    {
        if (error == 0) {
            error = ini_file_write(fd, block, used);
        }
        used = 0;
    }

    void put(const char* bytes, std::size_t size)
    {
        while (size > 0) {
            if (used == sizeof block) {
                flush();
            }
            std::size_t part = size < sizeof block - used ? size : sizeof block - used;
            std::memcpy(block + used, bytes, part);
            used += part;
            bytes += part;
            size -= part;
        }
    }
};

// Fills a caller's buffer, as far as it goes.
struct IniBufferSink {
    char* out;
    std::size_t room;
    void put(const char* bytes, std::size_t size)
    {
        std::size_t part = size < room ? size : room;
        std::memcpy(out, bytes, part);
        out += part;
        room -= part;
    }
};

// Writes a comment as its lines, each LF as a line end.
template <typename Sink>
void ini_put_comment(Sink& sink, IniSpan comment)
{
    const char* text = comment.text;
    std::size_t length = comment.length;
    if (length == 0) {
        return;
    }
    for (;;) {
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', length));
        std::size_t line = lf != nullptr ? static_cast<std::size_t>(lf - text) : length;
        sink.put(text, line);
        sink.put(INI_LINE_END, INI_LINE_END_SIZE);
        if (lf == nullptr) {
            return;
        }
        text = lf + 1;
        length -= line + 1;
    }
}

// Writes the store through the sink, and checks each text on the way when
// `measure` is given; stops at the first text that breaks the rule.
template <typename Sink>
void ini_emit(const IniStore* store, Sink& sink, IniMeasure* measure)
{
    auto refused = [measure](int reason, const IniSection* section, const IniEntry* entry) {
        if (measure != nullptr && reason != 0) {
            *measure = IniMeasure{0, reason, section, entry};
            return true;
        }
        return false;
    };
    for (const IniSection* section = store->firstSection; section != nullptr; section = section->next) {
        IniSpan comment = ini_span(section->comment);
        IniSpan name = ini_span(section->name);
        if (measure != nullptr && (refused(ini_rule_comment(comment), section, nullptr) ||
                                   refused(ini_rule_section(name), section, nullptr))) {
            return;
        }
        ini_put_comment(sink, comment);
        sink.put("[", 1);
        sink.put(name.text, name.length);
        sink.put("]", 1);
        sink.put(INI_LINE_END, INI_LINE_END_SIZE);
        for (const IniEntry* entry = section->firstEntry; entry != nullptr; entry = entry->next) {
            IniSpan entryComment = ini_span(entry->comment);
            IniSpan key = ini_span(entry->key);
            IniSpan value = ini_span(entry->value);
            if (measure != nullptr && (refused(name.length == 0 ? INI_REASON_EMPTY_SECTION_NAME : 0, section, entry) ||
                                       refused(ini_rule_comment(entryComment), section, entry) ||
                                       refused(ini_rule_entry(key, value), section, entry))) {
                return;
            }
            ini_put_comment(sink, entryComment);
            sink.put(key.text, key.length);
            sink.put("=", 1);
            sink.put(value.text, value.length);
            sink.put(INI_LINE_END, INI_LINE_END_SIZE);
        }
    }
    IniSpan closing = ini_span(store->closingComment);
    if (refused(ini_rule_comment(closing), nullptr, nullptr)) {
        return;
    }
    ini_put_comment(sink, closing);
}

} // namespace

IniMeasure ini_measure_store(const IniStore* store)
{
    IniCounter counter;
    IniMeasure measure{0, 0, nullptr, nullptr};
    ini_emit(store, counter, &measure);
    if (measure.reason == 0) {
        measure.length = counter.length;
    }
    return measure;
}

int ini_format_to_file(const IniStore* store, int fd)
{
    IniFileSink sink;
    sink.fd = fd;
    ini_emit(store, sink, nullptr);
    sink.flush();
    return sink.error;
}

void ini_format_to_buffer(const IniStore* store, char* buffer,
                          std::size_t size) // NOLINT(readability-non-const-parameter): written through the sink
{
    IniBufferSink sink{buffer, size};
    ini_emit(store, sink, nullptr);
}
