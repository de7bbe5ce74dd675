#include "downloaddispatcher.h"

#include "download/downloadburst.h"
#include "download/rowdownloads.h"
#include "history/ui/historycontroller.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QLineEdit>
#include <QPushButton>

DownloadDispatcher::DownloadDispatcher(QPushButton *pButtonDownLoad, const QLineEdit *fEditPath,
                                       SearchSelection &search, HistoryRows &history, RowDownloads &rows,
                                       const DownloadBurst &burst, ActivityReport &report, PageSelector &pages,
                                       QObject *parent)
    : QObject(parent), FEditPath(fEditPath), m_search(search), m_history(history), m_rows(rows), m_burst(burst),
      m_report(report), m_pages(pages)
{
    connect(pButtonDownLoad, &QPushButton::clicked, this, [this] { PButtonDownLoad_Click(); });
}

void DownloadDispatcher::PButtonDownLoad_Click()
{
    const QString folder = FEditPath->text();
    if (!ShellOps::FolderExists(folder)) {
        MsgBoxEx(tr("没有找到路径: ") + folder, MsgBox::Notice);
        return;
    }
    const QList<QPersistentModelIndex> rows = m_search.SelectedSearchRows();
    if (rows.isEmpty()) {
        MsgBoxEx(tr("请先选中你要下载的文件！"), MsgBox::Notice);
        return;
    }
    const bool burstBefore = m_burst.IsActive();
    const bool onlyRow = rows.size() == 1;
    // Each row through the duplicate check; "No" skips that row. The question lets the event
    // loop run: the rows are held by reference and the folder is read afresh for each.
    const QList<RowDownloads::Outcome> outcomes = m_rows.StartRows(
        rows,
        [&](int row) {
            const QPersistentModelIndex done = m_history.FindLink(m_search.LinkOf(row));
            if (!done.isValid())
                return true;
            if (MsgBoxEx(tr("已经下载过！要重新下载吗？"), MsgBox::YesNoQuestion) == MsgBox::Yes)
                return true;
            if (onlyRow) {
                m_pages.SelectPage(Page::History);
                m_history.SelectHistoryRow(done); // the row found before asking, unless it went meanwhile
            }
            return false;
        },
        [this] { return FEditPath->text(); });
    int queued = 0;
    for (const RowDownloads::Outcome &outcome : outcomes) {
        if (outcome.Result == RowDownloads::StartResult::Queued)
            ++queued;
        else if (outcome.Result == RowDownloads::StartResult::NotAPartPage && outcome.Row.isValid())
            m_report.AddReport(QStringLiteral(" Failed: "), m_search.LinkOf(outcome.Row.row()) + QLatin1Char(',')
                                                                + RowDownloads::NotAPartPageReason());
    }
    // One row started as the first of a burst shows the Report, as a single download always did;
    // more rows, or rows added to a running burst, keep the Search page and its Status column.
    if (queued == 1 && onlyRow && !burstBefore)
        m_pages.SelectPage(Page::Report);
}
