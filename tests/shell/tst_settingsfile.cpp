/*
 * Checks how the shell's settings are written to Set.ini and read back. Some tests fix the exact
 * bytes with SettingsBytes and ParseSettings, working in memory. Others go through
 * WriteSettingsFile and ReadSettingsFile in a temporary folder made for that test. Data-driven
 * tests take their rows from the function of the same name ending in _data. The selected code page
 * is shared by the whole process, so it is reset before each test.
 */
#include "services/codepage.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// addColumn and QFETCH carry a SettingsValues through the test table by its meta-type.
Q_DECLARE_METATYPE(SettingsValues)

class tst_SettingsFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so the GBK chosen in
    // gbkFolderReadWithGbk does not leak into the tests after it.
    void init() { CodePage::Select({}); }

    void workedExampleBytes()
    {
        SettingsValues v{1, 1, 0, 0, QStringLiteral("D:\\Datasheets")};
        // Four states with commas (7 bytes), CR LF (2), the 13 characters of the folder between
        // two quotes (15) and CR LF (2) make 26. The backslash is written once, not escaped.
        const QByteArray expected = QByteArray::fromHex("312C312C302C300D0A22443A5C44617461736865657473220D0A");
        QCOMPARE(SettingsBytes(v), expected);
        QCOMPARE(expected.size(), 26);
    }

    void writeAndReadBack_data()
    {
        QTest::addColumn<SettingsValues>("values");
        QTest::newRow("example") << SettingsValues{1, 1, 0, 0, QStringLiteral("D:\\Datasheets")};
        QTest::newRow("all off, empty folder") << SettingsValues{0, 0, 0, 0, QString()};
        QTest::newRow("spaces and commas") << SettingsValues{0, 1, 1, 0, QStringLiteral("/home/a b/x, y")};
        QTest::newRow("non-ASCII") << SettingsValues{1, 0, 1, 1, QStringLiteral("/home/数据手册")};
        // The sixth value is LibraryOcr; the other rows leave it out and take the type's default.
        QTest::newRow("OCR off") << SettingsValues{1, 1, 0, 0, QStringLiteral("/home/x"), 0};
    }
    void writeAndReadBack()
    {
        QFETCH(SettingsValues, values);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Set.ini"));
        const Outcome<void> written = WriteSettingsFile(path, values);
        QVERIFY2(written, qPrintable(written.reason()));
        const auto read = ReadSettingsFile(path);
        QVERIFY(read);
        QCOMPARE(read->AutoUpdata, values.AutoUpdata);
        QCOMPARE(read->AutoScanFolder, values.AutoScanFolder);
        QCOMPARE(read->AutoDownLoad, values.AutoDownLoad);
        QCOMPARE(read->AutoOpen, values.AutoOpen);
        QCOMPARE(read->SaveFolder, values.SaveFolder);
        QCOMPARE(read->LibraryOcr, values.LibraryOcr);
    }

    // The OCR state is a third line, there only when OCR is off; an older copy reads the two.
    void ocrLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("ocr");
        QTest::newRow("two lines: on") << QByteArray("1,1,0,0\r\n\"/q\"\r\n") << 1;
        QTest::newRow("off") << QByteArray("1,1,0,0\r\n\"/q\"\r\n0\r\n") << 0;
        QTest::newRow("on, written out") << QByteArray("1,1,0,0\r\n\"/q\"\r\n1\r\n") << 1;
        QTest::newRow("junk on the line: on") << QByteArray("1,1,0,0\r\n\"/q\"\r\nx\r\n") << 1;
    }
    void ocrLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, ocr);
        const auto read = ParseSettings(bytes);
        QVERIFY(read);
        QCOMPARE(read->SaveFolder, QStringLiteral("/q"));
        QCOMPARE(read->LibraryOcr, ocr);
        // The two rows left out read as on from a third line of "1" or "x". Writing them back
        // gives two lines, so their bytes would differ from the input.
        if (bytes.count('\n') == 2 || ocr == 0) // what is written for it
            QCOMPARE(SettingsBytes(*read), bytes);
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QByteArray("1,0,1,0\r\n\"/tmp/x\"\r\n") << true << "1010" << "/tmp/x";
        QTest::newRow("LF only") << QByteArray("1,0,1,0\n\"/tmp/x\"\n") << true << "1010" << "/tmp/x";
        QTest::newRow("spaces before fields") << QByteArray(" 1, 0,  1,0\r\n   \"/tmp/x\"\r\n") << true << "1010" << "/tmp/x";
        QTest::newRow("space ends a number") << QByteArray("1 ,0 ,1 ,0\r\n\"/a\"\r\n") << true << "1010" << "/a";
        QTest::newRow("empty quoted folder") << QByteArray("1,1,0,0\r\n\"\"\r\n") << true << "1100" << "";
        QTest::newRow("unquoted folder") << QByteArray("1,1,0,0\r\n/tmp/y\r\n") << true << "1100" << "/tmp/y";
        QTest::newRow("no final line end") << QByteArray("1,1,0,0\r\n\"/q\"") << true << "1100" << "/q";
        // States are not narrowed to 0 and 1: the 2 comes back as 2, giving "2100".
        QTest::newRow("state 2 kept as read") << QByteArray("2,1,0,0\r\n\"/q\"\r\n") << true << "2100" << "/q";
        QTest::newRow("empty file") << QByteArray() << false << "" << "";
        QTest::newRow("one line only") << QByteArray("1,1,0,0\r\n") << false << "" << "";
        QTest::newRow("three states") << QByteArray("1,1,0\r\n\"/q\"\r\n") << false << "" << "";
        QTest::newRow("not a number") << QByteArray("1,x,0,0\r\n\"/q\"\r\n") << false << "" << "";
        // 40000 would fit an unsigned 16-bit number, so this row holds the limit at the signed
        // one, 32767.
        QTest::newRow("beyond 16 bits") << QByteArray("1,1,0,40000\r\n\"/q\"\r\n") << false << "" << "";
        QTest::newRow("quote cut short") << QByteArray("1,1,0,0\r\n\"/q") << false << "" << "";
        // The length is given because the first byte is zero: without it the array would end there
        // and repeat the "empty file" row.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe\x01,\x02", 6) << false << "" << "";
    }
    void readingRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, states);
        QFETCH(QString, folder);
        const auto read = ParseSettings(bytes);
        QCOMPARE(bool(read), valid);
        // A refused input has no value to dereference, so the blank states and folder of those
        // rows are not compared.
        if (!read)
            return;
        // Each arg() fills the lowest marker left, so 1, 0, 1, 0 become "1010" in the order of the
        // file.
        const QString got = QStringLiteral("%1%2%3%4").arg(read->AutoUpdata).arg(read->AutoScanFolder)
                                .arg(read->AutoDownLoad).arg(read->AutoOpen);
        QCOMPARE(got, states);
        QCOMPARE(read->SaveFolder, folder);
    }

    void missingFileIsNoSettings()
    {
        QTemporaryDir dir;
        const Outcome<SettingsValues> read = ReadSettingsFile(dir.filePath(QStringLiteral("Set.ini")));
        QVERIFY(!read);
        // An empty reason sets a missing file apart from a pipe or folder at that path, whose
        // reason names the path.
        QVERIFY(read.reason().isEmpty()); // nothing the user is told about
    }

    void gbkFolderReadWithGbk()
    {
        QVERIFY(CodePage::Select(QStringLiteral("GBK")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Set.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written as raw bytes, so the test depends on the reader's decoding alone: CA FD is 数 and
        // BE DD is 据.
        f.write("1,1,0,0\r\n\"D:\\\xca\xfd\xbe\xdd\"\r\n"); // D:\数据 in GBK
        // Closing flushes the buffered bytes to disk before the file is read by its path.
        f.close();
        const auto read = ReadSettingsFile(path);
        QVERIFY(read);
        QCOMPARE(read->SaveFolder, QStringLiteral("D:\\数据"));
    }

    void failedWriteKeepsPreviousFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Set.ini"));
        QVERIFY(WriteSettingsFile(path, {1, 1, 0, 0, QStringLiteral("/old")}));
        // Without write permission on the folder, no file can be created, renamed or removed in
        // it, while Set.ini itself stays readable.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const Outcome<void> wrote = WriteSettingsFile(path, {0, 0, 0, 0, QStringLiteral("/new")});
        // Put back before any check can leave the function; otherwise QTemporaryDir could not
        // delete the folder's contents.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (wrote)
            QSKIP("the folder stays writable (running as root)");
        QVERIFY(!wrote.reason().isEmpty());
        QCOMPARE(ReadSettingsFile(path)->SaveFolder, QStringLiteral("/old"));
    }

    // A named pipe or a folder at the place of Set.ini: never opened (a pipe would wait for a
    // writer for ever) nor replaced; both calls name it.
    void nonRegularFileIsLeftAlone_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("named pipe") << true;
        QTest::newRow("folder") << false;
    }
    void nonRegularFileIsLeftAlone()
    {
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Set.ini"));
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        const Outcome<SettingsValues> read = ReadSettingsFile(path);
        QVERIFY(!read);
        QVERIFY2(read.reason().contains(path), qPrintable(read.reason()));
        const Outcome<void> written = WriteSettingsFile(path, SettingsValues{});
        QVERIFY(!written);
        QVERIFY2(written.reason().contains(path), qPrintable(written.reason()));
        // lstat looks at the entry itself without opening it, so it does not block on the pipe,
        // and the file type shows that no regular file took its place.
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(pipe ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
