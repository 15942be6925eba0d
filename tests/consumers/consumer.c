/* SPDX-License-Identifier: MIT */
/* A C program built against an installed copy of the library: loads a file,
 * walks it in order, changes a value, saves and checks what was written. */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

/* Exits with 2 when the argument count is wrong, 1 at the first failed check and 0 at the end. The
   file named by the argument is overwritten, and so is the one with ".second" added to its name. */
int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    FILE* file = fopen(argv[1], "wb");
    fputs("[Main]\nPLC=5\nName=press\n[Net]\nPort=502\n", file);
    fclose(file);

    if (!ini_load(argv[1])) {
        return 1;
    }
    /* Starts as an empty string because strcat needs a terminator to append after. The expected
       walk is 23 characters, well within 256. */
    char walked[256] = "";
    for (const IniSection* s = ini_get_store()->firstSection; s != NULL; s = s->next) {
        strcat(walked, s->name);
        for (const IniEntry* e = s->firstEntry; e != NULL; e = e->next) {
            strcat(walked, " ");
            strcat(walked, e->key);
        }
        strcat(walked, ";");
    }
    if (strcmp(walked, "Main PLC Name;Net Port;") != 0) {
        printf("walk gave %s\n", walked);
        return 1;
    }
    /* PLC exists already, so this changes its value in place: the saved text has PLC=6 where PLC=5
       stood. */
    ini_add_entry("Main", "PLC", "6", "");
    if (!ini_save() || ini_last_error() != NULL) {
        return 1;
    }
    ini_close(0);

    char bytes[256] = "";
    file = fopen(argv[1], "rb");
    /* One byte is held back for the terminator set below, since fread adds none. */
    size_t got = fread(bytes, 1, sizeof bytes - 1, file);
    fclose(file);
    bytes[got] = '\0';
    if (strcmp(bytes, "[Main]\r\nPLC=6\r\nName=press\r\n[Net]\r\nPort=502\r\n") != 0) {
        printf("saved %s\n", bytes);
        return 1;
    }

    /* Two files in two stores at once, beside the default store. */
    char second[512];
    snprintf(second, sizeof second, "%s.second", argv[1]);
    file = fopen(second, "wb");
    fputs("[Net]\nPort=1\n", file);
    fclose(file);
    /* Loaded again after the close above, now with PLC=6 from the saved file. It must still read 6
       once store a has saved 7 to the same path. */
    if (!ini_load(argv[1])) {
        return 1;
    }
    IniStore* a = ini_store_new();
    IniStore* b = ini_store_new();
    if (a == NULL || b == NULL || !ini_store_load(a, argv[1]) || !ini_store_load(b, second)) {
        return 1;
    }
    ini_store_set_value(a, "Main", "PLC", "7");
    ini_store_set_value(b, "Net", "Port", "2");
    if (!ini_store_save(a) || !ini_store_save(b) || strcmp(ini_get_value("Main", "PLC"), "6") != 0) {
        return 1;
    }
    ini_store_free(a);
    ini_store_free(b);
    if (strcmp(ini_get_value("Main", "PLC"), "6") != 0 || ini_get_long("Net", "Port", 0) != 502) {
        return 1;
    }
    ini_close(0);
    IniStore* check = ini_store_new();
    if (!ini_store_load(check, second) || ini_store_get_long(check, "Net", "Port", 0) != 2 ||
        !ini_store_load(check, argv[1]) || ini_store_get_long(check, "Main", "PLC", 0) != 7) {
        return 1;
    }
    ini_store_free(check);
    remove(second);
    puts("C consumer: ok");
    return 0;
}
