/* SPDX-License-Identifier: MIT */
/* The floor of the console program's whole run: read "sample.ini", find the
 * value of PLC, print the three lines, and write the same bytes back the
 * crash-safe way (a temporary file, fsync, rename, fsync of the folder). */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    static char bytes[1 << 20];
    printf("Window version\n");
    FILE* in = fopen("sample.ini", "rb");
    size_t size = in != NULL ? fread(bytes, 1, sizeof bytes - 1, in) : 0;
    if (in != NULL) {
        fclose(in);
    }
    bytes[size] = '\0';
    const char* value = strstr(bytes, "\nPLC=");
    int length = value != NULL ? (int)strcspn(value + 5, "\r\n") : 0;
    printf("value : %.*s\n", length, value != NULL ? value + 5 : "");
    printf("last error is (null)\n");
    int fd = open("sample.ini.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes, size) != (ssize_t)size || fsync(fd) != 0 || close(fd) != 0 ||
        rename("sample.ini.tmp", "sample.ini") != 0) {
        return 1;
    }
    /* And the folder, so that the new name survives a power cut, as the
     * library's save does. */
    int folder = open(".", O_RDONLY | O_DIRECTORY);
    if (folder < 0 || fsync(folder) != 0 || close(folder) != 0) {
        return 1;
    }
    return 0;
}
