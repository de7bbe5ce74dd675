#pragma once
#include "download/downloadburst.h"
#include "search/ui/downloadcommand.h"

#include <QObject>
#include <QPersistentModelIndex>

#include <memory>

class ActivityReport;
class DesktopMessage;
class DownloadPool;
class DownloadProgress;
class QAction;
class QLineEdit;
class QMenu;
class QTreeView;
class RowDownloads;
class SearchResultsModel;

// The search list's downloads as the user steers them once started: cancel and retry, the row
// menu and keys, the report lines of queued jobs, the indicator's waiting and failed counts, and
// one message when a burst ends. Starting rows is the dispatcher's.
class QueueController : public QObject {
    Q_OBJECT
public:
    QueueController(QTreeView *listSearch, SearchResultsModel &model, const QLineEdit *fEditPath, DownloadPool &pool,
                    ActivityReport &report, DownloadProgress *progress, QObject *parent = nullptr);
    ~QueueController() override;

    // The dispatcher, which the menu's "Download" and the Enter key run.
    void SetDownloadCommand(DownloadCommand *command) { m_download = command; }

    // The Delete key and the menu: every selected row that waits or runs.
    void CancelSelected();
    // The history's "download again": through the queue, without the duplicate question.
    void DownloadAgain(const QString &link, const QString &description);

    DownloadBurst &Burst() const { return *m_burst; }
    RowDownloads &Rows() const { return *m_rows; }
    // Downloads running or waiting now (the close question counts them).
    int Unfinished() const;

    // The row menu, built for the rows selected now (tests find it by name, "SearchListMenu").
    QMenu *MenuFor(const QModelIndex &clicked);

signals:
    // The indicator has been drawn (shown or hidden) for the queue's latest state.
    void ProgressDrawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<int> selectedRows() const;
    void jobEnded(const DownloadJobResult &result, bool started);
    void burstEnded(const DownloadBurst::Counts &counts);
    void scheduleProgress();
    void showProgress();

    QTreeView *ListSearch;
    SearchResultsModel &m_model;
    const QLineEdit *FEditPath;
    DownloadPool &m_pool;
    ActivityReport &m_report;
    DownloadCommand *m_download = nullptr;
    DownloadProgress *m_progress;
    std::unique_ptr<DownloadBurst> m_burst;
    std::unique_ptr<RowDownloads> m_rows;
    DesktopMessage *m_message;
    bool m_progressQueued = false;
};
