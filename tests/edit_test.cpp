// SPDX-License-Identifier: MIT
// Edits of files read with options: one operation on a file's bytes, and
// the bytes a save then writes, which touch only the operation's own lines
// and read back to the store the operation left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <inifile/inifile.h>

#include "store/index.h"
#include "support.h"

namespace {

// A row is filled by position, so a field put in the middle would shift the values of the rows
// below; new ones go last with a default, as `done`, `block` and `saveReason` do. The section, key
// and value are bare pointers that a copy of the row shares, so what they point at must outlive
// the tests: a literal, one of the constants above the table, or a text held by kept().
struct EditCase {
    const char* name;
    std::string bytes;
    unsigned options;
    EditOperation operation;
    const char* section;
    const char* key;
    const char* value;
    int reason; // 0 for an operation that is done, else the reason it is refused with
    std::string after;
    // A 0 here is still a success: a removal that finds nothing returns 0 with reason 0, and a
    // refused set returns 0 too, so the reason is what tells the two apart. Removing "1" from k =
    // 1, k = 2, k = 1 returns 2. The field is not looked at when `reason` is set;
    // refused_or_done() then gives the refusal's own number.
    int done = 1;       // what the call returns when done (a removal of values: how many went)
    // Counts the sections of that name alone, not the headers of the file: in kNetwork block 1 of
    // "Route" is the fourth header, after [Match], the first [Route] and [Network]. A number past
    // the last, as 2 with two peers, names no section and the call is refused.
    int block = 0;      // the block calls': which section of the name, from 0
    // Used together with `reason` 0: the store takes the edit and the call returns `done`, and the
    // refusal comes only when the lines are put together. Giving the key alone `flag` a value
    // above the deeper line "  k = 1" is such a case, since that line would then read as part of
    // the value.
    int saveReason = 0; // the reason the writer refuses the store edited with (after: the file as it was)
};

const unsigned kCommon = INI_READ_COMMON;
// A line without a separator is then read as a key, which also ends the value before it: with
// these options a deeper line after a key alone is an entry of its own, while after "j = 2" it
// continues the value.
const unsigned kBare = INI_READ_COMMON | INI_READ_BARE_KEYS;

// A MySQL option file, whose switches are keys alone.
const std::string kMyCnf = "[mysqld]\nskip-name-resolve\nport = 3306\n";

// A PlatformIO environment, one flag of its list commented out.
const std::string kPlatformIo = "[env:uno]\nplatform = atmelavr\nbuild_flags =\n    -DFOO\n;    -DBAR\n    -DBAZ=1\n"
                                "lib_deps = x\n";

// A unit file as they come: repeated keys on purpose, comments between
// them, a licence above, a header that stands twice.
const std::string kUnit = "#  A terminal login, as a distribution ships it\n"
                          "#\n"
                          "#  A unit for tests.\n"
                          "\n"
                          "[Unit]\n"
                          "Description=Getty on %I\n"
                          "Documentation=man:agetty(8) man:systemd-getty-generator(8)\n"
                          "Documentation=https://example.org/serial-console.html\n"
                          "After=systemd-user-sessions.service plymouth-quit-wait.service\n"
                          "After=rc-local.service\n"
                          "\n"
                          "# If additional gettys are spawned during boot then we should make\n"
                          "# sure that this is synchronized before getty.target.\n"
                          "Before=getty.target\n"
                          "IgnoreOnIsolate=yes\n"
                          "\n"
                          "[Service]\n"
                          "ExecStart=\n"
                          "ExecStart=-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM\n"
                          "Environment=A=1\n"
                          "Environment=B=2\n"
                          "\n"
                          "[Unit]\n"
                          "# the later block of the same section\n"
                          "Before=rescue.service\n";

// A WireGuard file of two peers, and a .network file of two routes: a
// section for each header (INI_READ_SECTION_BLOCKS).
const std::string kWireGuard = "[Interface]\n"
                               "PrivateKey = s1\n"
                               "ListenPort = 51820\n"
                               "\n"
                               "# laptop\n"
                               "[Peer]\n"
                               "PublicKey = p1\n"
                               "AllowedIPs = 10.0.0.2/32\n"
                               "\n"
                               "# phone\n"
                               "[Peer]\n"
                               "PublicKey = p2\n"
                               "AllowedIPs = 10.0.0.3/32\n"
                               "Endpoint = 192.0.2.1:51820\n";
// The two routes stand apart, with [Network] between them, so a block is found past another name.
// There are no blanks round "=" here, and a new key copies that: the rows expect "Metric=50" in
// this file but "PersistentKeepalive = 25" in kWireGuard.
const std::string kNetwork = "[Match]\n"
                             "Name=eth0\n"
                             "\n"
                             "[Route]\n"
                             "Gateway=192.0.2.1\n"
                             "Destination=10.0.0.0/8\n"
                             "\n"
                             "[Network]\n"
                             "Address=192.0.2.10/24\n"
                             "\n"
                             "[Route]\n"
                             "Gateway=192.0.2.2\n"
                             "Metric=100\n";
// The option decides which refusal a set by name meets on the same bytes. With it the two [Peer]
// headers are two sections, and the set fails with INI_REASON_SEVERAL_SECTIONS; without it they
// merge into one section that holds AllowedIPs twice, and the set fails with
// INI_REASON_SEVERAL_VALUES.
const unsigned kBlocks = kCommon | INI_READ_SECTION_BLOCKS;

// 40 lines, each `head` and its number: longer than a field in all.
std::string numbered_lines(const std::string& head)
{
    // No single line is long, only the sum: kLongList comes to 870 bytes (ten lines of 21 and
    // thirty of 22) and kLongBlock to 710 (ten of 17 and thirty of 18). The text ends in a line
    // end, which a comment read from a file does not have; a comparison with one has to cut off
    // the last byte.
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += head + std::to_string(i) + "\n";
    }
    return lines;
}
// A tox.ini's list.
const std::string kLongList = numbered_lines("    package-number-");
// A value of 400 bytes, its 254th the start of a two-byte UTF-8 character.
const std::string kLongValue = std::string(253, 'v') + "\xC3\xA9" + std::string(145, 'w');

// Keys and a section name longer than a field, alike in their first 300
// bytes, the first cut before a two-byte UTF-8 character.
const std::string kLongKey = std::string(253, 'k') + "\xC3\xA9" + std::string(45, 'k');
// kLongKey is 253 + 2 + 45 = 300 bytes, so this key and kLongKeyY differ in byte 301 alone. A
// comparison of the cut fields would take them for one key; the rows that set, add to or remove
// one of them expect the other's line to stay.
const std::string kLongKeyX = kLongKey + "x";
const std::string kLongKeyY = kLongKey + "y";
// One-byte characters throughout, so the cut falls exactly at the field's limit, unlike that of
// kLongKey, which has to step back to the start of a character.
const std::string kLongName = std::string(300, 's');
const unsigned kLong = kCommon | INI_READ_LONG_TEXTS;
// Takes two bits out of kCommon and leaves the rest. The blanks at a line's start then belong to
// the key and those within brackets to the name: "  x.y=1" holds the key "  x.y", and "[ a ]" the
// section " a ", which is why the rows name them with their blanks.
const unsigned kUnindented = kCommon & ~(INI_READ_INDENTED | INI_READ_TRIM);
const std::string kLongBlock = numbered_lines("# comment line ");
// Texts far past a line, each checked and written whole: 600 bytes, past
// twice a field, and 64 KiB, past a block of the written form.
const std::string kKey600(600, 'k');
const std::string kName600(600, 's');
// 65536 bytes are 64 KiB. The same length serves for a key, a section name and a value, since each
// of them is checked and written at its own place in a line.
const std::string kKey64K(65536, 'k');
const std::string kName64K(65536, 's');
const std::string kValue64K(65536, 'v');
// The line end stands at offset 65536, behind a whole 64 KiB that is in order, so a check that
// looked at the start of the key alone would let it through. Written out it would split into two
// lines, hence the refusal with INI_REASON_LINE_END_IN_TEXT.
const std::string kKey64KOfLines = kKey64K + "\n" + kKey64K;
// A name of UTF-8 continuation bytes alone, which no character begins.
const std::string kNameOfNoCharacter(300, '\x8C');

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Replaces the first match alone, and some rows lean on that: "51820\n" stands twice in
    // kWireGuard, in ListenPort and in Endpoint, and ListenPort comes first. A `from` that does
    // not occur makes find() return npos, for which replace() throws std::out_of_range, so a
    // mistyped row stops the program at its start and cannot pass unseen. The text is taken by
    // value; the constant handed in stays as it is.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Each row runs through both Edit tests, once from a buffer and once through a file on disk, so
// its `after` has to hold for both. A refused row also has an `after`, the file written back
// without the edit. That is not always the bytes read: with options 0 the lines are written with
// CR LF, so "[s]\nk=1\n" is expected back as "[s]\r\nk=1\r\n" even though nothing was changed.
const EditCase kCases[] = {
    {"unit: a set changes its own line alone", kUnit, kCommon, SET, "Unit", "Description", "x", 0,
     replaced(kUnit, "Description=Getty on %I\n", "Description=x\n")},
    {"unit: a set of a key held twice is refused", kUnit, kCommon, SET, "Unit", "Documentation", "x",
     INI_REASON_SEVERAL_VALUES, kUnit},
    {"unit: an add of a key held twice is refused", kUnit, kCommon, ADD_ENTRY, "Service", "Environment", "C=3",
     INI_REASON_SEVERAL_VALUES, kUnit},
    {"unit: an added value goes after the key's last", kUnit, kCommon, ADD_VALUE, "Unit", "After", "network.target", 0,
     replaced(kUnit, "After=rc-local.service\n", "After=rc-local.service\nAfter=network.target\n")},
    {"unit: an added value of a new key goes last", kUnit, kCommon, ADD_VALUE, "Service", "Type", "idle", 0,
     replaced(kUnit, "Environment=B=2\n", "Environment=B=2\nType=idle\n")},
    {"unit: a removal takes every assignment", kUnit, kCommon, REMOVE_ENTRY, "Service", "ExecStart", "", 0,
     replaced(kUnit, "ExecStart=\nExecStart=-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM\n", "")},
    {"unit: a new key goes after the section's last block", kUnit, kCommon, SET, "Unit", "Wants", "a.target", 0,
     kUnit + "Wants=a.target\n"},
    {"unit: a set in the later block", kUnit, kCommon, SET, "Unit", "Before", "x", INI_REASON_SEVERAL_VALUES, kUnit},
    {"unit: a section's removal takes all its blocks", kUnit, kCommon, REMOVE_SECTION, "Unit", "", "", 0,
     // The comment and blank lines above each header go with it.
     "\n[Service]\nExecStart=\nExecStart=-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM\n"
     "Environment=A=1\nEnvironment=B=2\n"},
    {"unit: a replacement leaves one assignment where the first stood", kUnit, kCommon, REPLACE, "Unit", "Before", "x",
     0,
     replaced(replaced(kUnit, "Before=getty.target\n", "Before=x\n"),
              "# the later block of the same section\nBefore=rescue.service\n", "")},
    // One value of a key assigned several times.
    {"service: the third value goes alone, with its comment", kServiceUnit, kCommon, REMOVE_VALUE, "Service",
     "Environment", "DEBUG=1", 0, replaced(kServiceUnit, "\n# debugging, for now\nEnvironment=DEBUG=1\n", "")},
    {"service: the first value goes, the later keep their place and comments", kServiceUnit, kCommon, REMOVE_VALUE,
     "Service", "Environment", "LANG=C", 0, replaced(kServiceUnit, "# the locale\nEnvironment=LANG=C\n", "")},
    {"service: a value that none has removes nothing", kServiceUnit, kCommon, REMOVE_VALUE, "Service", "Environment",
     "debug=1", 0, kServiceUnit, 0},
    {"service: an absent key removes nothing", kServiceUnit, kCommon, REMOVE_VALUE, "Service", "Wants", "LANG=C", 0,
     kServiceUnit, 0},
    {"service: a value of another key removes nothing", kServiceUnit, kCommon, REMOVE_VALUE, "Unit", "Environment",
     "LANG=C", 0, kServiceUnit, 0},
    {"every assignment of the value goes", "[s]\nk = 1\nk = 2\nk = 1\n", kCommon, REMOVE_VALUE, "s", "k", "1", 0,
     "[s]\nk = 2\n", 2},
    {"the key's only value takes the key", "[s]\nj = 1\n# k\nk = 1\n", kCommon, REMOVE_VALUE, "s", "k", "1", 0,
     "[s]\nj = 1\n"},
    {"the last value goes from a section with a table", "[s]\nk=1\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\nk=2\n", kCommon,
     REMOVE_VALUE, "s", "k", "2", 0, "[s]\nk=1\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n"},
    {"every value goes from a section with a table", "[s]\nk=1\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\nk=1\n", kCommon,
     REMOVE_VALUE, "s", "k", "1", 0, "[s]\na=1\nb=1\nc=1\nd=1\ne=1\nf=1\ng=1\n", 2},
    {"a value compares as the options read it", "[s]\nk = 1  \nk=2\n", kCommon, REMOVE_VALUE, "s", "k", "1", 0,
     "[s]\nk=2\n"},
    {"a value compares byte for byte whatever the case", "[s]\nk=A\nK=a\n", kCommon | INI_READ_ANY_CASE, REMOVE_VALUE,
     "S", "k", "a", 0, "[s]\nk=A\n"},
    {"a value of continuation lines compares whole", "[s]\nk = a\n  b\nk = a\nj = 1\n", kCommon, REMOVE_VALUE, "s", "k",
     "a\nb", 0, "[s]\nk = a\nj = 1\n"},
    {"the last global key takes its section", "k = 1\n[a]\nj = 2\n", kCommon, REMOVE_VALUE, "", "k", "1", 0,
     "[a]\nj = 2\n"},
    {"the strict format removes its one value", "[a]\nk=1\nj=2\n", 0, REMOVE_VALUE, "a", "k", "1", 0, "[a]\r\nj=2\r\n"},

    // Comments within a continued value, kept by a set.
    {"a set keeps the comment lines of its value", "[flake8]\nselect =\n    E,\n    # the warnings\n    W\nx = 1\n",
     kCommon, SET, "flake8", "select", "\nF,\nG", 0, "[flake8]\nselect =\n    F,\n    # the warnings\n    G\nx = 1\n"},
    {"a value of more lines: its comment lines stay", "[a]\nk = a\n  # c1\n  b\nj = 1\n", kCommon, SET, "a", "k",
     "x\ny\nz", 0, "[a]\nk = x\n  # c1\n  y\n  z\nj = 1\n"},
    {"a value of fewer lines: the comments go before its last", "[a]\nk = a\n  # c1\n  b\n  # c2\n  c ;three\nj = 1\n",
     kCommon | INI_READ_INLINE_COMMENTS, SET, "a", "k", "x\ny", 0, "[a]\nk = x\n  # c1\n  # c2\n  y ;three\nj = 1\n"},
    {"a value of one line cannot keep comment lines", "[a]\nk = a\n  # c1\n  b\n", kCommon, SET, "a", "k", "x",
     INI_REASON_COMMENT_IN_VALUE, "[a]\nk = a\n  # c1\n  b\n"},
    {"a replacement of one line cannot keep them", "[a]\nk = a\n  # c1\n  b\nk = 2\n", kCommon, REPLACE, "a", "k", "x",
     INI_REASON_COMMENT_IN_VALUE, "[a]\nk = a\n  # c1\n  b\nk = 2\n"},
    {"a set keeps the inline comments of its lines", "[a]\nk = x # one\n  y ;two\nj = 1\n",
     kCommon | INI_READ_INLINE_COMMENTS, SET, "a", "k", "p\nq", 0, "[a]\nk = p # one\n  q ;two\nj = 1\n"},
    {"a value of one line takes the inline comments", "[a]\nk = a ;one\n  b ;two\n", kCommon | INI_READ_INLINE_COMMENTS,
     SET, "a", "k", "x", 0, "[a]\nk = x ;one ;two\n"},
    {"an empty line's inline comment goes on the next", "[a]\nk = a\n  b ;two\n  c\n",
     kCommon | INI_READ_INLINE_COMMENTS, SET, "a", "k", "x\n\ny", 0, "[a]\nk = x\n\n  y ;two\n"},
    {"inline comments that a line takes are measured",
     "[a]\nk = a ;" + std::string(130, 'c') + "\n  b ;" + std::string(130, 'd') + "\n",
     kCommon | INI_READ_INLINE_COMMENTS, SET, "a", "k", "x", 0,
     "[a]\nk = a ;" + std::string(130, 'c') + "\n  b ;" + std::string(130, 'd') + "\n", 1, 0, INI_REASON_LINE_TOO_LONG},
    {"a value that ends in a blank before an inline comment", "k=a ; c\n",
     INI_READ_INLINE_COMMENTS | INI_READ_GLOBAL_KEYS, SET, "", "k", "v ", INI_REASON_EDGE_BLANK, "k=a ; c\n"},
    {"a line of a value that ends in a blank", "[a]\nk = x # one\n  y ;two\n", kCommon | INI_READ_INLINE_COMMENTS, SET,
     "a", "k", "p\nq ", INI_REASON_EDGE_BLANK, "[a]\nk = x # one\n  y ;two\n"},

    // Texts longer than a field, where asked for.
    {"a long line comes back", "[a]\nk = " + std::string(300, 'v') + "\nj = 1\n", kCommon | INI_READ_LONG_TEXTS, SET,
     "a", "j", "2", 0, "[a]\nk = " + std::string(300, 'v') + "\nj = 2\n"},
    {"a long continued value comes back", "[tox]\ndeps =\n" + kLongList + "x = 1\n", kCommon | INI_READ_LONG_TEXTS,
     ADD_ENTRY, "tox", "y", "2", 0, "[tox]\ndeps =\n" + kLongList + "x = 1\ny = 2\n"},
    {"a long value set", "[a]\nk = v\n", kCommon | INI_READ_LONG_TEXTS, SET, "a", "k", kLongValue.c_str(), 0,
     "[a]\nk = " + kLongValue + "\n"},
    {"a long key set", "[a]\n" + kLongKey + " = 1\nj = 2\n", kLong, SET, "a", kLongKey.c_str(), "3", 0,
     "[a]\n" + kLongKey + " = 3\nj = 2\n"},
    {"long keys alike but past a field stay apart", "[a]\n" + kLongKeyX + " = 1\n" + kLongKeyY + " = 2\n", kLong, SET,
     "a", kLongKeyX.c_str(), "3", 0, "[a]\n" + kLongKeyX + " = 3\n" + kLongKeyY + " = 2\n"},
    {"a long key added", "[a]\n" + kLongKeyX + " = 1\n", kLong, ADD_ENTRY, "a", kLongKeyY.c_str(), "2", 0,
     "[a]\n" + kLongKeyX + " = 1\n" + kLongKeyY + " = 2\n"},
    {"a long key's value added", "[a]\n" + kLongKeyX + " = 1\n" + kLongKeyY + " = 2\n", kLong, ADD_VALUE, "a",
     kLongKeyX.c_str(), "3", 0, "[a]\n" + kLongKeyX + " = 1\n" + kLongKeyX + " = 3\n" + kLongKeyY + " = 2\n"},
    {"a long key removed", "[a]\n" + kLongKeyX + " = 1\n" + kLongKeyY + " = 2\n" + kLongKeyX + " = 3\n", kLong,
     REMOVE_ENTRY, "a", kLongKeyX.c_str(), "", 0, "[a]\n" + kLongKeyY + " = 2\n"},
    {"a long section name set in", "[" + kLongName + "]\nk = 1\n[b]\n[" + kLongName + "]\nj = 2\n", kLong, SET,
     kLongName.c_str(), "k", "3", 0, "[" + kLongName + "]\nk = 3\n[b]\n[" + kLongName + "]\nj = 2\n"},
    {"a long section name added", "[a]\nk = 1\n", kLong, SET, kLongName.c_str(), "k", "2", 0,
     "[a]\nk = 1\n[" + kLongName + "]\nk = 2\n"},
    {"a long section name removed", "[" + kLongName + "]\nk = 1\n[a]\nj = 2\n", kLong, REMOVE_SECTION,
     kLongName.c_str(), "", "", 0, "[a]\nj = 2\n"},
    {"a long comment block above a value set", "[a]\n" + kLongBlock + "k = 1\n", kLong, SET, "a", "k", "2", 0,
     "[a]\n" + kLongBlock + "k = 2\n"},
    {"a long comment block goes with its entry", "[a]\n" + kLongBlock + "k = 1\nj = 2\n", kLong, REMOVE_ENTRY, "a", "k",
     "", 0, "[a]\nj = 2\n"},
    {"a long comment block above a header", kLongBlock + "[a]\nk = 1\n", kLong, ADD_ENTRY, "a", "j", "2", 0,
     kLongBlock + "[a]\nk = 1\nj = 2\n"},
    {"a key of 600 bytes set", "[a]\nk = 1\n", kLong, SET, "a", kKey600.c_str(), "2", 0,
     "[a]\nk = 1\n" + kKey600 + " = 2\n"},
    {"a key of 64 KiB added", "[a]\nk = 1\n", kLong, ADD_ENTRY, "a", kKey64K.c_str(), "2", 0,
     "[a]\nk = 1\n" + kKey64K + " = 2\n"},
    {"a key of 64 KiB given a value", "[a]\nk = 1\n", kLong, ADD_VALUE, "a", kKey64K.c_str(), "2", 0,
     "[a]\nk = 1\n" + kKey64K + " = 2\n"},
    {"a section name of 600 bytes set in", "[a]\nk = 1\n", kLong, SET, kName600.c_str(), "k", "2", 0,
     "[a]\nk = 1\n[" + kName600 + "]\nk = 2\n"},
    {"a section name of 64 KiB replaced in", "[a]\nk = 1\n", kLong, REPLACE, kName64K.c_str(), "k", "2", 0,
     "[a]\nk = 1\n[" + kName64K + "]\nk = 2\n"},
    {"a value of 64 KiB set", "[a]\nk = 1\n", kLong, SET, "a", "k", kValue64K.c_str(), 0,
     "[a]\nk = " + kValue64K + "\n"},
    {"a long section name of bytes that are no UTF-8", "", kLong, SET, kNameOfNoCharacter.c_str(), "k", "v", 0,
     "[" + kNameOfNoCharacter + "]\nk=v\n"},
    {"a key of 64 KiB that would not read back", "[a]\nk = 1\n", kLong, SET, "a", kKey64KOfLines.c_str(), "2",
     INI_REASON_LINE_END_IN_TEXT, "[a]\nk = 1\n"},
    {"a long key without the option", "[a]\nk = v\n", kCommon, SET, "a", kLongKey.c_str(), "1",
     INI_REASON_TEXT_TOO_LONG, "[a]\nk = v\n"},
    {"a long section name without the option", "[a]\nk = v\n", kCommon, SET, kLongName.c_str(), "k", "1",
     INI_REASON_TEXT_TOO_LONG, "[a]\nk = v\n"},
    {"a long value without the option", "[a]\nk = v\n", kCommon, SET, "a", "k", kLongValue.c_str(),
     INI_REASON_TEXT_TOO_LONG, "[a]\nk = v\n"},

    {"the last key before the first header", "k = 1\n[a]\nj = 2\n", kCommon, REMOVE_ENTRY, "", "k", "", 0,
     "[a]\nj = 2\n"},

    // Where the other sections' lines are written as they stood, when the
    // section alone is loaded for an edit.
    {"a section's removal leaves an indented header after an assignment", "[a]\nk = v\n[s]\n  x = 1\n  [b]\n  y = 2\n",
     kCommon, REMOVE_SECTION, "s", "", "", 0, "[a]\nk = v\n[b]\n  y = 2\n"},
    {"a new section after a last line without a line end", "[a]\nk = 1\n[b]\nj = 2", kCommon, SET, "n", "x", "1", 0,
     "[a]\nk = 1\n[b]\nj = 2\n[n]\nx = 1\n"},
    {"a byte order mark, CR LF and global keys", "\xEF\xBB\xBFk = 0\r\n[a]\r\nx = 1\r\n[b]\r\ny = 2\r\n", kCommon, SET,
     "b", "y", "3", 0, "\xEF\xBB\xBFk = 0\r\n[a]\r\nx = 1\r\n[b]\r\ny = 3\r\n"},
    {"a new section before the closing comment", "[a]\nk = 1\n  more\n# end\n", kCommon, SET, "b", "j", "2", 0,
     "[a]\nk = 1\n  more\n[b]\nj = 2\n# end\n"},
    // Read untrimmed, the blanks within a header's brackets are its name's.
    {"a new header of a file read untrimmed is bare", "[ a ]\nk = 1\n", kUnindented, SET, "b", "j", "2", 0,
     "[ a ]\nk = 1\n[b]\nj=2\n"},

    // A section for each header: the block calls name one, edits by name
    // of a name held twice are refused.
    {"peers: a set in the second changes its line alone", kWireGuard, kBlocks, SET_BLOCK, "Peer", "AllowedIPs",
     "10.0.0.9/32", 0, replaced(kWireGuard, "10.0.0.3/32", "10.0.0.9/32"), 1, 1},
    {"peers: a set in the first", kWireGuard, kBlocks, SET_BLOCK, "Peer", "AllowedIPs", "10.0.0.9/32", 0,
     replaced(kWireGuard, "10.0.0.2/32", "10.0.0.9/32")},
    {"peers: a new key goes last in its own peer", kWireGuard, kBlocks, SET_BLOCK, "Peer", "PersistentKeepalive", "25",
     0, replaced(kWireGuard, "10.0.0.2/32\n", "10.0.0.2/32\nPersistentKeepalive = 25\n")},
    {"peers: an added value follows the key's last in its peer", kWireGuard, kBlocks, ADD_BLOCK_VALUE, "Peer",
     "AllowedIPs", "10.0.0.4/32", 0, replaced(kWireGuard, "10.0.0.3/32\n", "10.0.0.3/32\nAllowedIPs = 10.0.0.4/32\n"),
     1, 1},
    {"peers: a key's removal in the second", kWireGuard, kBlocks, REMOVE_BLOCK_ENTRY, "Peer", "Endpoint", "", 0,
     replaced(kWireGuard, "Endpoint = 192.0.2.1:51820\n", ""), 1, 1},
    {"peers: an absent key of a peer removes nothing", kWireGuard, kBlocks, REMOVE_BLOCK_ENTRY, "Peer", "Endpoint", "",
     0, kWireGuard, 0},
    {"peers: the first goes with its comment, the second stays", kWireGuard, kBlocks, REMOVE_BLOCK, "Peer", "", "", 0,
     replaced(kWireGuard, "\n# laptop\n[Peer]\nPublicKey = p1\nAllowedIPs = 10.0.0.2/32\n", "")},
    {"peers: the second goes with its comment", kWireGuard, kBlocks, REMOVE_BLOCK, "Peer", "", "", 0,
     replaced(kWireGuard, "\n# phone\n[Peer]\nPublicKey = p2\nAllowedIPs = 10.0.0.3/32\nEndpoint = 192.0.2.1:51820\n",
              ""),
     1, 1},
    {"peers: a third goes after the file's last line", kWireGuard, kBlocks, ADD_BLOCK, "Peer", "PublicKey", "p3", 0,
     kWireGuard + "[Peer]\nPublicKey = p3\n"},
    {"peers: past the last is no section", kWireGuard, kBlocks, SET_BLOCK, "Peer", "PublicKey", "p3",
     INI_REASON_NULL_TEXT, kWireGuard, 1, 2},
    {"peers: a set by name is refused", kWireGuard, kBlocks, SET, "Peer", "AllowedIPs", "10.0.0.9/32",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: an added value by name is refused", kWireGuard, kBlocks, ADD_VALUE, "Peer", "AllowedIPs", "10.0.0.9/32",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: an added entry by name is refused", kWireGuard, kBlocks, ADD_ENTRY, "Peer", "Endpoint", "x",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: a replacement by name is refused", kWireGuard, kBlocks, REPLACE, "Peer", "AllowedIPs", "x",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: a removal by name is refused", kWireGuard, kBlocks, REMOVE_ENTRY, "Peer", "AllowedIPs", "",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: a value's removal by name is refused", kWireGuard, kBlocks, REMOVE_VALUE, "Peer", "PublicKey", "p1",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: a section's removal by name is refused", kWireGuard, kBlocks, REMOVE_SECTION, "Peer", "", "",
     INI_REASON_SEVERAL_SECTIONS, kWireGuard},
    {"peers: a name held once takes edits by name", kWireGuard, kBlocks, SET, "Interface", "ListenPort", "51821", 0,
     replaced(kWireGuard, "51820\n", "51821\n")},
    {"peers: without the option they read as one section, as before", kWireGuard, kCommon, SET, "Peer", "AllowedIPs",
     "10.0.0.9/32", INI_REASON_SEVERAL_VALUES, kWireGuard},
    {"routes: a set in the second, past another section", kNetwork, kBlocks, SET_BLOCK, "Route", "Metric", "200", 0,
     replaced(kNetwork, "Metric=100", "Metric=200"), 1, 1},
    {"routes: a new key of the first goes before the next header", kNetwork, kBlocks, SET_BLOCK, "Route", "Metric",
     "50", 0, replaced(kNetwork, "10.0.0.0/8\n", "10.0.0.0/8\nMetric=50\n")},
    {"routes: the first goes, the second stays", kNetwork, kBlocks, REMOVE_BLOCK, "Route", "", "", 0,
     replaced(kNetwork, "\n[Route]\nGateway=192.0.2.1\nDestination=10.0.0.0/8\n", "")},
    {"routes: a third", kNetwork, kBlocks, ADD_BLOCK, "Route", "Gateway", "192.0.2.3", 0,
     kNetwork + "[Route]\nGateway=192.0.2.3\n"},
    {"routes: an empty new one", kNetwork, kBlocks, ADD_BLOCK, "Route", "", "", 0, kNetwork + "[Route]\n"},
    {"routes: without the option a second is refused", kNetwork, kCommon, ADD_BLOCK, "Route", "", "",
     INI_REASON_SEVERAL_SECTIONS, kNetwork},
    {"routes: without the option a new name is added", kNetwork, kCommon, ADD_BLOCK, "Link", "MTUBytes", "1400", 0,
     kNetwork + "[Link]\nMTUBytes=1400\n"},
    {"a block of the strict format's new name", "[a]\r\nk=1\r\n", 0, ADD_BLOCK, "b", "j", "2", 0,
     "[a]\r\nk=1\r\n[b]\r\nj=2\r\n"},
    {"a second block of the global keys is refused", "k = 1\n[a]\nj = 2\n", kBlocks, ADD_BLOCK, "", "", "",
     INI_REASON_EMPTY_SECTION_NAME, "k = 1\n[a]\nj = 2\n"},
    {"a block of the global keys after the last line is refused", "[a]\nj = 2\n", kBlocks, ADD_BLOCK, "", "", "",
     INI_REASON_EMPTY_SECTION_NAME, "[a]\nj = 2\n"},
    {"a key alone longer than a line buffer", "[s]\n", kLong | INI_READ_BARE_KEYS, ADD_BARE_KEY, "s", kKey600.c_str(),
     "", 0, "[s]\n" + kKey600 + "\n"},
    // Keys alone (INI_READ_BARE_KEYS).
    {"a key alone takes a value in its neighbour's layout", kMyCnf, kBare, SET, "mysqld", "skip-name-resolve", "1", 0,
     "[mysqld]\nskip-name-resolve = 1\nport = 3306\n"},
    {"a key alone takes the separator of the entry before it", "[s]\nk: v\nflag\nj = 1\n", kBare, SET, "s", "flag",
     "on", 0, "[s]\nk: v\nflag: on\nj = 1\n"},
    {"a key alone with no entry beside it takes =", "[s]\nflag\n", kBare, SET, "s", "flag", "", 0, "[s]\nflag=\n"},
    {"a key alone keeps its inline comment when it takes a value", "[s]\nk = 1\nflag  ; why\n",
     kBare | INI_READ_INLINE_COMMENTS, SET, "s", "flag", "x", 0, "[s]\nk = 1\nflag = x  ; why\n"},
    // The deeper line would continue the value: the edit would have to
    // change that line too, and is refused.
    {"a key alone that takes a value before a deeper line", "[s]\nflag\n  k = 1\n", kBare, SET, "s", "flag", "x", 0,
     "[s]\nflag\n  k = 1\n", 1, 0, INI_REASON_WOULD_CONTINUE},
    {"a key alone removed between a value and a deeper line", "[s]\nj = 2\nflag\n  k = 1\n", kBare, REMOVE_ENTRY, "s",
     "flag", "", 0, "[s]\nj = 2\nflag\n  k = 1\n", 1, 0, INI_REASON_WOULD_CONTINUE},
    {"a value added among indented keys whose blanks are trimmed takes their indent", "[s]\n    k = 1\n    j = 2\n",
     INI_READ_TRIM | INI_READ_CONTINUATION, ADD_VALUE, "s", "k", "2", 0, "[s]\n    k = 1\n    k = 2\n    j = 2\n"},
    {"a key alone removed before a deeper line that nothing above continues", "[s]\nflag\n  k = 1\n", kBare,
     REMOVE_ENTRY, "s", "flag", "", 0, "[s]\n  k = 1\n"},
    {"a deeper line after a key alone is an entry of its own", "[s]\nflag\n  k = 1\n", kBare, SET, "s", "k", "2", 0,
     "[s]\nflag\n  k = 2\n"},
    {"an added key alone goes after the key's last", "[s]\nk = 1\nj = 2\n", kBare, ADD_BARE_KEY, "s", "k", "", 0,
     "[s]\nk = 1\nk\nj = 2\n"},
    {"an added key alone is indented as its neighbour", "[s]\n  k = 1\n", kBare, ADD_BARE_KEY, "s", "flag", "", 0,
     "[s]\n  k = 1\n  flag\n"},
    {"an added key alone in a new section", kMyCnf, kBare, ADD_BARE_KEY, "client", "no-beep", "", 0,
     kMyCnf + "[client]\nno-beep\n"},
    {"an add of a key alone with its empty value replaces its comment alone", "[s]\n# why\nflag\n", kBare, ADD_ENTRY,
     "s", "flag", "", 0, "[s]\nflag\n"},
    {"a key alone goes with its comment", "[s]\n# why\nflag\nk = 1\n", kBare, REMOVE_ENTRY, "s", "flag", "", 0,
     "[s]\nk = 1\n"},
    {"a key alone needs the option", "[s]\nk = 1\n", kCommon, ADD_BARE_KEY, "s", "flag", "", INI_REASON_BARE_KEY,
     "[s]\nk = 1\n"},
    {"a key alone has no place in the strict format", "[s]\nk=1\n", 0, ADD_BARE_KEY, "s", "flag", "",
     INI_REASON_BARE_KEY, "[s]\r\nk=1\r\n"},
    {"a key alone may not hold =", "[s]\n", kBare, ADD_BARE_KEY, "s", "a=b", "", INI_REASON_KEY_EQUALS, "[s]\n"},
    {"a key alone may not hold a separator", "[s]\n", kBare, ADD_BARE_KEY, "s", "a:b", "", INI_REASON_KEY_COLON,
     "[s]\n"},
    {"a key alone may not be empty", "[s]\n", kBare, ADD_BARE_KEY, "s", "", "", INI_REASON_EMPTY_LINE, "[s]\n"},
    {"a key alone may not hold an inline comment", "[s]\n", kBare | INI_READ_INLINE_COMMENTS, ADD_BARE_KEY, "s", "a ;b",
     "", INI_REASON_VALUE_COMMENT, "[s]\n"},
    // A comment line at the line's start within a continued value.
    {"a commented-out flag stays in its list", kPlatformIo, kCommon, SET, "env:uno", "lib_deps", "y", 0,
     "[env:uno]\nplatform = atmelavr\nbuild_flags =\n    -DFOO\n;    -DBAR\n    -DBAZ=1\nlib_deps = y\n"},
    {"a key added after a list with a flag commented out", kPlatformIo, kCommon, ADD_ENTRY, "env:uno", "upload_port",
     "COM3", 0, kPlatformIo + "upload_port = COM3\n"},
    {"a list goes with the flag commented out in it", kPlatformIo, kCommon, REMOVE_ENTRY, "env:uno", "build_flags", "",
     0, "[env:uno]\nplatform = atmelavr\nlib_deps = x\n"},
    {"a comment no longer ends a value before a header a removal moves",
     "[a]\nk = 1\n[s]\n  x = 1\n# c\n  [b]\n  y = 2\n", kCommon, REMOVE_SECTION, "s", "", "", 0,
     "[a]\nk = 1\n# c\n[b]\n  y = 2\n"},

    // Where indentation is not read, the blanks before a key are its own; no
    // comment ends a value, but a key alone does.
    {"a removal that leaves a key of blanks after a shallower one", "[a]\n k=v\nc\n  x.y=1\n  x=y\n",
     kUnindented | INI_READ_BARE_KEYS, REMOVE_ENTRY, "a", "c", "", 0, "[a]\n k=v\nc\n  x.y=1\n  x=y\n", 1, 0,
     INI_REASON_EDGE_BLANK},
    {"a removal that leaves a key of blanks after a key alone", "[a]\n k=v\nc\n  x.y=1\n  x=y\n",
     kUnindented | INI_READ_BARE_KEYS, REMOVE_ENTRY, "a", "  x.y", "", 0, "[a]\n k=v\nc\n  x=y\n"},
};

// The cases of tests/edits.txt, which the Python module's tests read too
// (the file says its form). A line the reader cannot take ends the reading,
// and the test of the file's reading says where.
struct EditFile {
    // Holds the cases read up to the fault, if there is one: a file that breaks off in its tenth
    // case still gives nine, and those are run.
    std::vector<EditCase> cases;
    // Empty when the file was read to its end, else the path, the line number and what was wrong
    // there.
    std::string fault;
};

// The texts of the file's cases live as long as the program.
const char* kept(std::string text)
{
    // A deque and not a vector: push_back on a deque leaves the elements already there where they
    // are, so the pointers handed out stay good. A vector would move its strings when it grows,
    // and a short string may keep its characters inside the object itself, so an earlier c_str()
    // would then dangle.
    static std::deque<std::string> texts;
    texts.push_back(std::move(text));
    return texts.back().c_str();
}

// The next word or quoted text of `line` from `at`; false at the end of the
// line or for a text the reader cannot take.
bool next_token(const std::string& line, std::size_t& at, std::string& token)
{
    // Blanks alone separate tokens. A tab is not skipped, and becomes part of a word.
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    // `token` is still untouched here, so a call that finds the line's end leaves the caller's
    // text as it was.
    if (at == line.size()) {
        return false;
    }
    token.clear();
    // A bare word runs to the next blank and has no escapes; a quote or backslash inside it is an
    // ordinary character. Option names, the operation and the reason are written this way, while
    // the texts are quoted so that they can hold blanks or be empty.
    if (line[at] != '"') {
        while (at < line.size() && line[at] != ' ') {
            token += line[at++];
        }
        return true;
    }
    // Starts behind the opening quote and ends on the closing one. An escaped quote does not end
    // the text, because the branch below steps over the backslash and takes the character after
    // it.
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            token += line[at];
            continue;
        }
        // A backslash as the last character of the line has nothing to escape, and the text has no
        // closing quote either.
        if (++at == line.size()) {
            return false;
        }
        const char escaped = line[at];
        // Needs two characters behind the x. In "\xEF", quotes included, the x is at index 2 of 6,
        // and 2 + 2 < 6 holds. With fewer the x goes to the table below, which does not know it,
        // and the token is refused.
        if (escaped == 'x' && at + 2 < line.size()) {
            // Takes two digits and no more, so "\xEFa" is the byte EF and then the letter a; in a
            // C++ literal the a would be read as a third digit. The step of 2 leaves `at` on the
            // last digit, and the loop's own step moves past it.
            token += static_cast<char>(std::strtol(line.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
        } else {
            const std::map<char, char> escapes = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'\\', '\\'}, {'"', '"'}};
            auto found = escapes.find(escaped);
            if (found == escapes.end()) {
                // An escape the table does not have fails the token, so a slip in the file turns
                // up as a fault and not as a different text under test.
                return false;
            }
            token += found->second;
        }
    }
    // On the closing quote this is true and steps past it, ready for the next token. When the loop
    // ran off the end there was no closing quote, and the answer is false. `at` then stands one
    // past the line's length, so a caller must not ask again after a false; both callers stop
    // there.
    return at++ < line.size();
}

// One quoted text alone on an indented line.
bool quoted_line(const std::string& line, std::string& text)
{
    std::size_t at = 0;
    std::string rest;
    // The search has to match at position 0, so exactly four blanks stand before the quote; with
    // five it matches at 1 and the line is refused. It also keeps out a bare word, which
    // next_token would take. The last call must find nothing more: a second token on the line
    // means it is not a text alone.
    return line.find("    \"") == 0 && next_token(line, at, text) && !next_token(line, at, rest);
}

// A case takes four lines that follow each other directly: its name, its operation line, the bytes
// loaded and the bytes written. Empty lines and lines that begin with # may stand between cases,
// not inside one, since the three inner lines are read without that check. The first fault ends
// the reading, as after a line missing or too many the next ones could not be matched to their
// places.
EditFile read_edit_file(const std::string& path)
{
    // The words of the file's first column, joined with "|": COMMON|ANY_CASE sets the bits of
    // both. STRICT adds no bit, and is there so that the column is never empty, which would shift
    // the words behind it.
    const std::map<std::string, unsigned> options = {{"STRICT", 0},
                                                     {"COMMON", INI_READ_COMMON},
                                                     {"ANY_CASE", INI_READ_ANY_CASE},
                                                     {"INLINE_COMMENTS", INI_READ_INLINE_COMMENTS},
                                                     {"LONG_TEXTS", INI_READ_LONG_TEXTS}};
    // The calls that name a section by its name are here. The block calls and the added key alone
    // are not, so a file case that asks for one of them ends the reading with "no operation".
    const std::map<std::string, EditOperation> operations = {{"set", SET},
                                                             {"add_entry", ADD_ENTRY},
                                                             {"add_value", ADD_VALUE},
                                                             {"replace", REPLACE},
                                                             {"remove", REMOVE_ENTRY},
                                                             {"remove_value", REMOVE_VALUE},
                                                             {"remove_section", REMOVE_SECTION}};
    // Holds a part of the reasons only. A case refused for another one needs its line here first,
    // and the fault raised for an unknown word says so.
    const std::map<std::string, int> reasons = {{"SEVERAL_VALUES", INI_REASON_SEVERAL_VALUES},
                                                {"EDGE_BLANK", INI_REASON_EDGE_BLANK},
                                                {"KEY_COLON", INI_REASON_KEY_COLON},
                                                {"VALUE_COMMENT", INI_REASON_VALUE_COMMENT},
                                                {"TEXT_TOO_LONG", INI_REASON_TEXT_TOO_LONG}};
    EditFile file;
    std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) {
        // No line number, since no line was read. The cases of kCases still run without the file,
        // and the test of its reading fails with this text.
        file.fault = path + ": cannot be read";
        return file;
    }
    std::istringstream in(*bytes);
    std::string line;
    int number = 0;
    // `number` is taken by reference, so the message names the line reached when the fault is met,
    // not the one at which the lambda was made. What it returns is a copy of the result with the
    // cases read so far.
    auto fail = [&](const std::string& what) {
        file.fault = path + ":" + std::to_string(number) + ": " + what;
        return file;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Texts are indented and names are not, so a blank here means the case before had a line
        // too many. Without this check the extra line would pass for a name and the cases after it
        // would be read one line off.
        if (line[0] == ' ') {
            return fail("an indented line where a case's name was awaited");
        }
        // The name is kept at once, because `line` is overwritten by the next getline. The
        // operation is a placeholder until the second line is read. `done`, `block` and
        // `saveReason` keep their defaults and nothing below sets them, so a case of the file
        // stands for a call that returns 1 when done, on the first section of its name, with a
        // save that goes through.
        EditCase c{kept(line), "", 0, SET, "", "", "", 0, ""};
        // One place more than an operation line may fill: a seventh word is counted and then
        // refused by the check below, where an array of six would leave it unnoticed.
        std::string words[7];
        std::size_t at = 0;
        int count = 0;
        // Counted before the line is fetched, here and for the two texts below, so that a file
        // that ends too early is reported at the line that is missing.
        ++number;
        if (!std::getline(in, line)) {
            return fail("a case without its operation");
        }
        while (count < 7 && next_token(line, at, words[count])) {
            ++count;
        }
        // Five words without a reason, six with one. A broken text also ends the count: when the
        // value lacks its closing quote, four words are left and the line is refused.
        if (count < 5 || count > 6) {
            return fail("an operation line is OPTIONS OPERATION \"section\" \"key\" \"value\" [REASON]");
        }
        std::istringstream names(words[0]);
        for (std::string name; std::getline(names, name, '|');) {
            auto found = options.find(name);
            if (found == options.end()) {
                return fail("no option " + name);
            }
            c.options |= found->second;
        }
        auto operation = operations.find(words[1]);
        if (operation == operations.end()) {
            return fail("no operation " + words[1]);
        }
        c.operation = operation->second;
        // These three go on as C strings, so their bytes have to be kept apart from `words`, which
        // ends with this turn of the loop. The bytes loaded and written are strings of the case
        // itself and need no such care.
        c.section = kept(words[2]);
        c.key = kept(words[3]);
        c.value = kept(words[4]);
        // Without a sixth word the reason stays 0, and the operation is expected to be done.
        if (count == 6) {
            auto reason = reasons.find(words[5]);
            if (reason == reasons.end()) {
                return fail("no reason " + words[5] + " here: add it to the reader's table");
            }
            c.reason = reason->second;
        }
        ++number;
        if (!std::getline(in, line) || !quoted_line(line, c.bytes)) {
            return fail("a case's bytes loaded, quoted on an indented line");
        }
        ++number;
        if (!std::getline(in, line) || !quoted_line(line, c.after)) {
            return fail("a case's bytes written, quoted on an indented line");
        }
        // Reached when the four lines were all taken, so a case broken off halfway never gets into
        // the list.
        file.cases.push_back(c);
    }
    return file;
}

const EditFile& edit_file()
{
    // Read once, at the first call, and shared by the list of cases and by the test of the
    // reading. The list is made before any test runs, when there is nothing yet to fail; that is
    // why a fault is kept as a text and checked later.
    static const EditFile file = read_edit_file(INI_EDITS_PATH);
    return file;
}

// The cases above and the file's.
std::vector<EditCase> all_cases()
{
    // The rows are copied, and with them their pointers, which stay good: they point at literals,
    // at constants of this program or at the texts held by kept().
    std::vector<EditCase> cases(std::begin(kCases), std::end(kCases));
    cases.insert(cases.end(), edit_file().cases.begin(), edit_file().cases.end());
    return cases;
}

TEST(EditFile, IsReadWhole)
{
    // A fault in the file shortens the list of cases, and the shorter list would pass by itself;
    // this is what makes it fail. Compared with "" so that a failure prints the fault, which names
    // the line. The count below catches the other silent case, a file that reads without a fault
    // but holds no case.
    EXPECT_EQ(edit_file().fault, "");
    EXPECT_GT(edit_file().cases.size(), 0u);
}

// GoogleTest finds this through the argument's namespace, so it has to stand in the same one as
// EditCase. Without it a failed case would be printed as the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class Edit : public ::testing::TestWithParam<EditCase> {};

// Makes the edit of `c` in `store`; 1 when done, else 0.
int apply(IniStore* store, const EditCase& c)
{
    // The "" is the comment handed over, so an added entry comes without one. That explains the
    // row where adding the key alone `flag` once more, with its empty value, takes the "# why"
    // above it away and changes nothing else.
    return apply_edit(store, c.operation, c.section, c.key, c.value, "", c.block);
}

// What the call of `c` returns: what it does when done, else its refusal
// (-1 for a removal of values, 0 for the others).
int refused_or_done(const EditCase& c) { return c.reason == 0 ? c.done : c.operation == REMOVE_VALUE ? -1 : 0; }

// Runs a case in memory: load, edit, write, load what was written. Comparing the bytes alone would
// miss a file that looks right but reads back differently, and comparing the stores alone would
// miss a change to lines the edit had no business with, so both are checked.
TEST_P(Edit, TouchesOnlyItsOwnLinesAndReadsBack)
{
    const EditCase& c = GetParam();
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options), 1)
        << ini_reason_text(ini_store_last_error_reason(store)) << " at " << ini_store_last_error_line(store);
    // Taken before the edit, for a refused operation to be held against. The reason alone would
    // not show that a call changed something before it gave up.
    const std::string loaded = dump_store(store);
    EXPECT_EQ(apply(store, c), refused_or_done(c));
    EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << ini_reason_text(ini_store_last_error_reason(store));
    if (c.reason != 0) {
        EXPECT_EQ(dump_store(store), loaded) << "a refusal changes nothing";
    }
    if (c.reason == 0 && (c.operation == SET || c.operation == ADD_VALUE || c.operation == REPLACE)) {
        EXPECT_STREQ(ini_store_value(store, c.section, c.key), c.value) << "a lookup gives the value just stored";
    }
    // The edit was taken and the writer says no: nothing is written, and the reason is the
    // writer's. There are no bytes to read back, so the test ends here. That the file on disk
    // stays as it was is checked by the other test.
    if (c.saveReason != 0) {
        EXPECT_EQ(formatted(store), "");
        EXPECT_EQ(ini_store_last_error_reason(store), c.saveReason)
            << ini_reason_text(ini_store_last_error_reason(store));
        ini_store_free(store);
        return;
    }
    const std::string after = formatted(store);
    EXPECT_EQ(after, c.after) << ini_reason_text(ini_store_last_error_reason(store));
    // The dump and the lookup have to be taken before the load below, which fills the same store
    // anew. The lookup goes into a string of its own, as the pointer it returns belongs to what
    // the store holds now.
    const std::string edited = dump_store(store);
    const std::string looked = ini_store_value(store, c.section, c.key);
    // Read with the options it was written for, as the same bytes mean different things under
    // others: "  k = 1" below a key alone is an entry with INI_READ_BARE_KEYS, and below "j = 2" a
    // part of the value.
    ASSERT_EQ(ini_store_load_buffer_with(store, after.data(), after.size(), c.options), 1)
        << ini_reason_text(ini_store_last_error_reason(store)) << " at " << ini_store_last_error_line(store);
    EXPECT_EQ(dump_store(store), edited) << "what is written reads back to the store edited";
    EXPECT_EQ(ini_store_value(store, c.section, c.key), looked) << "a lookup finds what the file read back holds";
    ini_store_free(store);
}

// Loaded for an edit of its section alone, the file takes the same edit,
// and its save writes the same bytes, the other sections' lines as they
// stood.
TEST_P(Edit, LoadedForAnEditOfItsSectionWritesTheSame)
{
    const EditCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("edit.ini");
    write_bytes(path, c.bytes);
    IniStore* store = ini_store_new();
    // The case's section is the one the edit will touch; the entries of the others are not held,
    // and their lines have to come back from the file as they stood. The same numbers, reasons and
    // bytes are expected as after a whole load, so a difference between the two ways of loading
    // shows up here.
    ASSERT_EQ(ini_store_load_for_edit(store, path.c_str(), c.options, c.section), 1)
        << ini_reason_text(ini_store_last_error_reason(store)) << " at " << ini_store_last_error_line(store);
    EXPECT_EQ(apply(store, c), refused_or_done(c));
    EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << ini_reason_text(ini_store_last_error_reason(store));
    if (c.reason == 0 && (c.operation == SET || c.operation == ADD_VALUE || c.operation == REPLACE)) {
        EXPECT_STREQ(ini_store_value(store, c.section, c.key), c.value);
    }
    // No path is given: the save goes to the file the store was loaded from. It is made after a
    // refused edit too, and then has to write the file without the edit.
    EXPECT_EQ(ini_store_save(store), c.saveReason == 0 ? 1 : 0);
    // Zero is expected after a save that went through, even when the edit before it was refused:
    // the save sets the reason anew.
    EXPECT_EQ(ini_store_last_error_reason(store), c.saveReason) << ini_reason_text(ini_store_last_error_reason(store));
    // For a case the writer refuses, `after` is the file as it was, so this also shows that a
    // refused save did not touch it. A file that is gone reads as "(no file)", which cannot be
    // mistaken for an empty one.
    EXPECT_EQ(read_bytes(path).value_or("(no file)"), c.after);
    ini_store_free(store);
}

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores, so
// a new case needs a name that still differs from the others once test_name() has turned it into
// that form.
INSTANTIATE_TEST_SUITE_P(Files, Edit, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return test_name(info.param.name); });

// Every assignment is an entry a walker sees; every lookup gives the last.
// A comment handed over without its marker takes the marker and blank of
// the file's last comment line, or "# "; the strict format's is "#".
struct CommentCase {
    const char* name;
    std::string bytes;
    unsigned options;
    const char* section;
    const char* key; // null for the section's own comment
    std::string comment;
    int reason;
    std::string after;
};

// Comments that fill a line once "#" or "# " stands in front.
const std::string kComment252(252, 'c');
// With "# " in front this makes 255 bytes and is refused as too long, while kComment252 with "#"
// alone makes 253 and is taken. The marker counts towards the limit, so whether a comment fits
// depends on the form of the file's own comments.
const std::string kComment253(253, 'c');

// The key added is `j` with the value 2, or a section where the key is null. In ";
// one\n[a]\n#\ttwo\nk = 1\n" the last comment line is "#\ttwo", so "added" is written as
// "#\tadded"; were that line a bare "#", it would show no form and the "; " of the line before
// would count. The separator follows the section as well: " = " beside "k = 1", and a plain "="
// where there is no entry to copy.
const CommentCase kCommentCases[] = {
    {"a file of \"# \" comments", "# about\n[a]\nk = 1\n", kCommon, "a", "j", "added", 0,
     "# about\n[a]\nk = 1\n# added\nj = 2\n"},
    {"a file of \"; \" comments", "; about\n[a]\nk = 1\n", kCommon, "a", "j", "added", 0,
     "; about\n[a]\nk = 1\n; added\nj = 2\n"},
    {"a file of comments without a blank", "#about\n[a]\nk=1\n", kCommon, "a", "j", "added", 0,
     "#about\n[a]\nk=1\n#added\nj=2\n"},
    {"the file's last comment line decides", "; one\n[a]\n#\ttwo\nk = 1\n", kCommon, "a", "j", "added", 0,
     "; one\n[a]\n#\ttwo\nk = 1\n#\tadded\nj = 2\n"},
    {"a line of its marker alone shows no form", "; one\n[a]\n#\nk = 1\n", kCommon, "a", "j", "added", 0,
     "; one\n[a]\n#\nk = 1\n; added\nj = 2\n"},
    {"a file without comments", "[a]\nk = 1\n", kCommon, "a", "j", "added", 0, "[a]\nk = 1\n# added\nj = 2\n"},
    {"a file without comments or entries", "", kCommon, "a", "j", "added", 0, "[a]\n# added\nj=2\n"},
    {"a comment given its marker stays", "; about\n[a]\nk = 1\n", kCommon, "a", "j", "#given", 0,
     "; about\n[a]\nk = 1\n#given\nj = 2\n"},
    {"a new section's comment", "; about\n[a]\nk = 1\n", kCommon, "b", nullptr, "added", 0,
     "; about\n[a]\nk = 1\n; added\n[b]\n"},
    {"a comment that fills a line with its marker", "#x\n[a]\n", kCommon, "a", "j", kComment252, 0,
     "#x\n[a]\n#" + kComment252 + "\nj=2\n"},
    {"a comment too long with the blank", "# x\n[a]\n", kCommon, "a", "j", kComment253, INI_REASON_TEXT_TOO_LONG,
     "# x\n[a]\n"},
    // Before an LF alone, a CR would be taken for part of the line end.
    {"a comment line that ends in a CR keeps it", "#x\n[a]\n", kCommon, "a", "j", "#c\r\n#d", 0,
     "#x\n[a]\n#c\r\r\n#d\nj=2\n"},
    {"the strict format keeps its marker", "# about\n[a]\nk = 1\n", 0, "a", "j", "added", 0,
     "# about\r\n[a]\r\nk = 1\r\n#added\r\nj=2\r\n"},
};

TEST(CommentsWrittenAnew, TakeTheFilesMarker)
{
    for (const CommentCase& c : kCommentCases) {
        SCOPED_TRACE(c.name);
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options), 1);
        // A null key chooses the call that gives the comment to the section itself. The value "2"
        // is fixed, since the rows differ in their comments alone.
        int done = c.key != nullptr ? ini_store_add_entry(store, c.section, c.key, "2", c.comment.c_str())
                                    : ini_store_add_section(store, c.section, c.comment.c_str());
        EXPECT_EQ(done, c.reason == 0 ? 1 : 0);
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason);
        const std::string after = formatted(store);
        EXPECT_EQ(after, c.after);
        // The dump holds the comment with its marker, and the load after it has to find the same
        // comment on the same record. A marker written in a wrong form would be read as an entry
        // or refused, and not as a comment.
        const std::string edited = dump_store(store);
        ASSERT_EQ(ini_store_load_buffer_with(store, after.data(), after.size(), c.options), 1);
        EXPECT_EQ(dump_store(store), edited) << "what is written reads back to the store edited";
        ini_store_free(store);
    }
}

TEST(RepeatedKeys, WalkersSeeEveryAssignmentLookupsTheLast)
{
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, kUnit.data(), kUnit.size(), kCommon), 1);
    // [Unit] stands twice in the file and counts once: without INI_READ_SECTION_BLOCKS the later
    // header goes on with the first section, so its Before=rescue.service is listed after
    // IgnoreOnIsolate and ahead of [Service].
    EXPECT_EQ(store->sectionCount, 2);
    EXPECT_EQ(dump_store(store),
              "[Unit] #  A terminal login, as a distribution ships it\\n#\\n#  A unit for tests.\n"
              "  Description=Getty on %I\n"
              "  Documentation=man:agetty(8) man:systemd-getty-generator(8)\n"
              "  Documentation=https://example.org/serial-console.html\n"
              "  After=systemd-user-sessions.service plymouth-quit-wait.service\n"
              "  After=rc-local.service\n"
              "  Before=getty.target # If additional gettys are spawned during boot then we should make\\n"
              "# sure that this is synchronized before getty.target.\n"
              "  IgnoreOnIsolate=yes\n"
              "  Before=rescue.service # the later block of the same section\n"
              "[Service]\n"
              "  ExecStart=\n"
              "  ExecStart=-/sbin/agetty -o '-p -- \\\\u' --noclear - $TERM\n"
              "  Environment=A=1\n"
              "  Environment=B=2\n");
    // The first Before, getty.target, is still an entry, as the dump above shows; the lookup goes
    // to the last one, though it stands under the second header.
    EXPECT_STREQ(ini_store_value(store, "Unit", "Before"), "rescue.service");
    const std::string commented = "[a]\nport = 80 ; web\nk = x # one\n  y ;two\n";
    ASSERT_EQ(ini_store_load_buffer_with(store, commented.data(), commented.size(), kCommon | INI_READ_INLINE_COMMENTS),
              1);
    EXPECT_STREQ(ini_store_value(store, "a", "port"), "80");
    // The value is the two lines joined with a line end, without their indent and without the
    // comments "# one" and ";two" behind them.
    EXPECT_STREQ(ini_store_value(store, "a", "k"), "x\ny");
    // A long value whole beside its entry, its field cut at a character.
    const std::string longFile = "[a]\nk = " + kLongValue + "\n";
    ASSERT_EQ(ini_store_load_buffer_with(store, longFile.data(), longFile.size(), kCommon | INI_READ_LONG_TEXTS), 1);
    const IniEntry* entry = ini_find_entry(ini_store_find_section(store, "a"), "k");
    ASSERT_NE(entry, nullptr);
    // The field stops at 253 bytes because the two-byte character begins at byte 254: one byte
    // more would leave half a character at its end. The field is good for short texts;
    // ini_entry_value() gives the whole one.
    EXPECT_EQ(std::string(entry->value), std::string(253, 'v'));
    EXPECT_EQ(std::string(ini_entry_value(entry)), kLongValue);
    EXPECT_EQ(std::string(ini_store_value(store, "a", "k")), kLongValue);
    EXPECT_STREQ(ini_entry_key(entry), "k");
    EXPECT_STREQ(ini_section_name(ini_store_find_section(store, "a")), "a");
    EXPECT_STREQ(ini_entry_value(nullptr), "");
    EXPECT_EQ(ini_store_load_buffer_with(store, longFile.data(), longFile.size(), kCommon), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_LINE_TOO_LONG) << "without the option, as before";
    // Keys and names are as long as values, and cut alike in their fields.
    const std::string longKey = "[" + kLongName + "]\n" + kLongKey + " = 1\n";
    ASSERT_EQ(ini_store_load_buffer_with(store, longKey.data(), longKey.size(), kLong), 1);
    const IniSection* named = ini_store_find_section(store, kLongName.c_str());
    ASSERT_NE(named, nullptr);
    // Here the field is full to INI_TEXT_MAX, as there is no longer character at the cut to step
    // back from.
    EXPECT_EQ(std::string(named->name), std::string(INI_TEXT_MAX, 's'));
    EXPECT_EQ(std::string(ini_section_name(named)), kLongName);
    entry = ini_find_entry(named, kLongKey.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->key), std::string(253, 'k'));
    EXPECT_EQ(std::string(ini_entry_key(entry)), kLongKey);
    // A long key is not found by its first 253 bytes, although that is exactly what its field
    // holds: a lookup has to compare the whole text.
    EXPECT_EQ(ini_find_entry(named, std::string(253, 'k').c_str()), nullptr) << "the cut field is not the key";
    EXPECT_EQ(ini_store_get_long(store, kLongName.c_str(), kLongKey.c_str(), 0), 1);
    EXPECT_EQ(ini_store_load_buffer_with(store, longKey.data(), longKey.size(), kCommon), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_LINE_TOO_LONG) << "without the option, as before";
    // A long comment block, whole beside its record, its field cut.
    const std::string longBlocks = kLongBlock + "[a]\n" + kLongBlock + "k = 1\n" + kLongBlock;
    // Without its last line end, 709 bytes of the 710: the reader joins a comment's lines and
    // leaves that one out.
    const std::string block = kLongBlock.substr(0, kLongBlock.size() - 1);
    ASSERT_EQ(ini_store_load_buffer_with(store, longBlocks.data(), longBlocks.size(), kLong), 1);
    const IniSection* section = ini_store_find_section(store, "a");
    entry = ini_find_entry(section, "k");
    EXPECT_EQ(std::string(ini_section_comment(section)), block);
    EXPECT_EQ(std::string(ini_entry_comment(entry)), block);
    EXPECT_EQ(std::string(entry->comment), block.substr(0, INI_TEXT_MAX));
    // Cut differently from the entry's field above, which is filled to INI_TEXT_MAX in the middle
    // of a line. This one ends with a whole line: rfind gives the last line end at or before
    // INI_TEXT_MAX, and the text before it is what is kept.
    EXPECT_EQ(std::string(store->closingComment), block.substr(0, block.rfind('\n', INI_TEXT_MAX)))
        << "the closing comment's field holds its first lines";
    // Adding a key that exists replaces its value and comment. The long text kept beside the entry
    // has to go with the old comment, or the lookup below would still return it in place of "#
    // short".
    EXPECT_EQ(ini_store_add_entry(store, "a", "k", "1", "# short"), 1);
    EXPECT_STREQ(ini_entry_comment(ini_find_entry(ini_store_find_section(store, "a"), "k")), "# short");
    // A long comment handed to the store is taken and written as its lines.
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nk = 1\n", 10, kLong), 1);
    EXPECT_EQ(ini_store_add_entry(store, "a", "j", "2", block.c_str()), 1);
    EXPECT_EQ(ini_store_add_section(store, "b", ("many lines\n" + block).c_str()), 1);
    // The first line came without a marker and was given "# "; the others had theirs and are left
    // alone.
    EXPECT_EQ(std::string(ini_section_comment(ini_store_find_section(store, "b"))), "# many lines\n" + block);
    EXPECT_EQ(formatted(store), "[a]\nk = 1\n" + kLongBlock + "j = 2\n# many lines\n" + kLongBlock + "[b]\n");
    // The add takes this comment and the writer refuses it: an empty line between comment lines
    // would be read as no part of the comment, so the file could not give back what the store
    // holds. A return of 0 from ini_store_format is the refusal.
    EXPECT_EQ(ini_store_add_entry(store, "a", "j", "2", (block + "\n\n# after an empty line").c_str()), 1);
    EXPECT_EQ(ini_store_format(store, nullptr, 0), 0u);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_COMMENT_MARKER) << "an empty line reads back as none";
    // INI_READ_LONG_TEXTS lifts the limit for the comment as a whole, not for one of its lines.
    // The first line here is two bytes over INI_TEXT_MAX, through its "# ", and is again refused
    // at the writing and not at the add.
    EXPECT_EQ(ini_store_add_entry(store, "a", "j", "2", ("# " + std::string(INI_TEXT_MAX, 'c') + "\n" + block).c_str()),
              1);
    EXPECT_EQ(ini_store_format(store, nullptr, 0), 0u);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_LINE_TOO_LONG) << "a comment line keeps its limit";
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nk = 1\n", 10, kCommon), 1);
    // Without the option a comment handed over is refused when it is too long, while the load
    // below takes a file with the same comment and keeps the lines that fit. A caller can shorten
    // its text; the reader takes the file as it comes.
    EXPECT_EQ(ini_store_add_entry(store, "a", "j", "2", block.c_str()), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_TEXT_TOO_LONG) << "without the option, as before";
    ASSERT_EQ(ini_store_load_buffer_with(store, longBlocks.data(), longBlocks.size(), kCommon), 1);
    EXPECT_EQ(std::string(ini_entry_comment(ini_find_entry(ini_store_find_section(store, "a"), "k"))),
              block.substr(0, block.rfind('\n', INI_TEXT_MAX)))
        << "without the option, the first lines that fit, as before";
    ASSERT_EQ(ini_store_load_buffer_with(store, kUnit.data(), kUnit.size(), kCommon), 1);
    EXPECT_STREQ(ini_find_entry(ini_store_find_section(store, "Service"), "Environment")->value, "B=2");
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nn=1\nn=2\n", 12, kCommon), 1);
    EXPECT_EQ(ini_store_get_long(store, "a", "n", 0), 2);
    // Past the length at which a section's keys are found through a table.
    std::string many = "[a]\n";
    const int count = 3 * INI_INDEX_FROM;
    int lastK4 = 0;
    int k4s = 0;
    for (int i = 0; i < count; ++i) {
        many += "k" + std::to_string(i % 5) + "=" + std::to_string(i) + "\n";
        if (i % 5 == 4) {
            lastK4 = i;
            ++k4s;
        }
    }
    ASSERT_EQ(ini_store_load_buffer_with(store, many.data(), many.size(), kCommon), 1);
    EXPECT_EQ(ini_store_get_long(store, "a", "k4", 0), lastK4);
    // Returns 1 for a removal done, not the number of assignments that went; how many went is seen
    // from the count of entries below.
    EXPECT_EQ(ini_store_remove_entry(store, "a", "k4"), 1);
    EXPECT_EQ(ini_find_entry(ini_store_find_section(store, "a"), "k4"), nullptr);
    EXPECT_EQ(ini_store_find_section(store, "a")->entryCount, count - k4s);
    // Comes after the removal on purpose: taking out every fifth entry moved the others, and a
    // table that still held the old places would put the value in a wrong spot or miss it in the
    // lookup.
    ASSERT_EQ(ini_store_add_value(store, "a", "k3", "x"), 1);
    EXPECT_STREQ(ini_store_value(store, "a", "k3"), "x");
    ini_store_free(store);
}

// A typed read of a long value reads the whole value, not its cut field:
// each value below reads otherwise from its first INI_TEXT_MAX bytes.
TEST(LongTexts, TypedReadsSeeTheWholeValue)
{
    // The zeros alone are longer than a field, so what decides the result stands behind the cut.
    // Read from its field, `n` would be 0 and not 42, `x` 0 and not 0.5, and `blank` a valid 0
    // where the whole text is no number.
    const std::string zeros(INI_TEXT_MAX + 46, '0');
    const std::string file =
        "[a]\nn = " + zeros + "42\nblank = " + zeros + " 1\nx = " + zeros + ".5\nt = " + zeros + "\n";
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, file.data(), file.size(), kCommon | INI_READ_LONG_TEXTS), 1);
    long number = 0;
    EXPECT_EQ(ini_store_read_long(store, "a", "n", &number), 1);
    // Decimal in spite of the leading zeros; read as octal, the same digits would give 34.
    EXPECT_EQ(number, 42);
    EXPECT_EQ(ini_store_get_long(store, "a", "n", -1), 42);
    // The read calls return -1 for a text that is there but is not of the type asked for, while
    // the get calls fall back on the caller's default. The default in each check differs from what
    // a wrong reading would give, as the 7 below is neither 0 nor 1.
    EXPECT_EQ(ini_store_read_long(store, "a", "blank", &number), -1) << "digits with a blank are no number";
    EXPECT_EQ(ini_store_get_long(store, "a", "blank", -1), -1);
    double real = 0;
    EXPECT_EQ(ini_store_read_double(store, "a", "x", &real), 1);
    EXPECT_EQ(real, 0.5);
    EXPECT_EQ(ini_store_get_double(store, "a", "blank", -1.0), -1.0);
    int truth = 0;
    EXPECT_EQ(ini_store_read_bool(store, "a", "t", &truth), -1) << "a long run of zeros is not \"0\"";
    EXPECT_EQ(ini_store_get_bool(store, "a", "t", 7), 7);
    EXPECT_EQ(std::string(ini_store_get_text(store, "a", "blank", "")), zeros + " 1");
    ini_store_free(store);
}

// Past the length at which records are found through a table, long keys
// and names alike in their first 300 bytes are found whole, by their own
// hash; with INI_READ_ANY_CASE, the hash of a long text ignores case too.
TEST(LongTexts, TablesFindWholeKeysAndNames)
{
    std::string file;
    // Twice INI_INDEX_FROM sections with twice as many keys in each, so the sections and the keys
    // are both past the length for a table. The value s * 100 + k tells where an entry was found:
    // section 3, key 7 holds 307.
    for (int s = 0; s < 2 * INI_INDEX_FROM; ++s) {
        file += "[" + kLongName + std::to_string(s) + "]\n";
        for (int k = 0; k < 2 * INI_INDEX_FROM; ++k) {
            file += kLongKey + "_" + std::to_string(k) + " = " + std::to_string(s * 100 + k) + "\n";
        }
    }
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, file.data(), file.size(), kLong | INI_READ_ANY_CASE), 1);
    for (int s = 0; s < 2 * INI_INDEX_FROM; ++s) {
        // The lookup differs in case from the file in both texts: the name has capitals for its
        // first 300 bytes, the key for its first byte alone. Equal texts need equal hashes, so a
        // hash that kept the case would look in the wrong place.
        const std::string name = std::string(300, 'S') + std::to_string(s);
        for (int k = 0; k < 2 * INI_INDEX_FROM; ++k) {
            std::string key = kLongKey + "_" + std::to_string(k);
            key[0] = 'K';
            EXPECT_EQ(ini_store_get_long(store, name.c_str(), key.c_str(), -1), s * 100 + k) << s << " " << k;
        }
    }
    const std::string last = kLongKey + "_" + std::to_string(2 * INI_INDEX_FROM - 1);
    const std::string section = kLongName + "0";
    // The key removed is the section's last, and then the first one is asked for: its value is 0 +
    // 0 = 0, which the default of -1 keeps apart from a key not found.
    EXPECT_EQ(ini_store_remove_entry(store, section.c_str(), last.c_str()), 1);
    EXPECT_EQ(ini_store_get_long(store, section.c_str(), last.c_str(), -1), -1);
    EXPECT_EQ(ini_store_get_long(store, section.c_str(), (kLongKey + "_0").c_str(), -1), 0);
    // A long text looked up among short ones is read no further than theirs
    // (a checked build sees a read past their records).
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\nk = 1\n", 10, kCommon), 1);
    const std::string longer(8 * INI_FIELD_SIZE, 'a');
    EXPECT_EQ(ini_store_find_section(store, longer.c_str()), nullptr);
    EXPECT_EQ(ini_find_entry(ini_store_find_section(store, "a"), longer.c_str()), nullptr);
    // Loaded again, as the lookups above replaced the store's content with a short file.
    ASSERT_EQ(ini_store_load_buffer_with(store, file.data(), file.size(), kLong | INI_READ_ANY_CASE), 1);
    EXPECT_EQ(ini_store_remove_section(store, section.c_str()), 1);
    EXPECT_EQ(ini_store_find_section(store, section.c_str()), nullptr);
    // The first section is gone and the others have moved up, so the name after it is found only
    // if the table of the names was brought up to date.
    EXPECT_NE(ini_store_find_section(store, (kLongName + "1").c_str()), nullptr);
    ini_store_free(store);
}

// A store loaded for an edit of one section refuses changes to the keys of
// the others, whose entries it does not hold, and nothing else.
TEST(LoadForEdit, OtherSectionsKeysTakeNoChange)
{
    TempDir dir;
    const std::string path = dir.file("edit.ini");
    const std::string file = "[a]\nk = 1\n# about b\n[B]\nj = 2\n";
    write_bytes(path, file);
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_for_edit(store, path.c_str(), kCommon, "a"), 1);
    // The header of [B] and its comment are in the store, its entries are not, so a lookup of `j`
    // comes back empty although the file holds it.
    EXPECT_STREQ(ini_store_value(store, "B", "j"), "");
    EXPECT_STREQ(ini_section_comment(ini_store_find_section(store, "B")), "# about b");
    // The calls run here, while the array is filled, and a braced list is evaluated from left to
    // right. The last refusal is therefore that of remove_value, whose section and key are checked
    // after the loop; a call added behind it would change what is expected there.
    const struct {
        const char* name;
        int done;
    } refused[] = {
        {"set", ini_store_set_value(store, "B", "j", "3")},
        {"add", ini_store_add_entry(store, "B", "n", "3", "")},
        {"added value", ini_store_add_value(store, "B", "j", "3")},
        {"replacement", ini_store_replace_values(store, "B", "j", "3")},
        {"removal", ini_store_remove_entry(store, "B", "j")},
        {"removal of a value", ini_store_remove_value(store, "B", "j", "2") + 1},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(r.done, 0) << r.name;
    }
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_PARTIAL_STORE);
    EXPECT_STREQ(ini_store_last_error_section(store), "B");
    EXPECT_STREQ(ini_store_last_error_key(store), "j");
    // The save still works after refusals and gives back the other section's lines, among them the
    // "j = 2" that the store never held.
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path).value_or(""), file) << "refusals change nothing";
    // Returns 0 as the refusals do, but with no reason set: a null key is nothing to look for, and
    // the check for sections that were not loaded does not come into it.
    EXPECT_EQ(ini_store_remove_entry(store, "B", nullptr), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NONE) << "a null key is absent, as in a whole load";

    // Sections come and go; the edited section's keys take any change.
    EXPECT_EQ(ini_store_add_section(store, "B", "# b"), 1);
    EXPECT_EQ(ini_store_set_value(store, "c", "x", "1"), 1);
    EXPECT_EQ(ini_store_set_value(store, "a", "k", "2"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path).value_or(""), "[a]\nk = 2\n# b\n[B]\nj = 2\n[c]\nx = 1\n");
    // The whole section can go without its entries being known: its lines are left out of the save
    // together with the header and the comment.
    EXPECT_EQ(ini_store_remove_section(store, "B"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path).value_or(""), "[a]\nk = 2\n[c]\nx = 1\n");

    // The section is named as a lookup names it; the strict format loads
    // every entry; a missing file is made by the save.
    write_bytes(path, file);
    // The "b" given finds [B] because case is ignored, and the keys of that section can then be
    // set. The "A" below is [a] by the same rule, a section not loaded, and refused.
    ASSERT_EQ(ini_store_load_for_edit(store, path.c_str(), kCommon | INI_READ_ANY_CASE, "b"), 1);
    EXPECT_EQ(ini_store_set_value(store, "b", "j", "3"), 1);
    EXPECT_EQ(ini_store_set_value(store, "A", "k", "3"), 0);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(path).value_or(""), "[a]\nk = 1\n# about b\n[B]\nj = 3\n");
    write_bytes(path, "[a]\nk=1\n[b]\nj=2\n");
    ASSERT_EQ(ini_store_load_for_edit(store, path.c_str(), 0, "a"), 1);
    EXPECT_STREQ(ini_store_value(store, "b", "j"), "2");
    const std::string absent = dir.file("new.ini");
    // Returns 0 with the reason that there is no such file, and the store can be used all the
    // same: it remembers the path, takes the two sets and makes the file when saved.
    EXPECT_EQ(ini_store_load_for_edit(store, absent.c_str(), kCommon, "a"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_FILE_NOT_FOUND);
    EXPECT_EQ(ini_store_set_value(store, "a", "k", "1"), 1);
    // A key that no file holds yet has no lines for a second set to look in.
    EXPECT_EQ(ini_store_set_value(store, "a", "k", "2"), 1);
    ASSERT_EQ(ini_store_save(store), 1);
    EXPECT_EQ(read_bytes(absent).value_or(""), "[a]\nk=2\n");
    EXPECT_EQ(ini_store_load_for_edit(store, path.c_str(), kCommon, nullptr), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_NULL_TEXT);
    ini_store_free(store);
}

// A load for an edit that fails at a line keeps, as a load of one section
// does, the sections before it and the entries of its own: the others'
// keys still take no change, the save is refused, and a write gives what
// the store holds (the end of the others' lines was never read).
TEST(LoadForEdit, AFailedLoadRefusesTheOtherSectionsKeys)
{
    TempDir dir;
    const std::string path = dir.file("edit.ini");
    // The bad line stands in [b], not in the section asked for: the others are still read line by
    // line to find where they end, so a fault there fails the load too.
    write_bytes(path, "[a]\nk=1\n[b]\nj=2\nx=3\nbad line\n");
    IniStore* part = ini_store_new();
    ASSERT_EQ(ini_store_load_for_edit(part, path.c_str(), kCommon, "a"), 0);
    EXPECT_EQ(ini_store_last_error_reason(part), INI_REASON_NO_EQUALS);
    EXPECT_EQ(ini_store_set_value(part, "b", "j", "9"), 0);
    EXPECT_EQ(ini_store_last_error_reason(part), INI_REASON_PARTIAL_STORE);
    EXPECT_EQ(ini_store_save(part), 0);
    EXPECT_EQ(ini_store_last_error_reason(part), INI_REASON_PARTIAL_STORE);
    // This is why the save above has to be refused: what the store can give is [b] without j and
    // x, and put over the file it would lose both lines. The file is then checked to be as it was.
    EXPECT_EQ(formatted(part), "[a]\nk=1\n[b]\n");
    EXPECT_EQ(read_bytes(path).value_or(""), "[a]\nk=1\n[b]\nj=2\nx=3\nbad line\n");
    ini_store_free(part);
}

// A key that a removal of values leaves with one assignment is a key
// assigned once: a set takes it; one left with several still refuses it.
TEST(RepeatedKeys, ValuesLeftByARemovalTakeWhatTheirCountAllows)
{
    IniStore* store = ini_store_new();
    const std::string unit = kServiceUnit;
    ASSERT_EQ(ini_store_load_buffer_with(store, unit.data(), unit.size(), kCommon), 1);
    // The key is assigned LANG=C, TZ=UTC and DEBUG=1, in this order. With DEBUG=1 gone two are
    // left and a set is still refused; with LANG=C gone too there is one, and the set takes it.
    // The count has to follow each removal for that.
    EXPECT_EQ(ini_store_remove_value(store, "Service", "Environment", "DEBUG=1"), 1);
    EXPECT_STREQ(ini_store_value(store, "Service", "Environment"), "TZ=UTC") << "the last one left";
    EXPECT_EQ(ini_store_set_value(store, "Service", "Environment", "X=1"), 0);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_SEVERAL_VALUES);
    EXPECT_EQ(ini_store_remove_value(store, "Service", "Environment", "LANG=C"), 1);
    EXPECT_EQ(ini_store_set_value(store, "Service", "Environment", "TZ=CET"), 1);
    // TZ=CET stands where TZ=UTC stood, as the set changes the line in place. The comment lines
    // went with the two values they belonged to.
    EXPECT_EQ(formatted(store),
              replaced(replaced(kServiceUnit, "# the locale\nEnvironment=LANG=C\nEnvironment=TZ=UTC\n",
                                "Environment=TZ=CET\n"),
                       "\n# debugging, for now\nEnvironment=DEBUG=1\n", ""));
    EXPECT_EQ(ini_store_remove_value(store, "Service", "Environment", "TZ=CET"), 1);
    EXPECT_EQ(ini_find_entry(ini_store_find_section(store, "Service"), "Environment"), nullptr);
    // A null value or a null store gives 0, nothing removed, and not the -1 of a refusal.
    EXPECT_EQ(ini_store_remove_value(store, "Service", "Environment", nullptr), 0);
    EXPECT_EQ(ini_store_remove_value(nullptr, "Service", "Environment", "TZ=CET"), 0);
    ini_store_free(store);
}

// An added value that a removal leaves first under its header copies the
// line after it, which stays as deep as itself, not the file's last line.
TEST(RepeatedKeys, AnAddedValueLeftFirstCopiesTheLineAfterIt)
{
    IniStore* store = ini_store_new();
    const std::string text = " [t]\n j = \n k=1\n\n[u]\nj = 1\n";
    ASSERT_EQ(ini_store_load_buffer_with(store, text.data(), text.size(), kCommon), 1);
    // The added line first follows " j = " and the removal then takes that one away, so the new
    // line has lost the one it stood behind. It is expected as " j=2", with the indent and the
    // bare "=" of " k=1"; copied from the file's last line it would be "j = 2", without an indent
    // and so less deep than its neighbour.
    EXPECT_EQ(ini_store_add_value(store, "t", "j", "2"), 1);
    EXPECT_EQ(ini_store_remove_value(store, "t", "j", ""), 1);
    EXPECT_EQ(formatted(store), " [t]\n j=2\n k=1\n\n[u]\nj = 1\n");
    ini_store_free(store);
}

// A comment handed over with an add reads back on the record it was given
// to, or the add is refused and changes nothing.
TEST(AddedComments, ReadBackWhereTheyWereGiven)
{
    // Both sets name the bit themselves, one setting it and one clearing it, so the cases do not
    // depend on whether kCommon holds it.
    const unsigned kGlobal = kCommon | INI_READ_GLOBAL_KEYS;
    const unsigned kNoGlobal = kCommon & ~INI_READ_GLOBAL_KEYS;
    struct {
        const char* name;
        std::string bytes;
        unsigned options;
        const char* section;
        const char* key; // null: the section's own comment
        const char* comment;
        int reason;
        std::string after;
    } cases[] = {
        // The global keys stand under no header: a comment above them is
        // their first key's, or, with none, the next section's.
        {"the global keys' section", "k=1\n[a]\nj=2\n", kGlobal, "", nullptr, "#n", INI_REASON_GLOBAL_COMMENT,
         "k=1\n[a]\nj=2\n"},
        {"the global keys' section, yet to hold a key", "[a]\nj=2\n", kGlobal, "", nullptr, "n",
         INI_REASON_GLOBAL_COMMENT, "[a]\nj=2\n"},
        {"the global keys' section, its comment emptied", "k=1\n", kGlobal, "", nullptr, "", 0, "k=1\n"},
        {"a global key", "k=1\n[a]\n", kGlobal, "", "j", "#n", 0, "k=1\n#n\nj=\n[a]\n"},
        {"a section after the global keys", "k=1\n[a]\nj=2\n", kGlobal, "a", nullptr, "#n", 0, "k=1\n#n\n[a]\nj=2\n"},
        {"an empty name with a header", "[a]\n", kNoGlobal, "", nullptr, "#n", 0, "[a]\n#n\n[]\n"},
        {"an empty name in the strict format", "[a]\r\n", 0, "", nullptr, "#n", 0, "[a]\r\n#n\r\n[]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniStore* store = ini_store_new();
        ASSERT_EQ(ini_store_load_buffer_with(store, c.bytes.data(), c.bytes.size(), c.options), 1);
        const std::string loaded = dump_store(store);
        // The key is added with an empty value, hence the "j=" in the expected bytes.
        int added = c.key == nullptr ? ini_store_add_section(store, c.section, c.comment)
                                     : ini_store_add_entry(store, c.section, c.key, "", c.comment);
        EXPECT_EQ(added, c.reason == 0 ? 1 : 0);
        EXPECT_EQ(ini_store_last_error_reason(store), c.reason) << ini_reason_text(ini_store_last_error_reason(store));
        if (c.reason != 0) {
            // An add that is refused for its comment must not leave the section or key behind
            // without it.
            EXPECT_EQ(dump_store(store), loaded) << "a refusal changes nothing";
        }
        const std::string after = formatted(store);
        EXPECT_EQ(after, c.after) << ini_reason_text(ini_store_last_error_reason(store));
        const std::string edited = dump_store(store);
        ASSERT_EQ(ini_store_load_buffer_with(store, after.data(), after.size(), c.options), 1);
        EXPECT_EQ(dump_store(store), edited) << "what is written reads back to the store edited";
        ini_store_free(store);
    }
    // Past the first section, an empty name would need a header "[]",
    // which reads as an error where the global keys are read.
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, "[a]\n", 4, kGlobal), 1);
    // The add goes through, since without a comment nothing is misplaced yet; the writer is the
    // one to refuse, as it alone has to find a header for the name. Where the global keys stand
    // first in the file, the same empty name needs no header and is written.
    EXPECT_EQ(ini_store_add_section(store, "", ""), 1);
    EXPECT_EQ(ini_store_format(store, nullptr, 0), 0u);
    EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_EMPTY_SECTION_NAME);
    ini_store_free(store);
}

// The default store, handed to the calls that come in the store form alone.
TEST(RepeatedKeys, DefaultStoreTakesTheStoreCalls)
{
    // Counts on no test before it having left the default store open, and closes it at its end so
    // that the next one finds the same.
    EXPECT_EQ(ini_default_store(), nullptr);
    ASSERT_EQ(ini_load_buffer("[a]\nk=1\n", 8), 1);
    ASSERT_NE(ini_default_store(), nullptr);
    EXPECT_EQ(ini_default_store(), ini_get_store());
    // A second value of a key is refused in this store, loaded without options, while a key it
    // does not hold yet takes its first value through the same call. The refusal is read back
    // through ini_last_error_reason(), which shows that both forms look at one store.
    EXPECT_EQ(ini_store_add_value(ini_default_store(), "a", "k", "2"), 0);
    EXPECT_EQ(ini_last_error_reason(), INI_REASON_SEVERAL_VALUES);
    EXPECT_EQ(ini_store_add_value(ini_default_store(), "a", "j", "2"), 1);
    EXPECT_STREQ(ini_get_value("a", "j"), "2");
    ini_close(0);
    EXPECT_EQ(ini_default_store(), nullptr);
}

} // namespace

// Past the length from which the sections are indexed, as walked: a name
// finds its first section, each block its own, and a removed first hands
// the name to the next.
TEST(SectionBlocks, TheFirstOfANameIsFoundAsBlocksGo)
{
    // Twenty [Route] sections, the i-th with Metric=i, each followed by a section of another name,
    // so that no two of a name are neighbours. Each header counts for itself, which gives 40;
    // merged by name they would be 21.
    std::string bytes;
    for (int i = 0; i < 20; ++i) {
        bytes += "[Route]\nMetric=" + std::to_string(i) + "\n[other" + std::to_string(i) + "]\n";
    }
    IniStore* store = ini_store_new();
    ASSERT_EQ(ini_store_load_buffer_with(store, bytes.data(), bytes.size(), kBlocks), 1);
    EXPECT_EQ(store->sectionCount, 40);
    for (int i = 0; i < 20; ++i) {
        EXPECT_STREQ(ini_entry_value(ini_find_entry(ini_store_find_block(store, "Route", i), "Metric")),
                     std::to_string(i).c_str());
    }
    EXPECT_EQ(ini_store_find_block(store, "Route", 20), nullptr);
    // In round i the routes before i are gone, so the name has to find the one with Metric=i. A
    // removal by name is refused while more than one is left, and the block call takes the first
    // away; in round 19 a single route is left, and the removal by name does it.
    for (int i = 0; i < 20; ++i) {
        EXPECT_STREQ(ini_entry_value(ini_find_entry(ini_store_find_section(store, "Route"), "Metric")),
                     std::to_string(i).c_str());
        EXPECT_EQ(ini_store_remove_section(store, "Route"), i < 19 ? 0 : 1);
        if (i < 19) {
            EXPECT_EQ(ini_store_last_error_reason(store), INI_REASON_SEVERAL_SECTIONS);
            // The section is looked up anew in each round, as a removal may move the ones behind
            // it and an older pointer would then mean another section.
            EXPECT_EQ(ini_store_remove_block(store, ini_store_find_section(store, "Route")), 1);
        }
    }
    EXPECT_EQ(ini_store_find_section(store, "Route"), nullptr);
    EXPECT_EQ(ini_store_find_block(store, "Route", 0), nullptr);
    EXPECT_EQ(ini_store_find_block(store, "Route", -1), nullptr);
    // The name had gone from the index altogether and has to come back with the new section. The
    // second one added then becomes block 1, and the name goes on finding the first.
    IniSection* added = ini_store_add_block(store, "Route", "# again");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ini_store_find_section(store, "Route"), added);
    IniSection* second = ini_store_add_block(store, "Route", "");
    EXPECT_EQ(ini_store_find_block(store, "Route", 1), second);
    EXPECT_EQ(ini_store_find_section(store, "Route"), added);
    ini_store_free(store);
}
