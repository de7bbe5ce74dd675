#pragma once
#include "downloadpool.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <functional>

class DownloadBurst;
class SearchResultsModel;

// Ties the search list's rows to queued downloads: starts rows on the pool, keeps each row's
// Status cell in step with its job, cancels and retries rows. Rows of an earlier search lose
// their jobs' news, but a job still running shows again on a later row with the same link.
class RowDownloads : public QObject {
    Q_OBJECT
public:
    RowDownloads(DownloadPool &pool, SearchResultsModel &model, DownloadBurst &burst, QObject *parent = nullptr);

    enum class StartResult { Queued, AlreadyActive, NotAPartPage, Gone };
    // The reason shown for a link that names no file (no "." in its last segment): the task's own.
    static QString NotAPartPageReason();

    // Queues the row's link into `folder`: the row shows "Waiting" and loses its "*". A link
    // already waiting or running is left as it is; one that is not a part page fails at once.
    StartResult StartRow(int row, const QString &folder);

    // Starts `rows` one after the other in the order given. Before each, `mayStart(row)` is asked
    // (it may show a question and so run the event loop: rows are held as persistent indexes and
    // a row gone meanwhile is skipped); `folder()` is read afresh for each row.
    struct Outcome {
        QPersistentModelIndex Row;
        StartResult Result = StartResult::Gone;
        bool Skipped = false; // mayStart said no
    };
    QList<Outcome> StartRows(const QList<QPersistentModelIndex> &rows, const std::function<bool(int row)> &mayStart,
                             const std::function<QString()> &folder);

    // Queues a link that need not be listed (the history's "download again"); a row of the current
    // search with that link shows the job. The same results as StartRow.
    StartResult StartLink(const QString &link, const QString &description, const QString &folder);

    // Cancels the row's waiting or running job; false when it has none (or it has just saved).
    bool CancelRow(int row);
    bool MayCancel(int row) const;
    bool MayRetry(int row) const;

    // After a search: rows whose link the history holds show "In history", rows whose derived
    // file name exists in `folder` "In folder". Rows with a download of their own keep its state.
    void MarkKnownRows(int first, int last, const std::function<bool(const QString &link)> &inHistory,
                       const QString &folder);

    // The live (waiting or running) job of the row, or 0.
    DownloadJobId JobOfRow(int row) const;

signals:
    // A queued job went to a task; `description` is the row's, as it was when queued.
    void JobStarted(const QString &fileName, const QString &description);
    // A queued job ended; `started` is false for a job no task ever took.
    void JobEnded(const DownloadJobResult &result, bool started);

private:
    struct Job {
        QString Url;
        QString Description;
        int Row = -1; // -1: its row went with an earlier search
        bool Started = false;
    };
    void jobStarted(const DownloadJobStart &start);
    void jobFinished(const DownloadJobResult &result);
    void showProgress();
    void rowsAdded(int first, int last);
    void rowsReset();
    StartResult queue(const QString &link, const QString &description, int row, const QString &folder);

    DownloadPool &m_pool;
    SearchResultsModel &m_model;
    DownloadBurst &m_burst;
    QHash<DownloadJobId, Job> m_jobs;          // waiting and running
    QHash<QString, DownloadJobId> m_jobOfLink; // the same, by link
    QHash<int, DownloadJobId> m_jobOfRow;      // the same, by row of the current search
    QSet<DownloadJobId> m_running;
};
