// SPDX-License-Identifier: MIT
// A service's settings, with defaults, through the C++ header. A file that
// fails to load is reported with its line and reason; a value that is there
// but not of its type is reported, not taken for the default.
//
//   ini-service service.ini
#include <iostream>
#include <string>

#include <inifile/inifile.hpp>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cout << "usage: ini-service FILE\nPrints the service settings that FILE gives.\n";
        return argc == 2 ? 0 : 2;
    }
    inifile::Store settings(argv[1]); // as the inifile tool reads; error() tells how the load went
    inifile::Value port = settings.at("server", "port");
    inifile::Value verbose = settings.at("server", "verbose");
    inifile::Value wait = settings.at("server", "timeout");
    // Each default stands in for an absent key; error() tells a value not of its type.
    std::string host = settings.at("server", "host").value_or("localhost");
    int portNumber = port.value_or(8080);
    bool chatty = verbose.value_or(false);
    double seconds = wait.value_or(2.5);
    auto bad = [](const inifile::Value& v) { return v.error() == inifile::ValueError::not_of_type; };
    if (settings.error() || bad(port) || bad(verbose) || bad(wait)) {
        std::cerr << argv[1] << (settings.error().line != 0 ? ":" + std::to_string(settings.error().line) : "") << ": "
                  << (settings.error() ? settings.error().reason_text : "a [server] value is not of its type") << "\n";
        return 1;
    }
    std::cout << "host " << host << ", port " << portNumber << ", verbose " << chatty << ", timeout " << seconds
              << " s\n";
}
