// SPDX-License-Identifier: MIT
// The C++ header, used through every call, built with warnings as errors
// and without exceptions, as C++17 and as C++20.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <type_traits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <inifile/inifile.hpp>

namespace {

// Runs the C++ wrapper of the inifile library through one long sequence of checks in a single
// process. Each result goes through check(), which counts failures and lets the run go on, and
// main() turns the counter into the summary line and the exit status. The blocks are not
// independent: stores and the file at `path` are carried forward, so a value set or saved in one
// block is what a later one expects. The file is first written by a store, edited by others,
// removed, and then made again with text in the common dialect. The last part builds a small
// folder tree and reads it as layers.
int failures = 0;

// Prints failures and stays silent on success. `what` is used during the call alone, so callers
// may pass c_str() of a temporary string.
void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

// The file and the folder of layers are both named from the prefix, and both are removed and
// rewritten by name, so two runs at the same time in one folder need different prefixes.
int main(int argc, char** argv)
{
    // The files this run makes begin with `prefix`.
    std::string prefix = argc > 1 ? argv[1] : "cpp_header_test";
    std::string path = prefix + ".ini";

    inifile::Store store;
    check(static_cast<bool>(store), "a store is made");
    // The values are picked for the conversions below: 70000 fits an int but not a 16-bit short,
    // -3 has no unsigned form, and "yes" is a truth value but not a number. The line before
    // [server] becomes that section's comment.
    check(store.load_buffer("#about\n[server]\nhost=example\nport=8080\nratio=0.25\nverbose=yes\n"
                            "big=70000\nneg=-3\n[empty]\n",
                            inifile::strict),
          "buffer loads");
    check(store.value("server", "host") == std::string_view("example"), "value");
    check(!store.value("server", "absent"), "absent key");
    check(!store.value(std::string(300, 's'), "host"), "a name too long is absent");
    // The length 8 is given by hand because a plain literal would end at the NUL and become
    // "server", which is present. The lookup has to compare the whole view, not the part before
    // the NUL.
    check(!store.value(std::string_view("server\0x", 8), "host"), "a name with a NUL is absent");
    check(store.at("server", "port").as<int>() == 8080, "int");
    check(store.at("server", "port").as<unsigned short>() == 8080, "unsigned short");
    check(!store.at("server", "big").as<short>(), "out of short's range");
    check(!store.at("server", "neg").as<unsigned>(), "negative for unsigned");
    check(store.at("server", "neg").as<long long>() == -3, "long long");
    // 0.25 is exact in binary, so an equality test without a tolerance is right for both double
    // and float.
    check(store.at("server", "ratio").as<double>() == 0.25, "double");
    check(store.at("server", "ratio").as<float>() == 0.25f, "float");
    check(store.at("server", "verbose").as<bool>() == true, "bool");
    check(!store.at("server", "host").as<bool>(), "not a truth value");
    check(!store.at("server", "host").as<int>(), "not a number");
    check(store.at("server", "host").as<std::string>() == std::string("example"), "string");
    check(store.get_or("server", "port", 1) == 8080, "get_or present");
    check(store.get_or("server", "timeout", 30) == 30, "get_or absent");
    check(store.get_or("server", "name", "fallback") == "fallback", "get_or text");
    check(store.get_or("server", "host", std::string("x")) == "example", "get_or string");

    check(store.set("server", "port", "9090"), "set");
    check(!store.set("server", "url", "http://y?q=1"), "set refuses what would not read back");
    check(store.error().reason == INI_REASON_VALUE_EQUALS, "the refusal's reason");
    check(!store.set("server", std::string(300, 'k'), "v"), "set refuses a key too long");
    check(store.remove("server", "neg"), "remove a key");
    // The second removal returns false because the key is already gone. These removals, with the
    // port set above, decide what the walk below must find.
    check(!store.remove("server", "neg"), "remove it again");
    check(store.remove("empty"), "remove a section");

    // Flattens the store to one string per section and entry. A comment is appended with its
    // marker, which is why [server] appears as "[server]#about".
    std::vector<std::string> walked;
    for (inifile::Section section : store.sections()) {
        walked.push_back("[" + std::string(section.name()) + "]" + std::string(section.comment()));
        for (inifile::Entry entry : section.entries()) {
            walked.push_back(std::string(entry.key()) + "=" + std::string(entry.value()) +
                             std::string(entry.comment()));
        }
    }
    // A set keeps a key in its place, so port stands between host and ratio with its new value,
    // while neg and [empty] are gone.
    check(walked == std::vector<std::string>{"[server]#about", "host=example", "port=9090", "ratio=0.25", "verbose=yes",
                                             "big=70000"},
          "walk in file order");

    // The store came from bytes, so save() has no target, whereas write() is handed one.
    check(!store.save(), "no file name to save to after a buffer");
    check(store.error().reason == INI_REASON_NO_FILE_NAME, "no file name");
    check(store.write(path), "write");
    inifile::Store other;
    check(other.load(path), "load what was written");
    check(other.at("server", "port").as<int>() == 9090, "read back");
    // This puts port=1 in the file on disk. The partial loads that follow read the file again and
    // depend on that value.
    check(other.set("server", "port", "1") && other.save(), "save");
    inifile::Store one;
    // The file has no section "other", so no entries are kept at all, yet [server] is still
    // listed, with an empty range of entries.
    check(one.load_section(path, "other") && one.section("server") && one.section("server")->entries().empty() &&
              !one.value("server", "port"),
          "load_section keeps every section, the entries of one");
    check(one.load_section(path, "server") && one.at("server", "port").as<int>() == 1, "load_section of the section");
    // The store now holds the entries of one section alone, and save() is refused for such a store
    // rather than writing a file from a part of it.
    check(!one.save() && one.error().reason == INI_REASON_PARTIAL_STORE, "load_section: no save");
    check(!one.load_section(path, std::string_view("server\0x", 8)) && one.error().reason == INI_REASON_NULL_TEXT,
          "load_section: a name with a NUL");
    // The chain relies on its order: error() is read straight after the refused set, and `other`
    // loads the file only once save() has written it. Unlike load_section, this load allows a
    // save, and the port it would not let us change is still 1 in the file.
    check(one.load_for_edit(path, "other") && !one.set("server", "port", "2") &&
              one.error().reason == INI_REASON_PARTIAL_STORE && one.set("other", "k", "v") && one.save() &&
              other.load(path) && other.at("server", "port").as<int>() == 1 && other.value("other", "k") == "v",
          "load_for_edit: the other sections as they were");
    // Starts from the initializer and then sets the three fields that matter here, so the
    // remaining ones keep their initial values.
    IniLoad request = INI_LOAD_INIT;
    request.options = inifile::defaults;
    request.section = "other";
    request.keep = INI_KEEP_SECTION_TO_EDIT;
    // Loads the file, changes k in memory, then loads the store's own formatted text under the
    // same request. That text still contains port=1 although value() does not show it, so the
    // hidden sections survive the round trip. The store now comes from bytes, so save() has no
    // file name and k stays "v" on disk.
    check(one.load(path, request) && !one.set("server", "port", "2") && one.set("other", "k", "w") &&
              one.load_buffer(one.format(), request) && one.value("other", "k") == "w" &&
              !one.value("server", "port") && one.format().find("port=1") != std::string::npos && !one.save() &&
              one.error().reason == INI_REASON_NO_FILE_NAME,
          "a load request, of a file and of bytes");

    inifile::Store moved(std::move(other));
    // A store moved from tests false, and its calls fail with a reason instead of needing a guard
    // at the caller. It can be used again once another store is assigned to it.
    check(!other && static_cast<bool>(moved), "moved");
    check(other.error() && other.error().reason == INI_REASON_NO_MEMORY && !other.set("a", "b", "c"),
          "a store moved from fails, and says so");
    other = std::move(moved);
    check(other.at("server", "port").as<int>() == 1, "moved back");

    check(!other.load(prefix + ".absent.ini"), "missing file");
    inifile::Error e = other.error();
    // The message names the operation that failed and the reason says why. The line is 0 because
    // no line was read, and the system's own error code is kept beside them.
    check(e.message == INI_ERROR_LOAD && e.reason == INI_REASON_FILE_NOT_FOUND && e.line == 0 && e.system_error != 0 &&
              !e.reason_text.empty(),
          "error of a missing file");
    check(!other.load_buffer("[a]\n\n", inifile::strict), "failing buffer");
    check(other.error().line == 2 && other.error().reason == INI_REASON_EMPTY_LINE, "error line");
    check(!other.load(std::string(300, 'n')), "a file name too long");
    check(other.error().reason == INI_REASON_NAME_TOO_LONG, "its reason");
    std::remove(path.c_str());

    // Without options a load reads the common dialect, as other INI
    // libraries do; inifile::strict asks for the strict format.
    const std::string_view written = "[server]\nhost = example.org\nport = 9090 ; the port\n\n[limits]\nworkers = 4\n";
    {
        // Binary mode keeps each "\n" a single byte on every platform. The comparison of format()
        // with `written` below is byte for byte and would fail on Windows in text mode.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        check(f != nullptr && std::fwrite(written.data(), 1, written.size(), f) == written.size(), "file written");
        // The file has to be closed before the load below, since closing is what flushes the
        // buffered bytes to it.
        check(f != nullptr && std::fclose(f) == 0, "file closed");
    }
    inifile::Store common;
    check(common.load(path), "the common dialect loads a file people write");
    check(common.value("server", "host") == std::string_view("example.org"), "key = value read as key and value");
    check(common.get_or("server", "host", "localhost") == "example.org", "no default where there is a value");
    check(common.format() == written, "format() of an unchanged store gives its file byte for byte");

    // at(): whether the key is there, its text, and the text read as a
    // type, with why it is not; the same of a Section.
    using inifile::ValueError;
    // One row per key with what each reading must give; an empty optional means the text does not
    // read as that type. "9090 ; the port" is not an int because the trailing comment belongs to
    // the value, and "4" is a number but not a truth value.
    struct {
        const char* section;
        const char* key;
        const char* text; // null: absent
        std::optional<int> asInt;
        std::optional<double> asDouble;
        std::optional<bool> asBool;
    } values[] = {
        {"server", "host", "example.org", {}, {}, {}}, {"server", "port", "9090 ; the port", {}, {}, {}},
        {"limits", "workers", "4", 4, 4.0, {}},        {"server", "timeout", nullptr, {}, {}, {}},
        {"absent", "workers", nullptr, {}, {}, {}},
    };
    // Works out the expected error from two facts. For port read as int the text is there but the
    // reading fails, giving not_of_type; for timeout the text is null, giving absent; workers read
    // as int gives none.
    auto why = [](const char* text, bool read) {
        return read ? ValueError::none : text != nullptr ? ValueError::not_of_type : ValueError::absent;
    };
    for (const auto& c : values) {
        inifile::Value v = common.at(c.section, c.key);
        std::string what = std::string(c.section) + " " + c.key + ": ";
        // An absent key has an empty text, just as a key with an empty value would, so the bool or
        // entry() is what tells whether it is there.
        check(static_cast<bool>(v) == (c.text != nullptr) && v.text() == (c.text != nullptr ? c.text : "") &&
                  v.entry().has_value() == (c.text != nullptr),
              (what + "present, and its text").c_str());
        // This has to come before the first typed read. Until then error() tells only whether the
        // key is present; afterwards it reports on the latest read of the same Value.
        check(v.error() == (c.text != nullptr ? ValueError::none : ValueError::absent),
              (what + "error() first").c_str());
        // The && matters: it makes sure error() is called after as<int>() has run, and the lines
        // below rely on the same order.
        check(v.as<int>() == c.asInt && v.error() == why(c.text, c.asInt.has_value()), (what + "as<int>()").c_str());
        check(v.as<double>() == c.asDouble && v.error() == why(c.text, c.asDouble.has_value()),
              (what + "as<double>()").c_str());
        check(v.as<bool>() == c.asBool && v.error() == why(c.text, c.asBool.has_value()),
              (what + "as<bool>()").c_str());
        // The fallback is given both for an absent key and for a text that is no number, so port
        // and timeout both yield -1 and only error() tells them apart.
        check(v.value_or(-1) == c.asInt.value_or(-1) && v.error() == why(c.text, c.asInt.has_value()),
              (what + "value_or(-1)").c_str());
        check(v.as<std::string>() == (c.text != nullptr ? std::optional<std::string>(c.text) : std::nullopt) &&
                  v.as<std::string_view>() ==
                      (c.text != nullptr ? std::optional<std::string_view>(c.text) : std::nullopt),
              (what + "as a text").c_str());
        // Read as text, a present value cannot be of the wrong type, so port, which failed as an
        // int, now leaves the error at none.
        check(v.value_or("fallback") == (c.text != nullptr ? c.text : "fallback") &&
                  v.error() == why(c.text, c.text != nullptr),
              (what + "value_or(text)").c_str());
        // There is no Section for "absent", so that row passes on the first operand, and the rest
        // compares a lookup in the section with the one in the store.
        std::optional<inifile::Section> home = common.section(c.section);
        check(!home || (home->at(c.key).text() == v.text() && home->at(c.key).entry() == v.entry()),
              (what + "Section::at()").c_str());
    }
    // The operand of noexcept is never evaluated, so it does not matter that no section "s"
    // exists. Reading into a std::string is the exception because copying the text may allocate.
    static_assert(
        noexcept(common.at("s", "k"))&& noexcept(common.at("s", "k").as<int>())&& noexcept(
            common.at("s", "k").text())&& noexcept(common.at("s", "k").value_or(1))&& noexcept(common.section("s")
                                                                                                   ->at("k")) &&
        !noexcept(common.at("s", "k").as<std::string>()));

    // The calls that at() replaces still work for a release.
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    check(!common.get<int>("server", "port") && common.get<int>("limits", "workers") == 4, "get<T>");
    // read() gives nothing for a value that is present but no number, and the fallback only for an
    // absent key. value_or() gives the fallback in both cases.
    check(!common.read("server", "port", 8080), "read tells a value that is not a number");
    check(common.read("server", "timeout", 2.5) == 2.5, "read gives the fallback for an absent key");
    check(common.read("limits", "workers", 1) == 4, "read gives the value");
    check(common.read("server", "host", "x") == std::string("example.org"), "read of a text");
    check(common.get() == common.c_store(), "get() for c_store()");
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif
    inifile::Store opened(path);
    check(!opened.error() && opened.value("limits", "workers") == std::string_view("4"),
          "a store loaded as it is made, in the common dialect");
    // With no exceptions a constructor cannot report failure by itself, so the caller has to test
    // error() after it.
    inifile::Store missing(prefix + ".absent.ini");
    check(missing.error() && missing.error().reason == INI_REASON_FILE_NOT_FOUND, "error() tests true after a failure");
    inifile::Store strictly;
    // The blank line between the two sections, which the common dialect accepted, is what the
    // strict format refuses.
    check(strictly.load(path, inifile::strict) == false && strictly.error().reason == INI_REASON_EMPTY_LINE,
          "the strict format on the same file");
    // "host = example.org" becomes the key "host " with its trailing space and the value "
    // example.org" with its leading one, so a lookup of "host" finds nothing.
    check(strictly.load_buffer("[server]\nhost = example.org\n", inifile::strict) &&
              !strictly.value("server", "host") &&
              strictly.value("server", "host ") == std::string_view(" example.org"),
          "the strict format splits at the last = and trims nothing");
    // The input had bare "\n" endings, but the strict store is written with "\r\n". The unchanged
    // common store above kept the endings of its file.
    check(strictly.format() == "[server]\r\nhost = example.org\r\n", "format() of a strict store");

    // section(), and the standard algorithms over sections and entries.
    std::optional<inifile::Section> server = common.section("server");
    check(server && server->name() == "server", "section() finds a section");
    check(!common.section("absent"), "section() of an absent name");
    check(!common.section(std::string(300, 's')), "section() of a name too long");
    inifile::Sections all = common.sections();
    check(std::distance(all.begin(), all.end()) == 2, "std::distance over sections");
    // entries() is called twice, so begin and end come from two separate range objects and must
    // still compare equal at the end. Only the port's value holds a ";", hence 1.
    check(std::count_if(server->entries().begin(), server->entries().end(),
                        [](inifile::Entry e) { return e.value().find(';') != std::string_view::npos; }) == 1,
          "std::count_if over entries");
    auto limits = std::find_if(all.begin(), all.end(), [](inifile::Section x) { return x.name() == "limits"; });
    check(limits != all.end() && (*limits).entries().begin() != (*limits).entries().end(),
          "std::find_if over sections");
    auto second = all.begin();
    // The postfix form must return the old position, which equals begin(), and leave the iterator
    // itself on the second section. The && fixes the order of the two tests.
    check(second++ == all.begin() && second != all.begin() && (*second).name() == "limits", "postfix increment");
    std::vector<std::string> names;
    std::transform(all.begin(), all.end(), std::back_inserter(names),
                   [](inifile::Section x) { return std::string(x.name()); });
    check(names == std::vector<std::string>{"server", "limits"}, "std::transform over sections");
    // Forward iterators must compare equal when value-initialized, and algorithms may rely on it.
    check(inifile::Sections::iterator() == inifile::Sections::iterator(), "iterators default-construct");
    static_assert(std::is_same_v<std::iterator_traits<inifile::Entries::iterator>::value_type, inifile::Entry>);
#if __cplusplus >= 202002L
    // The iterator concepts exist from C++20 on, so the C++17 build checks the traits above alone.
    static_assert(std::forward_iterator<inifile::Sections::iterator>);
    static_assert(std::forward_iterator<inifile::Entries::iterator>);
#endif

    // values(): every assignment of a key, compared as the store compares.
    check(std::distance(common.values("server", "host").begin(), common.values("server", "host").end()) == 1,
          "values() of a key");
    check(common.values("server", "absent").empty() && common.values("absent", "host").empty(),
          "values() of an absent key");
    inifile::Store anyCase;
    check(anyCase.load_buffer("[s]\nk=1\nj=2\nK=3\nkk=4\nk=5\n", INI_READ_ANY_CASE), "a store without regard to case");
    inifile::Values ks = anyCase.values("S", "K");
    // "K" matches k, K and k with the values 1, 3 and 5. The key kk is there to catch a match by
    // prefix, and j to catch a range that fails to skip other keys.
    check(std::distance(ks.begin(), ks.end()) == 3 && (*ks.begin()).value() == "1" &&
              (*std::next(ks.begin())).value() == "3" && (*std::next(ks.begin(), 2)).value() == "5",
          "values() compare keys as the store does");

    // Repeated keys, in a store read with options: value() and entry() give
    // the last assignment, values() each in file order, add() one more after
    // the last; a set() is refused, remove() takes them all.
    inifile::Store unit;
    check(unit.load_buffer("[Unit]\nAfter=a\nWants=w\nAfter=b\n[Service]\nType=idle\n[Unit]\nAfter=c\n"),
          "a unit with repeated keys and a repeated header");
    std::vector<std::string> afters;
    for (inifile::Entry e : unit.values("Unit", "After")) {
        afters.emplace_back(e.value());
    }
    // The two [Unit] headers count as one section here, so the assignment under the second header
    // joins those under the first.
    check(afters == std::vector<std::string>{"a", "b", "c"}, "values() gives every assignment in file order");
    check(unit.value("Unit", "After") == std::string_view("c") && unit.entry("Unit", "After") &&
              unit.entry("Unit", "After")->value() == "c",
          "value() and entry() give the last");
    // After has three assignments, so its entry is not the first of the range. Wants has one, so
    // there the last and the first are the same record.
    check(unit.entry("Unit", "After") != *unit.values("Unit", "After").begin() &&
              unit.entry("Unit", "Wants") == *unit.values("Unit", "Wants").begin() && !unit.entry("Unit", "Before"),
          "entry() is the record of the last assignment");
    // With several assignments it would be unclear which one to change, so nothing is stored and
    // the value is still "c".
    check(!unit.set("Unit", "After", "d") && unit.error().reason == INI_REASON_SEVERAL_VALUES &&
              unit.value("Unit", "After") == std::string_view("c"),
          "a set of a key with several assignments is refused");
    // A range and an iterator taken before an add see every assignment when
    // they are iterated after it.
    inifile::Values taken = unit.values("Unit", "After");
    // Stands on "a" before the add. After it, one step must lead to "b" and on to the new "d", so
    // neither the range nor the iterator is a snapshot.
    inifile::Values::iterator walking = taken.begin();
    // Takes its iterators by value, so walking a range here leaves the caller's iterator where it
    // was.
    auto texts = [](inifile::Values::iterator from, inifile::Values::iterator to) {
        std::string joined;
        for (; from != to; ++from) {
            joined += (*from).value();
        }
        return joined;
    };
    check(unit.add("Unit", "After", "d") && texts(taken.begin(), taken.end()) == "abcd" &&
              texts(++walking, taken.end()) == "bcd",
          "a values() range taken before an add of its key");
    check(unit.value("Unit", "After") == std::string_view("d") &&
              std::distance(unit.values("Unit", "After").begin(), unit.values("Unit", "After").end()) == 4,
          "add() adds one more");
    check(unit.add("Service", "ExecStart", "/bin/true") &&
              unit.value("Service", "ExecStart") == std::string_view("/bin/true"),
          "add() of an absent key");
    check(!unit.add("Unit", std::string_view("a\0b", 3), "x") && unit.error().reason == INI_REASON_NUL_BYTE,
          "add() of a key holding a NUL");
    // After=d goes right behind After=c under the second [Unit], where the last assignment stood,
    // while ExecStart, a new key, goes to the end of its own section.
    check(unit.format() == "[Unit]\nAfter=a\nWants=w\nAfter=b\n[Service]\nType=idle\nExecStart=/bin/true\n[Unit]\n"
                           "After=c\nAfter=d\n",
          "each assignment written where it stands");
    // The result is the number of assignments taken: 1 for "b", then 0 as none is left. "c"
    // followed by a NUL is a different value from "c", so it takes nothing and After=c stays.
    check(unit.remove_value("Unit", "After", "b") == 1 && unit.remove_value("Unit", "After", "b") == 0 &&
              unit.remove_value("Unit", "After", std::string_view("c\0", 2)) == 0 &&
              unit.value("Unit", "After") == std::string_view("d") &&
              unit.format() == "[Unit]\nAfter=a\nWants=w\n[Service]\nType=idle\nExecStart=/bin/true\n[Unit]\n"
                               "After=c\nAfter=d\n",
          "remove_value() takes the assignments of one value alone");
    // a, c and d shrink to one assignment in the place of a. The second [Unit] header stays
    // although nothing is left under it.
    check(unit.replace("Unit", "After", "r") && unit.value("Unit", "After") == std::string_view("r") &&
              unit.format() == "[Unit]\nAfter=r\nWants=w\n[Service]\nType=idle\nExecStart=/bin/true\n[Unit]\n",
          "replace() leaves one assignment where the first stood");
    // Once all assignments are gone, set() no longer has several to choose from and is accepted
    // again.
    check(unit.remove("Unit", "After") && unit.values("Unit", "After").empty() && unit.set("Unit", "After", "e"),
          "remove() takes every assignment");

    // Sections of one name, each by its own header.
    inifile::Store peers;
    check(peers.load_buffer("[Peer]\nKey = p1\n[Peer]\nKey = p2\n", inifile::common | INI_READ_SECTION_BLOCKS),
          "peers load as blocks");
    std::optional<inifile::Section> peer2 = peers.block("Peer", 1);
    // Blocks of one name are counted from 0, so 1 is the second [Peer] and 2 is past the end. A
    // lookup by name alone gives the first.
    check(peer2 && peer2->at("Key").text() == "p2" && peers.section("Peer")->at("Key").text() == "p1" &&
              !peers.block("Peer", 2),
          "block() gives each section of a name");
    check(!peers.set("Peer", "Key", "x") && peers.error().reason == INI_REASON_SEVERAL_SECTIONS,
          "set() by a name held twice is refused");
    // `peer2` goes on naming its own block through both edits. Removing the only key of block 0
    // leaves its bare header in the output.
    check(peers.set(*peer2, "Key", "p3") && peers.add(*peer2, "AllowedIPs", "10.0.0.3/32") &&
              peers.remove(*peers.block("Peer", 0), "Key") &&
              peers.format() == "[Peer]\n[Peer]\nKey = p3\nAllowedIPs = 10.0.0.3/32\n",
          "set(), add() and remove() of one block");
    std::optional<inifile::Section> peer3 = peers.add_block("Peer");
    check(peer3 && peers.set(*peer3, "Key", "p4") && peers.block("Peer", 2)->at("Key").text() == "p4",
          "add_block() adds one more");
    // Removing block 0 moves the later ones down by one, so the block that was number 1 now
    // answers to 0. An index kept from before a removal names another block.
    check(peers.remove(*peers.block("Peer", 0)) && peers.block("Peer", 0)->at("Key").text() == "p3" &&
              peers.format() == "[Peer]\nKey = p3\nAllowedIPs = 10.0.0.3/32\n[Peer]\nKey = p4\n",
          "remove() of a block takes its lines");
    check(!peers.set(*peer2, std::string_view("a\0b", 3), "x") && peers.error().reason == INI_REASON_NUL_BYTE,
          "a block's set of a key holding a NUL");
    inifile::Store merged;
    // Without INI_READ_SECTION_BLOCKS a name stands for one section, so a second block of it
    // cannot be added.
    check(merged.load_buffer("[Peer]\nKey = p1\n", inifile::common) && !merged.add_block("Peer") &&
              merged.error().reason == INI_REASON_SEVERAL_SECTIONS,
          "add_block() of a name held, without the option, is refused");

    // Values of any length in a store read with INI_READ_LONG_TEXTS, whole
    // in every view; a store without it keeps the field's limit.
    const std::string longValue(4 * INI_TEXT_MAX, 'v');
    inifile::Store longTexts;
    check(longTexts.load_buffer("[s]\nk = " + longValue + "\n", inifile::common | INI_READ_LONG_TEXTS),
          "a long line loads with INI_READ_LONG_TEXTS");
    check(longTexts.value("s", "k") == std::string_view(longValue) &&
              (*longTexts.section("s")->entries().begin()).value() == longValue &&
              longTexts.at("s", "k").as<std::string>() == longValue,
          "a long value read whole");
    // The changed and the added line are both written as "key = value" with spaces, like the line
    // that was loaded.
    check(longTexts.set("s", "k", longValue + "w") && longTexts.value("s", "k") == std::string_view(longValue + "w") &&
              longTexts.add("s", "j", longValue) &&
              longTexts.format() == "[s]\nk = " + longValue + "w\nj = " + longValue + "\n",
          "a long value set and added whole");
    inifile::Store fields;
    check(fields.load_buffer("[server]\nhost = example.org\n", inifile::common), "the common dialect alone");
    check(!fields.set("server", "host", longValue) && fields.error().reason == INI_REASON_TEXT_TOO_LONG,
          "a store without INI_READ_LONG_TEXTS refuses a long value");
    // The default load reads what the inifile tool reads: lines of any length.
    inifile::Store byDefault;
    // No options are passed here, so this pins that the default itself accepts long lines, unlike
    // inifile::common alone in the store above.
    check(byDefault.load_buffer("[s]\nk = " + longValue + "\n") && byDefault.value("s", "k") == longValue,
          "the default load reads a line longer than 253 characters");
    // Names and keys longer than a field, alike in their first bytes, each
    // found by its whole text.
    const std::string longName(300, 'n');
    const std::string longKey(300, 'k');
    inifile::Store longNames;
    // The two keys share their first 300 bytes and differ in the last one, so a lookup that cut
    // them to a field's length would mix them up. The final test does the same for a section name
    // that is one byte longer than the real one.
    check(longNames.load_buffer("[" + longName + "]\n" + longKey + " = 1\n" + longKey + "x = 2\n",
                                inifile::common | INI_READ_LONG_TEXTS) &&
              longNames.value(longName, longKey) == std::string_view("1") &&
              longNames.value(longName, longKey + "x") == std::string_view("2") && longNames.section(longName) &&
              !longNames.value(longName + "x", longKey),
          "a long section name and long keys found whole");
    // The add names a section that does not exist yet, so it also creates the header, after the
    // existing section.
    check(longNames.set(longName, longKey, "3") && longNames.add(longName + "x", longKey, "4") &&
              longNames.remove(longName, longKey + "x") &&
              longNames.format() ==
                  "[" + longName + "]\n" + longKey + " = 3\n[" + longName + "x]\n" + longKey + " = 4\n",
          "a long section name and key set, added and removed whole");
    check(!fields.set(longName, "k", "v") && fields.error().reason == INI_REASON_TEXT_TOO_LONG,
          "a store without INI_READ_LONG_TEXTS refuses a long name");

    // Typed sets, each read back equal; the text is the shortest one.
    inifile::Store typed;
    // A null text means that only the value read back is checked, not its spelling. The rows reach
    // the edges of the range, down to the least subnormal, whose shortest distinct text is 5e-324.
    struct {
        const char* key;
        double number;
        const char* text;
    } doubles[] = {{"tenth", 0.1, "0.1"},
                   {"one", 1.0, "1"},
                   {"third", 1.0 / 3, nullptr},
                   {"big", 1e300, "1e+300"},
                   {"least", 2.2250738585072014e-308, "2.2250738585072014e-308"},
                   {"negative", -2.5e-300, "-2.5e-300"},
                   {"subnormal", std::numeric_limits<double>::denorm_min(), "5e-324"},
                   {"max", std::numeric_limits<double>::max(), nullptr}};
    for (const auto& d : doubles) {
        check(typed.set("n", d.key, d.number), "a double set");
        // Exact equality is intended: the shortest text must still read back as the very same
        // double.
        check(typed.at("n", d.key).as<double>() == d.number, d.key);
        check(d.text == nullptr || typed.value("n", d.key) == std::string_view(d.text), "the shortest text");
    }
    // 0.1f widened to double would be written as 0.10000000149011612, so a float has to be
    // formatted at its own precision.
    check(typed.set("n", "float", 0.1f) && typed.value("n", "float") == std::string_view("0.1") &&
              typed.at("n", "float").as<float>() == 0.1f,
          "a float set as its own shortest text");
    check(typed.set("n", "long", std::numeric_limits<long>::min()) &&
              typed.at("n", "long").as<long>() == std::numeric_limits<long>::min(),
          "the least long");
    check(typed.set("n", "short", short(-3)) && typed.at("n", "short").as<short>() == -3, "a short");
    // Beyond the range of long (a 32-bit long on Windows) an integer is
    // written but reads back as no number, as the header says.
    const unsigned long big = 4000000000ul;
    // Both sides of the == must agree. Where long has 64 bits, 4000000000 fits and has to read
    // back equal; where it has 32, the limit is 2147483647 and the reading has to fail.
    check(typed.set("n", "unsigned", big) && (typed.at("n", "unsigned").as<unsigned long>() == big) ==
                                                 (big <= static_cast<unsigned long>(std::numeric_limits<long>::max())),
          "an unsigned long");
    // 65535 is above the 32767 of a signed 16-bit type, so this fails if the range test uses the
    // wrong signedness.
    check(typed.set("n", "u16", static_cast<unsigned short>(65535)) &&
              typed.at("n", "u16").as<unsigned short>() == 65535,
          "an unsigned short");
    check(typed.set("n", "yes", true) && typed.value("n", "yes") == std::string_view("true") &&
              typed.at("n", "yes").as<bool>() == true,
          "true");
    check(typed.set("n", "no", false) && typed.at("n", "no").as<bool>() == false, "false");
    // A string literal converts to bool by a built-in conversion, which overload resolution
    // prefers to one through a string class. This makes sure the text is stored, not "true".
    check(typed.set("n", "text", "9090") && typed.at("n", "text").as<int>() == 9090, "a text still sets as a text");

    // A view of a value after a set: the Entry shows the new value; the
    // header says the old string_view is invalidated.
    check(typed.set("v", "k", "hello"), "set hello");
    // Taken before the next set on purpose: an Entry refers to the record, not to a copy of its
    // text, so it must show the new value afterwards.
    inifile::Entry entry = *typed.section("v")->entries().begin();
    check(typed.set("v", "k", "hi"), "set hi");
    check(entry.value() == "hi" && typed.value("v", "k") == std::string_view("hi"), "a fresh view after a set");

    // set_comment keeps the value; every refusal tells its reason.
    check(typed.set_comment("v", "k", "the greeting") && entry.comment() == "#the greeting" && entry.value() == "hi",
          "set_comment keeps the value");
    check(typed.set_comment("v", "; the section") && typed.section("v")->comment() == "; the section",
          "a section's comment");
    // The new key is present with an empty text, which value() tells apart from an absent key, for
    // which it returns nothing.
    check(typed.set_comment("v", "new", "#c") && typed.value("v", "new") == std::string_view(""),
          "set_comment adds an absent key with an empty value");
    check(!typed.set("v", std::string(300, 'k'), "x") && typed.error().reason == INI_REASON_TEXT_TOO_LONG,
          "a key too long: its reason");
    check(!typed.set("v", std::string_view("a\0b", 3), "x") && typed.error().reason == INI_REASON_NUL_BYTE,
          "a key holding a NUL: its reason");
    // The explicit length carries the NUL into the call; without it the comment would be just "#a"
    // and would be accepted.
    check(!typed.set_comment("v", "k", std::string_view("#a\0b", 4)) && typed.error().reason == INI_REASON_NUL_BYTE,
          "a comment holding a NUL: its reason");
    check(!typed.set_comment("v", "k", std::string(300, '#')) && typed.error().reason == INI_REASON_TEXT_TOO_LONG,
          "a comment too long: its reason");
    // error() gives the most recent refusal, replacing those of the checks above, and names the
    // section and key that were refused.
    check(!typed.set("v", "url", "a=b") && typed.error().reason == INI_REASON_VALUE_EQUALS &&
              typed.error().section == "v" && typed.error().key == "url",
          "a later refusal of the C calls is the one error() tells, with its record");
    check(typed.value("v", "url") == std::nullopt, "nothing stored by a refusal");
    const std::string formatted = typed.format();
    // This store was filled by sets and never loaded, and it is written without spaces around "="
    // and with "\r\n" endings.
    check(formatted.find("k=hi\r\n") != std::string::npos && formatted.find("yes=true\r\n") != std::string::npos,
          "format() of a changed store");

    // empty(): the one store whose form is empty, told apart from a store
    // that the writer refuses, whose form is empty too.
    inifile::Store blank;
    check(blank.empty() && blank.format().empty(), "a new store is empty, and its form too");
    check(blank.load_buffer("# only a comment\n") && !blank.empty(), "a closing comment alone is not empty");
    // The temporary takes over the contents of `blank` first, and the && makes the last operand
    // look at `blank` after the move, when it must be empty.
    check(!typed.empty() && !inifile::Store(std::move(blank)).empty() && blank.empty(),
          "a store with sections, and one moved from");
    inifile::Store refused;
    // set_comment() accepts the text, but its second line "b" has no comment marker, so the
    // refusal comes only from format(). The reason therefore has to be read after format(), and
    // empty() shows that the empty form was a failure.
    check(refused.set_comment("s", "k", "#a\nb") && refused.format().empty() && !refused.empty() &&
              refused.error().reason == INI_REASON_COMMENT_MARKER,
          "a refused form is empty, of a store that is not");
    check(inifile::version() == INIFILE_VERSION && inifile::version() == ini_version(), "version()");

    // The C store, const for a const Store.
    const inifile::Store& readOnly = typed;
    // A const Store must not hand out a pointer through which the C calls could change it.
    static_assert(std::is_same_v<decltype(readOnly.c_store()), const IniStore*>);
    static_assert(std::is_same_v<decltype(typed.c_store()), IniStore*>);
    check(ini_store_value(readOnly.c_store(), "v", "k") == std::string_view("hi"), "c_store() for the C calls");

    // A scan without a store, a callable that returns nothing going on and
    // one that returns false stopping it.
    std::vector<std::string> scanned;
    inifile::Error read =
        inifile::scan("[a]\nk = 1\n  2\n# c\n", inifile::common, [&scanned](const inifile::ScanEvent& e) {
            scanned.push_back(std::to_string(e.line) + "+" + std::to_string(e.line_count) + " " +
                              std::string(e.section) + "." + std::string(e.key) + "=" + std::string(e.value));
        });
    check(!read && scanned == std::vector<std::string>{"1+1 a.=", "2+2 a.k=1\n2", "4+1 .="}, "scan");
    inifile::Error stopped =
        inifile::scan("[a]\n[b]\n", inifile::strict, [](const inifile::ScanEvent&) { return false; });
    // Stopping is reported as an error with its own reason, so a caller that stops on purpose must
    // not treat it as a bad file. The line is that of the event that returned false.
    check(stopped.reason == INI_REASON_STOPPED && stopped.line == 1, "a scan stopped");

    // Layers: a search over two folders, read as one, edited in one file.
    std::filesystem::path root = prefix + "-layers";
    // Clears what an earlier run may have left, since a stray file here would be picked up as
    // another layer.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "etc");
    std::filesystem::create_directories(root / "usr" / "foo.conf.d");
    // Creates no folders, so those above have to be made first. The bytes are written in binary
    // mode, which keeps the line endings as given.
    auto put = [](const std::filesystem::path& file, const char* bytes) {
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        std::fputs(bytes, f);
        std::fclose(f);
    };
    put(root / "etc" / "foo.conf", "[Main]\nA=1\nL=x\n");
    put(root / "usr" / "foo.conf.d" / "b.conf", "[Main]\nL=\nL=y\n");
    inifile::Store settings;
    // load() fills `settings` through this object, and the sets on `settings` below are judged by
    // its layers. `settings` is declared first and so is destroyed last.
    inifile::Layers layers(settings);
    std::string etc = (root / "etc").string();
    std::string usr = (root / "usr").string();
    // The search finds foo.conf under etc and the drop-in in foo.conf.d under usr. A drop-in
    // folder that does not exist is no error and adds no layer, hence the two layers expected
    // below.
    check(layers.search({etc, usr}, "foo.conf", ".conf") && layers.dropins((root / "none").string(), ".conf") &&
              layers.load(),
          "layers listed and loaded");
    std::vector<inifile::Layer> listed = layers.layers();
    // "b.conf" has 6 characters. The size is tested first because the subtraction is unsigned and
    // would wrap on a shorter name.
    check(listed.size() == 2 && listed[0].state == INI_LAYER_READ && listed[1].file.size() > 6 &&
              listed[1].file.substr(listed[1].file.size() - 6) == "b.conf",
          "layers()");
    check(settings.at("Main", "A").text() == "1" && settings.at("Main", "L").text() == "y", "the merged view");
    std::vector<inifile::Origin> origins = layers.origins("Main", "L");
    check(origins.size() == 3 && origins[0].line == 3 && origins[0].layer == 0 && !origins[0].wins &&
              origins[2].line == 3 && origins[2].layer == 1 && origins[2].wins,
          "origins()");
    // The empty L= clears the list gathered so far, so x is dropped and only the y after it
    // remains.
    check(layers.list("Main", "L") == std::vector<std::string_view>{"y"}, "list()");
    // With layers loaded, a set needs to know which file it edits, so it is refused until
    // write_to() names one.
    check(!settings.set("Main", "A", 2) && settings.error().reason == INI_REASON_NO_LAYER, "no write layer");
    check(layers.write_to((root / "etc" / "foo.conf").string()), "write_to()");
    // The new value would go into foo.conf, but L=y in the drop-in is read later and would still
    // win. The set is refused, and the error points to the file and line that hide it.
    check(!settings.set("Main", "L", "z") && settings.error().reason == INI_REASON_SHADOWED &&
              settings.error().line == 3 && settings.error().file == listed[1].file,
          "a set shadowed by the drop-in");
    check(settings.set("Main", "A", 2) && settings.save(), "a set and save of the write layer");
    inifile::Store etcFile;
    // Loads the one file by itself to show that the save wrote only its own layer: A is changed, L
    // is still x, and nothing from the drop-in was merged in.
    check(etcFile.load((root / "etc" / "foo.conf").string()) && etcFile.format() == "[Main]\nA=2\nL=x\n",
          "the write layer saved");
    std::filesystem::remove_all(root);

    // The whole program counts as one test in the summary, so one failed check and twenty give the
    // same "0 passed, 1 failed"; the FAILED lines above it tell which.
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
