/* SPDX-License-Identifier: MIT */
/* Counts the entries of an INI file, read as it comes, with no store; tells
 * why the file fails where it does, after the entries before it.
 *
 *   ini-count settings.ini
 */
#include <stdio.h>
#include <inifile/inifile.h>

/* Called for each line, or assignment with the lines that continue it. */
static int count(void* entries, const IniScanEvent* event)
{
    *(long*)entries += event->kind == INI_SCAN_ENTRY;
    return 1; /* nonzero: go on */
}

int main(int argc, char** argv)
{
    long entries = 0;
    IniScanError error = {INI_REASON_NULL_TEXT, 0, 0}; /* as for no file name */
    int read = argc == 2 && ini_scan_file(argv[1], INI_READ_COMMON, count, &entries, &error);
    printf("%ld entries%s%s\n", entries, read ? "" : ", then: ", ini_reason_text(error.reason));
    return read ? 0 : 1;
}
