/* SPDX-License-Identifier: MIT */
/* Tells whether INI files load, and if not, why and at which line, as
 * compilers print it.
 *
 *   ini-check settings.ini other.ini
 */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

static const char usage[] = "usage: ini-check FILE...\n"
                            "Prints FILE: ok, or FILE:LINE: reason, for each file; exit status 1 if any fails.\n";

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(usage, stdout);
            return 0;
        }
    }
    if (argc < 2) {
        fputs(usage, stderr);
        return 2;
    }
    int failed = 0;
    IniStore* store = ini_store_new();
    for (int i = 1; i < argc; ++i) {
        if (ini_store_load(store, argv[i])) {
            printf("%s: ok\n", argv[i]);
            continue;
        }
        failed = 1;
        /* A line of 0: the file itself failed (missing, a folder, unreadable). */
        int line = ini_store_last_error_line(store);
        const char* reason = ini_reason_text(ini_store_last_error_reason(store));
        if (line > 0) {
            printf("%s:%d: %s\n", argv[i], line, reason);
        } else {
            printf("%s: %s\n", argv[i], reason);
        }
    }
    ini_store_free(store);
    return failed;
}
