// SPDX-License-Identifier: MIT
// Sets one value in an INI file and saves it, keeping the key's comment,
// every other line and the order of the file as they were.
//
//   ini-set settings.ini Network Port 8080
#include <cstdio>
#include <cstring>

#include <inifile/inifile.h>

static const char usage[] = "usage: ini-set FILE SECTION KEY VALUE\n"
                            "Sets KEY in SECTION of FILE to VALUE, keeping the key's comment and place.\n";

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc != 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    const char* file = argv[1];
    if (!ini_load(file)) {
        // Never save a file that failed to load: only the part before the
        // failing line is in the store.
        std::fprintf(stderr, "%s:%d: %s\n", file, ini_last_error_line(), ini_reason_text(ini_last_error_reason()));
        ini_close(0);
        return 1;
    }
    // Replaces only the value, or adds the key (and the section) at the end;
    // refuses a value that would not read back as it is.
    if (!ini_set_value(argv[2], argv[3], argv[4])) {
        std::fprintf(stderr, "%s: cannot store that value: %s\n", file, ini_reason_text(ini_last_error_reason()));
        ini_close(0);
        return 1;
    }
    // The old file is replaced only once the new one is complete.
    if (!ini_save()) {
        std::fprintf(stderr, "%s: %s\n", file, ini_reason_text(ini_last_error_reason()));
        ini_close(0);
        return 1;
    }
    ini_close(0);
    return 0;
}
