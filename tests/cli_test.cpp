// SPDX-License-Identifier: MIT
// The command-line tool, run as scripts run it, in a fresh folder each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <inifile/inifile.h>

#ifndef _WIN32
#  include <unistd.h>
#endif

#include "support.h"

using namespace std::string_literals;

namespace {

// Runs the inifile tool as a child process over small files and compares its exit status, its
// standard output and error, and the bytes it leaves on disk with what is expected. The strings at
// the top are inputs and results that the tables below share; some are built from earlier ones and
// must stay defined after them. Two large tables feed one loop apiece, which resolves placeholders
// such as FILE, SEARCH, usage and same. The other tests hand the printed JSON or shell text to a
// real parser or shell, run many sets at once, or watch whether a file was replaced.
const std::string kFile = "# about the service\n[server]\n; the port it listens on\nport=8080\nhost=example\n[empty]\n";
// kFile again, with CR LF at the end of its lines. A strict run writes this form even where it
// read plain LF, so "format --strict" of kFile is expected to print it. A change to one of the two
// strings needs the same change in the other.
const std::string kFileCrLf =
    "# about the service\r\n[server]\r\n; the port it listens on\r\nport=8080\r\nhost=example\r\n"
    "[empty]\r\n";

// A key assigned twice, a comment above the second.
const std::string kRepeats = "[s]\nk=1\n# two\nk=2\nj=x\n";
// What "set k 3 --all" leaves of kRepeats: the new value stands where the first assignment stood,
// and the second one goes together with its comment "# two". The other key, j, keeps its line.
const std::string kSetAll = "[s]\nk=3\nj=x\n";
// Read two ways by the cases: without --inline-comments the value is "v ; the note", with it the
// value is "v" and a set must keep the note after the new value. The blanks round "=" also show
// that a set keeps the spacing of the line it changes.
const std::string kInline = "[s]\nk = v ; the note\n";
// A MySQL option file, whose switches are keys alone; a PlatformIO
// environment, one flag of its list commented out.
const std::string kMyCnf = "[mysqld]\nskip-name-resolve\nport = 3306\n";
// Nothing follows "build_flags =", so the value begins with an empty line: it reads as "", "-DFOO"
// and "-DBAZ=1", joined by line ends. The commented line starts at the margin, yet must not end
// the value; if it did, "-DBAZ=1" would no longer belong to the list.
const std::string kPlatformIo = "[env:uno]\nbuild_flags =\n    -DFOO\n;    -DBAR\n    -DBAZ=1\nlib_deps = x\n";
// A value continued on a line that reads as a record of --format lines.
const std::string kForged = "[s]\nk = a\n  x\tPATH\t/opt/evil\nk=2\n";
// The common tail of the messages that refuse a record which would read as two. It holds the
// closing line end, so it has to come last in an expected error text.
const std::string kSplits = ": -z ends each record with a NUL byte instead, or --format json prints it whole\n";

// A unit as systemd reads it: keys repeated on purpose, a header repeated.
const std::string kUnitHead = "#  A terminal login, as a distribution ships it\n"
                              "#\n"
                              "#  Terminal logins on the first virtual console.\n"
                              "\n"
                              "[Unit]\n";
// Apart from kUnitHead so that the Description line can go between the two, once as it was and
// once as changed. Four backslashes before the "u" here are two in the file. The second [Unit]
// header at the end has no After line, so an added After belongs in the first section and not at
// the end of the file.
const std::string kUnitTail = "Documentation=man:agetty(8) man:systemd-getty-generator(8)\n"
                              "Documentation=file:/usr/share/doc/getty/README\n"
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
                              "Environment=LANG=\n"
                              "Environment=LC_ALL=C\n"
                              "Type=idle\n"
                              "\n"
                              "[Unit]\n"
                              "ConditionPathExists=/dev/tty0\n";
// The unit that the cases start from. Each byte of it matters, since the expected files below
// differ from it in one line and are compared whole.
const std::string kUnit = kUnitHead + "Description=Getty on %I\n" + kUnitTail;
// The result of setting Description in kUnit: that line has changed, while the comments, the
// repeated keys, the empty assignments and the second [Unit] section stay byte for byte.
const std::string kUnitDescribed = kUnitHead + "Description=Getty on a terminal\n" + kUnitTail;
// The result of "set --add" for After in kUnit. The lambda finds the last After line and inserts
// the new one directly behind its line end, so the order is systemd-user-sessions, rc-local,
// network.target, then the blank line. The text in `last` has to occur in kUnit, because the place
// is computed from where it is found.
const std::string kUnitAfter = [] {
    std::string unit = kUnit;
    std::string last = "After=rc-local.service\n";
    return unit.insert(unit.find(last) + last.size(), "After=network.target\n");
}();

// One run of the tool and what must come of it. The rows of kCases fill the fields by position, so
// a field that is added or moved changes the meaning of each row after it; a new one needs a value
// in the whole table.
struct CliCase {
    // Put in the trace of a failed expectation. The rows share the same checks, so a line number
    // alone would not tell which row failed.
    const char* name;
    std::vector<std::string> args;   // "FILE" stands for the path of the file below
    std::optional<std::string> file; // "settings.ini" before the run; none: absent
    // The bytes for the tool's standard input. They matter to commands that name "-" as a file,
    // and to a merge with one file argument, which reads its source from there.
    std::string input;
    // Compared whole, with "FILE" turned into the path. The exception is a text that begins with
    // "usage:", of which the output needs to have no more than the same beginning.
    std::string out;
    std::string err; // "usage" stands for any text that ends in a usage line
    // In this table 0 means done, 1 a refusal, a failed check or something absent, 2 a wrong
    // command line, and 3 a file that could not be loaded. A missing file gives 3 to a get, but 1
    // to a set or del with --existing.
    int status;
    // With no value here, the file must not exist after the run, as when a del meets a missing
    // file and must not create it.
    std::optional<std::string> after; // the file after the run; "same": as before
};

// An optional, so that it compares directly with the field `after`. A row without a value there
// differs from it and keeps its own meaning, that the file is absent. One consequence is that a
// row cannot expect a file whose whole text is the word "same".
const std::optional<std::string> kSame = std::string("same");

// A std::string copy, so that rows can use it as a file, as input and in comparisons. The cases
// rely on its three Environment assignments, LANG=C, TZ=UTC and DEBUG=1, the first and the last
// under a comment of their own.
const std::string kService = kServiceUnit;
// The lines of kService that stand before its Environment assignments. The expected files of the
// "del --value" rows are this text plus what is left of the rest, so it has to match the start of
// that unit byte for byte.
const std::string kServiceHead = "[Unit]\nDescription=A daemon for tests\n\n[Service]\nExecStart=/usr/bin/daemon\n";
// A file of one section, key and value of `length` bytes each.
std::string long_texts(std::size_t length)
{
    // Takes 3 * length + 5 bytes: long_texts(3) gives "[sss]\nkkk=vvv\n", 14 bytes, and a length
    // of 600 gives 1805. The letters s, k and v are fixed because the rows rebuild the same texts
    // for their arguments, as in std::string(600, 'k').
    return "[" + std::string(length, 's') + "]\n" + std::string(length, 'k') + "=" + std::string(length, 'v') + "\n";
}
// Past twice a field, as a stack buffer of a line held; and past a block
// of the written form.
const std::string kLong600 = long_texts(600);
// 196,613 bytes in all. The merge and format rows read it from standard input or a file and so run
// on each platform, whereas the rows that pass texts of this length as arguments are left out on
// Windows.
const std::string kLong64K = long_texts(65536);

// Returns a copy of `text` with the first occurrence of `from` exchanged for `to`; an empty `to`
// deletes it. `from` has to occur: otherwise the position is past the end and std::string::replace
// throws, and since the calls fill a table before main runs, that would end the program before a
// test starts.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Works on the parameter, which is a copy, so the constant that a caller passes stays as it is
    // for the other rows.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A WireGuard file of two peers, and a .network file of two routes.
const std::string kPeers =
    "[Interface]\nPrivateKey = s1\n\n# laptop\n[Peer]\nPublicKey = p1\nAllowedIPs = 10.0.0.2/32\n"
    "\n[Peer]\nPublicKey = p2\nAllowedIPs = 10.0.0.3/32\n";
// [Match] comes first, so the second [Route] is the third section of the file: "--block 2" must
// count the sections of the given name and not all sections. Metric stands in the second route
// alone, which makes a change in the wrong place visible.
const std::string kRoutes =
    "[Match]\nName=eth0\n\n[Route]\nGateway=192.0.2.1\n\n[Route]\nGateway=192.0.2.2\nMetric=100\n";

// Rows do not depend on one another, as each starts in its own folder. Expected output with NUL
// bytes needs the s suffix, since a plain literal would end at the first of them. In the "--all
// -z" row the text is cut in two literals between "\0" and "2": written together, "\02" would be
// one octal escape, a single byte of value 2.
const CliCase kCases[] = {
    // get
    {"get a value", {"get", "FILE", "server", "port"}, kFile, "", "8080\n", "", 0, kSame},
    {"get a section", {"get", "FILE", "server"}, kFile, "", "port=8080\nhost=example\n", "", 0, kSame},
    {"set under a section name longer than a field",
     {"set", "FILE", std::string(300, 's'), std::string(300, 'k'), "w"},
     "[" + std::string(300, 's') + "]\n" + std::string(300, 'k') + "=v\n",
     "",
     "",
     "",
     0,
     "[" + std::string(300, 's') + "]\n" + std::string(300, 'k') + "=w\n"},
    {"set a section, key and value of 600 bytes",
     {"set", "FILE", std::string(600, 's'), std::string(600, 'k'), std::string(600, 'v')},
     "[a]\nk=1\n",
     "",
     "",
     "",
     0,
     "[a]\nk=1\n" + kLong600},
    {"get a value of 600 bytes",
     {"get", "FILE", std::string(600, 's'), std::string(600, 'k')},
     kLong600,
     "",
     std::string(600, 'v') + "\n",
     "",
     0,
     kSame},
    {"merge texts of 600 bytes", {"merge", "FILE"}, "[a]\nk=1\n", kLong600, "", "", 0, "[a]\nk=1\n" + kLong600},
    {"merge texts of 64 KiB", {"merge", "FILE"}, "[a]\nk=1\n", kLong64K, "", "", 0, "[a]\nk=1\n" + kLong64K},
    {"format texts of 64 KiB", {"format", "FILE"}, kLong64K, "", kLong64K, "", 0, kSame},
#ifndef _WIN32
    // Windows takes a command line of at most 32,767 characters.
    {"set a section, key and value of 64 KiB",
     {"set", "FILE", std::string(65536, 's'), std::string(65536, 'k'), std::string(65536, 'v')},
     std::nullopt,
     "",
     "",
     "",
     0,
     kLong64K},
    {"get a value of 64 KiB",
     {"get", "FILE", std::string(65536, 's'), std::string(65536, 'k')},
     kLong64K,
     "",
     std::string(65536, 'v') + "\n",
     "",
     0,
     kSame},
#endif
    {"get under a section name longer than a field",
     {"get", "FILE", std::string(300, 's'), std::string(300, 'k')},
     "[" + std::string(300, 's') + "]\n" + std::string(300, 'k') + "=v\n",
     "",
     "v\n",
     "",
     0,
     kSame},
    {"get an absent key",
     {"get", "FILE", "server", "nope"},
     kFile,
     "",
     "",
     "inifile: FILE: no key nope in [server]\n",
     1,
     kSame},
    {"get an absent section", {"get", "FILE", "nope"}, kFile, "", "", "inifile: FILE: no section [nope]\n", 1, kSame},
    {"get with a default", {"get", "FILE", "server", "nope", "--default", "-1"}, kFile, "", "-1\n", "", 0, kSame},
    {"get with the default first", {"get", "--default=x", "FILE", "nope", "k"}, kFile, "", "x\n", "", 0, kSame},
    {"get a value as JSON",
     {"get", "FILE", "server", "port", "--format", "json"},
     kFile,
     "",
     "\"8080\"\n",
     "",
     0,
     kSame},
    {"get the default as JSON",
     {"get", "FILE", "server", "nope", "--default", "a\"b", "--format", "json"},
     kFile,
     "",
     "\"a\\\"b\"\n",
     "",
     0,
     kSame},
    {"get a section as JSON",
     {"get", "FILE", "server", "--format", "json"},
     kFile,
     "",
     "{\"port\":\"8080\",\"host\":\"example\"}\n",
     "",
     0,
     kSame},
    {"get in an unknown format", {"get", "FILE", "server", "--format", "sh"}, kFile, "", "", "usage", 2, kSame},
    {"get from standard input", {"get", "-", "server", "host"}, std::nullopt, kFile, "example\n", "", 0, std::nullopt},
    {"get from a missing file",
     {"get", "FILE", "server", "port"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist\n",
     3,
     std::nullopt},
    {"get from a file that fails",
     {"get", "FILE", "a", "k"},
     "[a]\nk=v\n[broken\n",
     "",
     "",
     "inifile: FILE:3: a header without \"]\"\n",
     3,
     kSame},
    {"get from a file that fails strictly",
     {"get", "--strict", "FILE", "a", "k"},
     "[a]\nk=v\n\n",
     "",
     "",
     "inifile: FILE:3: an empty line (without --strict, the file is read as INI files commonly are)\n",
     3,
     kSame},
    {"get from a file that fails in both formats",
     {"get", "--strict", "FILE", "a", "k"},
     "[a]\nk=v\n[broken\n",
     "",
     "",
     "inifile: FILE:3: a header without \"]\"\n",
     3,
     kSame},
    {"get in the common dialect",
     {"get", "FILE", "server", "port"},
     "\n[server]\n  port = 80\n",
     "",
     "80\n",
     "",
     0,
     kSame},
    // set
    {"set keeps the comment and place",
     {"set", "FILE", "server", "port", "9090"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=9090\nhost=example\n[empty]\n"},
    {"set changes one line of a real file",
     {"set", "FILE", "Server", "port", "8080"},
     "# licence\n\n[Server]\n  host   = example\n  port   = 80\n\n[Other]\n",
     "",
     "",
     "",
     0,
     "# licence\n\n[Server]\n  host   = example\n  port   = 8080\n\n[Other]\n"},
    {"set strictly writes the strict form",
     {"set", "--strict", "FILE", "server", "port", "9090"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\r\n[server]\r\n; the port it listens on\r\nport=9090\r\nhost=example\r\n[empty]\r\n"},
    {"set a new key goes last in its section",
     {"set", "FILE", "server", "debug", "on"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=8080\nhost=example\ndebug=on\n[empty]\n"},
    {"set a new section goes last",
     {"set", "FILE", "log", "level", "3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=3\n"},
    {"set with a comment as it is",
     {"set", "FILE", "log", "level", "3", "--comment", "# added"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\n# added\nlevel=3\n"},
    {"set in a new section writes in the file's style",
     {"set", "--comment", "added", "FILE", "log", "level", "3"},
     "# about\n[ server ]\n  port = 80\n",
     "",
     "",
     "",
     0,
     "# about\n[ server ]\n  port = 80\n[ log ]\n# added\n  level = 3\n"},
    {"set with a comment without its marker takes the file's last marker",
     {"set", "--comment", "added", "FILE", "log", "level", "3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\n; added\nlevel=3\n"},
    {"set a value beginning with -",
     {"set", "FILE", "log", "--", "level", "-3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=-3\n"},
    {"set creates a missing file", {"set", "FILE", "a", "k", "v"}, std::nullopt, "", "", "", 0, "[a]\nk=v\n"},
    {"set refuses what would not read back",
     {"set", "FILE", "server", "#url", "x"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set #url in [server]: a key begins with \"#\", \";\" or \"[\"\n",
     1,
     kSame},
    {"set strictly refuses a value with =",
     {"set", "--strict", "FILE", "server", "url", "http://y?q=1"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set url in [server]: a value holds \"=\", where the line would be split\n",
     1,
     kSame},
    {"set refuses a comment that would not read back",
     {"set", "FILE", "a", "k", "v", "--comment", "#x\ny"},
     kFile,
     "",
     "",
     "inifile: FILE: not saved: a comment line does not begin with \"#\" or \";\"\n",
     1,
     kSame},
    {"set refuses a key too long",
     {"set", "FILE", "a", std::string(300, 'k'), "v", "--strict"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set " + std::string(300, 'k') +
         " in [a]: a text does not fit its field (a name, key, value or comment holds "
         "at most 254 bytes)\n",
     1,
     kSame},
    {"set refuses a comment too long once marked",
     {"set", "FILE", "a", "k", "v", "--comment", std::string(INI_TEXT_MAX, 'c'), "--strict"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set the comment: a text does not fit its field (a name, key, value or comment holds "
     "at most 254 bytes)\n",
     1,
     kSame},
    {"set never writes a file that fails to load",
     {"set", "FILE", "a", "k", "v"},
     "[a]\n[broken\n",
     "",
     "",
     "inifile: FILE:2: a header without \"]\"\n",
     3,
     kSame},
    {"set on standard input writes standard output",
     {"set", "-", "server", "port", "1"},
     std::nullopt,
     "[server]\nport = 8080\n",
     "[server]\nport = 1\n",
     "",
     0,
     std::nullopt},
    // del
    {"del a key takes its comment",
     {"del", "FILE", "server", "port"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\nhost=example\n[empty]\n"},
    {"del a section", {"del", "FILE", "server"}, kFile, "", "", "", 0, "[empty]\n"},
    {"del what is absent", {"del", "FILE", "server", "nope"}, kFile, "", "", "", 0, kSame},
    {"del what is absent, strictly", {"del", "--strict", "FILE", "nope"}, kFile, "", "", "", 0, kSame},
    {"del on standard input",
     {"del", "-", "a", "k"},
     std::nullopt,
     "[a]\nk=v\nj=w\n",
     "[a]\nj=w\n",
     "",
     0,
     std::nullopt},
    // --strict is the format alone, for every command; --existing makes
    // what is absent an error for set and del, writing nothing
    {"del strictly reads the strict format",
     {"del", "--strict", "FILE", "server", "nokey"},
     "[server]\n\nk = v\n",
     "",
     "",
     "inifile: FILE:2: an empty line (without --strict, the file is read as INI files commonly are)\n",
     3,
     kSame},
    {"del an absent key of a common file, existing",
     {"del", "FILE", "server", "nokey", "--existing"},
     "[server]\n\nk = v\n",
     "",
     "",
     "inifile: FILE: no key nokey in [server]\n",
     1,
     kSame},
    {"del an absent section, existing",
     {"del", "--existing", "FILE", "nope"},
     kFile,
     "",
     "",
     "inifile: FILE: no section [nope]\n",
     1,
     kSame},
    {"del from a missing file, existing",
     {"del", "--existing", "FILE", "a", "k"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist\n",
     1,
     std::nullopt},
    {"del a key, existing",
     {"del", "--existing", "FILE", "server", "host"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=8080\n[empty]\n"},
    {"del a key, existing and strictly",
     {"del", "--existing", "--strict", "FILE", "server", "host"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\r\n[server]\r\n; the port it listens on\r\nport=8080\r\n[empty]\r\n"},
    {"set a key, existing",
     {"set", "--existing", "FILE", "server", "port", "1"},
     kFile,
     "",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=1\nhost=example\n[empty]\n"},
    {"set an absent key, existing",
     {"set", "--existing", "FILE", "server", "debug", "on"},
     kFile,
     "",
     "",
     "inifile: FILE: no key debug in [server] (without --existing, set adds it)\n",
     1,
     kSame},
    {"set in an absent section, existing",
     {"set", "FILE", "log", "level", "3", "--existing"},
     kFile,
     "",
     "",
     "inifile: FILE: no section [log] (without --existing, set adds it)\n",
     1,
     kSame},
    {"set in a missing file, existing",
     {"set", "--existing", "FILE", "a", "k", "v"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist (without --existing, set adds it)\n",
     1,
     std::nullopt},
    {"set an absent key of a common file, existing",
     {"set", "--existing", "FILE", "server", "nokey", "v"},
     "[server]\n\nk = v\n",
     "",
     "",
     "inifile: FILE: no key nokey in [server] (without --existing, set adds it)\n",
     1,
     kSame},
    {"get takes no --existing", {"get", "--existing", "FILE", "server", "port"}, kFile, "", "", "usage", 2, kSame},
    {"list strictly",
     {"list", "--strict", "FILE"},
     "[a]\n\n",
     "",
     "",
     "inifile: FILE:2: an empty line (without --strict, the file is read as INI files commonly are)\n",
     3,
     kSame},
    {"check strictly", {"check", "FILE", "--strict"}, "[a]\n\n", "", "FILE:2: an empty line\n", "", 1, kSame},
    // arguments that begin with "-"
    {"set a negative value", {"set", "FILE", "log", "level", "-3"}, kFile, "", "", "", 0, kFile + "[log]\nlevel=-3\n"},
    {"set the value -", {"set", "FILE", "log", "-", "-"}, kFile, "", "", "", 0, kFile + "[log]\n-=-\n"},
    {"get a key beginning with -", {"get", "-", "a", "-x"}, std::nullopt, "[a]\n-x=1\n", "1\n", "", 0, std::nullopt},
    {"an unknown long option stays an error", {"set", "FILE", "log", "level", "--3"}, kFile, "", "", "usage", 2, kSame},
    {"a long option after -- is a value",
     {"set", "FILE", "log", "level", "--", "--3"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=--3\n"},
    // list
    {"list the sections", {"list", "FILE"}, kFile, "", "server\nempty\n", "", 0, kSame},
    {"list the keys of a section", {"list", "FILE", "server"}, kFile, "", "port\nhost\n", "", 0, kSame},
    {"list as lines",
     {"list", "FILE", "--format", "lines"},
     kFile,
     "",
     "server\tport\t8080\nserver\thost\texample\n",
     "",
     0,
     kSame},
    {"list as shell assignments",
     {"list", "--format=sh", "FILE"},
     "[my app]\n2nd=it's\n",
     "",
     "my_app_2nd='it'\\''s'\n",
     "",
     0,
     kSame},
    {"list as JSON",
     {"list", "FILE", "--format", "json"},
     kFile,
     "",
     "{\"server\":{\"port\":\"8080\",\"host\":\"example\"},\"empty\":{}}\n",
     "",
     0,
     kSame},
    {"list a section as JSON", {"list", "FILE", "empty", "--format=json"}, kFile, "", "{\"empty\":{}}\n", "", 0, kSame},
    {"list with a prefix",
     {"list", "FILE", "--format", "sh", "--prefix", "cfg_"},
     kFile,
     "",
     "cfg_server_port='8080'\ncfg_server_host='example'\n",
     "",
     0,
     kSame},
    {"list a prefix without sh", {"list", "FILE", "--prefix", "cfg_"}, kFile, "", "", "usage", 2, kSame},
    {"list a prefix that is no name",
     {"list", "FILE", "--format", "sh", "--prefix", "1-"},
     kFile,
     "",
     "",
     "usage",
     2,
     kSame},
    {"list in an unknown format", {"list", "FILE", "--format", "xml"}, kFile, "", "", "usage", 2, kSame},
    // names that a shell or the C library reads, which an eval would set
    {"list sh refuses a name that zsh reads",
     {"list", "FILE", "--format", "sh"},
     "[PROMPT]\nEOL_MARK=$(touch ran)\n",
     "",
     "",
     "inifile: FILE: the key EOL_MARK of [PROMPT] would set PROMPT_EOL_MARK, which a shell or the C library reads "
     "itself: give every name a prefix with --prefix TEXT (say --prefix cfg_)\n",
     1,
     kSame},
    {"list sh refuses a name that the C library reads",
     {"list", "FILE", "--format", "sh"},
     "[a]\nk=1\n[GLIBC]\nTUNABLES=glibc.malloc.check=3\n",
     "",
     "",
     "inifile: FILE: the key TUNABLES of [GLIBC] would set GLIBC_TUNABLES, which a shell or the C library reads "
     "itself: give every name a prefix with --prefix TEXT (say --prefix cfg_)\n",
     1,
     kSame},
    {"list sh refuses every name of the allocator's",
     {"list", "FILE", "--format", "sh"},
     "[MALLOC]\nARENA_MAX=1\n",
     "",
     "",
     "inifile: FILE: the key ARENA_MAX of [MALLOC] would set MALLOC_ARENA_MAX, which a shell or the C library "
     "reads itself: give every name a prefix with --prefix TEXT (say --prefix cfg_)\n",
     1,
     kSame},
    {"list sh refuses a name of the resolver's",
     {"list", "FILE", "--format", "sh"},
     "[RES]\nOPTIONS=ndots:9\n",
     "",
     "",
     "inifile: FILE: the key OPTIONS of [RES] would set RES_OPTIONS, which a shell or the C library reads "
     "itself: give every name a prefix with --prefix TEXT (say --prefix cfg_)\n",
     1,
     kSame},
    {"list sh refuses a prefix that makes such names",
     {"list", "FILE", "--format", "sh", "--prefix", "LD_"},
     kFile,
     "",
     "",
     "inifile: FILE: the key port of [server] would set LD_server_port, which a shell or the C library reads "
     "itself: give another --prefix\n",
     1,
     kSame},
    {"list sh with a prefix sets such names no more",
     {"list", "FILE", "--format", "sh", "--prefix", "cfg_"},
     "[PROMPT]\nEOL_MARK=%\n[RES]\nOPTIONS=ndots:9\n",
     "",
     "cfg_PROMPT_EOL_MARK='%'\ncfg_RES_OPTIONS='ndots:9'\n",
     "",
     0,
     kSame},
    // records that would read as two, and -z, which ends each in a NUL byte
    {"get --all refuses a value with a line end",
     {"get", "FILE", "s", "k", "--all"},
     kForged,
     "",
     "",
     "inifile: FILE: a value of k in [s] holds a line end, which would read as two lines" + kSplits,
     1,
     kSame},
    {"get --all -z ends each value with a NUL byte",
     {"get", "FILE", "s", "k", "--all", "-z"},
     kForged,
     "",
     "a\nx\tPATH\t/opt/evil\0"s
     "2\0"s,
     "",
     0,
     kSame},
    {"get --all refuses a default with a line end",
     {"get", "FILE", "s", "nope", "--all", "--default", "a\nb"},
     kForged,
     "",
     "",
     "inifile: FILE: the --default text holds a line end, which would read as two lines" + kSplits,
     1,
     kSame},
    {"get a section refuses a value with a line end",
     {"get", "FILE", "s"},
     kForged,
     "",
     "",
     "inifile: FILE: the value of k in [s] holds a line end, which would read as two lines" + kSplits,
     1,
     kSame},
    {"get a section -z ends each line with a NUL byte",
     {"get", "FILE", "s", "-z"},
     kForged,
     "",
     "k=a\nx\tPATH\t/opt/evil\0k=2\0"s,
     "",
     0,
     kSame},
    {"get one value prints it whatever it holds",
     {"get", "FILE", "s", "k"},
     "[s]\nk = a\n  b\tc\n",
     "",
     "a\nb\tc\n",
     "",
     0,
     kSame},
    {"get one value -z", {"get", "-z", "FILE", "server", "port"}, kFile, "", "8080\0"s, "", 0, kSame},
    {"get -z and JSON", {"get", "FILE", "server", "-z", "--format", "json"}, kFile, "", "", "usage", 2, kSame},
    {"list lines refuses a value with a line end",
     {"list", "FILE", "--format", "lines"},
     kForged,
     "",
     "",
     "inifile: FILE: the value of k in [s] holds a line end, which would read as two lines" + kSplits,
     1,
     kSame},
    {"list lines refuses a tab in a value",
     {"list", "FILE", "--format", "lines"},
     "[s]\nk=a\tb\n",
     "",
     "",
     "inifile: FILE: the value of k in [s] holds a tab, which would read as two fields" + kSplits,
     1,
     kSame},
    {"list lines refuses a tab in a key",
     {"list", "FILE", "--format", "lines"},
     "[x]\ny\tPATH=/opt/evil\n",
     "",
     "",
     "inifile: FILE: the key y\tPATH of [x] holds a tab, which would read as two fields" + kSplits,
     1,
     kSame},
    {"list lines refuses a tab in a section name",
     {"list", "FILE", "x\tPATH", "--format", "lines"},
     "[x\tPATH]\ny=/opt/evil\n",
     "",
     "",
     "inifile: FILE: the section [x\tPATH] holds a tab, which would read as two fields" + kSplits,
     1,
     kSame},
    {"list lines -z parts the fields with a line end",
     {"list", "FILE", "--format", "lines", "-z"},
     kForged + "[x\tPATH]\ny\tz=a\tb\n",
     "",
     "s\nk\na\nx\tPATH\t/opt/evil\0s\nk\n2\0x\tPATH\ny\tz\na\tb\0"s,
     "",
     0,
     kSame},
    {"list the sections -z", {"list", "FILE", "-z"}, kFile, "", "server\0empty\0"s, "", 0, kSame},
    {"list the keys -z", {"list", "FILE", "server", "-z"}, kFile, "", "port\0host\0"s, "", 0, kSame},
    {"list sh and -z", {"list", "FILE", "--format", "sh", "-z"}, kFile, "", "", "usage", 2, kSame},
    {"set takes -z for a value",
     {"set", "FILE", "log", "level", "-z"},
     kFile,
     "",
     "",
     "",
     0,
     kFile + "[log]\nlevel=-z\n"},
    // merge
    {"merge from standard input",
     {"merge", "FILE"},
     kFile,
     "[server]\nport=9090\n; new\ndebug=on\n[log]\n# logs\nlevel=3\n",
     "",
     "",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=9090\nhost=example\n; new\ndebug=on\n[empty]\n"
     "[log]\n# logs\nlevel=3\n"},
    {"merge keeps the layout of a common file",
     {"merge", "FILE", "-"},
     "# licence\n\n[Server]\n  host   = example\n  port   = 80\n\n[Other]\n",
     "[Server]\nport=8080\n",
     "",
     "",
     0,
     "# licence\n\n[Server]\n  host   = example\n  port   = 8080\n\n[Other]\n"},
    {"merge into a missing file", {"merge", "FILE"}, std::nullopt, "[a]\nk=v\n", "", "", 0, "[a]\nk=v\n"},
    {"merge refuses as a whole",
     {"merge", "FILE"},
     kFile,
     "g=1\n[server]\nport=1\n[log]\nlevel=3\n",
     "",
     "inifile: FILE: cannot set g in [] from -: an entry in a section with an empty name; nothing was written\n",
     1,
     kSame},
    {"merge from a source that fails",
     {"merge", "FILE"},
     kFile,
     "[log]\nlevel=3\n[broken\n",
     "",
     "inifile: -:3: a header without \"]\"\n",
     3,
     kSame},
    {"merge on standard output", {"merge", "-", "FILE"}, "[a]\nk=v\n", "[a]\nk=1\n", "[a]\nk=v\n", "", 0, kSame},
    {"merge strictly",
     {"merge", "--strict", "FILE"},
     kFile,
     "[server]\r\nport=1\r\n",
     "",
     "",
     0,
     "# about the service\r\n[server]\r\n; the port it listens on\r\nport=1\r\nhost=example\r\n[empty]\r\n"},
    {"merge standard input into itself", {"merge", "-", "-"}, kFile, "", "", "usage", 2, kSame},
    // repeated keys: each assignment kept where it stands
    {"get gives the last of a repeated key", {"get", "FILE", "s", "k"}, kRepeats, "", "2\n", "", 0, kSame},
    {"get --all gives every value", {"get", "FILE", "s", "k", "--all"}, kRepeats, "", "1\n2\n", "", 0, kSame},
    {"get --all as JSON",
     {"get", "FILE", "s", "k", "--all", "--format", "json"},
     kRepeats,
     "",
     "[\"1\",\"2\"]\n",
     "",
     0,
     kSame},
    {"get --all of a key assigned once", {"get", "FILE", "s", "j", "--all"}, kRepeats, "", "x\n", "", 0, kSame},
    {"get --all without a key", {"get", "FILE", "s", "--all"}, kRepeats, "", "", "usage", 2, kSame},
    {"set refuses a key with several assignments",
     {"set", "FILE", "s", "k", "3"},
     kRepeats,
     "",
     "",
     "inifile: FILE: cannot set k in [s]: the key has several values, which one value cannot replace "
     "(--add adds one more, --all leaves one with the new value)\n",
     1,
     kSame},
    {"set --add adds one after the last",
     {"set", "FILE", "s", "k", "3", "--add"},
     kRepeats,
     "",
     "",
     "",
     0,
     "[s]\nk=1\n# two\nk=2\nk=3\nj=x\n"},
    {"set --add of an absent key",
     {"set", "FILE", "t", "k", "3", "--add"},
     kRepeats,
     "",
     "",
     "",
     0,
     kRepeats + "[t]\nk=3\n"},
    {"set --all leaves one assignment", {"set", "FILE", "s", "k", "3", "--all"}, kRepeats, "", "", "", 0, kSetAll},
    {"set --all of a key assigned once",
     {"set", "FILE", "s", "j", "y", "--all"},
     kRepeats,
     "",
     "",
     "",
     0,
     "[s]\nk=1\n# two\nk=2\nj=y\n"},
    {"set --add refuses a comment on a key assigned several times",
     {"set", "FILE", "s", "k", "3", "--add", "--comment", "three"},
     kRepeats,
     "",
     "",
     "inifile: FILE: cannot set the comment: the key has several values, which one value cannot replace "
     "(--comment goes with a key assigned once)\n",
     1,
     kSame},
    {"set --add and --all at once",
     {"set", "FILE", "s", "k", "3", "--add", "--all"},
     kRepeats,
     "",
     "",
     "usage",
     2,
     kSame},
    {"del removes every assignment", {"del", "FILE", "s", "k"}, kRepeats, "", "", "", 0, "[s]\nj=x\n"},
    // One value of a key assigned several times.
    {"del one value of three",
     {"del", "FILE", "Service", "Environment", "--value", "TZ=UTC"},
     kService,
     "",
     "",
     "",
     0,
     kServiceHead +
         "# the locale\nEnvironment=LANG=C\n\n# debugging, for now\nEnvironment=DEBUG=1\nRestart=on-failure\n"},
    {"del one value takes its comment",
     {"del", "FILE", "Service", "Environment", "--value=DEBUG=1"},
     kService,
     "",
     "",
     "",
     0,
     kServiceHead + "# the locale\nEnvironment=LANG=C\nEnvironment=TZ=UTC\nRestart=on-failure\n"},
    {"del a value that none has",
     {"del", "FILE", "Service", "Environment", "--value", "TZ=CET"},
     kService,
     "",
     "",
     "",
     0,
     kSame},
    {"del a value that none has, existing",
     {"del", "FILE", "Service", "Environment", "--value", "TZ=CET", "--existing"},
     kService,
     "",
     "",
     "inifile: FILE: no value TZ=CET of Environment in [Service]\n",
     1,
     kSame},
    {"del a value of an absent key, existing",
     {"del", "FILE", "Service", "Wants", "--value", "x", "--existing"},
     kService,
     "",
     "",
     "inifile: FILE: no key Wants in [Service]\n",
     1,
     kSame},
    {"del a value without a key", {"del", "FILE", "Service", "--value", "x"}, kService, "", "", "usage", 2, kSame},
    {"del a value on standard input",
     {"del", "-", "Service", "Environment", "--value", "LANG=C"},
     std::nullopt,
     kService,
     kServiceHead + "Environment=TZ=UTC\n\n# debugging, for now\nEnvironment=DEBUG=1\nRestart=on-failure\n",
     "",
     0,
     std::nullopt},
    // Missing files in scripts.
    {"del from a missing file", {"del", "FILE", "a", "k"}, std::nullopt, "", "", "", 0, std::nullopt},
    {"del a section from a missing file", {"del", "FILE", "a"}, std::nullopt, "", "", "", 0, std::nullopt},
    {"get from a missing file with a default",
     {"get", "FILE", "server", "port", "--default", "80"},
     std::nullopt,
     "",
     "80\n",
     "",
     0,
     std::nullopt},
    {"get every value from a missing file with a default",
     {"get", "FILE", "server", "port", "--all", "--default", "80"},
     std::nullopt,
     "",
     "80\n",
     "",
     0,
     std::nullopt},
    {"get a section from a missing file with a default",
     {"get", "FILE", "server", "--default", "80"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist\n",
     3,
     std::nullopt},
    {"list a missing file",
     {"list", "FILE"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: the file does not exist\n",
     3,
     std::nullopt},
    // What --verbose tells.
    {"set tells that the file changed",
     {"set", "FILE", "server", "port", "9090", "--verbose"},
     kFile,
     "",
     "",
     "inifile: FILE: changed\n",
     0,
     "# about the service\n[server]\n; the port it listens on\nport=9090\nhost=example\n[empty]\n"},
    {"set to the value a key has tells that it did not",
     {"set", "FILE", "server", "port", "8080", "--verbose"},
     kFile,
     "",
     "",
     "inifile: FILE: unchanged\n",
     0,
     kSame},
    {"set of every assignment to the one value they have",
     {"set", "FILE", "s", "k", "1", "--all", "--verbose"},
     "[s]\nk=1\nj=x\n",
     "",
     "",
     "inifile: FILE: unchanged\n",
     0,
     kSame},
    {"del of what is absent tells that nothing changed",
     {"del", "FILE", "server", "nope", "--verbose"},
     kFile,
     "",
     "",
     "inifile: FILE: unchanged\n",
     0,
     kSame},
    {"del from a missing file tells that nothing changed",
     {"del", "FILE", "server", "--verbose"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: unchanged\n",
     0,
     std::nullopt},
    {"merge of what the file holds",
     {"merge", "FILE", "--verbose"},
     kFile,
     "[server]\nhost=example\n",
     "",
     "inifile: FILE: unchanged\n",
     0,
     kSame},
    {"set that makes a missing file",
     {"set", "FILE", "a", "k", "v", "--verbose"},
     std::nullopt,
     "",
     "",
     "inifile: FILE: changed\n",
     0,
     "[a]\nk=v\n"},
    {"set on standard input tells nothing",
     {"set", "-", "a", "k", "v", "--verbose"},
     std::nullopt,
     "",
     "[a]\nk=v\n",
     "",
     0,
     std::nullopt},
    {"list lines shows every assignment",
     {"list", "FILE", "--format", "lines"},
     kRepeats,
     "",
     "s\tk\t1\ns\tk\t2\ns\tj\tx\n",
     "",
     0,
     kSame},
    {"list sh gives the last of each key",
     {"list", "FILE", "--format", "sh"},
     kRepeats,
     "",
     "s_k='2'\ns_j='x'\n",
     "",
     0,
     kSame},
    {"list json gives the last of each key",
     {"list", "FILE", "--format", "json"},
     kRepeats,
     "",
     "{\"s\":{\"k\":\"2\",\"j\":\"x\"}}\n",
     "",
     0,
     kSame},
    {"list names each key once", {"list", "FILE", "s"}, kRepeats, "", "k\nj\n", "", 0, kSame},
    {"merge refuses a key with several assignments",
     {"merge", "FILE"},
     kRepeats,
     "[t]\nn=1\n[s]\nk=3\n",
     "",
     "inifile: FILE: cannot set k in [s] from -: the key has several values, which one value cannot replace; "
     "nothing was written\n",
     1,
     kSame},
    {"set of one key of a unit changes only its line",
     {"set", "FILE", "Unit", "Description", "Getty on a terminal"},
     kUnit,
     "",
     "",
     "",
     0,
     kUnitDescribed},
    {"set --add to a unit goes after the key's last line",
     {"set", "FILE", "Unit", "After", "network.target", "--add"},
     kUnit,
     "",
     "",
     "",
     0,
     kUnitAfter},
    // long texts and inline comments
    {"set and get a value longer than a field",
     {"set", "FILE", "s", "long", std::string(3 * INI_TEXT_MAX, 'v')},
     "[s]\nk=1\n",
     "",
     "",
     "",
     0,
     "[s]\nk=1\nlong=" + std::string(3 * INI_TEXT_MAX, 'v') + "\n"},
    {"get a value longer than a field",
     {"get", "FILE", "s", "long"},
     "[s]\nlong = " + std::string(3 * INI_TEXT_MAX, 'v') + "\n",
     "",
     std::string(3 * INI_TEXT_MAX, 'v') + "\n",
     "",
     0,
     kSame},
    {"get without an inline comment", {"get", "FILE", "s", "k", "--inline-comments"}, kInline, "", "v\n", "", 0, kSame},
    {"get with an inline comment in the value", {"get", "FILE", "s", "k"}, kInline, "", "v ; the note\n", "", 0, kSame},
    {"set keeps an inline comment",
     {"set", "FILE", "s", "k", "w", "--inline-comments"},
     kInline,
     "",
     "",
     "",
     0,
     "[s]\nk = w ; the note\n"},
    {"inline comments with --strict",
     {"get", "FILE", "s", "k", "--inline-comments", "--strict"},
     kInline,
     "",
     "",
     "usage",
     2,
     kSame},
    // check and format
    {"check files",
     {"check", "FILE", "missing.ini"},
     kFile,
     "",
     "FILE: ok\nmissing.ini: the file does not exist\n",
     "",
     1,
     kSame},
    {"check a file that fails",
     {"check", "FILE"},
     "[a]\nk=v\n[broken\n",
     "",
     "FILE:3: a header without \"]\"\n",
     "",
     1,
     kSame},
    {"check with lint in the common dialect",
     {"check", "--lint", "FILE"},
     "[a]\nhost = 1.2.3.4\nk = v ; note\n[ a ]\n",
     "",
     "FILE:3: warning: the value \"v ; note\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE:4: warning: the section \"a\" was begun at line 1: both stay where they stand, their keys read as one "
     "section's\nFILE: ok\n",
     "",
     0,
     kSame},
    {"check with lint reads colons and continuation lines as a load does",
     {"check", "--lint", "FILE"},
     "[a]\nk: v ; x\nlist =\n  one ; two\n  # a comment ; here\n\n  three\nj = a=b\n",
     "",
     "FILE:2: warning: the value \"v ; x\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE:4: warning: the value \"one ; two\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE: ok\n",
     "",
     0,
     kSame},
    {"check with lint, strictly",
     {"check", "--lint", "--strict", "FILE"},
     "[a]\nhost = 1.2.3.4\nk=v ; note\n[a]\n",
     "",
     "FILE:2: warning: the key \"host \" has a blank at its start or end, which is part of it\n"
     "FILE:2: warning: the value \" 1.2.3.4\" has a blank at its start or end, which is part of it\n"
     "FILE:3: warning: the value \"v ; note\" holds \" ;\": a comment after a value stays part of the value\n"
     "FILE:4: warning: the section \"a\" was begun at line 1: the two are merged on save\nFILE: ok\n",
     "",
     0,
     kSame},
    // Keys alone, which the tool reads by default.
    {"get a key alone prints an empty line",
     {"get", "FILE", "mysqld", "skip-name-resolve"},
     kMyCnf,
     "",
     "\n",
     "",
     0,
     kSame},
    {"get a key alone as JSON",
     {"get", "FILE", "mysqld", "skip-name-resolve", "--format", "json"},
     kMyCnf,
     "",
     "null\n",
     "",
     0,
     kSame},
    {"get a section with a key alone as JSON",
     {"get", "FILE", "mysqld", "--format", "json"},
     kMyCnf,
     "",
     "{\"skip-name-resolve\":null,\"port\":\"3306\"}\n",
     "",
     0,
     kSame},
    {"get a section with a key alone",
     {"get", "FILE", "mysqld"},
     kMyCnf,
     "",
     "skip-name-resolve\nport=3306\n",
     "",
     0,
     kSame},
    {"get strictly from a file with a key alone",
     {"get", "--strict", "FILE", "mysqld", "port"},
     kMyCnf,
     "",
     "",
     "inifile: FILE:2: a line without \"=\" that is no comment or header (a key alone loads with INI_READ_BARE_KEYS) "
     "(without --strict, the file is read as INI files commonly are)\n",
     3,
     kSame},
    {"set a key alone gives it a value",
     {"set", "FILE", "mysqld", "skip-name-resolve", "1"},
     kMyCnf,
     "",
     "",
     "",
     0,
     "[mysqld]\nskip-name-resolve = 1\nport = 3306\n"},
    {"set --bare adds a key alone",
     {"set", "FILE", "mysqld", "skip-networking", "--bare"},
     kMyCnf,
     "",
     "",
     "",
     0,
     kMyCnf + "skip-networking\n"},
    {"set --bare with a comment",
     {"set", "FILE", "mysqld", "skip-networking", "--bare", "--comment", "no TCP"},
     kMyCnf,
     "",
     "",
     "",
     0,
     kMyCnf + "# no TCP\nskip-networking\n"},
    {"set --bare of a key alone leaves it",
     {"set", "FILE", "mysqld", "skip-name-resolve", "--bare"},
     kMyCnf,
     "",
     "",
     "",
     0,
     kSame},
    {"set --bare of a key with a value is refused",
     {"set", "FILE", "mysqld", "port", "--bare"},
     kMyCnf,
     "",
     "",
     "inifile: FILE: cannot set port in [mysqld] bare: it has a value (del it first)\n",
     1,
     kSame},
    {"set --bare strictly is refused",
     {"set", "--strict", "FILE", "server", "flag", "--bare"},
     kFile,
     "",
     "",
     "inifile: FILE: cannot set flag in [server]: a key alone on its line, which the store's options do not read "
     "(INI_READ_BARE_KEYS) (--bare goes without --strict)\n",
     1,
     kSame},
    {"set --bare with a value", {"set", "FILE", "mysqld", "k", "v", "--bare"}, kMyCnf, "", "", "usage", 2, kSame},
    {"set --bare of one of several sections",
     {"set", "FILE", "mysqld", "k", "--bare", "--block", "1"},
     kMyCnf,
     "",
     "",
     "usage",
     2,
     kSame},
    {"get --block reads a key alone of one of several sections",
     {"get", "FILE", "mysqld", "skip-name-resolve", "--block", "2", "--format", "json"},
     kMyCnf + "[mysqld]\nskip-name-resolve\n",
     "",
     "null\n",
     "",
     0,
     kSame},
    {"merge carries a key alone",
     {"merge", "FILE"},
     kMyCnf,
     "[mysqld]\n# no TCP\nskip-networking\nskip-name-resolve\n",
     "",
     "",
     0,
     kMyCnf + "# no TCP\nskip-networking\n"},
    {"check --lint warns of a key alone",
     {"check", "--lint", "FILE"},
     kMyCnf,
     "",
     "FILE:2: warning: the key \"skip-name-resolve\" stands alone, without a value: a line that lost its \"=\"?\n"
     "FILE: ok\n",
     "",
     0,
     kSame},
    // A comment line at the line's start within a continued value.
    {"get a list with a flag commented out",
     {"get", "FILE", "env:uno", "build_flags"},
     kPlatformIo,
     "",
     "\n-DFOO\n-DBAZ=1\n",
     "",
     0,
     kSame},
    {"check --lint of a list with a flag commented out",
     {"check", "--lint", "FILE"},
     kPlatformIo,
     "",
     "FILE: ok\n",
     "",
     0,
     kSame},
    {"format as a save writes it", {"format", "FILE"}, kFile + "\n", "", kFile + "\n", "", 0, kSame},
    {"format strictly", {"format", "--strict", "FILE"}, kFile, "", kFileCrLf, "", 0, kSame},
    // usage
    {"no command", {}, kFile, "", "", "usage", 2, kSame},
    {"unknown command", {"frob", "FILE"}, kFile, "", "", "usage", 2, kSame},
    {"unknown option", {"get", "FILE", "a", "--frob"}, kFile, "", "", "usage", 2, kSame},
    // Sections of one name: --blocks reads them apart, --block and --where name one.
    {"set --where picks the peer by its key",
     {"set", "FILE", "Peer", "Endpoint", "192.0.2.1:51820", "--where", "PublicKey=p2"},
     kPeers,
     "",
     "",
     "",
     0,
     kPeers + "Endpoint = 192.0.2.1:51820\n"},
    {"set --block 1 changes the first peer's line alone",
     {"set", "FILE", "Peer", "AllowedIPs", "10.0.0.9/32", "--block", "1"},
     kPeers,
     "",
     "",
     "",
     0,
     replaced(kPeers, "10.0.0.2/32", "10.0.0.9/32")},
    {"set --block 2 past another section",
     {"set", "FILE", "Route", "Metric", "200", "--block", "2"},
     kRoutes,
     "",
     "",
     "",
     0,
     replaced(kRoutes, "Metric=100", "Metric=200")},
    {"set --block new adds a peer at the end",
     {"set", "FILE", "Peer", "PublicKey", "p3", "--block", "new"},
     kPeers,
     "",
     "",
     "",
     0,
     kPeers + "[Peer]\nPublicKey = p3\n"},
    {"set --blocks refuses a name that two sections hold",
     {"set", "FILE", "Peer", "AllowedIPs", "10.0.0.9/32", "--blocks"},
     kPeers,
     "",
     "",
     "inifile: FILE: 2 sections [Peer]: --block N (from 1) or --where KEY=VALUE names the one to change\n",
     1,
     kSame},
    {"set --where that matches none",
     {"set", "FILE", "Peer", "Endpoint", "x", "--where", "PublicKey=p9"},
     kPeers,
     "",
     "",
     "inifile: FILE: 0 of the 2 sections [Peer] have PublicKey=p9: --where picks one alone\n",
     1,
     kSame},
    {"set --where that matches two",
     {"set", "FILE", "Peer", "Endpoint", "x", "--where", "k=1"},
     "[Peer]\nk=1\n[Peer]\nk=1\n",
     "",
     "",
     "inifile: FILE: 2 of the 2 sections [Peer] have k=1: --where picks one alone\n",
     1,
     kSame},
    {"set --block past the last",
     {"set", "FILE", "Peer", "Endpoint", "x", "--block", "3"},
     kPeers,
     "",
     "",
     "inifile: FILE: no section [Peer] number 3: 2 hold the name\n",
     1,
     kSame},
    {"set --all without --blocks reads the peers as one section, as before",
     {"set", "FILE", "Peer", "AllowedIPs", "10.0.0.9/32", "--all"},
     kPeers,
     "",
     "",
     "",
     0,
     replaced(replaced(kPeers, "10.0.0.2/32", "10.0.0.9/32"), "AllowedIPs = 10.0.0.3/32\n", "")},
    {"del --block takes the peer with its comment",
     {"del", "FILE", "Peer", "--block", "1"},
     kPeers,
     "",
     "",
     "",
     0,
     replaced(kPeers, "\n# laptop\n[Peer]\nPublicKey = p1\nAllowedIPs = 10.0.0.2/32\n", "")},
    {"del --where takes a key of one peer",
     {"del", "FILE", "Peer", "AllowedIPs", "--where", "PublicKey=p2"},
     kPeers,
     "",
     "",
     "",
     0,
     replaced(kPeers, "AllowedIPs = 10.0.0.3/32\n", "")},
    {"del --blocks refuses a name that two sections hold",
     {"del", "FILE", "Peer", "--blocks"},
     kPeers,
     "",
     "",
     "inifile: FILE: 2 sections [Peer]: --block N (from 1) or --where KEY=VALUE names the one to change\n",
     1,
     kSame},
    {"get --block", {"get", "FILE", "Peer", "PublicKey", "--block", "2"}, kPeers, "", "p2\n", "", 0, kSame},
    {"get --blocks gives the first and says there are several",
     {"get", "FILE", "Peer", "PublicKey", "--blocks"},
     kPeers,
     "",
     "p1\n",
     "inifile: FILE: 2 sections [Peer]: this is the first (--block N or --where KEY=VALUE names another)\n",
     0,
     kSame},
    {"get --all --blocks gives every section's",
     {"get", "FILE", "Peer", "PublicKey", "--all", "--blocks"},
     kPeers,
     "",
     "p1\np2\n",
     "",
     0,
     kSame},
    {"get a section --where",
     {"get", "FILE", "Peer", "--where", "PublicKey=p2"},
     kPeers,
     "",
     "PublicKey=p2\nAllowedIPs=10.0.0.3/32\n",
     "",
     0,
     kSame},
    {"list --format json --blocks gives an array",
     {"list", "FILE", "--format", "json", "--blocks"},
     kPeers,
     "",
     "{\"Interface\":{\"PrivateKey\":\"s1\"},\"Peer\":[{\"PublicKey\":\"p1\",\"AllowedIPs\":\"10.0.0.2/32\"},"
     "{\"PublicKey\":\"p2\",\"AllowedIPs\":\"10.0.0.3/32\"}]}\n",
     "",
     0,
     kSame},
    {"list the keys of one --block",
     {"list", "FILE", "Peer", "--block", "2"},
     kPeers,
     "",
     "PublicKey\nAllowedIPs\n",
     "",
     0,
     kSame},
    {"--block and --where at once",
     {"get", "FILE", "Peer", "--block", "1", "--where", "PublicKey=p1"},
     kPeers,
     "",
     "",
     "usage",
     2,
     kSame},
    {"--block 0", {"get", "FILE", "Peer", "--block", "0"}, kPeers, "", "", "usage", 2, kSame},
    {"--block new goes with set alone", {"del", "FILE", "Peer", "--block", "new"}, kPeers, "", "", "usage", 2, kSame},
    {"--where without =", {"get", "FILE", "Peer", "--where", "PublicKey"}, kPeers, "", "", "usage", 2, kSame},
    {"--blocks with --strict", {"get", "FILE", "Peer", "--blocks", "--strict"}, kPeers, "", "", "usage", 2, kSame},
    {"--comment with --block",
     {"set", "FILE", "Peer", "k", "v", "--block", "1", "--comment", "c"},
     kPeers,
     "",
     "",
     "usage",
     2,
     kSame},
    {"missing argument", {"set", "FILE", "a", "k"}, kFile, "", "", "usage", 2, kSame},
    {"extra argument", {"get", "FILE", "a", "k", "l"}, kFile, "", "", "usage", 2, kSame},
    {"option without its value", {"get", "FILE", "a", "k", "--default"}, kFile, "", "", "usage", 2, kSame},
    {"help", {"--help"}, kFile, "", "usage: inifile COMMAND", "", 0, kSame},
    {"help of a command", {"set", "-h"}, kFile, "", "usage: inifile set", "", 0, kSame},
    {"version", {"--version"}, kFile, "", std::string("inifile ") + INIFILE_VERSION + "\n", "", 0, kSame},
};

// Plays the rows of kCases: prepare the file, put the path in the arguments, run, then compare the
// status, both outputs, the file and the folder. The checks are EXPECT ones, so a row that fails
// is reported in full and the rows after it still run.
TEST(Cli, Commands)
{
    for (const CliCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that a file one run leaves cannot be read by the next, nor
        // counted by the check at the end of the loop.
        TempDir dir;
        std::string path = dir.file("settings.ini");
        // Rows without a file start with nothing at this path; they cover what the commands do
        // when the file is missing. An empty file would be another case, written as an empty
        // string.
        if (c.file) {
            write_bytes(path, *c.file);
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            // Replaced when the whole argument is "FILE". Other names go through as they are:
            // "missing.ini" in the check row stays relative, is looked up in the folder of the
            // run, and is printed just as it was given.
            args.push_back(a == "FILE" ? path : a);
        }
        ProgramRun run = run_program(INI_TOOL_PATH, args, dir.path(), c.input);
        EXPECT_EQ(run.status, c.status);
        // The tool prints the path as it was given one, so the "FILE" in an expected text has to
        // become the same path before the two are compared.
        std::string out = with_path(c.out, path);
        // rfind with position 0 tests whether the text begins with "usage:". The rows for help
        // give just a beginning such as "usage: inifile set", so the options listed after it can
        // change without a change here.
        if (c.out.rfind("usage:", 0) == 0) {
            EXPECT_EQ(run.out.rfind(out, 0), 0u) << run.out;
        } else {
            EXPECT_EQ(run.out, out);
        }
        // The rows for a wrong command line do not fix the wording of the reason. What must hold
        // is that the text starts with the tool's name, as its other errors do, and that a later
        // line starts with "usage: inifile".
        if (c.err == "usage") {
            EXPECT_EQ(run.err.rfind("inifile: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find("\nusage: inifile"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, with_path(c.err, path));
        }
        // Both sides are optional, so this checks existence as well as bytes: a row that had no
        // file and expects none passes when there is still nothing to read. For the mark kSame the
        // file's bytes from before the run are expected.
        EXPECT_EQ(read_bytes(path), c.after == kSame ? c.file : c.after);
        // No lock or temporary file is left beside it.
        EXPECT_EQ(folder_names(dir.path()).size(), read_bytes(path) ? 1u : 0u);
    }
}

// What --format json prints, a JSON parser reads back: UTF-8 as it is, a
// byte outside well-formed UTF-8 as the character of its number.
TEST(Cli, JsonParsesBackToTheValues)
{
#ifdef _WIN32
    // Skipping here rather than leaving the test out keeps it in the list of results, with the
    // reason it did not run.
    GTEST_SKIP() << "python3 parses the JSON; Windows builds run without it";
#else
    // "command -v" ends with a status other than 0 when it finds no such program. The test is then
    // skipped, because the missing parser says nothing about the tool.
    if (run_program("/bin/sh", {"-c", "command -v python3"}, ".").status != 0) {
        GTEST_SKIP() << "python3 is not installed: it parses the JSON";
    }
    // A value before and after its way through the tool and the parser. The two differ just where
    // the bytes are not well-formed UTF-8.
    struct JsonCase {
        std::string value; // as the file holds it
        std::string read;  // as the parser gives it back, in UTF-8
    };
    // A byte outside well-formed UTF-8 comes back as the code point of the same number. 0xFF
    // becomes U+00FF, in UTF-8 c3 bf: 0xC0 + (0xFF >> 6) = 0xC3 and 0x80 + (0xFF & 0x3F) = 0xBF.
    // In a broken sequence this holds byte by byte: c0 af gives U+00C0 and U+00AF, which is c3 80
    // c2 af, while the "z" after a stray 0x80 stays as it is.
    const JsonCase cases[] = {
        {"plain", "plain"},
        {"\"quoted\" \\ back", "\"quoted\" \\ back"},
        {"tab\there \x01\x1f\x7f", "tab\there \x01\x1f\x7f"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, // é € and an emoji
        {"\xff", "\xc3\xbf"},                                                             // no UTF-8 byte
        {"\x80z", "\xc2\x80z"},                                                           // a stray continuation
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                                                 // an overlong "/"
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},                                     // a surrogate
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},                         // past U+10FFFF
        {"\xe2\x82", "\xc3\xa2\xc2\x82"},                                                 // a cut sequence
    };
    TempDir dir;
    std::string path = dir.file("settings.ini");
    // The section name holds an "é", so names go through the same conversion as values. The get
    // command below has to name the section with the same two bytes.
    std::string file = "[s\xc3\xa9]\n";
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // One file carries the whole list under the keys k0, k1 and so on, so that one run of the
        // tool covers each value.
        file += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
        // Built in the order of the file: "sé k0 plain|" comes first. The comparison therefore
        // also checks that the JSON keeps the order of the entries, since Python's dicts keep the
        // order in which the parser meets the keys.
        expected += "s\xc3\xa9 k" + std::to_string(i) + " " + cases[i].read + "|";
    }
    write_bytes(path, file);
    // Prints section, key and value of each entry with a "|" behind it. The text is encoded by
    // hand and written to the byte stream under sys.stdout, so that the bytes are UTF-8 whatever
    // the locale. The program stands in single quotes for the shell and so must not contain one
    // itself.
    const std::string parse = "python3 -c 'import json, sys\n"
                              "for s, entries in json.load(sys.stdin).items():\n"
                              "    for k, v in entries.items():\n"
                              "        sys.stdout.buffer.write((s + \" \" + k + \" \" + v + \"|\").encode())'";
    // The same entries by two commands: list wraps them in an object under the section's name,
    // while get of a section prints the entries alone. Both have to give the same text in the end.
    for (const std::string& command :
         {"list '" + path + "' --format json", "get '" + path + "' s\xc3\xa9 --format json"}) {
        SCOPED_TRACE(command);
        std::string script = "'" + std::string(INI_TOOL_PATH) + "' " + command;
        if (command.rfind("get", 0) == 0) {
            script += " | python3 -c 'import json, sys; print(json.dumps({\"s\\u00e9\": json.load(sys.stdin)}))'";
        }
        ProgramRun run = run_program("/bin/sh", {"-c", "set -e; " + script + " | " + parse}, dir.path());
        // The status of a pipeline is that of its last command, here the parser. So 0 means that
        // the text was taken as JSON; output that is cut short or empty makes Python end with an
        // error.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
#endif
}

// The shells whose eval takes what --format sh prints: each test runs in
// each of them, and skips where it is not installed.
class ShellEval : public testing::TestWithParam<const char*> {
protected:
    // Finds the shell named by the test's parameter and keeps its path for run(). A skip in SetUp
    // also keeps the test's body from running, so the tests themselves need no check of their own
    // for a missing shell.
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "a POSIX shell's eval; Windows has no such shell to run it";
#else
        // Asked of /bin/sh, which is there when the shell under test may not be. "command -v"
        // prints where the program was found.
        ProgramRun found = run_program("/bin/sh", {"-c", std::string("command -v ") + GetParam()}, ".");
        // Either sign is enough for a skip: a status other than 0, or a success that printed no
        // path, as there would be nothing to run.
        if (found.status != 0 || found.out.empty()) {
            GTEST_SKIP() << GetParam() << " is not installed (Debian: apt-get install " << GetParam()
                         << "): its eval is not tried";
        }
        // The output ends in a line end, which would become part of the program's name if it
        // stayed; the path is what stands before the first one.
        shell = found.out.substr(0, found.out.find('\n'));
#endif
    }

    // The shell's output for `script`, run with -c in `folder`.
    ProgramRun run(const std::string& script, const std::string& folder) const
    {
        // The script is handed over as one argument after -c, so no other shell reads it first and
        // it needs no further quoting. The folder matters: a stray "touch ran" in the script would
        // leave its file there.
        return run_program(shell, {"-c", script}, folder);
    }

    // The path found by SetUp. It stays empty when the test is skipped, and then nothing runs it.
    std::string shell;
};

// Runs each TEST_P of ShellEval once per shell and names the instances after them, so a failure
// reads "bash" and not an index. The names become part of test names, where GoogleTest takes
// letters, digits and underscores, so another shell needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Shells, ShellEval, testing::Values("bash", "dash", "zsh"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What --format sh prints, a shell's eval gives back exactly and runs
// nothing of.
TEST_P(ShellEval, AssignmentsGiveBackTheValues)
{
    // Texts that a careless quoting would change or run: a single quote, which ends the quoting
    // that the tool uses; two forms of command substitution; control bytes; a backslash, a
    // variable and operators; double quotes; and an empty value. The two "touch ran" texts would
    // leave a file behind if they ran.
    const std::vector<std::string> values = {
        "it's", "$(touch ran)", "`touch ran`", "a\tb\x01\x7f", "\\n $HOME ;|&", "\"quoted\"", ""};
    TempDir dir;
    std::string path = dir.file("settings.ini");
    std::string file = "[s]\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        file += "k" + std::to_string(i) + "=" + values[i] + "\n";
    }
    write_bytes(path, file);
    // The command substitution stands in double quotes so that eval gets the output unchanged,
    // with its line ends; without them the shell would split it into words and the assignments
    // would run together. The program and the path have their own single quotes inside it.
    std::string script = "eval \"$('" + std::string(INI_TOOL_PATH) + "' list '" + path + "' --format sh)\"";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A key k0 of section s becomes the variable s_k0. The "|" behind each value shows where
        // it ends, so that an empty value, or blanks at the end of one, cannot go unnoticed.
        script += "; printf '%s|' \"$s_k" + std::to_string(i) + "\"";
    }
    ProgramRun ran = run(script, dir.path());
    std::string expected;
    for (const std::string& v : values) {
        // The same layout as the printf calls give. The last value is empty, so the text ends in
        // "||": one bar behind the quoted word and one behind nothing.
        expected += v + "|";
    }
    // The status of a script is that of its last command, a printf here, so it does not tell how
    // the list or the eval went. The comparison of the output does that.
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, expected);
    // The script ran in this folder, so a substitution that eval had carried out would have made
    // the file "ran" here.
    EXPECT_FALSE(read_bytes(dir.file("ran")).has_value()) << "eval ran a command";
}

// Without a prefix, --format sh refuses the names that a shell or the C
// library reads itself, printing nothing; with one, every name has it.
TEST_P(ShellEval, AssignmentsSpareTheNamesThatShellsRead)
{
    // A section and a key whose joined name, such as LD_PRELOAD, must be refused. In the list
    // below `name` is "cfg_", the section, "_" and the key; it is written out so that the expected
    // name is not computed by the rule under test.
    struct ShellCase {
        std::string section;
        std::string key;
        std::string name; // what it sets, with the prefix cfg_
    };
    // The names come from several readers: the shells' own variables, the dynamic linker, the
    // locale, the allocator and the resolver of the C library. The last row is in lower case, as a
    // check that looked at capitals alone would let it through.
    const ShellCase cases[] = {
        {"PROMPT", "COMMAND", "cfg_PROMPT_COMMAND"},
        {"PROMPT", "EOL_MARK", "cfg_PROMPT_EOL_MARK"},
        {"BASH", "VERSINFO", "cfg_BASH_VERSINFO"},
        {"BASH", "ENV", "cfg_BASH_ENV"},
        {"LD", "PRELOAD", "cfg_LD_PRELOAD"},
        {"LC", "ALL", "cfg_LC_ALL"},
        {"POSIXLY", "CORRECT", "cfg_POSIXLY_CORRECT"},
        {"HIST", "FILE", "cfg_HIST_FILE"},
        {"GLIBC", "TUNABLES", "cfg_GLIBC_TUNABLES"},
        {"MALLOC", "PERTURB_", "cfg_MALLOC_PERTURB_"},
        {"RES", "OPTIONS", "cfg_RES_OPTIONS"},
        {"TERMINFO", "DIRS", "cfg_TERMINFO_DIRS"},
        {"ZLE", "RPROMPT_INDENT", "cfg_ZLE_RPROMPT_INDENT"},
        {"dis", "functions", "cfg_dis_functions"},
    };
    // Quoted for use inside scripts, where a path with a blank in it would otherwise split. The
    // direct run below passes the plain path, since no shell reads that.
    const std::string tool = "'" + std::string(INI_TOOL_PATH) + "'";
    for (const ShellCase& c : cases) {
        SCOPED_TRACE(c.section + "_" + c.key);
        TempDir dir;
        std::string path = dir.file("settings.ini");
        // An ordinary entry stands before the one to be refused. It shows that the names are
        // checked before the first line is printed: a tool that printed as it went would already
        // have given server_port.
        write_bytes(path, "[server]\nport=1\n[" + c.section + "]\n" + c.key + "=touch ran\n");
        ProgramRun refused = run_program(INI_TOOL_PATH, {"list", path, "--format", "sh"}, dir.path());
        // Status 1 is a refusal because of what the file holds; a wrong command line would give 2.
        // The output has to stay empty even for the ordinary entry, and the message has to name
        // the way out, --prefix.
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--prefix"), std::string::npos) << refused.err;
        // Without its prefix, so that the scripts below can use it as it stands or add "--prefix
        // cfg_" behind it.
        const std::string list = tool + " list '" + path + "' --format sh";
        // Prints "changed" if the shell's own variable has taken the value from the file, and
        // "kept" otherwise. The form ${NAME-} gives an empty text for a variable that is not set,
        // so the test also works where the shell has none of that name.
        const std::string shells =
            "[ \"${" + c.section + "_" + c.key + "-}\" = 'touch ran' ] && echo changed || echo kept";
        // A script stops before setting anything, and an eval of the
        // output as it stands sets nothing.
        ProgramRun script = run("set -e; vars=$(" + list + "); eval \"$vars\"; echo set", dir.path());
        EXPECT_NE(script.status, 0);
        EXPECT_EQ(script.out, "");
        // Here the refusal's status is lost, because eval of an empty text succeeds and the script
        // goes on. What protects it is the empty output, so nothing is set.
        script = run("eval \"$(" + list + ")\"; echo \"${server_port-}\"; " + shells, dir.path());
        // The first line is empty because server_port was not set, though its entry is a harmless
        // one; "kept" says the same of the name that was refused.
        EXPECT_EQ(script.out, "\nkept\n");
        // With a prefix, the names are the script's own.
        script =
            run("set -e; vars=$(" + list + " --prefix cfg_); eval \"$vars\"; printf '%s|%s|' \"$cfg_server_port\" \"$" +
                    c.name + "\"; " + shells,
                dir.path());
        EXPECT_EQ(script.status, 0) << script.err;
        // In order: the port under cfg_server_port, the refused entry's value under its prefixed
        // name, and the shell's own variable, which has not taken the value. "touch ran" arrives
        // as text.
        EXPECT_EQ(script.out, "1|touch ran|kept\n");
        // For names that a shell runs as a command, such as PROMPT_COMMAND, a file "ran" would be
        // the trace of the value having been executed.
        EXPECT_FALSE(read_bytes(dir.file("ran")).has_value());
    }
}

// A set, del, merge or replacement that leaves every byte as it was writes
// no file: it keeps its number and its time of last write. Any other change
// replaces it.
TEST(Cli, ChangesThatLeaveEveryByteWriteNoFile)
{
    // Arguments and input of one run, and whether it has to replace the file. "set --all" shows
    // both outcomes: with LANG=C it reduces three Environment assignments to one and so writes,
    // while Description already has its one value and nothing is left to change.
    const struct {
        std::vector<std::string> args;
        std::string input;
        bool written;
    } cases[] = {
        {{"set", "FILE", "Service", "ExecStart", "/usr/bin/daemon"}, "", false},
        {{"set", "FILE", "Service", "ExecStart", "/usr/bin/daemon", "--comment", ""}, "", false},
        {{"set", "FILE", "Service", "Environment", "LANG=C", "--all"}, "", true},
        {{"set", "FILE", "Unit", "Description", "A daemon for tests", "--all"}, "", false},
        {{"del", "FILE", "Service", "Wants"}, "", false},
        {{"del", "FILE", "Service", "Environment", "--value", "TZ=CET"}, "", false},
        {{"del", "FILE", "Service", "Environment", "--value", "TZ=UTC"}, "", true},
        {{"merge", "FILE"}, "[Unit]\nDescription=A daemon for tests\n", false},
        {{"merge", "FILE"}, "[Unit]\nDescription=Another\n", true},
        {{"set", "--strict", "FILE", "a", "k", "1"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        TempDir dir;
        std::string path = dir.file("daemon.service");
        // Found by its place: the rows with --strict have it right behind the command. It picks
        // the starting file, since the strict format ends its lines in CR LF and does not read the
        // blank lines of the service unit.
        bool strict = c.args[1] == "--strict";
        write_old_file(path, strict ? "[a]\r\nk=1\r\n" : kService);
        // Taken after the file is written and before the tool runs. Later it would already include
        // what the tool did.
        const FileIdentity before = identity_of(path);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a == "FILE" ? path : a);
        }
        // Makes the tool say on standard error whether the file changed, so that its own account
        // can be compared with what happened on disk.
        args.push_back("--verbose");
        ProgramRun run = run_program(INI_TOOL_PATH, args, dir.path(), c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        // The whole of standard error is compared, so a warning beside the expected line would
        // fail the row as well.
        EXPECT_EQ(run.err, "inifile: " + path + (c.written ? ": changed\n" : ": unchanged\n"));
        // Compares two truth values: the identity has to be the same exactly when no write is
        // expected. A tool that wrote the same bytes to a new file would fail here, where a look
        // at the contents would find nothing.
        EXPECT_EQ(identity_of(path) == before, !c.written);
        if (!c.written) {
            EXPECT_EQ(read_bytes(path), strict ? "[a]\r\nk=1\r\n" : kService);
        }
    }
}

// A merge from a file sets each of its entries; one refused entry leaves
// the file as it was.
TEST(Cli, MergeFromAFile)
{
    TempDir dir;
    std::string path = dir.file("app.ini");
    std::string source = dir.file("drop-in.ini");
    // Its entries are indented by two blanks. The merged ones have to take over that style
    // although the source has none: "file = /var/log/app" arrives as "  file = /var/log/app".
    const std::string app = "# app\n[server]\n  port = 80\n\n[log]\n  level = 1\n";
    write_bytes(path, app);
    write_bytes(source, "[log]\nlevel = 3\n; where\nfile = /var/log/app\n\n# added\n[cache]\nsize = 10\n");
    ProgramRun run = run_program(INI_TOOL_PATH, {"merge", path, source}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Four things in one comparison: level changes in place, file goes last in its section with
    // its comment, the new section goes to the end with its comment, and the blank line that stood
    // before "# added" in the source is not carried over.
    EXPECT_EQ(read_bytes(path), "# app\n[server]\n  port = 80\n\n[log]\n  level = 3\n; where\n  file = /var/log/app\n"
                                "# added\n[cache]\n  size = 10\n");
    // Back to the starting text, so that the refused merge is measured against a known file and
    // not against the result of the first one.
    write_bytes(path, app);
    // "g = 1" stands before the first header and so belongs to a section with an empty name, which
    // a merge refuses. The port after it could be set, and must not be.
    write_bytes(source, "g = 1\n[server]\nport = 1\n");
    run = run_program(INI_TOOL_PATH, {"merge", path, source}, dir.path());
    EXPECT_EQ(run.status, 1);
    // No part of the source has arrived: port is still 80, not 1.
    EXPECT_EQ(read_bytes(path), app);
    // The target and its source are the whole folder, so neither the merge that wrote nor the one
    // that was refused left a lock or a temporary file.
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"app.ini", "drop-in.ini"}));
}

// Scripts setting keys of one file at once lose none of them.
TEST(Cli, ConcurrentSetsLoseNoChange)
{
#ifdef INI_TEST_USER_MODE_EMULATOR
    // The child stops in the emulator's own locks before it reaches exec,
    // about one run in ten; on the machine itself the test passes.
    GTEST_SKIP() << "QEMU's user mode deadlocks now and then in a child forked while other threads run";
#endif
    TempDir dir;
    std::string path = dir.file("shared.ini");
    // The section exists from the start, so the runs compete over adding keys to it and not over
    // creating the file.
    write_bytes(path, "[s]\n");
    // Eight threads with fifty runs apiece make 400 runs of the tool. Each one reads the file,
    // adds its key and writes it back, so two that overlapped without a lock would lose one of the
    // keys.
    const int writers = 8;
    const int keys = 50;
    // One text per thread, sized before the threads start. A thread writes to its own element, so
    // no lock is needed here.
    std::vector<std::string> failures(writers); // what the failed runs printed
    std::vector<std::thread> scripts;
    for (int w = 0; w < writers; ++w) {
        // `w` is captured by value, since the loop goes on to change it while the thread runs. The
        // rest is captured by reference, which holds because the threads are joined before those
        // variables go out of scope.
        scripts.emplace_back([&, w] {
            for (int k = 0; k < keys; ++k) {
                std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                ProgramRun run =
                    run_program(INI_TOOL_PATH, {"set", path, "s", key, std::to_string(w * 1000 + k)}, dir.path());
                // Kept for later instead of being checked here, so that the failures of all
                // threads show up in one comparison after they have ended.
                if (run.status != 0) {
                    failures[w] += run.err;
                }
            }
        });
    }
    // Has to come before the results are looked at: until a thread is joined it may still be
    // adding to its text in `failures` or running the tool.
    for (std::thread& script : scripts) {
        script.join();
    }
    // Compared with eight empty texts. When a run failed, the report shows what the tool printed,
    // at the index of its thread.
    EXPECT_EQ(failures, std::vector<std::string>(writers));
    IniStore* store = ini_store_new();
    // An ASSERT, because the checks below read from the loaded store and would mean nothing
    // without it. The file is read through the library here, not through the tool.
    ASSERT_EQ(ini_store_load(store, path.c_str()), 1);
    // The count finds keys that were lost and also ones that were added twice, which looking up
    // the values would not show: 8 * 50 = 400.
    EXPECT_EQ(ini_store_find_section(store, "s")->entryCount, writers * keys);
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keys; ++k) {
            std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
            // The value encodes its writer and key: thread 3 sets w3k7 to 3007. With fifty keys
            // per thread no two values are alike, and the default of -1 is none of them, so a
            // missing key cannot pass.
            EXPECT_EQ(ini_store_get_long(store, "s", key.c_str(), -1), w * 1000 + k) << key;
        }
    }
    ini_store_free(store);
    // After 400 runs the folder holds the file and nothing else, so locks and temporary files were
    // cleared away under contention too.
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"shared.ini"});
}

// A scratch root as a distribution and an administrator leave it: a vendor
// file that /etc's copy replaces, an empty /run copy (which masks what is
// below it, but /etc is above), drop-ins in /usr/lib and /etc, one of them
// overridden and one masked by an empty file, a sub-folder and a file of
// another suffix in a drop-in folder (neither is read), and a file that
// fails to load.
struct LayerFile {
    std::string path; // in the test's folder
    // Empty for the files that mask: they have to exist, since their being there without content
    // is what hides the files of the same name below them.
    std::string bytes;
};

// A folder stands after the one that contains it, as the test creates them in this order. The last
// has a name that ends like a drop-in's, so that a search going by names alone would take it for a
// file.
const char* const kLayerFolders[] = {"root",
                                     "root/etc",
                                     "root/etc/app.conf.d",
                                     "root/run",
                                     "root/run/app.conf.d",
                                     "root/usr",
                                     "root/usr/lib",
                                     "root/usr/lib/app.conf.d",
                                     "root/usr/lib/app.conf.d/sub.conf"};

const LayerFile kLayerFiles[] = {
    {"root/usr/lib/app.conf", "# vendor\n[server]\nport=80\nhost=vendor\n\n[log]\nExec=a\n"},
    {"root/etc/app.conf", "[server]\nport = 8080\n\n[log]\nlevel=1\nExec=a\n"},
    {"root/run/app.conf", ""},
    {"root/usr/lib/app.conf.d/10-vendor.conf", "[log]\nlevel=2\nExec=b\n"},
    {"root/usr/lib/app.conf.d/20-site.conf", "[log]\nlevel=9\n"},
    {"root/etc/app.conf.d/20-site.conf", "[log]\nExec=\nExec=c\nExec=d\n\n[server]\ntimeout=5\n"},
    {"root/usr/lib/app.conf.d/30-off.conf", "[server]\nhost=off\n"},
    {"root/run/app.conf.d/30-off.conf", ""},
    {"root/usr/lib/app.conf.d/sub.conf/x.conf", "[x]\ny=1\n"},
    {"root/usr/lib/app.conf.d/README", "not read\n"},
    {"bad.conf", "[server\n"},
};

// The order is that of reading: the main file first, then the drop-ins by name, and for one name
// the lowest folder first. The highest copy decides. For 20-site.conf that is /etc's, which is
// read; for 30-off.conf it is the empty one in /run, which is listed as masked, while the copy
// under /usr/lib counts as overridden.
const std::string kLayersListed = "root/usr/lib/app.conf: overridden\n"
                                  "root/run/app.conf: overridden\n"
                                  "root/etc/app.conf: read\n"
                                  "root/usr/lib/app.conf.d/10-vendor.conf: read\n"
                                  "root/usr/lib/app.conf.d/20-site.conf: overridden\n"
                                  "root/etc/app.conf.d/20-site.conf: read\n"
                                  "root/usr/lib/app.conf.d/30-off.conf: overridden\n"
                                  "root/run/app.conf.d/30-off.conf: masked\n";

#ifdef _WIN32
// Windows paths hold colons, as in C:\, so a list of folders is parted by semicolons there.
const std::string kRunAndLib = "/run;/usr/lib";
#else
// Leaves out /etc, so that the empty main file in /run becomes the highest one. With /etc in the
// list, its copy would be above it and be read.
const std::string kRunAndLib = "/run:/usr/lib";
#endif

// One run over the scratch root, with fields filled by position as in the other table. There is no
// field for the files at the start, since each row begins with the same ones.
struct LayerCase {
    const char* name;
    std::vector<std::string> args; // "SEARCH" stands for --search app.conf --root root
    std::string input;
    // Compared whole. The paths in it are relative, as the runs start in the scratch folder and
    // name their files from there, so nothing needs to be replaced before the comparison.
    std::string out;
    std::string err; // "usage" stands for any text that ends in a usage line
    int status;
    std::vector<LayerFile> written; // with their bytes after the run; every other file stays as it was
};

const LayerCase kLayerCases[] = {
    {"layers in order, with their states", {"layers", "SEARCH"}, "", kLayersListed, "", 0, {}},
    {"a masked main file keeps its drop-ins",
     {"layers", "SEARCH", "--dirs", kRunAndLib},
     "",
     "root/usr/lib/app.conf: overridden\nroot/run/app.conf: masked\nroot/usr/lib/app.conf.d/10-vendor.conf: read\n"
     "root/usr/lib/app.conf.d/20-site.conf: read\nroot/usr/lib/app.conf.d/30-off.conf: overridden\n"
     "root/run/app.conf.d/30-off.conf: masked\n",
     "",
     0,
     {}},
    {"folders of --dirs under a root that ends in /",
     {"layers", "--search", "app.conf", "--root", "root/", "--dirs", "/etc"},
     "",
     "root/etc/app.conf: read\nroot/etc/app.conf.d/20-site.conf: read\n",
     "",
     0,
     {}},
    {"the drop-ins of a file, none masked",
     {"layers", "--dropins", "root/usr/lib/app.conf"},
     "",
     "root/usr/lib/app.conf: read\nroot/usr/lib/app.conf.d/10-vendor.conf: read\n"
     "root/usr/lib/app.conf.d/20-site.conf: read\nroot/usr/lib/app.conf.d/30-off.conf: read\n",
     "",
     0,
     {}},
    {"a value and its origin",
     {"get", "SEARCH", "server", "port", "--show-origin"},
     "",
     "root/etc/app.conf:2\t8080\n",
     "",
     0,
     {}},
    {"a later drop-in wins", {"get", "SEARCH", "log", "level"}, "", "2\n", "", 0, {}},
    {"the origin in a file alone",
     {"get", "root/etc/app.conf", "log", "--show-origin"},
     "",
     "root/etc/app.conf:5\tlevel=1\nroot/etc/app.conf:6\tExec=a\n",
     "",
     0,
     {}},
    {"a default has no origin",
     {"get", "SEARCH", "server", "nope", "--default", "x", "--show-origin"},
     "",
     "\tx\n",
     "",
     0,
     {}},
    {"an absent key names the search",
     {"get", "SEARCH", "server", "nope"},
     "",
     "",
     "inifile: app.conf: no key nope in [server]\n",
     1,
     {}},
    {"the list, reset by an empty value",
     {"get", "SEARCH", "log", "Exec", "--all", "--show-origin"},
     "",
     "root/etc/app.conf.d/20-site.conf:3\tc\nroot/etc/app.conf.d/20-site.conf:4\td\n",
     "",
     0,
     {}},
    {"the list of layers without a reset",
     {"get", "--layer", "root/etc/app.conf", "--layer", "root/usr/lib/app.conf.d/10-vendor.conf", "log", "Exec",
      "--all"},
     "",
     "a\nb\n",
     "",
     0,
     {}},
    {"origins in JSON",
     {"get", "SEARCH", "log", "--show-origin", "--format", "json"},
     "",
     "{\"level\":{\"value\":\"2\",\"file\":\"root/usr/lib/app.conf.d/10-vendor.conf\",\"line\":2},"
     "\"Exec\":{\"value\":\"d\",\"file\":\"root/etc/app.conf.d/20-site.conf\",\"line\":4}}\n",
     "",
     0,
     {}},
    {"every assignment with its origin",
     {"list", "SEARCH", "--format", "lines", "--show-origin"},
     "",
     "root/etc/app.conf:2\tserver\tport\t8080\nroot/etc/app.conf.d/20-site.conf:7\tserver\ttimeout\t5\n"
     "root/etc/app.conf:5\tlog\tlevel\t1\nroot/usr/lib/app.conf.d/10-vendor.conf:2\tlog\tlevel\t2\n"
     "root/etc/app.conf:6\tlog\tExec\ta\nroot/usr/lib/app.conf.d/10-vendor.conf:3\tlog\tExec\tb\n"
     "root/etc/app.conf.d/20-site.conf:2\tlog\tExec\t\nroot/etc/app.conf.d/20-site.conf:3\tlog\tExec\tc\n"
     "root/etc/app.conf.d/20-site.conf:4\tlog\tExec\td\n",
     "",
     0,
     {}},
    {"no origin of a section's name", {"list", "SEARCH", "--show-origin"}, "", "", "usage", 2, {}},
    {"every file read",
     {"cat-config", "SEARCH"},
     "",
     "# root/etc/app.conf\n[server]\nport = 8080\n\n[log]\nlevel=1\nExec=a\n\n"
     "# root/usr/lib/app.conf.d/10-vendor.conf\n[log]\nlevel=2\nExec=b\n\n"
     "# root/etc/app.conf.d/20-site.conf\n[log]\nExec=\nExec=c\nExec=d\n\n[server]\ntimeout=5\n",
     "",
     0,
     {}},
    {"the merged file",
     {"cat-config", "SEARCH", "--effective"},
     "",
     "[server]\n# root/etc/app.conf:2\nport=8080\n# root/etc/app.conf.d/20-site.conf:7\ntimeout=5\n\n"
     "[log]\n# root/etc/app.conf:5\nlevel=1\n# root/usr/lib/app.conf.d/10-vendor.conf:2\nlevel=2\n"
     "# root/etc/app.conf.d/20-site.conf:3\nExec=c\n# root/etc/app.conf.d/20-site.conf:4\nExec=d\n",
     "",
     0,
     {}},
    {"check each layer",
     {"check", "SEARCH"},
     "",
     "root/etc/app.conf: ok\nroot/usr/lib/app.conf.d/10-vendor.conf: ok\nroot/etc/app.conf.d/20-site.conf: ok\n",
     "",
     0,
     {}},
    {"a layer that does not load",
     {"get", "--layer", "root/etc/app.conf", "--layer", "bad.conf", "server", "port"},
     "",
     "",
     "inifile: bad.conf:1: a header without \"]\"\n",
     3,
     {}},
    // Edits
    {"an edit of layers needs --to", {"set", "SEARCH", "server", "port", "1"}, "", "", "usage", 2, {}},
    {"--to needs layers", {"set", "root/etc/app.conf", "server", "port", "1", "--to", "x"}, "", "", "usage", 2, {}},
    {"a set in the top layer",
     {"set", "SEARCH", "server", "port", "1", "--to", "root/etc/app.conf.d/20-site.conf"},
     "",
     "",
     "",
     0,
     {{"root/etc/app.conf.d/20-site.conf", "[log]\nExec=\nExec=c\nExec=d\n\n[server]\ntimeout=5\nport=1\n"}}},
    {"a shadowed set writes nothing",
     {"set", "SEARCH", "server", "timeout", "9", "--to", "root/etc/app.conf"},
     "",
     "",
     "inifile: root/etc/app.conf: cannot set timeout in [server]: another layer's assignment would hide the change "
     "(root/etc/app.conf.d/20-site.conf:7)\n",
     1,
     {}},
    {"a set in a new drop-in of a new folder",
     {"set", "SEARCH", "log", "level", "3", "--to", "root/usr/local/lib/app.conf.d/50-local.conf"},
     "",
     "",
     "",
     0,
     {{"root/usr/local/lib/app.conf.d/50-local.conf", "[log]\nlevel=3\n"}}},
    {"no set in a masked file",
     {"set", "SEARCH", "a", "k", "v", "--to", "root/run/app.conf.d/30-off.conf"},
     "",
     "",
     "inifile: root/run/app.conf.d/30-off.conf: no layer to change: --to takes a file that inifile layers lists as "
     "read or missing, or a new drop-in in one of their folders\n",
     1,
     {}},
    {"a reset",
     {"del", "SEARCH", "log", "level", "--reset", "--to", "root/etc/app.conf.d/20-site.conf"},
     "",
     "",
     "",
     0,
     {{"root/etc/app.conf.d/20-site.conf", "[log]\nExec=\nExec=c\nExec=d\nlevel=\n\n[server]\ntimeout=5\n"}}},
    {"a removal that takes",
     {"del", "SEARCH", "server", "timeout", "--to", "root/etc/app.conf.d/20-site.conf"},
     "",
     "",
     "",
     0,
     {{"root/etc/app.conf.d/20-site.conf", "[log]\nExec=\nExec=c\nExec=d\n\n[server]\n"}}},
    {"a removal that a lower layer would show through",
     {"del", "SEARCH", "log", "level", "--to", "root/usr/lib/app.conf.d/10-vendor.conf"},
     "",
     "",
     "inifile: root/usr/lib/app.conf.d/10-vendor.conf: cannot remove level from [log]: another layer's assignment "
     "would hide the change (root/etc/app.conf:5); --reset leaves level= instead, which hides it\n",
     1,
     {}},
    {"a merge into one layer",
     {"merge", "SEARCH", "--to", "root/etc/app.conf"},
     "[server]\nport=2\n",
     "",
     "",
     0,
     {{"root/etc/app.conf", "[server]\nport = 2\n\n[log]\nlevel=1\nExec=a\n"}}},
    {"a shadowed merge writes nothing",
     {"merge", "SEARCH", "--to", "root/etc/app.conf"},
     "[server]\nport=2\n[log]\nlevel=5\n",
     "",
     "inifile: root/etc/app.conf: cannot set level in [log] from -: another layer's assignment would hide the change "
     "(root/usr/lib/app.conf.d/10-vendor.conf:2); nothing was written\n",
     1,
     {}},
};

// The names that a folder of the scratch root should hold after a run that
// wrote `written`.
std::vector<std::string> names_in(const std::string& folder, const std::vector<LayerFile>& written)
{
    std::vector<std::string> names;
    // Adds the last part of a path if the part before it is the folder asked for: for "root/etc",
    // the path "root/etc/app.conf" gives "app.conf" and "root/run/app.conf" gives nothing.
    auto take = [&](const std::string& path) {
        std::size_t slash = path.rfind('/');
        // A path without a slash lies in the test's own folder, which goes by the name "." here.
        // That is how "root" and "bad.conf" are found.
        std::string parent = slash == std::string::npos ? "." : path.substr(0, slash);
        std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        // The same path can come from the lists above and again from a written file, as a folder
        // or as the file itself, so a name that is already there is not added again.
        if (parent == folder && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    };
    for (const char* known : kLayerFolders) {
        take(known);
    }
    for (const LayerFile& f : kLayerFiles) {
        take(f.path);
    }
    for (const LayerFile& f : written) {
        // Takes each folder on the way to a written file, since the tool may have had to make
        // them. For root/usr/local/lib/app.conf.d/50-local.conf that is root, root/usr,
        // root/usr/local and so on down to app.conf.d; the file itself follows after the loop.
        for (std::size_t slash = f.path.find('/'); slash != std::string::npos; slash = f.path.find('/', slash + 1)) {
            take(f.path.substr(0, slash));
        }
        take(f.path);
    }
    // The names were gathered from several lists; the test sorts those it reads from disk in the
    // same way, so that the two can be compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Each run over the scratch root writes the files it names alone, with
// their bytes; every other file keeps its bytes, number and time, and no
// lock or temporary file is left.
TEST(Cli, Layers)
{
    for (const LayerCase& c : kLayerCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* folder : kLayerFolders) {
            // Made before the files, which need their folders. The rows that write share nothing,
            // because the whole tree is built again for each one.
            make_folder(dir.file(folder));
        }
        std::vector<FileIdentity> before;
        for (const LayerFile& f : kLayerFiles) {
            write_old_file(dir.file(f.path), f.bytes);
            // Pushed in step with kLayerFiles, so that before[i] belongs to kLayerFiles[i] in the
            // check after the run.
            before.push_back(identity_of(dir.file(f.path)));
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            if (a == "SEARCH") {
                // One word stands for four arguments, so it is expanded into the list and not
                // replaced as a text. The root is relative, which is why the expected paths begin
                // with "root/".
                args.insert(args.end(), {"--search", "app.conf", "--root", "root"});
            } else {
                args.push_back(a);
            }
        }
        ProgramRun run = run_program(INI_TOOL_PATH, args, dir.path(), c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // As in the other table, the reason for a usage error is left open; the beginning and the
        // usage line are what is checked.
        if (c.err == "usage") {
            EXPECT_EQ(run.err.rfind("inifile: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find("\nusage: inifile"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, c.err);
        }
        for (std::size_t i = 0; i < std::size(kLayerFiles); ++i) {
            const LayerFile& f = kLayerFiles[i];
            auto written =
                std::find_if(c.written.begin(), c.written.end(), [&](const LayerFile& w) { return w.path == f.path; });
            // Files that the row does not list must be untouched, in a run that succeeds as well
            // as in one that is refused. The listed ones are compared with their new bytes further
            // down.
            if (written == c.written.end()) {
                EXPECT_EQ(read_bytes(dir.file(f.path)), f.bytes) << f.path;
                // Catches a layer that was written again with the same bytes, which the comparison
                // above would let pass.
                EXPECT_TRUE(identity_of(dir.file(f.path)) == before[i]) << f.path << " was written";
            }
        }
        // Goes through the row's own list, so it also covers files that did not exist before, such
        // as 50-local.conf in its new folder.
        for (const LayerFile& w : c.written) {
            EXPECT_EQ(read_bytes(dir.file(w.path)), w.bytes) << w.path;
        }
        std::vector<std::string> folders(std::begin(kLayerFolders), std::end(kLayerFolders));
        // The test's folder itself, where the tool was started; a temporary file dropped into the
        // working folder would appear here.
        folders.emplace_back(".");
        for (const LayerFile& w : c.written) {
            // Adds the folder of each written file, which may be new. The new folders between,
            // such as root/usr/local, are seen through their parents. A folder that is listed
            // twice is merely checked twice.
            folders.push_back(w.path.substr(0, w.path.rfind('/')));
        }
        for (const std::string& folder : folders) {
            std::vector<std::string> names = folder_names(dir.file(folder));
            std::sort(names.begin(), names.end());
            // Both lists are sorted, so the comparison names what is missing and what is too many.
            // A lock or temporary file beside a layer would be one name too many.
            EXPECT_EQ(names, names_in(folder, c.written)) << folder;
        }
    }
}

// A link to /dev/null masks a main file and a drop-in of its name below
// it, and is no file that an edit can change.
TEST(Cli, LayersMaskedByALink)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null to link to";
#else
    TempDir dir;
    for (const char* folder :
         {"root", "root/etc", "root/etc/app.conf.d", "root/usr", "root/usr/lib", "root/usr/lib/app.conf.d"}) {
        make_folder(dir.file(folder));
    }
    // The three files below set k twice, to 1 and to 2, and j once. Both places of k get a link
    // above them, so k has to vanish while j remains.
    write_bytes(dir.file("root/usr/lib/app.conf"), "[s]\nk=1\n");
    write_bytes(dir.file("root/usr/lib/app.conf.d/10-a.conf"), "[s]\nk=2\n");
    write_bytes(dir.file("root/usr/lib/app.conf.d/20-b.conf"), "[s]\nj=3\n");
    // An ASSERT, since without the links the vendor files would be read and the rows below would
    // fail for the wrong reason.
    ASSERT_EQ(symlink("/dev/null", dir.file("root/etc/app.conf").c_str()), 0);
    // Has the name of the vendor's drop-in, for it is the name that decides what is masked:
    // 20-b.conf, which has no link above it, is still read.
    ASSERT_EQ(symlink("/dev/null", dir.file("root/etc/app.conf.d/10-a.conf").c_str()), 0);
    // The rows go from the states of the files to their effect: the link is listed as masked, the
    // list shows j alone, a get finds no k, and a set with --to refuses the link instead of
    // writing through it.
    const struct {
        // Without the options of the search, which are the same for all rows and are put in by the
        // loop.
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {{"layers"},
         "root/usr/lib/app.conf: overridden\nroot/etc/app.conf: masked\nroot/usr/lib/app.conf.d/10-a.conf: "
         "overridden\nroot/etc/app.conf.d/10-a.conf: masked\nroot/usr/lib/app.conf.d/20-b.conf: read\n",
         "",
         0},
        {{"list", "--format", "lines"}, "s\tj\t3\n", "", 0},
        {{"get", "s", "k"}, "", "inifile: app.conf: no key k in [s]\n", 1},
        {{"set", "s", "k", "4", "--to", "root/etc/app.conf.d/10-a.conf"},
         "",
         "inifile: root/etc/app.conf.d/10-a.conf: no layer to change: --to takes a file that inifile layers lists as "
         "read or missing, or a new drop-in in one of their folders\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        // Put behind the command, at index 1: "get s k" becomes "get --search app.conf --root root
        // s k". The copy in `args` is changed because the row itself is const.
        args.insert(args.begin() + 1, {"--search", "app.conf", "--root", "root"});
        ProgramRun run = run_program(INI_TOOL_PATH, args, dir.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
#endif
}

} // namespace
