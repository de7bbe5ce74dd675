#pragma once
#include "downloadpool.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// A burst: the queued downloads from the first one started while nothing ran until the moment
// nothing runs or waits any more. Counts what became of them, so the window can tell the user
// once at the end instead of after every file, and keeps its pages still meanwhile.
class DownloadBurst : public QObject {
    Q_OBJECT
public:
    struct Counts {
        int Saved = 0;
        int Failed = 0;
        int Cancelled = 0;
        int Waiting = 0;
        int Running = 0;
        bool operator==(const Counts &) const = default;
    };

    explicit DownloadBurst(DownloadPool &pool, QObject *parent = nullptr);

    Counts Current() const;
    bool IsActive() const { return !m_files.empty(); }

    // Whether a job's completion (asked at its JobFinished) may bring the DownLoad page forward:
    // only when no other download runs or waits.
    bool CompletionMaySwitchPage() const;

    // While rows are started one after the other (a question between them lets downloads end
    // meanwhile), the burst does not end and no completion switches the page: more is coming.
    class Starting {
    public:
        explicit Starting(DownloadBurst &burst) : m_burst(burst) { ++m_burst.m_starting; }
        ~Starting();
        Starting(const Starting &) = delete;
        Starting &operator=(const Starting &) = delete;

    private:
        DownloadBurst &m_burst;
    };

    // Each file of the burst with its state ("LM317.pdf: saved"), in the order they were queued;
    // at most `limit` lines, then one line saying how many more.
    QStringList Lines(int limit) const;

    // The text of the end-of-burst message, e.g. "3 saved, 1 failed".
    static QString Summary(const Counts &counts);

signals:
    void Changed();
    // Nothing runs or waits any more; `counts` is the whole burst. The burst is over when sent.
    void Ended(const DownloadBurst::Counts &counts);

private:
    enum class FileState { Waiting, Running, Saved, Failed, Cancelled };
    struct File {
        DownloadJobId Id;
        QString Name;
        FileState State;
    };
    File *fileOf(DownloadJobId id);
    void queued(DownloadJobId id, const QString &name);
    void finished(const DownloadJobResult &result);
    void endIfIdle();

    friend class RowDownloads; // tells it of each job it queues, with the name it will have
    DownloadPool &m_pool;
    std::vector<File> m_files;             // in queue order
    QHash<DownloadJobId, size_t> m_byId;   // into m_files
    int m_starting = 0;
};
Q_DECLARE_METATYPE(DownloadBurst::Counts)
