// SPDX-License-Identifier: MIT
// The tool's lock on a file across its load, change and save, so that
// scripts editing one file at once lose no change. The library itself takes
// no locks.
#ifndef INIFILE_CLI_LOCK_H
#define INIFILE_CLI_LOCK_H

// A lock held on the file at a path, or on its folder while the file does
// not exist yet; released when the object goes. It leaves no file behind.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock on `path`. Holds it on the very file that `path`
    // names once it returns: a save by rename that replaced the file
    // meanwhile is noticed, and the new file locked. False, with errno set,
    // when neither the file nor its folder can be opened.
    bool acquire(const char* path);

private:
    int fd_ = -1;
};

#endif
