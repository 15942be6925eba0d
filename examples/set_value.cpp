// Sets one value in an INI file and saves it, keeping every other line,
// comment and the order of the file as they were.
//
//   ini-set settings.ini Network Port 8080
#include <cstdio>

#include <inifile/inifile.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FILE SECTION KEY VALUE\n", argv[0]);
        return 2;
    }
    const char* file = argv[1];
    if (!ini_load(file)) {
        // Never save a file that failed to load: only the part before the
        // failing line is in the store.
        std::fprintf(stderr, "%s: %s (line %d; 0: no line)\n", file, ini_last_error(), ini_last_error_line());
        ini_close(0);
        return 1;
    }
    // Replaces the value in place, or adds the key (and the section) at the end.
    // An empty comment keeps no comment; pass one to have it written above.
    ini_add_entry(argv[2], argv[3], argv[4], "");
    if (ini_find_entry(ini_find_section(argv[2]), argv[3]) == nullptr) {
        std::fprintf(stderr, "%s: cannot store that value: %s\n", file,
                     ini_last_error() != nullptr ? ini_last_error() : "a text is too long");
        ini_close(0);
        return 1;
    }
    // The old file is replaced only once the new one is complete.
    if (!ini_save()) {
        std::fprintf(stderr, "%s: %s\n", file, ini_last_error());
        ini_close(0);
        return 1;
    }
    ini_close(0);
    return 0;
}
