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

Outcome<void> DeleteFile(const QString &path)
{
    if (Outcome<void> ok = Removable(path); !ok)
        return ok;
    QFile file(path);
    if (!file.remove())
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    return {};
}

Outcome<void> StartProgram(const QString &path)
{
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (process.startDetached())
        return {};
    return Outcome<void>::Fail(QFileInfo(path).isExecutable() ? process.errorString()
                                                              : QCoreApplication::translate("ShellOps", "不是可执行的程序"));
}

} // namespace ShellOps
