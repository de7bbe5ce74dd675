#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The requests a worker child (PDF check, text extraction) reads: one path a line on its standard
// input, percent-encoded because a file name may hold a line break.
namespace WorkerPipe {
QByteArray Request(const QString &path);

// Reads requests until standard input ends and hands each path to `answer`, which writes its own
// reply; returns the child's exit status: 0 at the end of input, 1 when an answer could not be
// written.
int Serve(const std::function<bool(const QString &path)> &answer);
} // namespace WorkerPipe
