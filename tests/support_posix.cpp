// SPDX-License-Identifier: MIT
// The test helpers that ask the system, on POSIX systems.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Asks a POSIX system for what the tests need: file identity and times, temporary folders, folder
// listings and child processes. run_with_files and in_child both fork, wait for the child and turn
// its wait status into an exit status, or -1 when a signal ended it. identity_of joins seconds and
// nanoseconds into one number, so 1.5 s becomes 1500000000.
FileIdentity identity_of(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return {0, 0};
    }
    return {static_cast<unsigned long long>(status.st_ino),
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

void write_old_file(const std::string& path, const std::string& bytes)
{
    write_bytes(path, bytes);
    // Access time first, then last write: both 1000000000 s after the epoch, in September 2001.
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), past, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/inifile-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so `pattern` must be writable and holds the
    // real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

static int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// FTW_DEPTH visits contents before their folder, which is then empty when removed; FTW_PHYS
// removes a symbolic link itself, not its target.
TempDir::~TempDir() { nftw(path_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }

int run_with_files(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& in, const std::string& out, const std::string& err)
{
    // Made before the fork: a child of a program with threads allocates nothing.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Opened before chdir, so relative stream paths start from the caller's folder, while a
        // relative `program` starts from `folder`.
        int i = open(in.c_str(), O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            // _exit skips the exit handlers and buffered output copied from the parent. 126 means
            // the setup failed, 127 below that execv did.
            _exit(126);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    for (dirent* e = readdir(dir); e != nullptr; e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

int in_child(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Only the low 8 bits reach the parent: a body returning 256 reads as 0.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
