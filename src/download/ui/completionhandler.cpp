#include "completionhandler.h"

#include "download/downloadpool.h"
#include "download/mydownload.h"
#include "history/ui/downloadedrows.h"
#include "history/ui/historyrows.h"
#include "services/filewrite.h"
#include "services/formatsize.h"
#include "services/timetext.h"
#include "services/ui/msgboxex.h"
#include "services/ui/windowparts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

CompletionHandler::CompletionHandler(DownloadPool &pool, const QCheckBox *chkAutoOpen, DownloadedRows &files,
                                     HistoryRows &history, ActivityReport &report, PageSelector &pages,
                                     QObject *parent)
    : QObject(parent), m_pool(pool), ChkAutoOpen(chkAutoOpen), m_files(files), m_history(history),
      m_report(report), m_pages(pages)
{
    // Directly: the task goes on to its next step once the handler returns.
    connect(&m_pool, &DownloadPool::TaskStateChanged, this, &CompletionHandler::MyDownLoad_StateChanged);
}

void CompletionHandler::MyDownLoad_StateChanged(int index, int state)
{
    const MyDownLoad *task = m_pool.Task(index);
    if (!task)
        return;
    switch (state) {
    case MyDownLoad::PagePartRead:
        // No yielding here: the task moves on to its next step once this returns.
        m_report.AddReport(ReportLines::About(task->FileName(), task->FileSize()));
        break;
    case MyDownLoad::FileSaved:
        fileSaved(task->FileName(), task->FilePath(), task->PageUrl(), task->Locked());
        break;
    case MyDownLoad::Failed:
        // Users who started a download must learn that it failed; nothing else changes.
        m_report.AddReport(ReportLines::Failed(task->FileName(), task->FailureReason()));
        break;
    default:
        break;
    }
}

void CompletionHandler::fileSaved(const QString &name, const QString &path, const QString &pageUrl, bool locked)
{
    const QFileInfo saved(path);
    if (!saved.isFile()) {
        MsgBoxEx(FileNotFoundText(path), MsgBox::Error);
        return;
    }
    const QString size = FormatFileSize(saved.size());
    const HistoryRecord record{TimeText::GeneralDate(QDateTime::currentDateTime()), name, size, path, pageUrl};
    // Decided now: by the time the record is in the file, other downloads may have started.
    const bool maySwitch = !MaySwitchPage || MaySwitchPage();
    // The record goes into History.log first: once the Report says "Save As", a crash can no
    // longer lose it.
    m_history.AppendHistory(record, [alive = QPointer<CompletionHandler>(this), this, record, maySwitch,
                                     locked](const Outcome<void> &appended) {
        if (!alive)
            return;
        m_report.AddReport(ReportLines::SaveAs(record.Name, record.Size, locked ? MyDownLoad::LockedNote() : QString()));
        m_files.AddDownLoadRow(record.Name, record.Size, record.Path);
        m_history.AddHistoryRow(record);
        if (ChkAutoOpen->checkState() == Qt::Checked)
            m_files.OpenDownLoadRow();
        if (maySwitch)
            m_pages.SelectPage(Page::DownLoad);
        emit Completed(record);
        if (!appended)
            MsgBoxEx(appended.reason(), MsgBox::Error);
    });
}
