#include "libraryindex.h"

#include "services/datapaths.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
constexpr int ApplicationId = 0x564C4942; // "VLIB"
constexpr int SchemaVersion = 2;
constexpr int BusyTimeoutMs = 5000;
constexpr int PageBits = 20;

QAtomicInteger<quint64> g_connections;

qint64 firstRow(qint64 fileId) { return fileId << PageBits; }
qint64 lastRow(qint64 fileId) { return (fileId << PageBits) | LibraryIndex::MaxPage; }

// Runs statements of one transaction; the first failure is kept.
class Batch {
public:
    explicit Batch(const QSqlDatabase &db) : m_db(db) {}
    bool Exec(const QString &sql, const QVariantList &values = {})
    {
        if (!m_error.isEmpty())
            return false;
        QSqlQuery query(m_db);
        if (!query.prepare(sql)) {
            m_error = query.lastError().text();
            return false;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            m_error = query.lastError().text();
            return false;
        }
        m_last = query.lastInsertId();
        return true;
    }
    bool Fail(const QString &error)
    {
        m_error = error;
        return false;
    }
    QVariant LastInsertId() const { return m_last; }
    const QString &Error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_error;
    QVariant m_last;
};

// BEGIN IMMEDIATE takes the write lock at once, so the busy time-out covers the whole
// transaction instead of failing half-way when another writer holds the file.
// Inside a batch (LibraryIndex::Begin) the same steps run under a savepoint: a failed file
// takes back only its own rows.
template <typename Body>
bool inTransaction(const QSqlDatabase &db, bool nested, QString *error, Body body)
{
    Batch batch(db);
    const QString begin = nested ? QStringLiteral("SAVEPOINT one") : QStringLiteral("BEGIN IMMEDIATE");
    const QString end = nested ? QStringLiteral("RELEASE one") : QStringLiteral("COMMIT");
    if (batch.Exec(begin) && body(batch) && batch.Exec(end))
        return true;
    if (nested) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO one"));
        QSqlQuery(db).exec(QStringLiteral("RELEASE one"));
    } else {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    if (error)
        *error = batch.Error();
    return false;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, bool *ok)
{
    QSqlQuery query(db);
    *ok = query.exec(sql) && query.next();
    return *ok ? query.value(0) : QVariant();
}
} // namespace

QString LibraryDatabaseFile() { return QDir(DataPaths::DataFolder()).filePath(QStringLiteral("Library.db")); }

LibraryIndex::LibraryIndex(QString path)
    : m_path(std::move(path)),
      m_connection(QStringLiteral("library-%1").arg(g_connections.fetchAndAddRelaxed(1)))
{
}

LibraryIndex::~LibraryIndex()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase LibraryIndex::Database() const { return QSqlDatabase::database(m_connection, false); }

bool LibraryIndex::connect(QString *error)
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid()) {
        *error = QStringLiteral("the SQLite driver is missing");
        return false;
    }
    db.close();
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

LibraryIndex::Verdict LibraryIndex::inspect(bool thorough) const
{
    const QSqlDatabase db = Database();
    bool ok = false;
    const int tables = scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &ok).toInt();
    if (!ok)
        return Verdict::Bad; // not a database, or damaged at its start
    const int id = scalar(db, QStringLiteral("PRAGMA application_id"), &ok).toInt();
    const int version = ok ? scalar(db, QStringLiteral("PRAGMA user_version"), &ok).toInt() : 0;
    if (!ok)
        return Verdict::Bad;
    if (tables == 0 && id == 0)
        return Verdict::Empty;
    if (id != ApplicationId || version != SchemaVersion)
        return Verdict::Bad;
    scalar(db, QStringLiteral("SELECT count(*) FROM files"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM pages WHERE rowid = 0"), &ok);
    if (ok && thorough)
        ok = scalar(db, QStringLiteral("PRAGMA quick_check"), &ok).toString() == QLatin1String("ok") && ok;
    return ok ? Verdict::Good : Verdict::Bad;
}

bool LibraryIndex::createSchema(QString *error)
{
    const QSqlDatabase db = Database();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    return inTransaction(db, false, error, [](Batch &b) {
        return b.Exec(QStringLiteral("CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                                     "size INTEGER NOT NULL, mtime INTEGER NOT NULL, state INTEGER NOT NULL, "
                                     "pages INTEGER NOT NULL)"))
            // '-' is a word character: part numbers stay whole (see LibraryText). The prefix
            // indexes make short prefixes (LM*, TPS*) one list to read instead of thousands.
            && b.Exec(QStringLiteral("CREATE VIRTUAL TABLE pages USING fts5(body, tokenize = \"unicode61 tokenchars '-'\", "
                                     "prefix = '2 3')"))
            && b.Exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId))
            && b.Exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    });
}

bool LibraryIndex::rebuild(QString *error)
{
    m_batch = false;
    Database().close();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = m_path + QLatin1String(suffix);
        if (QFile::exists(file) && !QFile::remove(file)) {
            *error = QStringLiteral("cannot replace the damaged %1").arg(m_path);
            return false;
        }
    }
    m_rebuilt = true;
    return connect(error) && createSchema(error);
}

bool LibraryIndex::Open(bool thorough, QString *error)
{
    QString reason;
    m_rebuilt = false;
    if (!connect(&reason)) {
        // A file SQLite will not even open is rebuilt; a folder we cannot write is the caller's.
        if (!QFile::exists(m_path) || !rebuild(&reason)) {
            if (error)
                *error = reason;
            return false;
        }
        return true;
    }
    bool ok = true;
    switch (inspect(thorough)) {
    case Verdict::Good:
        break;
    case Verdict::Empty:
        ok = createSchema(&reason);
        break;
    case Verdict::Bad:
        ok = rebuild(&reason);
        break;
    }
    if (ok) {
        QSqlQuery pragmas(Database());
        ok = pragmas.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && pragmas.next()
            && pragmas.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        QSqlQuery(Database()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (!ok)
            reason = QStringLiteral("%1 cannot be written").arg(m_path);
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

bool LibraryIndex::Begin(QString *error)
{
    QSqlQuery query(Database());
    if (m_batch || query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return m_batch = true;
    if (error)
        *error = query.lastError().text();
    return false;
}

bool LibraryIndex::Commit(QString *error)
{
    if (!std::exchange(m_batch, false))
        return true;
    QSqlQuery query(Database());
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    if (error)
        *error = query.lastError().text();
    QSqlQuery(Database()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool LibraryIndex::OpenExisting(QString *error)
{
    QString reason;
    if (!QFile::exists(m_path) || !connect(&reason) || inspect(false) != Verdict::Good) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("the library is not ready") : reason;
        Database().close();
        return false;
    }
    return true;
}

QHash<QString, LibraryFile> LibraryIndex::Files(QString *error) const
{
    QHash<QString, LibraryFile> files;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, path, size, mtime, state, pages FROM files"))) {
        if (error)
            *error = query.lastError().text();
        return files;
    }
    while (query.next()) {
        LibraryFile file;
        file.Id = query.value(0).toLongLong();
        file.Path = query.value(1).toString();
        file.Size = query.value(2).toLongLong();
        file.MTime = query.value(3).toLongLong();
        file.State = ExtractProtocol::FileState(std::clamp(query.value(4).toInt(), 0, 2));
        file.Pages = query.value(5).toInt();
        files.insert(file.Path, file);
    }
    return files;
}

bool LibraryIndex::Store(LibraryFile &file, const QList<std::pair<int, QString>> &pages, QString *error)
{
    return inTransaction(Database(), m_batch, error, [&](Batch &b) {
        if (!b.Exec(QStringLiteral("INSERT INTO files(path, size, mtime, state, pages) VALUES(?, ?, ?, ?, ?) "
                                   "ON CONFLICT(path) DO UPDATE SET size = excluded.size, mtime = excluded.mtime, "
                                   "state = excluded.state, pages = excluded.pages"),
                    {file.Path, file.Size, file.MTime, int(file.State), file.Pages}))
            return false;
        QSqlQuery idQuery(Database());
        idQuery.prepare(QStringLiteral("SELECT id FROM files WHERE path = ?"));
        idQuery.addBindValue(file.Path);
        if (!idQuery.exec() || !idQuery.next())
            return b.Fail(idQuery.lastError().text());
        const qint64 id = idQuery.value(0).toLongLong();
        file.Id = id;
        if (!b.Exec(QStringLiteral("DELETE FROM pages WHERE rowid BETWEEN ? AND ?"), {firstRow(id), lastRow(id)}))
            return false;
        QSqlQuery insert(Database());
        insert.prepare(QStringLiteral("INSERT INTO pages(rowid, body) VALUES(?, ?)"));
        for (const auto &[number, text] : pages) {
            if (number < 1 || number > MaxPage)
                continue;
            insert.bindValue(0, firstRow(id) | number);
            insert.bindValue(1, text);
            if (!insert.exec())
                return b.Fail(insert.lastError().text());
        }
        return true;
    });
}

bool LibraryIndex::Remove(const QList<qint64> &ids, QString *error)
{
    if (ids.isEmpty())
        return true;
    return inTransaction(Database(), m_batch, error, [&](Batch &b) {
        for (const qint64 id : ids) {
            if (!b.Exec(QStringLiteral("DELETE FROM pages WHERE rowid BETWEEN ? AND ?"), {firstRow(id), lastRow(id)})
                || !b.Exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {id}))
                return false;
        }
        return true;
    });
}

QList<LibraryResult> LibraryIndex::Search(const LibraryQuery &query, int limit, QString *error) const
{
    QList<LibraryResult> results;
    if (query.IsEmpty() || limit <= 0)
        return results;
    // The best page of each file among the ranked pages, then the page text and file for the
    // few kept. Ranking costs per matching page; a query that matches more pages than
    // MaxRankedPages ranks those of the files indexed last (highest rowids), which keeps a
    // word found on nearly every page as quick as a rare one.
    QSqlQuery sql(Database());
    sql.setForwardOnly(true);
    sql.prepare(QStringLiteral(
        "SELECT f.path, f.size, m.rid & %1, p.body FROM "
        "(SELECT rid, min(r) AS best FROM "
        "  (SELECT rowid AS rid, rank AS r FROM pages WHERE pages MATCH ? ORDER BY rowid DESC LIMIT ?) "
        " GROUP BY rid >> %2 ORDER BY best LIMIT ?) AS m "
        "JOIN pages AS p ON p.rowid = m.rid JOIN files AS f ON f.id = m.rid >> %2 ORDER BY m.best")
                    .arg(MaxPage)
                    .arg(PageBits));
    sql.addBindValue(query.MatchExpression());
    sql.addBindValue(MaxRankedPages);
    sql.addBindValue(std::min(limit, MaxResults));
    if (!sql.exec()) {
        if (error)
            *error = sql.lastError().text();
        return results;
    }
    while (sql.next()) {
        LibraryResult result;
        result.Path = sql.value(0).toString();
        result.Size = sql.value(1).toLongLong();
        result.Page = sql.value(2).toInt();
        result.Snippet = BuildSnippet(sql.value(3).toString(), query.Include);
        results.append(std::move(result));
    }
    return results;
}
