#pragma once
#include <QString>

// The program's own files (Set.ini, History.log, Config.ini) are opened only when they are
// regular files: opening a named pipe waits for a writer for ever, a device may never end.
// True when nothing is at `path` or a regular file (also through a link); otherwise false and
// the message naming the file in `error`.
bool IsRegularFileOrMissing(const QString &path, QString *error);
