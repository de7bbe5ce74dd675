#include "folderstamp.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
QString stampFile(const QString &database) { return database + QLatin1String(".folder"); }

// Change time and size in one string: a file replaced within a clock tick still differs in size.
QString timeOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("-");
    return QStringLiteral("%1.%2:%3:%4")
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_size))
        .arg(quint64(st.st_ino));
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("-");
    return QStringLiteral("%1:%2").arg(info.lastModified().toMSecsSinceEpoch()).arg(info.size());
#endif
}

qint64 folderTime(const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    const QFileInfo info(folder);
    return info.isDir() ? info.lastModified().toMSecsSinceEpoch() * 1000000 : -1;
#endif
}


qint64 pdfsIn(const QString &folder)
{
    // Names only: the listing needs no look at each file.
    qint64 pdfs = 0;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files | QDir::System | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        ++pdfs;
    }
    return pdfs;
}

QString hashOf(const QByteArray &text) { return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex()); }
} // namespace

FolderStamp FolderStamp::Take(const QString &folder, const QString &database)
{
    FolderStamp stamp;
    stamp.Folder = hashOf(folder.toUtf8());
    stamp.FolderTime = folderTime(folder);
    stamp.Pdfs = pdfsIn(folder);
    stamp.IndexTime = IndexTimeOf(database);
    return stamp;
}

FolderStamp FolderStamp::Take(const QStringList &folders, const QString &database)
{
    FolderStamp stamp = Take(folders.value(0), database);
    if (folders.size() < 2)
        return stamp;
    // A project folder that is missing keeps its time of -1: it does not make every query look.
    QByteArray key = folders.first().toUtf8();
    for (qsizetype i = 1; i < folders.size(); ++i) {
        key += '\n' + folders.at(i).toUtf8() + ':' + QByteArray::number(folderTime(folders.at(i)));
        stamp.Pdfs += pdfsIn(folders.at(i));
    }
    stamp.Folder = hashOf(key);
    return stamp;
}

QString FolderStamp::IndexTimeOf(const QString &database)
{
    return timeOf(database) + u'/' + timeOf(database + QLatin1String("-wal"));
}

std::optional<FolderStamp> FolderStamp::Read(const QString &database)
{
    const QString path = stampFile(database);
    if (!QFileInfo(path).isFile()) // stat first: a pipe put there must not block the query
        return std::nullopt;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError || !file.contains(QStringLiteral("checked")))
        return std::nullopt;
    FolderStamp stamp;
    stamp.Folder = file.value(QStringLiteral("folder")).toString();
    stamp.FolderTime = file.value(QStringLiteral("folderTime")).toLongLong();
    stamp.Pdfs = file.value(QStringLiteral("pdfs")).toLongLong();
    stamp.IndexTime = file.value(QStringLiteral("index")).toString();
    stamp.CheckedAt = file.value(QStringLiteral("checked")).toLongLong();
    return stamp;
}

bool FolderStamp::Write(const QString &database) const
{
    QSaveFile out(stampFile(database));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Written whole or not at all; QSettings would write in place.
    const QString text = QStringLiteral("[General]\nfolder=%1\nfolderTime=%2\npdfs=%3\nindex=%4\nchecked=%5\n")
                             .arg(Folder)
                             .arg(FolderTime)
                             .arg(Pdfs)
                             .arg(IndexTime)
                             .arg(CheckedAt);
    out.write(text.toUtf8());
    return out.commit();
}

bool FolderStamp::StillHolds(const FolderStamp &now, qint64 nowSeconds) const
{
    return Folder == now.Folder && FolderTime == now.FolderTime && FolderTime >= 0 && Pdfs == now.Pdfs
        && IndexTime == now.IndexTime && nowSeconds >= CheckedAt && nowSeconds - CheckedAt < FullCheckSeconds;
}
