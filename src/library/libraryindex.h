#pragma once
#include "extractprotocol.h"
#include "libraryquery.h"
#include "librarysnippet.h"

#include "services/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// One PDF as the index knows it; a file is extracted again when its size or time changed.
struct LibraryFile {
    qint64 Id = 0;
    QString Path;
    qint64 Size = 0;
    qint64 MTime = 0; // milliseconds since the epoch
    ExtractProtocol::FileState State = ExtractProtocol::FileState::Text;
    int Pages = 0;
    QString Site; // what the site said of it (part number, description), in index form
};

// A page made ready for the index where it was read (the extraction workers): its text
// compressed as Library.db keeps it and its words split as the index takes them
// (LibraryRank::Split), so the one writer only inserts.
struct IndexPage {
    int Number = 0; // counts from 1
    QByteArray Body;
    QByteArray Forms;
    qsizetype TextSize = 0; // characters of the text
    bool Counted = false;   // its forms are in the counts given with the file (Store)

    static IndexPage Of(int number, const QString &text);
    static QByteArray Pack(const QString &text);
    static QString Unpack(const QByteArray &body);
};

// What the site said of a datasheet saved by this program (SiteNotes), kept for the path it
// was saved at, while its History record lasts.
struct SiteNote {
    QString Path;
    QString Name; // the file name of Path, which also names a copy elsewhere in the folder
    QString Site; // part number and description, in index form
    qint64 Added = 0; // ms since the epoch
    bool operator==(const SiteNote &) const = default;
};

// Where a result matched: the page's text, the file's name, or what the site said of it.
enum class LibraryField { Page, Name, Site };

// One hit: a file and its best page.
struct LibraryResult {
    QString Path;
    int Page = 0; // counts from 1
    qint64 Size = 0;
    LibraryField Field = LibraryField::Page;
    double Score = 0; // BM25, lower is better (as LibraryHit)
    LibrarySnippet Snippet; // of the field that matched
    QString Nearest; // the shorter part number found instead of one that found nothing
    QStringList AlsoAt; // other paths of the same bytes
    bool Scanned = false; // the page's text was read by OCR
};

// A page without a text layer, as OCR left it.
enum class ScanState { Waiting = 0, Read = 1, Blank = 2, Failed = 3 };

// A page waiting for OCR.
struct LibraryScan {
    qint64 Row = 0; // file id << 20 | page
    QString Path;
    int Page = 0;
};

// Which of a page-1 row's texts (index form) holds most of the query's words.
LibraryField StrongestField(const LibraryWordMatcher &matcher, QStringView body, QStringView name, QStringView site);

// Results of the same bytes as an earlier one are left out: their paths are in its AlsoAt.
void FoldDuplicates(QList<LibraryResult> &results);

// A ranked page: rowid (file id << 20 | page) and score, lower is better.
struct LibraryHit {
    qint64 Row = 0;
    double Score = 0;
};

// `search(query)` for the query, and when that finds nothing, for the nearest part-number
// family (LibraryQuery::Nearer): its results are marked with the number searched. The same
// bytes at several paths are one result (FoldDuplicates).
template <typename Search>
Outcome<QList<LibraryResult>> SearchOrNearest(const LibraryQuery &query, Search &&search)
{
    Outcome<QList<LibraryResult>> results = search(query);
    if (results && !results->isEmpty()) {
        FoldDuplicates(*results);
        return results;
    }
    if (!results)
        return results;
    for (const auto &[nearer, number] : query.Nearer()) {
        results = search(nearer);
        if (!results)
            break;
        if (!results->isEmpty()) {
            for (LibraryResult &result : *results)
                result.Nearest = number;
            break;
        }
    }
    if (results)
        FoldDuplicates(*results);
    return results;
}

// Library.db in the data folder, beside History.log.
QString LibraryDatabaseFile();

// Library.db: a table of files and an FTS5 table of their pages (rowid = file id << 20 | page).
// Page 1's row also holds the file's name and what the site said of it, weighted above the
// page text (NameWeight, SiteWeight); a file without text has that row all the same.
// One connection per object and thread. A file that is not a database, belongs to another
// program or another layout, or fails its check is deleted and made anew: it is only a cache.
class LibraryIndex {
public:
    static constexpr int MaxResults = 200;
    static constexpr int MaxRankedPages = 5000;
    static constexpr int MaxPage = (1 << 20) - 1;
    static constexpr int MaxPrefixWords = 20000; // words of the index a prefix's count adds up
    // A name's word is the strongest hint there is; the site's description comes next.
    static constexpr double NameWeight = 8.0;
    static constexpr double SiteWeight = 4.0;

    // Bm25 ranks with FTS5's bm25(), as builds without LibraryRank do (same order for words).
    enum class Ranking { Own, Bm25 };
    explicit LibraryIndex(QString path, Ranking ranking = Ranking::Own);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex &) = delete;
    LibraryIndex &operator=(const LibraryIndex &) = delete;

    // Opens, creating or rebuilding as needed; `thorough` also checks every page of the file
    // (the indexer does, once per start). Fails when it cannot be used at all.
    Outcome<void> Open(bool thorough);
    // For a reader beside the indexer: opens a good file as it is, and touches nothing else.
    Outcome<void> OpenExisting();
    bool WasRebuilt() const { return m_rebuilt; }
    // Why the last Open made the file anew: it was laid out by another version of the program
    // (or for another tokenizer), or it was damaged or not ours. None when it did not.
    enum class Rebuild { None, OtherLayout, Damaged };
    Rebuild RebuiltBecause() const { return m_rebuiltBecause; }
    const QString &Path() const { return m_path; }

    Outcome<QHash<QString, LibraryFile>> Files() const;
    // Replaces the file's row and pages in one transaction; a kill leaves the previous state.
    // Sets file.Id.
    // `counted`: pages per form of the pages marked Counted, as their worker summed them.
    Outcome<void> Store(LibraryFile &file, const QList<IndexPage> &pages, const QHash<QByteArray, qint64> &counted = {});
    Outcome<void> Store(LibraryFile &file, const QList<std::pair<int, QString>> &pages);
    Outcome<void> Remove(const QList<qint64> &ids);
    // The file's pages without a text layer wait for OCR (until the file is stored again).
    Outcome<void> MarkScans(qint64 fileId, const QList<int> &pages);
    // Every page waiting for OCR, file by file in the order they were indexed.
    Outcome<QList<LibraryScan>> WaitingScans() const;
    // What OCR read on a waiting page: its text joins the index, marked as read so; a file
    // that had no text now has some.
    Outcome<void> StoreScan(qint64 row, ScanState state, const IndexPage &text);
    // Files that share their size with another and whose bytes have no hash yet: only these
    // can be the same bytes, so only these are read through (LibraryIndexer).
    Outcome<QList<LibraryFile>> UnhashedTwins() const;
    // Replaces what the site said of the file (page 1's site field) without taking its pages again.
    Outcome<void> SetSite(qint64 id, const QString &site);
    Outcome<void> KeepSiteNote(const SiteNote &note);
    Outcome<QList<SiteNote>> SiteNotes() const;
    Outcome<void> DropSiteNotes(const QStringList &paths);
    // A small value the index keeps for its writer (empty when none).
    QString Setting(const QString &key) const;
    Outcome<void> SetSetting(const QString &key, const QString &value);
    Outcome<void> SetHash(qint64 id, const QByteArray &hash);
    // Several Store and Remove calls as one transaction: far fewer, larger index segments than
    // one transaction per file. A kill before Commit leaves the state before Begin.
    // A write that fails inside the batch takes the whole batch back: InBatch() is then false
    // and what it held is as before Begin.
    Outcome<void> Begin();
    Outcome<void> Commit();
    // Hands the open batch's commit over as work for another thread; until that work has run,
    // nothing else may use this index. Null when no batch is open, or when the commit cannot
    // leave this thread (the batch is then still open, for Commit).
    std::function<Outcome<void>()> TakeCommit();
    bool InBatch() const { return m_batch; }
    // Whether queries rank with the counts kept in Library.db (LibraryRank) rather than bm25().
    bool OwnRanking() const { return m_ownRank; }

    // Best first (BM25), one result per file, at most `limit`; beyond MaxRankedPages matching
    // pages, only those of the files indexed last are ranked. A query that is empty finds
    // nothing; a database error fails with its text (never for users).
    // Also answers with the nearest part-number family when the query itself finds nothing.
    Outcome<QList<LibraryResult>> Search(const LibraryQuery &query, int limit = MaxResults) const;
    // The query's own answer only.
    Outcome<QList<LibraryResult>> SearchOnce(const LibraryQuery &query, int limit = MaxResults) const;

    // Search in three steps, for a reader that ranks ranges of files on several connections.
    // The matching pages of files firstFile..lastFile, newest first, at most MaxRankedPages, scored
    // with `counts` (PageCounts of the included terms).
    Outcome<QList<LibraryHit>> RankPages(const LibraryQuery &query, const QList<qint64> &counts, qint64 firstFile,
                                         qint64 lastFile) const;
    // The best page of each file among `hits`, best first, at most `limit`.
    static QList<LibraryHit> BestOfFiles(const QList<LibraryHit> &hits, int limit);
    // File, size, page and snippet of each page, in the same order.
    Outcome<QList<LibraryResult>> Describe(const QList<LibraryHit> &pages, const LibraryQuery &query) const;
    // The lowest and highest file id; first > second when there are none.
    std::pair<qint64, qint64> FileIds() const;

    // The pages each phrase is on, as the ranking takes them from the word counts: exact for a
    // word, the rarest word's count for a phrase, the sum over the words a prefix starts.
    QList<qint64> PageCounts(const QList<LibraryPhrase> &phrases) const;
    // Whether the pages are split by the tokenizer that adds word forms (LibraryRank): stems and
    // part-number families are found only then.
    bool Forms() const { return m_forms; }

    QSqlDatabase Database() const;

private:
    Outcome<void> kept(Outcome<void> result); // a batch whose write failed is gone
    enum class Verdict { Good, Empty, Bad };
    Verdict inspect(bool thorough, Rebuild *why = nullptr) const;
    Outcome<void> createSchema();
    Outcome<void> rebuild();
    Outcome<void> connect();

    QString m_path;
    QString m_connection;
    bool m_rebuilt = false;
    Rebuild m_rebuiltBecause = Rebuild::None;
    bool m_batch = false;
    Ranking m_ranking;
    bool m_ownRank = false;
    bool m_forms = false;
    QHash<QByteArray, qint64> m_pendingCounts; // pages per form (UTF-8) of the batch, written at Commit
};
