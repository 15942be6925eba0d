/* SPDX-License-Identifier: MIT */
/* The public header compiles as C, and a C program sees the library as a
 * C++ one does, starting from the state of a process that has done nothing. */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAILED: %s\n", what);
        failures++;
    }
}

int main(void)
{
    check(ini_get_store() == NULL, "no store before the first load");
    check(ini_last_error() == NULL, "no error before the first load");
    check(strcmp(ini_get_value("Main", "PLC"), "") == 0, "empty value before the first load");

    ini_create_store();
    ini_add_entry("Main", "PLC", "5", "plc");
    check(strcmp(ini_get_value("Main", "PLC"), "5") == 0, "value added");
    const IniStore* store = ini_get_store();
    check(store != NULL && store->sectionCount == 1, "one section");
    check(store != NULL && strcmp(store->firstSection->firstEntry->comment, "#plc") == 0, "comment stored");
    check(ini_load("") == 0 && ini_last_error() == INI_ERROR_LOAD, "empty name fails to load");
    ini_close(0);
    check(ini_get_store() == NULL, "no store after close");

    printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
