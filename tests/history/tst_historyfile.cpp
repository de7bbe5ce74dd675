// The History.log format: exact bytes, round trips, damaged files, code pages, the rewrite.
#include "filebytes.h"
#include "historychild.h"
#include "history/historyfile.h"
#include "history/historywriter.h"
#include "services/filewrite.h"
#include "services/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const HistoryRecord kFirst{QStringLiteral("2011-8-17 15:04:05"), QStringLiteral("LM358.pdf"), QStringLiteral("210.55KB"),
                           QStringLiteral("D:\\Datasheet\\LM358.pdf"), QStringLiteral("U1")};
const HistoryRecord kSecond{QStringLiteral("2011-8-17 15:10:42"), QStringLiteral("NE555.pdf"), QStringLiteral("1.02MB"),
                            QStringLiteral("D:\\Datasheet\\NE555.pdf"), QStringLiteral("U2")};
const QByteArray kExample = "\"2011-8-17 15:04:05\",\"LM358.pdf\",\"210.55KB\",\"D:\\Datasheet\\LM358.pdf\",\"U1\"\r\n"
                            "\"2011-8-17 15:10:42\",\"NE555.pdf\",\"1.02MB\",\"D:\\Datasheet\\NE555.pdf\",\"U2\"\r\n";

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList names(const std::vector<HistoryRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.Name;
    return out;
}
} // namespace

Q_DECLARE_METATYPE(std::vector<HistoryRecord>)

class tst_HistoryFile : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CodePage::Select(QString()); }

    void workedExampleBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(AppendHistoryRecord(path, kFirst));
        QVERIFY(AppendHistoryRecord(path, kSecond));
        QCOMPARE(FileBytes(path), kExample);
        QCOMPARE(HistoryLine(kFirst).size(), 73 + 2);

        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &records = *read;
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[0], kFirst);
        QCOMPARE(records[1], kSecond);
    }

    void fieldsSurviveWriteAndReload_data()
    {
        QTest::addColumn<HistoryRecord>("record");
        QTest::newRow("commas and spaces") << HistoryRecord{QStringLiteral("2011-8-9"), QStringLiteral("LM 358, rev B.pdf"),
                                                            QStringLiteral("1.00MB"),
                                                            QStringLiteral("D:\\My Data, old\\LM 358, rev B.pdf"),
                                                            QStringLiteral("http://127.0.0.1/a,b c.html")};
        QTest::newRow("leading and trailing spaces") << HistoryRecord{QStringLiteral(" t "), QStringLiteral("  x.pdf"),
                                                                      QStringLiteral("1Byte "), QStringLiteral("/tmp/ x.pdf"),
                                                                      QStringLiteral("u ")};
        QTest::newRow("empty fields") << HistoryRecord{QString(), QString(), QString(), QString(), QString()};
        QTest::newRow("non-ASCII") << HistoryRecord{QStringLiteral("2011/8/17 星期三"), QStringLiteral("数据手册.pdf"),
                                                    QStringLiteral("2.00KB"), QStringLiteral("/home/用户/数据手册.pdf"),
                                                    QStringLiteral("U")};
    }

    void fieldsSurviveWriteAndReload()
    {
        QFETCH(HistoryRecord, record);
        QTemporaryDir dir;
        const QString appended = dir.filePath(QStringLiteral("a.log"));
        const QString rewritten = dir.filePath(QStringLiteral("b.log"));
        QVERIFY(AppendHistoryRecord(appended, record));
        QVERIFY(AppendHistoryRecord(appended, kFirst));
        QVERIFY(WriteHistoryFile(rewritten, {record, kFirst}));
        for (const QString &path : {appended, rewritten}) {
            const auto read = ReadHistoryFile(path);
            QVERIFY2(read, qPrintable(read.reason()));
            const std::vector<HistoryRecord> &records = *read;
            QCOMPARE(records.size(), 2u);
            QCOMPARE(records[0], record);
            QCOMPARE(records[1], kFirst);
        }
    }

    // A quote or a line break would split the record; they are stored as apostrophe and space.
    void unstorableCharactersKeepTheLineWhole()
    {
        HistoryRecord odd = kFirst;
        odd.Name = QStringLiteral("say \"hi\".pdf");
        odd.Path = QStringLiteral("/tmp/line\r\nbreak.pdf");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(AppendHistoryRecord(path, odd));
        QVERIFY(AppendHistoryRecord(path, kSecond));
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &records = *read;
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[0].Name, QStringLiteral("say 'hi'.pdf"));
        QCOMPARE(records[0].Path, QStringLiteral("/tmp/line  break.pdf"));
        QCOMPARE(records[1], kSecond);
    }

    void missingAndEmptyFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        for (bool exists : {false, true}) {
            if (exists)
                QVERIFY(writeAll(path, QByteArray()));
            const auto read = ReadHistoryFile(path);
            QVERIFY2(read, qPrintable(read.reason())); // no records, and nothing to complain about
            QVERIFY(read->empty());
        }
    }

    void damagedFilesKeepCompleteRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QByteArray a = "\"t1\",\"A.pdf\",\"1Byte\",\"/d/A.pdf\",\"u1\"\r\n";
        const QByteArray b = "\"t2\",\"B.pdf\",\"2Byte\",\"/d/B.pdf\",\"u2\"\r\n";
        const QStringList ab{QStringLiteral("A.pdf"), QStringLiteral("B.pdf")};
        QTest::newRow("last record cut inside a field") << a + b + "\"t3\",\"C.pdf\",\"3By" << ab;
        QTest::newRow("last record with four fields") << a + b + "\"t3\",\"C.pdf\",\"3Byte\",\"/d/C.pdf\"\r\n" << ab;
        QTest::newRow("last record cut after a comma") << a + b + "\"t3\",\"C.pdf\"," << ab;
        QTest::newRow("blank lines") << "\r\n" + a + "\r\n   \r\n" + b + "\r\n\r\n" << ab;
        QTest::newRow("stray quote inside a field") << a + "\"t3\",\"C\"x.pdf\",\"3Byte\",\"/d/C.pdf\",\"u3\"\r\n" + b << ab;
        QTest::newRow("unclosed quote in the middle") << a + "\"t3\",\"C.pdf,\"3Byte\",\"/d/C.pdf\",\"u3\r\n" + b << ab;
        QTest::newRow("six fields") << a + "\"t3\",\"C.pdf\",\"3Byte\",\"/d/C.pdf\",\"u3\",\"extra\"\r\n" + b << ab;
        QTest::newRow("stray quote in a plain field") << a + "t3,C\"x.pdf,3Byte,/d/C.pdf,u3\r\n" + b << ab;
        QTest::newRow("binary rubbish") << a + QByteArray("\x00\x01\xff\"\",,", 8) + "\r\n" + b << ab;
        QTest::newRow("no final line end") << a + b.chopped(2) << ab;
        QTest::newRow("bare LF line ends") << a.chopped(2) + "\n" + b.chopped(2) + "\n" << ab;
        QTest::newRow("plain fields and spaces around quotes")
            << "  \"t1\" , \"A.pdf\",1Byte , /d/A.pdf ,u1\r\n" + b << ab;
    }

    void damagedFilesKeepCompleteRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QCOMPARE(names(ParseHistory(bytes)), expected);
    }

    // Read from disk piece by piece: an oversized line (longer than any record, spanning pieces)
    // is skipped without being held, and the records around it stay.
    void oversizedLinesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QByteArray a = HistoryLine(kFirst), b = HistoryLine(kSecond);
        const QByteArray junk(3 << 20, 'x');
        const QStringList ab{kFirst.Name, kSecond.Name};
        QTest::newRow("three megabytes between records") << a + junk + "\r\n" + b << ab;
        QTest::newRow("three megabytes at the end, no line end") << a + b + junk << ab;
        QTest::newRow("a record padded beyond a megabyte")
            << a + "\"t\",\"" + junk + "\",\"s\",\"p\",\"u\"\r\n" + b << ab;
    }
    void oversizedLinesAreSkipped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, bytes));
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &records = *read;
        QCOMPARE(names(records), expected);
        QCOMPARE(names(ParseHistory(bytes)), expected);
    }

    // A file cut short without a line end: the next record still starts on a line of its own.
    void appendAfterACutRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, HistoryLine(kFirst) + "\"2011-8-17 15:09:00\",\"OP07.p"));
        QVERIFY(AppendHistoryRecord(path, kSecond));
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &records = *read;
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[0], kFirst);
        QCOMPARE(records[1], kSecond);
    }

    // Whatever the file ends with, an append adds the record's line and changes nothing before
    // it; only a line cut short gets the line end it lacks.
    void appendAddsExactlyOneLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("between");
        const QByteArray first = HistoryLine(kFirst);
        QTest::newRow("missing file") << QByteArray() << QByteArray();
        QTest::newRow("CR LF") << first << QByteArray();
        QTest::newRow("lone LF") << first.chopped(2) + "\n" << QByteArray();
        QTest::newRow("lone CR") << first.chopped(2) + "\r" << QByteArray();
        QTest::newRow("cut short") << first.chopped(2) << QByteArray("\r\n");
    }
    void appendAddsExactlyOneLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, between);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        if (!before.isEmpty())
            QVERIFY(writeAll(path, before));
        QVERIFY(AppendHistoryRecord(path, kSecond));
        QCOMPARE(FileBytes(path), before + between + HistoryLine(kSecond));
    }

    // Appends handed to the writer while another copy holds the lock wait together and go in
    // one batch once it lets go: every record once, in the order handed over, and each caller
    // told in that order.
    void writerBatchesInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        const int fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0); // another copy's lock, as the program takes it
        HistoryWriter writer;
        std::vector<HistoryRecord> expected;
        QList<int> told;
        for (int i = 0; i < 200; ++i) {
            const HistoryRecord one = ChildRecord(QStringLiteral("one"), i);
            expected.push_back(one);
            writer.Append(path, {one}, [&told, i](const Outcome<void> &appended) {
                QVERIFY(appended);
                told << i;
            });
            if (i == 100) { // a parts list's records at once, among them
                std::vector<HistoryRecord> batch;
                for (int k = 0; k < 50; ++k)
                    batch.push_back(ChildRecord(QStringLiteral("batch"), k));
                expected.insert(expected.end(), batch.begin(), batch.end());
                writer.Append(path, batch, {});
            }
        }
        QTest::qWait(0);
        QVERIFY(!QFileInfo::exists(path)); // nothing written while the lock is held elsewhere
        ::close(fd);
        QTRY_COMPARE(told.size(), 200);
        QList<int> inOrder;
        for (int i = 0; i < 200; ++i)
            inOrder << i;
        QCOMPARE(told, inOrder);
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        QCOMPARE(*read, expected);
        QVERIFY(writer.Batches() <= 2); // what was there when the lock was asked for, then all the rest
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    void manyRecordsBeyondSixteenBits()
    {
        QByteArray bytes;
        for (int i = 0; i < 40000; ++i)
            bytes += HistoryLine({QString::number(i), QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("p"), QStringLiteral("u")});
        const auto records = ParseHistory(bytes);
        QCOMPARE(records.size(), 40000u);
        QCOMPARE(records.back().Time, QStringLiteral("39999"));
    }

    void gbkFileReadWithGbkCodePage()
    {
        QVERIFY(CodePage::Select(QStringLiteral("GBK")));
        const HistoryRecord chinese{QStringLiteral("2011-8-17 15:04:05"), QStringLiteral("运算放大器.pdf"), QStringLiteral("210.55KB"),
                                    QStringLiteral("D:\\数据手册\\运算放大器.pdf"), QStringLiteral("U1")};
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QStringLiteral("\"2011-8-17 15:04:05\",\"运算放大器.pdf\",\"210.55KB\","
                                                           "\"D:\\数据手册\\运算放大器.pdf\",\"U1\"\r\n"));
        QVERIFY(!gbk.hasError());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, bytes + HistoryLine(kSecond)));
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &records = *read;
        QCOMPARE(records.size(), 2u);
        QCOMPARE(records[0], chinese);
        QCOMPARE(records[1], kSecond);
        // And written back in the same code page.
        QCOMPARE(HistoryLine(chinese), bytes);
    }

    void rewriteReplacesTheWholeFileInTheGivenOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, kExample + kExample + kExample));
        QVERIFY(WriteHistoryFile(path, {kSecond, kFirst}));
        QCOMPARE(FileBytes(path), HistoryLine(kSecond) + HistoryLine(kFirst));
        QVERIFY(WriteHistoryFile(path, {}));
        QCOMPARE(FileBytes(path), QByteArray());
    }

    void rewriteFailureLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/History.log"));
        const Outcome<void> written = WriteHistoryFile(path, {kFirst});
        QVERIFY(!written);
        QVERIFY(written.reason().contains(path));
        QVERIFY(!AppendHistoryRecord(path, kFirst));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    void readOnlyFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, kExample));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        for (const Outcome<void> &refused : {WriteHistoryFile(path, {kFirst}), AppendHistoryRecord(path, kFirst)}) {
            QVERIFY(!refused);
            QCOMPARE(refused.reason(), ReadOnlyFileText(path));
        }
        QCOMPARE(FileBytes(path), kExample);
    }

    // Forgetting works on the file as it is now, not on what this copy once loaded.
    void forget_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<std::vector<HistoryRecord>>("forgotten");
        QTest::addColumn<QByteArray>("after");
        const HistoryRecord other{"t3", "OP07.pdf", "1Byte", "/p/OP07.pdf", "U3"}; // another copy appended it
        QTest::newRow("a record this copy never loaded stays")
            << kExample + HistoryLine(other) << std::vector<HistoryRecord>{kFirst} << HistoryLine(kSecond) + HistoryLine(other);
        QTest::newRow("every line equal to a forgotten record goes")
            << HistoryLine(kFirst) + HistoryLine(kSecond) + HistoryLine(kFirst) << std::vector<HistoryRecord>{kFirst}
            << HistoryLine(kSecond);
        QTest::newRow("equal in four fields only: stays")
            << kExample << std::vector<HistoryRecord>{{kFirst.Time, kFirst.Name, kFirst.Size, kFirst.Path, "U9"}} << kExample;
        QTest::newRow("several at once") << kExample + HistoryLine(other) << std::vector<HistoryRecord>{other, kFirst}
                                         << HistoryLine(kSecond);
        QTest::newRow("damaged lines are not kept")
            << HistoryLine(kFirst) + "\"cut short\",\"x\r\n" + HistoryLine(kSecond) << std::vector<HistoryRecord>{kFirst}
            << HistoryLine(kSecond);
        QTest::newRow("a record with a quote matches its stored form")
            << HistoryLine({"t", "a\"b.pdf", "1Byte", "/p/a\"b.pdf", "U"}) + HistoryLine(kSecond)
            << std::vector<HistoryRecord>{{"t", "a\"b.pdf", "1Byte", "/p/a\"b.pdf", "U"}} << HistoryLine(kSecond);
        QTest::newRow("the last record") << kExample << std::vector<HistoryRecord>{kFirst, kSecond} << QByteArray();
    }
    void forget()
    {
        QFETCH(QByteArray, file);
        QFETCH(std::vector<HistoryRecord>, forgotten);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path, file));
        const Outcome<void> forgot = ForgetHistoryRecords(path, forgotten);
        QVERIFY2(forgot, qPrintable(forgot.reason()));
        QCOMPARE(FileBytes(path), after);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"History.log"}); // lock gone too
    }

    // A second copy appends records while this one forgets others: under the lock neither
    // change is lost, whatever the timing.
    void forgetWhileAnotherProcessAppends()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        constexpr int kEach = 150;
        std::vector<HistoryRecord> mine;
        QByteArray bytes;
        for (int i = 0; i < kEach; ++i) {
            mine.push_back(ChildRecord(QStringLiteral("MINE"), i));
            bytes += HistoryLine(mine.back());
        }
        QVERIFY(writeAll(path, bytes));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--append-history"), path, QString::number(kEach), QStringLiteral("CHILD")});
        QVERIFY(child.waitForReadyRead(30000));
        for (const HistoryRecord &record : mine) {
            const Outcome<void> forgot = ForgetHistoryRecords(path, {record});
            QVERIFY2(forgot, qPrintable(forgot.reason()));
        }
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const auto read = ReadHistoryFile(path);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &left = *read;
        std::vector<HistoryRecord> expected;
        for (int i = 0; i < kEach; ++i)
            expected.push_back(ChildRecord(QStringLiteral("CHILD"), i));
        QCOMPARE(left, expected);
    }

    // Something other than a regular file at the place of History.log is never opened: no
    // call waits on a named pipe, each fails with the message naming the file.
    void nonRegularFileIsNeverOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    void nonRegularFileIsNeverOpened()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        const auto read = ReadHistoryFile(path);
        QVERIFY(!read);
        QVERIFY2(read.reason().contains(path), qPrintable(read.reason()));
        for (const Outcome<void> &refused :
             {AppendHistoryRecord(path, kFirst), WriteHistoryFile(path, {kFirst}), ForgetHistoryRecords(path, {kFirst})}) {
            QVERIFY(!refused);
            QVERIFY2(refused.reason().contains(path), qPrintable(refused.reason()));
        }
        const QFileInfo after(path);
        QVERIFY(kind == "fifo" ? !after.isFile() && !after.isDir() : after.isDir());
    }

    // A copy killed after creating the lock file but before writing into it leaves it empty:
    // the next change takes it over once it is a second old.
    void emptyLockOfAKilledCopyIsTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("History.log"));
        QVERIFY(writeAll(path + QStringLiteral(".lock"), QByteArray()));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        lock.close();
        const Outcome<void> appended = AppendHistoryRecord(path, kFirst);
        QVERIFY2(appended, qPrintable(appended.reason()));
        QCOMPARE(FileBytes(path), HistoryLine(kFirst));
    }
};

int main(int argc, char **argv)
{
    if (const int child = RunHistoryAppender(argc, argv); child >= 0)
        return child;
    QCoreApplication app(argc, argv);
    tst_HistoryFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historyfile.moc"
