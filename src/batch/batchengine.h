#pragma once
#include "partmatch.h"

#include "download/downloadpool.h"
#include "history/historyfile.h"
#include "history/historywriter.h"
#include "services/pagerequest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QNetworkAccessManager;
struct PartsList;

// One part name of a batch and where it stands.
// Copied: the history's file of the datasheet, saved in another folder, copied into this one.
enum class BatchState { Waiting, Searching, Downloading, Saved, Copied, AlreadyHave, NotFound, Failed, Skipped, Cancelled };

struct BatchItem {
    QString Name;
    BatchState State = BatchState::Waiting;
    MatchKind Match = MatchKind::None;
    QString PartNo;  // the chosen result's part number
    QString PageUrl; // its link
    QString File;    // saved or already there: the file's path
    QString Reason;  // why it was not fetched, or a note on a saved one
    QString Note;    // how it was found, when not by a plain search ("from its link", ...)
    bool Ended() const { return State >= BatchState::Saved; }
};

// Runs a whole parts list: a search per name (a few at once), the match rule on its results,
// and a download of each match that is not there yet. Every name ends in exactly one state.
class BatchEngine : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString SaveFolder;
        bool Again = false;      // fetch what the history or the folder already holds
        QString HistoryPath;     // read for "already have"; empty: no history
        // Instead of reading HistoryPath: where a history already in memory (the window's list)
        // says a link was saved, nothing when it holds no record of it.
        std::function<std::optional<QString>(const QString &link)> SavedInHistory;
        bool RecordHistory = true; // append a record per saved file (off where the window does it)
        // Parts that carry their own datasheet (a schematic's Datasheet field), by name as in the
        // list (case ignored): web addresses fetched in order before any search (an address that
        // gives no PDF falls back to the search), or a PDF already there.
        QHash<QString, QStringList> Links;
        QHash<QString, QString> LocalFiles;
        int ParallelSearches = 4;
        int SearchTimeoutMs = 30000;
    };

    // Downloads go through the pool's queue; the pool may be the window's, shared with its own.
    explicit BatchEngine(DownloadPool *pool, QObject *parent = nullptr);
    ~BatchEngine() override;

    // Names shorter than three characters become Skipped rows at the end. Finished comes from
    // the event loop, also for a list with nothing to search. False (and nothing changes) while
    // a batch runs.
    bool Start(const PartsList &list, const Options &options);
    // Stops the searches and the queued and running downloads (their part files go right
    // after, at the latest with the pool); names not ended become Cancelled. A download that
    // was just saving its file ends as saved.
    void Cancel();

    bool IsRunning() const { return m_running; }
    bool WasCancelled() const { return m_cancelled; }
    const QList<BatchItem> &Items() const { return m_items; }
    int EndedCount() const { return m_ended; }
    // The item a queued download of this batch belongs to, or -1.
    int ItemOfJob(DownloadJobId job) const { return m_jobs.value(job, -1); }

signals:
    // A file was saved: its record (appended to the history when RecordHistory is on).
    void FileSaved(int index, const HistoryRecord &record);
    // The history's file of another folder was copied into the save folder (after FileSaved):
    // no download of the pool's, so a window's completion handling never sees it.
    void FileCopied(int index, const HistoryRecord &record);
    void ItemChanged(int index);
    void ItemEnded(int index);
    void Finished();

private:
    void pump();
    void startSearch(int index);
    // A part's own links (batchlinks.cpp).
    bool hasLinks(int index) const;
    void startLink(int index, int attempt);
    void linkDone(int index, int attempt, const DownloadJobResult &result);
    void linkGaveNothing(int index, int attempt, const QString &why);
    void saved(int index, const DownloadJobResult &result);
    void searchDone(int index, PageRequest *request);
    void matched(int index, const PartMatch &match);
    void downloadDone(const DownloadJobResult &result);
    void end(int index, BatchState state, const QString &reason = {});
    void recordSaved(int index, BatchState state, const QString &path, const QString &note);
    bool copyFromHistory(int index, const QString &had);
    bool inSaveFolder(const QString &file) const;
    void checkFinished();
    void loadHistory();
    std::optional<QString> savedInHistory(const QString &link) const;

    DownloadPool *m_pool;
    QNetworkAccessManager *m_network;
    Options m_options;
    QList<BatchItem> m_items;
    int m_next = 0;  // the next name to search
    int m_ended = 0;
    std::unordered_map<int, std::unique_ptr<PageRequest>> m_searches; // item index -> request in flight
    QHash<DownloadJobId, int> m_jobs;     // queued download -> item index
    QHash<DownloadJobId, int> m_linkJobs; // a part's own link being fetched -> which of its links
    QHash<QString, int> m_linkOwners;     // own link -> the item that fetches it
    QHash<QString, QList<QPair<int, int>>> m_linkWaiting; // own link -> (item, attempt) of the others
    QHash<QString, QString> m_linkFailed; // own link -> why it gave nothing
    QList<int> m_fallbacks;               // items whose links gave nothing: searched next
    QHash<int, QString> m_linkFailures;   // item -> why its links gave nothing
    bool m_linksStarted = false;
    QHash<QString, QString> m_historyFiles; // page link -> saved path, from History.log
    QHash<QString, int> m_links;            // page link -> first item of this batch with it
    HistoryWriter m_writer; // last, so it goes first: no answer comes to a half-gone engine
    bool m_running = false;
    bool m_cancelled = false;
    bool m_finishTold = true;
};
