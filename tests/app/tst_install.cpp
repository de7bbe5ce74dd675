// What `cmake --install` puts on a system: the program, its desktop entry, the software centre's
// metainfo, the icon at every size, the manual page and the bash completion, each working.
#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString AppId = QStringLiteral("org.tessivane.Vellumar");
} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filesInPlace();
    void iconsAtTheirSizes_data();
    void iconsAtTheirSizes();
    void desktopEntryOpensLists();
    void metainfoMatchesTheRelease();
    void validatorsAccept_data();
    void validatorsAccept();
    void manualPageShowsEveryCommand();
    void completion_data();
    void completion();

private:
    QString installed(const QString &relative) const { return QDir(m_prefix.path()).filePath(relative); }
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const ProgramRun install = RunProgram(QStringLiteral(VELLUMAR_CMAKE),
                                          {QStringLiteral("--install"), QStringLiteral(VELLUMAR_BUILD_DIR),
                                           QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.Exit == 0, install.Err.constData());
}

void TestInstall::filesInPlace()
{
    for (const QString &path : {QStringLiteral("bin/vellumar"), QStringLiteral("share/applications/%1.desktop").arg(AppId),
                                QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId),
                                QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId),
                                QStringLiteral("share/man/man1/vellumar.1"),
                                QStringLiteral("share/bash-completion/completions/vellumar")})
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path));
}

void TestInstall::iconsAtTheirSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void TestInstall::iconsAtTheirSizes()
{
    QFETCH(int, size);
    QImageReader reader(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)));
    QCOMPARE(reader.size(), QSize(size, size));
    QVERIFY(!reader.read().isNull());
}

// A file manager's "Open with Vellumar" hands the files over.
void TestInstall::desktopEntryOpensLists()
{
    const QString entry = readText(installed(QStringLiteral("share/applications/%1.desktop").arg(AppId)));
    QVERIFY(entry.contains(QStringLiteral("\nExec=vellumar %F\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=%1\n").arg(AppId)));
    QVERIFY(entry.contains(QStringLiteral("\nKeywords=datasheet;pdf;bom;parts;electronics;\n")));
    const QRegularExpression mime(QStringLiteral("\\nMimeType=(.*)\\n"));
    const QStringList types = mime.match(entry).captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char *type : {"text/csv", "application/x-kicad-project", "application/x-kicad-schematic"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

// The newest release named in the metainfo is this build's version, and every screenshot it
// shows is one of the committed ones.
void TestInstall::metainfoMatchesTheRelease()
{
    QFile file(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString newest;
    QStringList images;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"release" && newest.isEmpty()) // releases are listed newest first
            newest = xml.attributes().value(QStringLiteral("version")).toString();
        else if (xml.name() == u"image")
            images << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(newest, QStringLiteral(VELLUMAR_VERSION_TEXT));
    QVERIFY(!images.isEmpty());
    for (const QString &image : std::as_const(images)) {
        const QString relative = image.mid(image.indexOf(QLatin1String("/docs/screenshots/")) + 1);
        QVERIFY2(QFile::exists(QStringLiteral(VELLUMAR_SOURCE_DIR "/") + relative), qPrintable(image));
    }
}

void TestInstall::validatorsAccept_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop-file-validate") << "desktop-file-validate" << QStringList{}
                                           << QStringLiteral("share/applications/%1.desktop").arg(AppId);
    QTest::newRow("appstreamcli validate") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                           << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId);
}

void TestInstall::validatorsAccept()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP("the validator is not installed (scripts/setup-deps installs it)");
    const ProgramRun result = RunProgram(program, args << installed(file));
    QVERIFY2(result.Exit == 0, (result.Out + result.Err).constData());
}

// Rendered as a user reads it: every command's section, options typed with plain hyphens.
void TestInstall::manualPageShowsEveryCommand()
{
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty())
        QSKIP("man is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QStringLiteral("0"));
    const ProgramRun result = RunProgram(man, {QStringLiteral("-l"), installed(QStringLiteral("share/man/man1/vellumar.1"))}, env);
    QCOMPARE(result.Exit, 0);
    QVERIFY2(result.Err.isEmpty(), result.Err.constData());
    // man's own formatting (bold by overstriking) taken out.
    const QString page = result.out().remove(QRegularExpression(QStringLiteral(".\\x08")));
    for (const char *piece : {"vellumar fetch [options] [PART...|PROJECT]", "vellumar search [options] PART",
                              "vellumar find [options] QUERY", "--report <file>", "--data-dir <dir>", "Exit status"})
        QVERIFY2(page.contains(QLatin1String(piece)), piece);
}

void TestInstall::completion_data()
{
    QTest::addColumn<QString>("line"); // the words typed; the last is being completed
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("a command") << "vellumar fe" << QStringList{"fetch"};
    QTest::newRow("an option of fetch") << "vellumar fetch --rep" << QStringList{"--report"};
    QTest::newRow("after options before the command") << "vellumar --data-dir d fetch --ag" << QStringList{"--again"};
    QTest::newRow("the options of search") << "vellumar search --" << QStringList{"--data-dir", "--help", "--version"};
    QTest::newRow("the window's options") << "vellumar --screen" << QStringList{"--screenshot", "--screenshot-size"};
    QTest::newRow("a folder for --save-dir") << "vellumar fetch --save-dir @/" << QStringList{"@/folder"};
    QTest::newRow("a file for --list") << "vellumar fetch --list @/" << QStringList{"@/bom.csv", "@/folder"};
}

void TestInstall::completion()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile(dir.filePath(QStringLiteral("bom.csv"))).open(QIODevice::WriteOnly);
    line.replace(QLatin1Char('@'), dir.path());
    for (QString &o : offered)
        o.replace(QLatin1Char('@'), dir.path());
    const QString script = QStringLiteral(". '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vellumar; "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\" | sort")
                               .arg(installed(QStringLiteral("share/bash-completion/completions/vellumar")), line);
    const ProgramRun result = RunProgram(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    QVERIFY2(result.Exit == 0, result.Err.constData());
    QCOMPARE(result.out().split(QLatin1Char('\n'), Qt::SkipEmptyParts), offered);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
