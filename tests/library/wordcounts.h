#pragma once
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <utility>

namespace LibraryFixture {

// Pages per word as FTS5's own vocabulary counts them (first), beside the counts Library.db keeps
// for ranking (second): the two must agree after any change of pages.
inline std::pair<QMap<QString, qint64>, QMap<QString, qint64>> WordCounts(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocab USING fts5vocab(main, pages, row)"));
    QMap<QString, qint64> truth;
    QMap<QString, qint64> kept;
    for (q.exec(QStringLiteral("SELECT term, doc FROM temp.vocab")); q.next();)
        truth.insert(q.value(0).toString(), q.value(1).toLongLong());
    for (q.exec(QStringLiteral("SELECT term, pages FROM terms")); q.next();)
        kept.insert(q.value(0).toString(), q.value(1).toLongLong());
    return {truth, kept};
}

} // namespace LibraryFixture
