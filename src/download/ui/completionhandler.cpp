#include "completionhandler.h"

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
    : QObject(parent), ChkAutoOpen(chkAutoOpen), m_files(files), m_history(history), m_report(report), m_pages(pages)
{
    // Directly: the task goes on to its next step once the handler returns.
    connect(&pool, &DownloadPool::JobPartPageRead, this, [this](DownloadJobId, const QString &name, const QString &size) {
        m_report.AddReport(ReportLines::About(name, size));
    });
    connect(&pool, &DownloadPool::JobFinished, this, &CompletionHandler::jobFinished);
}

void CompletionHandler::jobFinished(const DownloadJobResult &result)
{
    using Outcome = DownloadJobResult::Outcome;
    if (result.State == Outcome::Saved)
        fileSaved(result);
    else if (result.State == Outcome::Failed && result.Started)
        // Users who started a download must learn that it failed; nothing else changes. (One
        // that never started is told by whoever started it.)
        m_report.AddReport(ReportLines::Failed(result.FileName, result.FailureReason));
}

void CompletionHandler::showError(const QString &text)
{
    QMetaObject::invokeMethod(this, [text] { MsgBoxEx(text, MsgBox::Error); }, Qt::QueuedConnection);
}

void CompletionHandler::fileSaved(const DownloadJobResult &result)
{
    const QFileInfo saved(result.FilePath);
    if (!saved.isFile()) {
        showError(FileNotFoundText(result.FilePath));
        return;
    }
    const QString size = FormatFileSize(saved.size());
    const HistoryRecord record{TimeText::GeneralDate(QDateTime::currentDateTime()), result.FileName, size,
                               result.FilePath, result.PageUrl};
    // Decided now: by the time the record is in the file, other downloads may have started.
    const bool maySwitch = !MaySwitchPage || MaySwitchPage();
    // The record goes into History.log first: once the Report says "Save As", a crash can no
    // longer lose it.
    m_history.AppendHistory(record, [alive = QPointer<CompletionHandler>(this), this, record, maySwitch,
                                     locked = result.Locked](const Outcome<void> &appended) {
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
            showError(appended.reason());
    });
    if (IndexFile)
        IndexFile(record.Path, record.Url);
}
