// SPDX-License-Identifier: MIT
// The service settings example, written against SimpleIni, to count its
// lines beside ours (bench/service/lines).
#include <cstdio>
#include <string>

// Debian's package has no character conversion to offer.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::printf("usage: ini-service FILE\nPrints the service settings that FILE gives.\n");
        return argc == 2 ? 0 : 2;
    }
    CSimpleIniA settings;
    if (settings.LoadFile(argv[1]) < 0) {
        std::fprintf(stderr, "%s: cannot load\n", argv[1]);
        return 1;
    }
    std::string host = settings.GetValue("server", "host", "localhost");
    int port = static_cast<int>(settings.GetLongValue("server", "port", 8080));
    bool verbose = settings.GetBoolValue("server", "verbose", false);
    double timeout = settings.GetDoubleValue("server", "timeout", 2.5);
    std::printf("host %s, port %d, verbose %d, timeout %.1f s\n", host.c_str(), port, verbose, timeout);
    return 0;
}
