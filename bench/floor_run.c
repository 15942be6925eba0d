/* SPDX-License-Identifier: MIT */
/* The floors of whole runs, each a program that does only what its run must:
 *
 *   ini-floor-run                        the console program's: read
 *       "sample.ini", find the value of PLC, print the three lines, and write
 *       the same bytes back the crash-safe way (a temporary file, fsync,
 *       rename, fsync of the folder)
 *   ini-floor-run get FILE SECTION KEY   the tool's get: read, find, print
 *   ini-floor-run set FILE SECTION KEY VALUE
 *       the tool's set: lock the file, read it, put VALUE in place of the
 *       key's value, and write it back with the same syncs */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static char bytes[1 << 20];

static size_t read_file(const char* path)
{
    FILE* in = fopen(path, "rb");
    size_t size = in != NULL ? fread(bytes, 1, sizeof bytes - 1, in) : 0;
    if (in != NULL) {
        fclose(in);
    }
    bytes[size] = '\0';
    return size;
}

/* The value of KEY in SECTION, and its length; null when absent. */
static const char* find_value(const char* section, const char* key, size_t* length)
{
    char header[300];
    char assignment[300];
    snprintf(header, sizeof header, "[%s]", section);
    snprintf(assignment, sizeof assignment, "\n%s=", key);
    const char* at = strstr(bytes, header);
    const char* value = at != NULL ? strstr(at, assignment) : NULL;
    if (value == NULL) {
        return NULL;
    }
    value += strlen(assignment);
    *length = strcspn(value, "\r\n");
    return value;
}

/* `size` bytes from `from`, then `tailSize` from `tail`, into a temporary
 * file beside `path`, synced and renamed over it, the folder synced. */
static int replace(const char* path, const char* from, size_t size, const char* tail, size_t tailSize)
{
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, from, size) != (ssize_t)size || write(fd, tail, tailSize) != (ssize_t)tailSize ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temporary, path) != 0) {
        return 1;
    }
    /* And the folder, so that the new name survives a power cut, as the
     * library's save does. */
    const char* slash = strrchr(path, '/');
    char folderName[4096];
    snprintf(folderName, sizeof folderName, "%.*s", slash != NULL ? (int)(slash - path) : 1,
             slash != NULL ? path : ".");
    int folder = open(folderName, O_RDONLY | O_DIRECTORY);
    if (folder < 0 || fsync(folder) != 0 || close(folder) != 0) {
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    size_t length = 0;
    if (argc == 5 && strcmp(argv[1], "get") == 0) {
        read_file(argv[2]);
        const char* value = find_value(argv[3], argv[4], &length);
        if (value == NULL) {
            return 1;
        }
        printf("%.*s\n", (int)length, value);
        return 0;
    }
    if (argc == 6 && strcmp(argv[1], "set") == 0) {
        int lock = open(argv[2], O_RDONLY);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) {
            return 1;
        }
        size_t size = read_file(argv[2]);
        const char* value = find_value(argv[3], argv[4], &length);
        if (value == NULL) {
            return 1;
        }
        /* The new value in the old one's place. */
        size_t head = (size_t)(value - bytes);
        static char joined[1 << 20];
        size_t newLength = strlen(argv[5]);
        memcpy(joined, bytes, head);
        memcpy(joined + head, argv[5], newLength);
        size_t rest = size - head - length;
        int failed = replace(argv[2], joined, head + newLength, value + length, rest);
        close(lock);
        return failed;
    }
    printf("Window version\n");
    size_t size = read_file("sample.ini");
    const char* value = strstr(bytes, "\nPLC=");
    length = value != NULL ? strcspn(value + 5, "\r\n") : 0;
    printf("value : %.*s\n", (int)length, value != NULL ? value + 5 : "");
    printf("last error is (null)\n");
    return replace("sample.ini", bytes, size, "", 0);
}
