// SPDX-License-Identifier: MIT
// The system calls the library makes, behind one small interface: one file
// implements it for each system that a build tests.
#ifndef INIFILE_PLATFORM_PLATFORM_H
#define INIFILE_PLATFORM_PLATFORM_H

#include <cmath>
#include <cstddef>

// What a system call left: 0, or an INI_REASON_ code with the system's
// error number behind it (0 where there is none): errno, or on Windows the
// code of GetLastError.
struct IniSystemResult {
    int reason;
    int systemError;
};

// Opens `path` for reading. A missing file, a folder and any other refusal
// give their own reasons.
IniSystemResult ini_file_open_read(const char* path, int* fd);

// Reads up to `size` bytes; `*got` is 0 at the end of the file.
IniSystemResult ini_file_read(int fd, char* buffer, std::size_t size, std::size_t* got);

void ini_file_close(int fd);

// The size in bytes of the regular file open as `fd`, or 0 where the system
// cannot tell (a pipe, a device): only a guide to what a load will hold,
// as the file may change while it is read.
std::size_t ini_file_size(int fd);

// Writes all `length` bytes to `fd`; 0, or the system's error number.
int ini_file_write(int fd, const char* bytes, std::size_t length);

// The new content of a file, written on demand: `write` writes all
// `length` bytes to `fd` from its current place and returns 0, or the
// system's error number of the write that failed. `holds`, where not null,
// tells whether the file open for reading as `fd` holds exactly the
// content already.
struct IniContent {
    std::size_t length;
    int (*write)(const void* context, int fd);
    const void* context;
    bool (*holds)(const void* context, int fd);
};

// Makes the file at `path` hold exactly `content`, keeping every promise
// that <inifile/inifile.h> states for a save. With `holds`, a regular file
// that the save may replace and that holds the content already is left as
// it is, after every check that could refuse the save.
IniSystemResult ini_file_replace(const char* path, const IniContent& content);

// What a name in a folder of layers is, its links followed: nothing, a
// regular file (`empty` when it holds no byte), the null device (a link to
// it masks a file of its name; none on Windows), or anything else.
enum IniFileKind { INI_KIND_NONE, INI_KIND_REGULAR, INI_KIND_NULL_DEVICE, INI_KIND_OTHER };
IniFileKind ini_file_kind(const char* path, bool* empty);

// Hands each name in the folder `path` (but "." and "..") to `take`, in the
// system's order, until it returns false. A missing folder gives
// INI_REASON_FILE_NOT_FOUND, one that cannot be listed INI_REASON_CANNOT_READ.
IniSystemResult ini_folder_names(const char* path, bool (*take)(void* context, const char* name), void* context);

// Whether `c` parts a folder from a name in a path: "/", and on Windows
// "\\" too.
bool ini_is_separator(char c);

// Makes the folder `path` and every missing folder above it, mode 0755
// (less the process's mask); an existing folder is no error.
IniSystemResult ini_make_folders(const char* path);

// A block of `size` bytes (a multiple of 2 MiB) aligned to 2 MiB, which the
// system is asked to back with huge pages where it offers them; null when
// no memory can be had. Freed only by ini_free_huge_block.
void* ini_huge_block(std::size_t size);
void ini_free_huge_block(void* block, std::size_t size);

// Reads the `length` characters at `text` as a decimal floating-point
// number in the C locale, whatever the program's locale; false when they
// are not, whole, such a number or it is out of range. The caller has
// checked its form.
bool ini_read_double(const char* text, std::size_t length, double* value);

// Whether `read`, which the C library's conversion gave with `rangeError`
// (its ERANGE), is a double: a subnormal number is, though the conversion
// reports its underflow; one too large, or too small for any double, is not.
inline bool ini_double_in_range(double read, bool rangeError)
{
    return !rangeError || (read != 0 && std::isfinite(read));
}

// The last byte `c` among the `length` bytes at `text`; null when there is
// none (the system's own search where it has one).
const char* ini_find_last_byte(const char* text, char c, std::size_t length);

#endif
