#pragma once
#include "services/outcome.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// The folders the library holds besides the save folder: the datasheet folders of KiCad projects
// that a batch (the window's or `vellumar fetch`) saved into. Kept one absolute path a line in
// Library.folders beside Library.db, written whole and atomically under a lock file, since the
// window and a `fetch` in a terminal may add at the same time.
namespace LibraryFolders {

// Library.folders beside `database`.
QString FileFor(const QString &database);
// The folders kept; none when the file is missing or cannot be read (a library folder list is no
// reason to stop a search).
QStringList Read(const QString &database);
// Adds `folder` (made absolute and clean) unless it is there already.
Outcome<void> Add(const QString &database, const QString &folder);
// Drops `folder`: its files leave the index at the next look, never the disk.
Outcome<void> Drop(const QString &database, const QString &folder);
// The folders the library looks through: the save folder, then the kept ones, each once.
QStringList All(const QString &saveFolder, const QStringList &kept);

} // namespace LibraryFolders

// The Library page's list of its folders: the save folder first (it cannot be dropped), then the
// project folders; a folder that is not there is shown as missing.
class LibraryFolderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole, // the folder, as kept
        MissingRole,             // true: not there (an unplugged drive, a project moved away)
        DroppableRole,           // false for the save folder
    };

    using QAbstractListModel::QAbstractListModel;

    // Looks at each folder once (is it there?).
    void SetFolders(const QString &saveFolder, const QStringList &kept);
    // Looks again whether each folder is there; rows that changed are redrawn, the selection kept.
    void Recheck();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Row {
        QString Path;
        bool Missing = false;
        bool Save = false;
    };
    QList<Row> m_rows;
};
