#include "libraryreader.h"

#include "services/threadowned.h"

#include <QFile>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// One range's connection, made, used and closed on its own thread (a Qt SQL connection belongs
// to the thread that made it).
class LibraryReader::Range {
public:
    Range(const QString &database, int number)
        : m_database(database), m_context(std::make_unique<Connection>(), QStringLiteral("library range %1").arg(number))
    {
    }

    // Runs `job` on the range's thread with its connection (made anew for a new generation),
    // then releases `done`. Ok() tells whether the connection could be had and the job succeeded.
    void Run(std::function<bool(const LibraryIndex &)> job, int generation, QSemaphore *done)
    {
        m_ok = false;
        QMetaObject::invokeMethod(m_context.get(), [this, c = m_context.get(), job = std::move(job), generation, done] {
            if (std::exchange(c->Generation, generation) != generation)
                c->Index.reset();
            if (!c->Index) {
                c->Index = std::make_unique<LibraryIndex>(m_database);
                if (!c->Index->OpenExisting())
                    c->Index.reset();
            }
            m_ok = c->Index && job(*c->Index);
            done->release();
        });
    }
    bool Ok() const { return m_ok; }

private:
    // Lives in the range's thread and goes with it, closing the connection there.
    struct Connection : QObject {
        std::unique_ptr<LibraryIndex> Index;
        int Generation = 0;
    };
    QString m_database;
    ThreadOwned<Connection> m_context;
    bool m_ok = false; // written by the range's thread before `done` is released
};

LibraryReader::LibraryReader(QString database, int ranges) : m_index(database)
{
    if (ranges > 1)
        for (int i = 0; i < ranges; ++i)
            m_ranges.push_back(std::make_unique<Range>(database, i));
}

LibraryReader::~LibraryReader() = default;

int LibraryReader::DefaultRanges() { return std::clamp(QThread::idealThreadCount(), 1, MaxRanges); }

namespace {
// What tells a file made anew under the same name from the one opened.
QByteArray identityOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
#else
    Q_UNUSED(path);
    return QByteArrayLiteral("-"); // an open file cannot be deleted there, so it is never replaced under us
#endif
}
} // namespace

Outcome<void> LibraryReader::Open()
{
    ++m_generation;
    m_identity = identityOf(m_index.Path());
    return m_index.OpenExisting();
}

bool LibraryReader::runAll(const std::function<bool(qsizetype, const LibraryIndex &)> &job, qsizetype count)
{
    QSemaphore done;
    for (qsizetype i = 0; i < count; ++i)
        m_ranges[size_t(i)]->Run([&job, i](const LibraryIndex &index) { return job(i, index); }, m_generation, &done);
    done.acquire(int(count));
    return std::all_of(m_ranges.cbegin(), m_ranges.cbegin() + count, [](const auto &range) { return range->Ok(); });
}

Outcome<QList<LibraryResult>> LibraryReader::Search(const LibraryQuery &query, int limit)
{
    if (query.IsEmpty() || limit <= 0)
        return QList<LibraryResult>{};
    if (identityOf(m_index.Path()) != m_identity)
        if (const Outcome<void> opened = Open(); !opened)
            return Outcome<QList<LibraryResult>>::Fail(opened.reason());
    return SearchOrNearest(query, [&](const LibraryQuery &q) { return searchOnce(q, limit); });
}

Outcome<QList<LibraryResult>> LibraryReader::searchOnce(const LibraryQuery &query, int limit)
{
    const std::pair<qint64, qint64> ids = m_index.FileIds(); // plain names: lambdas below take them
    const qint64 last = ids.second;
    const qint64 files = last - ids.first + 1;
    const qsizetype count = qsizetype(m_ranges.size());
    if (count == 0 || files < count)
        return m_index.SearchOnce(query, limit);

    // Each range ranks its files; range 0 holds the newest, so the hits joined in range order
    // are newest first, as one connection would have found them.
    const bool ownRank = m_index.OwnRanking();
    const bool forms = m_index.Forms();
    const QList<qint64> counts = ownRank ? m_index.PageCounts(query.IncludedPhrases(forms)) : QList<qint64>{};
    std::vector<QList<LibraryHit>> found(static_cast<size_t>(count));
    const bool ranked = runAll(
        [&](qsizetype i, const LibraryIndex &index) {
            // Scores from another kind of ranking would not compare.
            if (index.OwnRanking() != ownRank || index.Forms() != forms)
                return false;
            Outcome<QList<LibraryHit>> ranked =
                index.RankPages(query, counts, last - files * (i + 1) / count + 1, last - files * i / count);
            if (ranked)
                found[size_t(i)] = std::move(*ranked);
            return ranked.ok();
        },
        count);
    if (!ranked)
        return m_index.SearchOnce(query, limit); // one connection for the whole query
    QList<LibraryHit> hits;
    for (const QList<LibraryHit> &part : found)
        hits.append(part.mid(0, LibraryIndex::MaxRankedPages - hits.size()));
    const QList<LibraryHit> best = LibraryIndex::BestOfFiles(hits, limit);

    // The snippets too are built on the ranges' threads, a share each.
    const qsizetype shares = std::min<qsizetype>(count, best.size());
    std::vector<QList<LibraryResult>> described(static_cast<size_t>(shares));
    const bool ok = shares == 0
        || runAll(
            [&](qsizetype i, const LibraryIndex &index) {
                const qsizetype from = best.size() * i / shares;
                Outcome<QList<LibraryResult>> share =
                    index.Describe(best.mid(from, best.size() * (i + 1) / shares - from), query);
                if (share)
                    described[size_t(i)] = std::move(*share);
                return share.ok();
            },
            shares);
    if (!ok)
        return m_index.Describe(best, query);
    QList<LibraryResult> results;
    for (QList<LibraryResult> &part : described)
        results.append(std::move(part));
    return results;
}
