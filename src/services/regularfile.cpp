#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

Outcome<void> IsRegularFileOrMissing(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return Outcome<void>::Fail(QCoreApplication::translate("RegularFile", "%1 不是普通文件（可能是管道、文件夹或设备），程序不读也不写它。")
                     .arg(QDir::toNativeSeparators(path)));
}
