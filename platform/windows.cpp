// SPDX-License-Identifier: MIT
// The platform interface on Windows. Contracts: platform/platform.h, and the
// save's promises in <inifile/inifile.h>. File names arrive in UTF-8 and go
// to the system's wide calls in UTF-16; error numbers are GetLastError's.
#define _CRT_RAND_S // rand_s, the system's own randomness
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <locale.h>
#include <malloc.h>
#include <windows.h>

#include <inifile/inifile.h>

#include "platform/platform.h"

namespace {

IniSystemResult ini_ok() { return {INI_REASON_NONE, 0}; }
IniSystemResult ini_failed(int reason, DWORD error) { return {reason, static_cast<int>(error)}; }

// A text of the system's wide calls. One that fits MAX_PATH is held in the
// object, so that a usual file name costs no allocation that could fail;
// a longer one is allocated and freed when the object goes.
class IniWide {
public:
    IniWide() = default;
    ~IniWide() { release(); }
    IniWide(const IniWide&) = delete;
    IniWide& operator=(const IniWide&) = delete;
    const wchar_t* get() const { return text_; }
    wchar_t* data() { return text_; }

    // Takes `length` wide characters and room for the NUL after them; false
    // when there is no memory.
    bool reserve(std::size_t length)
    {
        release();
        if (length < sizeof inside_ / sizeof inside_[0]) {
            text_ = inside_;
            return true;
        }
        text_ = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
        return text_ != nullptr;
    }

    // The UTF-8 `text` in UTF-16; false, with the system's error, when it is
    // no UTF-8 or no memory can be had.
    bool from_utf8(const char* text)
    {
        int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
        if (length <= 0) {
            return false;
        }
        if (!reserve(static_cast<std::size_t>(length))) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, text_, length) == length;
    }

private:
    void release()
    {
        if (text_ != inside_) {
            std::free(text_);
        }
        text_ = nullptr;
    }

    wchar_t inside_[MAX_PATH + 1] = {};
    wchar_t* text_ = nullptr;
};

// An open handle, closed when it goes.
class IniHandle {
public:
    explicit IniHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~IniHandle() { reset(); }
    IniHandle(const IniHandle&) = delete;
    IniHandle& operator=(const IniHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }
    // Hands the handle to a C runtime descriptor, which then owns it; -1
    // when the runtime has no room.
    int to_descriptor(int flags)
    {
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), flags | _O_BINARY);
        if (fd >= 0) {
            handle_ = INVALID_HANDLE_VALUE;
        }
        return fd;
    }

private:
    HANDLE handle_;
};

// A descriptor that owns its handle, closed when it goes.
class IniDescriptor {
public:
    explicit IniDescriptor(int fd) : fd_(fd) {}
    ~IniDescriptor()
    {
        if (fd_ >= 0) {
            _close(fd_);
        }
    }
    IniDescriptor(const IniDescriptor&) = delete;
    IniDescriptor& operator=(const IniDescriptor&) = delete;
    int get() const { return fd_; }
    HANDLE handle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(fd_)); }
    // Closes it now; 0, or the system's error of a failed close.
    DWORD close_now()
    {
        DWORD error = _close(fd_) == 0 ? 0 : ERROR_WRITE_FAULT;
        fd_ = -1;
        return error;
    }

private:
    int fd_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool ini_is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The volume and the file number: what makes a file itself, whatever its names.
struct IniIdentity {
    DWORD volume;
    DWORD high;
    DWORD low;
    DWORD attributes;
    bool operator==(const IniIdentity& other) const
    {
        return volume == other.volume && high == other.high && low == other.low;
    }
};

bool ini_identity_of(HANDLE file, IniIdentity* identity)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) {
        return false;
    }
    *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow,
                 information.dwFileAttributes};
    return true;
}

// Opens the file that `path` names, following links, for asking only.
HANDLE ini_open_to_ask(const wchar_t* path)
{
    return CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The length of the folder part of `path` (up to its last separator, which
// it keeps); 0 when the name has none.
std::size_t ini_folder_length(const wchar_t* path)
{
    std::size_t length = std::wcslen(path);
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/' && path[length - 1] != L':') {
        --length;
    }
    return length;
}

// A name beside `path` that no other file has yet and nobody can guess: a
// short fixed prefix, so that it fits the system's name limit whatever the
// name of the file saved.
bool ini_temp_beside(const wchar_t* path, IniWide* temp)
{
    static const wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    static const wchar_t prefix[] = L".inifile-";
    constexpr std::size_t kRandom = 12;
    std::size_t folder = ini_folder_length(path);
    std::size_t prefixLength = sizeof prefix / sizeof prefix[0] - 1;
    if (!temp->reserve(folder + prefixLength + kRandom)) {
        return false;
    }
    wchar_t* out = temp->data();
    std::wmemcpy(out, path, folder);
    std::wmemcpy(out + folder, prefix, prefixLength);
    out += folder + prefixLength;
    // The names are made exclusively; randomness only makes them hard to guess.
    for (std::size_t i = 0; i < kRandom; ++i) {
        unsigned int random = 0;
        if (rand_s(&random) != 0) {
            random = static_cast<unsigned int>(GetTickCount()) * 2654435761u + static_cast<unsigned int>(i);
        }
        out[i] = digits[random % (sizeof digits / sizeof digits[0] - 1)];
    }
    out[kRandom] = L'\0';
    return true;
}

// Marks the open file to be deleted when its last handle closes, or takes
// the mark back; false when the system refuses.
bool ini_doom(HANDLE file, bool doomed)
{
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(doomed ? TRUE : FALSE)};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Makes a new file at a fresh name beside `path`, with `attributes`; its
// name is left in `temp`. Until `ini_fill` completes it, the system deletes
// it when its handle closes, also when the process is killed.
HANDLE ini_create_temp(const wchar_t* path, DWORD attributes, IniWide* temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!ini_temp_beside(path, temp)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileW(temp->get(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ini_doom(file, true); // where refused, a kill may leave the partial file
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Writes the content to a new file made by `ini_create_temp`, flushes it to
// disk and keeps it; 0, or the system's error, and then the file is gone.
// The descriptor owns the file once made.
DWORD ini_fill(IniHandle& file, const IniContent& content)
{
    int fd = file.to_descriptor(_O_WRONLY);
    if (fd < 0) {
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    IniDescriptor written(fd);
    auto error = static_cast<DWORD>(content.write(content.context, written.get()));
    if (error == 0 && !FlushFileBuffers(written.handle())) {
        error = GetLastError();
    }
    if (error == 0 && !ini_doom(written.handle(), false)) {
        error = GetLastError();
    }
    DWORD closing = written.close_now();
    return error != 0 ? error : closing;
}

// Writes over the file that `path` names, from its start: its space is
// reserved first, so that a full disk fails before a byte is overwritten;
// then it is cut to its new length and flushed. A device is only written.
IniSystemResult ini_in_place(const wchar_t* path, const IniContent& content)
{
    IniHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) {
        DWORD error = GetLastError();
        return ini_failed(ini_is_missing(error) ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_WRITE, error);
    }
    bool disk = GetFileType(file.get()) == FILE_TYPE_DISK;
    LARGE_INTEGER oldSize{};
    LARGE_INTEGER newSize{};
    newSize.QuadPart = static_cast<LONGLONG>(content.length);
    if (disk) {
        if (!GetFileSizeEx(file.get(), &oldSize)) {
            return ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
        }
        if (newSize.QuadPart > oldSize.QuadPart &&
            (!SetFilePointerEx(file.get(), newSize, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))) {
            DWORD error = GetLastError();
            // A failed reservation may have grown the file part-way.
            SetFilePointerEx(file.get(), oldSize, nullptr, FILE_BEGIN);
            SetEndOfFile(file.get());
            return ini_failed(INI_REASON_WRITE_FAILED, error);
        }
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
            return ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
        }
    }
    int fd = file.to_descriptor(_O_WRONLY);
    if (fd < 0) {
        return ini_failed(INI_REASON_WRITE_FAILED, ERROR_TOO_MANY_OPEN_FILES);
    }
    IniDescriptor written(fd);
    auto error = static_cast<DWORD>(content.write(content.context, written.get()));
    if (error == 0 && disk && !SetEndOfFile(written.handle())) {
        error = GetLastError();
    }
    if (error == 0 && disk && !FlushFileBuffers(written.handle())) {
        error = GetLastError();
    }
    DWORD closing = written.close_now();
    if (error == 0) {
        error = closing;
    }
    return error == 0 ? ini_ok() : ini_failed(INI_REASON_WRITE_FAILED, error);
}

// Makes the file `path`, which does not exist: it appears under its name
// only complete and flushed, and not at all if another process made the
// name meanwhile.
IniSystemResult ini_create(const wchar_t* path, const IniContent& content)
{
    IniWide temp;
    IniHandle file(ini_create_temp(path, FILE_ATTRIBUTE_NORMAL, &temp));
    if (!file.valid()) {
        DWORD error = GetLastError();
        return ini_failed(ini_is_missing(error) ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_WRITE, error);
    }
    DWORD error = ini_fill(file, content);
    if (error == 0 && !MoveFileExW(temp.get(), path, MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != 0) {
        DeleteFileW(temp.get());
        return ini_failed(INI_REASON_WRITE_FAILED, error);
    }
    return ini_ok();
}

// Puts the complete, flushed file `temp` in the place of `path`, which must
// still be the file `old`. `*tempLeft` tells whether `temp` is still a file
// of its own that may go.
IniSystemResult ini_swap(const wchar_t* path, const wchar_t* temp, const IniIdentity& old, bool* tempLeft)
{
    IniHandle now(ini_open_to_ask(path));
    IniIdentity current{};
    if (!now.valid() || !ini_identity_of(now.get(), &current) || !(current == old)) {
        return ini_failed(INI_REASON_FILE_CHANGED, 0);
    }
    now.reset();
    // The replaced file's access rights, attributes and creation time pass
    // to the new content.
    if (ReplaceFileW(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return ini_ok();
    }
    DWORD failed = GetLastError();
    if (failed == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone already and the new one kept its name: it is
        // the only copy left, so it is moved into place, or kept.
        *tempLeft = false;
        if (MoveFileExW(temp, path, MOVEFILE_WRITE_THROUGH)) {
            return ini_ok();
        }
        return ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
    }
    return ini_failed(failed == ERROR_SHARING_VIOLATION || failed == ERROR_ACCESS_DENIED ? INI_REASON_CANNOT_WRITE
                                                                                         : INI_REASON_WRITE_FAILED,
                      failed);
}

// Whether the file `path`, whose identity is `old`, still is that file and
// holds exactly the content, where the content asks (a file the process
// may not read is written).
bool ini_holds_already(const wchar_t* path, const IniIdentity& old, const IniContent& content)
{
    if (content.holds == nullptr) {
        return false;
    }
    IniHandle file(CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    IniIdentity now{};
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !ini_identity_of(file.get(), &now) ||
        !(now == old)) {
        return false;
    }
    int fd = file.to_descriptor(_O_RDONLY);
    if (fd < 0) {
        return false;
    }
    IniDescriptor read(fd);
    return content.holds(content.context, read.get());
}

// Replaces the regular file `path` (the system's own name for the file that
// was reached, whose identity is `old`) by a new file carrying `content`.
IniSystemResult ini_replace(const wchar_t* path, const IniIdentity& old, const IniContent& content)
{
    // Asked by an open for writing, which changes nothing: a file that the
    // process may not write, and one held open by a program that shares it
    // with no writer, are refused before anything is made.
    IniHandle probe(CreateFileW(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!probe.valid()) {
        return ini_failed(INI_REASON_CANNOT_WRITE, GetLastError());
    }
    probe.reset();
    if (ini_holds_already(path, old, content)) {
        return ini_ok();
    }
    // The replacement carries the attributes that a new file can be given;
    // the replace then keeps the old file's access rights.
    constexpr DWORD kCarried =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = old.attributes & kCarried;
    IniWide temp;
    IniHandle file(ini_create_temp(path, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, &temp));
    if (!file.valid()) {
        // Only where the folder takes no new file is the file written in
        // place; on any other failure (a full disk, say) the save fails.
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            return ini_in_place(path, content);
        }
        return ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
    }
    DWORD error = ini_fill(file, content);
    bool tempLeft = true;
    IniSystemResult result =
        error != 0 ? ini_failed(INI_REASON_WRITE_FAILED, error) : ini_swap(path, temp.get(), old, &tempLeft);
    if (result.reason != INI_REASON_NONE && tempLeft) {
        DeleteFileW(temp.get());
    }
    return result;
}

} // namespace

IniSystemResult ini_file_open_read(const char* path, int* fd)
{
    *fd = -1;
    IniWide wide;
    if (!wide.from_utf8(path)) {
        return ini_failed(INI_REASON_CANNOT_OPEN, GetLastError());
    }
    IniHandle file(CreateFileW(wide.get(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) {
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(wide.get());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return ini_failed(INI_REASON_IS_FOLDER, error);
        }
        return ini_failed(ini_is_missing(error) ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_OPEN, error);
    }
    *fd = file.to_descriptor(_O_RDONLY);
    if (*fd < 0) {
        return ini_failed(INI_REASON_CANNOT_OPEN, ERROR_TOO_MANY_OPEN_FILES);
    }
    return ini_ok();
}

IniSystemResult ini_file_read(int fd, char* buffer, std::size_t size, std::size_t* got)
{
    DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), buffer, wanted, &read, nullptr)) {
        *got = 0;
        return ini_failed(INI_REASON_CANNOT_READ, GetLastError());
    }
    *got = read;
    return ini_ok();
}

void ini_file_close(int fd) { _close(fd); }

std::size_t ini_file_size(int fd)
{
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        return 0;
    }
    return static_cast<std::size_t>(size.QuadPart);
}

int ini_file_write(int fd, const char* bytes, std::size_t length)
{
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    while (length > 0) {
        DWORD wanted = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD wrote = 0;
        if (!WriteFile(file, bytes, wanted, &wrote, nullptr)) {
            return static_cast<int>(GetLastError());
        }
        if (wrote == 0) {
            return ERROR_WRITE_FAULT;
        }
        bytes += wrote;
        length -= wrote;
    }
    return 0;
}

IniSystemResult ini_file_replace(const char* path, const IniContent& content)
{
    if (path[0] == '\0') {
        return ini_failed(INI_REASON_CANNOT_OPEN, ERROR_FILE_NOT_FOUND);
    }
    IniWide wide;
    if (!wide.from_utf8(path)) {
        return ini_failed(INI_REASON_CANNOT_OPEN, GetLastError());
    }
    // The system follows a symbolic link as for any open; the save then
    // works on the file that this open reached, by the system's name for it.
    IniHandle reached(ini_open_to_ask(wide.get()));
    if (!reached.valid()) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return ini_create(wide.get(), content);
        }
        return ini_failed(ini_is_missing(error) ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_WRITE, error);
    }
    if (GetFileType(reached.get()) != FILE_TYPE_DISK) {
        reached.reset();
        return ini_in_place(wide.get(), content);
    }
    IniIdentity old{};
    if (!ini_identity_of(reached.get(), &old)) {
        return ini_failed(INI_REASON_CANNOT_WRITE, GetLastError());
    }
    if ((old.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ini_failed(INI_REASON_IS_FOLDER, ERROR_DIRECTORY);
    }
    if ((old.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return ini_failed(INI_REASON_CANNOT_WRITE, ERROR_ACCESS_DENIED);
    }
    IniWide real;
    DWORD length = GetFinalPathNameByHandleW(reached.get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (length == 0 || !real.reserve(length) ||
        GetFinalPathNameByHandleW(reached.get(), real.data(), length, FILE_NAME_NORMALIZED) >= length) {
        return ini_failed(INI_REASON_CANNOT_WRITE, GetLastError());
    }
    reached.reset();
    return ini_replace(real.get(), old, content);
}

void* ini_huge_block(std::size_t size) { return _aligned_malloc(size, 2u << 20); }

void ini_free_huge_block(void* block, std::size_t) { _aligned_free(block); }

bool ini_read_double(const char* text, std::size_t length, double* value)
{
    // The C locale's object is the library's own: no program's locale
    // changes how "2.5" reads, and no other thread sees a change.
    _locale_t c = _create_locale(LC_NUMERIC, "C");
    if (c == nullptr) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    double read = _strtod_l(text, &end, c);
    bool whole = end == text + length && ini_double_in_range(read, errno == ERANGE);
    _free_locale(c);
    if (whole) {
        *value = read;
    }
    return whole;
}

const char* ini_find_last_byte(const char* text, char c, std::size_t length)
{
    while (length > 0) {
        --length;
        if (text[length] == c) {
            return text + length;
        }
    }
    return nullptr;
}

IniFileKind ini_file_kind(const char* path, bool* empty)
{
    *empty = false;
    IniWide wide;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!wide.from_utf8(path) || !GetFileAttributesExW(wide.get(), GetFileExInfoStandard, &data)) {
        return INI_KIND_NONE;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return INI_KIND_OTHER;
    }
    *empty = data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
    return INI_KIND_REGULAR;
}

IniSystemResult ini_folder_names(const char* path, bool (*take)(void* context, const char* name), void* context)
{
    std::size_t length = std::strlen(path);
    char* pattern = static_cast<char*>(std::malloc(length + 3));
    if (pattern == nullptr) {
        return ini_failed(INI_REASON_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY);
    }
    std::memcpy(pattern, path, length);
    std::memcpy(pattern + length, "\\*", 3);
    IniWide wide;
    bool converted = wide.from_utf8(pattern);
    std::free(pattern);
    if (!converted) {
        return ini_failed(INI_REASON_CANNOT_READ, GetLastError());
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide.get(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND
                   ? ini_ok()
                   : ini_failed(ini_is_missing(error) ? INI_REASON_FILE_NOT_FOUND : INI_REASON_CANNOT_READ, error);
    }
    IniSystemResult result = ini_ok();
    do {
        if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) {
            continue;
        }
        int size = WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, nullptr, 0, nullptr, nullptr);
        char* name = size > 0 ? static_cast<char*>(std::malloc(static_cast<std::size_t>(size))) : nullptr;
        if (name == nullptr) {
            result = ini_failed(INI_REASON_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY);
            break;
        }
        WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, size, nullptr, nullptr);
        bool more = take(context, name);
        std::free(name);
        if (!more) {
            break;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

bool ini_is_separator(char c) { return c == '/' || c == '\\'; }

IniSystemResult ini_make_folders(const char* path)
{
    std::size_t length = std::strlen(path);
    char* folder = static_cast<char*>(std::malloc(length + 1));
    if (folder == nullptr) {
        return ini_failed(INI_REASON_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY);
    }
    std::memcpy(folder, path, length + 1);
    IniSystemResult result = ini_ok();
    // Each folder from the top down; a drive ("C:") exists or fails as it is.
    for (std::size_t at = 1; at <= length && result.reason == INI_REASON_NONE; ++at) {
        if (at < length && folder[at] != '/' && folder[at] != '\\') {
            continue;
        }
        char kept = folder[at];
        folder[at] = '\0';
        IniWide wide;
        if (!wide.from_utf8(folder)) {
            result = ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
        } else if (folder[at - 1] != ':' && !CreateDirectoryW(wide.get(), nullptr) &&
                   GetLastError() != ERROR_ALREADY_EXISTS) {
            result = ini_failed(INI_REASON_WRITE_FAILED, GetLastError());
        }
        folder[at] = kept;
    }
    std::free(folder);
    return result;
}
