#pragma once
#include "batch/partslist.h"
#include "services/outcome.h"

#include <QString>
#include <QStringList>

#include <cstdio>

// What the window-less commands share: printing, and the data folder.
namespace CommandSupport {

// Writes the text as it is shown on a terminal: control characters from a site, a list or a
// file name become '?' (TerminalText); flushed at once, so lines interleave in order.
void Print(std::FILE *stream, const QString &text);
// "vellumar <command>: <message>" on standard error ("vellumar: <message>" for the window: empty).
void Complain(const char *command, const QString &message);

// Chooses the data folder (`overrideDir` from --data-dir wins) and creates a missing one, saying
// so on standard error first, so a mistyped --data-dir does not pass unnoticed. Fails when the
// folder cannot be made.
Outcome<QString> InitDataFolder(const char *command, const QString &overrideDir);

// The window's messages for the data folder's Config.ini, Set.ini and History.log when they are
// not regular files (a pipe, a folder): the commands say them on standard error as well.
QStringList DataFileProblems();

// A parts list named on the command line; "-" (or /dev/stdin) is standard input, read whole into
// memory first (up to MaxStandardInput bytes), so a pipe serves as well as a file.
constexpr qint64 MaxStandardInput = qint64(256) << 20;
bool IsStandardInput(const QString &path);
Outcome<PartsList> ReadList(const QString &path, const ListOptions &options = {});

} // namespace CommandSupport
