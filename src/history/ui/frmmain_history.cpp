/*
 * Keeps the history list and its file: reads the file into rows, appends records, opens a row's
 * file or forgets the row, and sorts by a clicked column. Writing and showing are separate steps:
 * AppendHistory touches only the file, AddHistoryRow only the list. The cells follow the order
 * Time, Name, Size, Path, Url, and the double-click relies on it to turn a row back into a record.
 */
#include "history/historyfile.h"
#include "rowaction.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "shell/ui/frmmain.h"
#include "textsortitem.h"

#include <QTreeWidget>

namespace {
QTreeWidgetItem *historyItem(const HistoryRecord &r)
{
    return new TextSortItem(QStringList{r.Time, r.Name, r.Size, r.Path, r.Url});
}
} // namespace

// Rows go in after whatever the list already holds; nothing is cleared first. A read error is
// shown and adds no rows.
void frmMain::LoadHistory()
{
    std::vector<HistoryRecord> records;
    QString error;
    if (!ReadHistoryFile(DataPaths::HistoryFile(), &records, &error)) {
        MsgBoxEx(error, 16);
        return;
    }
    if (records.empty())
        return;
    QList<QTreeWidgetItem *> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const HistoryRecord &record : records)
        rows.append(historyItem(record));
    ListHistory->setUpdatesEnabled(false);
    ListHistory->addTopLevelItems(rows);
    // last() needs at least one row, which the early return for no records ensures.
    ListHistory->setCurrentItem(rows.last());
    ListHistory->scrollToItem(rows.last());
    ListHistory->setUpdatesEnabled(true);
}

bool frmMain::AppendHistory(const QString &time, const QString &name, const QString &size, const QString &path,
                            const QString &url, QString *error)
{
    return AppendHistoryRecord(DataPaths::HistoryFile(), {time, name, size, path, url}, error);
}

QTreeWidgetItem *frmMain::AddHistoryRow(const QString &time, const QString &name, const QString &size,
                                        const QString &path, const QString &url)
{
    // All cells at once; a sorted list keeps the new row at its end until the next sort.
    QTreeWidgetItem *row = historyItem({time, name, size, path, url});
    ListHistory->addTopLevelItem(row);
    ListHistory->setCurrentItem(row);
    ListHistory->scrollToItem(row);
    return row;
}

void frmMain::ListHistory_DblClick()
{
    RunRowAction([this] {
        const QList<QTreeWidgetItem *> selected = ListHistory->selectedItems();
        if (selected.isEmpty())
            return;
        // Held by reference: rows may be added and selected while the question is open.
        const QPersistentModelIndex asked(ListHistory->indexFromItem(selected.first()));
        const QString path = selected.first()->text(3);
        if (ShellOps::FileExists(path)) {
            ShellOpen(path);
            return;
        }
        if (MsgBoxEx(QStringLiteral("文件没有找到！删除记录么？") + QStringLiteral("\r\n") + path, 36) != MsgBox::Yes)
            return;
        if (!asked.isValid())
            return; // the row went meanwhile: nothing left to forget
        QTreeWidgetItem *row = ListHistory->itemFromIndex(asked);
        // Copied out before the delete, because the file update below still needs the texts. The
        // row stays gone from the list even if that update reports an error.
        const HistoryRecord forgotten{row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)};
        delete row;
        QString error;
        if (!ForgetHistoryRecords(DataPaths::HistoryFile(), {forgotten}, &error))
            MsgBoxEx(error, 16);
    });
}

void frmMain::ListHistory_ColumnClick(int column)
{
    // With key 0 and order 0, a click on column 2 gives key 2, ascending; a second click there
    // gives 1 - 0 = 1, descending.
    if (column == ListHistorySortKey) {
        ListHistorySortOrder = 1 - ListHistorySortOrder;
    } else {
        ListHistorySortKey = column;
        ListHistorySortOrder = 0;
    }
    ListHistory->sortItems(ListHistorySortKey, ListHistorySortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}
