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
