#pragma once
#include "services/outcome.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// The hidden file a PDF streams into inside the save folder (".vellumar-XXXXXX.part", so the
// folder scan never lists it). While it exists it is held with an advisory lock (flock on POSIX;
// on Windows the open handle, which does not share delete), so RemoveStalePartFiles can tell a
// live one from one a killed program left. The folder is kept open from Create on: removal and
// the final move go through that folder even when it has been renamed meanwhile. Removed again
// unless it was moved away; every failure comes back as a short reason.
class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates a fresh hidden file in `folder` with the mode a new file gets (0666 less the
    // umask), locked.
    Outcome<void> Create(const QString &folder);
    Outcome<void> Write(const QByteArray &data);
    // Everything written has reached the file; the file stays open (and locked) until it is
    // moved or removed.
    Outcome<void> Close();
    // Writes `data` over the file's bytes at `offset` (the file keeps its length when they fit).
    Outcome<void> Overwrite(qint64 offset, const QByteArray &data);

    // Whether the file can still be reached by its path; if not, why: "save folder moved or
    // deleted" or "file removed while downloading".
    Outcome<void> InPlace() const;
    bool Lost() const { return !InPlace(); }

    // Moves the file into its folder under the first free candidate of `name` (never replacing a
    // file) and forgets it: the name used; on failure the file stays.
    Outcome<QString> MoveToFreeName(const QString &name);

    // Forgets the file without removing it.
    void Release();
    // Removes the file (through the folder it was made in) and forgets it.
    void Remove();

    bool IsOpen() const;
    QString Path() const { return m_path; }
    qint64 Size() const { return m_size; }

    // The reason a failed write, flush or open of `file` gives.
    static QString WriteFailure(const QFileDevice &file);
    static QString CreateFailure(const QString &folder, const QFileDevice &file);

    static constexpr const char *NamePrefix = ".vellumar-";
    static constexpr const char *NameSuffix = ".part";

private:
    void closeHandles();

    QString m_folder;
    QString m_name; // inside m_folder
    QString m_path;
    qint64 m_size = 0;
#ifdef Q_OS_UNIX
    int m_dirFd = -1;
    int m_fd = -1;
    quint64 m_dirDev = 0, m_dirIno = 0;
#else
    std::unique_ptr<QFile> m_file;
#endif
};

// Removes the part files (".vellumar-*.part") in `folder` that nobody holds: left by a program
// that was killed or lost its folder. A live one, of this program or another, is left alone.
// Returns how many it removed.
int RemoveStalePartFiles(const QString &folder);

// Removes every part file this process holds open, from any thread, for an emergency end when
// the window's thread no longer answers: the tasks' own clean-up will never run. Returns how
// many it removed. (On POSIX; elsewhere the files go with the process's handles' end.)
int RemoveLivePartFiles();
