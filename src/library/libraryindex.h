#pragma once
#include "extractprotocol.h"
#include "libraryquery.h"
#include "librarysnippet.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

// One PDF as the index knows it; a file is extracted again when its size or time changed.
struct LibraryFile {
    qint64 Id = 0;
    QString Path;
    qint64 Size = 0;
    qint64 MTime = 0; // milliseconds since the epoch
    ExtractProtocol::FileState State = ExtractProtocol::FileState::Text;
    int Pages = 0;
};

// One hit: a file and its best page.
struct LibraryResult {
    QString Path;
    int Page = 0; // counts from 1
    qint64 Size = 0;
    LibrarySnippet Snippet;
};

// Library.db in the data folder, beside History.log.
QString LibraryDatabaseFile();

// Library.db: a table of files and an FTS5 table of their pages (rowid = file id << 20 | page).
// One connection per object and thread. A file that is not a database, belongs to another
// program or another layout, or fails its check is deleted and made anew: it is only a cache.
class LibraryIndex {
public:
    static constexpr int MaxResults = 200;
    static constexpr int MaxRankedPages = 5000;
    static constexpr int MaxPage = (1 << 20) - 1;

    explicit LibraryIndex(QString path);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex &) = delete;
    LibraryIndex &operator=(const LibraryIndex &) = delete;

    // Opens, creating or rebuilding as needed; `thorough` also checks every page of the file
    // (the indexer does, once per start). False with the reason when it cannot be used at all.
    bool Open(bool thorough, QString *error);
    // For a reader beside the indexer: opens a good file as it is, and touches nothing else.
    bool OpenExisting(QString *error);
    bool WasRebuilt() const { return m_rebuilt; }
    const QString &Path() const { return m_path; }

    QHash<QString, LibraryFile> Files(QString *error = nullptr) const;
    // Replaces the file's row and pages in one transaction; a kill leaves the previous state.
    // Sets file.Id.
    bool Store(LibraryFile &file, const QList<std::pair<int, QString>> &pages, QString *error);
    bool Remove(const QList<qint64> &ids, QString *error);
    // Several Store and Remove calls as one transaction: far fewer, larger index segments than
    // one transaction per file. A kill before Commit leaves the state before Begin.
    bool Begin(QString *error);
    bool Commit(QString *error);
    bool InBatch() const { return m_batch; }

    // Best first (BM25), one result per file, at most `limit`; beyond MaxRankedPages matching
    // pages, only those of the files indexed last are ranked. A query that is empty finds
    // nothing; a database error finds nothing and gives its text in `error` (never for users).
    QList<LibraryResult> Search(const LibraryQuery &query, int limit = MaxResults, QString *error = nullptr) const;

    QSqlDatabase Database() const;

private:
    enum class Verdict { Good, Empty, Bad };
    Verdict inspect(bool thorough) const;
    bool createSchema(QString *error);
    bool rebuild(QString *error);
    bool connect(QString *error);

    QString m_path;
    QString m_connection;
    bool m_rebuilt = false;
    bool m_batch = false;
};
