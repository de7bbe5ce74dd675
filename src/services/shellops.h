#pragma once
#include <QString>

// File system and program operations the handlers rely on. Opening a file or web address with
// the desktop lives in the widgets layer (ShellOpen), since it needs the GUI module.
namespace ShellOps {

// The current user's Desktop folder; the home folder when there is no Desktop folder.
QString DesktopFolder();

bool FileExists(const QString &path);   // a file, not a folder
bool FolderExists(const QString &path); // false for an empty text

// Deletes without forcing: a file the user may not write counts as read-only and stays.
// On failure returns false and puts a readable description into `error`.
bool DeleteFile(const QString &path, QString *error);

// Starts a program detached, in its own window; the caller does not wait.
// On failure `reason` (when given) says why, in the user's words.
bool StartProgram(const QString &path, QString *reason = nullptr);

} // namespace ShellOps
