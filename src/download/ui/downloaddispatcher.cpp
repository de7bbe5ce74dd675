/*
 * A press of the download button passes a row of checks and is then offered to the pool's tasks
 * one by one until one accepts. The folder is checked first, then the selection, then whether the
 * history already holds the link; each check can end the attempt with a message or a page change.
 * The report line and the started mark come only after a task has taken the job, so a refused
 * attempt leaves both untouched.
 */
#include "downloaddispatcher.h"

#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "history/ui/historycontroller.h"
#include "services/shellops.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QLineEdit>
#include <QPushButton>

DownloadDispatcher::DownloadDispatcher(QPushButton *pButtonDownLoad, const QLineEdit *fEditPath,
                                       SearchSelection &search, HistoryRows &history, DownloadPool &pool,
                                       ActivityReport &report, PageSelector &pages, QObject *parent)
    : QObject(parent), FEditPath(fEditPath), m_search(search), m_history(history), m_pool(pool),
      m_report(report), m_pages(pages)
{
    connect(pButtonDownLoad, &QPushButton::clicked, this, [this] { PButtonDownLoad_Click(); });
}

void DownloadDispatcher::PButtonDownLoad_Click()
{
    // This copy serves only the check and its message; the loop below reads the edit again.
    const QString folder = FEditPath->text();
    if (!ShellOps::FolderExists(folder)) {
        MsgBoxEx(tr("没有找到路径: ") + folder, MsgBox::Notice);
        return;
    }
    std::optional<SearchSelection::Row> row = m_search.SelectedSearchRow();
    if (!row) {
        MsgBoxEx(tr("请先选中你要下载的文件！"), MsgBox::Notice);
        return;
    }
    if (const QPersistentModelIndex done = m_history.FindLink(row->Link); done.isValid()) {
        if (MsgBoxEx(tr("已经下载过！要重新下载吗？"), MsgBox::YesNoQuestion) == MsgBox::No) {
            m_pages.SelectPage(Page::History);
            m_history.SelectHistoryRow(done); // the row found before asking, unless it went meanwhile
            return;
        }
    }
    // The question may have let a new search replace the rows: read the selection afresh,
    // and the folder with it, for each task offered the job.
    for (int i = 0; i < DownloadPool::TaskCount; ++i) {
        row = m_search.SelectedSearchRow();
        if (!row) {
            MsgBoxEx(tr("请先选中你要下载的文件！"), MsgBox::Notice);
            return;
        }
        MyDownLoad *task = m_pool.Task(i);
        // False means this task did not take the job. If tasks 0 and 1 refuse and task 2 accepts,
        // the method returns at i = 2 and later tasks are not asked.
        if (!task->DownLoad(row->Link, FEditPath->text()))
            continue;
        m_report.AddReport(QStringLiteral(" Start: "), task->FileName() + QLatin1Char(',') + row->Description);
        m_search.MarkSelectedStarted();
        m_pages.SelectPage(Page::Report);
        return;
    }
    // Reached only when every task has refused. The number is written out in the text, so a change
    // of DownloadPool::TaskCount has to be repeated here.
    MsgBoxEx(tr("已经有10个下载任务了，请稍后下载！"), MsgBox::Notice);
}
