#include "shellops.h"

#include "filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ShellOps {

QString DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::toNativeSeparators(desktop);
    return QDir::toNativeSeparators(QDir::homePath());
}

bool FileExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool FolderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool DeleteFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        if (error)
            *error = FileNotFoundText(path);
        return false;
    }
    // No owner write bit is the read-only attribute here; root may write it, but must not delete it.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)) {
        if (error)
            *error = ReadOnlyFileText(path);
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        if (error)
            *error = FileErrorText(path, file.errorString());
        return false;
    }
    return true;
}

bool StartProgram(const QString &path, QString *reason)
{
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (process.startDetached())
        return true;
    if (reason)
        *reason = QFileInfo(path).isExecutable() ? process.errorString() : QCoreApplication::translate("ShellOps", "不是可执行的程序");
    return false;
}

} // namespace ShellOps
