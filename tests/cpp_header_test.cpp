// SPDX-License-Identifier: MIT
// The C++ header, used through every call, built with warnings as errors
// and without exceptions, as C++17 and as C++20.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <inifile/inifile.hpp>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The files this run makes begin with `prefix`.
    std::string prefix = argc > 1 ? argv[1] : "cpp_header_test";
    std::string path = prefix + ".ini";

    inifile::Store store;
    check(static_cast<bool>(store), "a store is made");
    check(store.load_buffer("#about\n[server]\nhost=example\nport=8080\nratio=0.25\nverbose=yes\n"
                            "big=70000\nneg=-3\n[empty]\n"),
          "buffer loads");
    check(store.value("server", "host") == std::string_view("example"), "value");
    check(!store.value("server", "absent"), "absent key");
    check(!store.value(std::string(300, 's'), "host"), "a name too long is absent");
    check(!store.value(std::string_view("server\0x", 8), "host"), "a name with a NUL is absent");
    check(store.get<int>("server", "port") == 8080, "int");
    check(store.get<unsigned short>("server", "port") == 8080, "unsigned short");
    check(!store.get<short>("server", "big"), "out of short's range");
    check(!store.get<unsigned>("server", "neg"), "negative for unsigned");
    check(store.get<long long>("server", "neg") == -3, "long long");
    check(store.get<double>("server", "ratio") == 0.25, "double");
    check(store.get<float>("server", "ratio") == 0.25f, "float");
    check(store.get<bool>("server", "verbose") == true, "bool");
    check(!store.get<bool>("server", "host"), "not a truth value");
    check(!store.get<int>("server", "host"), "not a number");
    check(store.get<std::string>("server", "host") == std::string("example"), "string");
    check(store.get_or("server", "port", 1) == 8080, "get_or present");
    check(store.get_or("server", "timeout", 30) == 30, "get_or absent");
    check(store.get_or("server", "name", "fallback") == "fallback", "get_or text");
    check(store.get_or("server", "host", std::string("x")) == "example", "get_or string");

    check(store.set("server", "port", "9090"), "set");
    check(!store.set("server", "url", "http://y?q=1"), "set refuses what would not read back");
    check(store.error().reason == INI_REASON_VALUE_EQUALS, "the refusal's reason");
    check(!store.set("server", std::string(300, 'k'), "v"), "set refuses a key too long");
    check(store.remove("server", "neg"), "remove a key");
    check(!store.remove("server", "neg"), "remove it again");
    check(store.remove("empty"), "remove a section");

    std::vector<std::string> walked;
    for (inifile::Section section : store.sections()) {
        walked.push_back("[" + std::string(section.name()) + "]" + std::string(section.comment()));
        for (inifile::Entry entry : section.entries()) {
            walked.push_back(std::string(entry.key()) + "=" + std::string(entry.value()) +
                             std::string(entry.comment()));
        }
    }
    check(walked == std::vector<std::string>{"[server]#about", "host=example", "port=9090", "ratio=0.25", "verbose=yes",
                                             "big=70000"},
          "walk in file order");

    check(!store.save(), "no file name to save to after a buffer");
    check(store.error().reason == INI_REASON_NO_FILE_NAME, "no file name");
    check(store.write(path), "write");
    inifile::Store other;
    check(other.load(path), "load what was written");
    check(other.get<int>("server", "port") == 9090, "read back");
    check(other.set("server", "port", "1") && other.save(), "save");

    inifile::Store moved(std::move(other));
    check(!other && static_cast<bool>(moved), "moved");
    other = std::move(moved);
    check(other.get<int>("server", "port") == 1, "moved back");

    check(!other.load(prefix + ".absent.ini"), "missing file");
    inifile::Error e = other.error();
    check(e.message == INI_ERROR_LOAD && e.reason == INI_REASON_FILE_NOT_FOUND && e.line == 0 && e.system_error != 0 &&
              !e.reason_text.empty(),
          "error of a missing file");
    check(!other.load_buffer("[a]\n\n"), "failing buffer");
    check(other.error().line == 2 && other.error().reason == INI_REASON_EMPTY_LINE, "error line");
    check(!other.load(std::string(300, 'n')), "a file name too long");
    check(other.error().reason == INI_REASON_NAME_TOO_LONG, "its reason");
    std::remove(path.c_str());

    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
