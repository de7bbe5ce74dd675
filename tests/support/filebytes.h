#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// A file's whole content for comparing in tests; a file that cannot be read gives a marker that no
// file of the tests holds, so a missing file never compares equal to an empty one.
inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
