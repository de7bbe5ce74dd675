#include "datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// Process-wide: see services/processwide.h.
QString g_dataFolder;

#ifdef Q_OS_WIN
bool writable(const QString &folder)
{
    // A real probe: permissions bits alone do not tell about read-only mounts.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vellumar-probe-XXXXXX")));
    return probe.open();
}
#endif
} // namespace

namespace DataPaths {

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

bool IsPortableFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    return writable(folder);
#else
    // An installed program's folder (~/.local/bin, /usr/bin) is shared with other programs and
    // may well be writable: only files already there make it a portable copy's data folder.
    const QDir dir(folder);
    for (const char *name : {"Config.ini", "Set.ini", "History.log"})
        if (QFileInfo::exists(dir.filePath(QLatin1String(name))))
            return true;
    return false;
#endif
}

QString ChooseDataFolder(const QString &programFolder, const QString &userFolder, const QString &overrideDir)
{
    if (!overrideDir.isEmpty())
        return overrideDir;
    return IsPortableFolder(programFolder) ? programFolder : userFolder;
}

QString Init(const QString &overrideDir)
{
    const QString folder = ChooseDataFolder(ProgramFolder(),
                                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                            overrideDir);
    QDir().mkpath(folder);
    g_dataFolder = QDir(folder).absolutePath();
    return g_dataFolder;
}

QString DataFolder()
{
    if (g_dataFolder.isEmpty())
        Init();
    return g_dataFolder;
}

QString SettingsFile() { return QDir(DataFolder()).filePath(QStringLiteral("Set.ini")); }
QString HistoryFile() { return QDir(DataFolder()).filePath(QStringLiteral("History.log")); }
QString ConfigFile() { return QDir(DataFolder()).filePath(QStringLiteral("Config.ini")); }
QString WindowFile() { return QDir(DataFolder()).filePath(QStringLiteral("Window.ini")); }
QString UpdaterProgram() { return QDir(ProgramFolder()).filePath(QStringLiteral("Update.exe")); }

} // namespace DataPaths
