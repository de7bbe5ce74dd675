#include "downloadedfilesmodel.h"

#include "services/formatsize.h"

namespace {
// The order must match the Column enum, since headerData uses the section as the index. The texts
// are only marked for translation here and are looked up by tr when a header is asked for.
const char *const kCaptions[DownloadedFilesModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("DownloadedFilesModel", "Read"),
    QT_TRANSLATE_NOOP("DownloadedFilesModel", "Name"),
    QT_TRANSLATE_NOOP("DownloadedFilesModel", "Size"),
    QT_TRANSLATE_NOOP("DownloadedFilesModel", "Path"),
};
}

DownloadedFilesModel::DownloadedFilesModel(QObject *parent) : QAbstractTableModel(parent) {}

int DownloadedFilesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children; a tree view would otherwise find the
    // whole table again under each row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DownloadedFilesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DownloadedFilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::CheckStateRole)
        return index.column() == ColumnRead ? QVariant(row.Ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColumnRead: return row.Unread ? QStringLiteral("*") : QString();
    case ColumnName: return row.Name;
    case ColumnSize: return ShownSize(row.Size);
    case ColumnPath: return row.Path;
    default: return {};
    }
}

QVariant DownloadedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return tr(kCaptions[section]);
}

Qt::ItemFlags DownloadedFilesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColumnRead)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool DownloadedFilesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != ColumnRead
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Views hand the state over as an int; a partial tick counts as a tick.
    SetTicked(index.row(), value.toInt() != Qt::Unchecked);
    // Also true when the box already had this state and nothing was changed.
    return true;
}

void DownloadedFilesModel::SetEntries(const std::vector<FolderEntry> &entries)
{
    // A reset makes views drop their selection and persistent indexes; AppendEntries leaves both
    // in place.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(entries.size());
    for (const FolderEntry &entry : entries)
        m_rows.push_back({false, entry.Name, FormatFileSize(entry.Size), entry.Path, false});
    endResetModel();
}

void DownloadedFilesModel::AppendEntries(const std::vector<FolderEntry> &entries)
{
    // With no entries, the last row announced below would lie before the first, which
    // beginInsertRows does not allow.
    if (entries.empty())
        return;
    const int at = static_cast<int>(m_rows.size());
    // The last row is inclusive: with 5 rows held and 3 added, rows 5 to 7 are announced.
    beginInsertRows({}, at, at + static_cast<int>(entries.size()) - 1);
    m_rows.reserve(m_rows.size() + entries.size());
    for (const FolderEntry &entry : entries)
        m_rows.push_back({false, entry.Name, FormatFileSize(entry.Size), entry.Path, false});
    endInsertRows();
}

int DownloadedFilesModel::AppendUnread(const QString &name, const QString &size, const QString &path)
{
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back({true, name, size, path, false});
    endInsertRows();
    return at;
}

void DownloadedFilesModel::MarkRead(int row)
{
    if (row < 0 || row >= rowCount() || !m_rows[static_cast<size_t>(row)].Unread)
        return;
    m_rows[static_cast<size_t>(row)].Unread = false;
    const QModelIndex cell = index(row, ColumnRead);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void DownloadedFilesModel::SetTicked(int row, bool ticked)
{
    // Stopping on an equal state means RowTicked follows only a real change, not a repeated tick.
    if (row < 0 || row >= rowCount() || m_rows[static_cast<size_t>(row)].Ticked == ticked)
        return;
    m_rows[static_cast<size_t>(row)].Ticked = ticked;
    const QModelIndex cell = index(row, ColumnRead);
    // Sent before RowTicked, whose receivers may remove the row; after that signal `row` must not
    // be used here.
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    if (ticked)
        emit RowTicked(row);
}

bool DownloadedFilesModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows({}, row, row);
    // Later rows move up by one, so row numbers held elsewhere may now point to a different file.
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void DownloadedFilesModel::Clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

const DownloadedFilesModel::Row &DownloadedFilesModel::RowAt(int row) const
{
    // A negative row becomes a huge unsigned number, so at() throws for it as for one past the
    // end. The reference holds only until the rows next change.
    return m_rows.at(static_cast<size_t>(row));
}

int DownloadedFilesModel::FindPath(const QString &path) const
{
    // The comparison is case-sensitive and takes the text as it is, so the same file written
    // differently is not found.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Path == path)
            return static_cast<int>(i);
    return -1;
}
