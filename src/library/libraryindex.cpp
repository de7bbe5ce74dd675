#include "libraryindex.h"

#include "services/regularfile.h"

#include "libraryrank.h"
#include "librarytext.h"
#include "services/datapaths.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <string_view>
#include <unordered_set>

namespace {
constexpr int ApplicationId = 0x564C4942; // "VLIB"
constexpr int SchemaVersion = 7;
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

using Counts = QHash<QByteArray, qint64>;

void addCount(Counts &counts, const char *form, qsizetype size, int sign)
{
    // Looked up without a copy: most forms of a batch are there already.
    if (const auto it = counts.find(QByteArray::fromRawData(form, size)); it != counts.end())
        *it += sign;
    else
        counts.insert(QByteArray(form, size), sign);
}

// Pages per form, as the terms table counts them: one for each page the form is on.
void countForms(Counts &counts, const QByteArray &forms, int sign)
{
    std::unordered_set<std::string_view> seen;
    seen.reserve(size_t(forms.size() / 8));
    const char *data = forms.constData();
    qsizetype begin = forms.startsWith(LibraryRank::SplitMark) ? 1 : 0;
    for (qsizetype i = 0; i <= forms.size(); ++i) {
        if (i < forms.size() && data[i] != ' ')
            continue;
        if (i > begin && seen.emplace(data + begin, size_t(i - begin)).second)
            addCount(counts, data + begin, i - begin, sign);
        begin = i + 1;
    }
}

// The same for an index without the forms tokenizer, which splits the text itself.
void countWords(Counts &counts, QStringView body, int sign)
{
    QSet<QByteArray> words;
    for (const LibraryText::Token &t : LibraryText::Tokens(body))
        words.insert(LibraryRank::Fold(body.sliced(t.Begin, t.End - t.Begin)).toUtf8());
    for (const QByteArray &word : words)
        addCount(counts, word.constData(), word.size(), sign);
}

// Writes one page into the index (sign +1) or takes it out (-1; FTS5 is given what it holds
// for it), counting its forms.
bool indexPage(Batch &b, QSqlQuery &statement, qint64 row, const IndexPage &page, int sign, bool forms, Counts &counts)
{
    statement.bindValue(0, row);
    if (forms) {
        statement.bindValue(1, page.Forms); // UTF-8 already: the tokenizer reads the bytes as they are
        countForms(counts, page.Forms, sign);
    } else {
        const QString text = IndexPage::Unpack(page.Body);
        statement.bindValue(1, text);
        countWords(counts, text, sign);
    }
    if (!statement.exec())
        return b.Fail(statement.lastError().text());
    return true;
}

// Takes the pages of a file about to be replaced or dropped out of the index and the counts.
// The index holds no text: the stored page is split again, as its worker split it.
bool dropPages(Batch &b, const QSqlDatabase &db, qint64 id, Counts &counts, bool forms)
{
    QSqlQuery old(db);
    old.setForwardOnly(true);
    old.prepare(QStringLiteral("SELECT id, body FROM bodies WHERE id BETWEEN ? AND ?"));
    old.addBindValue(firstRow(id));
    old.addBindValue(lastRow(id));
    if (!old.exec())
        return b.Fail(old.lastError().text());
    QList<std::pair<qint64, IndexPage>> pages;
    while (old.next()) {
        IndexPage page;
        page.Body = old.value(1).toByteArray();
        if (forms)
            page.Forms = LibraryRank::Split(IndexPage::Unpack(page.Body));
        pages.append({old.value(0).toLongLong(), std::move(page)});
    }
    old.finish();
    QSqlQuery remove(db);
    if (!remove.prepare(QStringLiteral("INSERT INTO pages(pages, rowid, body) VALUES('delete', ?, ?)")))
        return b.Fail(remove.lastError().text());
    for (const auto &[row, page] : pages)
        if (!indexPage(b, remove, row, page, -1, forms, counts))
            return false;
    return b.Exec(QStringLiteral("DELETE FROM bodies WHERE id BETWEEN ? AND ?"), {firstRow(id), lastRow(id)});
}

bool applyCounts(Batch &b, const QSqlDatabase &db, const Counts &counts)
{
    QSqlQuery add(db);
    QSqlQuery drop(db);
    if (!add.prepare(QStringLiteral("INSERT INTO terms(term, pages) VALUES(?, ?) "
                                    "ON CONFLICT(term) DO UPDATE SET pages = pages + excluded.pages"))
        || !drop.prepare(QStringLiteral("DELETE FROM terms WHERE term = ? AND pages <= 0")))
        return b.Fail(add.lastError().text() + drop.lastError().text());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() == 0)
            continue;
        add.bindValue(0, QString::fromUtf8(it.key()));
        add.bindValue(1, it.value());
        if (!add.exec())
            return b.Fail(add.lastError().text());
        if (it.value() < 0) {
            drop.bindValue(0, QString::fromUtf8(it.key()));
            if (!drop.exec())
                return b.Fail(drop.lastError().text());
        }
    }
    return true;
}

// Outside a batch the counts go with the file's rows; in one they are written once at Commit
// (a file whose savepoint fails never gets here).
bool keepCounts(Batch &b, const QSqlDatabase &db, Counts *pending, const Counts &counts)
{
    if (!pending)
        return applyCounts(b, db, counts);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        (*pending)[it.key()] += it.value();
    return true;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, bool *ok)
{
    QSqlQuery query(db);
    *ok = query.exec(sql) && query.next();
    return *ok ? query.value(0) : QVariant();
}
} // namespace

QString LibraryDatabaseFile() { return QDir(DataPaths::DataFolder()).filePath(QStringLiteral("Library.db")); }

LibraryIndex::LibraryIndex(QString path, Ranking ranking)
    : m_path(std::move(path)),
      m_connection(QStringLiteral("library-%1").arg(g_connections.fetchAndAddRelaxed(1))),
      m_ranking(ranking)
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
    m_ownRank = m_ranking == Ranking::Own && LibraryRank::Install(db);
    m_forms = LibraryRank::InstallTokenizer(db);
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
    // Pages split by a tokenizer this build lacks (or without the one it has) are made anew.
    const QString table = scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'pages'"), &ok).toString();
    if (!ok || table.contains(QLatin1String(LibraryRank::TokenizerName)) != m_forms)
        return Verdict::Bad;
    scalar(db, QStringLiteral("SELECT count(*) FROM files"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM pages WHERE rowid = 0"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM bodies WHERE id = 0"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM terms WHERE term = ''"), &ok);
    if (ok && thorough)
        ok = scalar(db, QStringLiteral("PRAGMA quick_check"), &ok).toString() == QLatin1String("ok") && ok;
    return ok ? Verdict::Good : Verdict::Bad;
}

bool LibraryIndex::createSchema(QString *error)
{
    const QSqlDatabase db = Database();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // '-' is a word character: part numbers stay whole (see LibraryText).
    const QString tokenizer = m_forms ? QString::fromLatin1(LibraryRank::TokenizerName)
                                      : QStringLiteral("unicode61 tokenchars '-'");
    // Short prefixes (LM*, TPS*) are one list to read instead of thousands: our tokenizer keeps
    // them as forms of the words (LibraryText::PrefixForm), unicode61 needs FTS5's prefix indexes.
    const QString prefixes = m_forms ? QString() : QStringLiteral("prefix = '2 3', ");
    return inTransaction(db, false, error, [&tokenizer, &prefixes](Batch &b) {
        return b.Exec(QStringLiteral("CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                                     "size INTEGER NOT NULL, mtime INTEGER NOT NULL, state INTEGER NOT NULL, "
                                     "pages INTEGER NOT NULL)"))
            // The text itself is kept compressed in bodies, under the same rowids.
            && b.Exec(QStringLiteral("CREATE VIRTUAL TABLE pages USING fts5(body, tokenize = \"%1\", %2content = '')")
                          .arg(tokenizer, prefixes))
            && b.Exec(QStringLiteral("CREATE TABLE bodies(id INTEGER PRIMARY KEY, body BLOB NOT NULL)"))
            // Pages per word for the ranking (see LibraryRank), kept with the pages.
            && b.Exec(QStringLiteral("CREATE TABLE terms(term TEXT PRIMARY KEY, pages INTEGER NOT NULL) WITHOUT ROWID"))
            && b.Exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId))
            && b.Exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    });
}

bool LibraryIndex::rebuild(QString *error)
{
    m_batch = false;
    m_pendingCounts.clear();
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
    // A pipe or device in its place is never opened, let alone replaced.
    if (const Outcome<void> regular = IsRegularFileOrMissing(m_path); !regular) {
        if (error)
            *error = regular.reason();
        return false;
    }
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
        // FTS5 reads back the segments it merges: a larger cache keeps them (the default is 2 MB).
        QSqlQuery(Database()).exec(QStringLiteral("PRAGMA cache_size=-32768"));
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
    Batch counts(Database());
    const bool counted = applyCounts(counts, Database(), std::exchange(m_pendingCounts, {}));
    QSqlQuery query(Database());
    if (counted && query.exec(QStringLiteral("COMMIT")))
        return true;
    if (error)
        *error = counted ? query.lastError().text() : counts.Error();
    QSqlQuery(Database()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool LibraryIndex::OpenExisting(QString *error)
{
    QString reason;
    if (const Outcome<void> regular = IsRegularFileOrMissing(m_path); !regular) {
        if (error)
            *error = regular.reason();
        return false;
    }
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
        file.State = ExtractProtocol::FileState(std::clamp(query.value(4).toInt(), 0, int(ExtractProtocol::FileState::Last)));
        file.Pages = query.value(5).toInt();
        files.insert(file.Path, file);
    }
    return files;
}

IndexPage IndexPage::Of(int number, const QString &text)
{
    return {number, Pack(text), LibraryRank::Split(text), text.size()};
}

// Compressed, a third of the text's size or less.
QByteArray IndexPage::Pack(const QString &text) { return qCompress(text.toUtf8(), 3); }
QString IndexPage::Unpack(const QByteArray &body) { return QString::fromUtf8(qUncompress(body)); }

bool LibraryIndex::Store(LibraryFile &file, const QList<std::pair<int, QString>> &pages, QString *error)
{
    QList<IndexPage> ready;
    ready.reserve(pages.size());
    for (const auto &[number, text] : pages)
        ready.append(IndexPage::Of(number, text));
    return Store(file, ready, error);
}

bool LibraryIndex::Store(LibraryFile &file, const QList<IndexPage> &pages, QString *error)
{
    Counts counts;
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
        if (!dropPages(b, Database(), id, counts, m_forms))
            return false;
        QSqlQuery insert(Database());
        QSqlQuery body(Database());
        if (!insert.prepare(QStringLiteral("INSERT INTO pages(rowid, body) VALUES(?, ?)"))
            || !body.prepare(QStringLiteral("INSERT INTO bodies(id, body) VALUES(?, ?)")))
            return b.Fail(insert.lastError().text() + body.lastError().text());
        for (const IndexPage &page : pages) {
            if (page.Number < 1 || page.Number > MaxPage)
                continue;
            if (!indexPage(b, insert, firstRow(id) | page.Number, page, +1, m_forms, counts))
                return false;
            body.bindValue(0, firstRow(id) | page.Number);
            body.bindValue(1, page.Body);
            if (!body.exec())
                return b.Fail(body.lastError().text());
        }
        return keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    });
}

bool LibraryIndex::Remove(const QList<qint64> &ids, QString *error)
{
    if (ids.isEmpty())
        return true;
    return inTransaction(Database(), m_batch, error, [&](Batch &b) {
        Counts counts;
        for (const qint64 id : ids) {
            if (!dropPages(b, Database(), id, counts, m_forms) || !b.Exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {id}))
                return false;
        }
        return keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    });
}

QList<qint64> LibraryIndex::PageCounts(const QList<LibraryPhrase> &terms) const
{
    // Upper bounds for phrases and prefixes: walking the index for the true count is what made
    // bm25() slow.
    QSqlQuery word(Database());
    QSqlQuery prefix(Database());
    word.prepare(QStringLiteral("SELECT pages FROM terms WHERE term = ?"));
    prefix.prepare(QStringLiteral("SELECT sum(pages) FROM (SELECT pages FROM terms WHERE term >= ? AND term < ? LIMIT %1)")
                       .arg(MaxPrefixWords));
    const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    QList<qint64> counts;
    for (const LibraryPhrase &term : terms) {
        qint64 fewest = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < term.Tokens.size(); ++i) {
            const QString folded = LibraryRank::Fold(term.Tokens[i]);
            QSqlQuery &lookup = term.Prefix && i + 1 == term.Tokens.size() ? prefix : word;
            lookup.bindValue(0, folded);
            if (&lookup == &prefix)
                lookup.bindValue(1, folded + last);
            fewest = std::min(fewest, lookup.exec() && lookup.next() ? lookup.value(0).toLongLong() : 0);
            lookup.finish();
        }
        counts.append(fewest == std::numeric_limits<qint64>::max() ? 0 : fewest);
    }
    return counts;
}

QList<LibraryResult> LibraryIndex::Search(const LibraryQuery &query, int limit, QString *error) const
{
    if (query.IsEmpty() || limit <= 0)
        return {};
    return SearchOrNearest(query, error, [&](const LibraryQuery &q, QString *failure) { return SearchOnce(q, limit, failure); });
}

QList<LibraryResult> LibraryIndex::SearchOnce(const LibraryQuery &query, int limit, QString *error) const
{
    if (query.IsEmpty() || limit <= 0)
        return {};
    QString failure;
    const QList<LibraryHit> hits = RankPages(query, m_ownRank ? PageCounts(query.IncludedPhrases(m_forms)) : QList<qint64>{},
                                             0, std::numeric_limits<qint64>::max() >> PageBits, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    return Describe(BestOfFiles(hits, limit), query, error);
}

std::pair<qint64, qint64> LibraryIndex::FileIds() const
{
    QSqlQuery query(Database());
    // Two subqueries: min() and max() together would scan the table instead of reading both ends.
    if (query.exec(QStringLiteral("SELECT (SELECT min(id) FROM files), (SELECT max(id) FROM files)")) && query.next()
        && !query.value(0).isNull())
        return {query.value(0).toLongLong(), query.value(1).toLongLong()};
    return {0, -1};
}

QList<LibraryHit> LibraryIndex::RankPages(const LibraryQuery &query, const QList<qint64> &counts, qint64 firstFile,
                                          qint64 lastFile, QString *error) const
{
    // Ranking costs per matching page: a query that matches more pages than MaxRankedPages
    // ranks those of the files indexed last (highest rowids), which keeps a word found on
    // nearly every page as quick as a rare one.
    QList<LibraryHit> hits;
    if (query.IsEmpty() || firstFile > lastFile)
        return hits;
    QString rank = QStringLiteral("rank");
    if (m_ownRank)
        rank = QLatin1String(LibraryRank::FunctionName) + QStringLiteral("(pages") + QStringLiteral(", ?").repeated(counts.size())
            + QLatin1Char(')');
    QSqlQuery sql(Database());
    sql.setForwardOnly(true);
    sql.prepare(QStringLiteral("SELECT rowid, %1 FROM pages WHERE pages MATCH ? AND rowid BETWEEN ? AND ? "
                               "ORDER BY rowid DESC LIMIT ?")
                    .arg(rank));
    if (m_ownRank)
        for (const qint64 count : counts)
            sql.addBindValue(count);
    sql.addBindValue(query.MatchExpression(m_forms));
    sql.addBindValue(firstRow(firstFile));
    sql.addBindValue(lastRow(lastFile));
    sql.addBindValue(MaxRankedPages);
    if (!sql.exec()) {
        if (error)
            *error = sql.lastError().text();
        return hits;
    }
    while (sql.next())
        hits.append({sql.value(0).toLongLong(), sql.value(1).toDouble()});
    return hits;
}

QList<LibraryHit> LibraryIndex::BestOfFiles(const QList<LibraryHit> &hits, int limit)
{
    // Among equals the newer file wins: hits come newest first and the sort keeps their order.
    QHash<qint64, qsizetype> slotOfFile;
    QList<LibraryHit> best;
    for (const LibraryHit &hit : hits) {
        const auto slot = slotOfFile.constFind(hit.Row >> PageBits);
        if (slot == slotOfFile.cend()) {
            slotOfFile.insert(hit.Row >> PageBits, best.size());
            best.append(hit);
        } else if (hit.Score < best[*slot].Score) {
            best[*slot] = hit;
        }
    }
    std::stable_sort(best.begin(), best.end(), [](const LibraryHit &a, const LibraryHit &b) { return a.Score < b.Score; });
    best.resize(std::min<qsizetype>(best.size(), std::clamp(limit, 0, MaxResults)));
    return best;
}

QList<LibraryResult> LibraryIndex::Describe(const QList<LibraryHit> &pages, const LibraryQuery &query, QString *error) const
{
    QList<LibraryResult> results;
    if (pages.isEmpty())
        return results;
    // One statement for all (rowids are our own integers).
    QStringList rows;
    for (const LibraryHit &page : pages)
        rows.append(QString::number(page.Row));
    QSqlQuery sql(Database());
    sql.setForwardOnly(true);
    if (!sql.exec(QStringLiteral("SELECT p.id, f.path, f.size, p.body FROM bodies AS p JOIN files AS f ON f.id = p.id >> %1 "
                                 "WHERE p.id IN (%2)")
                      .arg(PageBits)
                      .arg(rows.join(QLatin1Char(','))))) {
        if (error)
            *error = sql.lastError().text();
        return results;
    }
    QHash<qint64, LibraryResult> found;
    while (sql.next()) {
        LibraryResult result;
        result.Path = sql.value(1).toString();
        result.Size = sql.value(2).toLongLong();
        result.Page = int(sql.value(0).toLongLong() & MaxPage);
        result.Snippet = BuildSnippet(IndexPage::Unpack(sql.value(3).toByteArray()), query.Include);
        found.insert(sql.value(0).toLongLong(), std::move(result));
    }
    for (const LibraryHit &page : pages) // a file removed meanwhile is left out
        if (auto it = found.find(page.Row); it != found.end())
            results.append(std::move(*it));
    return results;
}
