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
    inifile::Store settings(argv[1]); // the common dialect; error() tells how the load went
    std::string host = settings.get_or("server", "host", "localhost");
    auto port = settings.read("server", "port", 8080); // empty when there but not a number
    auto verbose = settings.read("server", "verbose", false);
    auto wait = settings.read("server", "timeout", 2.5);
    if (settings.error() || !port || !verbose || !wait) {
        std::cerr << argv[1] << (settings.error().line != 0 ? ":" + std::to_string(settings.error().line) : "") << ": "
                  << (settings.error() ? settings.error().reason_text : "a [server] value is not of its type") << "\n";
        return 1;
    }
    std::cout << "host " << host << ", port " << *port << ", verbose " << *verbose << ", timeout " << *wait << " s\n";
}
