// Library query parser on arbitrary text. Whatever the user types, the expression handed to
// the index must be one FTS5 accepts (never an SQL error), built only from word tokens, and
// bounded in size.
#include "library/libraryquery.h"
#include "library/librarytext.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstddef>
#include <cstdint>

namespace {
QSqlDatabase *g_db = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv); // the SQL driver is a plugin
    static QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        __builtin_trap();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE VIRTUAL TABLE t USING fts5(body, tokenize = \"unicode61 tokenchars '-'\")"))
        || !q.exec(QStringLiteral("INSERT INTO t(body) VALUES('TPS7A4700-Q1 low noise LDO 1.5 A near the pin')")))
        __builtin_trap();
    g_db = &db;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const LibraryQuery query = LibraryQuery::Parse(text);
    const QString expression = query.MatchExpression();
    if (query.IsEmpty() != expression.isEmpty())
        __builtin_trap();
    if (query.Include.size() + query.Exclude.size() > LibraryQuery::MaxTerms)
        __builtin_trap();
    for (const QList<LibraryTerm> *list : {&query.Include, &query.Exclude}) {
        for (const LibraryTerm &term : *list) {
            if (term.Tokens.isEmpty())
                __builtin_trap();
            for (const QString &token : term.Tokens) {
                // One whole token as the index splits it, nothing else.
                const QList<LibraryText::Token> split = LibraryText::Tokens(token);
                if (split.size() != 1 || split.first().Begin != 0 || split.first().End != token.size())
                    __builtin_trap();
            }
        }
    }
    if (expression.isEmpty())
        return 0;
    QSqlQuery q(*g_db);
    q.prepare(QStringLiteral("SELECT count(*) FROM t WHERE t MATCH ?"));
    q.addBindValue(expression);
    if (!q.exec())
        __builtin_trap();
    return 0;
}
