#pragma once
#include "history/historyfile.h"
#include "history/historywriter.h"
#include "history/packedrecord.h"
#include "history/rowbatches.h"
#include "historyrows.h"

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

class HistoryModel;
class QTreeView;

// The History page: loading History.log, opening or forgetting a row, sorting by a column.
class HistoryController : public QObject, public HistoryRows {
    Q_OBJECT
public:
    explicit HistoryController(QTreeView *listHistory, QObject *parent = nullptr);
    ~HistoryController() override;

    // Reads History.log on a worker thread; rows go in slices, the last one selected.
    void LoadHistory();
    bool Loading() const { return m_batches.Running(); }
    void ListHistory_DblClick();
    void ListHistory_ColumnClick(int column);
    // Removes the row and its record in History.log (the record as the file holds it now).
    void ForgetHistoryRow(const QPersistentModelIndex &row);

    QPersistentModelIndex FindLink(const QString &link) override;
    void SelectHistoryRow(const QPersistentModelIndex &row) override;
    void AddHistoryRow(const HistoryRecord &record) override;
    void AppendHistory(const HistoryRecord &record, std::function<void(const Outcome<void> &)> done) override;
    // Runs `then` after the answers to every append made so far.
    void AfterAppends(std::function<void()> then);

    HistoryModel &Model() const { return *m_model; }
    int SortKey() const { return m_sortKey; }
    int SortOrder() const { return m_sortOrder; }

signals:
    void Loaded();
    // A record left History.log (the user forgot it).
    void Forgotten();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectRow(int row);
    void makeCurrent(const QModelIndex &index);

    QTreeView *ListHistory;
    HistoryModel *m_model;
    RowBatches<PackedRecords> m_batches;
    HistoryWriter m_writer;
    int m_sortKey = 0;   // sort column
    int m_sortOrder = 0; // 0 ascending, 1 descending
    bool m_scrollOnShow = false; // a row became current while the list was hidden
};
