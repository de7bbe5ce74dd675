#pragma once
#include "libraryindex.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QThread;

// Answers library queries with several connections at once. The files are split into ranges
// by id, each ranked on a thread of its own, then the best page per file is taken from what
// they found together, exactly as one connection would. A query that has to look through the
// whole index (a rare phrase of common words, an exclusion of a common word) costs a fraction
// of the time; one that finds its pages among the newest files costs the same.
// Use from one thread at a time.
class LibraryReader {
public:
    explicit LibraryReader(QString database, int ranges = DefaultRanges());
    ~LibraryReader();
    LibraryReader(const LibraryReader &) = delete;
    LibraryReader &operator=(const LibraryReader &) = delete;

    // One per processor, at most MaxRanges (eight brought the slowest queries measured to
    // about twice the time of a common word).
    static int DefaultRanges();
    static constexpr int MaxRanges = 8;

    // Opens a good Library.db as it is (LibraryIndex::OpenExisting); fails until one exists.
    Outcome<void> Open();
    // As LibraryIndex::Search. A range whose connection cannot be used falls back to one
    // connection for the whole query. A Library.db made anew since (the indexer rebuilds a
    // damaged one) is opened again first: open connections would go on reading the old file.
    Outcome<QList<LibraryResult>> Search(const LibraryQuery &query, int limit = LibraryIndex::MaxResults);

private:
    class Range;
    Outcome<QList<LibraryResult>> searchOnce(const LibraryQuery &query, int limit);
    // Runs job(i, connection) on ranges 0..count-1 at once; true when every one succeeded.
    bool runAll(const std::function<bool(qsizetype, const LibraryIndex &)> &job, qsizetype count);

    LibraryIndex m_index;
    std::vector<std::unique_ptr<Range>> m_ranges;
    QByteArray m_identity; // of the file opened: device and inode where there are such
    int m_generation = 0;  // counts the openings; a range opens again when it changes
};
