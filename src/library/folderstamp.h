#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// A quick look at the save folder and the index: the folder's change time and number of PDFs,
// the index's change time. When neither changed since the last full look, the index still holds
// the folder (a file written over in place is the one change this misses: a full look each day,
// or when asked for, finds it). Costs one listing of names, no reading of files.
struct FolderStamp {
    QString Folder;        // a hash of its path: plain ASCII for the file it is kept in
    qint64 FolderTime = 0; // nanoseconds where the file system has them
    qint64 Pdfs = 0;
    QString IndexTime;     // of Library.db and its log together
    qint64 CheckedAt = 0;  // seconds since the epoch, of the last full look

    static constexpr qint64 FullCheckSeconds = 24 * 60 * 60;

    static FolderStamp Take(const QString &folder, const QString &database);
    // Several folders, the save folder first: its time, every folder's PDFs, and the others'
    // paths and times in `Folder`, so that a change in any of them is seen.
    static FolderStamp Take(const QStringList &folders, const QString &database);
    static QString IndexTimeOf(const QString &database);
    // The stamp kept beside the database; nothing when there is none or it cannot be read.
    static std::optional<FolderStamp> Read(const QString &database);
    bool Write(const QString &database) const;

    // The index needs no full look: same folder and times, looked at fully less than a day ago.
    bool StillHolds(const FolderStamp &now, qint64 nowSeconds) const;
};
