#pragma once
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, a closed terminal) into the signal
// terminationRequested() on the thread that made the watcher, so that the program can close the
// way a click on the close box does. The handler only writes one byte into a socket pair; all
// the work runs in the event loop. One watcher at a time; the previous handlers come back when
// it is destroyed. On Windows it does nothing (the session's end arrives as a window message).
//
// Given an emergency end, a watchdog thread makes sure a signal ends the program even when the
// event loop is stuck: when the loop has not taken up a signal within `answerTime`, or has not
// ended the program `endTime` after taking it up, the watchdog runs `emergencyEnd` on its own
// thread and ends the process with status 0.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    TerminationWatcher(std::function<void()> emergencyEnd, std::chrono::milliseconds answerTime,
                       std::chrono::milliseconds endTime, QObject *parent = nullptr);
    ~TerminationWatcher() override;

    bool IsWatching() const { return m_notifier != nullptr; }

    static constexpr std::chrono::seconds DefaultAnswerTime{5};
    static constexpr std::chrono::seconds DefaultEndTime{15};

signals:
    void terminationRequested();

private:
    class Watchdog;
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    std::unique_ptr<Watchdog> m_watchdog;
};
