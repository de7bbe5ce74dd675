#pragma once
#include "search/resultparser.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

// The rows of one search, as the search list shows them: NO, Part no, Electronics Description,
// URL, and what became of the row's download (Status). The model owns its rows; it does not sort.
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns in display order. A later column goes before ColumnCount.
    enum Column { ColumnNo, ColumnPartNo, ColumnDescription, ColumnUrl, ColumnStatus, ColumnCount };

    // True on the cells of a row whose download failed; the view paints them in the palette's
    // error colour (the model knows no palette).
    static constexpr int IsErrorRole = Qt::UserRole + 1;

    // What the Status column tells about a row.
    struct Status {
        enum class Kind { None, InHistory, InFolder, Waiting, Running, Saved, Failed, Cancelled };
        Kind State = Kind::None;
        int Percent = -1; // Running: 0..100, -1 while the size is unknown
        QString Detail;   // Saved: the file name; Failed: the reason

        bool operator==(const Status &) const = default;
        QString Text() const;
        bool IsError() const { return State == Kind::Failed; }
        bool MayRetry() const { return State == Kind::Failed || State == Kind::Cancelled; }
    };

    struct Row {
        QString No; // the row's number, followed by "*" until a download of it starts
        QString PartNo;
        QString Description;
        QString Url;
        Status State;
        // What a download of the row is described as (its " Start: " line, the library's site
        // words); empty: the Description column. A parts list's row shows its state there instead.
        QString DownloadAs;

        const QString &DownloadDescription() const { return DownloadAs.isEmpty() ? Description : DownloadAs; }
        bool operator==(const Row &) const = default;
    };

    // The row a parsed result makes: its number with the "*" mark.
    static Row FromSearchRow(const SearchRow &row);

    explicit SearchResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // At the end; returns the new row's number.
    int AppendRow(const SearchRow &row);
    void AppendRows(const QList<SearchRow> &rows);
    void Clear();
    // Replaces every row at once (a parts list shows a row per part name).
    void SetRows(std::vector<Row> rows);
    // Out of range does nothing.
    void SetRow(int row, const Row &values);

    // `row` must be in range.
    const Row &RowAt(int row) const;
    // Out of range does nothing.
    void SetNoText(int row, const QString &text);
    // Drops a trailing "*" from the NO text (a download of the row started); true when one went.
    bool DropStartMark(int row);
    // Out of range does nothing.
    void SetStatus(int row, const Status &status);

private:
    std::vector<Row> m_rows;
};
