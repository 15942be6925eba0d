/* A C program built against an installed copy of the library: loads a file,
 * walks it in order, changes a value, saves and checks what was written. */
#include <stdio.h>
#include <string.h>

#include <inifile/inifile.h>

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
    ini_add_entry("Main", "PLC", "6", "");
    if (!ini_save() || ini_last_error() != NULL) {
        return 1;
    }
    ini_close(0);

    char bytes[256] = "";
    file = fopen(argv[1], "rb");
    size_t got = fread(bytes, 1, sizeof bytes - 1, file);
    fclose(file);
    bytes[got] = '\0';
    if (strcmp(bytes, "[Main]\r\nPLC=6\r\nName=press\r\n[Net]\r\nPort=502\r\n") != 0) {
        printf("saved %s\n", bytes);
        return 1;
    }
    puts("C consumer: ok");
    return 0;
}
