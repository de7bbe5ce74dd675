#pragma once
#include "history/historyfile.h"
#include "history/historysortvalue.h"
#include "history/packedrecord.h"
#include "history/textindex.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <vector>

// The history records as the history list shows them: Time, Name, Size, Path, URL. The model
// owns the records (packed: a record costs little more than its characters, not a kilobyte of
// cells) and keeps an index from text to records for the duplicate check. It never re-sorts on its own:
// a record appended after Sort() stays at the end until the next Sort().
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnTime, ColumnName, ColumnSize, ColumnPath, ColumnUrl, ColumnCount };

    explicit HistoryModel(QObject *parent = nullptr);
    ~HistoryModel() override;

    // index() and flags() answer without the base class's calls back into the model: a list
    // view asks both for every row when it lays out a million of them.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The same as Sort(); for views that sort through the model.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // At the end; returns the new row's number.
    int Append(const HistoryRecord &record);
    // At the end, in order, in one insertion (for loading in batches).
    void AppendBatch(const std::vector<HistoryRecord> &records);
    // The same for records packed elsewhere (a loading thread), left out of the index until
    // AdoptIndex() brings their entries: FindLink() does not see them before.
    void AppendLoaded(PackedRecords &&records);
    // The index entries of records given by AppendLoaded(), sorted (TextIndex::Sort).
    void AdoptIndex(std::vector<TextIndex::Entry> &&sorted);
    // Adds the index entries of `record`, which is or will be record number `id` (the model's
    // row count when it is appended, counting from an empty model).
    static void AddIndexEntries(PackedRecord record, quint32 id, std::vector<TextIndex::Entry> &to);
    // Room for `records` records, so that a long load never stops to grow the store and its
    // index (each growth copies everything so far).
    void Reserve(qsizetype records);
    // False when `row` is out of range.
    bool RemoveRow(int row);
    void Clear();

    // `row` must be in range.
    HistoryRecord Record(int row) const;
    QString Text(int row, int column) const;
    // Every record in the order shown (what the history file is rewritten with).
    std::vector<HistoryRecord> Records() const;

    // The first row holding `text` exactly (case-sensitive, whole text) as its Name, Size, Path
    // or URL; -1 when none does.
    int FindLink(const QString &text) const;

    // Stable sort of the rows by one column. By default the texts compare without regard to
    // letter case (so 2011-8-9 comes after 2011-8-17). With sorting by value on, Time sorts by
    // the moment its text names and Size by bytes; texts that name none sort after the others,
    // among themselves as texts (descending: the other way round, equal values keeping their
    // order). Off by default. Persistent indexes follow their rows.
    void Sort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void SetSortByValue(bool on);
    bool SortByValue() const;

private:
    std::vector<quint32> sortedByText(int column, Qt::SortOrder order) const;
    std::vector<quint32> sortedByValue(int column, Qt::SortOrder order) const;

    struct Store;
    std::unique_ptr<Store> d;
};
