#include "historycontroller.h"

#include "rowaction.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"
#include "textsortitem.h"

#include <QTreeWidget>
#include <QtConcurrent>

namespace {
QTreeWidgetItem *historyItem(const HistoryRecord &r)
{
    return new TextSortItem(QStringList{r.Time, r.Name, r.Size, r.Path, r.Url});
}

std::vector<HistoryRecord> shownRecords(const QTreeWidget *list)
{
    std::vector<HistoryRecord> records;
    records.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        records.push_back({row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)});
    }
    return records;
}
} // namespace

HistoryController::HistoryController(QTreeWidget *listHistory, QObject *parent)
    : QObject(parent), ListHistory(listHistory),
      m_batches(this, [this](const std::vector<HistoryRecord> &records, size_t from, size_t to) {
          QList<QTreeWidgetItem *> rows;
          rows.reserve(static_cast<qsizetype>(to - from));
          for (size_t i = from; i < to; ++i)
              rows.append(historyItem(records[i]));
          ListHistory->addTopLevelItems(rows);
      })
{
}

HistoryController::~HistoryController() = default;

void HistoryController::LoadHistory()
{
    auto error = std::make_shared<QString>();
    QFuture<std::vector<HistoryRecord>> read = QtConcurrent::run([path = DataPaths::HistoryFile(), error] {
        std::vector<HistoryRecord> records;
        if (!ReadHistoryFile(path, &records, error.get()))
            records.clear();
        return records;
    });
    m_batches.Start(read, [this, error] {
        selectLast();
        emit Loaded();
        if (!error->isEmpty())
            MsgBoxEx(*error, MsgBox::Error);
    });
}

void HistoryController::selectLast()
{
    if (ListHistory->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *last = ListHistory->topLevelItem(ListHistory->topLevelItemCount() - 1);
    ListHistory->setCurrentItem(last);
    ListHistory->scrollToItem(last);
}

bool HistoryController::AppendHistory(const HistoryRecord &record, QString *error)
{
    return AppendHistoryRecord(DataPaths::HistoryFile(), record, error);
}

void HistoryController::AddHistoryRow(const HistoryRecord &record)
{
    m_batches.Finish(); // the new row goes after every loaded record
    // All cells at once; a sorted list keeps the new row at its end until the next sort.
    QTreeWidgetItem *row = historyItem(record);
    ListHistory->addTopLevelItem(row);
    ListHistory->setCurrentItem(row);
    ListHistory->scrollToItem(row);
}

QPersistentModelIndex HistoryController::FindLink(const QString &link)
{
    m_batches.Finish();
    // Whole text, case-sensitive: a link is only the same link when it is the same text.
    for (int i = 0; i < ListHistory->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListHistory->topLevelItem(i);
        for (int column = 1; column < ListHistory->columnCount(); ++column)
            if (row->text(column) == link)
                return QPersistentModelIndex(ListHistory->indexFromItem(row));
    }
    return {};
}

void HistoryController::SelectHistoryRow(const QPersistentModelIndex &row)
{
    if (row.isValid())
        ListHistory->setCurrentIndex(row);
}

void HistoryController::ListHistory_DblClick()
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
        if (MsgBoxEx(QStringLiteral("文件没有找到！删除记录么？") + QStringLiteral("\r\n") + path, MsgBox::YesNoQuestion)
            != MsgBox::Yes)
            return;
        if (!asked.isValid())
            return; // the row went meanwhile: nothing left to forget
        m_batches.Finish(); // the rewrite writes the whole history
        delete ListHistory->itemFromIndex(asked);
        QString error;
        if (!WriteHistoryFile(DataPaths::HistoryFile(), shownRecords(ListHistory), &error))
            MsgBoxEx(error, MsgBox::Error);
    });
}

void HistoryController::ListHistory_ColumnClick(int column)
{
    m_batches.Finish(); // a sort orders every record
    if (column == m_sortKey) {
        m_sortOrder = 1 - m_sortOrder;
    } else {
        m_sortKey = column;
        m_sortOrder = 0;
    }
    ListHistory->sortItems(m_sortKey, m_sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}
