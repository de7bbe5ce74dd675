#pragma once
#include "services/outcome.h"

#include <QString>

// File system and program operations the handlers rely on. Opening a file or web address with
// the desktop lives in the widgets layer (ShellOpen), since it needs the GUI module.
namespace ShellOps {

// The current user's Desktop folder; the home folder when there is no Desktop folder.
QString DesktopFolder();

bool FileExists(const QString &path);   // a file, not a folder
bool FolderExists(const QString &path); // false for an empty text

// Why `path` is no file the user may remove (missing, a folder, read-only); nothing when it is one.
Outcome<void> Removable(const QString &path);

// Deletes without forcing: a file the user may not write counts as read-only and stays.
// A failure carries a readable description.
Outcome<void> DeleteFile(const QString &path);

// The same checks, then the file goes to the desktop's trash, so the user can bring it back.
// A trash that does not take it leaves the file where it is (a failure, with the reason).
Outcome<void> TrashFile(const QString &path);

// Starts a program detached, in its own window; the caller does not wait.
// A failure says why, in the user's words.
Outcome<void> StartProgram(const QString &path);

} // namespace ShellOps
