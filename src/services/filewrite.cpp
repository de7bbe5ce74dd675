/*
 * Builds the user's file error messages and replaces a file's content as a whole or not at all.
 */
#include "filewrite.h"

#include <QCoreApplication>
#include <QSaveFile>

QString FileNotFoundText(const QString &path) { return QCoreApplication::translate("FileWrite", "文件没有找到: %1").arg(path); }

QString ReadOnlyFileText(const QString &path) { return QCoreApplication::translate("FileWrite", "文件是只读的，不能更改: %1").arg(path); }

QString FileErrorText(const QString &path, const QString &systemReason)
{
    return QCoreApplication::translate("FileWrite", "文件操作失败: %1\r\n(%2)").arg(path, systemReason);
}

Outcome<void> WriteFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Data goes to a temporary file that only commit() puts in place, so a failed open or short
    // write leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
        return Outcome<void>::Fail(FileErrorText(path, file.errorString()));
    return {};
}
