#pragma once
#include "services/outcome.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QMutex>
#include <QWaitCondition>
#include <QObject>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Fills a list from a read that runs on a worker thread. The worker hands over its rows in
// batches as it goes; the window's thread takes them in slices well under the time a user
// notices, so the window answers throughout and no second copy of the whole read is ever held.
// Whoever must see the whole list (a duplicate check, a new row that goes after the loaded
// ones) calls Finish(), which waits for the read and takes the rest at once.
template <typename Item>
class RowBatches {
public:
    using Batch = std::vector<Item>;
    // Runs on the worker: hands each batch to `feed` (of any size: it is cut into batches of
    // MaxBatch) and tells whether the read succeeded. It should stop early once `cancelled()`
    // is true.
    using Producer = std::function<Outcome<void>(const std::function<void(Batch &&)> &feed,
                                                 const std::function<bool()> &cancelled)>;
    using Insert = std::function<void(Batch &&batch)>;
    using Done = std::function<void(const Outcome<void> &read)>;

    RowBatches(QObject *context, Insert insert) : m_context(context), m_insert(std::move(insert))
    {
        m_timer.setInterval(0);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] { step(); });
    }
    ~RowBatches()
    {
        Cancel();
        // Readers still running hold this object's timer and context: they end first.
        for (QFuture<void> &read : m_dropped)
            read.waitForFinished();
    }

    // Starts a new fill; an unfinished one is dropped (its rows no longer apply).
    void Start(Producer producer, Done done = {})
    {
        Cancel();
        m_shared = std::make_shared<Shared>();
        m_done = std::move(done);
        m_running = true;
        std::shared_ptr<Shared> shared = m_shared;
        QObject *context = m_context; // outlives every reader: the destructor waits for them
        QTimer *timer = &m_timer;
        m_read = QtConcurrent::run([shared, producer = std::move(producer), context, timer] {
            const auto wake = [&] {
                // The window's thread takes the rows when it next turns.
                QMetaObject::invokeMethod(context, [timer] { timer->start(); }, Qt::QueuedConnection);
            };
            Outcome<void> read = producer(
                [&](Batch &&rows) {
                    for (size_t from = 0; from < rows.size() && !shared->cancelled; from += MaxBatch) {
                        const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(from);
                        const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), from + MaxBatch));
                        Batch batch(std::make_move_iterator(begin), std::make_move_iterator(end));
                        {
                            // A reader far ahead of the list would hold the whole file twice over.
                            QMutexLocker lock(&shared->mutex);
                            while (shared->batches.size() >= MaxQueued && !shared->cancelled)
                                shared->taken.wait(&shared->mutex);
                            shared->batches.push_back(std::move(batch));
                            shared->produced.wakeAll();
                        }
                        wake();
                    }
                },
                [&] { return shared->cancelled.load(); });
            {
                QMutexLocker lock(&shared->mutex);
                shared->read = std::move(read);
                shared->finished = true;
                shared->produced.wakeAll();
            }
            wake();
        });
    }

    // Drops the fill in progress without waiting: its reader stops at its next batch, and what
    // it still hands over is thrown away.
    void Cancel()
    {
        if (m_shared) {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->cancelled = true;
            m_shared->taken.wakeAll();
        }
        if (m_read.isValid() && !m_read.isFinished())
            m_dropped.push_back(m_read);
        std::erase_if(m_dropped, [](const QFuture<void> &read) { return read.isFinished(); });
        m_read = QFuture<void>();
        m_shared.reset();
        m_running = false;
        m_timer.stop();
        m_done = {};
    }

    bool Running() const { return m_running; }

    // Waits for the read and inserts every row not yet inserted.
    void Finish()
    {
        if (!m_running)
            return;
        for (;;) {
            if (takeOne())
                continue;
            QMutexLocker lock(&m_shared->mutex);
            if (m_shared->finished && m_shared->batches.empty())
                break;
            if (m_shared->batches.empty())
                m_shared->produced.wait(&m_shared->mutex);
        }
        m_read.waitForFinished();
        complete();
    }

private:
    static constexpr qint64 SliceMs = 10;
    static constexpr size_t MaxQueued = 16;
    static constexpr size_t MaxBatch = 1000; // rows the list takes in a millisecond or two

    struct Shared {
        QMutex mutex;
        std::deque<Batch> batches;
        QWaitCondition taken;    // a batch went to the list: room for the reader
        QWaitCondition produced; // a batch came, or the read ended
        Outcome<void> read;
        bool finished = false;
        std::atomic<bool> cancelled{false};
    };

    bool takeOne()
    {
        Batch batch;
        {
            QMutexLocker lock(&m_shared->mutex);
            if (m_shared->batches.empty())
                return false;
            batch = std::move(m_shared->batches.front());
            m_shared->batches.pop_front();
            m_shared->taken.wakeAll();
        }
        m_insert(std::move(batch));
        return true;
    }

    void step()
    {
        if (!m_running)
            return;
        QElapsedTimer clock;
        clock.start();
        bool took = false;
        while (clock.elapsed() < SliceMs && takeOne())
            took = true;
        bool more = false;
        bool finished = false;
        {
            QMutexLocker lock(&m_shared->mutex);
            more = !m_shared->batches.empty();
            finished = m_shared->finished;
        }
        // What runs at the end (a list laying out all its rows) gets a turn of its own, not
        // the rest of a full slice.
        if (more || (finished && took))
            m_timer.start();
        else if (finished)
            complete();
    }

    void complete()
    {
        if (!m_running)
            return;
        const Outcome<void> read = m_shared->read;
        Done done = std::move(m_done);
        m_running = false;
        m_timer.stop();
        m_shared.reset();
        if (done)
            done(read);
    }

    QObject *m_context;
    Insert m_insert;
    Done m_done;
    QTimer m_timer;
    QFuture<void> m_read;
    std::vector<QFuture<void>> m_dropped; // readers cancelled but not yet ended
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
};
