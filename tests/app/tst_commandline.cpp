// The program's command line as a shell user meets it: help and version without a display,
// mistyped commands, options on either side of the command, a list piped in, a file to open.
#include "batchsite.h"
#include "commandfolders.h"
#include "filebytes.h"
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

class TestCommandLine : public CommandFolders {
    Q_OBJECT
private slots:
    void init();
    void helpAndVersionWithoutADisplay_data();
    void helpAndVersionWithoutADisplay();
    void topHelpListsEveryCommand();
    void mistakesWithoutADisplay_data();
    void mistakesWithoutADisplay();
    void optionsBeforeOrAfterTheCommand_data();
    void optionsBeforeOrAfterTheCommand();
    void listFromStandardInput_data();
    void listFromStandardInput();
    void fileOpensInTheWindow_data();
    void fileOpensInTheWindow();

private:
    ProgramRun run(const QStringList &args, const QByteArray &input = {}, int timeoutMs = 60000)
    {
        return RunProgram(QStringLiteral(VELLUMAR_PROGRAM), args, NoDisplayEnvironment(), input, timeoutMs);
    }
    QStringList saved() const { return QDir(m_save).entryList(QDir::Files, QDir::Name); }
};

void TestCommandLine::init()
{
    QVERIFY(startSiteAndFolders());
}

// No display, no platform chosen: the answer comes at once, exit 0, nothing on standard error.
void TestCommandLine::helpAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage"); // the help's first line; empty: the version
    QTest::newRow("--help") << QStringList{"--help"} << "Usage: vellumar [options] [FILE]";
    QTest::newRow("-h") << QStringList{"-h"} << "Usage: vellumar [options] [FILE]";
    QTest::newRow("--version") << QStringList{"--version"} << "";
    QTest::newRow("fetch --help") << QStringList{"fetch", "--help"} << "Usage: vellumar fetch [options] [PART...|PROJECT]";
    QTest::newRow("fetch --version") << QStringList{"fetch", "--version"} << "";
    QTest::newRow("search --help") << QStringList{"search", "--help"} << "Usage: vellumar search [options] PART";
    QTest::newRow("search -v") << QStringList{"search", "-v"} << "";
    QTest::newRow("find --help") << QStringList{"find", "--help"} << "Usage: vellumar find [options] QUERY";
    QTest::newRow("find --version") << QStringList{"find", "--version"} << "";
    QTest::newRow("--help before the command") << QStringList{"--help", "fetch"} << "Usage: vellumar fetch [options] [PART...|PROJECT]";
}

void TestCommandLine::helpAndVersionWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    const ProgramRun result = run(args, {}, 20000);
    QCOMPARE(result.Exit, 0);
    QVERIFY2(result.Err.isEmpty(), result.Err.constData());
    if (usage.isEmpty()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^Vellumar \\d+\\.\\d+\\.\\d+\\.\\d+\\n$")).match(result.out()).hasMatch(),
                 result.Out.constData());
    } else {
        QCOMPARE(result.out().section(QLatin1Char('\n'), 0, 0), usage);
        QVERIFY(result.out().contains(QStringLiteral("--version")));
    }
}

void TestCommandLine::topHelpListsEveryCommand()
{
    const QString help = run({QStringLiteral("--help")}).out();
    for (const char *command : {"fetch", "search", "find"}) {
        const QRegularExpression line(QStringLiteral("\\n  %1 +\\S.*\\n").arg(QLatin1String(command)));
        QVERIFY2(line.match(help).hasMatch(), command);
    }
    for (const char *option : {"--data-dir", "--screenshot"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

// Each answered on standard error with exit 2, before any window would open.
void TestCommandLine::mistakesWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("a mistyped command")
        << QStringList{"fecth", "VLM3021"} << "unknown command 'fecth' (did you mean fetch?). The commands are: fetch, search, find";
    QTest::newRow("an unknown word") << QStringList{"download"} << "unknown command 'download'";
    QTest::newRow("a file that is not there") << QStringList{"./bom.csv"} << "./bom.csv: no such file";
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'";
    QTest::newRow("a window option without its value") << QStringList{"--data-dir"} << "Missing value after '--data-dir'";
}

void TestCommandLine::mistakesWithoutADisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const ProgramRun result = run(args, {}, 20000);
    QCOMPARE(result.Exit, 2);
    QVERIFY2(result.err().startsWith(QStringLiteral("vellumar: ") + message), result.Err.constData());
    QVERIFY(result.Out.isEmpty());
}

void TestCommandLine::optionsBeforeOrAfterTheCommand_data()
{
    QTest::addColumn<QStringList>("args"); // @data and @save stand for the test's folders
    QTest::newRow("after") << QStringList{"fetch", "--data-dir", "@data", "--save-dir", "@save", "VLM3021"};
    QTest::newRow("before") << QStringList{"--data-dir", "@data", "--save-dir", "@save", "fetch", "VLM3021"};
    QTest::newRow("on both sides") << QStringList{"--data-dir=@data", "fetch", "VLM3021", "--save-dir", "@save"};
}

void TestCommandLine::optionsBeforeOrAfterTheCommand()
{
    QFETCH(QStringList, args);
    for (QString &a : args)
        a.replace(QLatin1String("@data"), m_data->path()).replace(QLatin1String("@save"), m_save);
    const ProgramRun result = run(args);
    QVERIFY2(result.Exit == 0, result.Err.constData());
    QCOMPARE(saved(), QStringList{QStringLiteral("VLM3021.pdf")});

    // search and find take theirs the same way.
    ProgramRun other = run({QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("search"), QStringLiteral("VLM3021")});
    QCOMPARE(other.Exit, 0);
    QVERIFY(other.out().startsWith(QStringLiteral("1\tVLM3021\t")));
    other = run({QStringLiteral("--save-dir"), m_save, QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("find"),
                 QStringLiteral("nosuchwordanywhere")});
    QVERIFY2(other.Exit == 1, other.Err.constData());
}

// A list piped in, as from another program.
void TestCommandLine::listFromStandardInput_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("files");
    const QStringList both{"VLC4051.pdf", "VLM3021.pdf"};
    QTest::newRow("- with a table") << "-" << QByteArray("Ref,MPN\r\nU1,VLM3021\r\nU2,VLC4051\r\n") << 0 << both;
    QTest::newRow("- with plain names") << "-" << QByteArray("# parts\nVLM3021\nVLC4051\n") << 0 << both;
    QTest::newRow("/dev/stdin") << "/dev/stdin" << QByteArray("VLM3021\nVLC4051\n") << 0 << both;
    QTest::newRow("nothing piped") << "-" << QByteArray() << 2 << QStringList{};
    QTest::newRow("binary piped") << "-" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 2 << QStringList{};
}

void TestCommandLine::listFromStandardInput()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, input);
    const ProgramRun result = run({QStringLiteral("fetch"), QStringLiteral("--data-dir"), m_data->path(), QStringLiteral("--save-dir"),
                                   m_save, QStringLiteral("--list"), list},
                                  input);
    QTEST(result.Exit, "exit");
    QTEST(saved(), "files");
    if (result.Exit == 2)
        QVERIFY2(result.err().contains(QStringLiteral("standard input: ")), result.Err.constData());
}

// `vellumar FILE` (a file manager's "Open with"): the window offers that list as it offers a
// dropped one; a KiCad project, its root schematic. A file it cannot read is refused in the window
// and on standard error, and the window stays.
void TestCommandLine::fileOpensInTheWindow_data()
{
    QTest::addColumn<QString>("open");    // the argument, in the test's folder
    QTest::addColumn<QString>("message"); // on standard error
    QTest::newRow("a file that is not a list") << "picture.csv" << "picture.csv: not a text file";
    QTest::newRow("a project without its schematic") << "lone.kicad_pro" << "the project's root schematic lone.kicad_sch is missing";
    QTest::newRow("a project: its schematic is read") << "board.kicad_pro" << "board.kicad_sch: ";
}

void TestCommandLine::fileOpensInTheWindow()
{
#ifndef Q_OS_UNIX
    QSKIP("ends the window with SIGTERM");
#else
    QFETCH(QString, open);
    QFETCH(QString, message);
    QVERIFY(WriteFileBytes(file(QStringLiteral("picture.csv")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    QVERIFY(WriteFileBytes(file(QStringLiteral("lone.kicad_pro")), "{}\n"));
    QVERIFY(WriteFileBytes(file(QStringLiteral("board.kicad_pro")), "{}\n"));
    QVERIFY(WriteFileBytes(file(QStringLiteral("board.kicad_sch")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    QProcess window;
    QProcessEnvironment env = NoDisplayEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), m_data->path());
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("--data-dir"), m_data->path(), file(open)});
    QVERIFY(window.waitForStarted());
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT((err += window.readAllStandardError()).contains(message.toUtf8()), err.constData(), 30000);
    QCOMPARE(window.state(), QProcess::Running);
    ::kill(pid_t(window.processId()), SIGTERM);
    QSignalSpy ended(&window, &QProcess::finished);
    QVERIFY(window.state() == QProcess::NotRunning || ended.wait(20000));
#endif
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
