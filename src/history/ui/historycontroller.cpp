#include "historycontroller.h"

#include "history/historymodel.h"
#include "rowaction.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/shellopen.h"

#include <QFileInfo>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTreeView>

#include <algorithm>

HistoryController::HistoryController(QTreeView *listHistory, QObject *parent)
    : QObject(parent), ListHistory(listHistory), m_model(new HistoryModel(this)),
      m_batches(this,
                [this](std::vector<PackedRecords> &&batch) {
                    for (PackedRecords &records : batch)
                        m_model->AppendLoaded(std::move(records));
                })
{
    // Time by the moment it names, Size by bytes: as texts they sort wrongly.
    m_model->SetSortByValue(true);
    ListHistory->setModel(m_model);
    ListHistory->installEventFilter(this);
    connect(ListHistory, &QAbstractItemView::doubleClicked, this, [this] { ListHistory_DblClick(); });
    connect(ListHistory->header(), &QHeaderView::sectionClicked, this, &HistoryController::ListHistory_ColumnClick);
}

HistoryController::~HistoryController() = default;

void HistoryController::LoadHistory()
{
    // A history line is rarely shorter than a hundred bytes: room for all of them at once.
    constexpr qint64 shortestLine = 100;
    const qsizetype expected = static_cast<qsizetype>(QFileInfo(DataPaths::HistoryFile()).size() / shortestLine);
    m_model->Reserve(m_model->rowCount() + expected);
    // The reader packs the records and makes their index entries, so the window's thread only
    // takes them over; the index is sorted once, when the whole file is read.
    auto index = std::make_shared<std::vector<TextIndex::Entry>>();
    m_batches.Start(
        [path = DataPaths::HistoryFile(), first = static_cast<quint32>(m_model->rowCount()), expected,
         index](const auto &feed, const auto &cancelled) {
            index->reserve(static_cast<size_t>(expected) * 4);
            quint32 id = first;
            const Outcome<void> read = ReadHistoryFileInBatches(
                path,
                [&](std::vector<HistoryRecord> &&piece) {
                    // A block of a thousand records at a time: one allocation each, and one
                    // batch for the list to take.
                    constexpr size_t perBlock = 1000;
                    for (size_t from = 0; from < piece.size() && !cancelled(); from += perBlock) {
                        std::vector<PackedRecords> packed;
                        packed.emplace_back(piece.data() + from, std::min(perBlock, piece.size() - from));
                        for (size_t i = 0; i < packed.back().size(); ++i)
                            HistoryModel::AddIndexEntries(packed.back()[i], id++, *index);
                        feed(std::move(packed));
                    }
                    piece = {};
                    return !cancelled();
                });
            TextIndex::Sort(*index);
            return read;
        },
        [this, index](const Outcome<void> &read) {
            m_model->AdoptIndex(std::move(*index));
            if (m_model->rowCount() > 0)
                selectRow(m_model->rowCount() - 1); // the file's last record, normally the newest
            emit Loaded();
            if (!read)
                MsgBoxEx(read.reason(), MsgBox::Error);
        });
}

void HistoryController::selectRow(int row) { makeCurrent(m_model->index(row, 0)); }

void HistoryController::makeCurrent(const QModelIndex &index)
{
    if (ListHistory->isVisible()) {
        ListHistory->setCurrentIndex(index);
        ListHistory->scrollTo(index);
        return;
    }
    // On a page not shown, the list would lay out every row at once only to repaint the old and
    // the new current row: with a long history, the longest stall of the start-up. The
    // selection takes the row quietly; the list lays out and scrolls to it once it is shown.
    {
        const QSignalBlocker quiet(ListHistory->selectionModel());
        ListHistory->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                  | QItemSelectionModel::Rows);
    }
    m_scrollOnShow = true;
}

bool HistoryController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListHistory && event->type() == QEvent::Show && m_scrollOnShow) {
        m_scrollOnShow = false;
        // The last row (the newest record, as loaded) needs no search of the laid-out rows for
        // it: a million of them take milliseconds.
        const QModelIndex current = ListHistory->currentIndex();
        if (current.isValid() && current.row() == m_model->rowCount() - 1)
            ListHistory->scrollToBottom();
        else if (current.isValid())
            ListHistory->scrollTo(current);
    }
    return QObject::eventFilter(watched, event);
}

void HistoryController::AppendHistory(const HistoryRecord &record, std::function<void(const Outcome<void> &)> done)
{
    m_writer.Append(DataPaths::HistoryFile(), {record}, std::move(done));
}

void HistoryController::AfterAppends(std::function<void()> then)
{
    m_writer.Append(DataPaths::HistoryFile(), {}, [then = std::move(then)](const Outcome<void> &) { then(); });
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
        makeCurrent(row);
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
        if (MsgBoxEx(tr("文件没有找到！删除记录么？") + QStringLiteral("\r\n") + path, MsgBox::YesNoQuestion)
            != MsgBox::Yes)
            return;
        ForgetHistoryRow(asked); // nothing when the row went meanwhile
    });
}

void HistoryController::ForgetHistoryRow(const QPersistentModelIndex &row)
{
    if (!row.isValid())
        return;
    const HistoryRecord forgotten = m_model->Record(row.row());
    m_model->RemoveRow(row.row());
    // The file as it is now loses this record only: records another copy appended stay.
    if (const Outcome<void> forgot = ForgetHistoryRecords(DataPaths::HistoryFile(), {forgotten}); !forgot)
        MsgBoxEx(forgot.reason(), MsgBox::Error);
    else
        emit Forgotten();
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
    const Qt::SortOrder order = m_sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_model->Sort(m_sortKey, order);
    // The arrow shows once the user sorts; until then the header is as drawn.
    ListHistory->header()->setSortIndicator(m_sortKey, order);
    ListHistory->header()->setSortIndicatorShown(true);
}
