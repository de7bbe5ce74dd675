// The part of a batch that fetches a part's own datasheet link before any search.
#include "batchengine.h"

bool BatchEngine::hasLinks(int index) const { return m_options.Links.contains(m_items.at(index).Name.toCaseFolded()); }

void BatchEngine::startLink(int index, int attempt)
{
    BatchItem &item = m_items[index];
    const QString link = m_options.Links.value(item.Name.toCaseFolded()).value(attempt);
    item.State = BatchState::Downloading;
    if (const auto failed = m_linkFailed.constFind(link); failed != m_linkFailed.cend())
        return linkGaveNothing(index, attempt, *failed);
    // Parts sharing one link fetch it once; the others wait for how it ends.
    if (const auto owner = m_linkOwners.constFind(link); owner != m_linkOwners.cend()) {
        const BatchItem &first = m_items.at(*owner);
        if (!first.Ended()) {
            m_linkWaiting[link].append({index, attempt});
            return;
        }
        item.PageUrl = link;
        item.File = first.File;
        return end(index, BatchState::AlreadyHave, QStringLiteral("same datasheet as %1").arg(first.Name));
    }
    m_linkOwners.insert(link, index);
    item.PageUrl = link;
    if (!m_options.Again) {
        if (const std::optional<QString> had = savedInHistory(link)) {
            item.Note = QStringLiteral("from its link");
            if (inSaveFolder(*had)) {
                item.File = *had;
                return end(index, BatchState::AlreadyHave, QStringLiteral("in the history"));
            }
            if (copyFromHistory(index, *had))
                return;
        }
    }
    const DownloadJobId job = m_pool->EnqueueFile(link, m_options.SaveFolder, item.Name);
    if (job == 0) // the window is fetching that very link
        return end(index, BatchState::AlreadyHave, QStringLiteral("being downloaded already"));
    m_jobs.insert(job, index);
    m_linkJobs.insert(job, attempt);
    emit ItemChanged(index);
}

void BatchEngine::linkDone(int index, int attempt, const DownloadJobResult &result)
{
    BatchItem &item = m_items[index];
    const QString link = item.PageUrl;
    const QList<QPair<int, int>> waiting = m_linkWaiting.take(link);
    if (result.State == DownloadJobResult::Outcome::Saved) {
        item.Note = QStringLiteral("from its link");
        saved(index, result);
        for (const auto &[other, otherAttempt] : waiting) {
            m_items[other].PageUrl = link;
            m_items[other].File = item.File;
            end(other, BatchState::AlreadyHave, QStringLiteral("same datasheet as %1").arg(item.Name));
        }
        return;
    }
    if (result.State == DownloadJobResult::Outcome::Cancelled)
        return end(index, BatchState::Cancelled, QStringLiteral("cancelled"));
    const QString why = result.FailureReason == QLatin1String("not a PDF") ? QStringLiteral("link gave no PDF")
                                                                          : QStringLiteral("link: ") + result.FailureReason;
    m_linkFailed.insert(link, why);
    linkGaveNothing(index, attempt, why);
    for (const auto &[other, otherAttempt] : waiting)
        linkGaveNothing(other, otherAttempt, why);
}

// The next of the part's links (a bare www. address: https, then http), else the site search;
// the summary says why.
void BatchEngine::linkGaveNothing(int index, int attempt, const QString &why)
{
    if (m_cancelled)
        return end(index, BatchState::Cancelled, QStringLiteral("cancelled"));
    if (attempt + 1 < m_options.Links.value(m_items.at(index).Name.toCaseFolded()).size())
        return startLink(index, attempt + 1);
    m_linkFailures.insert(index, why);
    m_items[index].PageUrl.clear();
    m_items[index].State = BatchState::Waiting;
    m_fallbacks.append(index);
    pump();
}
