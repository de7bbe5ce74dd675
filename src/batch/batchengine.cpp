#include "batchengine.h"

#include "partslist.h"

#include "download/filenames.h"
#include "download/mydownload.h"
#include "history/historyfile.h"
#include "search/searchpage.h"
#include "services/appconfig.h"
#include "services/formatsize.h"
#include "services/pagerequest.h"
#include "services/timetext.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

BatchEngine::BatchEngine(DownloadPool *pool, QObject *parent)
    : QObject(parent), m_pool(pool), m_network(new QNetworkAccessManager(this))
{
    connect(m_pool, &DownloadPool::JobFinished, this, &BatchEngine::downloadDone);
}

BatchEngine::~BatchEngine() = default;

bool BatchEngine::Start(const PartsList &list, const Options &options)
{
    if (m_running)
        return false;
    m_options = options;
    m_options.Links.clear();
    for (auto it = options.Links.cbegin(); it != options.Links.cend(); ++it)
        m_options.Links.insert(it.key().toCaseFolded(), it.value());
    m_options.LocalFiles.clear();
    for (auto it = options.LocalFiles.cbegin(); it != options.LocalFiles.cend(); ++it)
        m_options.LocalFiles.insert(it.key().toCaseFolded(), it.value());
    m_items.clear();
    m_items.reserve(list.Names.size() + list.TooShort.size());
    for (const QString &name : list.Names)
        m_items.append({name, BatchState::Waiting, MatchKind::None, {}, {}, {}, {}, {}});
    for (const QString &name : list.TooShort)
        m_items.append({name, BatchState::Skipped, MatchKind::None, {}, {}, {}, QStringLiteral("shorter than 3 characters"), {}});
    m_next = 0;
    m_ended = int(list.TooShort.size());
    for (BatchItem &item : m_items) {
        const QString local = m_options.LocalFiles.value(item.Name.toCaseFolded());
        if (item.State != BatchState::Waiting || local.isEmpty())
            continue;
        item.State = BatchState::AlreadyHave;
        item.File = local;
        item.Note = QStringLiteral("linked in the schematic");
        ++m_ended;
    }
    m_jobs.clear();
    m_linkJobs.clear();
    m_fallbacks.clear();
    m_linkFailures.clear();
    m_linkOwners.clear();
    m_linkWaiting.clear();
    m_linkFailed.clear();
    m_linksStarted = false;
    m_links.clear();
    m_running = true;
    m_cancelled = false;
    m_finishTold = false;
    loadHistory();
    QMetaObject::invokeMethod(this, [this] {
        pump();
        checkFinished();
    }, Qt::QueuedConnection);
    return true;
}

std::optional<QString> BatchEngine::savedInHistory(const QString &link) const
{
    if (m_options.SavedInHistory)
        return m_options.SavedInHistory(link);
    if (const auto had = m_historyFiles.constFind(link); had != m_historyFiles.cend())
        return *had;
    return std::nullopt;
}

// Whether a file the history names is in this batch's save folder (the same folder by another
// spelling too).
bool BatchEngine::inSaveFolder(const QString &file) const
{
    const QFileInfo dir(QFileInfo(file).absolutePath());
    const QFileInfo save(m_options.SaveFolder);
    if (dir.canonicalFilePath().isEmpty() || save.canonicalFilePath().isEmpty())
        return QDir::cleanPath(dir.absoluteFilePath()) == QDir::cleanPath(save.absoluteFilePath());
    return dir.canonicalFilePath() == save.canonicalFilePath();
}

void BatchEngine::loadHistory()
{
    m_historyFiles.clear();
    if (m_options.Again || m_options.HistoryPath.isEmpty() || m_options.SavedInHistory)
        return;
    // An unreadable history only means nothing counts as had: the downloads still run.
    if (const auto read = ReadHistoryFile(m_options.HistoryPath))
        for (const HistoryRecord &r : *read)
            m_historyFiles.insert(r.Url, r.Path);
}

void BatchEngine::pump()
{
    if (!m_running || m_cancelled)
        return;
    // Own links cost no search: all of them go to the download queue at once, the first time.
    if (!m_linksStarted) {
        m_linksStarted = true;
        for (int index = 0; index < m_items.size(); ++index)
            if (m_items.at(index).State == BatchState::Waiting && hasLinks(index))
                startLink(index, 0);
    }
    while (int(m_searches.size()) < m_options.ParallelSearches && !m_fallbacks.isEmpty())
        startSearch(m_fallbacks.takeFirst());
    while (int(m_searches.size()) < m_options.ParallelSearches && m_next < m_items.size()) {
        const int index = m_next++;
        if (m_items.at(index).State == BatchState::Waiting && !hasLinks(index))
            startSearch(index);
    }
}

void BatchEngine::startSearch(int index)
{
    BatchItem &item = m_items[index];
    item.State = BatchState::Searching;
    const QString url = SearchPageUrl(item.Name);
    PageRequest *request =
        m_searches.insert_or_assign(index, std::make_unique<PageRequest>(m_network, url, m_options.SearchTimeoutMs)).first->second.get();
    connect(request, &PageRequest::Finished, this, [this, index, request] { searchDone(index, request); });
    emit ItemChanged(index);
}

void BatchEngine::searchDone(int index, PageRequest *request)
{
    // It is inside its own Finished: it goes once that has returned.
    if (const auto it = m_searches.find(index); it != m_searches.end()) {
        it->second.release()->deleteLater();
        m_searches.erase(it);
    }
    const PageRequest::Answer &outcome = request->Result();
    if (!outcome.Failure.isEmpty()) {
        end(index, BatchState::Failed, QStringLiteral("search: ") + outcome.Failure);
    } else if (outcome.Text.isEmpty()) {
        end(index, BatchState::Failed, QStringLiteral("search: empty answer from the site"));
    } else {
        const QList<SearchRow> rows = ParseAllRows(outcome.Text);
        const PartMatch match = ChooseMatch(m_items.at(index).Name, rows);
        if (match.Kind == MatchKind::None)
            end(index, BatchState::NotFound, rows.isEmpty() ? QStringLiteral("no results")
                                                           : QStringLiteral("%1 results, none starts with the name").arg(rows.size()));
        else
            matched(index, match);
    }
    pump();
    checkFinished();
}

void BatchEngine::matched(int index, const PartMatch &match)
{
    BatchItem &item = m_items[index];
    item.Match = match.Kind;
    item.PartNo = match.Row.PartNo.trimmed();
    item.PageUrl = match.Row.Url;
    // Two names that lead to one datasheet fetch it once.
    if (const auto first = m_links.constFind(item.PageUrl); first != m_links.cend()) {
        item.File = m_items.at(*first).File;
        return end(index, BatchState::AlreadyHave, QStringLiteral("same datasheet as %1").arg(m_items.at(*first).Name));
    }
    m_links.insert(item.PageUrl, index);
    if (!m_options.Again) {
        // "Already have" means in this folder: a record of another folder's file is a copy to
        // make (while that file is there), not a datasheet the user has here.
        const std::optional<QString> had = savedInHistory(item.PageUrl);
        if (had && inSaveFolder(*had)) {
            item.File = *had;
            return end(index, BatchState::AlreadyHave, QStringLiteral("in the history"));
        }
        if (const std::optional<QString> path = FileNames::SavedCopy(item.PageUrl, m_options.SaveFolder)) {
            item.File = *path;
            return end(index, BatchState::AlreadyHave, QStringLiteral("in the save folder"));
        }
        if (had && copyFromHistory(index, *had))
            return;
    }
    const DownloadJobId job = m_pool->Enqueue(item.PageUrl, m_options.SaveFolder);
    if (job == 0) // the window is fetching that very link
        return end(index, BatchState::AlreadyHave, QStringLiteral("being downloaded already"));
    item.State = BatchState::Downloading;
    m_jobs.insert(job, index);
    emit ItemChanged(index);
}

void BatchEngine::downloadDone(const DownloadJobResult &result)
{
    const auto it = m_jobs.constFind(result.Id);
    if (it == m_jobs.cend())
        return;
    const int index = *it;
    m_jobs.erase(it);
    if (const auto link = m_linkJobs.constFind(result.Id); link != m_linkJobs.cend()) {
        const int attempt = *link;
        m_linkJobs.erase(link);
        linkDone(index, attempt, result);
        return checkFinished();
    }
    switch (result.State) {
    case DownloadJobResult::Outcome::Saved:
        saved(index, result);
        break;
    case DownloadJobResult::Outcome::Failed:
        end(index, BatchState::Failed, QStringLiteral("download: ") + result.FailureReason);
        break;
    case DownloadJobResult::Outcome::Cancelled:
        end(index, BatchState::Cancelled, QStringLiteral("cancelled"));
        break;
    }
    checkFinished();
}

void BatchEngine::saved(int index, const DownloadJobResult &result)
{
    recordSaved(index, BatchState::Saved, result.FilePath, result.Locked ? MyDownLoad::LockedNote() : QString());
}

// A file of this batch is in the folder: recorded, then told.
void BatchEngine::recordSaved(int index, BatchState state, const QString &path, const QString &note)
{
    BatchItem &item = m_items[index];
    item.File = path;
    const HistoryRecord record{TimeText::GeneralDate(QDateTime::currentDateTime()), QFileInfo(path).fileName(),
                               FormatFileSize(QFileInfo(path).size()), path, item.PageUrl};
    if (!m_options.RecordHistory) {
        emit FileSaved(index, record);
        if (state == BatchState::Copied)
            emit FileCopied(index, record);
        end(index, state, note);
        return;
    }
    // Told as saved once the record is in the file; the batch ends after the last one.
    m_writer.Append(m_options.HistoryPath, {record}, [this, index, state, record, note](const Outcome<void> &appended) {
        emit FileSaved(index, record);
        end(index, state,
            appended ? note
                     : QStringLiteral("saved, but not recorded in the history: ") + appended.reason()
                           + (note.isEmpty() ? QString() : QStringLiteral("; ") + note));
        checkFinished();
    });
}

// The history's file in another folder, copied here under a free name: through a part file,
// so that the folder never shows a half-copied datasheet. False (and it is fetched) when that
// file is gone or cannot be copied.
bool BatchEngine::copyFromHistory(int index, const QString &had)
{
    Outcome<std::unique_ptr<QFile>> source = PartsListReader::OpenListFile(had);
    if (!source)
        return false;
    QTemporaryFile part(QDir(m_options.SaveFolder).filePath(QStringLiteral(".vellumar-copy-XXXXXX.part")));
    if (!part.open())
        return false;
    for (QByteArray piece; !(piece = (*source)->read(1 << 20)).isEmpty();)
        if (part.write(piece) != piece.size())
            return false;
    if ((*source)->error() != QFileDevice::NoError || !part.flush())
        return false;
    part.close();
    const Outcome<QString> name = FileNames::MoveToFreeName(part.fileName(), m_options.SaveFolder, QFileInfo(had).fileName());
    if (!name)
        return false;
    part.setAutoRemove(false); // moved away: nothing left to remove
    recordSaved(index, BatchState::Copied, FileNames::JoinPath(m_options.SaveFolder, *name),
          QStringLiteral("copied from %1").arg(QDir::toNativeSeparators(had)));
    return true;
}

void BatchEngine::end(int index, BatchState state, const QString &reason)
{
    BatchItem &item = m_items[index];
    if (item.Ended())
        return;
    item.State = state;
    item.Reason = reason;
    if (const auto link = m_linkFailures.constFind(index); link != m_linkFailures.cend())
        item.Note = state == BatchState::Saved || state == BatchState::AlreadyHave ? *link + QStringLiteral("; found on the site")
                                                                                    : *link;
    ++m_ended;
    emit ItemChanged(index);
    emit ItemEnded(index);
}

void BatchEngine::Cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    std::exchange(m_searches, {}).clear(); // out of the map first: a request may tell its end as it goes
    for (int i = 0; i < m_items.size(); ++i) {
        const BatchState s = m_items.at(i).State;
        if (s == BatchState::Waiting || s == BatchState::Searching)
            end(i, BatchState::Cancelled, QStringLiteral("cancelled"));
    }
    // Each cancelled job is told (and ended) before Cancel returns.
    const QList<DownloadJobId> jobs = m_jobs.keys();
    for (DownloadJobId job : jobs)
        m_pool->Cancel(job);
    checkFinished();
}

void BatchEngine::checkFinished()
{
    if (m_finishTold || m_ended < m_items.size())
        return;
    m_finishTold = true;
    m_running = false;
    emit Finished();
}
