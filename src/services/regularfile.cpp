#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool IsRegularFileOrMissing(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (info.isFile())
        return true;
    if (error)
        *error = QCoreApplication::translate("RegularFile", "%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。")
                     .arg(QDir::toNativeSeparators(path));
    return false;
}
