// SPDX-License-Identifier: MIT
// The test helpers that ask the system, on POSIX systems.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Makes and removes temporary folders, lists folders and runs child processes through POSIX calls.
// mkdtemp replaces the X's in the pattern itself, so the string holds the real folder name
// afterwards, and the destructor walks that folder to empty it. Both child helpers fork, wait for
// their own child and turn its wait status into an exit status, or -1 when a signal ended it.
TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/inifile-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

static int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// FTW_DEPTH visits a folder after its contents, since only an empty folder can be removed.
// FTW_PHYS does not follow symbolic links, so a link goes and its target stays.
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
        int i = open(in.c_str(), O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The files are opened before chdir, so relative stream paths count from the parent's
        // folder; a relative `program` counts from `folder`, as execv comes after.
        if (i < 0 || o < 0 || e < 0 || dup2(i, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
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
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
