#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// History.log: one line per saved datasheet, five quoted fields separated by commas, CR LF,
// in the program's code page, no header and no escaping:
//   "2011-8-17 15:04:05","LM358.pdf","210.55KB","D:\Datasheet\LM358.pdf","U1"
struct HistoryRecord {
    QString Time;
    QString Name;
    QString Size;
    QString Path;
    QString Url;

    bool operator==(const HistoryRecord &) const = default;
};

// One record line, CR LF included. A double quote or a line break cannot be stored in a field
// (it would end the field or the record early), so each becomes an apostrophe or a space; the
// line then always reads back as one whole record.
QByteArray HistoryLine(const HistoryRecord &record);

// Every complete record of a file's bytes, in file order. Damaged lines (fewer or more than
// five fields, an unclosed quote, text after a closing quote, more than a megabyte) and blank
// lines are skipped.
std::vector<HistoryRecord> ParseHistory(const QByteArray &bytes);

// Every function below leaves alone anything at `path` that is not a regular file (a named pipe,
// a folder, a device): a failure with the message naming it. Appends and rewrites take a
// lock file beside it (History.log.lock, held with flock() where there is one, and there only
// while held), waiting up to 10 s for another copy of the program.

// A missing file gives no records and no error. A file that cannot be read fails with the
// reason. The file is read piece by piece: memory stays bounded whatever its size.
Outcome<std::vector<HistoryRecord>> ReadHistoryFile(const QString &path);
// The same records handed over in file order as they are read, a batch per piece of the file;
// `batch` returns false to stop reading. On a read error the batches already handed over stand.
Outcome<void> ReadHistoryFileInBatches(const QString &path,
                                       const std::function<bool(std::vector<HistoryRecord> &&)> &batch);

// Opens for appending (creating the file), writes the one record, closes. When the file does
// not end with a line end (a write cut short), the record starts on a fresh line so that it
// stays readable. A file whose owner write permission is off counts as read-only and fails.
Outcome<void> AppendHistoryRecord(const QString &path, const HistoryRecord &record);
// The same for several records, in this order, under one taking of the lock and in one write;
// on failure none of them is in the file (what a full disk let through is cut off again).
Outcome<void> AppendHistoryRecords(const QString &path, const std::vector<HistoryRecord> &records);

// Replaces the whole file with these records in this order. Goes through a temporary file, so
// a crash, a full disk or a read-only file (as above) leave the previous history whole.
Outcome<void> WriteHistoryFile(const QString &path, const std::vector<HistoryRecord> &records);

// Removes the user's forgotten records from the file as it is now: every line equal to one of
// `forgotten` (all five fields, as stored) goes, duplicates included; every other complete
// record stays in file order, also records this copy never loaded; damaged lines, which no
// load shows, are not kept. Under the lock, through a temporary file as WriteHistoryFile.
Outcome<void> ForgetHistoryRecords(const QString &path, const std::vector<HistoryRecord> &forgotten);
