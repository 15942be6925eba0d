// SPDX-License-Identifier: MIT
// The test helpers that ask the system, on Windows. Paths are UTF-8, as the
// library takes them.
#include "support.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <windows.h>

namespace {

// Does the system work of the tests through the Windows API, turning UTF-8 paths into wide strings
// on the way in and names back on the way out. run_with_files builds one command line with quoted,
// opens the three stream files with inheritable, starts the child and waits for it. TempDir makes
// a folder of its own and removes it with its contents, and identity_of and write_old_file read
// and set file times through short-lived handles.
std::wstring wide_of(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

std::string utf8_of(const std::wstring& text)
{
    // u8string gives std::string in C++17 and std::u8string in C++20; copying by iterators suits
    // both.
    auto bytes = std::filesystem::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

// An argument as the C runtime's parser of a command line reads it back.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote, so there they double and one more
        // escapes the quote: \" becomes \\\". Before other characters they stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(wide_of(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

FileIdentity identity_of(const std::string& path)
{
    // No access rights are needed to read the information, and FILE_FLAG_BACKUP_SEMANTICS lets a
    // folder be opened too.
    HANDLE file = CreateFileW(wide_of(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!known) {
        return {0, 0};
    }
    // Widened before the shift, as a DWORD has only 32 bits: join(1, 2) is 4294967298.
    auto join = [](DWORD high, DWORD low) { return (static_cast<unsigned long long>(high) << 32) | low; };
    return {join(information.nFileIndexHigh, information.nFileIndexLow),
            static_cast<long long>(
                join(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime))};
}

void write_old_file(const std::string& path, const std::string& bytes)
{
    write_bytes(path, bytes);
    HANDLE file = CreateFileW(wide_of(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    FILETIME past{0xD53E8000u, 0x01C0F4E8u}; // 2001
    // The two nulls leave the creation and access times alone. This comes after write_bytes, whose
    // write would move the time again.
    bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &past);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!set) {
        throw std::runtime_error("cannot set the time of " + path);
    }
}

TempDir::TempDir()
{
    wchar_t base[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // On a buffer too small the call returns the size it needs, hence the upper check.
    if (length == 0 || length > MAX_PATH) {
        throw std::runtime_error("no temporary folder");
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = std::wstring(base, length) + L"inifile-test-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        // Fails on a name that exists, so the folder is new. The attempt number parts folders made
        // by one process within the same clock tick.
        if (CreateDirectoryW(name.c_str(), nullptr)) {
            path_ = utf8_of(name);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    // Taking an error code keeps remove_all from throwing for a file it can't delete, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
}

int run_with_files(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& in, const std::string& out, const std::string& err)
{
    std::wstring command = quoted(wide_of(program));
    for (const std::string& a : args) {
        command += L" " + quoted(wide_of(a));
    }
    STARTUPINFOEXW start{};
    start.StartupInfo.cb = sizeof start;
    start.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    HANDLE handles[] = {inheritable(in, GENERIC_READ, OPEN_EXISTING), inheritable(out, GENERIC_WRITE, CREATE_ALWAYS),
                        inheritable(err, GENERIC_WRITE, CREATE_ALWAYS)};
    start.StartupInfo.hStdInput = handles[0];
    start.StartupInfo.hStdOutput = handles[1];
    start.StartupInfo.hStdError = handles[2];
    // The child inherits these three handles only, not those that other
    // threads are handing to their own children at the same time.
    SIZE_T size = 0;
    // Called without a list, this fails by design and only stores the needed size.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    start.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    // The list keeps a pointer to `handles`, not a copy, so the array must outlive CreateProcessW.
    BOOL started = InitializeProcThreadAttributeList(start.lpAttributeList, 1, 0, &size) &&
                   UpdateProcThreadAttribute(start.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                             sizeof handles, nullptr, nullptr);
    PROCESS_INFORMATION process{};
    std::wstring where = wide_of(folder);
    // CreateProcessW may write into the command line, so it gets a mutable buffer. Inheritance
    // must be on for the handle list to work, and the flag tells that `start` is the extended
    // structure.
    started =
        started && CreateProcessW(wide_of(program).c_str(), command.data(), nullptr, nullptr, TRUE,
                                  EXTENDED_STARTUPINFO_PRESENT, nullptr, where.c_str(), &start.StartupInfo, &process);
    // Read before the cleanup calls, which may change the last error.
    DWORD error = started ? 0 : GetLastError();
    if (start.lpAttributeList != nullptr && size > 0) {
        DeleteProcThreadAttributeList(start.lpAttributeList);
    }
    for (HANDLE handle : handles) {
        CloseHandle(handle);
    }
    if (!started) {
        // Lands in the error file, so run_program returns the reason as `err` beside the status
        // -1.
        write_bytes(err, "cannot start " + program + ": error " + std::to_string(error));
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Codes above the int range turn negative: 0xC0000005, an access violation, gives -1073741819.
    return static_cast<int>(status);
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(path))) {
        // directory_iterator leaves out "." and ".." itself, so no filter is needed.
        names.push_back(utf8_of(entry.path().filename().wstring()));
    }
    return names;
}
