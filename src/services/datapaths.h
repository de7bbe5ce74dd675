#pragma once
#include <QString>

// Where the program keeps Set.ini, History.log, Config.ini and Window.ini: a folder named with --data-dir;
// else the program folder of a portable copy; else the per-user application data folder.
namespace DataPaths {

QString ProgramFolder();

// A portable copy's folder: on Windows one the program can write into; elsewhere one that
// already holds Config.ini, Set.ini or History.log (so an install into ~/.local/bin does not
// scatter its files among other programs).
bool IsPortableFolder(const QString &folder);

// `overrideDir` when not empty, else `programFolder` when it is portable, else `userFolder`.
QString ChooseDataFolder(const QString &programFolder, const QString &userFolder, const QString &overrideDir);

// Chooses the data folder for this run; `overrideDir` (from --data-dir) wins when not empty.
// Creates the folder when needed. Returns the folder.
QString Init(const QString &overrideDir = {});

QString DataFolder();
QString SettingsFile();  // Set.ini
QString HistoryFile();   // History.log
QString ConfigFile();    // Config.ini
QString WindowFile();    // Window.ini: the window's size, place, page and column widths
QString UpdaterProgram(); // Update.exe in the program folder

} // namespace DataPaths
