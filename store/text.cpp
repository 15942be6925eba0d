#include "store/text.h"

#include <cstring>

#include <inifile/inifile.h>

bool ini_copy_text(char* field, std::size_t size, const char* text)
{
    std::size_t length = strnlen(text, size);
    bool fits = length < size;
    if (!fits) {
        length = size - 1;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
    return fits;
}

bool ini_text_fits(const char* text) { return strnlen(text, INI_FIELD_SIZE) < INI_FIELD_SIZE; }

// A comment read from a file already begins with its marker; giving it one
// more would make it grow by a "#" on every load and save.
static bool ini_is_marked(const char* comment) { return comment[0] == '#' || comment[0] == ';'; }

bool ini_comment_fits(const char* comment)
{
    std::size_t room = (comment[0] == '\0' || ini_is_marked(comment)) ? INI_FIELD_SIZE : INI_FIELD_SIZE - 1;
    return strnlen(comment, room) < room;
}

void ini_store_comment(char* field, const char* comment)
{
    if (comment[0] == '\0' || ini_is_marked(comment)) {
        ini_copy_text(field, INI_FIELD_SIZE, comment);
        return;
    }
    field[0] = '#';
    ini_copy_text(field + 1, INI_FIELD_SIZE - 1, comment);
}
