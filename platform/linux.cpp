// SPDX-License-Identifier: MIT
// The platform interface on Linux. Contracts: platform/platform.h, and the
// save's promises in <inifile/inifile.h>.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <inifile/inifile.h>

#include "platform/platform.h"

namespace {

IniSystemResult ini_ok() { return {INI_REASON_NONE, 0}; }
IniSystemResult ini_failed(int reason, int error) { return {reason, error}; }

// An open descriptor, closed when it goes.
class IniFd {
public:
    explicit IniFd(int fd = -1) : fd_(fd) {}
    ~IniFd() { reset(); }
    IniFd(const IniFd&) = delete;
    IniFd& operator=(const IniFd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }
    // Closes it now; 0, or the system's error number of a failed close.
    int close_now()
    {
        int result = fd_ >= 0 && close(fd_) != 0 ? errno : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// The folder of `path` and the name in it, for the calls made at the folder.
struct IniPlace {
    char folder[PATH_MAX];
    const char* name; // inside `path`
};

bool ini_place_of(const char* path, IniPlace* place)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::memcpy(place->folder, ".", 2);
        place->name = path;
        return true;
    }
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    if (length >= sizeof place->folder) {
        return false;
    }
    std::memcpy(place->folder, path, length);
    place->folder[length] = '\0';
    place->name = slash + 1;
    return true;
}

} // namespace

int ini_file_write(int fd, const char* bytes, std::size_t length)
{
    while (length > 0) {
        ssize_t wrote = write(fd, bytes, length);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return wrote < 0 ? errno : EIO;
        }
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

namespace {

// The name under /proc by which the process reaches its descriptor `fd`.
struct IniFdLink {
    char text[32];
};

IniFdLink ini_fd_link(int fd)
{
    IniFdLink link;
    std::snprintf(link.text, sizeof link.text, "/proc/self/fd/%d", fd);
    return link;
}

// Whether the process can name its descriptor `fd` through /proc, which a
// container or a chroot may lack: only then can an unnamed file get a name.
bool ini_names_descriptors(int fd)
{
    char target[2];
    return readlink(ini_fd_link(fd).text, target, sizeof target) > 0;
}

// The file that the descriptor reached, by the name the kernel gives it.
bool ini_path_of(int fd, char* path, std::size_t size)
{
    ssize_t length = readlink(ini_fd_link(fd).text, path, size - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= size - 1 || path[0] != '/') {
        return false;
    }
    path[length] = '\0';
    return true;
}

bool ini_same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in the folder still names the file whose status is `old`,
// rather than one that another saver put in its place.
bool ini_still_there(int folder, const char* name, const struct stat& old)
{
    struct stat now;
    return fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && ini_same_file(now, old);
}

// The folder of a save, open for the calls made at it. One that the
// process may write and search but not read (mode 0333) opens as a path
// alone: `*readable` is then false, and it can be neither listed nor synced.
int ini_open_folder(const char* folder, bool* readable)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *readable = fd >= 0;
    return fd >= 0 || errno != EACCES ? fd : open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Syncs the folder, so that a new name in it survives a power cut. Some
// file systems cannot sync a folder; they keep names by other means. A
// folder that may not be read is synced with the whole file system, which
// the new file `file` in it reaches.
int ini_sync_folder(int folder, bool readable, int file)
{
    if ((readable ? fsync(folder) : syncfs(file)) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    return 0;
}

// Writes the content over the open file from its start: its space is
// reserved first, so that a full disk or a size limit fails before a byte
// is overwritten; then it is cut to its new length and synced. `old` is
// the file's status; a device is only written.
IniSystemResult ini_write_over(int fd, const struct stat& old, const IniContent& content)
{
    bool regular = S_ISREG(old.st_mode);
    if (regular && content.length > 0) {
        int reserved = posix_fallocate(fd, 0, static_cast<off_t>(content.length));
        if (reserved != 0) {
            // A failed reservation may have grown the file part-way.
            if (ftruncate(fd, old.st_size) != 0) {
                return ini_failed(INI_REASON_WRITE_FAILED, errno);
            }
            return ini_failed(INI_REASON_WRITE_FAILED, reserved);
        }
    }
    int error = content.write(content.context, fd);
    if (error == 0 && regular && ftruncate(fd, static_cast<off_t>(content.length)) != 0) {
        error = errno;
    }
    if (error == 0 && regular && fsync(fd) != 0) {
        error = errno;
    }
    return error == 0 ? ini_ok() : ini_failed(INI_REASON_WRITE_FAILED, error);
}

// Writes in place the existing file that `path` names.
IniSystemResult ini_in_place(const char* path, const IniContent& content)
{
    IniFd fd(open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return ini_failed(errno == ENOENT ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_WRITE, errno);
    }
    struct stat status;
    if (fstat(fd.get(), &status) != 0) {
        return ini_failed(INI_REASON_WRITE_FAILED, errno);
    }
    IniSystemResult result = ini_write_over(fd.get(), status, content);
    int closing = fd.close_now();
    if (result.reason == INI_REASON_NONE && closing != 0) {
        return ini_failed(INI_REASON_WRITE_FAILED, closing);
    }
    return result;
}

// The temporary files' names: a short fixed prefix, so that they fit the
// system's name limit whatever the name of the file saved, then letters and
// digits at random.
const char ini_temp_prefix[] = ".inifile-";
const char ini_temp_digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::size_t ini_temp_letters = 12;

// A name in the folder that no other file has yet and nobody can guess.
void ini_temp_name(char* name, std::size_t size)
{
    unsigned char random[ini_temp_letters];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Without the system's randomness the names are still made
        // exclusively; they are only easier to guess.
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        // 64 bits also where a long has 32: each byte is the top of a step.
        std::uint64_t seed = static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(getpid());
        for (unsigned char& byte : random) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::size_t at = static_cast<std::size_t>(std::snprintf(name, size, "%s", ini_temp_prefix));
    for (std::size_t i = 0; i < sizeof random && at + 1 < size; ++i) {
        name[at++] = ini_temp_digits[random[i] % (sizeof ini_temp_digits - 1)];
    }
    name[at] = '\0';
}

// Whether `name` is one that ini_temp_name makes.
bool ini_is_temp_name(const char* name)
{
    std::size_t prefix = sizeof ini_temp_prefix - 1;
    if (std::strncmp(name, ini_temp_prefix, prefix) != 0) {
        return false;
    }
    std::size_t letters = 0;
    for (const char* c = name + prefix; *c != '\0'; ++c, ++letters) {
        if (std::strchr(ini_temp_digits, *c) == nullptr) {
            return false;
        }
    }
    return letters == ini_temp_letters;
}

// Opens the temporary file `name` to take its lock, reading where the
// process may read it, else writing (a file with the old file's mode 0200).
int ini_open_leftover(int folder, const char* name)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = openat(folder, name, O_RDONLY | flags);
    return fd >= 0 || errno != EACCES ? fd : openat(folder, name, O_WRONLY | flags);
}

// Removes the temporary files in the folder that killed saves left behind.
// Every saver holds the lock of its temporary file for as long as it may
// use it: a file whose lock this process can take has no saver left, or
// one that has yet to take it and then finds its file gone. Where the file
// system takes no locks, nothing is removed.
void ini_remove_leftovers(int folder)
{
    // Listed through the folder's own descriptor, whose position no other
    // call of the save reads: a directory stream would open, check and close
    // a second one (a tool's set on typical: 78 system calls to 73).
    alignas(dirent64) char listing[8192];
    for (;;) {
        ssize_t got = getdents64(folder, listing, sizeof listing);
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const dirent64* e = reinterpret_cast<const dirent64*>(listing + at);
            at += e->d_reclen;
            if (!ini_is_temp_name(e->d_name)) {
                continue;
            }
            IniFd temp(ini_open_leftover(folder, e->d_name));
            struct stat status;
            if (temp.get() < 0 || flock(temp.get(), LOCK_EX | LOCK_NB) != 0 || fstat(temp.get(), &status) != 0 ||
                !S_ISREG(status.st_mode)) {
                continue;
            }
            if (ini_still_there(folder, e->d_name, status)) {
                unlinkat(folder, e->d_name, 0);
            }
        }
    }
}

// Whether a failed open of an unnamed file (O_TMPFILE) failed with `error`
// only because the file system or kernel makes no unnamed files.
bool ini_no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Writes the content to the new file `fd` and syncs it; 0, or the system's
// error number.
int ini_write_synced(int fd, const IniContent& content)
{
    int error = content.write(content.context, fd);
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    return error;
}

// Takes the lock of the new named temporary file `fd`; false when another
// save took the file for a leftover before that, and removed it. Where the
// file system takes no locks, no save removes any.
bool ini_lock_named(int fd)
{
    struct stat status;
    return flock(fd, LOCK_EX) != 0 || (fstat(fd, &status) == 0 && status.st_nlink > 0);
}

// A new file in the folder, locked for as long as it is open: unnamed
// where `unnamed` allows it and the system makes such files, else under an
// unpredictable name. Its name, when it has one, is in `name` (empty
// otherwise). A failure leaves errno set.
int ini_open_temp(int folder, bool unnamed, char* name, std::size_t size, mode_t mode)
{
    name[0] = '\0';
    int fd = unnamed ? openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
    if (fd < 0 && unnamed && !ini_no_unnamed_files(errno)) {
        return -1;
    }
    if (fd >= 0) {
        // No other process can reach it before it has a name.
        flock(fd, LOCK_EX);
        return fd;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        ini_temp_name(name, size);
        fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 && ini_lock_named(fd)) {
            return fd;
        }
        if (fd >= 0) {
            close(fd);
        } else if (errno != EEXIST) {
            break;
        }
    }
    name[0] = '\0';
    return -1;
}

// Removes the temporary file `fd`, under the name `name` where it has one:
// the name goes first, while the lock still keeps other saves off it.
void ini_drop_temp(int folder, const char* name, IniFd* fd)
{
    if (name[0] != '\0') {
        unlinkat(folder, name, 0);
    }
    fd->reset();
}

// Gives the unnamed file `fd` the name `name` in the folder; EEXIST when
// the name is taken.
int ini_name_temp(int fd, int folder, const char* name)
{
    return linkat(AT_FDCWD, ini_fd_link(fd).text, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Moves the complete temporary file `temp` to the new name `name`; EEXIST
// when another process took the name meanwhile.
int ini_move_new(int folder, const char* temp, const char* name)
{
    if (renameat2(folder, temp, folder, name, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without that rename: a second name, then the first goes.
    if (linkat(folder, temp, folder, name, 0) != 0) {
        return errno;
    }
    unlinkat(folder, temp, 0);
    return 0;
}

// Gives the new file the old one's owner, group, mode, access control list
// and extended attributes; false when it cannot carry all of them.
bool ini_carry_attributes(int fd, const char* oldPath, const struct stat& old)
{
    // A new file takes its folder's default access control list, which the
    // old file may not have had: it goes first, while the file is this
    // process's own, so that only the old file's list, copied below, counts.
    if (fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    // Then the owner: changing it may clear the mode's set-id bits.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (old.st_uid != geteuid() || fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            return false;
        }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) {
        return false;
    }
    // The access control list is an extended attribute: copied with them,
    // after the mode, whose group bits it then sets to its mask.
    ssize_t size = llistxattr(oldPath, nullptr, 0);
    if (size < 0) {
        return errno == ENOTSUP;
    }
    if (size == 0) {
        return true;
    }
    char* names = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (names == nullptr) {
        return false;
    }
    size = llistxattr(oldPath, names, static_cast<std::size_t>(size));
    bool carried = size >= 0;
    for (ssize_t at = 0; carried && at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        const char* name = names + at;
        char value[65536];
        ssize_t length = lgetxattr(oldPath, name, value, sizeof value);
        carried = length >= 0 && fsetxattr(fd, name, value, static_cast<std::size_t>(length), 0) == 0;
    }
    std::free(names);
    return carried;
}

// Whether the file `path`, whose status is `old`, still is that file and
// holds exactly the content, where the content asks (a file the process
// may not read is written).
bool ini_holds_already(const char* path, const struct stat& old, const IniContent& content)
{
    if (content.holds == nullptr) {
        return false;
    }
    // Not blocking: a fifo put in the file's place meanwhile is no file to wait for.
    IniFd fd(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat now;
    return fd.get() >= 0 && fstat(fd.get(), &now) == 0 && ini_same_file(now, old) && S_ISREG(now.st_mode) &&
           content.holds(content.context, fd.get());
}

// Replaces the regular file `path` (the kernel's own name for what the save
// reached, whose status is `old`) by a new file carrying `content`, unnamed
// until it is complete where `unnamed` allows it.
IniSystemResult ini_replace(const char* path, const struct stat& old, const IniContent& content, bool unnamed)
{
    IniPlace place;
    if (!ini_place_of(path, &place)) {
        return ini_failed(INI_REASON_CANNOT_WRITE, ENAMETOOLONG);
    }
    bool readable = false;
    IniFd folder(ini_open_folder(place.folder, &readable));
    if (folder.get() < 0) {
        return ini_failed(INI_REASON_CANNOT_WRITE, errno);
    }
    // A folder that cannot be listed shows no leftovers to remove.
    if (readable) {
        ini_remove_leftovers(folder.get());
    }
    if (ini_holds_already(path, old, content)) {
        return ini_ok();
    }
    char temp[32];
    IniFd fd(ini_open_temp(folder.get(), unnamed, temp, sizeof temp, 0600));
    if (fd.get() < 0) {
        // Only where the folder takes no new file is the file written in
        // place; on any other failure (a full disk, say) the save fails.
        if (errno == EACCES || errno == EPERM) {
            return ini_in_place(path, content);
        }
        return ini_failed(INI_REASON_WRITE_FAILED, errno);
    }
    if (!ini_carry_attributes(fd.get(), path, old)) {
        ini_drop_temp(folder.get(), temp, &fd);
        // Another saver's file, put in its place meanwhile, is not written over.
        if (!ini_still_there(folder.get(), place.name, old)) {
            return ini_failed(INI_REASON_FILE_CHANGED, 0);
        }
        return ini_in_place(path, content);
    }
    int error = ini_write_synced(fd.get(), content);
    if (error == 0 && temp[0] == '\0') {
        // The unnamed file gets a name only now, complete and synced.
        for (int attempt = 0; attempt < 100; ++attempt) {
            ini_temp_name(temp, sizeof temp);
            error = ini_name_temp(fd.get(), folder.get(), temp);
            if (error != EEXIST) {
                break;
            }
        }
        if (error != 0) {
            temp[0] = '\0';
        }
    }
    IniSystemResult result = ini_ok();
    if (error != 0) {
        result = ini_failed(INI_REASON_WRITE_FAILED, error);
    } else if (!ini_still_there(folder.get(), place.name, old)) {
        // Exactly the file that the save reached is replaced.
        result = ini_failed(INI_REASON_FILE_CHANGED, 0);
    } else if (renameat(folder.get(), temp, folder.get(), place.name) == 0) {
        // Synced already, the file has nothing left for its close to
        // report; the lock goes with it, once the temporary name is gone.
        error = ini_sync_folder(folder.get(), readable, fd.get());
        fd.reset();
        return error == 0 ? ini_ok() : ini_failed(INI_REASON_WRITE_FAILED, error);
    } else if (errno == EBUSY || errno == EXDEV) {
        // A file mounted on its own can only be written over.
        ini_drop_temp(folder.get(), temp, &fd);
        return ini_in_place(path, content);
    } else {
        result = ini_failed(INI_REASON_WRITE_FAILED, errno);
    }
    ini_drop_temp(folder.get(), temp, &fd);
    return result;
}

// Makes the file `path`, which does not exist: it appears under its name
// only complete and synced, and not at all if another process made the
// name meanwhile.
IniSystemResult ini_create(const char* path, const IniContent& content)
{
    IniPlace place;
    if (!ini_place_of(path, &place) || place.name[0] == '\0') {
        return ini_failed(INI_REASON_CANNOT_OPEN, ENOENT);
    }
    bool readable = false;
    IniFd folder(ini_open_folder(place.folder, &readable));
    if (folder.get() < 0) {
        return ini_failed(errno == ENOENT ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_WRITE, errno);
    }
    if (readable) {
        ini_remove_leftovers(folder.get());
    }
    // As a new file the process would make by itself: 0666 less its umask,
    // which the kernel takes off an unnamed file's mode too.
    char temp[32];
    IniFd file(ini_open_temp(folder.get(), ini_names_descriptors(folder.get()), temp, sizeof temp, 0666));
    if (file.get() < 0) {
        return ini_failed(errno == EACCES || errno == EPERM || errno == EROFS ? INI_REASON_CANNOT_WRITE
                                                                              : INI_REASON_WRITE_FAILED,
                          errno);
    }
    int error = ini_write_synced(file.get(), content);
    if (error == 0) {
        error = temp[0] == '\0' ? ini_name_temp(file.get(), folder.get(), place.name)
                                : ini_move_new(folder.get(), temp, place.name);
    }
    if (error != 0) {
        // A name that another process took meanwhile is not ours.
        ini_drop_temp(folder.get(), temp, &file);
        return ini_failed(INI_REASON_WRITE_FAILED, error);
    }
    error = ini_sync_folder(folder.get(), readable, file.get());
    file.reset();
    return error == 0 ? ini_ok() : ini_failed(INI_REASON_WRITE_FAILED, error);
}

// Where the chain of symbolic links that begins at `path` ends, at a name
// that holds nothing, into `end`: the file that an open through the links
// would make.
IniSystemResult ini_link_end(const char* path, char* end, std::size_t size)
{
    std::size_t length = std::strlen(path);
    if (length >= size) {
        return ini_failed(INI_REASON_CANNOT_WRITE, ENAMETOOLONG);
    }
    std::memcpy(end, path, length + 1);
    // The kernel's own limit on the links it follows in one open.
    for (int hop = 0; hop < 40; ++hop) {
        char link[PATH_MAX];
        ssize_t got = readlink(end, link, sizeof link);
        if (got < 0) {
            // No link any more: another process changed it meanwhile.
            return errno == EINVAL || errno == ENOENT ? ini_failed(INI_REASON_FILE_CHANGED, 0)
                                                      : ini_failed(INI_REASON_CANNOT_WRITE, errno);
        }
        // A relative link is read from the link's own folder.
        const char* slash = std::strrchr(end, '/');
        std::size_t kept = link[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - end) + 1;
        if (static_cast<std::size_t>(got) >= sizeof link || kept + static_cast<std::size_t>(got) >= size) {
            return ini_failed(INI_REASON_CANNOT_WRITE, ENAMETOOLONG);
        }
        std::memcpy(end + kept, link, static_cast<std::size_t>(got));
        end[kept + static_cast<std::size_t>(got)] = '\0';
        struct stat status;
        if (lstat(end, &status) != 0) {
            return errno == ENOENT ? ini_ok() : ini_failed(INI_REASON_CANNOT_WRITE, errno);
        }
        if (!S_ISLNK(status.st_mode)) {
            return ini_failed(INI_REASON_FILE_CHANGED, 0);
        }
    }
    return ini_failed(INI_REASON_CANNOT_WRITE, ELOOP);
}

} // namespace

IniSystemResult ini_file_open_read(const char* path, int* fd)
{
    *fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (*fd < 0) {
        return ini_failed(errno == ENOENT ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_OPEN, errno);
    }
    return ini_ok();
}

IniSystemResult ini_file_read(int fd, char* buffer, std::size_t size, std::size_t* got)
{
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n >= 0) {
            *got = static_cast<std::size_t>(n);
            return ini_ok();
        }
        if (errno != EINTR) {
            *got = 0;
            return ini_failed(errno == EISDIR ? INI_REASON_IS_FOLDER : INI_REASON_CANNOT_READ, errno);
        }
    }
}

void ini_file_close(int fd) { close(fd); }

std::size_t ini_file_size(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return 0;
    }
    return static_cast<std::size_t>(status.st_size);
}

IniSystemResult ini_file_replace(const char* path, const IniContent& content)
{
    if (path[0] == '\0') {
        return ini_failed(INI_REASON_CANNOT_OPEN, ENOENT);
    }
    // The kernel follows a symbolic link as it would for any open of this
    // process (refusing one that its link protection forbids); the save
    // then works on exactly the file that this open reached.
    IniFd reached(open(path, O_PATH | O_CLOEXEC));
    if (reached.get() < 0) {
        if (errno != ENOENT) {
            return ini_failed(INI_REASON_CANNOT_WRITE, errno);
        }
        struct stat link;
        if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) {
            return ini_create(path, content);
        }
        // A link to nothing: the file it names is made, as any new file.
        char end[PATH_MAX];
        IniSystemResult found = ini_link_end(path, end, sizeof end);
        return found.reason != INI_REASON_NONE ? found : ini_create(end, content);
    }
    struct stat old;
    if (fstat(reached.get(), &old) != 0) {
        return ini_failed(INI_REASON_CANNOT_WRITE, errno);
    }
    if (S_ISDIR(old.st_mode)) {
        return ini_failed(INI_REASON_IS_FOLDER, EISDIR);
    }
    if (!S_ISREG(old.st_mode)) {
        return ini_in_place(path, content);
    }
    // Without /proc the file is found again by its name, as the kernel
    // follows it, and no unnamed file can be named.
    char real[PATH_MAX];
    bool unnamed = ini_path_of(reached.get(), real, sizeof real);
    if (!unnamed && realpath(path, real) == nullptr) {
        return ini_failed(INI_REASON_CANNOT_WRITE, errno);
    }
    // A file that another saver put in its place since the open (which the
    // kernel names as deleted) is not the one reached.
    struct stat named;
    if (stat(real, &named) != 0 || !ini_same_file(named, old)) {
        return ini_failed(INI_REASON_FILE_CHANGED, 0);
    }
    // Asked of the kernel rather than tried: an open for writing would tell
    // watchers of a finished write before there is one.
    if (faccessat(AT_FDCWD, real, W_OK, AT_EACCESS) != 0) {
        return ini_failed(INI_REASON_CANNOT_WRITE, errno);
    }
    return ini_replace(real, old, content, unnamed);
}

void* ini_huge_block(std::size_t size)
{
    void* block = nullptr;
    if (posix_memalign(&block, 2u << 20, size) != 0) {
        return nullptr;
    }
    // Only advice: where the system has no huge pages the block is as good.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void ini_free_huge_block(void* block, std::size_t) { std::free(block); }

bool ini_read_double(const char* text, std::size_t length, double* value)
{
    // The C locale's object is the library's own: no program's locale
    // changes how "2.5" reads, and no other thread sees a change.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    double read = strtod_l(text, &end, c);
    bool whole = end == text + length && ini_double_in_range(read, errno == ERANGE);
    freelocale(c);
    if (whole) {
        *value = read;
    }
    return whole;
}

const char* ini_find_last_byte(const char* text, char c, std::size_t length)
{
    return static_cast<const char*>(memrchr(text, c, length));
}

IniFileKind ini_file_kind(const char* path, bool* empty)
{
    *empty = false;
    struct stat status;
    if (stat(path, &status) != 0) {
        return INI_KIND_NONE;
    }
    if (S_ISREG(status.st_mode)) {
        *empty = status.st_size == 0;
        return INI_KIND_REGULAR;
    }
    struct stat null;
    if (S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
        status.st_rdev == null.st_rdev) {
        return INI_KIND_NULL_DEVICE;
    }
    return INI_KIND_OTHER;
}

IniSystemResult ini_folder_names(const char* path, bool (*take)(void* context, const char* name), void* context)
{
    DIR* folder = opendir(path);
    if (folder == nullptr) {
        int error = errno;
        return ini_failed(error == ENOENT || error == ENOTDIR ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_READ,
                          error);
    }
    IniSystemResult result = ini_ok();
    for (;;) {
        errno = 0;
        const struct dirent* found = readdir(folder);
        if (found == nullptr) {
            if (errno != 0) {
                result = ini_failed(INI_REASON_CANNOT_READ, errno);
            }
            break;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) {
            continue;
        }
        if (!take(context, found->d_name)) {
            break;
        }
    }
    closedir(folder);
    return result;
}

bool ini_is_separator(char c) { return c == '/'; }

IniSystemResult ini_make_folders(const char* path)
{
    char folder[PATH_MAX];
    std::size_t length = std::strlen(path);
    if (length >= sizeof folder) {
        return ini_failed(INI_REASON_WRITE_FAILED, ENAMETOOLONG);
    }
    std::memcpy(folder, path, length + 1);
    // Each folder from the top down, so that every one above the last exists.
    for (std::size_t at = 1; at <= length; ++at) {
        if (at < length && folder[at] != '/') {
            continue;
        }
        folder[at] = '\0';
        if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
            return ini_failed(INI_REASON_WRITE_FAILED, errno);
        }
        if (at < length) {
            folder[at] = '/';
        }
    }
    return ini_ok();
}
