// SPDX-License-Identifier: MIT
// A C++ program built against an installed copy of the library through its
// C++ header: loads, reads typed values, sets one and saves.
#include <fstream>
#include <iostream>
#include <string>

#include <inifile/inifile.hpp>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const std::string path = argv[1];
    std::ofstream(path, std::ios::binary) << "[server]\n# the port it listens on\nport=8080\nverbose=on\n";
    inifile::Store settings;
    if (!settings.load(path) || settings.at("server", "port").value_or(0) != 8080 ||
        !settings.at("server", "verbose").value_or(false)) {
        return 1;
    }
    if (!settings.set("server", "port", "9090") || !settings.save()) {
        return 1;
    }
    inifile::Store check;
    if (!check.load(path) || check.at("server", "port").as<int>() != 9090 ||
        check.sections().begin() == check.sections().end()) {
        return 1;
    }
    std::cout << "C++ header consumer: ok\n";
    return 0;
}
