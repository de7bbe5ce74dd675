#pragma once
#include "services/outcome.h"
#include <QByteArray>
#include <QString>
#include <optional>

// Set.ini: two CR LF lines in the program's code page, no sections or keys:
//   1,1,0,0
//   "D:\Datasheets"
// and a third line, 0, only when the library's OCR is turned off: a file with the defaults keeps
// the two lines every copy of the program reads, and an older copy reads past the third.
struct SettingsValues {
    int AutoUpdata = 1;     // ChkAutoUpdata
    int AutoScanFolder = 1; // ChkAutoScanFolder
    int AutoDownLoad = 0;   // ChkAutoDownLoad
    int AutoOpen = 0;       // ChkAutoOpen
    QString SaveFolder;
    int LibraryOcr = 1;     // ChkLibraryOcr
};

QByteArray SettingsBytes(const SettingsValues &values);

// Reads the five fields (and the OCR state when there is one); nullopt when the text is too short, a state is not a number or lies
// outside the 16-bit range. Such a file counts as missing.
std::optional<SettingsValues> ParseSettings(const QByteArray &bytes);

// Fails without a reason when there is no file or it cannot be read or parsed: such a file
// counts as missing, which the user need not hear about. Something that is not a regular file
// (a named pipe, a folder) is not opened: a failure with the message naming it.
Outcome<SettingsValues> ReadSettingsFile(const QString &path);

// Replaces the whole file atomically (the previous one survives a crash or a full disk); refuses
// to replace something that is not a regular file.
Outcome<void> WriteSettingsFile(const QString &path, const SettingsValues &values);

// What the window shows now, kept for a write from another thread when the window's thread no
// longer answers (the end after a termination signal the event loop did not take up). Nothing is
// known until the window publishes; an end without saving forgets it.
void PublishLastKnownSettings(const QString &path, const SettingsValues &values);
void ForgetLastKnownSettings();
// Writes what was last published; fails without a reason when nothing is known.
Outcome<void> WriteLastKnownSettings();

// The folder a start saves into: the saved folder when it exists, else the Desktop.
QString SaveFolderOrDesktop(const QString &saved);

// The folder the window would save into with the data folder's Set.ini, for the window-less
// commands that save or look where the window does.
QString WindowSaveFolder();
