#include "shell/terminationwatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {
volatile std::sig_atomic_t g_previousCalls = 0;
void previousHandler(int) { g_previousCalls = g_previousCalls + 1; }
} // namespace

class tst_TerminationWatcher : public QObject {
    Q_OBJECT
private slots:
    // Each signal reaches the event loop as terminationRequested(); while it is watched, the
    // handler that was there before is not called, and it is back once the watcher goes.
    void signalsBecomeRequests_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalsBecomeRequests()
    {
        QFETCH(int, signal);
        const auto before = std::signal(signal, previousHandler);
        g_previousCalls = 0;
        {
            TerminationWatcher watcher;
            QVERIFY(watcher.IsWatching());
            QSignalSpy requested(&watcher, &TerminationWatcher::terminationRequested);
            QCOMPARE(std::raise(signal), 0);
            QCOMPARE(std::raise(signal), 0); // two quick ones: at least one request, nothing lost
            QVERIFY(requested.wait(5000));
            QCOMPARE(g_previousCalls, 0);
        }
        QCOMPARE(std::raise(signal), 0);
        QCOMPARE(g_previousCalls, 1);
        std::signal(signal, before);
    }

    // One watcher at a time: a second one leaves the signals to the first.
    void secondWatcherStandsAside()
    {
        TerminationWatcher first;
        TerminationWatcher second;
        QVERIFY(first.IsWatching());
        QVERIFY(!second.IsWatching());
        QSignalSpy requested(&first, &TerminationWatcher::terminationRequested);
        QCOMPARE(std::raise(SIGTERM), 0);
        QVERIFY(requested.wait(5000));
    }
};

QTEST_GUILESS_MAIN(tst_TerminationWatcher)
#include "tst_terminationwatcher.moc"
