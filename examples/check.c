/* Tells whether an INI file loads, and if not, why and at which line.
 *
 *   ini-check settings.ini
 */
#include <stdio.h>

#include <inifile/inifile.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    int loaded = ini_load(argv[1]);
    int line = ini_last_error_line();
    const char* error = ini_last_error();
    ini_close(0);
    if (loaded) {
        printf("%s: loads\n", argv[1]);
        return 0;
    }
    /* A failure at a line: a line breaks a rule of the format (an empty line,
     * an assignment before the first header, a line over 253 characters...).
     * No line: the file cannot be opened or read, or memory ran out. */
    if (line > 0) {
        printf("%s:%d: this line does not fit the format (%s)\n", argv[1], line, error);
    } else {
        printf("%s: %s\n", argv[1], error);
    }
    return 1;
}
