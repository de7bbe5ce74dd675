/*
 * Wraps Win32 calls for known folders, file checks, deletion and program starts, so that callers
 * get strings and booleans instead of handles and buffers. Both existence checks rest on one
 * attribute query, and the Desktop lookup uses the folder check to turn down a Desktop that is not
 * there. Deletion passes its error code on to be worded as text, while the two ways of starting
 * something report only success or failure.
 */
#include "win32_shellops.h"

#include <windows.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

namespace win32 {
namespace {

std::wstring knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
        out = path;
    CoTaskMemFree(path); // required even when the call failed
    return out;
}

DWORD attributes(const std::wstring &path)
{
    // The invalid value has every bit set, the directory bit included, so callers must rule it out
    // before they test that bit.
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

std::wstring folderOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    // The backslash after a drive stays, since "C:" alone means the current folder on that drive.
    // "D:\Tools\a.exe" has its last slash at 8 and gives "D:\Tools".
    if (slash == 2 && path[1] == L':')
        return path.substr(0, 3); // "C:\"
    return path.substr(0, slash);
}

} // namespace

std::wstring DesktopFolder()
{
    std::wstring desktop = knownFolder(FOLDERID_Desktop);
    if (desktop.empty() || !FolderExists(desktop))
        desktop = knownFolder(FOLDERID_Profile);
    return desktop;
}

bool FileExists(const std::wstring &path)
{
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring &path)
{
    const DWORD a = attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::wstring &path, std::wstring *error)
{
    // DeleteFileW itself refuses read-only files (access denied): nothing is forced here.
    if (!path.empty() && DeleteFileW(path.c_str()))
        return true;
    // Read before another call can overwrite it; for an empty path DeleteFileW never ran, so the
    // code is fixed.
    const DWORD code = path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    if (error)
        *error = ErrorText(code) + L": " + path;
    return false;
}

bool ShellOpen(void *owner, const std::wstring &target)
{
    if (target.empty())
        return false;
    const HINSTANCE result = ShellExecuteW(static_cast<HWND>(owner), L"open", target.c_str(), nullptr, nullptr,
                                           SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool StartProgram(const std::wstring &path)
{
    if (path.empty())
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + path + L"\""; // CreateProcessW may write into it
    const std::wstring folder = folderOf(path);
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    // Our process has the foreground; let the new one take it for its first window.
    AllowSetForegroundWindow(process.dwProcessId);
    // Closing both handles does not end the program; keeping them would leak them.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

std::wstring ErrorText(unsigned long code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in `buffer`, which LocalFree
    // must release.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        text = L"Error " + std::to_wstring(code);
    return text;
}

} // namespace win32
