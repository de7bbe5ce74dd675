#include "libraryindexer.h"

#include "folderwatcher.h"
#include "ocrworker.h"
#include "history/folderscan.h"
#include "services/regularfile.h"
#include "services/workerpipe.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>

using ExtractProtocol::FileState;

namespace {
// Paths are the keys of the queue, the known files and the database, so each file needs one
// spelling.
QString cleanPath(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath())); }

qint64 mtimeOf(const QFileInfo &info) { return info.lastModified().toMSecsSinceEpoch(); }

const QString CannotWrite = QStringLiteral("cannot write the library: ");

// Why no lock file can be made beside the database: a file written there says it.
QString lockFailure(const QString &lockPath)
{
    QFile probe(lockPath + QStringLiteral(".probe"));
    QString reason;
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        reason = probe.errorString();
    else if (probe.write(QByteArray(64, '\n')) != 64 || !probe.flush())
        reason = probe.errorString();
    probe.close();
    probe.remove();
    return CannotWrite + (reason.isEmpty() ? QStringLiteral("the lock file cannot be made") : reason);
}
} // namespace

LibraryIndexer::LibraryIndexer(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    if (m_options.Program.isEmpty())
        m_options.Program = QCoreApplication::applicationFilePath();
    if (m_options.Arguments.isEmpty())
        m_options.Arguments = {QStringLiteral("--index-worker")};
    m_workerLimit = m_options.Workers > 0 ? m_options.Workers : std::clamp(QThread::idealThreadCount() - 1, 1, 4);
    m_commitTimer = new QTimer(this);
    m_commitTimer->setSingleShot(true);
    m_commitTimer->setInterval(BatchMs);
    connect(m_commitTimer, &QTimer::timeout, this, &LibraryIndexer::commitInBackground);
    // Told from the event loop, never inside a wait; a commit already settled is no longer the
    // one watched, or is found done and not committing.
    m_commitWatcher = new QFutureWatcher<Outcome<void>>(this);
    connect(m_commitWatcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_committing && m_commit.isFinished())
            committed(m_commit.result());
    });
    m_commitThread.setMaxThreadCount(1);
}

LibraryIndexer::~LibraryIndexer() { Stop(); }

QString LibraryIndexer::ProgressText(int done, int total)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return tr("已索引 %1 / %2").arg(english.toString(done), english.toString(total));
}

QString LibraryIndexer::ScanProgressText(int done, int total)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return tr("正在识别扫描页：%1 / %2").arg(english.toString(done), english.toString(total));
}

void LibraryIndexer::SetOcr(bool on)
{
    if (m_options.Ocr == on)
        return;
    m_options.Ocr = on;
    if (!on) {
        dropScanWorker(true);
        m_scans.clear();
        if (m_running && m_scanning)
            finishPass({});
    } else if (!m_running) {
        Refresh();
    }
}

void LibraryIndexer::SetFolder(const QString &folder) { SetFolders(folder.isEmpty() ? QStringList() : QStringList{folder}); }

void LibraryIndexer::SetFolders(const QStringList &folders)
{
    QStringList clean;
    for (const QString &folder : folders)
        if (!folder.isEmpty() && !clean.contains(cleanPath(folder)))
            clean << cleanPath(folder);
    if (clean != m_folders && m_running) {
        // The old folders' pass is of no use any more.
        Stop();
    }
    m_folders = clean;
    if (m_options.Watch) {
        while (m_watchers.size() > m_folders.size())
            delete m_watchers.takeLast();
        while (m_watchers.size() < m_folders.size()) {
            m_watchers << new FolderWatcher(this);
            connect(m_watchers.last(), &FolderWatcher::Changed, this, &LibraryIndexer::Refresh);
        }
        // Set again each time: a folder that was missing is watched once it is back.
        for (qsizetype i = 0; i < m_folders.size(); ++i)
            m_watchers.at(i)->SetFolder(m_folders.at(i));
    }
    Refresh();
}

void LibraryIndexer::Refresh()
{
    // During a pass scheduleStart does nothing, but the wish stays set and finishPass starts
    // another pass for it.
    m_wantFolder = true;
    scheduleStart();
}

void LibraryIndexer::IndexFile(const QString &path)
{
    const QString clean = cleanPath(path);
    if (!inFolder(clean))
        return;
    if (m_running) {
        const QFileInfo info(clean);
        if (IsRegularFile(clean))
            queueIfChanged({clean, info.size(), mtimeOf(info)}, true);
        spawnWorkers();
        return;
    }
    m_wantFiles.append(clean);
    scheduleStart();
}

bool LibraryIndexer::inFolder(const QString &path) const
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
        && m_folders.contains(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

void LibraryIndexer::scheduleStart()
{
    if (m_running || m_startScheduled)
        return;
    // Several requests made before the event loop runs again, such as SetFolder followed by
    // IndexFile, end in one pass.
    m_startScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_startScheduled = false;
        startPass();
    });
}

Outcome<void> LibraryIndexer::openIndex()
{
    if (!m_index)
        m_index = std::make_unique<LibraryIndex>(m_options.Database);
    if (m_index->Database().isOpen() && m_checked && !m_damaged)
        return {};
    const bool thorough = m_damaged || (!m_checked && m_options.CheckWholeDatabase);
    if (Outcome<void> opened = m_index->Open(thorough); !opened)
        return opened;
    switch (m_index->RebuiltBecause()) {
    case LibraryIndex::Rebuild::OtherLayout:
        emit Rebuilt(QStringLiteral("the library was made by another version of Vellumar: its files are indexed anew"));
        break;
    case LibraryIndex::Rebuild::Damaged:
        emit Rebuilt(QStringLiteral("the library was damaged: its files are indexed anew"));
        break;
    case LibraryIndex::Rebuild::None:
        break;
    }
    m_checked = true;
    m_damaged = false;
    return {};
}

void LibraryIndexer::startPass()
{
    if (m_running || (!m_wantFolder && m_wantFiles.isEmpty()))
        return;
    settleCommit();
    const bool folderPass = m_wantFolder;
    const QStringList files = std::exchange(m_wantFiles, {});
    m_wantFolder = false;
    m_running = true;
    m_done = m_total = 0;
    m_scanning = false;

    m_writeError.clear();
    // Library.db that is not a regular file (a pipe, a device) turns the library off for this run.
    if (const Outcome<void> regular = IsRegularFileOrMissing(m_options.Database); !regular && m_offReason.isEmpty())
        m_offReason = regular.reason();
    if (!m_offReason.isEmpty()) {
        m_writeError = m_offReason;
        emit WriteFailed(m_writeError);
        finishPass(Outcome<void>::Fail(m_writeError));
        return;
    }
    m_lock = std::make_unique<QLockFile>(m_options.Database + QLatin1String(".lock"));
    m_lock->setStaleLockTime(0); // only a live holder counts
    if (!m_lock->tryLock(0)) {
        // Taken by a live holder, or not made at all (a full disk, no permission).
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (held) {
            finishPass(Outcome<void>::Fail(QStringLiteral("another Vellumar is bringing the library up to date")));
        } else {
            m_writeError = lockFailure(m_options.Database + QLatin1String(".lock"));
            emit WriteFailed(m_writeError);
            finishPass(Outcome<void>::Fail(m_writeError));
        }
        return;
    }
    if (const Outcome<void> opened = openIndex(); !opened) {
        // A disk too full to lay out a new Library.db is a write that failed, said as one.
        if (opened.reason().contains(QLatin1String("disk is full"), Qt::CaseInsensitive)) {
            writeFailed(opened.reason());
            finishPass(Outcome<void>::Fail(m_writeError));
            return;
        }
        finishPass(Outcome<void>::Fail(QStringLiteral("the library cannot be opened: %1").arg(opened.reason())));
        return;
    }
    Outcome<QHash<QString, LibraryFile>> known = m_index->Files();
    if (!known) {
        // A file that opens but cannot be read through is checked whole and rebuilt if bad.
        m_damaged = true;
        if (const Outcome<void> reopened = openIndex(); !reopened)
            known = Outcome<QHash<QString, LibraryFile>>::Fail(reopened.reason());
        else
            known = m_index->Files();
    }
    if (!known) {
        finishPass(Outcome<void>::Fail(QStringLiteral("the library cannot be read: %1").arg(known.reason())));
        return;
    }
    m_known = std::move(*known);
    if (const Outcome<void> followed = followSites(); !followed)
        writeFailed(followed.reason());
    if (folderPass)
        queueFolder();
    queueFiles(files);
    m_total = int(m_known.size()) + int(std::count_if(m_queue.cbegin(), m_queue.cend(),
                                                      [this](const Job &job) { return !m_known.contains(job.Path); }));
    m_done = m_total - int(m_queue.size());
    emit Progress(m_done, m_total);
    if (m_queue.isEmpty())
        textDone();
    else
        spawnWorkers();
}

void LibraryIndexer::queueFolder()
{
    if (m_folders.isEmpty())
        return;
    QSet<QString> present;
    QSet<QString> missing;
    for (const QString &folder : std::as_const(m_folders)) {
        // A folder that is not there (an unplugged drive) drops nothing: its files may come back.
        if (!QFileInfo(folder).isDir()) {
            missing.insert(folder);
            continue;
        }
        for (const FolderEntry &entry : ScanPdfFolder(folder)) {
            // Regular files only, decided after following a link: a device or a named pipe is no PDF.
            if (!IsRegularFile(entry.Path))
                continue;
            const QFileInfo info(entry.Path);
            present.insert(entry.Path);
            queueIfChanged({entry.Path, info.size(), mtimeOf(info)}, false);
        }
    }
    removeGone(present, missing);
}

void LibraryIndexer::queueFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (IsRegularFile(path))
            queueIfChanged({path, info.size(), mtimeOf(info)}, true);
    }
}

void LibraryIndexer::queueIfChanged(const Job &job, bool front)
{
    const auto known = m_known.constFind(job.Path);
    if (known != m_known.cend() && known->Size == job.Size && known->MTime == job.MTime)
        return;
    if (m_queued.contains(job.Path))
        return;
    for (const auto &worker : m_workers)
        for (const Job &sent : worker->Jobs)
            if (sent.Path == job.Path)
                return;
    for (const Held &held : m_held)
        if (held.File.Path == job.Path)
            return;
    m_queued.insert(job.Path);
    if (front)
        m_queue.prepend(job);
    else
        m_queue.append(job);
    if (m_running && known == m_known.cend() && m_total > 0)
        ++m_total;
}

void LibraryIndexer::removeGone(const QSet<QString> &present, const QSet<QString> &missingFolders)
{
    QList<qint64> ids;
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (!present.contains(it.key())
            && (missingFolders.isEmpty() || !missingFolders.contains(QDir::toNativeSeparators(QFileInfo(it.key()).absolutePath())))) {
            ids.append(it->Id);
            it = m_known.erase(it);
        } else {
            ++it;
        }
    }
    if (const Outcome<void> removed = m_index->Remove(ids); !removed)
        writeFailed(removed.reason());
}

void LibraryIndexer::writeFailed(const QString &sqlError)
{
    forgetLostBatch();
    m_damaged = true; // or the disk is full: the next pass looks at the file first
    if (!m_writeError.isEmpty())
        return;
    // SQLite's words for ENOSPC; the system's are the ones users know.
    const bool full = sqlError.contains(QLatin1String("disk is full"), Qt::CaseInsensitive);
    m_writeError = CannotWrite + (full ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : sqlError);
    emit WriteFailed(m_writeError);
}

void LibraryIndexer::spawnWorkers()
{
    qsizetype open = 0;
    for (const auto &worker : m_workers) {
        if (worker->Closed)
            continue;
        ++open;
        if (worker->Jobs.size() < FilesInFlight && !m_queue.isEmpty())
            feed(worker.get());
    }
    for (; open < m_workerLimit && !m_queue.isEmpty(); ++open)
        spawnWorker();
}

void LibraryIndexer::spawnWorker()
{
    Worker *worker = m_workers.emplace_back(std::make_unique<Worker>()).get();
    worker->Process = new QProcess(this);
    worker->Timer = new QTimer(this);
    worker->Timer->setSingleShot(true);
    worker->Process->setStandardErrorFile(QProcess::nullDevice());
    connect(worker->Process, &QProcess::readyReadStandardOutput, this, [this, worker] { onOutput(worker); });
    connect(worker->Process, &QProcess::finished, this, [this, worker] { onExit(worker); });
    connect(worker->Process, &QProcess::errorOccurred, this, [this, worker](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_running) {
            const QString reason = worker->Process->errorString();
            Stop();
            emit Finished(Outcome<void>::Fail(QStringLiteral("the indexing process cannot be started: %1").arg(reason)));
        }
    });
    connect(worker->Timer, &QTimer::timeout, this, [worker] { worker->Process->kill(); });
    worker->Process->start(m_options.Program, m_options.Arguments);
    feed(worker);
}

void LibraryIndexer::feed(Worker *worker)
{
    if (worker->Closed)
        return;
    // A second file in flight only while there is more work than workers: at the tail, a
    // file never waits behind one that hangs.
    const qsizetype depth = m_queue.size() >= m_workerLimit ? FilesInFlight : 1;
    while (worker->Jobs.size() < depth && !m_queue.isEmpty()) {
        const Job job = m_queue.takeFirst();
        m_queued.remove(job.Path);
        worker->Jobs.append(job);
        worker->Process->write(WorkerPipe::Request(job.Path));
        if (worker->Jobs.size() == 1)
            worker->Timer->start(m_options.FileTimeLimitMs);
        // The workers' last files take about as long as a commit: the batch so far goes now,
        // and what is left to commit when the last one is in stays small.
        if (m_queue.isEmpty())
            commitInBackground();
    }
    if (worker->Jobs.isEmpty()) {
        worker->Closed = true;
        worker->Process->closeWriteChannel(); // it exits at the end of its input
    }
}

void LibraryIndexer::onOutput(Worker *worker)
{
    worker->Buffer += worker->Process->readAllStandardOutput();
    QList<ExtractProtocol::Frame> frames;
    const bool ok = ExtractProtocol::Decode(worker->Buffer, frames);
    for (ExtractProtocol::Frame &frame : frames) {
        if (!worker->Busy())
            break;
        // Split pages are taken as counted by their worker: complete() says otherwise if no
        // counts came.
        if (frame.Type == ExtractProtocol::Frame::Split) {
            worker->Pages.append({frame.PageNumber, std::move(frame.Body), std::move(frame.Forms), frame.TextSize, true});
        } else if (frame.Type == ExtractProtocol::Frame::Counts) {
            worker->Counts = std::move(frame.FormPages);
            worker->Counted = true;
        } else if (frame.Type == ExtractProtocol::Frame::Page) {
            worker->Pages.append(IndexPage::Of(frame.PageNumber, frame.Text));
        } else if (frame.Type == ExtractProtocol::Frame::Scan) {
            worker->Scans.append(frame.PageNumber);
        } else {
            complete(worker, frame.State, frame.PageCount);
        }
    }
    if (!ok)
        worker->Process->kill(); // it lost the protocol; the file it worked on counts as unreadable
}

void LibraryIndexer::onExit(Worker *worker)
{
    worker->Timer->stop();
    onOutput(worker); // what it wrote before it ended
    if (worker->Busy()) {
        // It crashed, hung (killed at the time limit) or broke the protocol on its first file;
        // the files sent after it go back to the front of the queue.
        const QList<Job> sent = std::exchange(worker->Jobs, {});
        worker->Pages.clear();
        worker->Scans.clear();
        for (qsizetype i = sent.size() - 1; i >= 1; --i) {
            m_queue.prepend(sent[i]);
            m_queued.insert(sent[i].Path);
        }
        store(sent.first(), FileState::Unreadable, 0, {});
    }
    dropWorker(worker);
    if (!m_running)
        return;
    spawnWorkers();
    if (m_workers.empty() && m_queue.isEmpty())
        textDone();
}

void LibraryIndexer::complete(Worker *worker, FileState state, int pageCount)
{
    const Job job = worker->Jobs.takeFirst();
    QList<IndexPage> pages = std::exchange(worker->Pages, {});
    const QHash<QByteArray, qint64> counts = std::exchange(worker->Counts, {});
    if (!std::exchange(worker->Counted, false))
        for (IndexPage &page : pages)
            page.Counted = false;
    const QList<int> scans = std::exchange(worker->Scans, {});
    if (worker->Busy())
        worker->Timer->start(m_options.FileTimeLimitMs); // the next file's time starts now
    else
        worker->Timer->stop();
    store(job, state, pageCount, pages, counts, scans);
    if (worker->Process->state() != QProcess::NotRunning)
        feed(worker);
    // The last file of the pass is kept at once, not when its worker has ended.
    if (m_queue.isEmpty() && std::none_of(m_workers.cbegin(), m_workers.cend(), [](const auto &w) { return w->Busy(); }))
        commitBatch();
}

void LibraryIndexer::store(const Job &job, FileState state, int pageCount, const QList<IndexPage> &pages,
                           const QHash<QByteArray, qint64> &counts, const QList<int> &scans)
{
    if (m_committing) {
        m_held.append({job, state, pageCount, pages, counts, scans});
        return;
    }
    if (QFileInfo::exists(job.Path)) {
        // The size and time seen before extraction: a file changed meanwhile is taken again.
        LibraryFile file{0, job.Path, job.Size, job.MTime, state, pageCount, m_sites.For(job.Path)};
        if (const auto known = m_known.constFind(job.Path); known != m_known.cend())
            file.Id = known->Id;
        // A batch that cannot begin leaves the file stored on its own.
        if (!m_index->InBatch() && m_index->Begin())
            m_commitTimer->start();
        Outcome<void> stored = m_index->Store(file, pages, counts);
        if (stored)
            stored = m_index->MarkScans(file.Id, scans);
        if (stored) {
            m_known.insert(job.Path, file);
            m_batchFiles.append({job.Path, int(state)});
            for (const IndexPage &page : pages)
                m_batchText += page.TextSize;
        } else {
            writeFailed(stored.reason());
        }
    } else if (const auto known = m_known.constFind(job.Path); known != m_known.cend()) {
        const Outcome<void> removed = m_index->Remove({known->Id});
        m_known.erase(known);
        if (!removed)
            writeFailed(removed.reason());
    }
    if (m_batchText >= BatchText)
        commitInBackground();
    ++m_done;
    emit Progress(m_done, m_total);
}

void LibraryIndexer::commitBatch()
{
    settleCommit();
    m_commitTimer->stop();
    m_batchText = 0;
    const QList<std::pair<QString, int>> files = std::exchange(m_batchFiles, {});
    if (!m_index || !m_index->InBatch())
        return;
    if (const Outcome<void> committed = m_index->Commit(); !committed) {
        writeFailed(committed.reason()); // the rows of m_known are read again at the next pass
        return;
    }
    for (const auto &[path, state] : files)
        emit FileIndexed(path, state);
}

void LibraryIndexer::forgetLostBatch()
{
    if (!m_index || m_index->InBatch())
        return;
    // The batch went back with the write that failed: its files are taken again, by this
    // pass if they are seen again, else by the one after a failed write.
    for (const auto &[path, state] : std::exchange(m_batchFiles, {}))
        m_known.remove(path);
    m_batchText = 0;
    m_commitTimer->stop();
}

void LibraryIndexer::commitInBackground()
{
    if (m_committing || !m_index || !m_index->InBatch())
        return;
    std::function<Outcome<void>()> work = m_index->TakeCommit();
    if (!work) {
        commitBatch();
        return;
    }
    m_commitTimer->stop();
    m_batchText = 0;
    m_commitFiles = std::exchange(m_batchFiles, {});
    m_committing = true;
    m_commit = QtConcurrent::run(&m_commitThread, std::move(work));
    m_commitWatcher->setFuture(m_commit);
}

void LibraryIndexer::settleCommit()
{
    // The files held meanwhile may start another: that one is waited for too.
    while (m_committing) {
        m_commit.waitForFinished();
        committed(m_commit.result());
    }
}

void LibraryIndexer::committed(const Outcome<void> &result)
{
    m_committing = false;
    const QList<std::pair<QString, int>> files = std::exchange(m_commitFiles, {});
    if (!result)
        writeFailed(result.reason()); // the rows of m_known are read again at the next pass
    else
        for (const auto &[path, state] : files)
            emit FileIndexed(path, state);
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &file : held)
        store(file.File, file.State, file.PageCount, file.Pages, file.Counts, file.Scans);
    // At the pass's tail, what the last file leaves to commit stays small.
    if (m_running && m_queue.isEmpty() && !m_committing && m_index && m_index->InBatch())
        commitInBackground();
}

void LibraryIndexer::dropWorker(Worker *worker)
{
    const auto it = std::find_if(m_workers.begin(), m_workers.end(), [worker](const auto &w) { return w.get() == worker; });
    if (it == m_workers.end())
        return;
    const std::unique_ptr<Worker> dropped = std::move(*it);
    m_workers.erase(it);
    // Their signals may be on their way: they go from the event loop, not inside one.
    worker->Process->disconnect(this);
    worker->Timer->disconnect(this);
    worker->Process->deleteLater();
    worker->Timer->deleteLater();
}

void LibraryIndexer::SiteSaid(const QString &path, const QString &partNo, const QString &description)
{
    const QString clean = cleanPath(path);
    const SiteNote note{clean, QFileInfo(clean).fileName(), SiteNotes::Text(partNo, description),
                        QDateTime::currentMSecsSinceEpoch()};
    // During a pass the index is ours to write; otherwise the next pass keeps it.
    if (m_running) {
        settleCommit();
        if (const Outcome<void> kept = m_sites.Add(*m_index, note); !kept)
            writeFailed(kept.reason());
    } else {
        m_newNotes.append(note);
    }
    IndexFile(clean);
}

Outcome<void> LibraryIndexer::followSites()
{
    for (const SiteNote &note : std::exchange(m_newNotes, {}))
        if (Outcome<void> kept = m_index->KeepSiteNote(note); !kept)
            return kept;
    return m_sites.Follow(*m_index, m_options.History, m_known);
}

void LibraryIndexer::hashTwins()
{
    // Files of one size are read through once each, so that the same bytes saved twice are
    // listed once. A file changed since it was indexed waits for the pass that takes it again.
    // Read on the pool's threads, all at once: the pass ends when they are done.
    const Outcome<QList<LibraryFile>> twins = m_index->UnhashedTwins();
    if (!twins)
        return writeFailed(twins.reason());
    const QList<QByteArray> hashes = QtConcurrent::blockingMapped(*twins, [](const LibraryFile &twin) {
        const QFileInfo info(twin.Path);
        if (!IsRegularFile(twin.Path) || info.size() != twin.Size || mtimeOf(info) != twin.MTime)
            return QByteArray();
        QFile file(twin.Path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.size() != twin.Size)
            return QByteArray();
        return hash.result();
    });
    for (qsizetype i = 0; i < twins->size(); ++i)
        if (!hashes[i].isEmpty())
            if (const Outcome<void> kept = m_index->SetHash(twins->at(i).Id, hashes[i]); !kept)
                return writeFailed(kept.reason());
}

void LibraryIndexer::finishPass(const Outcome<void> &pass)
{
    if (!m_running)
        return;
    commitBatch();
    if (pass && m_index && m_index->Database().isOpen())
        hashTwins();
    // A pass that ran to its end still fails when a write of it did.
    const Outcome<void> result = !pass || m_writeError.isEmpty() ? pass : Outcome<void>::Fail(m_writeError);
    for (const auto &worker : m_workers) {
        worker->Closed = true;
        worker->Process->closeWriteChannel();
    }
    dropScanWorker(true); // idle between pages; the next pass may be days away
    m_scans.clear();
    m_scanning = false;
    m_running = false;
    m_queue.clear();
    m_queued.clear();
    m_lock.reset();
    // One more pass after a failed write, over a checked (or rebuilt) file; not a loop when the
    // disk stays full.
    if (m_damaged && !std::exchange(m_retried, true))
        m_wantFolder = true;
    else if (!m_damaged)
        m_retried = false;
    emit Finished(result);
    if (m_wantFolder || !m_wantFiles.isEmpty())
        scheduleStart();
}

void LibraryIndexer::Stop()
{
    commitBatch(); // what is finished is kept
    while (!m_workers.empty()) {
        Worker *worker = m_workers.back().get();
        worker->Process->disconnect(this);
        worker->Process->kill();
        worker->Process->waitForFinished(5000);
        worker->Jobs.clear();
        dropWorker(worker);
    }
    dropScanWorker(true);
    m_scans.clear();
    m_scanning = false;
    m_queue.clear();
    m_queued.clear();
    m_wantFiles.clear();
    m_wantFolder = false;
    if (m_running) {
        m_running = false;
        m_lock.reset();
    }
}

bool LibraryIndexer::textBusy() const
{
    return !m_queue.isEmpty() || std::any_of(m_workers.cbegin(), m_workers.cend(), [](const auto &w) { return w->Busy(); });
}

void LibraryIndexer::textDone()
{
    commitBatch(); // the text is found at once, whatever OCR then takes
    if (!m_scanning) {
        // Copies are folded now rather than after OCR, which may take minutes.
        if (m_index && m_index->Database().isOpen())
            hashTwins();
        if (!m_options.Ocr || !OcrWorker::Available()) {
            finishPass({});
            return;
        }
        const Outcome<QList<LibraryScan>> waiting = m_index->WaitingScans();
        if (!waiting)
            writeFailed(waiting.reason());
        else
            for (const LibraryScan &scan : *waiting)
                if (m_known.contains(scan.Path) && inFolder(scan.Path))
                    m_scans.append(scan);
        if (m_scans.isEmpty()) {
            finishPass({});
            return;
        }
        m_scanning = true;
        m_scanDone = 0;
        m_scanTotal = int(m_scans.size());
        emit ScanProgress(m_scanDone, m_scanTotal);
    }
    feedScan();
}

void LibraryIndexer::feedScan()
{
    if (!m_running || !m_scanning || (m_scanWorker && m_scanWorker->Busy()))
        return;
    if (textBusy())
        return; // text first: textDone comes back here
    // A look at the folder asked for meanwhile comes first; the pages left wait for its pass.
    if (m_scans.isEmpty() || m_wantFolder || !m_wantFiles.isEmpty()) {
        finishPass({});
        return;
    }
    m_scanPage = m_scans.takeFirst();
    Worker *worker = m_scanWorker ? m_scanWorker.get() : spawnScanWorker();
    worker->Jobs.append({m_scanPage.Path, 0, 0});
    worker->Process->write(OcrWorker::Request(m_scanPage.Path, m_scanPage.Page));
    worker->Timer->start(m_options.FileTimeLimitMs);
}

LibraryIndexer::Worker *LibraryIndexer::spawnScanWorker()
{
    m_scanWorker = std::make_unique<Worker>();
    Worker *worker = m_scanWorker.get();
    worker->Process = new QProcess(this);
    worker->Timer = new QTimer(this);
    worker->Timer->setSingleShot(true);
    worker->Process->setStandardErrorFile(QProcess::nullDevice());
    // Tesseract's own threads would take every processor for one page.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    worker->Process->setProcessEnvironment(environment);
    connect(worker->Process, &QProcess::readyReadStandardOutput, this, [this, worker] { onScanOutput(worker); });
    connect(worker->Process, &QProcess::finished, this, [this, worker] { onScanExit(worker); });
    connect(worker->Timer, &QTimer::timeout, this, [worker] { worker->Process->kill(); });
    worker->Process->start(m_options.Program, m_options.Arguments + QStringList{QString::fromLatin1(OcrWorker::Argument)});
    return worker;
}

void LibraryIndexer::onScanOutput(Worker *worker)
{
    worker->Buffer += worker->Process->readAllStandardOutput();
    QList<ExtractProtocol::Frame> frames;
    const bool ok = ExtractProtocol::Decode(worker->Buffer, frames);
    for (ExtractProtocol::Frame &frame : frames) {
        if (!worker->Busy())
            break;
        if (frame.Type == ExtractProtocol::Frame::Page) {
            worker->Pages.append(IndexPage::Of(m_scanPage.Page, frame.Text));
        } else if (frame.Type == ExtractProtocol::Frame::Done) {
            worker->Timer->stop();
            worker->Jobs.clear();
            const QList<IndexPage> pages = std::exchange(worker->Pages, {});
            const IndexPage text = pages.isEmpty() ? IndexPage{} : pages.first();
            completeScan(frame.State == FileState::Text       ? ScanState::Read
                             : frame.State == FileState::NoText ? ScanState::Blank
                                                                : ScanState::Failed,
                         text);
            return; // one page in flight: nothing comes after its done frame
        }
    }
    if (!ok)
        worker->Process->kill(); // the page counts as failed
}

void LibraryIndexer::onScanExit(Worker *worker)
{
    worker->Timer->stop();
    if (m_scanWorker.get() != worker)
        return; // only the current child is connected
    std::unique_ptr<Worker> ended = std::move(m_scanWorker); // the next page goes to a new one
    onScanOutput(worker);
    const bool busy = worker->Busy();
    releaseWorker(std::move(ended), false);
    // It crashed, or hung and was killed at the time limit: that page fails alone.
    if (busy && m_running && m_scanning)
        completeScan(ScanState::Failed, {});
}

void LibraryIndexer::completeScan(ScanState state, const IndexPage &text)
{
    settleCommit();
    if (!m_index->InBatch() && m_index->Begin())
        m_commitTimer->start();
    if (const Outcome<void> stored = m_index->StoreScan(m_scanPage.Row, state, text)) {
        if (state == ScanState::Read && text.TextSize > 0) {
            m_batchFiles.append({m_scanPage.Path, int(FileState::Text)});
            m_batchText += text.TextSize;
        }
    } else {
        writeFailed(stored.reason());
    }
    ++m_scanDone;
    emit ScanProgress(m_scanDone, m_scanTotal);
    if (m_scans.isEmpty() || m_batchText >= BatchText)
        commitBatch();
    feedScan();
}

void LibraryIndexer::dropScanWorker(bool kill)
{
    if (m_scanWorker)
        releaseWorker(std::move(m_scanWorker), kill);
}

void LibraryIndexer::releaseWorker(std::unique_ptr<Worker> worker, bool kill)
{
    worker->Process->disconnect(this);
    worker->Timer->disconnect(this);
    worker->Timer->stop();
    if (kill) {
        worker->Process->kill();
        worker->Process->waitForFinished(5000);
        worker->Process->deleteLater();
    } else if (worker->Process->state() != QProcess::NotRunning) {
        // Idle between pages: it ends at the end of its input.
        connect(worker->Process, &QProcess::finished, worker->Process, &QObject::deleteLater);
        worker->Process->closeWriteChannel();
    } else {
        worker->Process->deleteLater();
    }
    worker->Timer->deleteLater();
}
