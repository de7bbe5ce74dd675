// The program itself as a process on its own data folder: ended by a signal (as logout and
// shutdown do), by Ctrl+C or a closed terminal, or by the close command, also while a page that
// trickles in holds the start-up update check; and started with something that is not a regular
// file where Set.ini, History.log or Config.ini belong.
#include "filebytes.h"
#include "privatebus.h"
#include "shell/settingsfile.h"
#include "testsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {
bool isPipe(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

class tst_FaultsProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data, m_runtime, m_folder;
    QByteArray m_stderr;

    QString data(const char *name) const { return QDir(m_data).filePath(QLatin1String(name)); }
    QString closeSocket() const { return QDir(m_runtime).filePath(QStringLiteral("vellumar.frmMain")); }

    // Set.ini as a hand-written file (LF line ends): a write by the program makes it CR LF.
    QByteArray handWrittenSettings(bool autoUpdate) const
    {
        return QByteArray(autoUpdate ? "1" : "0") + ",1,0,1\n\"" + QFile::encodeName(m_folder) + "\"\n";
    }
    QByteArray programSettings(bool autoUpdate) const
    {
        return SettingsBytes({autoUpdate ? 1 : 0, 1, 0, 1, m_folder});
    }

    void start(QProcess *program, const QByteArray &sessionBus = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!sessionBus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(sessionBus));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("HOME"), m_dir->path());
        program->setProcessEnvironment(env);
        connect(program, &QProcess::readyReadStandardError, this,
                [this, program] { m_stderr += program->readAllStandardError(); });
        program->start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("--data-dir"), m_data});
        QVERIFY2(program->waitForStarted(10000), qPrintable(program->errorString()));
    }

    // Waits for the program to end by itself: a normal exit, status 0.
    void expectNormalEnd(QProcess *program)
    {
        QSignalSpy finished(program, &QProcess::finished);
        const bool ended = program->state() == QProcess::NotRunning || finished.wait(20000);
        if (!ended) {
            program->kill();
            program->waitForFinished();
        }
        QVERIFY2(ended, m_stderr.constData());
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }

    void sendCloseCommand()
    {
        QLocalSocket socket;
        socket.connectToServer(closeSocket());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("AppClose\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        while (!socket.canReadLine())
            QVERIFY(socket.waitForReadyRead(5000));
        QCOMPARE(socket.readLine(), QByteArray("NACK\n"));
        socket.disconnectFromServer();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_data = m_dir->filePath(QStringLiteral("data"));
        m_runtime = m_dir->filePath(QStringLiteral("runtime"));
        m_folder = m_dir->filePath(QStringLiteral("Datasheets"));
        for (const QString &folder : {m_data, m_runtime, m_folder})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
        // An announcement page that trickles one byte every half second: it would take hours.
        m_site->Route(QStringLiteral("/file.htm"), [](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = QByteArray(20000, ' ') + "Vellumar.exe: 1.0.0.99<a href=\"x\">";
            reply.chunkBytes = 1;
            reply.chunkDelayMs = 500;
            return reply;
        });
        QVERIFY(WriteFileBytes(data("Config.ini"), "[Update]\nUpdateServerBase=" + m_site->BaseUrl().toLatin1() + "\n"));
        m_stderr.clear();
    }
    void cleanup() { m_site.reset(); }

    // A signal closes the window as its close box does (Set.ini written); the close command
    // ends the program without writing it. Both work while the fetch is under way.
    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("duringFetch");
        QTest::addColumn<bool>("settingsWritten");
        QTest::newRow("SIGTERM while idle") << "TERM" << false << true;
        QTest::newRow("SIGINT while idle") << "INT" << false << true;
        QTest::newRow("SIGHUP while idle") << "HUP" << false << true;
        QTest::newRow("SIGTERM during a trickled update page") << "TERM" << true << true;
        QTest::newRow("close command while idle") << "close" << false << false;
        QTest::newRow("close command during a trickled update page") << "close" << true << false;
    }
    void endings()
    {
        QFETCH(QString, how);
        QFETCH(bool, duringFetch);
        QFETCH(bool, settingsWritten);
        QVERIFY(WriteFileBytes(data("Set.ini"), handWrittenSettings(duringFetch)));
        QSignalSpy requests(m_site.get(), &TestSite::requestReceived);
        QProcess program;
        start(&program);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(closeSocket()), 20000);
        if (duringFetch)
            QTRY_VERIFY_WITH_TIMEOUT(m_site->RequestCount(QStringLiteral("/file.htm")) == 1, 20000);
        if (how == "close") {
            sendCloseCommand();
        } else {
            const int signal = how == "TERM" ? SIGTERM : how == "INT" ? SIGINT : SIGHUP;
            QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        }
        expectNormalEnd(&program);
        QCOMPARE(FileBytes(data("Set.ini")), settingsWritten ? programSettings(duringFetch) : handWrittenSettings(duringFetch));
        QVERIFY(!QFileInfo::exists(data("History.log.lock")));
    }

    // A named pipe where one of the program's files belongs: never opened (that would wait for
    // a writer for ever); the stop-icon message names it, the program goes on and ends on a
    // signal as usual, and the pipe is still a pipe.
    void pipeInPlaceOfAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("settingsWritten");
        QTest::newRow("History.log") << "History.log" << true;
        QTest::newRow("Set.ini") << "Set.ini" << false;
        QTest::newRow("Config.ini (read before the window exists)") << "Config.ini" << false;
    }
    void pipeInPlaceOfAFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, settingsWritten);
        const QString pipe = QDir(m_data).filePath(file);
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (file != "Set.ini")
            QVERIFY(WriteFileBytes(data("Set.ini"), handWrittenSettings(false)));
        QProcess program;
        start(&program);
        QTRY_VERIFY_WITH_TIMEOUT(m_stderr.contains("Vellumar: " + QFile::encodeName(pipe)), 20000);
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        expectNormalEnd(&program);
        QVERIFY(isPipe(pipe));
        if (file != "Set.ini")
            QCOMPARE(FileBytes(data("Set.ini")), settingsWritten ? programSettings(false) : handWrittenSettings(false));
    }

    // A session bus that takes connections and never answers. Silent from the start, it is left
    // out: the window appears and a signal closes it as usual. Silent only after the program's
    // first look, it holds the window's thread in Qt's connection to it: the signal still ends
    // the program, from its watchdog, with nothing known yet to write (Set.ini as it was).
    void sessionBusThatNeverAnswers_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("windowAppears");
        QTest::newRow("silent from the start") << 0 << true;
        QTest::newRow("silent after the first look") << 1 << false;
    }
    void sessionBusThatNeverAnswers()
    {
        QFETCH(int, answered);
        QFETCH(bool, windowAppears);
        SilentBus bus(answered);
        QVERIFY(bus.IsUp());
        QVERIFY(WriteFileBytes(data("Set.ini"), handWrittenSettings(false)));
        QProcess program;
        start(&program, bus.Address());
        if (windowAppears) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(closeSocket()), 20000);
            QVERIFY2(m_stderr.contains("The session bus (" + bus.Address() + ") does not answer"), m_stderr.constData());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(bus.Connections() == 2, 20000); // the look, then Qt's own
        }
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        expectNormalEnd(&program);
        QCOMPARE(m_stderr.contains("did not answer the termination signal"), !windowAppears);
        QCOMPARE(FileBytes(data("Set.ini")), windowAppears ? programSettings(false) : handWrittenSettings(false));
        QCOMPARE(QFileInfo::exists(closeSocket()), false);
    }
};

QTEST_GUILESS_MAIN(tst_FaultsProcess)
#include "tst_faults_process.moc"
