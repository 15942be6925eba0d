/* SPDX-License-Identifier: MIT */
/* Lists every section of an INI file with its keys and values, in file order.
 *
 *   ini-list settings.ini
 */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

static const char usage[] = "usage: ini-list FILE\nLists the sections of FILE with their keys and values.\n";

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        fputs(usage, stderr);
        return 2;
    }
    if (!ini_load(argv[1])) {
        fprintf(stderr, "%s:%d: %s\n", argv[1], ini_last_error_line(), ini_reason_text(ini_last_error_reason()));
        ini_close(0); /* release what was read; never save a file that failed */
        return 1;
    }
    /* The store is a list of sections, each a list of entries: walk the links. */
    const IniStore* store = ini_get_store();
    for (const IniSection* section = store->firstSection; section != NULL; section = section->next) {
        printf("[%s] (%d keys)\n", section->name, section->entryCount);
        for (const IniEntry* entry = section->firstEntry; entry != NULL; entry = entry->next) {
            printf("  %s = %s\n", entry->key, entry->value);
        }
    }
    ini_close(0); /* nothing changed: release without writing */
    return 0;
}
