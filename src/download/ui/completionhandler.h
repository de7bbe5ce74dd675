#pragma once
#include "history/historyfile.h"

#include <QObject>

class ActivityReport;
class DownloadedRows;
class DownloadPool;
class HistoryRows;
class PageSelector;
class QCheckBox;

#include <functional>

// What the window does with each state a download task reports.
class CompletionHandler : public QObject {
    Q_OBJECT
public:
    CompletionHandler(DownloadPool &pool, const QCheckBox *chkAutoOpen, DownloadedRows &files,
                      HistoryRows &history, ActivityReport &report, PageSelector &pages, QObject *parent = nullptr);

    void MyDownLoad_StateChanged(int index, int state);

    // Whether a completion may bring the DownLoad page forward (while a burst runs, it may not);
    // always when not set.
    std::function<bool()> MaySwitchPage;

signals:
    // A saved datasheet has been handled: recorded, reported, listed.
    void Completed(const HistoryRecord &record);

private:
    // A saved datasheet joins the collection, in this order: the History.log record (off the
    // window's thread), then the report, DownLoad row, history row, the optional open, the
    // DownLoad page, and a box when the record could not be written.
    void fileSaved(const QString &name, const QString &path, const QString &pageUrl, bool locked);

    DownloadPool &m_pool;
    const QCheckBox *ChkAutoOpen;
    DownloadedRows &m_files;
    HistoryRows &m_history;
    ActivityReport &m_report;
    PageSelector &m_pages;
};
