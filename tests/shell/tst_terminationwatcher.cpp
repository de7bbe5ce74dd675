#include "download/partfile.h"
#include "filebytes.h"
#include "shell/settingsfile.h"
#include "shell/terminationwatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
volatile std::sig_atomic_t g_previousCalls = 0;
void previousHandler(int) { g_previousCalls = g_previousCalls + 1; }

const SettingsValues kShown{0, 1, 1, 0, QStringLiteral("/srv/Datasheets")};

// A program whose window's thread gets stuck: never back in its event loop ("loop stuck"), or
// stuck in the handling of the request ("end stuck"). It has published its settings and holds a
// part file in `folder`; it says "ready" and waits for the signal.
int stuckProgram(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString how = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    PublishLastKnownSettings(QDir(folder).filePath(QStringLiteral("Set.ini")), kShown);
    PartFile part;
    if (!part.Create(folder) || !part.Write("%PDF-1.4 half of it"))
        return 3;
    TerminationWatcher watcher([] { (void)WriteLastKnownSettings(); RemoveLivePartFiles(); }, 300ms, 1s);
    auto stuck = [] {
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) != 0) { // the test keeps its end open
        }
    };
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, stuck);
    std::puts("ready");
    std::fflush(stdout);
    if (how == QLatin1String("loop stuck"))
        stuck();
    return app.exec();
}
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

    // The window's thread stuck before or after it took up the signal: the watchdog writes the
    // settings last published, removes the part file and ends the program, status 0.
    void watchdogEndsAStuckProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the event loop never takes up the signal") << "loop stuck";
        QTest::newRow("the end hangs after the loop took it up") << "end stuck";
    }
    void watchdogEndsAStuckProgram()
    {
        QFETCH(QString, how);
        QTemporaryDir folder;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stuck"), how, folder.path()});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QSignalSpy said(&child, &QProcess::readyReadStandardOutput);
        QVERIFY2(said.wait(10000), child.readAllStandardError().constData());
        QCOMPARE(child.readAllStandardOutput(), QByteArray("ready\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // the part file
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QSignalSpy finished(&child, &QProcess::finished);
        QVERIFY(child.state() == QProcess::NotRunning || finished.wait(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("Set.ini"))), SettingsBytes(kShown));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Set.ini")});
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--stuck") == 0)
        return stuckProgram(argc, argv);
    QCoreApplication app(argc, argv);
    tst_TerminationWatcher test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_terminationwatcher.moc"
