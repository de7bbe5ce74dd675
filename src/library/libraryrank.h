#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>

// BM25 over the library's pages with the page counts the index keeps in its `terms` table.
// FTS5's own bm25() counts the pages holding each phrase on every query, a walk through the
// whole index (~100 ms for a phrase of two common words over 200,000 pages); this function takes
// those counts as arguments instead, so a query costs only the pages it ranks.
namespace LibraryRank {

// The SQL name of the function: vellumar_rank(pages, count of phrase 1, count of phrase 2, ...).
// A phrase without a count is treated as found on every page. Scores are negative, best lowest,
// like bm25().
inline constexpr char FunctionName[] = "vellumar_rank";

// Registers the function on the connection. False when this build has no direct use of SQLite
// or the driver's library is not the one linked here: the caller then ranks with bm25().
bool Install(const QSqlDatabase &db);

// The index's tokenizer, `vellumar`: the words of LibraryText::Tokens, each with the forms of
// LibraryText::ForEachForm at its position, or for a page split already (Split), its words as
// they are. A query's phrases are read as index forms already (LibraryQuery builds them), split
// at spaces and taken as they are. False as for Install.
inline constexpr char TokenizerName[] = "vellumar";
bool InstallTokenizer(const QSqlDatabase &db);

// A page's words as the index takes them: SplitMark, then UTF-8 between single spaces, each
// word of LibraryText::Tokens folded and followed by the forms of LibraryText::ForEachForm that
// share its position (they start with a mark no word has). Done where the page is read, so that
// the one writer of the index only inserts. Empty in builds without the tokenizer.
inline constexpr char SplitMark = '\x01'; // text never starts so: control characters are dropped
QByteArray Split(QStringView indexForm);

// Pages per form (UTF-8), as the index's `terms` table keeps them.
using FormCounts = QHash<QByteArray, qint64>;

// A batch's end on the connection itself: the counts added to `terms` (a form whose count
// falls to 0 or below goes), then COMMIT, or ROLLBACK when either fails. It may run on another
// thread while nothing else uses the connection, so that a commit does not hold up the thread
// that reads the workers. Null where the connection is not this build's to use (as for Install).
std::function<Outcome<void>()> CommitWork(const QSqlDatabase &db, FormCounts counts);
// Adds `sign` for each form found in any of one row's fields (each as Split gives it), once;
// forms also in `skip` (a Split field) are left out.
void CountForms(FormCounts &counts, std::initializer_list<const QByteArray *> fields, int sign, const QByteArray *skip = nullptr);
void AddCount(FormCounts &counts, const char *form, qsizetype size, qint64 add);

// Call before any database is opened. SQLite otherwise keeps allocation statistics under one
// process-wide lock, on which the library reader's parallel connections would queue (a query
// over eight ranges took half as long again). Does nothing once SQLite has started.
void ConfigureSqlite();

// The form of a word the `terms` table is keyed by: lower case without diacritics, as the
// index's tokenizer folds it.
QString Fold(QStringView token);

} // namespace LibraryRank
