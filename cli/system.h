// SPDX-License-Identifier: MIT
// What the tool asks of the system, one file per system: its arguments, and
// its lock on a file across its load, change and save, so that scripts
// editing one file at once lose no change. The library itself takes no
// locks.
#ifndef INIFILE_CLI_SYSTEM_H
#define INIFILE_CLI_SYSTEM_H

#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8 (on Windows, converted
// from the wide command line, whatever the code page).
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes the standard streams carry bytes as they are, so that the tool
// prints the same bytes on every system (Windows would end lines in CR LF).
void use_binary_streams();

// What tells whether a save wrote the file at a path: which file the path
// names, its size and the times of its last write and change; all 0 while
// nothing is there.
struct FileState {
    unsigned long long device = 0;
    unsigned long long number = 0;
    unsigned long long size = 0;
    long long written = 0;
    long long changed = 0;
    bool operator==(const FileState& other) const
    {
        return device == other.device && number == other.number && size == other.size && written == other.written &&
               changed == other.changed;
    }
};
FileState file_state(const char* path);

// A name that opens standard input as a file, so that it is read as it
// comes, never whole; null where the system has none (then it is read whole).
const char* standard_input_name();

// A lock held on the file at a path, or on its folder while the file does
// not exist yet, or the nearest that does (on Windows, a lock named after
// the file's full path);
// released when the object goes. It leaves no file behind.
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
    // What holds the lock: a descriptor, or on Windows a mutex's handle.
    long long held_ = -1;
};

#endif
