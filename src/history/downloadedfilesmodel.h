#pragma once
#include "history/folderscan.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The downloaded-files list: Read, Name, Size, Path. Read shows "*" while a row is unread and
// carries the row's check box (Qt::CheckStateRole), which is unticked on every new row.
// Ticking a box (setData with Qt::Checked, as a view does on a click) stores the tick and
// emits RowTicked: ticking asks to delete the row, and the controller asks outside this call.
class DownloadedFilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnRead, ColumnName, ColumnSize, ColumnPath, ColumnCount };

    struct Row {
        bool Unread = false;
        QString Name;
        QString Size;
        QString Path;
        bool Ticked = false;

        bool operator==(const Row &) const = default;
    };

    explicit DownloadedFilesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only Qt::CheckStateRole in the Read column is editable.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Every row replaced by the scan's files, in its order: read, unticked, sizes as size texts.
    void SetEntries(const std::vector<FolderEntry> &entries);
    // More of a scan's files at the end, in its order (a scan put in piece by piece).
    void AppendEntries(const std::vector<FolderEntry> &entries);
    // A completed download's file at the end, unread; returns the new row's number.
    int AppendUnread(const QString &name, const QString &size, const QString &path);
    // Out of range does nothing / gives false.
    void MarkRead(int row);
    void SetTicked(int row, bool ticked);
    bool RemoveRow(int row);
    void Clear();

    // `row` must be in range.
    const Row &RowAt(int row) const;
    // The first row whose Path is exactly `path`; -1 when none is.
    int FindPath(const QString &path) const;

signals:
    // A row's box went from unticked to ticked.
    void RowTicked(int row);

private:
    std::vector<Row> m_rows;
};
