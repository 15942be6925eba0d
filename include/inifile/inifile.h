/*
 * inifile: read, query and write configuration files in the INI text format.
 *
 * The library keeps one configuration store per process: an ordered list of
 * sections, each holding an ordered list of key/value entries, each section
 * and entry carrying the comment lines that stood above it in the file.
 * `ini_load` fills the store from a file, `ini_get_value` looks a value up,
 * `ini_last_error` tells what went wrong, `ini_close_and_save` writes the
 * store back to the file it came from and releases it.
 *
 * This header is the manual: every promise the library makes is stated here.
 *
 * Threads: the store and the last error are process-wide and unlocked. Call
 * the library from one thread, one operation at a time.
 *
 * Text: every text is a NUL-terminated byte string, copied byte for byte; no
 * character set is assumed and nothing is trimmed. Names and keys are equal
 * only when equal byte for byte (letter case and blanks count). No text
 * argument may be a null pointer.
 *
 * Results: the operations that can fail return 1 for success and 0 for
 * failure; the reason is left in the last error (see `ini_last_error`).
 *
 * File format, as read by `ini_load` and written by `ini_write_file`:
 *   - A line is at most INI_TEXT_MAX - 1 (253) characters, its line end not
 *     counted. Line ends are LF or CR LF; a CR not followed by LF is an
 *     ordinary character. A byte 0x1A ends the input. A NUL byte is an error.
 *   - A line beginning with "#" or ";" is a comment line. The comment lines
 *     above a header or an assignment are its comment (lines joined by LF,
 *     markers kept, at most INI_TEXT_MAX characters in all); those below the
 *     last header or assignment are the store's closing comment.
 *   - A line beginning with "[" is a header: the section name runs to the
 *     last "]" of the line; text after it is ignored.
 *   - Any other line is an assignment, split at its last "=": the key is all
 *     before it, the value all after it, blanks included. An assignment needs
 *     a current section with a non-empty name. An empty line is an error.
 *   - A repeated header makes its section current again and replaces its
 *     comment; a repeated key in a section replaces the value and comment.
 *   - The writer writes every section once in the order of its first header,
 *     each as its comment, "[name]", then per entry its comment and
 *     "key=value"; then the closing comment. Every line ends in CR LF and no
 *     line is empty, so every store read from a file is written in a form
 *     that loads again to the same store. Texts added through the store
 *     operations are written as they are: one that breaks a rule above (a
 *     line grown past 253 characters, a value holding "=", an LF in a name,
 *     key or value) gives a file that loads differently or not at all.
 */
#ifndef INIFILE_INIFILE_H
#define INIFILE_INIFILE_H

/* Only the entry points are exported from a shared build of the library. */
#if defined(_WIN32) && defined(INIFILE_SHARED)
#  if defined(INIFILE_BUILDING)
#    define INI_API __declspec(dllexport)
#  else
#    define INI_API __declspec(dllimport)
#  endif
#elif defined(INIFILE_BUILDING) && (defined(__GNUC__) || defined(__clang__))
#  define INI_API __attribute__((visibility("default")))
#else
#  define INI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of every text field, its NUL included. */
#define INI_FIELD_SIZE 255
/* Characters that a text field holds: one byte goes to the NUL. */
#define INI_TEXT_MAX (INI_FIELD_SIZE - 1)

/* The records below are the library's own: read them freely, and change
 * them only through the store operations (a name or key changed in place is
 * no longer found). */

/* One key with its value. `comment` is empty or holds the comment lines
 * above the assignment, joined by LF. Lives until the store is released. */
typedef struct IniEntry {
    char comment[INI_FIELD_SIZE];
    char key[INI_FIELD_SIZE];
    char value[INI_FIELD_SIZE];
    struct IniEntry* next; /* next entry of the same section, or null */
} IniEntry;

/* One section with its entries in the order of their first assignment. */
typedef struct IniSection {
    IniEntry* firstEntry; /* null when the section has no entry */
    IniEntry* lastEntry;  /* null when the section has no entry */
    int entryCount;       /* number of entries reachable from firstEntry */
    char comment[INI_FIELD_SIZE];
    char name[INI_FIELD_SIZE];
    struct IniSection* next; /* next section in store order, or null */
} IniSection;

/* The root of the store: its sections in the order of their first header. */
typedef struct IniStore {
    int sectionCount;                    /* number of sections reachable from firstSection */
    IniSection* firstSection;            /* null when the store holds no section */
    IniSection* lastSection;             /* null when the store holds no section */
    char closingComment[INI_FIELD_SIZE]; /* comment lines after the last line
                                            that was not a comment; empty if none */
} IniStore;

/* The four texts that the last error can point at. Compare by pointer or by
 * text; they live for the whole run. */
INI_API extern const char INI_ERROR_NO_MEMORY[]; /* "cannot malloc memory !" */
INI_API extern const char INI_ERROR_OPEN[];      /* "open file error" */
INI_API extern const char INI_ERROR_PARSE[];     /* "parse ini error" */
INI_API extern const char INI_ERROR_LOAD[];      /* "initial parse file error" */

/* ---- Loading and querying ---------------------------------------------- */

/* Starts a new, empty store (releasing the current one, if any), remembers
 * `fileName` for `ini_save`, and reads the file into the store.
 * Returns 1 when the whole file was read, with the last error null.
 * Returns 0 with INI_ERROR_NO_MEMORY when no store could be made (no name is
 * remembered then). Returns 0 with INI_ERROR_LOAD for every other failure:
 * the file cannot be opened or read, a line breaks a rule of the format, a
 * record could not be allocated, or the name is longer than INI_TEXT_MAX
 * characters (then the name remembered is empty, so that no save can go to
 * a cut name). The sections and entries of the lines before the failing line
 * stay in the store. The file is never written. */
INI_API int ini_load(const char* fileName);

/* The value of `key` in the section named `section`. Never null: an absent
 * section or key, or no store at all, gives an empty text, as does an empty
 * value. The text is the library's: it shows later replacements of the value
 * and is valid until the store is released. Leaves the last error alone. */
INI_API const char* ini_get_value(const char* section, const char* key);

/* The message of the last recorded error, or null when there is none.
 * Reading it does not clear it. */
INI_API const char* ini_last_error(void);

/* The number of the line at which the last `ini_load` failed, counting from
 * 1 (a line ends at its LF or CR LF); 0 when the last load did not fail at a
 * line: it succeeded, no store could be made, or the file could not be
 * opened or read. Set by every load; nothing else changes it. */
INI_API int ini_last_error_line(void);

/* The current store, to walk its sections and entries in order; null when
 * there is none (before the first load, after a close, or when making it
 * failed). Valid until the store is released. */
INI_API const IniStore* ini_get_store(void);

/* ---- Store operations ------------------------------------------------- */

/* Makes a new, empty store the current one, releasing the records of the
 * current store first. On a failed allocation no store is current and the
 * last error is INI_ERROR_NO_MEMORY; otherwise the last error is untouched. */
INI_API void ini_create_store(void);

/* The section named `name`, or null (also when there is no store). */
INI_API IniSection* ini_find_section(const char* name);

/* The entry of `section` whose key is `key`, or null; `section` may be null. */
INI_API IniEntry* ini_find_entry(const IniSection* section, const char* key);

/* Comment rule, for every comment handed to the store: an empty comment is
 * stored empty; one that begins with "#" or ";" is stored as it is; any other
 * gets "#" in front, so that it reads back as a comment.
 *
 * Length rule, for every add: a name, key or value longer than INI_TEXT_MAX
 * characters, or a comment longer than that once stored, does not fit its
 * field and is refused: the call then changes nothing, not even the last
 * error (`ini_find_section` and `ini_find_entry` show what is stored).
 * With no current store an add does nothing at all. */

/* Adds a section at the end of the store, or, when one of that name exists,
 * replaces its comment and leaves it in its place with all its entries.
 * Sets the last error to null, or to INI_ERROR_NO_MEMORY when a new section
 * cannot be allocated (the store is then unchanged). */
INI_API void ini_add_section(const char* name, const char* comment);

/* Adds `key` with `value` at the end of `section`, or, when the key exists
 * there, replaces its value and comment in place. A missing section is first
 * added as `ini_add_section(section, "")` does, which sets the last error to
 * null; adding into an existing section leaves the last error as it was.
 * A failed allocation sets INI_ERROR_NO_MEMORY and links nothing. */
INI_API void ini_add_entry(const char* section, const char* key, const char* value, const char* comment);

/* Sets the comment written after the last section ("" removes it), by the
 * comment and length rules above. Leaves the last error alone. */
INI_API void ini_set_closing_comment(const char* comment);

/* ---- Saving and closing ----------------------------------------------- */

/* Writes the whole store to `fileName` in the format above, without changing
 * the store. An existing regular file is replaced only once the new content
 * is complete and synced (through a temporary file beside it that is then
 * renamed over it, keeping its permission bits; a symbolic link is followed
 * and stays). Returns 1 on success, with the last error null. Returns 0 with
 * INI_ERROR_OPEN when the file cannot be opened for writing or any write,
 * flush, sync or close fails; the old file is then as it was. With no
 * current store it writes nothing and returns 0, the last error untouched. */
INI_API int ini_write_file(const char* fileName);

/* `ini_write_file` to the name remembered by the last `ini_load`. */
INI_API int ini_save(void);

/* Saves as `ini_save` does when `saveFlag` is exactly 1 (any other value
 * saves nothing), then releases the store: every record is freed and no
 * store is current. Returns 0 in every case; a failed save shows only in
 * the last error. Pointers into the store are invalid afterwards. Closing
 * when no store is current does nothing harmful. */
INI_API int ini_close(int saveFlag);

/* `ini_close(1)`. */
INI_API int ini_close_and_save(void);

#ifdef __cplusplus
}
#endif

#endif /* INIFILE_INIFILE_H */
