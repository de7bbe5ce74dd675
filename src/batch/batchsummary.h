#pragma once
#include "batchengine.h"
#include "services/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The end of a batch as the user reads it: one row per part name (name, match, state, file or
// reason), as a text table, CSV or JSON, and the exit status a command gives for it.
namespace BatchSummary {

QString StateText(const BatchItem &item);  // "saved", "already have", "not found", "failed", ...
QString MatchText(const BatchItem &item);  // "LM317", "LM317T (nearest)", or empty
QString DetailText(const BatchItem &item); // the file, or the reason it was not fetched
QStringList Headers();                     // Name, Match, State, File or reason

struct Counts {
    int Saved = 0, Nearest = 0, Copied = 0, AlreadyHave = 0, NotFound = 0, Failed = 0, Skipped = 0, Cancelled = 0;
    int Total = 0;
};
Counts Count(const QList<BatchItem> &items);
QString CountsLine(const Counts &counts); // "3 saved (1 nearest), 1 already there, ..."

// 0 when every part was saved or already there (names skipped as too short do not count),
// 1 when any was not found, failed or was cancelled, or a saved file missed its record.
int ExitStatus(const QList<BatchItem> &items);

// Columns padded to their widest cell (up to a limit), one line per row, headers first.
QString Table(const QList<BatchItem> &items);
// RFC 4180: fields quoted where needed, CR LF, UTF-8 with a byte-order mark (so spreadsheet
// programs read the names right); a cell starting with =, +, -, @, a tab or a CR gets a leading
// ' so a spreadsheet shows it as text rather than running it as a formula.
QByteArray Csv(const QList<BatchItem> &items);
// `inputError`: the message of a batch that could not start (no items then).
QByteArray Json(const QList<BatchItem> &items, const QString &saveFolder, bool cancelled,
                const QString &inputError = {});

// CSV, or JSON when the path ends in .json, through WriteOutputFile: a file atomically (a failed
// write leaves any earlier report whole), a pipe or a device in place.
Outcome<void> WriteReport(const QString &path, const QList<BatchItem> &items, const QString &saveFolder, bool cancelled,
                          const QString &inputError = {});

} // namespace BatchSummary
