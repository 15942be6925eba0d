// Filling the store's fixed text fields.
#ifndef INIFILE_STORE_TEXT_H
#define INIFILE_STORE_TEXT_H

#include <cstddef>

// Copies `text` into `field` of `size` bytes. Always terminates and never
// writes past the field; returns false when the text did not fit, and then
// the field holds its first size - 1 bytes.
bool ini_copy_text(char* field, std::size_t size, const char* text);

// Whether `text` fits a field of INI_FIELD_SIZE bytes.
bool ini_text_fits(const char* text);

// Whether `comment` fits a field once stored by the comment rule.
bool ini_comment_fits(const char* comment);

// Stores `comment` into a comment field by the comment rule: empty stays
// empty, a text that begins with a comment marker is kept as it is, any other
// gets "#" in front. The caller has checked `ini_comment_fits`.
void ini_store_comment(char* field, const char* comment);

#endif
