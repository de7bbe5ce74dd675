#pragma once
#include "libraryindex.h"
#include "sitenotes.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <utility>
#include <vector>

class FolderWatcher;
class QLockFile;
class QProcess;
class QTimer;

// Brings Library.db up to date with the PDFs of its folders (the save folder and the project
// folders kept in Library.folders): new and changed files (path, size, time) are extracted by
// worker processes, a few at once, each file within a time limit; files that are gone, or whose
// folder is no longer one of them, are dropped. A folder that is not there drops nothing. Pages
// without a text layer are then read by OCR, one at a time in a child of the lowest priority,
// each within the same time limit. One indexer writes at a time (a lock file beside the
// database); another copy that finds the lock taken leaves the index as it is. Lives in one
// thread: call its slots through queued calls from others.
class LibraryIndexer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString Database;      // Library.db
        QString Program;       // run as the worker; empty: this program
        QStringList Arguments; // empty: {"--index-worker"}
        int Workers = 0;       // 0: a few, by the number of processors
        int FileTimeLimitMs = 60000;
        // Reads the whole database through once before the first pass (a second or two per
        // gigabyte); without it, damage is found when a read or write fails on it.
        bool CheckWholeDatabase = true;
        // Follows the folder as files come and go (FolderWatcher), for the window.
        bool Watch = false;
        // Reads the scanned pages (OCR) once the folder's text is in.
        bool Ocr = true;
        // History.log: what the site said of a saved file lasts as long as its record
        // (SiteNotes). Empty: notes are not followed.
        QString History;
    };

    explicit LibraryIndexer(Options options, QObject *parent = nullptr);
    ~LibraryIndexer() override;

    bool Running() const { return m_running; }
    int Done() const { return m_done; }
    int Total() const { return m_total; }
    int WorkerCount() const { return m_workerLimit; }

    // "indexed 1,234 of 20,000"
    static QString ProgressText(int done, int total);
    // "reading scanned pages: 12 of 80"
    static QString ScanProgressText(int done, int total);

public slots:
    // Takes `folder` as the only folder and brings the index up to date with it.
    void SetFolder(const QString &folder);
    // Takes these folders (the save folder first) and brings the index up to date with them.
    void SetFolders(const QStringList &folders);
    // Brings the index up to date with the current folder (again after a pass that runs).
    void Refresh();
    // Indexes one file of one of the folders now (a download that just landed).
    void IndexFile(const QString &path);
    // A download saved at `path` from a search row with this part number and description: its
    // words are indexed with the file (and with a file of the same name elsewhere in the folder).
    void SiteSaid(const QString &path, const QString &partNo, const QString &description);
    // Ends the pass: workers killed, nothing half-written.
    void Stop();
    // Turns OCR on (the pages waiting are read, after a look at the folder) or off (the page
    // under way is dropped; the pages stay waiting for OCR to come back on).
    void SetOcr(bool on);

signals:
    void Progress(int done, int total);
    // Pages read by OCR in this pass, of those waiting when it began.
    void ScanProgress(int done, int total);
    void FileIndexed(const QString &path, int state); // ExtractProtocol::FileState
    // The index could not be written (a full disk, a lock file that cannot be made: "cannot
    // write the library: <reason>"; Library.db not a regular file: the message naming it); told
    // before the pass's Finished, which carries it too.
    void WriteFailed(const QString &error);
    // Library.db was made anew before this pass: `why` says whether it was laid out by another
    // version of the program or damaged ("the library was made by another version of Vellumar:
    // its files are indexed anew").
    void Rebuilt(const QString &why);
    // A pass ended: fine when the index is up to date, otherwise why not.
    void Finished(const Outcome<void> &result);

private:
    struct Job {
        QString Path;
        qint64 Size = 0;
        qint64 MTime = 0;
    };
    struct Worker {
        QProcess *Process = nullptr;
        QTimer *Timer = nullptr;
        QByteArray Buffer;
        bool Closed = false; // its input is closed: it takes no more files and ends
        // Files sent, in order; the first is the one it works on. The next one is already on
        // its way, so it goes on while this process writes the last one's text.
        QList<Job> Jobs;
        QList<IndexPage> Pages; // of the first
        QHash<QByteArray, qint64> Counts; // of its split pages, when the worker sent them
        bool Counted = false;
        QList<int> Scans; // of the first: its pages without a text layer
        bool Busy() const { return !Jobs.isEmpty(); }
    };

    void scheduleStart();
    void startPass();
    Outcome<void> openIndex();
    void queueFolder();
    void queueFiles(const QStringList &paths);
    void queueIfChanged(const Job &job, bool front);
    void removeGone(const QSet<QString> &present, const QSet<QString> &missingFolders);
    void spawnWorkers();
    void spawnWorker();
    void feed(Worker *worker);
    void onOutput(Worker *worker);
    void onExit(Worker *worker);
    void complete(Worker *worker, ExtractProtocol::FileState state, int pageCount);
    void store(const Job &job, ExtractProtocol::FileState state, int pageCount, const QList<IndexPage> &pages,
               const QHash<QByteArray, qint64> &counts = {}, const QList<int> &scans = {});
    void textDone();
    void feedScan();
    Worker *spawnScanWorker();
    void onScanOutput(Worker *worker);
    void onScanExit(Worker *worker);
    void completeScan(ScanState state, const IndexPage &text);
    void dropScanWorker(bool kill);
    void releaseWorker(std::unique_ptr<Worker> worker, bool kill);
    bool textBusy() const;
    // Per worker: its next files are there while this thread is busy writing a batch.
    static constexpr int FilesInFlight = 4;
    void finishPass(const Outcome<void> &pass = {});
    // The batch committed here and now, after a commit under way has ended.
    void commitBatch();
    // The batch committed on the commit thread while this one goes on reading the workers;
    // files that finish meanwhile are held (m_held) and stored once it has ended.
    void commitInBackground();
    // Waits for a commit under way and takes its end (committed), so the index may be used.
    void settleCommit();
    void committed(const Outcome<void> &result);
    void forgetLostBatch();
    void hashTwins();
    Outcome<void> followSites();
    void dropWorker(Worker *worker);
    void writeFailed(const QString &sqlError);
    bool inFolder(const QString &path) const;

    Options m_options;
    int m_workerLimit = 1;
    QStringList m_folders;
    QList<FolderWatcher *> m_watchers; // one a folder, made in the indexer's thread
    std::unique_ptr<LibraryIndex> m_index;
    SiteNotes m_sites;
    QList<SiteNote> m_newNotes; // told between passes, kept at the next one
    bool m_checked = false; // opened (and, when asked, checked) once
    bool m_damaged = false; // a write failed: check the file before the next pass
    bool m_retried = false; // the pass after a failed write ran
    QString m_writeError;   // of this pass, the first
    QString m_offReason;    // Library.db is no regular file: nothing is indexed in this run
    std::unique_ptr<QLockFile> m_lock;
    QHash<QString, LibraryFile> m_known;
    QList<Job> m_queue;
    QSet<QString> m_queued;
    std::vector<std::unique_ptr<Worker>> m_workers;
    // OCR: the pages waiting, the child reading them (one page in flight) and the count.
    bool m_scanning = false;
    QList<LibraryScan> m_scans;
    std::unique_ptr<Worker> m_scanWorker;
    LibraryScan m_scanPage; // the page in flight
    int m_scanDone = 0;
    int m_scanTotal = 0;
    // Finished files are written in batches of up to BatchMs or BatchText characters.
    static constexpr int BatchMs = 500;
    static constexpr qsizetype BatchText = 16 * 1024 * 1024;
    QTimer *m_commitTimer = nullptr;
    qsizetype m_batchText = 0;
    QList<std::pair<QString, int>> m_batchFiles; // announced once committed
    struct Held {
        Job File;
        ExtractProtocol::FileState State;
        int PageCount;
        QList<IndexPage> Pages;
        QHash<QByteArray, qint64> Counts;
        QList<int> Scans;
    };
    bool m_committing = false;
    QFuture<Outcome<void>> m_commit;
    QFutureWatcher<Outcome<void>> *m_commitWatcher = nullptr;
    QList<std::pair<QString, int>> m_commitFiles; // of the commit under way
    QList<Held> m_held;
    QThreadPool m_commitThread; // one thread; after m_index, so it is gone first
    bool m_running = false;
    bool m_startScheduled = false;
    bool m_wantFolder = false;
    QStringList m_wantFiles;
    int m_done = 0;
    int m_total = 0;
};
