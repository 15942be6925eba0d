// Classifying the lines of a file and handing its sections and entries to
// the store.
#include <cstdio>
#include <cstring>

#include "inifile/lines.h"
#include "inifile/reader.h"
#include "store/put.h"
#include "store/state.h"

void ini_strip_newline(char* line)
{
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
        line[length - 1] = '\0';
    }
}

// The comment lines above the next header or assignment, joined by LF.
struct IniCommentBlock {
    std::size_t length;
    char text[INI_COMMENT_SIZE];
};

// Appends one comment line; false when the block would no longer fit the
// store's comment field, where cutting it would lose part of it at the next
// save.
static bool ini_append_comment(IniCommentBlock* block, IniSpan line)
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

static IniSpan ini_take_comment(IniCommentBlock* block)
{
    IniSpan comment{block->text, block->length};
    block->length = 0;
    return comment;
}

// The last `c` of the line, searched from its end; null when there is none.
static char* ini_find_last(char* line, std::size_t length, char c)
{
    return static_cast<char*>(memrchr(line, c, length));
}

// The state of one parse.
struct IniParse {
    char sectionName[INI_FIELD_SIZE];
    std::size_t sectionLength;
    IniCommentBlock comment;
};

// Handles one line, its LF removed; false when it breaks a rule, or when the
// store could not take its record: a store that silently lacks a section or
// an entry of the file would lose it from the file at the next save.
static bool ini_parse_line(IniParse* parse, char* line, std::size_t length)
{
    switch (line[0]) {
    case '#':
    case ';':
        return ini_append_comment(&parse->comment, IniSpan{line, length});
    case '[': {
        char* close = ini_find_last(line, length, ']');
        if (close == nullptr) {
            return false;
        }
        parse->sectionLength = static_cast<std::size_t>(close - line - 1);
        ini_copy_span(parse->sectionName, IniSpan{line + 1, parse->sectionLength});
        // The buffer of the comment is reused at once: the store copies it.
        ini_put_section(IniSpan{parse->sectionName, parse->sectionLength}, ini_take_comment(&parse->comment));
        return ini_state.lastError == nullptr;
    }
    default: {
        char* equals = ini_find_last(line, length, '=');
        if (equals == nullptr || parse->sectionLength == 0) {
            return false;
        }
        std::size_t keyLength = static_cast<std::size_t>(equals - line);
        ini_put_entry(IniSpan{parse->sectionName, parse->sectionLength}, IniSpan{line, keyLength},
                      IniSpan{equals + 1, length - keyLength - 1}, ini_take_comment(&parse->comment));
        return ini_state.lastError == nullptr;
    }
    }
}

int ini_parse_file(const char* fileName)
{
    ini_state.lastError = nullptr;
    ini_state.errorLine = 0;
    // Binary mode: the line-end rules are the format's own, not the platform's.
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        ini_state.lastError = INI_ERROR_OPEN;
        return 0;
    }
    // Reads go straight into the reader's block, not through a stdio buffer.
    std::setvbuf(file, nullptr, _IONBF, 0);

    IniLineReader reader;
    ini_begin_lines(&reader, file);
    char line[INI_FIELD_SIZE];
    IniParse parse;
    parse.sectionName[0] = '\0';
    parse.sectionLength = 0;
    parse.comment.length = 0;

    const char* failure = nullptr;
    int lineNumber = 0;
    for (;;) {
        std::size_t length = 0;
        IniLineStatus status = ini_read_line(&reader, line, &length);
        if (status == INI_LINE_NONE) {
            break;
        }
        if (status == INI_LINE_READ_ERROR) {
            // The file failed, not one of its lines.
            failure = INI_ERROR_OPEN;
            lineNumber = 0;
            break;
        }
        ++lineNumber;
        if (status != INI_LINE_READ) {
            failure = INI_ERROR_PARSE;
            break;
        }
        ini_strip_newline(line);
        if (length > 0 && line[length - 1] == '\0') {
            --length; // its LF was removed
        }
        if (!ini_parse_line(&parse, line, length)) {
            failure = ini_state.lastError != nullptr ? ini_state.lastError : INI_ERROR_PARSE;
            break;
        }
    }
    std::fclose(file);
    if (failure != nullptr) {
        ini_state.lastError = failure;
        ini_state.errorLine = lineNumber;
        return 0;
    }
    ini_put_closing_comment(ini_take_comment(&parse.comment));
    return 1;
}
