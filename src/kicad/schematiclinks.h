#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The Datasheet field of one placed symbol: where its quoted value lies in the file.
struct DatasheetSpan {
    qint64 Offset = 0; // the opening quote
    qint64 Length = 0; // through the closing quote
    int Line = 0;      // 1-based, for messages
    QString Value;     // unescaped
    QString Reference; // the symbol's reference, for messages
};

// A schematic file as it was read, kept to write its links back: the bytes and the stamp that
// tell whether the file changed since.
struct SchematicFile {
    QString Path;
    QByteArray Bytes;
    QDateTime Modified;
    bool Legacy = false; // KiCad 5: the datasheet is field 3 of a $Comp block
    QList<DatasheetSpan> Datasheets; // placed symbols in file order, library symbols left out
};

// One Datasheet value to set.
struct LinkChange {
    int Span = -1; // index into SchematicFile::Datasheets
    QString Value;
};

namespace SchematicLinks {

constexpr qint64 MaxSchematicBytes = qint64(256) << 20;

// The quoted form the schematic editor writes: \" and \\ (and \n, \r) escaped.
QByteArray Quote(const QString &value);
// Reads a quoted string as the editor does (its escapes, UTF-8); the quotes themselves included.
QString Unquote(QByteArrayView quoted);

// The file's bytes and stamp (a regular file only); the Datasheet fields are the design
// reader's to fill in.
Outcome<SchematicFile> Read(const QString &path);

// The bytes with the changed values, every other byte as it was.
QByteArray Apply(const SchematicFile &file, const QList<LinkChange> &changes);

// "~NAME.kicad_sch.lck" beside the file: the schematic editor has it open.
QString LockFilePath(const QString &path);
// NAME.kicad_sch.vellumar-bak, or the first numbered name (…-bak.1, …-bak.2) not taken.
QString FreeBackupPath(const QString &path);

// Writes the changes: not when the editor has the file open or it changed on disk since it was
// read (size, time or bytes); the file as it was kept as the backup first, then the file
// replaced atomically. The backup's path on success.
Outcome<QString> Write(const SchematicFile &file, const QList<LinkChange> &changes);

// "file:line: old -> new", the values quoted as in the file, control characters escaped.
// `shownPath` names the file.
QString ChangeLine(const SchematicFile &file, const LinkChange &change, const QString &shownPath);

} // namespace SchematicLinks
