// SPDX-License-Identifier: MIT
// Classifying the lines of a file and handing its sections and entries to
// the store.
#include <climits>
#include <cstring>

#include "inifile/reader.h"
#include "inifile/split.h"
#include "platform/platform.h"
#include "store/store.h"

bool ini_append_comment(IniCommentBlock* block, IniSpan line)
{
    std::size_t joint = block->length > 0 ? 1 : 0;
    if (block->length + joint + line.length > INI_TEXT_MAX) {
        return false;
    }
    if (joint != 0) {
        block->text[block->length++] = '\n';
    }
    std::memcpy(block->text + block->length, line.text, line.length);
    block->length += line.length;
    block->text[block->length] = '\0';
    return true;
}

IniSpan ini_take_comment(IniCommentBlock* block)
{
    IniSpan comment{block->text, block->length};
    block->length = 0;
    return comment;
}

namespace {

// The state of one parse: the section that the last header added or found,
// and the comment block gathered since the last header or assignment.
struct IniParse {
    IniStoreRecord* store;
    IniSection* section;
    IniCommentBlock comment;
};

// Handles one line; 0, or the INI_REASON_ of the rule it breaks. A record
// the store could not take fails the line too: a store that silently lacks
// a section or an entry of the file would lose it from the file at the
// next save.
int ini_parse_line(IniParse* parse, IniSpan line)
{
    IniLine parts;
    if (int broken = ini_split_line(line, 0, &parts)) {
        return broken;
    }
    switch (parts.kind) {
    case INI_KIND_COMMENT:
        return ini_append_comment(&parse->comment, line) ? 0 : INI_REASON_COMMENT_TOO_LONG;
    case INI_KIND_HEADER:
        parse->section = ini_put_section(parse->store, parts.name, ini_take_comment(&parse->comment));
        return parse->section != nullptr ? 0 : INI_REASON_NO_MEMORY;
    default: {
        if (parse->section == nullptr || parse->section->name[0] == '\0') {
            return INI_REASON_NO_SECTION;
        }
        IniSpan comment = ini_take_comment(&parse->comment);
        IniEntry* entry = ini_put_entry(parse->store, parse->section, parts.name, parts.value, &comment);
        return entry != nullptr ? 0 : INI_REASON_NO_MEMORY;
    }
    }
}

} // namespace

IniParseResult ini_line_failed(int reason, long long lineNumber)
{
    int at = lineNumber > INT_MAX ? INT_MAX : static_cast<int>(lineNumber);
    const char* message = reason == INI_REASON_NO_MEMORY ? INI_ERROR_NO_MEMORY : INI_ERROR_PARSE;
    return {message, reason, 0, at, true};
}

IniParseResult ini_parse_lines(IniStoreRecord* store, IniLineReader* reader)
{
    IniParse parse;
    parse.store = store;
    parse.section = nullptr;
    parse.comment.length = 0;
    parse.comment.text[0] = '\0';

    long long lines = 0;
    IniParseResult result =
        ini_each_line(reader, &lines, [&parse](IniSpan line) { return ini_parse_line(&parse, line); });
    if (result.message != nullptr) {
        return result;
    }
    ini_store_comment(store->store.closingComment, ini_take_comment(&parse.comment));
    return {nullptr, INI_REASON_NONE, 0, 0, true};
}

IniParseResult ini_parse_path(IniStoreRecord* store, const char* fileName)
{
    int fd = -1;
    IniSystemResult opened = ini_file_open_read(fileName, &fd);
    if (opened.reason != INI_REASON_NONE) {
        return {INI_ERROR_OPEN, opened.reason, opened.systemError, 0, false};
    }
    // The reader is large for a stack; it lives for this one parse.
    IniLineReader reader;
    ini_lines_from_file(&reader, fd);
    IniParseResult result = ini_parse_lines(store, &reader);
    ini_file_close(fd);
    return result;
}
