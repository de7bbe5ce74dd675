#pragma once
#include "historyfile.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Appends History.log records on a thread of its own, so neither the lock nor the disk holds
// up the caller. Records handed over together, or while an earlier append is under way, go
// into the file under one taking of the lock and in one write, in the order they were handed
// over; each caller hears back on this object's thread once its records are in the file (or
// why they are not). Lives on the thread of its owner.
class HistoryWriter : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const Outcome<void> &)>;

    explicit HistoryWriter(QObject *parent = nullptr);
    // Writes what was handed over before it returns; answers still on their way are dropped.
    ~HistoryWriter() override;

    // `done` (may be empty) runs from this thread's event loop, in the order of the calls; with
    // no records it runs once everything handed over before is written.
    void Append(const QString &path, std::vector<HistoryRecord> records, Done done);
    // Takings of the lock so far: one per batch written.
    int Batches() const;

private:
    struct Job {
        QString Path;
        std::vector<HistoryRecord> Records;
        Done Callback;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    int m_batches = 0;
    std::thread m_thread;
};
