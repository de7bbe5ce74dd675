#pragma once
#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Fills a list from a read that runs on a worker thread: the result is taken in slices on the
// window's thread, each well under the time a user notices, so the window answers throughout.
// Whoever must see the whole list (a duplicate check, a new row that goes after the loaded
// ones) calls Finish(), which waits for the read and takes the rest at once.
template <typename Item>
class RowBatches {
public:
    using Insert = std::function<void(const std::vector<Item> &items, size_t from, size_t to)>;
    using Done = std::function<void()>;

    RowBatches(QObject *context, Insert insert) : m_insert(std::move(insert))
    {
        m_timer.setInterval(0);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] { step(); });
    }

    // Starts a new fill; an unfinished one is dropped (its rows no longer apply).
    void Start(QFuture<std::vector<Item>> read, Done done = {})
    {
        Cancel();
        m_read = std::move(read);
        m_done = std::move(done);
        m_items.clear();
        m_next = 0;
        m_running = true;
        m_watcher = std::make_unique<QFutureWatcher<std::vector<Item>>>();
        QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(), [this] { take(); });
        m_watcher->setFuture(m_read);
    }

    void Cancel()
    {
        m_running = false;
        m_timer.stop();
        m_watcher.reset();
        m_items.clear();
        m_next = 0;
        m_haveItems = false;
        m_done = {};
    }

    bool Running() const { return m_running; }
    // A list whose rows go in cheaply takes the whole read in one slice.
    void SetWholeAtOnce(bool whole) { m_whole = whole; }

    // Waits for the read and inserts every row not yet inserted.
    void Finish()
    {
        if (!m_running)
            return;
        if (!m_haveItems) {
            m_read.waitForFinished();
            take(false);
        }
        insertUpTo(m_items.size());
        complete();
    }

private:
    static constexpr qint64 SliceMs = 15;

    void take(bool schedule = true)
    {
        if (!m_running || m_haveItems)
            return;
        m_items = m_read.result();
        m_haveItems = true;
        m_next = 0;
        if (schedule)
            step();
    }

    void step()
    {
        if (!m_running || !m_haveItems)
            return;
        QElapsedTimer clock;
        clock.start();
        size_t chunk = 256;
        if (m_whole)
            insertUpTo(m_items.size());
        while (m_next < m_items.size() && clock.elapsed() < SliceMs) {
            insertUpTo(std::min(m_items.size(), m_next + chunk));
            chunk = std::min<size_t>(chunk * 2, 4096);
        }
        if (m_next < m_items.size())
            m_timer.start();
        else
            complete();
    }

    void insertUpTo(size_t to)
    {
        if (to > m_next)
            m_insert(m_items, m_next, to);
        m_next = to;
    }

    void complete()
    {
        Done done = std::move(m_done);
        m_running = false;
        m_haveItems = false;
        m_timer.stop();
        m_items.clear();
        m_items.shrink_to_fit();
        m_next = 0;
        if (done)
            done();
    }

    Insert m_insert;
    Done m_done;
    QTimer m_timer;
    QFuture<std::vector<Item>> m_read;
    std::unique_ptr<QFutureWatcher<std::vector<Item>>> m_watcher;
    std::vector<Item> m_items;
    size_t m_next = 0;
    bool m_running = false;
    bool m_haveItems = false;
    bool m_whole = false;
};
