// SPDX-License-Identifier: MIT
// The tool's system calls on Windows. Its arguments come from the wide
// command line, converted to UTF-8. Its lock: a named mutex, named after the file's full
// path, so that it holds whichever file a save puts under that name and
// leaves nothing behind. A lock on the file itself would keep the save from
// replacing it. Names are compared as Windows compares them, without
// letter case; the lock reaches every program of the same session.
#include "cli/system.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <numeric>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h> // needs windows.h first

namespace {

std::string utf8_of(const wchar_t* text)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    return out;
}

// The mutex's name: the path, made full and folded to upper case, hashed
// (an unlikely clash only makes two files wait for each other).
bool lock_name(const char* path, wchar_t* name, std::size_t size)
{
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    DWORD fullLength = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (fullLength == 0) {
        return false;
    }
    std::wstring full(fullLength, L'\0');
    fullLength = GetFullPathNameW(wide.c_str(), fullLength, full.data(), nullptr);
    full.resize(fullLength);
    CharUpperBuffW(full.data(), fullLength);
    unsigned long long hash =
        std::accumulate(full.begin(), full.end(), 14695981039346656037ull, [](unsigned long long sum, wchar_t c) {
            return (sum ^ (c == L'/' ? L'\\' : c)) * 1099511628211ull;
        });
    std::swprintf(name, size, L"Local\\inifile-lock-%016llx", hash);
    return true;
}

} // namespace

// A pipe has no name that opens it again.
const char* standard_input_name() { return nullptr; }

std::vector<std::string> program_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) {
        words.push_back(utf8_of(wide[i]));
    }
    LocalFree(wide);
    return words;
}

void use_binary_streams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

FileState file_state(const char* path)
{
    FileState state;
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        return state;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length);
    HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return state;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file, &information)) {
        auto join = [](DWORD high, DWORD low) { return (static_cast<unsigned long long>(high) << 32) | low; };
        state.device = information.dwVolumeSerialNumber;
        state.number = join(information.nFileIndexHigh, information.nFileIndexLow);
        state.size = join(information.nFileSizeHigh, information.nFileSizeLow);
        state.written = static_cast<long long>(
            join(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime));
    }
    CloseHandle(file);
    return state;
}

FileLock::~FileLock()
{
    if (held_ >= 0) {
        HANDLE mutex = reinterpret_cast<HANDLE>(static_cast<intptr_t>(held_));
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

bool FileLock::acquire(const char* path)
{
    wchar_t name[64];
    if (!lock_name(path, name, sizeof name / sizeof name[0])) {
        errno = EINVAL;
        return false;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        errno = EACCES;
        return false;
    }
    // An abandoned mutex (its holder ended) is held all the same.
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        errno = EACCES;
        return false;
    }
    held_ = static_cast<long long>(reinterpret_cast<intptr_t>(mutex));
    return true;
}
