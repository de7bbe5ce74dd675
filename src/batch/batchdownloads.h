#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class DownloadPool;

// How one queued download ended.
enum class DownloadEnd { Saved, Failed, Cancelled };

struct DownloadOutcome {
    DownloadEnd End = DownloadEnd::Failed;
    QString FileName; // saved: the name used (maybe with a numbered suffix)
    QString FilePath;
    qint64 Size = 0;  // saved: bytes on disk
    QString Reason;   // failed: in a few words
};

// What a batch needs of the downloads: any number of jobs, run as tasks come free, each told
// once when it ends, and all of them stopped at once.
class BatchDownloads : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Queues a job. Nothing about it is told before control returns to the event loop.
    virtual int Enqueue(const QString &pageUrl, const QString &folder) = 0;
    // Drops the waiting jobs and stops the running ones where it can (no part file is left);
    // each is told as Cancelled.
    virtual void CancelAll() = 0;
    virtual int WaitingCount() const = 0;

signals:
    void JobStarted(int jobId);
    void JobFinished(int jobId, const DownloadOutcome &outcome);
};

// Jobs offered to a DownloadPool's tasks as they come free. The pool may be shared with the
// window's own downloads; only the tasks this queue started are its jobs. With an owned pool,
// CancelAll stops running downloads too (their tasks go, and with them their part files); with
// a shared one, running downloads finish on their own.
class PoolDownloads : public BatchDownloads {
    Q_OBJECT
public:
    explicit PoolDownloads(DownloadPool *shared, QObject *parent = nullptr);
    explicit PoolDownloads(std::unique_ptr<DownloadPool> owned, QObject *parent = nullptr);
    ~PoolDownloads() override;

    int Enqueue(const QString &pageUrl, const QString &folder) override;
    void CancelAll() override;
    int WaitingCount() const override { return int(m_waiting.size()); }
    int RunningCount() const { return int(m_running.size()); }

private:
    struct Job {
        int Id;
        QString PageUrl;
        QString Folder;
    };
    void attach();
    void taskChanged(int task, int state);
    void offerWaiting();

    std::unique_ptr<DownloadPool> m_owned;
    DownloadPool *m_pool;
    QList<Job> m_waiting;
    QHash<int, int> m_running; // task index -> job id
    int m_nextId = 1;
    bool m_cancelled = false;
    bool m_offerPending = false;
};
