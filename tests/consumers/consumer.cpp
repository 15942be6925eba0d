// A C++ program built with CMake against the library: loads a file, walks
// it in order, changes a value, saves and checks what was written.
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
    std::ofstream(path, std::ios::binary) << "#top\n[Main]\nPLC=5\n[Net]\n;port\nPort=502\n";

    if (ini_load(path.c_str()) != 1) {
        return 1;
    }
    std::string walked;
    for (const IniSection* s = ini_get_store()->firstSection; s != nullptr; s = s->next) {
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
    ini_add_entry("Net", "Port", "8080", "");
    if (ini_close_and_save() != 0 || ini_last_error() != nullptr || ini_get_store() != nullptr) {
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved != "#top\r\n[Main]\r\nPLC=5\r\n[Net]\r\nPort=8080\r\n") {
        std::cout << "saved " << saved << "\n";
        return 1;
    }
    std::cout << "C++ consumer: ok\n";
    return 0;
}
