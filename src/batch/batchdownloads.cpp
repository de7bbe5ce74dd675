/*
 * Feeds the jobs of a batch into a DownloadPool and reports their start and end under ids of its
 * own. Jobs wait in m_waiting until offerWaiting gives them to a free task and notes the task's
 * job in m_running. When that task ends, taskChanged reports the job and offers the next. The pool
 * is either shared or owned, which decides how far CancelAll reaches.
 */
#include "batchdownloads.h"

#include "download/downloadpool.h"
#include "download/filenames.h"
#include "download/mydownload.h"

#include <QFileInfo>

PoolDownloads::PoolDownloads(DownloadPool *shared, QObject *parent) : BatchDownloads(parent), m_pool(shared)
{
    attach();
}

PoolDownloads::PoolDownloads(std::unique_ptr<DownloadPool> owned, QObject *parent)
    : BatchDownloads(parent), m_owned(std::move(owned)), m_pool(m_owned.get())
{
    attach();
}

PoolDownloads::~PoolDownloads() = default;

void PoolDownloads::attach()
{
    connect(m_pool, &DownloadPool::TaskStateChanged, this, &PoolDownloads::taskChanged);
}

int PoolDownloads::Enqueue(const QString &pageUrl, const QString &folder)
{
    const int id = m_nextId++;
    // After a cancel a job still gets an id, and its end is told later from the event loop.
    if (m_cancelled) {
        QMetaObject::invokeMethod(this, [this, id] { emit JobFinished(id, {DownloadEnd::Cancelled}); },
                                  Qt::QueuedConnection);
        return id;
    }
    m_waiting.append({id, pageUrl, folder});
    // From the event loop, so that the caller knows the id before anything is told about it.
    if (!m_offerPending) {
        // Ten calls in a row queue one offer, not ten.
        m_offerPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_offerPending = false;
            offerWaiting();
        }, Qt::QueuedConnection);
    }
    return id;
}

void PoolDownloads::offerWaiting()
{
    // m_pool is null once an owned pool has been cancelled.
    while (!m_waiting.isEmpty() && m_pool && m_pool->ActiveCount() < DownloadPool::TaskCount) {
        const Job job = m_waiting.takeFirst();
        const int task = m_pool->Offer(job.PageUrl, job.Folder);
        if (task != DownloadPool::AllBusy) {
            m_running.insert(task, job.Id);
            emit JobStarted(job.Id);
            continue;
        }
        // A task was free, so the job itself cannot start.
        DownloadOutcome outcome;
        outcome.Reason = FileNames::DerivedPdfName(job.PageUrl) ? QStringLiteral("bad page address")
                                                                 : QStringLiteral("no file name in the page address");
        emit JobFinished(job.Id, outcome);
    }
}

void PoolDownloads::taskChanged(int task, int state)
{
    if (state != MyDownLoad::FileSaved && state != MyDownLoad::Failed)
        return;
    // A shared pool also runs tasks started by others. Those are not in m_running and are not
    // reported, but their end frees a task all the same.
    if (const auto it = m_running.constFind(task); it != m_running.cend()) {
        const int id = *it;
        // Removed before the signal goes out, so a CancelAll called by a receiver does not report
        // this job twice.
        m_running.erase(it);
        const MyDownLoad *t = m_pool->Task(task);
        DownloadOutcome outcome;
        if (state == MyDownLoad::FileSaved) {
            outcome.End = DownloadEnd::Saved;
            outcome.FileName = t->FileName();
            outcome.FilePath = t->FilePath();
            outcome.Size = QFileInfo(t->FilePath()).size();
        } else {
            outcome.Reason = t->FailureReason();
        }
        emit JobFinished(id, outcome);
    }
    // The task is idle by now: the next job may have it.
    offerWaiting();
}

void PoolDownloads::CancelAll()
{
    m_cancelled = true;
    QList<int> ids;
    for (const Job &job : std::as_const(m_waiting))
        ids << job.Id;
    m_waiting.clear();
    // In a shared pool the running tasks go on and end through taskChanged as usual.
    if (m_owned) {
        // The tasks abort their transfers and remove their part files as they go.
        for (int id : std::as_const(m_running))
            ids << id;
        m_running.clear();
        // Cleared before the pool is destroyed, so a state change on the way finds neither a
        // running job nor a pool to offer to.
        m_pool = nullptr;
        m_owned.reset();
    }
    // Told last, from a local list, when the members are already settled.
    for (int id : std::as_const(ids))
        emit JobFinished(id, {DownloadEnd::Cancelled});
}
