#include "libraryfolders.h"

#include "services/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <functional>

namespace LibraryFolders {
namespace {
QString clean(const QString &folder) { return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())); }

bool same(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// A small list: bounded so that a file that is no folder list costs nothing.
constexpr qint64 MaxBytes = 1 << 20;

QStringList readFile(const QString &path)
{
    if (!IsRegularFile(path))
        return {};
    QFile file(path);
    if (file.size() > MaxBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString folder = QString::fromUtf8(line).trimmed();
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// Reads, changes and writes the list under its lock; `change` returns false when nothing changes.
Outcome<void> update(const QString &database, const std::function<bool(QStringList &)> &change)
{
    const QString path = FileFor(database);
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return Outcome<void>::Fail(QCoreApplication::translate("LibraryFolders", "%1: cannot take its lock file").arg(path));
    if (const Outcome<void> regular = IsRegularFileOrMissing(path); !regular)
        return regular;
    QStringList folders = readFile(path);
    if (!change(folders))
        return {};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome<void>::Fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    for (const QString &folder : std::as_const(folders))
        file.write(folder.toUtf8() + '\n');
    if (!file.commit())
        return Outcome<void>::Fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return {};
}
} // namespace

QString FileFor(const QString &database) { return QFileInfo(database).dir().filePath(QStringLiteral("Library.folders")); }

QStringList Read(const QString &database) { return readFile(FileFor(database)); }

Outcome<void> Add(const QString &database, const QString &folder)
{
    const QString wanted = clean(folder);
    return update(database, [&wanted](QStringList &folders) {
        for (const QString &kept : std::as_const(folders))
            if (same(kept, wanted))
                return false;
        folders << wanted;
        return true;
    });
}

Outcome<void> Drop(const QString &database, const QString &folder)
{
    const QString gone = clean(folder);
    return update(database, [&gone](QStringList &folders) {
        return folders.removeIf([&gone](const QString &kept) { return same(kept, gone); }) > 0;
    });
}

QStringList All(const QString &saveFolder, const QStringList &kept)
{
    QStringList all;
    auto add = [&all](const QString &folder) {
        if (folder.isEmpty())
            return;
        const QString c = clean(folder);
        if (std::none_of(all.cbegin(), all.cend(), [&c](const QString &f) { return same(f, c); }))
            all << c;
    };
    add(saveFolder);
    for (const QString &folder : kept)
        add(folder);
    return all;
}

} // namespace LibraryFolders

void LibraryFolderModel::SetFolders(const QString &saveFolder, const QStringList &kept)
{
    QList<Row> rows;
    const QStringList all = LibraryFolders::All(saveFolder, kept);
    for (qsizetype i = 0; i < all.size(); ++i)
        rows.append({all.at(i), !QFileInfo(all.at(i)).isDir(), i == 0 && !saveFolder.isEmpty()});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void LibraryFolderModel::Recheck()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool missing = !QFileInfo(m_rows.at(i).Path).isDir();
        if (missing != m_rows.at(i).Missing) {
            m_rows[i].Missing = missing;
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

int LibraryFolderModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant LibraryFolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (row.Missing)
            return tr("%1 (missing)").arg(row.Path);
        return row.Save ? tr("%1 (save folder)").arg(row.Path) : row.Path;
    case Qt::ToolTipRole:
        if (row.Missing)
            return tr("Not there now: its datasheets stay in the library until it is dropped");
        return row.Save ? tr("The save folder is always in the library") : tr("A project's datasheet folder");
    case PathRole: return row.Path;
    case MissingRole: return row.Missing;
    case DroppableRole: return !row.Save;
    default: return {};
    }
}
