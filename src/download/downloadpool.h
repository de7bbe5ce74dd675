#pragma once
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QHash>

#include <array>
#include <deque>
#include <memory>

class MyDownLoad;
class QTimer;

// Combined progress of the running tasks, as a value: the indicator only draws it.
struct DownloadTotals {
    int Active = 0;           // tasks with a download in flight
    qint64 Received = 0;      // bytes, all active tasks
    qint64 Total = 0;         // bytes, tasks whose size is known
    bool AllSizesKnown = true;
    QStringList Lines;        // one line a running file for the tool tip
    int Waiting = 0;          // queued jobs not yet started
};

// A queued download's id; never 0 (0 is "not queued").
using DownloadJobId = quint64;

// A queued download taken by a task, as JobStarted tells it: its first request is on its way.
struct DownloadJobStart {
    DownloadJobId Id = 0;
    int Task = -1;    // 0..TaskCount-1
    QString PageUrl;
    QString FileName; // the name derived from the link (the saved file's, unless that is taken)
};
Q_DECLARE_METATYPE(DownloadJobStart)

// How a queued download ended, as JobFinished tells it.
struct DownloadJobResult {
    enum class Outcome { Saved, Failed, Cancelled };
    DownloadJobId Id = 0;
    Outcome State = Outcome::Failed;
    QString PageUrl;
    QString FileName;      // the saved name (Saved), otherwise the name derived from the link (empty: none)
    QString FilePath;      // the saved file (Saved), otherwise the path it would have had
    QString FileSize;      // the size text of the part page; "0" when it was never read
    QString FailureReason; // Failed: the task's reason; Cancelled: "cancelled"; Saved: empty
    bool Locked = false;   // Saved: a PDF that needs a password, kept as it came
    bool Started = false;  // a task took it (false: refused at the start, or cancelled while waiting)
};
Q_DECLARE_METATYPE(DownloadJobResult)

// Owns the ten download tasks (indices 0..9). A download is a job: it waits in order until a
// task is free; ten run at once, any number wait. Its events carry their values and are sent at
// once, in the order the task sends them: JobStarted, JobPartPageRead, then JobFinished.
class DownloadPool : public QObject {
    Q_OBJECT
public:
    static constexpr int TaskCount = 10;

    explicit DownloadPool(QObject *parent = nullptr);
    ~DownloadPool() override;

    // Queues a download of `pageUrl` into `saveFolder` and returns its id; 0 when that page link
    // is already waiting or running, and nothing is queued then (this is the one place that rule
    // is kept; see LinkBusy). The job
    // never starts inside this call: JobStarted follows from the event loop, so the caller has
    // the id first. A link no task can start (no "." in its last segment, not http) ends with
    // JobFinished(Failed) the same way.
    DownloadJobId Enqueue(const QString &pageUrl, const QString &saveFolder);
    // The same for a PDF's own address (MyDownLoad::DownLoadFile), saved under a name made from
    // `name`; `fileUrl` is the job's page link in JobFinished.
    DownloadJobId EnqueueFile(const QString &fileUrl, const QString &saveFolder, const QString &name);

    // Cancels a waiting or running job: true when it was one. Its task is idle before this
    // returns (the next waiting job starts from the event loop), JobFinished(Cancelled) is sent
    // before this returns too, and its part file is removed by the task's transfer thread right
    // after (a matter of milliseconds; at once when the pool is destroyed).
    // A job that is saving its file is either saved whole (JobFinished(Saved) comes, Cancel
    // returns false) or leaves nothing; never a partly rewritten file under its final name.
    bool Cancel(DownloadJobId id);

    // A job of this link waits or runs: Enqueue would refuse it.
    bool LinkBusy(const QString &pageUrl) const;

    int WaitingCount() const;          // jobs queued and not yet started
    int RunningJobCount() const;       // jobs on a task now
    // The task a running job is on, or -1 (waiting, finished, unknown).
    int TaskOfJob(DownloadJobId id) const;

    MyDownLoad *Task(int index) const;
    int ActiveCount() const;
    DownloadTotals Totals() const;

signals:
    // The totals changed; sent at most ten times a second for progress, at once for a state
    // change or a change of the queue.
    void TotalsChanged();
    // A queued job went to a task (its first request is on its way).
    void JobStarted(const DownloadJobStart &start);
    // Its part page was read: the file's name and the size the page states. Sent while the task
    // has not yet gone on to the PDF host page.
    void JobPartPageRead(DownloadJobId id, const QString &fileName, const QString &fileSize);
    // A queued job ended: saved, failed or cancelled. The pool has let go of it (it counts as
    // neither running nor waiting), and the next waiting job starts only from the event loop.
    void JobFinished(const DownloadJobResult &result);

private:
    struct Waiting {
        DownloadJobId Id;
        QString PageUrl;
        QString Folder;
        QString FileName; // a PDF's own address: the name to save it under; empty for a part page
    };
    void scheduleDispatch();
    void dispatch();
    void taskState(int index, int state);
    void finishJob(const DownloadJobResult &result);
    static DownloadJobResult notStarted(const Waiting &job, DownloadJobResult::Outcome outcome, const QString &reason);
    DownloadJobId enqueue(Waiting job);

    std::array<std::unique_ptr<MyDownLoad>, TaskCount> m_tasks;
    std::array<DownloadJobId, TaskCount> m_jobOnTask{}; // 0: idle
    std::deque<Waiting> m_waiting;
    QHash<QString, DownloadJobId> m_linkJobs; // links of waiting and running jobs
    DownloadJobId m_nextId = 1;
    bool m_dispatchQueued = false;
    QTimer *m_refresh = nullptr;
};
