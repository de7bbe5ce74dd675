#pragma once
#include <QString>

// Where the program keeps Set.ini, History.log, Config.ini and Window.ini: the program folder when it is
// writable (a portable install), otherwise the per-user application data folder, or a folder
// named with --data-dir.
namespace DataPaths {

QString ProgramFolder();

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
