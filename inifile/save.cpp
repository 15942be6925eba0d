// Writing the store to a file without ever losing the file's old content:
// an existing regular file is replaced only by a complete, synced copy.
// Contracts: <inifile/inifile.h>.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "inifile/format.h"
#include "store/state.h"

// The temporary file is the target's name with this ending, which mkstemp
// fills with an unpredictable, exclusively created name.
static const char INI_TEMP_ENDING[] = ".XXXXXX";

// Writes the store through `fd` and closes it. Syncs when `sync` is set, so
// that a rename that follows never exposes an incomplete file. True only when
// every write, the sync and the close succeeded.
static bool ini_write_to(int fd, const IniStore* store, bool sync)
{
    IniOutput out;
    out.fd = fd;
    out.used = 0;
    out.failed = false;
    bool written = ini_format_store(&out, store);
    if (written && sync) {
        written = fsync(fd) == 0;
    }
    bool closed = close(fd) == 0;
    return written && closed;
}

// Writes over the file in place: for what cannot be replaced by a rename (a
// device, a file in a folder where no other file may be made, a symbolic
// link to nothing, which this makes the file it names).
static bool ini_write_in_place(const char* path, const IniStore* store, bool sync)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    return fd >= 0 && ini_write_to(fd, store, sync);
}

// A file that does not exist yet is made exclusively, so that nothing that
// appears meanwhile is overwritten; when the write fails it is removed again.
static bool ini_write_new(const char* path, const IniStore* store)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        return false;
    }
    if (!ini_write_to(fd, store, true)) {
        unlink(path);
        return false;
    }
    return true;
}

// Replaces the regular file `path`, whose status is `old`.
static bool ini_replace(const char* path, const struct stat* old, const IniStore* store)
{
    // A file the process may not write stays as it is, as an in-place write
    // would leave it.
    int probe = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0) {
        return false;
    }
    close(probe);

    char temp[PATH_MAX];
    std::size_t length = std::strlen(path);
    if (length + sizeof INI_TEMP_ENDING > sizeof temp) {
        return false;
    }
    std::memcpy(temp, path, length);
    std::memcpy(temp + length, INI_TEMP_ENDING, sizeof INI_TEMP_ENDING);
    int fd = mkstemp(temp);
    if (fd < 0) {
        // Only where the folder takes no new file is the file written in
        // place; on any other failure (a full disk, say) writing in place
        // could lose it.
        bool folderRefuses = errno == EACCES || errno == EPERM || errno == ENAMETOOLONG;
        return folderRefuses && ini_write_in_place(path, store, true);
    }
    // The owner first: changing it may clear the mode's set-id bits.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Only a privileged process may give a file away; the mode still holds.
    }
    bool done = fchmod(fd, old->st_mode & 07777) == 0;
    if (!done) {
        close(fd);
    } else {
        done = ini_write_to(fd, store, true) && std::rename(temp, path) == 0;
    }
    if (!done) {
        unlink(temp);
    }
    return done;
}

static bool ini_write_store_file(const char* fileName, const IniStore* store)
{
    if (fileName[0] == '\0') {
        return false;
    }
    // Through a symbolic link the file it points to is replaced, and the
    // link stays. A link to nothing is written through, which makes its file.
    char resolved[PATH_MAX];
    const char* path = fileName;
    struct stat status;
    if (lstat(fileName, &status) == 0 && S_ISLNK(status.st_mode) && realpath(fileName, resolved) != nullptr) {
        path = resolved;
    }
    if (stat(path, &status) != 0) {
        if (errno != ENOENT) {
            return false;
        }
        bool danglingLink = lstat(path, &status) == 0;
        return danglingLink ? ini_write_in_place(path, store, true) : ini_write_new(path, store);
    }
    if (!S_ISREG(status.st_mode)) {
        return ini_write_in_place(path, store, false);
    }
    return ini_replace(path, &status, store);
}

int ini_write_file(const char* fileName)
{
    const IniStore* store = ini_state.store;
    if (store == nullptr) {
        return 0;
    }
    ini_state.lastError = nullptr;
    if (!ini_write_store_file(fileName, store)) {
        ini_state.lastError = INI_ERROR_OPEN;
        return 0;
    }
    return 1;
}

int ini_save(void) { return ini_write_file(ini_state.fileName); }
