// The add operations as the reader calls them: with the lengths it already
// knows. The public operations measure their texts and call these.
#ifndef INIFILE_STORE_PUT_H
#define INIFILE_STORE_PUT_H

#include "store/text.h"

// As ini_add_section and ini_add_entry, for texts that fit their fields
// (names, keys and values within INI_TEXT_MAX, comments by ini_comment_fits).
void ini_put_section(IniSpan name, IniSpan comment);
void ini_put_entry(IniSpan section, IniSpan key, IniSpan value, IniSpan comment);

// As ini_set_closing_comment, for a comment that fits.
void ini_put_closing_comment(IniSpan comment);

#endif
