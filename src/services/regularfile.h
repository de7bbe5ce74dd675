#pragma once
#include "services/outcome.h"

#include <QString>

// The program's own files (Set.ini, History.log, Config.ini) are opened only when they are
// regular files: opening a named pipe waits for a writer for ever, a device may never end.
// Succeeds when nothing is at `path` or a regular file (also through a link); otherwise fails
// with the message naming the file.
Outcome<void> IsRegularFileOrMissing(const QString &path);
