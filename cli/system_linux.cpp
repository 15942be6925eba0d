// SPDX-License-Identifier: MIT
// The tool's system calls on Linux. Its arguments are bytes, taken as they
// are. Its lock: flock on the file (or on its nearest folder while the
// file does not exist), which the save's rename does not carry over to the
// new file: so the lock is taken again whenever the path names another file.
#include "cli/system.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder_of(const char* path)
{
    std::string text = path;
    std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : text.substr(0, slash);
}

// Whether `fd` is the file that `path` names now (or, for a folder lock,
// whether the file still does not exist).
bool still_names(int fd, const char* path, bool folder)
{
    struct stat now;
    if (stat(path, &now) != 0) {
        return folder && errno == ENOENT;
    }
    struct stat locked;
    return !folder && fstat(fd, &locked) == 0 && locked.st_dev == now.st_dev && locked.st_ino == now.st_ino;
}

} // namespace

const char* standard_input_name() { return "/dev/stdin"; }

std::vector<std::string> program_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void use_binary_streams() {}

FileState file_state(const char* path)
{
    FileState state;
    struct stat status;
    if (stat(path, &status) == 0) {
        state.device = static_cast<unsigned long long>(status.st_dev);
        state.number = static_cast<unsigned long long>(status.st_ino);
        state.size = static_cast<unsigned long long>(status.st_size);
        state.written = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        state.changed = static_cast<long long>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    }
    return state;
}

FileLock::~FileLock()
{
    if (held_ >= 0) {
        close(static_cast<int>(held_)); // releases the lock
    }
}

bool FileLock::acquire(const char* path)
{
    for (;;) {
        bool folder = false;
        int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
        // A new file's folder may be new too (a drop-in's): the nearest
        // folder that is there holds the lock.
        for (std::string above = path; fd < 0 && errno == ENOENT && above != "." && above != "/";) {
            folder = true;
            above = folder_of(above.c_str());
            fd = open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0) {
            return false;
        }
        int locked = 0;
        do {
            locked = flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0 && still_names(fd, path, folder)) {
            held_ = fd;
            return true;
        }
        close(fd);
        if (locked != 0) {
            return false;
        }
    }
}
