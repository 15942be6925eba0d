// SPDX-License-Identifier: MIT
// A C++ program built with CMake against the library: loads a file, walks
// it in order, changes a value, saves and checks what was written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <inifile/inifile.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const std::string path = argv[1];
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ini_load opens it.
    std::ofstream(path, std::ios::binary) << "#top\n[Main]\nPLC=5\n[Net]\n;port\nPort=502\n";

    if (ini_load(path.c_str()) != 1) {
        return 1;
    }
    std::string walked;
    for (const IniSection* s = ini_get_store()->firstSection; s != nullptr; s = s->next) {
        // Starting from a std::string makes each + join text; two C strings cannot be added.
        walked += std::string(s->name) + "{" + s->comment + "}";
        for (const IniEntry* e = s->firstEntry; e != nullptr; e = e->next) {
            walked += std::string(" ") + e->key + "=" + e->value;
        }
        walked += ";";
    }
    if (walked != "Main{#top} PLC=5;Net{} Port=502;") {
        std::cout << "walk gave " << walked << "\n";
        return 1;
    }
    // The empty comment argument takes away the ;port comment the entry was loaded with, so the
    // saved text below has no such line.
    ini_add_entry("Net", "Port", "8080", "");
    // Success is 0 here but 1 for ini_load, and afterwards there is no default store.
    if (ini_close_and_save() != 0 || ini_last_error() != nullptr || ini_get_store() != nullptr) {
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved != "#top\r\n[Main]\r\nPLC=5\r\n[Net]\r\nPort=8080\r\n") {
        std::cout << "saved " << saved << "\n";
        return 1;
    }

    // Two files in two stores at once, beside the default store.
    const std::string second = path + ".second";
    std::ofstream(second, std::ios::binary) << "[Net]\nPort=1\n";
    if (ini_load(path.c_str()) != 1) {
        return 1;
    }
    IniStore* a = ini_store_new();
    IniStore* b = ini_store_new();
    if (ini_store_load(a, path.c_str()) != 1 || ini_store_load(b, second.c_str()) != 1 ||
        ini_store_set_value(a, "Main", "PLC", "7") != 1 || ini_store_set_value(b, "Net", "Port", "2") != 1 ||
        ini_store_save(a) != 1 || ini_store_save(b) != 1) {
        return 1;
    }
    ini_store_free(a);
    ini_store_free(b);
    // The default store was loaded before a saved PLC=7 to the same file, so it must still give 5.
    if (std::string(ini_get_value("Main", "PLC")) != "5" || ini_close(0) != 0) {
        return 1;
    }
    IniStore* check = ini_store_new();
    // The result is kept rather than returned at once, so that the store is freed and the second
    // file removed on failure as well.
    bool saved2 = ini_store_load(check, second.c_str()) == 1 && ini_store_get_long(check, "Net", "Port", 0) == 2 &&
                  ini_store_load(check, path.c_str()) == 1 && ini_store_get_long(check, "Main", "PLC", 0) == 7;
    ini_store_free(check);
    std::remove(second.c_str());
    if (!saved2) {
        return 1;
    }
    std::cout << "C++ consumer: ok\n";
    return 0;
}
