#pragma once
#include <QList>
#include <QPersistentModelIndex>
#include <QString>

// What the dispatcher reads of the search list: the selected rows.
class SearchSelection {
public:
    // The selected rows in list order (of the search results model).
    virtual QList<QPersistentModelIndex> SelectedSearchRows() const = 0;
    // The part page address of a row (column URL).
    virtual QString LinkOf(int row) const = 0;
    // Selects a row (keeping the others selected) and brings its Status cell into view.
    virtual void ShowSearchRow(int row) = 0;

protected:
    ~SearchSelection() = default;
};
