#include "datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString g_dataFolder;

bool writable(const QString &folder)
{
    // A real probe: permissions bits alone do not tell about read-only mounts.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vellumar-probe-XXXXXX")));
    return probe.open();
}
} // namespace

namespace DataPaths {

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString Init(const QString &overrideDir)
{
    QString folder = overrideDir;
    if (folder.isEmpty()) {
        const QString program = ProgramFolder();
        folder = writable(program) ? program
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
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
