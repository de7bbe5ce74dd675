#pragma once
#include "modalhelper.h"
#include "urlcatcher.h"
#include "windowclicks.h"
// Helpers for the tests that drive the real main window: a data folder, the window itself,
// message boxes answered as a user would, and shell opens captured instead of run.
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "history/ui/downloadedfilescontroller.h"
#include "history/ui/historycontroller.h"
#include "shell/ui/frmmain.h"
#include "update/ui/updatecontroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Set.ini without the update check; History.log only when given.
inline bool PrepareDataFolder(const QString &dataDir, bool scanOn, const QString &saveFolder,
                              const std::optional<QByteArray> &history = std::nullopt)
{
    DataPaths::Init(dataDir);
    AppConfig::SetCurrent(AppConfig::Defaults());
    SettingsValues values;
    values.AutoUpdata = 0;
    values.AutoScanFolder = scanOn ? 1 : 0;
    values.SaveFolder = saveFolder;
    if (!WriteSettingsFile(DataPaths::SettingsFile(), values))
        return false;
    if (history) {
        QFile file(DataPaths::HistoryFile());
        if (!file.open(QIODevice::WriteOnly) || file.write(*history) != history->size())
            return false;
    }
    return true;
}

inline std::unique_ptr<frmMain> StartWindow(const QString &libraryWorker = {})
{
    auto window = OpenWindow(libraryWorker);
    WaitForLoad(*window);
    return window;
}

// Adds a row as a completed download does; returns it.
inline ListRow AddDownLoadRow(frmMain &window, const QString &name, const QString &size, const QString &path)
{
    window.Files().AddDownLoadRow(name, size, path);
    return TopRow(window.ListDownLoad, RowCount(window.ListDownLoad) - 1);
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Receives the files handed to the desktop while it lives.
// Captures file opens only.
class OpenCapture : public UrlCatcher {
public:
    OpenCapture() : UrlCatcher({QStringLiteral("file")}) {}
};
