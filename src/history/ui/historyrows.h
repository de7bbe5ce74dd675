#pragma once
#include "history/historyfile.h"
#include "services/outcome.h"

#include <QPersistentModelIndex>
#include <QString>

#include <functional>

// What the download side needs of the history: the duplicate check, showing a found row,
// and adding a completed download.
class HistoryRows {
public:
    // The first row holding `link` in one of its columns after Time (whole text, case-sensitive);
    // invalid when none. Sees the whole history, also while it is still loading.
    virtual QPersistentModelIndex FindLink(const QString &link) = 0;
    // Selects a row found before (nothing when it went meanwhile).
    virtual void SelectHistoryRow(const QPersistentModelIndex &row) = 0;
    // Adds a row at the end (also while sorted, also after rows still loading) and selects it.
    virtual void AddHistoryRow(const HistoryRecord &record) = 0;
    // Appends the record to History.log off this thread; `done` runs on it, in the order of the
    // calls, once the record is in the file or with the reason it is not.
    virtual void AppendHistory(const HistoryRecord &record, std::function<void(const Outcome<void> &)> done) = 0;

protected:
    ~HistoryRows() = default;
};
