#pragma once
#include "download/downloadpool.h"
#include "history/historyfile.h"

#include <QObject>

class ActivityReport;
class DownloadedRows;
class HistoryRows;
class PageSelector;
class QCheckBox;

#include <functional>

// What the window does with each download job's news: the one place a saved file goes on from
// (the Report line, both lists, the History record, the library).
class CompletionHandler : public QObject {
    Q_OBJECT
public:
    CompletionHandler(DownloadPool &pool, const QCheckBox *chkAutoOpen, DownloadedRows &files,
                      HistoryRows &history, ActivityReport &report, PageSelector &pages, QObject *parent = nullptr);

    // Whether a completion may bring the DownLoad page forward (while a burst runs, it may not);
    // always when not set. Asked when the job has ended.
    std::function<bool()> MaySwitchPage;
    // Hands a saved file (and the part page it came from) to the library's index; nothing when
    // not set.
    std::function<void(const QString &path, const QString &pageUrl)> IndexFile;

signals:
    // A saved datasheet has been handled: recorded, reported, listed.
    void Completed(const HistoryRecord &record);

private:
    void jobFinished(const DownloadJobResult &result);
    // A saved datasheet joins the collection, in this order: the History.log record (off the
    // window's thread), the library, then the report, DownLoad row, history row, the optional
    // open, the DownLoad page, and a box when the record could not be written.
    void fileSaved(const DownloadJobResult &result);
    // After the pool's own handling of the event has returned: a box runs the event loop.
    void showError(const QString &text);

    const QCheckBox *ChkAutoOpen;
    DownloadedRows &m_files;
    HistoryRows &m_history;
    ActivityReport &m_report;
    PageSelector &m_pages;
};
