#pragma once
#include <QObject>

// Turns SIGINT and SIGTERM into a signal on the event loop, so a command can stop its work
// cleanly instead of dying where it stands. A second signal of the same kind, once told, ends
// the process the default way.
class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

signals:
    void interrupted(int signalNumber);

private:
    void readSignal();
    class QSocketNotifier *m_notifier = nullptr;
    class QTimer *m_poll = nullptr;
};
