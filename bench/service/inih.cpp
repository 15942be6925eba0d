// SPDX-License-Identifier: MIT
// The service settings example, written against inih's C++ reader, to
// count its lines beside ours (bench/service/lines).
#include <cstdio>
#include <string>

#include <INIReader.h>

// Reads the settings file named by its one argument and prints four settings, each with a default
// for a missing key. Exits 0 when done, 1 when the file cannot be read or parsed, 2 on a usage
// error.
int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::printf("usage: ini-service FILE\nPrints the service settings that FILE gives.\n");
        return argc == 2 ? 0 : 2;
    }
    INIReader settings(argv[1]);
    // Negative means the file could not be opened; a positive result is the line of the first
    // error.
    if (settings.ParseError() != 0) {
        if (settings.ParseError() < 0) {
            std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        } else {
            std::fprintf(stderr, "%s:%d: cannot parse\n", argv[1], settings.ParseError());
        }
        return 1;
    }
    std::string host = settings.Get("server", "host", "localhost");
    int port = static_cast<int>(settings.GetInteger("server", "port", 8080));
    bool verbose = settings.GetBoolean("server", "verbose", false);
    double timeout = settings.GetReal("server", "timeout", 2.5);
    std::printf("host %s, port %d, verbose %d, timeout %.1f s\n", host.c_str(), port, verbose, timeout);
    return 0;
}
