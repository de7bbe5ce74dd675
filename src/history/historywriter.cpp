#include "historywriter.h"

#include <QMetaObject>

HistoryWriter::HistoryWriter(QObject *parent) : QObject(parent), m_thread([this] { run(); }) {}

HistoryWriter::~HistoryWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void HistoryWriter::Append(const QString &path, std::vector<HistoryRecord> records, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({path, std::move(records), std::move(done)});
    }
    m_wake.notify_one();
}

int HistoryWriter::Batches() const
{
    std::lock_guard lock(m_mutex);
    return m_batches;
}

void HistoryWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            if (m_stop)
                return;
            continue;
        }
        // Everything waiting for the same file goes in one batch, in order.
        std::vector<Job> batch;
        const QString path = m_jobs.front().Path;
        while (!m_jobs.empty() && m_jobs.front().Path == path) {
            batch.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        ++m_batches;
        lock.unlock();

        std::vector<HistoryRecord> records;
        for (Job &job : batch)
            records.insert(records.end(), std::make_move_iterator(job.Records.begin()),
                           std::make_move_iterator(job.Records.end()));
        const Outcome<void> written = AppendHistoryRecords(path, records);
        for (Job &job : batch)
            if (job.Callback)
                QMetaObject::invokeMethod(this, [done = std::move(job.Callback), written] { done(written); },
                                          Qt::QueuedConnection);

        lock.lock();
    }
}
