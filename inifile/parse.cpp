// Classifying the lines of a file and handing its sections and entries to
// the store.
#include <cstdio>
#include <cstring>

#include "inifile/lines.h"
#include "inifile/reader.h"
#include "store/state.h"
#include "store/text.h"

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
static bool ini_append_comment(IniCommentBlock* block, const char* line)
{
    std::size_t lineLength = std::strlen(line);
    std::size_t joint = block->length > 0 ? 1 : 0;
    if (block->length + joint + lineLength > INI_TEXT_MAX) {
        return false;
    }
    if (joint) {
        block->text[block->length++] = '\n';
    }
    std::memcpy(block->text + block->length, line, lineLength + 1);
    block->length += lineLength;
    return true;
}

static void ini_clear_comment(IniCommentBlock* block)
{
    block->length = 0;
    block->text[0] = '\0';
}

// Handles one line, its LF removed; false when it breaks a rule, or when the
// store could not take its record: a store that silently lacks a section or
// an entry of the file would lose it from the file at the next save.
static bool ini_parse_line(char* line, char* sectionName, IniCommentBlock* comment)
{
    switch (line[0]) {
    case '#':
    case ';':
        return ini_append_comment(comment, line);
    case '[': {
        char* close = std::strrchr(line, ']');
        if (close == nullptr) {
            return false;
        }
        *close = '\0';
        ini_copy_text(sectionName, INI_FIELD_SIZE, line + 1);
        ini_add_section(sectionName, comment->text);
        ini_clear_comment(comment);
        return ini_state.lastError == nullptr;
    }
    default: {
        char* equals = std::strrchr(line, '=');
        if (equals == nullptr || sectionName[0] == '\0') {
            return false;
        }
        *equals = '\0';
        ini_add_entry(sectionName, line, equals + 1, comment->text);
        ini_clear_comment(comment);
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
    char sectionName[INI_FIELD_SIZE] = "";
    IniCommentBlock comment;
    ini_clear_comment(&comment);

    const char* failure = nullptr;
    int lineNumber = 0;
    for (;;) {
        IniLineStatus status = ini_read_line(&reader, line);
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
        if (!ini_parse_line(line, sectionName, &comment)) {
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
    ini_set_closing_comment(comment.text);
    return 1;
}
