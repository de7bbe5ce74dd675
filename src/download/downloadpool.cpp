#include "downloadpool.h"

#include "filenames.h"
#include "mydownload.h"
#include "services/formatsize.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {
DownloadJobResult resultOf(DownloadJobId id, DownloadJobResult::Outcome outcome, const MyDownLoad &task)
{
    DownloadJobResult r;
    r.Id = id;
    r.State = outcome;
    r.PageUrl = task.PageUrl();
    r.FileName = task.FileName();
    r.FilePath = task.FilePath();
    r.FileSize = task.FileSize();
    r.Locked = outcome == DownloadJobResult::Outcome::Saved && task.Locked();
    r.Started = true;
    if (outcome == DownloadJobResult::Outcome::Failed)
        r.FailureReason = task.FailureReason();
    else if (outcome == DownloadJobResult::Outcome::Cancelled)
        r.FailureReason = QStringLiteral("cancelled");
    return r;
}
} // namespace

DownloadPool::DownloadPool(QObject *parent) : QObject(parent), m_refresh(new QTimer(this))
{
    qRegisterMetaType<DownloadJobResult>();
    qRegisterMetaType<DownloadJobStart>();
    // Progress pieces arrive far more often than anyone can read them.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(100);
    connect(m_refresh, &QTimer::timeout, this, &DownloadPool::TotalsChanged);
    for (int i = 0; i < TaskCount; ++i) {
        m_tasks[i] = std::make_unique<MyDownLoad>(QStringLiteral("download %1").arg(i));
        MyDownLoad *task = m_tasks[i].get();
        connect(task, &MyDownLoad::StateChanged, this, [this, i](int state) {
            taskState(i, state);
            emit TotalsChanged(); // a state change is shown at once
        });
        connect(task, &MyDownLoad::ProgressChanged, this, [this] {
            if (!m_refresh->isActive())
                m_refresh->start();
        });
    }
}

DownloadPool::~DownloadPool() = default;

bool DownloadPool::LinkBusy(const QString &pageUrl) const { return m_linkJobs.contains(pageUrl); }

DownloadJobId DownloadPool::Enqueue(const QString &pageUrl, const QString &saveFolder)
{
    return enqueue({0, pageUrl, saveFolder, {}});
}

DownloadJobId DownloadPool::EnqueueFile(const QString &fileUrl, const QString &saveFolder, const QString &name)
{
    return enqueue({0, fileUrl, saveFolder, name.isEmpty() ? QStringLiteral("_") : name});
}

DownloadJobId DownloadPool::enqueue(Waiting job)
{
    if (LinkBusy(job.PageUrl))
        return 0;
    const DownloadJobId id = job.Id = m_nextId++;
    m_linkJobs.insert(job.PageUrl, id);
    m_waiting.push_back(std::move(job));
    emit TotalsChanged();
    scheduleDispatch();
    return id;
}

void DownloadPool::scheduleDispatch()
{
    if (m_dispatchQueued || m_waiting.empty())
        return;
    m_dispatchQueued = true;
    QMetaObject::invokeMethod(this, &DownloadPool::dispatch, Qt::QueuedConnection);
}

// Fills the idle tasks from the front of the queue.
void DownloadPool::dispatch()
{
    m_dispatchQueued = false;
    for (int i = 0; i < TaskCount && !m_waiting.empty(); ++i) {
        MyDownLoad &task = *m_tasks[i];
        if (task.Step() != 0)
            continue;
        const Waiting job = m_waiting.front();
        m_waiting.pop_front();
        const Outcome<void> started = job.FileName.isEmpty() ? task.DownLoad(job.PageUrl, job.Folder)
                                                             : task.DownLoadFile(job.PageUrl, job.Folder, job.FileName);
        if (started) {
            m_jobOnTask[i] = job.Id;
            emit JobStarted({job.Id, i, job.PageUrl, task.FileName()});
        } else {
            finishJob(notStarted(job, DownloadJobResult::Outcome::Failed, started.reason()));
        }
        --i; // the same task may have stayed idle; try it again
    }
    emit TotalsChanged();
}

void DownloadPool::taskState(int index, int state)
{
    const MyDownLoad &task = *m_tasks[index];
    if (state == MyDownLoad::PagePartRead) {
        if (m_jobOnTask[index] != 0)
            emit JobPartPageRead(m_jobOnTask[index], task.FileName(), task.FileSize());
        return;
    }
    if (state != MyDownLoad::FileSaved && state != MyDownLoad::Failed)
        return;
    const DownloadJobId id = std::exchange(m_jobOnTask[index], 0);
    if (id != 0)
        finishJob(resultOf(id, state == MyDownLoad::FileSaved ? DownloadJobResult::Outcome::Saved
                                                               : DownloadJobResult::Outcome::Failed,
                           task));
    scheduleDispatch();
}

void DownloadPool::finishJob(const DownloadJobResult &result)
{
    if (const auto it = m_linkJobs.constFind(result.PageUrl); it != m_linkJobs.cend() && it.value() == result.Id)
        m_linkJobs.erase(it);
    emit JobFinished(result);
}

bool DownloadPool::Cancel(DownloadJobId id)
{
    if (id == 0)
        return false;
    for (int i = 0; i < TaskCount; ++i) {
        if (m_jobOnTask[i] != id)
            continue;
        if (!m_tasks[i]->Cancel())
            return false; // it had just ended: its own event reports it
        m_jobOnTask[i] = 0;
        finishJob(resultOf(id, DownloadJobResult::Outcome::Cancelled, *m_tasks[i]));
        emit TotalsChanged();
        scheduleDispatch();
        return true;
    }
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [id](const Waiting &w) { return w.Id == id; });
    if (it == m_waiting.end())
        return false;
    const DownloadJobResult result = notStarted(*it, DownloadJobResult::Outcome::Cancelled, QStringLiteral("cancelled"));
    m_waiting.erase(it);
    emit TotalsChanged();
    finishJob(result);
    return true;
}

// The result of a job that never ran on a task: what its link and folder give.
DownloadJobResult DownloadPool::notStarted(const Waiting &job, DownloadJobResult::Outcome outcome, const QString &reason)
{
    DownloadJobResult r;
    r.Id = job.Id;
    r.State = outcome;
    r.PageUrl = job.PageUrl;
    r.FileName = FileNames::DerivedPdfName(job.PageUrl).value_or(QString());
    r.FilePath = r.FileName.isEmpty() ? QString() : FileNames::JoinPath(job.Folder, r.FileName);
    r.FileSize = QStringLiteral("0");
    r.FailureReason = reason;
    return r;
}

int DownloadPool::WaitingCount() const { return int(m_waiting.size()); }

int DownloadPool::RunningJobCount() const
{
    return int(std::count_if(m_jobOnTask.cbegin(), m_jobOnTask.cend(), [](DownloadJobId id) { return id != 0; }));
}

int DownloadPool::TaskOfJob(DownloadJobId id) const
{
    if (id == 0)
        return -1;
    const auto it = std::find(m_jobOnTask.cbegin(), m_jobOnTask.cend(), id);
    return it == m_jobOnTask.cend() ? -1 : int(it - m_jobOnTask.cbegin());
}

MyDownLoad *DownloadPool::Task(int index) const
{
    return index >= 0 && index < TaskCount ? m_tasks[index].get() : nullptr;
}

int DownloadPool::ActiveCount() const
{
    int active = 0;
    for (const auto &task : m_tasks)
        active += task->Step() != 0 ? 1 : 0;
    return active;
}

DownloadTotals DownloadPool::Totals() const
{
    DownloadTotals totals;
    totals.Waiting = WaitingCount();
    for (const auto &task : m_tasks) {
        if (task->Step() == 0)
            continue;
        ++totals.Active;
        const qint64 got = task->BytesReceived();
        const qint64 all = task->BytesTotal();
        totals.Received += got;
        if (all > 0) {
            totals.Total += all;
            totals.Lines << QCoreApplication::translate("DownloadPool", "%1: %2% (%3 of %4)")
                                .arg(task->FileName(), QString::number(got * 100 / all), FormatFileSize(got),
                                     FormatFileSize(all));
        } else {
            totals.AllSizesKnown = false;
            totals.Lines << QStringLiteral("%1: %2").arg(task->FileName(), FormatFileSize(got));
        }
    }
    return totals;
}
