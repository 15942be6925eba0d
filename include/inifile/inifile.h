/* SPDX-License-Identifier: MIT */
/*
 * inifile: read, query and write configuration files in the INI text format.
 *
 * This header is the manual: every promise the library makes is stated
 * here, once, in this order: this overview, the calling sequence, the
 * conventions that hold for every call, the format and its round trip,
 * then the calls by what they do (options, stores, loading, querying,
 * changing, saving, the last error) and last the default store.
 *
 * ==== Overview ==========================================================
 *
 * A store is an ordered list of sections, each holding an ordered list of
 * key/value entries, each section and entry carrying the comment lines that
 * stood above it in the file. A program may own any number of stores
 * (`ini_store_new`, the `ini_store_` calls), or use the one default store of
 * the process through the calls without `store` in their name. The default
 * store is an ordinary store behind those calls: what is said of a store
 * holds for it too. A program that wants no store reads a file as a stream
 * of events with a scan (`ini_scan_file`, `ini_scan_buffer`).
 *
 * ==== Calling sequence ==================================================
 *
 *     IniStore* store = ini_store_new();
 *     if (!ini_store_load(store, "app.ini")) ...       (the last error says why)
 *     long port = ini_store_get_long(store, "server", "port", 80);
 *     if (!ini_store_set_value(store, "server", "port", "8080")) ...
 *     if (!ini_store_save(store)) ...                  (back to "app.ini")
 *     ini_store_free(store);
 *
 * or on the default store: `ini_load`, `ini_get_value`, `ini_set_value`,
 * `ini_last_error`, `ini_close_and_save`. A file in the dialect that other
 * libraries read is loaded with options (`ini_store_load_with`, or a load
 * request for `ini_store_load_from`), and a save then changes only the lines
 * of what changed.
 *
 * ==== Conventions =======================================================
 *
 * Results: a call that can fail returns 1 for success and 0 for failure
 * (`ini_store_remove_value` returns a count, or -1; `ini_store_add_block` a
 * section, or null; `ini_store_format` a length), and the reason is left in
 * the store's last error, as the table below says. A call that looks
 * something up returns 0, null or "" for what is absent, as its own comment
 * says.
 *
 * Null store: every call given a null store changes nothing, records no
 * error and gives its empty answer: 0, null or "" (`ini_store_value` ""),
 * the fallback of a typed read, no-op for `ini_store_free`.
 *
 * Null texts: no call dereferences a null text. A read given one gives its
 * empty answer, as for an absent key, and a removal finds nothing to remove
 * (0, the last error left alone); a load, add, set, write, save, scan or
 * listing of layers given one is refused with INI_REASON_NULL_TEXT (the
 * process-wide adds, which report nothing, leave even the last error).
 *
 * Texts that point into the store: any text argument may be a text the
 * store itself holds (a value from `ini_store_value`, a section's name):
 * every call copies what it needs before it frees or overwrites a record.
 *
 * Threads: a store is used by one thread at a time; different stores may be
 * used from different threads at the same time, without any lock. The
 * default store and its calls count as one store. `ini_reason_text`,
 * `ini_version` and the scans may be called from any thread at any time.
 *
 * Text: every text is a NUL-terminated byte string (but for a scan's event,
 * whose texts have lengths), copied byte for byte; no character set is
 * assumed and nothing is trimmed (but as INI_READ_TRIM says). Names and
 * keys are equal only when equal byte for byte (letter case and blanks
 * count; see INI_READ_ANY_CASE). File names are handed to the system as
 * they are; on Windows they are UTF-8, turned into the system's UTF-16 for
 * its wide calls, so that any name works whatever the code page (a name
 * that is no UTF-8 cannot be opened).
 *
 * The last error of a store is one record: a message (an INI_ERROR_ text,
 * or null), a reason (an INI_REASON_ code), a line, a system error number,
 * and the section, key and file it concerns; the `ini_store_last_error`
 * calls read it. Reading it does not clear it. "None" below is the message
 * null, the reason 0, the system error 0 and the section, key and file "";
 * "the reason" keeps the message as it was, sets the reason, and sets the
 * section and key where the row says (else ""), the system error 0. The
 * line changes only where a row says.
 *
 *   Call                             Succeeds            Fails or is refused
 *   -------------------------------  ------------------  ---------------------------------
 *   a read: a lookup, typed read,    untouched           untouched
 *   walk, listing of layers or
 *   origins, the last error itself,
 *   `ini_version`, a scan
 *
 *   a load: the `ini_store_load`     none, line 0        INI_ERROR_LOAD, the reason, the
 *   calls, `ini_store_load_layers`                       line, the system error (and
 *                                                        the file of a layer)
 *
 *   `ini_store_new`                  none                -
 *
 *   `ini_store_add_section`,         none                the reason; a failed allocation:
 *   `ini_store_add_block`                                INI_ERROR_NO_MEMORY
 *
 *   `ini_store_add_entry`            none where it adds  as `ini_store_add_section`; the
 *                                    the section, else   section and key too for
 *                                    untouched           INI_REASON_SEVERAL_VALUES,
 *                                                        _PARTIAL_STORE, _SEVERAL_SECTIONS
 *
 *   `ini_store_set_closing_comment`  untouched           the reason
 *
 *   a set: `ini_store_set_value`,    untouched           the reason, the section and the
 *   `ini_store_add_value`,                               key; a failed allocation:
 *   `ini_store_replace_values`,                          INI_ERROR_NO_MEMORY
 *   `ini_store_add_bare_key`,
 *   `ini_store_reset_value`, the
 *   block sets
 *
 *   a removal: the                   untouched           absent: untouched; refused: the
 *   `ini_store_remove_` calls                            reason, the section and the key
 *
 *   an add of layers                 untouched           the reason; a failed allocation:
 *   (`ini_store_add_layer`, ...),                        INI_ERROR_NO_MEMORY
 *   `ini_store_set_write_layer`
 *
 *   `ini_store_write_file`,          none (the line      INI_ERROR_OPEN, the reason, the
 *   `ini_store_save`                 kept)               system error; by the round-trip
 *                                                        rule also the section and key
 *
 *   `ini_store_format`               untouched           as a write, the message kept
 *
 * In a store of layers a change or a choice of write layer that takes
 * rebuilds the view as a load does (none, line 0); the layers section says
 * what a refusal as shadowed sets.
 *
 * ==== Format and round trip =============================================
 *
 * The strict format, as read by the loads without options and written by
 * the writes:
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
 *     line is empty.
 * The options below read the dialect that other libraries read, and a store
 * read with them is written back in its file's own layout.
 *
 * Round trip: a write that returns 1 produced a file that loads to exactly
 * the store written. Before it touches any file, a write checks every text
 * against the rules of the format and refuses the whole store (returning 0,
 * creating and changing nothing) when one would read back differently:
 *   - a name, key, value or comment that holds an LF (a comment's LF is
 *     allowed between its lines) or the byte 0x1A (INI_REASON_LINE_END_IN_TEXT,
 *     INI_REASON_END_OF_TEXT);
 *   - a value that holds "=", which the reader would split at
 *     (INI_REASON_VALUE_EQUALS);
 *   - a key that begins with "#", ";" or "[" (INI_REASON_KEY_MARKER);
 *   - a comment line, after the first, that is empty or lacks its marker
 *     (INI_REASON_COMMENT_MARKER);
 *   - an entry in a section with an empty name (INI_REASON_EMPTY_SECTION_NAME);
 *   - a header, assignment or comment line longer than 253 characters
 *     (INI_REASON_LINE_TOO_LONG).
 * The reason names the rule, and `ini_store_last_error_section` and
 * `ini_store_last_error_key` the record. With options the rule holds as the
 * options read (see "What a store read with options is written back as").
 * The adds still accept such texts (a program that never saves loses
 * nothing); the sets refuse them.
 */
#ifndef INIFILE_INIFILE_H
#define INIFILE_INIFILE_H

#include <stddef.h>

/* Only the entry points are exported from a shared build of the library. */
#if defined(_WIN32) && defined(INIFILE_SHARED)
#  if defined(INIFILE_BUILDING)
#    define INIFILE_API __declspec(dllexport)
#  else
#    define INIFILE_API __declspec(dllimport)
#  endif
#elif defined(INIFILE_BUILDING) && (defined(__GNUC__) || defined(__clang__))
#  define INIFILE_API __attribute__((visibility("default")))
#else
#  define INIFILE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header; `ini_version` gives that of the library. */
#define INIFILE_VERSION_MAJOR 1
#define INIFILE_VERSION_MINOR 2
#define INIFILE_VERSION_PATCH 0
#define INIFILE_VERSION "1.2.0"

/* The library's version, as INIFILE_VERSION; lives for the whole run. */
INIFILE_API const char* ini_version(void);

/* Bytes of every text field, its NUL included. */
#define INI_FIELD_SIZE 255
/* Characters that a text field holds: one byte goes to the NUL. */
#define INI_TEXT_MAX (INI_FIELD_SIZE - 1)

/* ==== Options =========================================================== */

/* Options of a load, for the common dialect of INI files that other
 * libraries read; 0 is the strict format. A store remembers the options it
 * was loaded with, and its later adds, sets, finds and writes follow them.
 * Whatever the options, a line longer than 253 characters (but with
 * INI_READ_LONG_TEXTS), a NUL byte, a line that is no comment, header or
 * assignment, and a header without "]" fail with their reason and line. A
 * store read with options keeps the file's bytes, up to 0xFFFFFFFF of them:
 * a larger file or buffer fails with INI_REASON_FILE_TOO_LARGE, a buffer
 * before any of it is read, a file once that much is read (the strict
 * format reads files of any size).
 *
 * Repeats, in a store read with any option: every header and every
 * assignment is kept where it stands. The store holds one section per name
 * (but with INI_READ_SECTION_BLOCKS), in the order of its first header and
 * with that header's comment, and in it every assignment of that name in
 * file order, each its own entry (a walker sees both "Environment=" lines
 * of a unit). A lookup (`ini_store_value`, the typed reads,
 * `ini_find_entry`) gives a key's last assignment. A set or an add
 * (`ini_store_set_value`, `ini_store_add_entry`) of a key that has several
 * assignments is refused with INI_REASON_SEVERAL_VALUES
 * (`ini_store_add_value` adds one more, `ini_store_replace_values` leaves
 * one, `ini_store_remove_entry` removes them all, `ini_store_remove_value`
 * those of one value); a removal of the last global key
 * (INI_READ_GLOBAL_KEYS) also removes the section named "", which has no
 * header to stand in.
 *
 * What a store read with options is written back as: a file loaded with
 * options and saved without a change is written back byte for byte. A
 * change touches only its own lines: a value set is rewritten in its line's
 * layout (indent, key, blanks around "=", what follows the value); an entry
 * added goes after the last entry of its section's last block, in the
 * layout of the entry before it there (indent, blanks around its "=" or ":"
 * and which of the two; for a section without one, of the file's last
 * assignment; "key=value" in a file without one); an added value goes
 * right after its key's last assignment; a new section goes last, its
 * header in the form of the file's last header (its indent, no deeper than
 * the assignment before it, and with INI_READ_TRIM the blanks within its
 * brackets; "[name]" in a file without one); a removal takes the record's
 * own lines and the comment and blank lines above it (for a section, above
 * each of its headers); a comment replaced is written as its lines. Lines
 * written anew end as the file's first line ended (LF or CR LF; LF for a
 * file without one). Each header and each assignment is written under the
 * header it stood under. Where a change would make a line read as the
 * continuation of the value before it (INI_READ_CONTINUATION), the new line
 * is indented as deep as the header after it, and a header that a removal
 * leaves after a shallower assignment is written anew, unindented. An
 * assignment that an edit would leave after a shallower value (a deeper
 * line after a key alone that takes a value or is removed) is no line of
 * the edit's: the write is refused with INI_REASON_WOULD_CONTINUE
 * (INI_REASON_EDGE_BLANK without INI_READ_INDENTED and INI_READ_TRIM, where
 * those blanks are its key's), with that line's section and key. The
 * round-trip rule holds as the options read: with
 * INI_READ_FIRST_EQUALS a key may not hold "=" and a value may; with
 * INI_READ_TRIM or INI_READ_INDENTED a name, key or value may not begin (and
 * with INI_READ_TRIM not end, nor end its first line) with a blank
 * (INI_REASON_EDGE_BLANK); with INI_READ_CONTINUATION a value may hold LF,
 * written as continuation lines deeper than their entry's line; with
 * INI_READ_GLOBAL_KEYS the section with an empty name may hold entries when
 * it stands first. */
#define INI_READ_BLANK_LINES 0x001u     /* empty lines and lines of blanks, kept with the next comment block */
#define INI_READ_INDENTED 0x002u        /* blanks (spaces, tabs) before a comment, header or assignment */
#define INI_READ_TRIM 0x004u            /* blanks around a name, key and value are not part of them */
#define INI_READ_FIRST_EQUALS 0x008u    /* an assignment is split at its first "=" */
#define INI_READ_LONG_COMMENTS 0x010u   /* a comment block longer than a field is kept whole */
#define INI_READ_BOM 0x020u             /* a UTF-8 byte order mark at the start is skipped and kept */
#define INI_READ_GLOBAL_KEYS 0x040u     /* assignments before the first header go to a section named "" */
#define INI_READ_CONTINUATION 0x080u    /* a line indented deeper than an assignment continues its value */
#define INI_READ_ANY_CASE 0x100u        /* names and keys compare without regard to ASCII letter case */
#define INI_READ_COLON 0x200u           /* ":" separates a key from its value as "=" does */
#define INI_READ_COMMON 0x2FFu          /* all of the above but INI_READ_ANY_CASE */
#define INI_READ_INLINE_COMMENTS 0x400u /* a ";" or "#" after a blank ends a value: not in INI_READ_COMMON */
#define INI_READ_LONG_TEXTS 0x800u      /* lines and values of any length: not in INI_READ_COMMON */
#define INI_READ_BARE_KEYS 0x1000u /* a key alone on its line is an entry without a value: not in INI_READ_COMMON */
#define INI_READ_SECTION_BLOCKS 0x2000u /* each header opens a section of its own: not in INI_READ_COMMON */
/*
 * In detail:
 *   - INI_READ_BLANK_LINES: a blank line belongs to the comment block of the
 *     next header or assignment (or the closing comment); the comment field
 *     holds the comment lines alone.
 *   - INI_READ_INDENTED: the blanks before a line are not part of it: a
 *     comment field holds its lines from their markers, a key from its
 *     first other byte.
 *   - INI_READ_TRIM: lookups compare, and the fields hold, the texts without
 *     the blanks around them; a value set later keeps the line's blanks
 *     ("key = old" becomes "key = new").
 *   - INI_READ_LONG_COMMENTS: the comment field holds the first lines of the
 *     block that fit it whole (cut only at a line end); the writer writes the
 *     whole block while the comment is not replaced.
 *   - INI_READ_GLOBAL_KEYS: the section named "" is written first, without
 *     a header; a header "[]" is an error (INI_REASON_NO_SECTION), and a
 *     write refuses a section named "" that does not stand first
 *     (INI_REASON_EMPTY_SECTION_NAME). With no header to stand above, the
 *     section named "" takes no comment: `ini_store_add_section` refuses a
 *     non-empty one (INI_REASON_GLOBAL_COMMENT), which would read back as
 *     its first key's.
 *   - INI_READ_CONTINUATION: the value holds the lines joined by LF, without
 *     their indentation, which is kept; a line that continues a value may
 *     hold "=" or not. The whole value must fit its field. A comment line
 *     among them, indented or at the line's start (as inih and configparser
 *     read one: a list of values with one commented out), is no part of
 *     the value and does not end it, and, with INI_READ_BLANK_LINES, blank
 *     lines followed by a deeper line are empty lines of it, as
 *     configparser reads them; both are kept and written back where they
 *     stand (a set of the value too: see `ini_store_set_value`). A value
 *     ends only at a line no deeper than its entry's that is neither blank
 *     nor a comment: a header, an assignment, or a key alone
 *     (INI_READ_BARE_KEYS). A value set later may hold empty lines (not as
 *     its last), written empty.
 *   - INI_READ_ANY_CASE: the texts keep the case they were written in.
 *   - INI_READ_COLON: "key: value" and "key : value" are assignments; a line
 *     is split at its first ":" where that stands before the "=" it would
 *     be split at (with INI_READ_FIRST_EQUALS: the first of the two, as
 *     configparser reads them). A line keeps its own separator when its
 *     value is set; a new line takes its neighbour's. A key may then hold
 *     neither ":" (INI_REASON_KEY_COLON) nor "=" (INI_REASON_KEY_EQUALS).
 *   - INI_READ_INLINE_COMMENTS: a ";" or "#" after a blank, on a value's
 *     line or on its continuation lines, ends the value there, with the
 *     blanks before it (inih strips such comments; configparser keeps them
 *     in the value unless told, hence not in INI_READ_COMMON). The comment
 *     is kept in the file and written back; a value set later keeps it
 *     after the new value. A value may then neither begin with ";" or "#"
 *     nor hold one after a blank (INI_REASON_VALUE_COMMENT), nor end any of
 *     its lines with a blank, which the reader would take with a comment
 *     kept after it (INI_REASON_EDGE_BLANK).
 *   - INI_READ_LONG_TEXTS: lines of any length load, and so do section
 *     names, keys, values (with their continuation lines) and comment
 *     blocks (kept whole in the file, as with INI_READ_LONG_COMMENTS). A
 *     name, key or value longer than INI_TEXT_MAX lives whole beside its
 *     record, allocated only for such texts and freed with the record; its
 *     field holds its first bytes that fit, cut before a UTF-8 continuation
 *     byte (going back at most three bytes, so that the field of a long
 *     text is never empty), and `ini_section_name`, `ini_entry_key` and
 *     `ini_entry_value` give the whole text, as do `ini_store_value` and
 *     the typed reads. Lookups compare whole texts: two keys alike in their
 *     first INI_TEXT_MAX bytes are two keys, and a cut field finds neither.
 *     Sets and adds of names, keys and values of any length are taken, and
 *     lines of any length are written. A comment block longer than its
 *     field lives whole beside its record in the same way, and
 *     `ini_entry_comment` and `ini_section_comment` give it; the adds take
 *     comments of any length, whose lines a save writes as the comment rule
 *     says (each still at most INI_TEXT_MAX - 1 characters, else
 *     INI_REASON_LINE_TOO_LONG). The closing comment keeps its limit: its
 *     field holds a long block's first lines that fit, and
 *     `ini_store_set_closing_comment` refuses a longer one. Not in
 *     INI_READ_COMMON, because it changes what a field may hold.
 *   - INI_READ_BARE_KEYS: a line that holds a key alone, without "=" (or
 *     ":" with INI_READ_COLON), is an entry without a value, as option
 *     files list their switches ("skip-name-resolve"): its key is the line
 *     as an assignment's key would be (trimmed with INI_READ_TRIM, up to an
 *     inline comment with INI_READ_INLINE_COMMENTS), its value reads as the
 *     empty text, and `ini_entry_has_value` tells it from "key=". No deeper
 *     line continues it. It is written back as it stands; a value set later
 *     (by any set, add or replacement of its key) makes it an assignment,
 *     its separator that of the entry before it in the section ("=" where
 *     there is none), but for an add (`ini_store_add_entry`) of "", which
 *     replaces its comment alone. `ini_store_add_bare_key` adds one. Not in
 *     INI_READ_COMMON, as a line that lost its "=" by mistake then loads.
 *     Without it such a line fails the load with INI_REASON_NO_EQUALS, as
 *     ever, whose text names the option.
 *   - INI_READ_SECTION_BLOCKS: every header opens a section of its own, in
 *     file order, even where its name heads an earlier one (a WireGuard
 *     file's "[Peer]" for each peer, a .network file's "[Route]" for each
 *     route), where otherwise a repeated header heads another block of the
 *     section of that name. `ini_store_find_section` gives the first of a
 *     name and `ini_store_find_block` any of them. An edit by name of a
 *     name that several sections hold (a set, add, replace or removal of a
 *     value or entry, and `ini_store_add_section`, `ini_store_add_entry`
 *     and `ini_store_remove_section`) is refused with
 *     INI_REASON_SEVERAL_SECTIONS; the block calls below take one section
 *     by its pointer. A store of layers (`ini_store_load_layers`) merges
 *     the sections of a name into one in its view, so the block calls
 *     refuse it with INI_REASON_NO_LAYER, and an edit by name is refused
 *     with INI_REASON_SEVERAL_SECTIONS where the write layer holds several.
 *     Not in INI_READ_COMMON: most readers merge a repeated header into one
 *     section. */

/* ==== Stores ============================================================ */

/* The records below are the library's own: read them freely, and change
 * them only through the store operations (a name or key changed in place is
 * no longer found). */

/* One key with its value. `comment` is empty or holds the comment lines
 * above the assignment, joined by LF. Lives until it is removed or the
 * store is released. */
typedef struct IniEntry {
    char comment[INI_FIELD_SIZE];
    char key[INI_FIELD_SIZE];
    char value[INI_FIELD_SIZE];
    struct IniEntry* next; /* next entry of the same section, or null */
} IniEntry;

/* One section with its entries in the order of their first assignment (in
 * a store read with options: every assignment, in file order). */
typedef struct IniSection {
    IniEntry* firstEntry; /* null when the section has no entry */
    IniEntry* lastEntry;  /* null when the section has no entry */
    int entryCount;       /* number of entries reachable from firstEntry */
    char comment[INI_FIELD_SIZE];
    char name[INI_FIELD_SIZE];
    struct IniSection* next; /* next section in store order, or null */
} IniSection;

/* The root of a store: its sections in the order of their first header.
 * Only `ini_store_new` makes one; the library keeps more beside it. */
typedef struct IniStore {
    int sectionCount;                    /* number of sections reachable from firstSection */
    IniSection* firstSection;            /* null when the store holds no section */
    IniSection* lastSection;             /* null when the store holds no section */
    char closingComment[INI_FIELD_SIZE]; /* comment lines after the last line
                                            that was not a comment; empty if none */
} IniStore;

/* A new, empty store, or null when it cannot be allocated. Free it with
 * `ini_store_free`. */
INIFILE_API IniStore* ini_store_new(void);

/* Frees every record of `store` (the sections in list order, each after its
 * entries), the memory its loads kept, and the store itself. Pointers into
 * it are invalid afterwards. */
INIFILE_API void ini_store_free(IniStore* store);

/* ==== Loading =========================================================== */

/* A load request: how a load reads its input and what of it the store
 * keeps. Begin with INI_LOAD_INIT, the strict load of everything, and set
 * the fields that differ:
 *
 *     IniLoad request = INI_LOAD_INIT;
 *     request.options = INI_READ_COMMON;
 *     request.section = "Service";
 *     request.keep = INI_KEEP_SECTION_TO_EDIT;
 *     if (!ini_store_load_from(store, "unit.ini", &request)) ...
 *
 * Versions: `version` tells which fields the caller knows; INI_LOAD_INIT
 * sets it to INI_LOAD_VERSION of the header the program was built with. A
 * later release adds a field only at the end, raises INI_LOAD_VERSION, and
 * reads a request of an older version only as far as that version's
 * fields go, taking each later field as its INI_LOAD_INIT gives it, which
 * asks for what the older release did: a program built with this header
 * keeps its behaviour and no byte past its struct is read. A version this
 * library does not know (below 1, or above its own: a program built with a
 * later header) is refused with INI_REASON_BAD_REQUEST, so that no field
 * the caller set is passed over in silence. */
typedef struct IniLoad {
    int version;         /* INI_LOAD_VERSION */
    unsigned options;    /* INI_READ_ options (below); 0 reads the strict format */
    const char* section; /* the section kept by INI_KEEP_SECTION_TO_READ and _TO_EDIT */
    int keep;            /* what the store keeps: an INI_KEEP_ kind */
} IniLoad;

/* The version of IniLoad that this header describes. */
#define INI_LOAD_VERSION 1

/* What a load keeps. The store always holds every section of the input in
 * its place, with its comment; the kinds differ in the entries it holds and
 * in what a save then writes. */
#define INI_KEEP_ALL 0             /* every entry; `section` is not read */
#define INI_KEEP_SECTION_TO_READ 1 /* the entries of `section` alone, for a program that saves nothing */
#define INI_KEEP_SECTION_TO_EDIT 2 /* the same, and the others' lines, for a program that changes it and saves */

/* The strict load of everything: version 1, options 0, no section, all. */
/* clang-format off */
#define INI_LOAD_INIT {INI_LOAD_VERSION, 0u, NULL, INI_KEEP_ALL}
/* clang-format on */

/* In detail:
 *   - INI_KEEP_ALL: the store holds the whole input, which a save writes
 *     back, with the store's changes, to the file loaded.
 *   - INI_KEEP_SECTION_TO_READ: every line of the input is read and checked
 *     as INI_KEEP_ALL reads it, and the load fails where and as that load
 *     fails, but the entries of every other section take no record: the
 *     store is partial (below).
 *   - INI_KEEP_SECTION_TO_EDIT: as INI_KEEP_SECTION_TO_READ, but the store
 *     also keeps the other sections' lines as the input has them, which a
 *     save or write gives back unchanged (a file of many sections is edited
 *     without a record for each of their entries). The store takes any
 *     change but to the entries of those other sections: a set, add, add of
 *     a value, replacement or removal of one of their keys is refused with
 *     INI_REASON_PARTIAL_STORE. Sections may be added, removed and given
 *     comments; `section` may be absent from the input, and a set then adds
 *     it. With options 0 (the strict format, whose writer writes every
 *     record anew) every entry is loaded, as by INI_KEEP_ALL. A load that
 *     fails part-way leaves a partial store whose other sections' keys take
 *     no change.
 * `section` is matched as a lookup matches a name (with INI_READ_ANY_CASE
 * without regard to ASCII letter case) and may be a text of the store
 * itself.
 *
 * A partial store holds only part of its input: `ini_store_save` refuses it
 * with INI_REASON_PARTIAL_STORE, and a write (`ini_store_write_file`,
 * `ini_store_format`) gives the lines of what the store holds, not the
 * input. A store is partial after an INI_KEEP_SECTION_TO_READ load that
 * succeeded; after a load of a file that opened it and failed part-way, or
 * that could not open a file that is there (no descriptor left, a file the
 * process may write but not read); and after an INI_KEEP_SECTION_TO_EDIT
 * load of bytes, with options, that failed. Only a load that failed because
 * the file did not exist (INI_REASON_FILE_NOT_FOUND) leaves a store that a
 * save may write, creating the file. A load of bytes names no file, and
 * `ini_store_write_file` (to any file) and `ini_store_format` give the
 * store's bytes, for INI_KEEP_SECTION_TO_EDIT the other sections' lines as
 * the bytes loaded had them.
 *
 * Each of these loads empties the store first and reads a file as it parses
 * it: it stops at the first failing line, having read little past it. The
 * memory of the records it empties stays with the store and holds the
 * records read, so that loading the same store again takes no new memory
 * for its records until a file needs more than every one before it;
 * pointers into the store from before the load are invalid. */

/* Empties `store`, remembers `fileName` for `ini_store_save`, and reads the
 * file into it as `request` says. The file is never written.
 *
 * Returns 1 when the whole file was read. Returns 0 with INI_ERROR_LOAD for
 * every failure, its reason set: the file cannot be opened or read (line
 * 0), a line breaks a rule of the format (`ini_store_last_error_line` gives
 * it), a record could not be allocated, a null `fileName` or `section`, the
 * name is longer than INI_TEXT_MAX characters (then the name remembered is
 * empty, so that no save can go to a cut name), or `request` is null, of a
 * version this library does not know or asks for no INI_KEEP_ kind
 * (INI_REASON_BAD_REQUEST: the store is left empty, reading by the strict
 * format, with no name). The sections and entries of the lines before a
 * failing line stay in the store. */
INIFILE_API int ini_store_load_from(IniStore* store, const char* fileName, const IniLoad* request);

/* As `ini_store_load_from`, from `size` bytes at `data`, by exactly the
 * rules of a file (a NUL byte among them is an error; 0x1A ends them);
 * `data` may lie in the store itself. Remembers no file name: a save is
 * refused with INI_REASON_NO_FILE_NAME until a load of a file gives one. A
 * null `data` with a `size` above 0 fails with INI_REASON_NULL_TEXT. */
INIFILE_API int ini_store_load_bytes(IniStore* store, const char* data, size_t size, const IniLoad* request);

/* As `ini_store_load_from` and `ini_store_load_bytes` with INI_LOAD_INIT. */
INIFILE_API int ini_store_load(IniStore* store, const char* fileName);
INIFILE_API int ini_store_load_buffer(IniStore* store, const char* data, size_t size);

/* As `ini_store_load_from` and `ini_store_load_bytes` with INI_LOAD_INIT
 * but for `options`. */
INIFILE_API int ini_store_load_with(IniStore* store, const char* fileName, unsigned options);
INIFILE_API int ini_store_load_buffer_with(IniStore* store, const char* data, size_t size, unsigned options);

/* As `ini_store_load_from` with `options`, `section` and the keep
 * INI_KEEP_SECTION_TO_READ and INI_KEEP_SECTION_TO_EDIT. */
INIFILE_API int ini_store_load_section(IniStore* store, const char* fileName, unsigned options, const char* section);
INIFILE_API int ini_store_load_for_edit(IniStore* store, const char* fileName, unsigned options, const char* section);

/* ---- Layers: several files read as one ---------------------------------- */

/* A store may read a list of files, its layers, lowest first, as one: a
 * program's main file, then drop-ins that change it. The calls below list
 * them; `ini_store_load_layers` reads them. Until that load, and after any
 * other load (which forgets the layers), the store is a store of one file.
 *
 * The merged view is the store's own sections and entries, which every read
 * call reads unchanged: a section is every layer's sections of its name, in
 * the order of its first appearance (but that the global keys' section,
 * INI_READ_GLOBAL_KEYS, stands first, as in a file), and it holds every
 * assignment of every layer (a key's in layer order, each after the key's
 * earlier ones); a lookup gives a key's last assignment in layer order.
 * Each layer is read with the load's options as `ini_store_load_with` reads
 * one file.
 *
 * Edits go to one layer, the write layer (`ini_store_set_write_layer`), and
 * never where they would not take: the sets, adds and removals below change
 * that layer's records, written as a save of that file alone would write
 * them, and then rebuild the view, so that pointers into the store from
 * before a change are invalid after it (where memory runs out in that
 * rebuild, the edit returns 0 with INI_ERROR_NO_MEMORY, the write layer
 * holds the change, and the view is left empty until the next load of
 * layers, never with some layers and not others). Every edit is refused
 * with INI_REASON_NO_LAYER where no write layer is set. A set, add
 * (`ini_store_set_value`, `ini_store_add_value`,
 * `ini_store_replace_values`, `ini_store_add_entry`,
 * `ini_store_add_bare_key`) or reset (`ini_store_reset_value`) of a key
 * that a layer above the write layer assigns is refused with
 * INI_REASON_SHADOWED, with that layer's file (`ini_store_last_error_file`)
 * and the line of its last assignment of the key
 * (`ini_store_last_error_line`) in the last error. A removal
 * (`ini_store_remove_entry`, `ini_store_remove_value`) changes the write
 * layer alone, and is refused the same way where a layer above assigns the
 * key, or where, the write layer left without an assignment of it, a layer
 * below would show through (that layer's file and line);
 * `ini_store_reset_value` is then what takes. A section's removal is
 * refused as shadowed (line 0) where another layer holds a section of its
 * name. `ini_store_save` writes the write layer by the save's promises
 * below, making its folder (and those above it, mode 0755 less the
 * process's mask) where it is a new drop-in, and writes no other file; a
 * missing write layer left empty is not made, as an empty drop-in would
 * mask the copies of its name (once saved, it is listed as read, and a
 * later save writes it whatever it holds); `ini_store_write_file` and
 * `ini_store_format` write the merged view. */

/* A layer's state, as `ini_store_layer` lists it. */
#define INI_LAYER_READ 0       /* read (or to be read) into the view */
#define INI_LAYER_MISSING 1    /* no such file: it holds nothing */
#define INI_LAYER_MASKED 2     /* an empty file or a link to /dev/null that masks the copies below */
#define INI_LAYER_OVERRIDDEN 3 /* a copy that a higher folder's copy of its name replaces */

/* One layer: its file's name, valid until the layers change (an add, a
 * load of layers or of a file, a new drop-in made the write layer), and its
 * INI_LAYER_ state. */
typedef struct IniLayerInfo {
    const char* fileName;
    int state;
} IniLayerInfo;

/* Each returns 1, or 0 with its reason: a null text, a file name longer
 * than INI_TEXT_MAX characters (INI_REASON_NAME_TOO_LONG), a folder that
 * cannot be listed (INI_REASON_CANNOT_READ), memory that ran out.
 *   - `ini_store_add_layer`: the file `fileName` as the next layer; a
 *     missing file is no error (it is listed as missing).
 *   - `ini_store_add_dropins`: every regular file (a link to one too) of the
 *     folder `folder` whose name ends in `suffix`, in byte order of the
 *     names; its sub-folders are ignored, and a missing folder adds none.
 *   - `ini_store_add_search`: the search of a program's configuration over
 *     `count` folders, `folders[0]` the highest (as "/etc", "/run",
 *     "/usr/lib"): of the main file `name`, the copy of the first folder
 *     that has one (listed as missing in the first folder where none has);
 *     then the drop-ins, the files of each folder's folder `name` ".d"
 *     whose names end in `suffix`, merged by file name, the higher
 *     folder's copy winning, in byte order of the names.
 *     An empty file, or a link to /dev/null (none on Windows), masks the
 *     copies of its name below it; a masked main file keeps its drop-ins.
 *     The copies that lose are listed, before the one that wins, as
 *     overridden. */
INIFILE_API int ini_store_add_layer(IniStore* store, const char* fileName);
INIFILE_API int ini_store_add_dropins(IniStore* store, const char* folder, const char* suffix);
INIFILE_API int ini_store_add_search(IniStore* store, const char* const* folders, int count, const char* name,
                                     const char* suffix);

/* Reads every layer that is read or missing (the masked and overridden ones
 * hold nothing) by `options` into the merged view, as above, forgetting
 * what the store held. Returns 1; a missing file is listed missing, and no
 * error. Returns 0 where a layer fails, with the reason and line as
 * `ini_store_load_with` gives them and the file
 * (`ini_store_last_error_file`), leaving the store's records as they were
 * before the call; where memory runs out once every layer is read, the
 * store is left empty with INI_ERROR_NO_MEMORY. A store with no layers
 * reads to an empty view. */
INIFILE_API int ini_store_load_layers(IniStore* store, unsigned options);

/* The number of layers of `store`, and the layer at `index` (0 the lowest)
 * into `*out`: 1, or 0 for an index out of range. */
INIFILE_API int ini_store_layer_count(const IniStore* store);
INIFILE_API int ini_store_layer(const IniStore* store, int index, IniLayerInfo* out);

/* Names the file that the edits change: one of the layers that is read or
 * missing, or a new drop-in, inside a folder of drop-ins that
 * `ini_store_add_dropins` or `ini_store_add_search` listed and ending in
 * its suffix, whose name no layer of that folder's list has (it joins the
 * layers, as missing, where its name sorts); names compare byte for byte,
 * but that on Windows a backslash and "/" are one separator. Takes effect
 * with the next load of layers when given before one. Returns 1, or 0 with
 * INI_REASON_NO_LAYER for any other file (a masked or overridden layer
 * too: an edit there would not take), a null text, or memory that ran
 * out. A layer listed since the last load of layers holds nothing yet: it
 * takes the edits from the next load, and until then edits and saves are
 * refused with INI_REASON_NO_LAYER. */
INIFILE_API int ini_store_set_write_layer(IniStore* store, const char* fileName);

/* One assignment of a key, as `ini_store_find_origins` gives it: its file
 * (valid as an IniLayerInfo's), its 1-based line there (0 where no file
 * holds it yet), its layer's index (0 in a store of one file), and 1 for
 * the one that a lookup gives. */
typedef struct IniOrigin {
    const char* fileName;
    int line;
    int layer;
    int wins;
} IniOrigin;

/* Every assignment of `key` in the section named `section` (found as a
 * lookup finds them), in layer order, then line order, into `out`, filling
 * at most `capacity`; returns how many there are, as snprintf does. Lines
 * are known in a store read with options; the strict format keeps none (0).
 * Works on a store of one file too. */
INIFILE_API size_t ini_store_find_origins(const IniStore* store, const char* section, const char* key, IniOrigin* out,
                                          size_t capacity);

/* The list that a list setting of a unit file means: every assignment of
 * `key` in `section`, in the order of `ini_store_find_origins`, an empty
 * assignment dropping those before it. Fills `out` with at most `capacity`
 * of the values and returns how many there are, as snprintf does; the
 * texts are valid until the store changes. */
INIFILE_API size_t ini_store_read_list(const IniStore* store, const char* section, const char* key, const char** out,
                                       size_t capacity);

/* The 1-based line of `entry` in its file, in a store read with options (of
 * layers or of one file): 0 for an entry that no file holds yet (one added
 * since the load), for a store by the strict format, and for null. */
INIFILE_API int ini_entry_line(const IniEntry* entry);

/* The name of the file that holds `entry` of `store`: its layer's, or the
 * name the load of one file remembered; "" where `ini_entry_line` gives 0.
 * Valid as an IniLayerInfo's name. */
INIFILE_API const char* ini_entry_file(const IniStore* store, const IniEntry* entry);

/* Leaves `key` of `section` with one empty assignment ("key="), which in a
 * list setting drops the assignments before it: as
 * `ini_store_replace_values` with "", in the write layer of a store of
 * layers. Refused as that call is, and as shadowed by a layer above. */
INIFILE_API int ini_store_reset_value(IniStore* store, const char* section, const char* key);

/* ---- Reading without a store ------------------------------------------ */

/* A scan reads a file or a buffer as a load with the same `options` reads
 * it, by the same rules, and fails where, with the reason and at the line
 * where, that load fails (but it keeps nothing, so it never fails for want
 * of a record, nor for an input of more than 4 GiB); instead of filling a
 * store it hands each line, or group of lines, to a handler as it reads
 * them. It touches no store, so a handler may scan too. A file is read in
 * blocks: a scan holds the longest line, or assignment with the lines that
 * continue it, not the file.
 *
 * The kinds of event, one per line but for an assignment, which spans the
 * lines that continue its value (INI_READ_CONTINUATION) and the blank and
 * comment lines between them: */
#define INI_SCAN_SECTION 1 /* a header: `section` is its name */
#define INI_SCAN_ENTRY 2   /* an assignment or a key alone: `section`, `key`, `value`, `hasValue` */
#define INI_SCAN_COMMENT 3 /* a comment line */
#define INI_SCAN_BLANK 4   /* an empty line, or one of blanks (INI_READ_BLANK_LINES) */

/* One event. Every pointer is valid during the handler's call alone, and
 * no text is NUL-terminated: each goes with its length. */
typedef struct IniScanEvent {
    int kind;             /* an INI_SCAN_ kind */
    int line;             /* the line it starts at, 1 for the first (INT_MAX beyond) */
    int lineCount;        /* the lines it spans: 1 but for a continued value */
    const char* raw;      /* the bytes of the input it spans, its line ends */
    size_t rawLength;     /* included (a byte order mark is no event's) */
    const char* section;  /* a header's name; an entry's section ("" for the */
    size_t sectionLength; /* global keys, INI_READ_GLOBAL_KEYS); else null, 0 */
    const char* key;      /* an entry's key, as a load reads it; else null, 0 */
    size_t keyLength;
    const char* value;  /* an entry's value, as a load reads it: a continued */
    size_t valueLength; /* value whole, its lines joined by LF; else null, 0 */
    int hasValue;       /* an entry's: 0 for a key alone (INI_READ_BARE_KEYS), */
                        /* whose value is empty, else 1; 0 for other kinds */
} IniScanEvent;

/* Called for each event in the order of the lines; returns nonzero to go on,
 * 0 to stop the scan. */
typedef int (*IniScanHandler)(void* user, const IniScanEvent* event);

/* Why a scan failed: an INI_REASON_ code (INI_REASON_STOPPED where the
 * handler stopped it), the line as `ini_store_last_error_line` gives it
 * (for a stop: the line the event stopped on starts at), and the system's
 * error number where one applies, as `ini_store_last_error_errno`. */
typedef struct IniScanError {
    int reason;
    int line;
    int systemError;
} IniScanError;

/* Scans `size` bytes at `data` by `options`, calling `handler` with `user`
 * for each event: the events of the lines before a failing line are handed
 * over, none of that line. Returns 1 when every line was read, with
 * `*error` all 0; 0 for a failure, which `*error` tells. `error` may be
 * null. A null `data` with a `size` above 0, or a null `handler`, fails
 * with INI_REASON_NULL_TEXT at line 0. */
INIFILE_API int ini_scan_buffer(const char* data, size_t size, unsigned options, IniScanHandler handler, void* user,
                                IniScanError* error);

/* As `ini_scan_buffer`, of the file `fileName`, read in blocks as the scan
 * goes: it fails as a load of the file fails where the file cannot be
 * opened or read (line 0), and stops reading at a failing line. */
INIFILE_API int ini_scan_file(const char* fileName, unsigned options, IniScanHandler handler, void* user,
                              IniScanError* error);

/* Walks `store` as a scan walks a file: hands `handler`, with `user`, the
 * events that `ini_scan_buffer` gives on the bytes `ini_store_format`
 * writes, read by the options the store was read with (of a layered
 * store: the merged view; of the default store: `ini_default_store()`).
 * So the sections and entries come in the order a save writes them, each
 * with its texts as a load reads them back; `raw`, `line` and `lineCount`
 * are those of the lines the save would write (counted from 1 in what it
 * writes, not in the file loaded), and the COMMENT and BLANK events are its
 * comment and blank lines: a strict store's comments, or a store read with
 * options' lines as its file had them (what such a store keeps after a
 * 0x1A gives no event, as for a scan). The walk forms the bytes as a save
 * does and holds them while it walks. Every text is valid during the
 * handler's call alone; the handler must not change the store. Returns 1
 * when every event was handed over, with `*error` all 0; else 0 with the
 * reason in `*error` (`error` may be null): INI_REASON_STOPPED at the line
 * of the event the handler returned 0 on, the rule of the round-trip rule
 * where the writer refuses the store (line 0, as `ini_store_format`
 * refuses it, no event handed over), INI_REASON_NO_MEMORY, or
 * INI_REASON_NULL_TEXT for a null store or handler. It never changes the
 * store's last error. */
INIFILE_API int ini_store_scan(const IniStore* store, IniScanHandler handler, void* user, IniScanError* error);

/* ==== Querying ========================================================== */

/* The value of `key` in the section named `section` of `store`. Never null:
 * an absent section or key gives an empty text, as does an empty value. The
 * text is the library's: it shows later replacements of the value and is
 * valid until the entry is removed or the store is released. */
INIFILE_API const char* ini_store_value(const IniStore* store, const char* section, const char* key);

/* Typed reads. Each gives `fallback` when the section or the key is absent
 * or the value is not, whole, of the form below; nothing is trimmed, so
 * " 502" is not a number.
 *   - `ini_store_get_long`: an optional "+" or "-", then decimal digits, or
 *     "0x" or "0X" and hexadecimal digits ("010" is ten: there is no octal).
 *     A number outside the range of long is not a number.
 *   - `ini_store_get_double`: an optional sign, decimal digits with an
 *     optional "." and fraction, and an optional exponent ("e" or "E", an
 *     optional sign, digits), read in the C locale whatever the program's
 *     locale. No "inf", "nan" or hexadecimal. A number outside the range of
 *     double is not a number; a subnormal one (as "5e-324") is within it.
 *   - `ini_store_get_bool`: 1 for "1", "true", "yes", "on"; 0 for "0",
 *     "false", "no", "off"; letter case ignored. */
INIFILE_API long ini_store_get_long(const IniStore* store, const char* section, const char* key, long fallback);
INIFILE_API double ini_store_get_double(const IniStore* store, const char* section, const char* key, double fallback);
INIFILE_API int ini_store_get_bool(const IniStore* store, const char* section, const char* key, int fallback);

/* Typed reads that tell why there is no number: each returns 1 when the key
 * is there and its value is, whole, of the form of `ini_store_get_long`,
 * `ini_store_get_double` or `ini_store_get_bool` above, and then sets `*out`
 * to it; 0 when the section or the key is absent; -1 when the value is
 * there but not of the form ("9090 ; the port" in a long). `*out` is
 * untouched but for 1; a null `out` asks only which. */
INIFILE_API int ini_store_read_long(const IniStore* store, const char* section, const char* key, long* out);
INIFILE_API int ini_store_read_double(const IniStore* store, const char* section, const char* key, double* out);
INIFILE_API int ini_store_read_bool(const IniStore* store, const char* section, const char* key, int* out);

/* The typed reads of one record's value, for a program that holds the entry
 * (from `ini_find_entry`, or a walk): as `ini_store_read_long`,
 * `ini_store_read_double` and `ini_store_read_bool`, 1 with `*out` set when
 * the value is, whole, of the form, -1 when it is not, and 0 for a null
 * entry. */
INIFILE_API int ini_entry_read_long(const IniEntry* entry, long* out);
INIFILE_API int ini_entry_read_double(const IniEntry* entry, double* out);
INIFILE_API int ini_entry_read_bool(const IniEntry* entry, int* out);

/* The value of `key` in the section named `section` of `store`, as
 * `ini_store_value` gives it, or `fallback` itself when the section or the
 * key is absent: an empty value is a value. */
INIFILE_API const char* ini_store_get_text(const IniStore* store, const char* section, const char* key,
                                           const char* fallback);

/* The section of `store` named `name` (with INI_READ_SECTION_BLOCKS, the
 * first of that name), or null. */
INIFILE_API IniSection* ini_store_find_section(IniStore* store, const char* name);

/* The entry of `section` whose key is `key` (of several, the last), or
 * null; `section` may be null and may belong to any store. */
INIFILE_API IniEntry* ini_find_entry(const IniSection* section, const char* key);

/* The whole texts of a record: as its fields, but for a section name, key,
 * value or comment block longer than its field (INI_READ_LONG_TEXTS), which
 * they give whole where the field holds only its first bytes. "" for a null
 * record. Valid as the field is: until the text is replaced or the record
 * removed, or the store released. */
INIFILE_API const char* ini_entry_key(const IniEntry* entry);
INIFILE_API const char* ini_entry_value(const IniEntry* entry);
INIFILE_API const char* ini_entry_comment(const IniEntry* entry);
INIFILE_API const char* ini_section_name(const IniSection* section);
INIFILE_API const char* ini_section_comment(const IniSection* section);

/* 0 for an entry without a value (a key alone on its line, read or added
 * with INI_READ_BARE_KEYS) and for a null entry; 1 for every other entry,
 * "key=" included. A value set since gives 1. */
INIFILE_API int ini_entry_has_value(const IniEntry* entry);

/* ==== Changing ========================================================== */

/* Comment rule, for every comment handed to the store: an empty comment is
 * stored empty; one that begins with "#" or ";" is stored as it is; any other
 * gets a marker in front, so that it reads back as a comment: "#" in a
 * strict store; in a store read with options the marker, and the blank
 * after it, of its file's last comment line with text after its marker
 * ("# added" or "; added"), "# " where the file has none.
 *
 * Length rule, for every add and set: a name, key or value longer than
 * INI_TEXT_MAX characters, or a comment longer than that once stored, does
 * not fit its field and is refused with INI_REASON_TEXT_TOO_LONG (a store
 * read with INI_READ_LONG_TEXTS takes longer ones, as that option says).
 *
 * Every change that is refused returns 0 (`ini_store_remove_value` -1,
 * `ini_store_add_block` null) and changes nothing in the store, as does a
 * failed allocation but where its call says. The adds take texts that the
 * round-trip rule refuses, which a write refuses later; the sets refuse them
 * at once, with the rule's reason. */

/* Adds a section at the end of `store`, or, when one of that name exists,
 * replaces its comment and leaves it in its place with all its entries.
 * Returns 1; 0 when refused by the length rule, or when a new section
 * cannot be allocated. In a store read with INI_READ_GLOBAL_KEYS, a
 * non-empty comment for the section named "" is refused with
 * INI_REASON_GLOBAL_COMMENT. */
INIFILE_API int ini_store_add_section(IniStore* store, const char* name, const char* comment);

/* Adds `key` with `value` at the end of `section`, or, when the key exists
 * there, replaces its value and comment in place, and returns 1. A missing
 * section is first added as `ini_store_add_section(store, section, "")`
 * does. Returns 0 when refused by the length rule, for a key with several
 * assignments (INI_REASON_SEVERAL_VALUES), or when an allocation failed:
 * then no entry is linked (a section added first stays). */
INIFILE_API int ini_store_add_entry(IniStore* store, const char* section, const char* key, const char* value,
                                    const char* comment);

/* Sets the comment written after the last section ("" removes it), by the
 * comment and length rules above. Returns 1, or 0 when refused. */
INIFILE_API int ini_store_set_closing_comment(IniStore* store, const char* comment);

/* Sets `key` in `section` to `value`: adds the section (at the end, without
 * a comment) and the entry (at the end of its section, without a comment)
 * when absent, or replaces only the value, keeping the entry's comment and
 * place. Returns 1 when stored. Returns 0 when refused: a text that does
 * not fit its field, a key with several assignments
 * (INI_REASON_SEVERAL_VALUES), one that the writer could not write so that
 * it reads back (the round-trip rule, with its reason), or memory ran out.
 *
 * A set of a value continued over several lines (INI_READ_CONTINUATION)
 * keeps every comment among its lines, and only the value's own lines
 * change: the new value's lines take the old ones' places in order; each
 * comment line among them stays after the line it followed, or, where the
 * new value has fewer lines, stands before its last line; each inline
 * comment (INI_READ_INLINE_COMMENTS) stays on its line, or goes on the last
 * where the new value has fewer lines, and on the next line where the new
 * one is empty. A value of one line cannot keep comment lines: it is
 * refused with INI_REASON_COMMENT_IN_VALUE (as is `ini_store_replace_values`
 * where its first assignment holds them; `ini_store_add_entry` takes it,
 * and a write refuses it). */
INIFILE_API int ini_store_set_value(IniStore* store, const char* section, const char* key, const char* value);

/* Removes the entry `key` of `section` (every assignment of it), or the
 * section `name` with all its entries (and all its headers), and frees
 * them. Returns 1 when removed, 0 when absent. The lists, counts and last
 * pointers stay consistent; the other records keep their order. Refused,
 * returning 0: a key of a section whose entries are not loaded
 * (INI_REASON_PARTIAL_STORE), and a name that several sections hold
 * (INI_REASON_SEVERAL_SECTIONS). */
INIFILE_API int ini_store_remove_entry(IniStore* store, const char* section, const char* key);
INIFILE_API int ini_store_remove_section(IniStore* store, const char* name);

/* Adds one more assignment of `key` with `value` to `section`, right after
 * the key's last one, for the keys that a file holds several times (a
 * unit's "ExecStart=", say); where the key is absent, adds its entry at the
 * end of the section (and the section, at the end of the store, where that
 * is absent too), as `ini_store_set_value` does. It is refused as that set
 * is (but for several assignments), and a store read without options (the
 * strict format, which holds a key once) refuses a key it holds already
 * with INI_REASON_SEVERAL_VALUES. Returns 1 when added, 0 when refused. */
INIFILE_API int ini_store_add_value(IniStore* store, const char* section, const char* key, const char* value);

/* Leaves `key` of `section` with one assignment, of `value`, where its
 * first stood: the first assignment takes the value (keeping its comment and
 * its line's layout) and every later one is removed with its lines. Where
 * the key has one assignment, or is absent, it does what
 * `ini_store_set_value` does. It is refused as that set is (but never for
 * several assignments). Returns 1 when stored, 0 when refused. */
INIFILE_API int ini_store_replace_values(IniStore* store, const char* section, const char* key, const char* value);

/* Adds `key` to `section` as an entry without a value, written as the key
 * alone on its line (INI_READ_BARE_KEYS), where `ini_store_add_value` would
 * add an assignment: right after the key's last assignment, or at the end
 * of the section (and the section at the end of the store, where that is
 * absent too). Its value reads as "". Refused as that add is, and with
 * INI_REASON_BARE_KEY in a store whose options lack INI_READ_BARE_KEYS (the
 * strict format among them); a key that would not read back as a key alone
 * is refused by the round-trip rule: an empty one (INI_REASON_EMPTY_LINE),
 * one that holds "=" (INI_REASON_KEY_EQUALS) or, with INI_READ_COLON, ":"
 * (INI_REASON_KEY_COLON), or, with INI_READ_INLINE_COMMENTS, ";" or "#"
 * after a blank (INI_REASON_VALUE_COMMENT), beside the rules of every key.
 * Returns 1 when added, 0 when refused. */
INIFILE_API int ini_store_add_bare_key(IniStore* store, const char* section, const char* key);

/* Removes every assignment of `key` in `section` (both found as a lookup
 * finds them) whose value, as a lookup gives it, is `value` byte for byte:
 * letter case counts whatever the options, and a value of continuation
 * lines is compared whole, its lines joined by LF. Each goes with its own
 * lines and the comment and blank lines above it, as `ini_store_remove_entry`
 * removes them; the key's other assignments stay where they stand, with
 * their comments (a unit's third "Environment=" line goes alone), and a
 * lookup then gives the last one left. Returns how many it removed; 0 when
 * none matched or the section or key is absent; -1 when refused as
 * `ini_store_remove_entry` is. As with a removal of the key, the last
 * global key removed (INI_READ_GLOBAL_KEYS) takes the section named "" with
 * it. */
INIFILE_API int ini_store_remove_value(IniStore* store, const char* section, const char* key, const char* value);

/* ---- Sections of one name (INI_READ_SECTION_BLOCKS) -------------------- */

/* The section at the 0-based `index` among the sections of `store` named
 * `name`, in file order (0 gives what `ini_store_find_section` gives), or
 * null past the last and for a negative index. In a store read without
 * INI_READ_SECTION_BLOCKS a name heads one section at most. Valid until
 * that section is removed or the store is released. */
INIFILE_API IniSection* ini_store_find_block(IniStore* store, const char* name, int index);

/* Adds a new section named `name`, with `comment` (by the comment rule), at
 * the end of `store`, written after the file's last line, whether or not
 * sections of that name exist, and returns it; it then stands last among
 * those of its name. Refused, returning null, as `ini_store_add_section` is,
 * where the name exists in a store read without INI_READ_SECTION_BLOCKS,
 * which would read both as one section (INI_REASON_SEVERAL_SECTIONS), and
 * for the name "" in a store read with INI_READ_GLOBAL_KEYS, whose section
 * stands first, under no header (INI_REASON_EMPTY_SECTION_NAME). The
 * section lives as those `ini_store_find_block` gives. */
INIFILE_API IniSection* ini_store_add_block(IniStore* store, const char* name, const char* comment);

/* As `ini_store_set_value`, `ini_store_add_value` and
 * `ini_store_remove_entry`, on `section`, a section of `store` (as
 * `ini_store_find_block` gives it) rather than the first of a name: never
 * refused for INI_REASON_SEVERAL_SECTIONS, and never adding a section. A
 * null `section` is refused as a null text is (the removal: absent, 0). A
 * refusal names the section's name and the key in the last error. */
INIFILE_API int ini_store_set_block_value(IniStore* store, IniSection* section, const char* key, const char* value);
INIFILE_API int ini_store_add_block_value(IniStore* store, IniSection* section, const char* key, const char* value);
INIFILE_API int ini_store_remove_block_entry(IniStore* store, IniSection* section, const char* key);

/* Removes `section`, a section of `store`, with its header line, the
 * comment and blank lines above it and every entry under it, and frees it
 * (pointers to it and its entries are then invalid); the other sections of
 * its name stay, and the next becomes the first of the name. Returns 1, or
 * 0 for a null section. */
INIFILE_API int ini_store_remove_block(IniStore* store, IniSection* section);

/* ==== Saving ============================================================ */

/* What a save promises. A save is `ini_store_write_file` or
 * `ini_store_save` (and so `ini_write_file`, `ini_save`, `ini_close`); each
 * writes the whole store in its written form (the format above, or for a
 * store read with options its file's layout), never changing the store, and
 * returns 1 when written. After a save that returned 0 the old file is as it
 * was, byte for byte, and no temporary file is left. On a system that keeps
 * its own promises:
 *   - Nothing is touched before the whole new content is formed and checked
 *     by the round-trip rule.
 *   - An existing regular file is replaced by rename: the new content is
 *     written to an unnamed file in the same folder (or, where the system
 *     has none or /proc is not mounted, a new file under an unpredictable
 *     name there), synced, named and renamed over the old one, and then the
 *     folder is synced. A reader sees the old content or the new, never a
 *     mix, a crash or a full disk leaves the old file or the new one whole,
 *     and a save that returned 1 survives a power cut. Two savers at once
 *     leave one complete version; a saver that loses the race fails with
 *     INI_REASON_FILE_CHANGED.
 *   - A new file appears under its name only complete and synced; if another
 *     process made that name meanwhile, the save fails and leaves it alone.
 *     Through a symbolic link to nothing, the file that the link names is
 *     made so, and the link stays.
 *   - A killed save may leave its temporary file beside the file, under its
 *     temporary name (".inifile-" and 12 letters or digits): with an unnamed
 *     file, only a kill in the instant between naming it and renaming it
 *     does, and that file is complete; with a named one, a kill at any
 *     moment of the write. Each saver holds a lock (flock) on its temporary
 *     file for as long as it uses it, and every save first removes the
 *     temporary files in its folder whose lock it can take, as their savers
 *     are gone: after kills, the next save of any file in that folder
 *     leaves nothing behind. Where the file system takes no locks, no
 *     temporary file is removed. A folder that the process may write and
 *     search but not list (mode 0333) shows it no leftovers: the save
 *     removes none there, and syncs the whole file system that holds the
 *     folder where it would sync the folder, which it may not open.
 *   - The replacement keeps the old file's owner, group, permission bits,
 *     access control list and extended attributes. Its access control list
 *     is exactly the old file's, or none where the old file had none,
 *     whatever default list the folder gives new files. Where it could not
 *     carry all of them (an unprivileged process saving another user's file,
 *     say), the file is written in place instead, so that no access widens.
 *     Extended attributes that the process cannot see are not carried, as it
 *     cannot know they are there: those of the "trusted" namespace, for a
 *     process without the privilege to administer the system.
 *   - A file that the process may not write is refused (INI_REASON_CANNOT_WRITE).
 *   - A symbolic link is followed only as the system follows it for this
 *     process's own open (a link that the system's link protection refuses
 *     is refused); the file it named is replaced and the link stays. The
 *     file must still be the one that open reached at the rename, else the
 *     save fails with INI_REASON_FILE_CHANGED.
 *   - A hard link to the file keeps the old content: a replacement is a new
 *     file. Crash safety comes first.
 *   - In place: a device, a file in a folder where no new file may be made,
 *     a file that cannot be renamed over (a file mounted on its own, which
 *     gives EBUSY or EXDEV), and the case above, are written over. Its space
 *     is reserved first, so a full disk or a size limit fails with the old
 *     file byte for byte; it is then written from its start, cut to its new
 *     length and synced. An in-place write is safe against a full disk, not
 *     against a crash or a concurrent reader or writer, which may see a cut
 *     or mixed file.
 *   - The library locks only its own temporary files, never the file saved:
 *     a program whose processes save one file at once and must lose no
 *     change takes its own lock.
 *   - Every descriptor is opened close-on-exec.
 *
 * On Windows the same promises hold in the system's own terms:
 *   - An existing file is replaced by a new file beside it under an
 *     unpredictable name, written, flushed to disk (FlushFileBuffers) and
 *     put in the old one's place by ReplaceFileW, which keeps the old file's
 *     access rights and attributes; the temporary file is removed on any
 *     failure. Until it is complete the system deletes it if the process
 *     ends, so that a kill leaves it behind only in the instant between its
 *     completion and the replace, and then whole. No later save removes such
 *     a file there: the lock that tells a killed saver's file from a live
 *     one's is Linux's. A new file is made the same way and moved to its
 *     name only if no other file took it meanwhile.
 *   - A file with the read-only attribute, one the process may not write,
 *     and one that another program holds open without sharing it with
 *     writers are refused before anything is made (INI_REASON_CANNOT_WRITE).
 *   - A symbolic link is followed as the system follows it; the file it
 *     names is replaced. A device (such as "NUL") is written over, and so
 *     is a file in a folder where no new file may be made.
 *   - Handles are never inherited by child processes.
 *
 * Nothing written when nothing changed, for `ini_store_save` alone: a store
 * read with options whose written form is byte for byte what its last load
 * read (no change, or changes that undo each other, as a set to the value a
 * key has) writes no file where the file still holds exactly those bytes,
 * and returns 1: the file keeps its inode, times, owner, mode and
 * attributes. The bytes loaded count only while they are the file's: the
 * save reads the file's current content and compares it whole, so that a
 * file changed since the load, by any process and however soon, is
 * written. The comparison comes after every check that refuses a save (a
 * file the process may not write is still refused, INI_REASON_CANNOT_WRITE)
 * and after the removal of killed saves' temporary files; a file that is no
 * regular file, or that the process may not read, is written, as is every
 * file of a store read by the strict format. `ini_store_write_file` always
 * writes. */

/* Writes the whole store to `fileName`, as the promises above say. */
INIFILE_API int ini_store_write_file(const IniStore* store, const char* fileName);

/* `ini_store_write_file` to the name remembered by the last load of `store`
 * (for a store of layers: its write layer, as the layers section says).
 * Refused, returning 0, for a partial store (INI_REASON_PARTIAL_STORE, as
 * the loading section says) and after a load of bytes
 * (INI_REASON_NO_FILE_NAME); `ini_store_write_file` with a name still
 * writes. */
INIFILE_API int ini_store_save(IniStore* store);

/* Writes the store's canonical form, as `ini_store_write_file` would write
 * it, into `buffer` the way snprintf does: at most `size` bytes,
 * NUL-terminated when `size` > 0, and returns the length that the whole text
 * needs, its NUL not counted. A store that the writer refuses by the
 * round-trip rule gives 0 and "". */
INIFILE_API size_t ini_store_format(const IniStore* store, char* buffer, size_t size);

/* ==== The last error ==================================================== */

/* What each kind of call leaves in it is the table under "Conventions". */

/* The texts of the last error's message. Compare by pointer or by text;
 * they live for the whole run. No call leaves INI_ERROR_PARSE (a load that
 * fails at a line leaves INI_ERROR_LOAD): it stays for the programs that
 * name it. */
INIFILE_API extern const char INI_ERROR_NO_MEMORY[]; /* "cannot malloc memory !" */
INIFILE_API extern const char INI_ERROR_OPEN[];      /* "open file error" */
INIFILE_API extern const char INI_ERROR_PARSE[];     /* "parse ini error" */
INIFILE_API extern const char INI_ERROR_LOAD[];      /* "initial parse file error" */

/* Why a call failed, beside the message: `ini_last_error_reason` gives
 * one of these, `ini_reason_text` its text. The numbers stay as they are. */
#define INI_REASON_NONE 0                /* no failure recorded */
#define INI_REASON_FILE_NOT_FOUND 1      /* the file does not exist */
#define INI_REASON_CANNOT_OPEN 2         /* the file cannot be opened (system error number) */
#define INI_REASON_CANNOT_READ 3         /* the file cannot be read (system error number) */
#define INI_REASON_IS_FOLDER 4           /* the file is a folder */
#define INI_REASON_EMPTY_LINE 5          /* an empty line */
#define INI_REASON_NO_EQUALS 6           /* a line that is no comment, header or assignment */
#define INI_REASON_NO_SECTION 7          /* an assignment before the first header, or under an empty name */
#define INI_REASON_NO_BRACKET 8          /* a header without "]" */
#define INI_REASON_LINE_TOO_LONG 9       /* a line longer than 253 characters */
#define INI_REASON_NUL_BYTE 10           /* a NUL byte */
#define INI_REASON_COMMENT_TOO_LONG 11   /* comment lines above one line longer than 254 characters in all */
#define INI_REASON_NAME_TOO_LONG 12      /* a file name longer than INI_TEXT_MAX characters */
#define INI_REASON_NO_MEMORY 13          /* memory could not be allocated */
#define INI_REASON_WRITE_FAILED 14       /* a write, sync or rename failed (system error number) */
#define INI_REASON_TEXT_TOO_LONG 15      /* a text does not fit its field */
#define INI_REASON_NULL_TEXT 16          /* a text argument is a null pointer */
#define INI_REASON_PARTIAL_STORE 17      /* the store holds only part of the file */
#define INI_REASON_NO_FILE_NAME 18       /* no file name to save to */
#define INI_REASON_VALUE_EQUALS 19       /* a value holds "=" */
#define INI_REASON_KEY_MARKER 20         /* a key begins with "#", ";" or "[" */
#define INI_REASON_LINE_END_IN_TEXT 21   /* a name, key or value holds an LF */
#define INI_REASON_COMMENT_MARKER 22     /* a comment line lacks its "#" or ";" */
#define INI_REASON_EMPTY_SECTION_NAME 23 /* an entry in a section with an empty name */
#define INI_REASON_END_OF_TEXT 24        /* a text holds the byte 0x1A */
#define INI_REASON_CANNOT_WRITE 25       /* the file may not be written (system error number) */
#define INI_REASON_FILE_CHANGED 26       /* the file was replaced while it was saved */
#define INI_REASON_EDGE_BLANK 27         /* a name, key or value begins or ends with a blank that the options trim */
#define INI_REASON_KEY_EQUALS 28         /* a key holds "=" where the options split at the first */
#define INI_REASON_SEVERAL_VALUES 29     /* the key has several assignments, which one value cannot replace */
#define INI_REASON_FILE_TOO_LARGE 30     /* a file read with options is larger than 4 GiB (0xFFFFFFFF bytes) */
#define INI_REASON_KEY_COLON 31          /* a key holds ":" where the options split at it */
#define INI_REASON_VALUE_COMMENT 32      /* a value holds what the options read as an inline comment */
#define INI_REASON_GLOBAL_COMMENT 33     /* a comment for the global keys, which stand under no header */
#define INI_REASON_STOPPED 34            /* a scan's handler returned 0 */
#define INI_REASON_COMMENT_IN_VALUE 35   /* comment lines stand within a value that one line would replace */
#define INI_REASON_BARE_KEY 36           /* a key alone where the options lack INI_READ_BARE_KEYS */
#define INI_REASON_NO_LAYER 37           /* no write layer, or a file that can be none */
#define INI_REASON_SHADOWED 38           /* another layer's assignment would hide the change */
#define INI_REASON_BAD_REQUEST 39        /* a load request that is null, or of a version or keep not known */
#define INI_REASON_SEVERAL_SECTIONS 40   /* several sections hold the name, which an edit by name cannot tell apart */
#define INI_REASON_WOULD_CONTINUE 41     /* the edit would make a deeper line read as a value's continuation */

/* A short lower-case text for a reason code, without a final period; "" for
 * a number that is no reason. Lives for the whole run. */
INIFILE_API const char* ini_reason_text(int reason);

/* The message of the last error recorded in `store`, or null when there is
 * none. */
INIFILE_API const char* ini_store_last_error(const IniStore* store);

/* The number of the line at which the last load of `store` failed, counting
 * from 1 (a line ends at its LF or CR LF); 0 when the last load did not fail
 * at a line: it succeeded, or the file could not be opened or read. INT_MAX
 * for a line beyond it. Set by every load (so to 0 by the rebuild of a
 * store of layers after a change), and by an edit of layers refused as
 * shadowed (the line of the assignment in its way); nothing else changes
 * it. */
INIFILE_API int ini_store_last_error_line(const IniStore* store);

/* The reason of the last failure (an INI_REASON_ code), 0 when there is
 * none. */
INIFILE_API int ini_store_last_error_reason(const IniStore* store);

/* The system's error number behind the last failure where one applies (a
 * file that cannot be opened, read or written), 0 otherwise: errno, and on
 * Windows the code of GetLastError. */
INIFILE_API int ini_store_last_error_errno(const IniStore* store);

/* The section and the key of the record that the last failure concerns:
 * the text that a write or set refused by the round-trip rule ("" for the
 * closing comment, and for a section's own name, comment or header), or
 * the key that a change was refused for; "" when none. Valid until the next
 * failure. */
INIFILE_API const char* ini_store_last_error_section(const IniStore* store);
INIFILE_API const char* ini_store_last_error_key(const IniStore* store);

/* The file of the last failure: the layer whose load failed, or whose
 * assignment a refused edit would not take against; "" otherwise. Valid
 * until the next failure. */
INIFILE_API const char* ini_store_last_error_file(const IniStore* store);

/* ==== The default store ================================================= */

/* Each call below is the `ini_store_` call of the same name on the default
 * store, with what differs said beside it. Where there is no default store
 * (before the first load, after a close, or when making it failed), the
 * calls act as on a null store; the last error stays readable, as the last
 * store left it. */

/* The default store, to hand to the `ini_store_` calls (and to the calls
 * that come in that form only); null when there is none. Valid until the
 * store is released (`ini_load`, `ini_load_with`, `ini_load_buffer`,
 * `ini_create_store`, `ini_close`); never for `ini_store_free`. */
INIFILE_API IniStore* ini_default_store(void);

/* The default store, to walk its sections and entries in order; null when
 * there is none. Valid as `ini_default_store`. */
INIFILE_API const IniStore* ini_get_store(void);

/* ---- Loading and querying ---------------------------------------------- */

/* As `ini_store_load` on the default store, which is first made anew, empty
 * (releasing the current one, if any). Returns 0 with INI_ERROR_NO_MEMORY
 * when no store could be made (no name is remembered then). */
INIFILE_API int ini_load(const char* fileName);

/* As `ini_store_load_with` on a new default store, as `ini_load` makes it. */
INIFILE_API int ini_load_with(const char* fileName, unsigned options);

/* As `ini_store_load_buffer` on a new default store, as `ini_load` makes
 * it. */
INIFILE_API int ini_load_buffer(const char* data, size_t size);

/* As `ini_store_value`, `ini_store_get_long`, `ini_store_get_double` and
 * `ini_store_get_bool` on the default store. */
INIFILE_API const char* ini_get_value(const char* section, const char* key);
INIFILE_API long ini_get_long(const char* section, const char* key, long fallback);
INIFILE_API double ini_get_double(const char* section, const char* key, double fallback);
INIFILE_API int ini_get_bool(const char* section, const char* key, int fallback);

/* As `ini_store_last_error`, `ini_store_last_error_line`,
 * `ini_store_last_error_reason`, `ini_store_last_error_errno`,
 * `ini_store_last_error_section` and `ini_store_last_error_key` on the
 * default store. With no store they answer what the last store left (0 for
 * the line when no store could be made), not what a null store gives. */
INIFILE_API const char* ini_last_error(void);
INIFILE_API int ini_last_error_line(void);
INIFILE_API int ini_last_error_reason(void);
INIFILE_API int ini_last_error_errno(void);
INIFILE_API const char* ini_last_error_section(void);
INIFILE_API const char* ini_last_error_key(void);

/* ---- Changing ---------------------------------------------------------- */

/* As `ini_store_new` as the default store: makes a new, empty store the
 * current one, releasing the records of the current store first. The last
 * error is not cleared but carried over to the new store; on a failed
 * allocation no store is current and the last error is
 * INI_ERROR_NO_MEMORY. */
INIFILE_API void ini_create_store(void);

/* As `ini_store_find_section` on the default store. */
INIFILE_API IniSection* ini_find_section(const char* name);

/* As `ini_store_add_section`, `ini_store_add_entry` and
 * `ini_store_set_closing_comment` on the default store, but they return
 * nothing, and a refusal changes nothing, not even the last error
 * (`ini_find_section` and `ini_find_entry` show what is stored); a failed
 * allocation still sets INI_ERROR_NO_MEMORY. */
INIFILE_API void ini_add_section(const char* name, const char* comment);
INIFILE_API void ini_add_entry(const char* section, const char* key, const char* value, const char* comment);
INIFILE_API void ini_set_closing_comment(const char* comment);

/* As `ini_store_set_value`, `ini_store_remove_entry` and
 * `ini_store_remove_section` on the default store. */
INIFILE_API int ini_set_value(const char* section, const char* key, const char* value);
INIFILE_API int ini_remove_entry(const char* section, const char* key);
INIFILE_API int ini_remove_section(const char* name);

/* ---- Saving and closing ------------------------------------------------ */

/* As `ini_store_write_file`, `ini_store_save` and `ini_store_format` on the
 * default store. */
INIFILE_API int ini_write_file(const char* fileName);
INIFILE_API int ini_save(void);
INIFILE_API size_t ini_format(char* buffer, size_t size);

/* Saves as `ini_save` does when `saveFlag` is exactly 1 (any other value
 * saves nothing), then releases the store: every record is freed and no
 * store is current. Returns 0 in every case; a failed save shows only in
 * the last error. Pointers into the store are invalid afterwards. Closing
 * when no store is current does nothing harmful. */
INIFILE_API int ini_close(int saveFlag);

/* `ini_close(1)`. */
INIFILE_API int ini_close_and_save(void);

#ifdef __cplusplus
}
#endif

#endif /* INIFILE_INIFILE_H */
