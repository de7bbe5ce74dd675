#pragma once
#include <QStringList>
#include "search/ui/downloadcommand.h"
#include "search/ui/searchselection.h"

#include <QObject>

class ActivityReport;
class DownloadBurst;
class HistoryRows;
class PageSelector;
class QLineEdit;
class QPushButton;
class RowDownloads;

// The DownLoad button: turns the selected search rows, in list order, into queued downloads.
class DownloadDispatcher : public QObject, public DownloadCommand {
    Q_OBJECT
public:
    DownloadDispatcher(QPushButton *pButtonDownLoad, const QLineEdit *fEditPath, SearchSelection &search,
                       HistoryRows &history, RowDownloads &rows, const DownloadBurst &burst, ActivityReport &report,
                       PageSelector &pages, QObject *parent = nullptr);

    void PButtonDownLoad_Click() override;

    // The question for selected rows already downloaded, with their file names.
    static QString DuplicateQuestion(const QStringList &names);

private:
    const QLineEdit *FEditPath;
    SearchSelection &m_search;
    HistoryRows &m_history;
    RowDownloads &m_rows;
    const DownloadBurst &m_burst;
    ActivityReport &m_report;
    PageSelector &m_pages;
};
