// SPDX-License-Identifier: MIT
// A service's settings, with defaults, through the C++ header.
//
//   ini-service service.ini
#include <cstdio>
#include <string>

#include <inifile/inifile.hpp>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::printf("usage: ini-service FILE\nPrints the service settings that FILE gives.\n");
        return argc == 2 ? 0 : 2;
    }
    inifile::Store settings;
    if (!settings.load(argv[1])) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], settings.error().line, settings.error().reason_text.data());
        return 1;
    }
    std::string host = settings.get_or("server", "host", "localhost");
    int port = settings.get_or("server", "port", 8080);
    bool verbose = settings.get_or("server", "verbose", false);
    double timeout = settings.get_or("server", "timeout", 2.5);
    std::printf("host %s, port %d, verbose %d, timeout %.1f s\n", host.c_str(), port, verbose, timeout);
    return 0;
}
