#include "rowdownloads.h"

#include "downloadburst.h"
#include "filenames.h"
#include "mydownload.h"
#include "search/searchresultsmodel.h"

#include <QCoreApplication>

using Status = SearchResultsModel::Status;
using Kind = Status::Kind;

RowDownloads::RowDownloads(DownloadPool &pool, SearchResultsModel &model, DownloadBurst &burst, QObject *parent)
    : QObject(parent), m_pool(pool), m_model(model), m_burst(burst)
{
    connect(&m_pool, &DownloadPool::JobStarted, this, &RowDownloads::jobStarted);
    connect(&m_pool, &DownloadPool::JobFinished, this, &RowDownloads::jobFinished);
    connect(&m_pool, &DownloadPool::TotalsChanged, this, &RowDownloads::showProgress);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsAdded(first, last); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &RowDownloads::rowsReset);
}

QString RowDownloads::NotAPartPageReason()
{
    return QCoreApplication::translate("RowDownloads", "no file name in the page address");
}

RowDownloads::StartResult RowDownloads::StartRow(int row, const QString &folder)
{
    if (row < 0 || row >= m_model.rowCount())
        return StartResult::Gone;
    const SearchResultsModel::Row &r = m_model.RowAt(row);
    return queue(r.Url, r.DownloadDescription(), row, folder);
}

RowDownloads::StartResult RowDownloads::StartLink(const QString &link, const QString &description,
                                                  const QString &folder)
{
    int row = -1;
    for (int r = 0; r < m_model.rowCount() && row < 0; ++r)
        if (m_model.RowAt(r).Url == link)
            row = r;
    return queue(link, description, row, folder);
}

RowDownloads::StartResult RowDownloads::queue(const QString &link, const QString &description, int row,
                                              const QString &folder)
{
    const std::optional<QString> name = FileNames::DerivedPdfName(link);
    if (!name) {
        m_model.SetStatus(row, {Kind::Failed, -1, NotAPartPageReason()});
        return StartResult::NotAPartPage;
    }
    const DownloadJobId id = m_pool.Enqueue(link, folder);
    if (id == 0)
        return StartResult::AlreadyActive; // the pool has a job of that link (a row's or a batch's)
    m_jobs.insert(id, {link, description, row, false});
    m_jobOfLink.insert(link, id);
    if (row >= 0) {
        m_jobOfRow.insert(row, id);
        m_model.DropStartMark(row);
        m_model.SetStatus(row, {Kind::Waiting, -1, {}});
    }
    m_burst.queued(id, *name);
    return StartResult::Queued;
}

QList<RowDownloads::Outcome> RowDownloads::StartRows(const QList<QPersistentModelIndex> &rows,
                                                     const std::function<bool(int row)> &mayStart,
                                                     const std::function<QString()> &folder)
{
    const DownloadBurst::Starting starting(m_burst);
    QList<Outcome> outcomes;
    outcomes.reserve(rows.size());
    for (const QPersistentModelIndex &row : rows) {
        Outcome outcome{row};
        if (row.isValid() && !m_pool.LinkBusy(m_model.RowAt(row.row()).Url)) {
            outcome.Skipped = !mayStart(row.row());
            // The question ran the event loop: the row may have gone with a new search.
            if (!outcome.Skipped)
                outcome.Result = row.isValid() ? StartRow(row.row(), folder()) : StartResult::Gone;
        } else if (row.isValid()) {
            outcome.Result = StartResult::AlreadyActive;
        }
        outcomes << outcome;
    }
    return outcomes;
}

bool RowDownloads::CancelRow(int row)
{
    // The pool's JobFinished(Cancelled) comes inside Cancel and updates the row.
    return m_pool.Cancel(JobOfRow(row));
}

DownloadJobId RowDownloads::JobOfRow(int row) const { return m_jobOfRow.value(row, 0); }

bool RowDownloads::MayCancel(int row) const { return JobOfRow(row) != 0; }

bool RowDownloads::MayRetry(int row) const
{
    return row >= 0 && row < m_model.rowCount() && JobOfRow(row) == 0 && m_model.RowAt(row).State.MayRetry();
}

void RowDownloads::MarkKnownRows(int first, int last, const std::function<bool(const QString &)> &inHistory,
                                 const QString &folder)
{
    for (int row = std::max(0, first); row <= last && row < m_model.rowCount(); ++row) {
        const SearchResultsModel::Row &r = m_model.RowAt(row);
        if (r.State.State != Kind::None)
            continue;
        if (inHistory(r.Url)) {
            m_model.SetStatus(row, {Kind::InHistory, -1, {}});
        } else if (FileNames::SavedCopy(r.Url, folder)) {
            m_model.SetStatus(row, {Kind::InFolder, -1, {}});
        }
    }
}

void RowDownloads::jobStarted(const DownloadJobStart &start)
{
    const auto it = m_jobs.find(start.Id);
    if (it == m_jobs.end())
        return;
    it->Started = true;
    m_running.insert(start.Id);
    m_model.SetStatus(it->Row, {Kind::Running, -1, {}});
    emit JobStarted(start.FileName, it->Description);
}

void RowDownloads::jobFinished(const DownloadJobResult &result)
{
    const auto it = m_jobs.find(result.Id);
    if (it == m_jobs.end())
        return;
    const Job job = *it;
    m_jobs.erase(it);
    m_running.remove(result.Id);
    m_jobOfLink.remove(job.Url);
    if (job.Row >= 0) {
        m_jobOfRow.remove(job.Row);
        using Outcome = DownloadJobResult::Outcome;
        const Status status = result.State == Outcome::Saved    ? Status{Kind::Saved, -1, result.FileName}
                              : result.State == Outcome::Failed ? Status{Kind::Failed, -1, result.FailureReason}
                                                                : Status{Kind::Cancelled, -1, {}};
        m_model.SetStatus(job.Row, status);
    }
    emit JobEnded(result, result.Started);
}

void RowDownloads::showProgress()
{
    for (const DownloadJobId id : std::as_const(m_running)) {
        const Job &job = m_jobs[id];
        const MyDownLoad *task = m_pool.Task(m_pool.TaskOfJob(id));
        if (job.Row < 0 || !task)
            continue;
        const qint64 total = task->Step() == 3 ? task->BytesTotal() : -1;
        const int percent = total > 0 ? int(std::clamp<qint64>(task->BytesReceived() * 100 / total, 0, 100)) : -1;
        m_model.SetStatus(job.Row, {Kind::Running, percent, {}});
    }
}

void RowDownloads::rowsAdded(int first, int last)
{
    if (m_jobOfLink.isEmpty())
        return;
    for (int row = first; row <= last; ++row) {
        const DownloadJobId id = m_jobOfLink.value(m_model.RowAt(row).Url, 0);
        if (id == 0)
            continue;
        Job &job = m_jobs[id];
        if (job.Row >= 0)
            continue; // a later row of the same link in one search: the first one shows it
        job.Row = row;
        m_jobOfRow.insert(row, id);
        m_model.DropStartMark(row);
        m_model.SetStatus(row, {job.Started ? Kind::Running : Kind::Waiting, -1, {}});
    }
}

void RowDownloads::rowsReset()
{
    for (Job &job : m_jobs)
        job.Row = -1;
    m_jobOfRow.clear();
}
