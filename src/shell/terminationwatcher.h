#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, a closed terminal) into the signal
// terminationRequested() on the thread that made the watcher, so that the program can close the
// way a click on the close box does. The handler only writes one byte into a socket pair; all
// the work runs in the event loop. One watcher at a time; the previous handlers come back when
// it is destroyed. On Windows it does nothing (the session's end arrives as a window message).
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
