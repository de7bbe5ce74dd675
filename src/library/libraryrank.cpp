#include "libraryrank.h"

#include "libraryindex.h"
#include "librarytext.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <string>
#include <string_view>
#include <unordered_set>

namespace {
void appendUtf8(std::string &out, QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            out.assign(bytes.constData(), size_t(bytes.size()));
            return;
        }
        out.push_back(char(c.unicode()));
    }
}

// The forms of a page's words in order, as the index holds them: `take(form in UTF-8,
// colocated, the word)` until it returns false.
template <typename Take>
bool forEachPageForm(QStringView page, Take &&take)
{
    std::string form;
    bool going = true;
    for (const LibraryText::Token &t : LibraryText::Tokens(page)) {
        LibraryText::ForEachForm(LibraryRank::Fold(page.sliced(t.Begin, t.End - t.Begin)), [&](QStringView f, bool colocated) {
            if (!going)
                return;
            form.clear();
            appendUtf8(form, f);
            going = take(form, colocated, t);
        });
        if (!going)
            return false;
    }
    return true;
}
} // namespace

#ifdef VELLUMAR_LIBRARY_RANK
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {
// FTS5's bm25() constants, so single words rank exactly as before.
constexpr double K1 = 1.2;
constexpr double B = 0.75;
// Per column of the pages table (body, name, site), as bm25() is configured there: a hit
// counts this many times, the page's length is that of all its columns.
constexpr double Weights[] = {1.0, LibraryIndex::NameWeight, LibraryIndex::SiteWeight};

// Page lengths read from the table's docsize rows with a cursor of our own. FTS5's
// xColumnSize looks each one up from the root (~1 µs, most of a row's cost); matches come in
// falling rowid order, so stepping the cursor down a few rows usually reaches the next one.
class PageSizes {
public:
    PageSizes(sqlite3 *db, const char *table)
    {
        const QByteArray sql = QByteArray("SELECT id, sz FROM \"") + table + "_docsize\" WHERE id <= ?1 ORDER BY id DESC";
        if (!db || sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~PageSizes() { sqlite3_finalize(m_statement); }
    PageSizes(const PageSizes &) = delete;
    PageSizes &operator=(const PageSizes &) = delete;

    // The row's length in tokens, all columns; false when it cannot be read this way.
    bool Length(sqlite3_int64 rowid, int *length)
    {
        if (!m_statement)
            return false;
        constexpr int MaxSteps = 16; // beyond that a fresh lookup is cheaper
        for (int steps = 0; m_onRow && m_row > rowid && steps < MaxSteps; ++steps)
            next();
        if (!m_onRow || m_row != rowid) {
            sqlite3_reset(m_statement);
            sqlite3_bind_int64(m_statement, 1, rowid);
            next();
        }
        return m_onRow && m_row == rowid && sumOfVarints(length);
    }

private:
    void next()
    {
        m_onRow = sqlite3_step(m_statement) == SQLITE_ROW;
        if (m_onRow)
            m_row = sqlite3_column_int64(m_statement, 0);
    }
    // One SQLite variable-length integer per column: seven bits a byte, the high bit set on
    // all but the last; a ninth byte gives all eight.
    bool sumOfVarints(int *value) const
    {
        const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(m_statement, 1));
        const int size = sqlite3_column_bytes(m_statement, 1);
        quint64 sum = 0;
        int columns = 0;
        for (int at = 0; at < size;) {
            quint64 v = 0;
            bool ended = false;
            for (int i = 0; i < 9 && at < size; ++i, ++at) {
                const bool last = i == 8 || !(bytes[at] & 0x80);
                v = i == 8 ? (v << 8) | bytes[at] : (v << 7) | (bytes[at] & 0x7f);
                if (last) {
                    ++at;
                    ended = true;
                    break;
                }
            }
            if (!ended)
                return false;
            sum += std::min<quint64>(v, quint64(std::numeric_limits<int>::max()));
            ++columns;
        }
        if (columns == 0)
            return false;
        *value = int(std::min<quint64>(sum, quint64(std::numeric_limits<int>::max())));
        return true;
    }

    sqlite3_stmt *m_statement = nullptr;
    sqlite3_int64 m_row = 0;
    bool m_onRow = false;
};

// What one query's calls share: computed on the first row.
struct QueryData {
    double AverageLength = 1;
    std::vector<double> Idf;
    std::unique_ptr<PageSizes> Sizes;
};

void deleteQueryData(void *data) { delete static_cast<QueryData *>(data); }

QueryData *queryData(const Fts5ExtensionApi *api, Fts5Context *fts, int argc, sqlite3_value **argv, int *rc)
{
    if (auto *data = static_cast<QueryData *>(api->xGetAuxdata(fts, 0)))
        return data;
    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    *rc = api->xRowCount(fts, &rows);
    if (*rc == SQLITE_OK)
        *rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (*rc != SQLITE_OK)
        return nullptr;
    rows = std::max<sqlite3_int64>(rows, 1);
    auto data = std::make_unique<QueryData>();
    data->AverageLength = double(tokens) / double(rows);
    data->Sizes = std::make_unique<PageSizes>(static_cast<sqlite3 *>(api->xUserData(fts)), "pages");
    const int phrases = api->xPhraseCount(fts);
    data->Idf.resize(size_t(phrases));
    for (int i = 0; i < phrases; ++i) {
        const sqlite3_int64 found = i < argc ? std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[i]), 0, rows) : rows;
        const double idf = std::log((double(rows - found) + 0.5) / (double(found) + 0.5));
        data->Idf[size_t(i)] = idf > 0 ? idf : 1e-6;
    }
    QueryData *kept = data.release();
    *rc = api->xSetAuxdata(fts, kept, deleteQueryData); // deletes it itself on failure
    return *rc == SQLITE_OK ? kept : nullptr;
}

void rank(const Fts5ExtensionApi *api, Fts5Context *fts, sqlite3_context *context, int argc, sqlite3_value **argv)
{
    int rc = SQLITE_OK;
    QueryData *data = queryData(api, fts, argc, argv, &rc);
    int length = 0;
    if (rc == SQLITE_OK && !data->Sizes->Length(api->xRowid(fts), &length))
        rc = api->xColumnSize(fts, -1, &length);
    if (rc != SQLITE_OK) {
        sqlite3_result_error_code(context, rc);
        return;
    }
    const double norm = K1 * (1 - B + B * double(length) / data->AverageLength);
    double score = 0;
    for (size_t i = 0; i < data->Idf.size(); ++i) {
        Fts5PhraseIter iter;
        int column = 0;
        int offset = 0;
        double frequency = 0;
        rc = api->xPhraseFirst(fts, int(i), &iter, &column, &offset);
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(context, rc);
            return;
        }
        for (; column >= 0; api->xPhraseNext(fts, &iter, &column, &offset))
            frequency += column < int(std::size(Weights)) ? Weights[column] : 1.0;
        if (frequency > 0)
            score += data->Idf[i] * frequency * (K1 + 1) / (frequency + norm);
    }
    sqlite3_result_double(context, -score);
}

// UTF-8 length of a stretch of UTF-16 text.
int utf8Length(QStringView text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            length += 4, ++i;
        else
            length += 3;
    }
    return length;
}

int createTokenizer(void *, const char **, int, Fts5Tokenizer **out)
{
    static char instance; // stateless: any pointer other than null will do
    *out = reinterpret_cast<Fts5Tokenizer *>(&instance);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *) {}

using TokenCallback = int (*)(void *, int, const char *, int, int, int);

// Words between spaces: a query's phrases (index forms already, as LibraryQuery builds them)
// and pages split by LibraryRank::Split, where a family tail or a stem shares the position of
// the word before it.
int tokenizeSplit(void *context, const char *text, int length, bool page, TokenCallback token)
{
    int begin = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != ' ')
            continue;
        if (i > begin) {
            const char mark = text[begin];
            const bool colocated = page
                && (mark == char(LibraryText::FamilyMark) || mark == char(LibraryText::StemMark) || mark == char(LibraryText::PrefixMark));
            if (const int rc = token(context, colocated ? FTS5_TOKEN_COLOCATED : 0, text + begin, i - begin, begin, i);
                rc != SQLITE_OK)
                return rc;
        }
        begin = i + 1;
    }
    return SQLITE_OK;
}

int tokenize(Fts5Tokenizer *, void *context, int flags, const char *text, int length, TokenCallback token)
{
    if (flags & FTS5_TOKENIZE_QUERY)
        return tokenizeSplit(context, text, length, false, token);
    if (length > 0 && text[0] == LibraryRank::SplitMark)
        return tokenizeSplit(context, text + 1, length - 1, true, token);
    // Text as it is: split here, with the words' places in it.
    const QString page = QString::fromUtf8(text, length);
    int rc = SQLITE_OK;
    int byte = 0; // UTF-8 offset of `at`
    qsizetype at = 0;
    int begin = 0;
    int end = 0;
    forEachPageForm(page, [&](const std::string &form, bool colocated, const LibraryText::Token &t) {
        if (!colocated) {
            byte += utf8Length(QStringView(page).sliced(at, t.Begin - at));
            begin = byte;
            end = begin + utf8Length(QStringView(page).sliced(t.Begin, t.End - t.Begin));
            byte = end;
            at = t.End;
        }
        rc = token(context, colocated ? FTS5_TOKEN_COLOCATED : 0, form.data(), int(form.size()), begin, end);
        return rc == SQLITE_OK;
    });
    return rc;
}

fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

// The handle is only usable here when the driver runs on the SQLite linked into this program:
// a driver with a private copy (Qt's own Windows builds) has a handle this copy must not touch.
// Such a copy may be another version; if not, its connections still use its own file system
// layer, which this copy's default is not.
sqlite3 *sharedHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("SELECT sqlite_version()")) || !version.next()
        || version.value(0).toString() != QLatin1String(sqlite3_libversion()))
        return nullptr;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_vfs *vfs = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || vfs != sqlite3_vfs_find(nullptr))
        return nullptr;
    return connection;
}
} // namespace

bool LibraryRank::Install(const QSqlDatabase &db)
{
    sqlite3 *handle = sharedHandle(db);
    fts5_api *api = handle ? fts5Of(handle) : nullptr;
    return api && api->xCreateFunction(api, FunctionName, handle, rank, nullptr) == SQLITE_OK;
}
bool LibraryRank::InstallTokenizer(const QSqlDatabase &db)
{
    sqlite3 *handle = sharedHandle(db);
    fts5_api *api = handle ? fts5Of(handle) : nullptr;
    fts5_tokenizer tokenizer{createTokenizer, deleteTokenizer, tokenize};
    return api && api->xCreateTokenizer(api, TokenizerName, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}
void LibraryRank::ConfigureSqlite() { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

std::function<Outcome<void>()> LibraryRank::CommitWork(const QSqlDatabase &db, FormCounts counts)
{
    sqlite3 *handle = sharedHandle(db);
    if (!handle)
        return {};
    return [handle, counts = std::move(counts)]() -> Outcome<void> {
        sqlite3_stmt *add = nullptr;
        sqlite3_stmt *drop = nullptr;
        const auto fail = [&] {
            const QString reason = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(add);
            sqlite3_finalize(drop);
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return Outcome<void>::Fail(reason);
        };
        if (sqlite3_prepare_v2(handle,
                               "INSERT INTO terms(term, pages) VALUES(?, ?) "
                               "ON CONFLICT(term) DO UPDATE SET pages = pages + excluded.pages",
                               -1, &add, nullptr)
                != SQLITE_OK
            || sqlite3_prepare_v2(handle, "DELETE FROM terms WHERE term = ? AND pages <= 0", -1, &drop, nullptr) != SQLITE_OK)
            return fail();
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() == 0)
                continue;
            sqlite3_bind_text(add, 1, it.key().constData(), int(it.key().size()), SQLITE_STATIC);
            sqlite3_bind_int64(add, 2, it.value());
            if (sqlite3_step(add) != SQLITE_DONE)
                return fail();
            sqlite3_reset(add);
            if (it.value() < 0) {
                sqlite3_bind_text(drop, 1, it.key().constData(), int(it.key().size()), SQLITE_STATIC);
                if (sqlite3_step(drop) != SQLITE_DONE)
                    return fail();
                sqlite3_reset(drop);
            }
        }
        sqlite3_finalize(add);
        sqlite3_finalize(drop);
        add = drop = nullptr;
        if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail();
        return {};
    };
}
#else
bool LibraryRank::Install(const QSqlDatabase &) { return false; }
bool LibraryRank::InstallTokenizer(const QSqlDatabase &) { return false; }
void LibraryRank::ConfigureSqlite() {}
std::function<Outcome<void>()> LibraryRank::CommitWork(const QSqlDatabase &, FormCounts) { return {}; }
#endif

QByteArray LibraryRank::Split(QStringView indexForm)
{
#ifdef VELLUMAR_LIBRARY_RANK
    QByteArray forms(1, SplitMark);
    forms.reserve(indexForm.size() + indexForm.size() / 4);
    forEachPageForm(indexForm, [&forms](const std::string &form, bool, const LibraryText::Token &) {
        if (forms.size() > 1)
            forms.append(' ');
        forms.append(form.data(), qsizetype(form.size()));
        return true;
    });
    return forms;
#else
    Q_UNUSED(indexForm);
    return {};
#endif
}

void LibraryRank::AddCount(FormCounts &counts, const char *form, qsizetype size, qint64 add)
{
    // Looked up without a copy: most forms of a batch are there already.
    if (const auto it = counts.find(QByteArray::fromRawData(form, size)); it != counts.end())
        *it += add;
    else
        counts.insert(QByteArray(form, size), add);
}

namespace {
template <typename Take>
void forEachSplitForm(const QByteArray &forms, Take &&take)
{
    const char *data = forms.constData();
    qsizetype begin = forms.startsWith(LibraryRank::SplitMark) ? 1 : 0;
    for (qsizetype i = begin; i <= forms.size(); ++i) {
        if (i < forms.size() && data[i] != ' ')
            continue;
        if (i > begin)
            take(std::string_view(data + begin, size_t(i - begin)));
        begin = i + 1;
    }
}
} // namespace

void LibraryRank::CountForms(FormCounts &counts, std::initializer_list<const QByteArray *> fields, int sign, const QByteArray *skip)
{
    std::unordered_set<std::string_view> seen;
    seen.reserve(size_t(fields.begin()[0]->size() / 8));
    if (skip)
        forEachSplitForm(*skip, [&seen](std::string_view form) { seen.insert(form); });
    for (const QByteArray *forms : fields)
        forEachSplitForm(*forms, [&](std::string_view form) {
            if (seen.insert(form).second)
                AddCount(counts, form.data(), qsizetype(form.size()), sign);
        });
}

QString LibraryRank::Fold(QStringView token)
{
    QString folded;
    folded.reserve(token.size());
    bool ascii = true;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        ascii = ascii && u < 0x80;
        folded.append(u >= u'A' && u <= u'Z' ? QChar(u + 32) : c);
    }
    if (ascii)
        return folded;
    QString plain;
    for (const QChar c : folded.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    return plain.toLower().normalized(QString::NormalizationForm_C);
}
