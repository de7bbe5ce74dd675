#pragma once
#include "services/outcome.h"

#include <QString>

// The program's own files (Set.ini, History.log, Config.ini) are opened only when they are
// regular files: opening a named pipe waits for a writer for ever, a device may never end.
// Succeeds when nothing is at `path` or a regular file (also through a link); otherwise fails
// with the message naming the file.
Outcome<void> IsRegularFileOrMissing(const QString &path);

// Whether `path` names a regular file, also through a link (a link's target decides).
bool IsRegularFile(const QString &path);

// A file opened for reading only when it is a regular file, decided on the open descriptor: the
// open never waits (a named pipe has no writer to wait for), a device is never read, and a link
// swapped after the look changes nothing. For readers of PDFs from the save folder.
class RegularFileHandle {
public:
    explicit RegularFileHandle(const QString &path);
    ~RegularFileHandle();
    RegularFileHandle(const RegularFileHandle &) = delete;
    RegularFileHandle &operator=(const RegularFileHandle &) = delete;

    bool IsOpen() const { return !m_libraryPath.isEmpty(); }
    // A path by which a library that opens files by name reaches this very file (on Linux the
    // descriptor's own entry in /proc, elsewhere the path itself); empty when not open.
    const QString &LibraryPath() const { return m_libraryPath; }

private:
    int m_fd = -1;
    QString m_libraryPath;
};
