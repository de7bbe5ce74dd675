#pragma once
#include <string>

// Shell and file system operations on Win32. Paths are handed over as given, never normalised.
namespace win32 {

// The current user's Desktop folder from the shell; the profile folder when the shell knows
// no Desktop folder; empty when it knows neither.
std::wstring DesktopFolder();

bool FileExists(const std::wstring &path);   // a file, not a folder
bool FolderExists(const std::wstring &path); // false for an empty text

// Deletes a file without forcing: a read-only file, a missing file or one in use stays and
// counts as a failure. On failure returns false and puts the system's description into
// `error`. (Not called DeleteFile, which windows.h turns into a macro.)
bool RemoveFile(const std::wstring &path, std::wstring *error);

// Opens a file or web address with its associated program (verb "open", normal window).
// `owner` is the window that owns any dialog the shell shows (an HWND, may be null).
// Returns whether the shell found a program; the callers need not look.
bool ShellOpen(void *owner, const std::wstring &target);

// Starts a program in a normal window that may take the focus, in the program's own folder;
// the caller does not wait for it.
bool StartProgram(const std::wstring &path);

// The system's text for an error code (GetLastError), without the trailing line break.
std::wstring ErrorText(unsigned long code);

} // namespace win32
