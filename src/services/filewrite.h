#pragma once
#include "services/outcome.h"

#include <QByteArray>
#include <QString>

// The user-facing reasons of the file operations, in the window's language.
QString FileNotFoundText(const QString &path);
QString ReadOnlyFileText(const QString &path);
// A failure the system describes (its words follow the path).
QString FileErrorText(const QString &path, const QString &systemReason);

// Replaces the whole file with `bytes` through a temporary file beside it: a crash or a full
// disk leaves the previous file whole. Unbuffered, because a write error that comes up only in
// the final flush (a full disk) would otherwise go unnoticed and the empty temporary file would
// take the file's place.
Outcome<void> WriteFileWhole(const QString &path, const QByteArray &bytes);

// A file the user names for output (a report): a regular file, or a new one, is replaced
// atomically as above; a named pipe or a character device (/dev/null, /dev/stdout, a terminal)
// is written in place, never replaced by a file; anything else (a folder, a block device, a
// link that loops) is refused. A pipe nobody reads from is refused rather than waited on.
Outcome<void> WriteOutputFile(const QString &path, const QByteArray &bytes);

// Whether both paths name one existing file (the same device and inode, links followed).
bool IsSameFile(const QString &a, const QString &b);
