#include "libraryindex.h"

#include "services/regularfile.h"

#include "libraryrank.h"
#include "librarytext.h"
#include "services/datapaths.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <string_view>
#include <unordered_set>

namespace {
constexpr int ApplicationId = 0x564C4942; // "VLIB"
constexpr int SchemaVersion = 9;
constexpr int BusyTimeoutMs = 5000;
constexpr int PageBits = 20;

// Process-wide: see services/processwide.h.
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
// Inside a batch (LibraryIndex::Begin) the steps run in the batch's own transaction: a
// savepoint for each file would make FTS5 write its pending words out every time, most of
// the writer's work. A failed step takes the whole batch back (LibraryIndex::kept).
template <typename Body>
Outcome<void> inTransaction(const QSqlDatabase &db, bool nested, Body body)
{
    Batch batch(db);
    if (nested ? body(batch)
               : batch.Exec(QStringLiteral("BEGIN IMMEDIATE")) && body(batch) && batch.Exec(QStringLiteral("COMMIT")))
        return {};
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return Outcome<void>::Fail(batch.Error());
}

using Counts = LibraryRank::FormCounts;

// The same for an index without the forms tokenizer, which splits the text itself.
void countWords(Counts &counts, QStringView body, int sign)
{
    QSet<QByteArray> words;
    for (const LibraryText::Token &t : LibraryText::Tokens(body))
        words.insert(LibraryRank::Fold(body.sliced(t.Begin, t.End - t.Begin)).toUtf8());
    for (const QByteArray &word : words)
        LibraryRank::AddCount(counts, word.constData(), word.size(), sign);
}

// One row of the pages table. The name and site fields are given for page 1 and are empty on
// every other page.
struct PageRow {
    qint64 Row = 0;
    IndexPage Page;
    QString Name;
    QString Site;
};

// A field as the table is given it: split already with the forms tokenizer (the page was split
// by its worker; the short name and site are split here), the text itself without.
QByteArray splitField(const QString &text) { return text.isEmpty() ? QByteArray() : LibraryRank::Split(text); }

// Writes one row into the index (sign +1) or takes it out (-1; FTS5 is given what it holds
// for it), counting its forms.
bool indexPage(Batch &b, QSqlQuery &statement, const PageRow &row, int sign, bool forms, Counts &counts)
{
    statement.bindValue(0, row.Row);
    if (forms) {
        // UTF-8 already: the tokenizer reads the bytes as they are.
        const QByteArray name = splitField(row.Name);
        const QByteArray site = splitField(row.Site);
        statement.bindValue(1, row.Page.Forms);
        statement.bindValue(2, name.isEmpty() ? QVariant(QString()) : QVariant(name));
        statement.bindValue(3, site.isEmpty() ? QVariant(QString()) : QVariant(site));
        // A worker's file comes with its pages' counts: only what the name and site add is left.
        if (!row.Page.Counted)
            LibraryRank::CountForms(counts, {&row.Page.Forms, &name, &site}, sign);
        else if (!name.isEmpty() || !site.isEmpty())
            LibraryRank::CountForms(counts, {&name, &site}, sign, &row.Page.Forms);
    } else {
        const QString body = IndexPage::Unpack(row.Page.Body);
        statement.bindValue(1, body);
        statement.bindValue(2, row.Name);
        statement.bindValue(3, row.Site);
        countWords(counts, row.Name.isEmpty() && row.Site.isEmpty() ? body : body + u'\n' + row.Name + u'\n' + row.Site, sign);
    }
    if (!statement.exec())
        return b.Fail(statement.lastError().text());
    return true;
}

// Takes the pages of a file about to be replaced or dropped out of the index and the counts.
// The index holds no text: each stored page is split again, as its worker split it.
bool dropPages(Batch &b, const QSqlDatabase &db, qint64 id, Counts &counts, bool forms)
{
    QSqlQuery fields(db);
    fields.prepare(QStringLiteral("SELECT name, site FROM files WHERE id = ?"));
    fields.addBindValue(id);
    if (!fields.exec())
        return b.Fail(fields.lastError().text());
    const bool known = fields.next();
    const QString name = known ? fields.value(0).toString() : QString();
    const QString site = known ? fields.value(1).toString() : QString();
    fields.finish();
    QSqlQuery old(db);
    old.setForwardOnly(true);
    old.prepare(QStringLiteral("SELECT id, body FROM bodies WHERE id BETWEEN ? AND ?"));
    old.addBindValue(firstRow(id));
    old.addBindValue(lastRow(id));
    if (!old.exec())
        return b.Fail(old.lastError().text());
    QList<PageRow> pages;
    while (old.next()) {
        PageRow page{old.value(0).toLongLong(), {}, {}, {}};
        page.Page.Body = old.value(1).toByteArray();
        if (forms)
            page.Page.Forms = LibraryRank::Split(IndexPage::Unpack(page.Page.Body));
        if (page.Row == (firstRow(id) | 1)) {
            page.Name = name;
            page.Site = site;
        }
        pages.append(std::move(page));
    }
    old.finish();
    QSqlQuery remove(db);
    if (!remove.prepare(QStringLiteral("INSERT INTO pages(pages, rowid, body, name, site) VALUES('delete', ?, ?, ?, ?)")))
        return b.Fail(remove.lastError().text());
    for (const PageRow &page : pages)
        if (!indexPage(b, remove, page, -1, forms, counts))
            return false;
    return b.Exec(QStringLiteral("DELETE FROM bodies WHERE id BETWEEN ? AND ?"), {firstRow(id), lastRow(id)})
        && b.Exec(QStringLiteral("DELETE FROM scans WHERE id BETWEEN ? AND ?"), {firstRow(id), lastRow(id)});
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

Outcome<void> LibraryIndex::connect()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? QSqlDatabase::database(m_connection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return Outcome<void>::Fail(QStringLiteral("the SQLite driver is missing"));
    db.close();
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return Outcome<void>::Fail(db.lastError().text());
    m_ownRank = m_ranking == Ranking::Own && LibraryRank::Install(db);
    m_forms = LibraryRank::InstallTokenizer(db);
    return {};
}

LibraryIndex::Verdict LibraryIndex::inspect(bool thorough, Rebuild *why) const
{
    Rebuild ignored = Rebuild::None;
    Rebuild &reason = why ? *why : ignored;
    reason = Rebuild::Damaged;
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
    if (id == ApplicationId && version != SchemaVersion)
        reason = Rebuild::OtherLayout;
    if (id != ApplicationId || version != SchemaVersion)
        return Verdict::Bad;
    // Pages split by a tokenizer this build lacks (or without the one it has) are made anew.
    const QString table = scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'pages'"), &ok).toString();
    if (ok && table.contains(QLatin1String(LibraryRank::TokenizerName)) != m_forms)
        reason = Rebuild::OtherLayout;
    if (!ok || table.contains(QLatin1String(LibraryRank::TokenizerName)) != m_forms)
        return Verdict::Bad;
    reason = Rebuild::Damaged;
    scalar(db, QStringLiteral("SELECT count(*) FROM files"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM pages WHERE rowid = 0"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM bodies WHERE id = 0"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM terms WHERE term = ''"), &ok);
    if (ok)
        scalar(db, QStringLiteral("SELECT count(*) FROM scans WHERE id = 0"), &ok);
    if (ok && thorough)
        ok = scalar(db, QStringLiteral("PRAGMA quick_check"), &ok).toString() == QLatin1String("ok") && ok;
    return ok ? Verdict::Good : Verdict::Bad;
}

Outcome<void> LibraryIndex::createSchema()
{
    const QSqlDatabase db = Database();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // '-' is a word character: part numbers stay whole (see LibraryText).
    const QString tokenizer = m_forms ? QString::fromLatin1(LibraryRank::TokenizerName)
                                      : QStringLiteral("unicode61 tokenchars '-'");
    // Short prefixes (LM*, TPS*) are one list to read instead of thousands: our tokenizer keeps
    // them as forms of the words (LibraryText::PrefixForm), unicode61 needs FTS5's prefix indexes.
    const QString prefixes = m_forms ? QString() : QStringLiteral("prefix = '2 3', ");
    return inTransaction(db, false, [&tokenizer, &prefixes](Batch &b) {
        // name and site: the texts page 1's row holds besides its body (FTS5 keeps no text, and
        // removing a row takes the text it was given). hash: of the bytes, for files that share
        // their size with another.
        return b.Exec(QStringLiteral("CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                                     "size INTEGER NOT NULL, mtime INTEGER NOT NULL, state INTEGER NOT NULL, "
                                     "pages INTEGER NOT NULL, name TEXT NOT NULL DEFAULT '', "
                                     "site TEXT NOT NULL DEFAULT '', hash BLOB)"))
            && b.Exec(QStringLiteral("CREATE INDEX files_size ON files(size)"))
            // The text itself is kept compressed in bodies, under the same rowids.
            && b.Exec(QStringLiteral("CREATE VIRTUAL TABLE pages USING fts5(body, name, site, tokenize = \"%1\", "
                                     "%2content = '')")
                          .arg(tokenizer, prefixes))
            // Segments merged eight at a time rather than four: a tenth less work for the one
            // writer, for queries that read a few more segments.
            && b.Exec(QStringLiteral("INSERT INTO pages(pages, rank) VALUES('automerge', 8)"))
            // For bm25() where the program's own ranking is not installed.
            && b.Exec(QStringLiteral("INSERT INTO pages(pages, rank) VALUES('rank', 'bm25(1.0, %1, %2)')")
                          .arg(LibraryIndex::NameWeight)
                          .arg(LibraryIndex::SiteWeight))
            && b.Exec(QStringLiteral("CREATE TABLE bodies(id INTEGER PRIMARY KEY, body BLOB NOT NULL)"))
            // Pages per word for the ranking (see LibraryRank), kept with the pages.
            && b.Exec(QStringLiteral("CREATE TABLE terms(term TEXT PRIMARY KEY, pages INTEGER NOT NULL) WITHOUT ROWID"))
            // Pages without a text layer (ScanState): a page read with text also has its body.
            && b.Exec(QStringLiteral("CREATE TABLE scans(id INTEGER PRIMARY KEY, state INTEGER NOT NULL)"))
            // What the site said of the files this program saved (SiteNotes), and the writer's settings.
            && b.Exec(QStringLiteral("CREATE TABLE sites(path TEXT PRIMARY KEY, name TEXT NOT NULL, site TEXT NOT NULL, "
                                     "added INTEGER NOT NULL)"))
            && b.Exec(QStringLiteral("CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID"))
            && b.Exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId))
            && b.Exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    });
}

Outcome<void> LibraryIndex::rebuild()
{
    m_batch = false;
    m_pendingCounts.clear();
    Database().close();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = m_path + QLatin1String(suffix);
        if (QFile::exists(file) && !QFile::remove(file))
            return Outcome<void>::Fail(QStringLiteral("cannot replace the damaged %1").arg(m_path));
    }
    m_rebuilt = true;
    if (Outcome<void> connected = connect(); !connected)
        return connected;
    return createSchema();
}

Outcome<void> LibraryIndex::Open(bool thorough)
{
    m_rebuilt = false;
    m_rebuiltBecause = Rebuild::None;
    // A pipe or device in its place is never opened, let alone replaced.
    if (Outcome<void> regular = IsRegularFileOrMissing(m_path); !regular)
        return regular;
    if (Outcome<void> connected = connect(); !connected) {
        // A file SQLite will not even open is rebuilt; a folder we cannot write is the caller's.
        if (!QFile::exists(m_path))
            return connected;
        m_rebuiltBecause = Rebuild::Damaged;
        return rebuild();
    }
    Outcome<void> ready;
    Rebuild why = Rebuild::None;
    switch (inspect(thorough, &why)) {
    case Verdict::Good:
        break;
    case Verdict::Empty:
        ready = createSchema();
        break;
    case Verdict::Bad:
        ready = rebuild();
        m_rebuiltBecause = why;
        break;
    }
    if (!ready)
        return ready;
    QSqlQuery pragmas(Database());
    const bool wal = pragmas.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && pragmas.next()
        && pragmas.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    // A crash may lose the last transactions, never the file's consistency: the index is made
    // again from the PDFs anyway.
    QSqlQuery(Database()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // FTS5 reads back the segments it merges: a larger cache keeps them (the default is 2 MB).
    QSqlQuery(Database()).exec(QStringLiteral("PRAGMA cache_size=-32768"));
    if (!wal)
        return Outcome<void>::Fail(QStringLiteral("%1 cannot be written").arg(m_path));
    return {};
}

Outcome<void> LibraryIndex::Begin()
{
    QSqlQuery query(Database());
    if (m_batch || query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_batch = true;
        return {};
    }
    return Outcome<void>::Fail(query.lastError().text());
}

Outcome<void> LibraryIndex::kept(Outcome<void> result)
{
    if (!result && std::exchange(m_batch, false))
        m_pendingCounts.clear(); // rolled back with the batch
    return result;
}

std::function<Outcome<void>()> LibraryIndex::TakeCommit()
{
    if (!m_batch)
        return {};
    std::function<Outcome<void>()> work = LibraryRank::CommitWork(Database(), m_pendingCounts);
    if (work) {
        m_batch = false;
        m_pendingCounts.clear();
    }
    return work;
}

Outcome<void> LibraryIndex::Commit()
{
    if (const std::function<Outcome<void>()> work = TakeCommit())
        return work();
    if (!std::exchange(m_batch, false))
        return {};
    Batch counts(Database());
    const bool counted = applyCounts(counts, Database(), std::exchange(m_pendingCounts, {}));
    QSqlQuery query(Database());
    if (counted && query.exec(QStringLiteral("COMMIT")))
        return {};
    const QString reason = counted ? query.lastError().text() : counts.Error();
    QSqlQuery(Database()).exec(QStringLiteral("ROLLBACK"));
    return Outcome<void>::Fail(reason);
}

Outcome<void> LibraryIndex::OpenExisting()
{
    if (Outcome<void> regular = IsRegularFileOrMissing(m_path); !regular)
        return regular;
    QString reason;
    if (QFile::exists(m_path)) {
        if (const Outcome<void> connected = connect(); !connected)
            reason = connected.reason();
        else if (inspect(false) == Verdict::Good)
            return {};
    }
    Database().close();
    return Outcome<void>::Fail(reason.isEmpty() ? QStringLiteral("the library is not ready") : reason);
}

Outcome<QHash<QString, LibraryFile>> LibraryIndex::Files() const
{
    QHash<QString, LibraryFile> files;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, path, size, mtime, state, pages, site FROM files")))
        return Outcome<QHash<QString, LibraryFile>>::Fail(query.lastError().text());
    while (query.next()) {
        LibraryFile file;
        file.Id = query.value(0).toLongLong();
        file.Path = query.value(1).toString();
        file.Size = query.value(2).toLongLong();
        file.MTime = query.value(3).toLongLong();
        file.State = ExtractProtocol::FileState(std::clamp(query.value(4).toInt(), 0, int(ExtractProtocol::FileState::Last)));
        file.Pages = query.value(5).toInt();
        file.Site = query.value(6).toString();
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

Outcome<void> LibraryIndex::Store(LibraryFile &file, const QList<std::pair<int, QString>> &pages)
{
    QList<IndexPage> ready;
    ready.reserve(pages.size());
    for (const auto &[number, text] : pages)
        ready.append(IndexPage::Of(number, text));
    return Store(file, ready);
}

Outcome<void> LibraryIndex::Store(LibraryFile &file, const QList<IndexPage> &pages, const LibraryRank::FormCounts &counted)
{
    Counts counts = counted;
    const QString name = LibraryText::NameText(QFileInfo(file.Path).fileName());
    return kept(inTransaction(Database(), m_batch, [&](Batch &b) {
        QSqlQuery idQuery(Database());
        idQuery.prepare(QStringLiteral("SELECT id FROM files WHERE path = ?"));
        const auto idOfPath = [&]() -> qint64 {
            idQuery.addBindValue(file.Path);
            const qint64 id = idQuery.exec() && idQuery.next() ? idQuery.value(0).toLongLong() : 0;
            idQuery.finish();
            return id;
        };
        // The old rows go with the texts they were written with, before the row changes.
        if (const qint64 old = idOfPath(); old != 0 && !dropPages(b, Database(), old, counts, m_forms))
            return false;
        if (!b.Exec(QStringLiteral("INSERT INTO files(path, size, mtime, state, pages, name, site) VALUES(?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT(path) DO UPDATE SET size = excluded.size, mtime = excluded.mtime, "
                                   "state = excluded.state, pages = excluded.pages, name = excluded.name, "
                                   "site = excluded.site, hash = NULL"),
                    {file.Path, file.Size, file.MTime, int(file.State), file.Pages, name.isNull() ? QStringLiteral("") : name,
                     file.Site.isNull() ? QStringLiteral("") : file.Site}))
            return false;
        const qint64 id = idOfPath();
        if (id == 0)
            return b.Fail(idQuery.lastError().text());
        file.Id = id;
        QSqlQuery insert(Database());
        QSqlQuery body(Database());
        if (!insert.prepare(QStringLiteral("INSERT INTO pages(rowid, body, name, site) VALUES(?, ?, ?, ?)"))
            || !body.prepare(QStringLiteral("INSERT INTO bodies(id, body) VALUES(?, ?)")))
            return b.Fail(insert.lastError().text() + body.lastError().text());
        QMap<int, const IndexPage *> numbered;
        for (const IndexPage &page : pages)
            if (page.Number >= 1 && page.Number <= MaxPage)
                numbered.insert(page.Number, &page);
        // A file without text is still found by its name.
        const IndexPage none = IndexPage::Of(1, QString());
        if (!numbered.contains(1))
            numbered.insert(1, &none);
        for (auto it = numbered.cbegin(); it != numbered.cend(); ++it) {
            const bool first = it.key() == 1;
            const PageRow row{firstRow(id) | it.key(), **it, first ? name : QString(), first ? file.Site : QString()};
            if (!indexPage(b, insert, row, +1, m_forms, counts))
                return false;
            body.bindValue(0, row.Row);
            body.bindValue(1, row.Page.Body);
            if (!body.exec())
                return b.Fail(body.lastError().text());
        }
        return keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    }));
}

Outcome<QList<LibraryFile>> LibraryIndex::UnhashedTwins() const
{
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, path, size, mtime FROM files WHERE hash IS NULL AND size IN "
                                   "(SELECT size FROM files GROUP BY size HAVING count(*) > 1)")))
        return Outcome<QList<LibraryFile>>::Fail(query.lastError().text());
    QList<LibraryFile> twins;
    while (query.next()) {
        LibraryFile file;
        file.Id = query.value(0).toLongLong();
        file.Path = query.value(1).toString();
        file.Size = query.value(2).toLongLong();
        file.MTime = query.value(3).toLongLong();
        twins.append(std::move(file));
    }
    return twins;
}

Outcome<void> LibraryIndex::SetHash(qint64 id, const QByteArray &hash)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("UPDATE files SET hash = ? WHERE id = ?"));
    query.addBindValue(hash);
    query.addBindValue(id);
    if (!query.exec())
        return Outcome<void>::Fail(query.lastError().text());
    return {};
}

Outcome<void> LibraryIndex::SetSite(qint64 id, const QString &site)
{
    return kept(inTransaction(Database(), m_batch, [&](Batch &b) {
        QSqlQuery old(Database());
        old.prepare(QStringLiteral("SELECT f.name, f.site, p.body FROM files AS f LEFT JOIN bodies AS p ON p.id = ? WHERE f.id = ?"));
        old.addBindValue(firstRow(id) | 1);
        old.addBindValue(id);
        if (!old.exec())
            return b.Fail(old.lastError().text());
        if (!old.next())
            return true; // gone meanwhile
        PageRow before{firstRow(id) | 1, {}, old.value(0).toString(), old.value(1).toString()};
        const bool hasRow = !old.value(2).isNull();
        before.Page.Body = old.value(2).toByteArray();
        old.finish();
        if (before.Site == site)
            return true;
        Counts counts;
        if (hasRow) {
            if (m_forms)
                before.Page.Forms = LibraryRank::Split(IndexPage::Unpack(before.Page.Body));
            PageRow after = before;
            after.Site = site;
            QSqlQuery remove(Database());
            QSqlQuery insert(Database());
            if (!remove.prepare(QStringLiteral("INSERT INTO pages(pages, rowid, body, name, site) VALUES('delete', ?, ?, ?, ?)"))
                || !insert.prepare(QStringLiteral("INSERT INTO pages(rowid, body, name, site) VALUES(?, ?, ?, ?)")))
                return b.Fail(remove.lastError().text() + insert.lastError().text());
            if (!indexPage(b, remove, before, -1, m_forms, counts) || !indexPage(b, insert, after, +1, m_forms, counts))
                return false;
        }
        return b.Exec(QStringLiteral("UPDATE files SET site = ? WHERE id = ?"), {site.isNull() ? QStringLiteral("") : site, id})
            && keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    }));
}

Outcome<void> LibraryIndex::KeepSiteNote(const SiteNote &note)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("INSERT INTO sites(path, name, site, added) VALUES(?, ?, ?, ?) ON CONFLICT(path) DO UPDATE "
                                 "SET name = excluded.name, site = excluded.site, added = excluded.added"));
    for (const QVariant &value : {QVariant(note.Path), QVariant(note.Name), QVariant(note.Site), QVariant(note.Added)})
        query.addBindValue(value);
    if (!query.exec())
        return Outcome<void>::Fail(query.lastError().text());
    return {};
}

Outcome<QList<SiteNote>> LibraryIndex::SiteNotes() const
{
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT path, name, site, added FROM sites ORDER BY path")))
        return Outcome<QList<SiteNote>>::Fail(query.lastError().text());
    QList<SiteNote> notes;
    while (query.next())
        notes.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toLongLong()});
    return notes;
}

Outcome<void> LibraryIndex::DropSiteNotes(const QStringList &paths)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("DELETE FROM sites WHERE path = ?"));
    for (const QString &path : paths) {
        query.bindValue(0, path);
        if (!query.exec())
            return Outcome<void>::Fail(query.lastError().text());
    }
    return {};
}

QString LibraryIndex::Setting(const QString &key) const
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("SELECT value FROM settings WHERE key = ?"));
    query.addBindValue(key);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

Outcome<void> LibraryIndex::SetSetting(const QString &key, const QString &value)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(value);
    if (!query.exec())
        return Outcome<void>::Fail(query.lastError().text());
    return {};
}

Outcome<void> LibraryIndex::Remove(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    return kept(inTransaction(Database(), m_batch, [&](Batch &b) {
        Counts counts;
        for (const qint64 id : ids) {
            if (!dropPages(b, Database(), id, counts, m_forms) || !b.Exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {id}))
                return false;
        }
        return keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    }));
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

Outcome<QList<LibraryResult>> LibraryIndex::Search(const LibraryQuery &query, int limit) const
{
    if (query.IsEmpty() || limit <= 0)
        return QList<LibraryResult>{};
    return SearchOrNearest(query, [&](const LibraryQuery &q) { return SearchOnce(q, limit); });
}

Outcome<QList<LibraryResult>> LibraryIndex::SearchOnce(const LibraryQuery &query, int limit) const
{
    if (query.IsEmpty() || limit <= 0)
        return QList<LibraryResult>{};
    const Outcome<QList<LibraryHit>> hits =
        RankPages(query, m_ownRank ? PageCounts(query.IncludedPhrases(m_forms)) : QList<qint64>{}, 0,
                  std::numeric_limits<qint64>::max() >> PageBits);
    if (!hits)
        return Outcome<QList<LibraryResult>>::Fail(hits.reason());
    return Describe(BestOfFiles(*hits, limit), query);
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

Outcome<QList<LibraryHit>> LibraryIndex::RankPages(const LibraryQuery &query, const QList<qint64> &counts,
                                                   qint64 firstFile, qint64 lastFile) const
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
    if (!sql.exec())
        return Outcome<QList<LibraryHit>>::Fail(sql.lastError().text());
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

Outcome<QList<LibraryResult>> LibraryIndex::Describe(const QList<LibraryHit> &pages, const LibraryQuery &query) const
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
    if (!sql.exec(QStringLiteral("SELECT p.id, f.path, f.size, p.body, f.name, f.site, f.hash, f.id, "
                                 "EXISTS(SELECT 1 FROM scans AS s WHERE s.id = p.id AND s.state = %3) FROM bodies AS p "
                                 "JOIN files AS f ON f.id = p.id >> %1 WHERE p.id IN (%2)")
                      .arg(PageBits)
                      .arg(rows.join(QLatin1Char(',')))
                      .arg(int(ScanState::Read))))
        return Outcome<QList<LibraryResult>>::Fail(sql.lastError().text());
    const LibraryWordMatcher matcher(query.Include);
    QSqlQuery same(Database());
    same.prepare(QStringLiteral("SELECT path FROM files WHERE size = ? AND hash = ? AND id <> ? ORDER BY path"));
    QHash<qint64, LibraryResult> found;
    while (sql.next()) {
        LibraryResult result;
        result.Path = sql.value(1).toString();
        result.Size = sql.value(2).toLongLong();
        result.Page = int(sql.value(0).toLongLong() & MaxPage);
        const QString body = IndexPage::Unpack(sql.value(3).toByteArray());
        result.Field = result.Page == 1 ? StrongestField(matcher, body, sql.value(4).toString(), sql.value(5).toString())
                                        : LibraryField::Page;
        switch (result.Field) {
        case LibraryField::Page:
            result.Snippet = BuildSnippet(body, query.Include);
            break;
        case LibraryField::Name:
            result.Snippet = BuildSnippet(LibraryText::NameShown(QFileInfo(result.Path).fileName()), query.Include);
            break;
        case LibraryField::Site:
            result.Snippet = BuildSnippet(sql.value(5).toString(), query.Include);
            break;
        }
        if (const QByteArray hash = sql.value(6).toByteArray(); !hash.isEmpty()) {
            same.bindValue(0, result.Size);
            same.bindValue(1, hash);
            same.bindValue(2, sql.value(7).toLongLong());
            if (same.exec())
                while (same.next())
                    result.AlsoAt.append(same.value(0).toString());
            same.finish();
        }
        result.Scanned = result.Field == LibraryField::Page && sql.value(8).toBool();
        found.insert(sql.value(0).toLongLong(), std::move(result));
    }
    for (const LibraryHit &page : pages) { // a file removed meanwhile is left out
        if (auto it = found.find(page.Row); it != found.end()) {
            it->Score = page.Score;
            results.append(std::move(*it));
        }
    }
    return results;
}

LibraryField StrongestField(const LibraryWordMatcher &matcher, QStringView body, QStringView name, QStringView site)
{
    // The field holding the most of the query's words; the name before the site before the
    // page among equals, as they are weighted.
    const auto keys = [&matcher](QStringView text) {
        QSet<int> seen;
        for (const LibraryText::Token &t : LibraryText::Tokens(text))
            if (const int key = matcher.Key(text.sliced(t.Begin, t.End - t.Begin)); key >= 0)
                seen.insert(key);
        return seen.size();
    };
    const qsizetype inName = keys(name);
    const qsizetype inSite = keys(site);
    if (inName > 0 && inName >= inSite && inName >= keys(body))
        return LibraryField::Name;
    if (inSite > 0 && inSite >= keys(body))
        return LibraryField::Site;
    return LibraryField::Page;
}

void FoldDuplicates(QList<LibraryResult> &results)
{
    QSet<QString> shown;
    QList<LibraryResult> kept;
    kept.reserve(results.size());
    for (LibraryResult &result : results) {
        if (shown.contains(result.Path))
            continue;
        shown.insert(result.Path);
        for (const QString &other : std::as_const(result.AlsoAt))
            shown.insert(other);
        // Found in the bytes, any path would do: the shortest (a copy's name is the original's
        // with something added), not whichever was indexed last. A name or site hit stays at
        // the path whose name it is.
        if (result.Field == LibraryField::Page && !result.AlsoAt.isEmpty()) {
            result.AlsoAt.append(result.Path);
            std::sort(result.AlsoAt.begin(), result.AlsoAt.end(), [](const QString &a, const QString &b) {
                return a.size() != b.size() ? a.size() < b.size() : a < b;
            });
            result.Path = result.AlsoAt.takeFirst();
        }
        kept.append(std::move(result));
    }
    results = std::move(kept);
}

Outcome<void> LibraryIndex::MarkScans(qint64 fileId, const QList<int> &pages)
{
    if (pages.isEmpty())
        return {};
    return kept(inTransaction(Database(), m_batch, [&](Batch &b) {
        for (const int page : pages)
            if (page >= 1 && page <= MaxPage
                && !b.Exec(QStringLiteral("INSERT OR REPLACE INTO scans(id, state) VALUES(?, ?)"),
                           {firstRow(fileId) | page, int(ScanState::Waiting)}))
                return false;
        return true;
    }));
}

Outcome<QList<LibraryScan>> LibraryIndex::WaitingScans() const
{
    QList<LibraryScan> scans;
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT s.id, f.path FROM scans AS s JOIN files AS f ON f.id = s.id >> %1 "
                                   "WHERE s.state = %2 ORDER BY s.id")
                        .arg(PageBits)
                        .arg(int(ScanState::Waiting))))
        return Outcome<QList<LibraryScan>>::Fail(query.lastError().text());
    while (query.next()) {
        const qint64 row = query.value(0).toLongLong();
        scans.append({row, query.value(1).toString(), int(row & MaxPage)});
    }
    return scans;
}

Outcome<void> LibraryIndex::StoreScan(qint64 row, ScanState state, const IndexPage &text)
{
    Counts counts;
    return kept(inTransaction(Database(), m_batch, [&](Batch &b) {
        // A file stored again meanwhile has no such page waiting any more: nothing to do.
        QSqlQuery waiting(Database());
        waiting.prepare(QStringLiteral("SELECT 1 FROM scans WHERE id = ? AND state = ?"));
        waiting.addBindValue(row);
        waiting.addBindValue(int(ScanState::Waiting));
        if (!waiting.exec())
            return b.Fail(waiting.lastError().text());
        if (!waiting.next())
            return true;
        waiting.finish();
        const bool read = state == ScanState::Read && text.TextSize > 0;
        if (!b.Exec(QStringLiteral("UPDATE scans SET state = ? WHERE id = ?"),
                    {int(read ? ScanState::Read : state == ScanState::Read ? ScanState::Blank : state), row}))
            return false;
        if (!read)
            return true;
        // Page 1 is there without text (for the name and site): replaced, its fields kept.
        QSqlQuery old(Database());
        old.prepare(QStringLiteral("SELECT b.body, f.name, f.site FROM bodies AS b JOIN files AS f ON f.id = b.id >> %1 "
                                   "WHERE b.id = ?")
                        .arg(PageBits));
        old.addBindValue(row);
        if (!old.exec())
            return b.Fail(old.lastError().text());
        const bool replaced = old.next();
        const bool first = (row & MaxPage) == 1;
        PageRow before{row, {}, replaced && first ? old.value(1).toString() : QString(),
                       replaced && first ? old.value(2).toString() : QString()};
        if (replaced) {
            before.Page.Body = old.value(0).toByteArray();
            if (m_forms)
                before.Page.Forms = LibraryRank::Split(IndexPage::Unpack(before.Page.Body));
        }
        old.finish();
        const PageRow page{row, text, before.Name, before.Site};
        QSqlQuery remove(Database());
        QSqlQuery insert(Database());
        if (!remove.prepare(QStringLiteral("INSERT INTO pages(pages, rowid, body, name, site) VALUES('delete', ?, ?, ?, ?)"))
            || !insert.prepare(QStringLiteral("INSERT INTO pages(rowid, body, name, site) VALUES(?, ?, ?, ?)")))
            return b.Fail(remove.lastError().text() + insert.lastError().text());
        if (replaced
            && (!indexPage(b, remove, before, -1, m_forms, counts)
                || !b.Exec(QStringLiteral("DELETE FROM bodies WHERE id = ?"), {row})))
            return false;
        if (!indexPage(b, insert, page, +1, m_forms, counts)
            || !b.Exec(QStringLiteral("INSERT INTO bodies(id, body) VALUES(?, ?)"), {row, text.Body})
            || !b.Exec(QStringLiteral("UPDATE files SET state = ? WHERE id = ? AND state = ?"),
                       {int(ExtractProtocol::FileState::Text), row >> PageBits, int(ExtractProtocol::FileState::NoText)}))
            return false;
        return keepCounts(b, Database(), m_batch ? &m_pendingCounts : nullptr, counts);
    }));
}
