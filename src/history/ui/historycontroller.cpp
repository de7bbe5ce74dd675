#include "historycontroller.h"

#include "history/historymodel.h"
#include "rowaction.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"

#include <QHeaderView>
#include <QTreeView>
#include <QtConcurrent>

HistoryController::HistoryController(QTreeView *listHistory, QObject *parent)
    : QObject(parent), ListHistory(listHistory), m_model(new HistoryModel(this)),
      m_batches(this, [this](const std::vector<HistoryRecord> &records, size_t from, size_t to) {
          m_model->AppendBatch(std::vector<HistoryRecord>(records.begin() + from, records.begin() + to));
      })
{
    ListHistory->setModel(m_model);
    connect(ListHistory, &QAbstractItemView::doubleClicked, this, [this] { ListHistory_DblClick(); });
    connect(ListHistory->header(), &QHeaderView::sectionClicked, this, &HistoryController::ListHistory_ColumnClick);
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
        if (m_model->rowCount() > 0)
            selectRow(m_model->rowCount() - 1); // the file's last record, normally the newest
        emit Loaded();
        if (!error->isEmpty())
            MsgBoxEx(*error, MsgBox::Error);
    });
}

void HistoryController::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    ListHistory->setCurrentIndex(index);
    ListHistory->scrollTo(index);
}

bool HistoryController::AppendHistory(const HistoryRecord &record, QString *error)
{
    return AppendHistoryRecord(DataPaths::HistoryFile(), record, error);
}

void HistoryController::AddHistoryRow(const HistoryRecord &record)
{
    m_batches.Finish(); // the new row goes after every loaded record
    // A sorted list keeps the new row at its end until the next sort.
    selectRow(m_model->Append(record));
}

QPersistentModelIndex HistoryController::FindLink(const QString &link)
{
    m_batches.Finish();
    const int row = m_model->FindLink(link);
    return row < 0 ? QPersistentModelIndex() : QPersistentModelIndex(m_model->index(row, 0));
}

void HistoryController::SelectHistoryRow(const QPersistentModelIndex &row)
{
    if (row.isValid())
        ListHistory->setCurrentIndex(row);
}

void HistoryController::ListHistory_DblClick()
{
    RunRowAction([this] {
        const QModelIndexList selected = ListHistory->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        // Held by reference: rows may be added and selected, or sorted, while the question is open.
        const QPersistentModelIndex asked(selected.first());
        const QString path = m_model->Text(asked.row(), HistoryModel::ColumnPath);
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
        m_model->RemoveRow(asked.row());
        QString error;
        if (!WriteHistoryFile(DataPaths::HistoryFile(), m_model->Records(), &error))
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
    m_model->Sort(m_sortKey, m_sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}
