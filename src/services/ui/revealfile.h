#pragma once
#include <QObject>
#include <QString>

#include <functional>

enum class RevealOutcome {
    FileManager, // the file manager shows the file selected
    Folder,      // the containing folder was handed to the desktop (no file-manager interface)
    Failed,      // neither the file nor its folder exists, or the desktop took nothing
};

// "Open the containing folder" with the file selected: the desktop's file-manager interface where
// there is one, the folder opened with the shell otherwise; on Windows the shell's own select.
// Returns at once; `done` (optional) runs afterwards with what happened, unless `context` is gone
// by then (the application when `context` is null).
void RevealInFileManager(const QString &path, QObject *context = nullptr,
                         std::function<void(RevealOutcome)> done = {});
