// The program's own files under damage: History.log and Set.ini cut short, full of binary junk
// or a hundred megabytes long at start-up, and the program killed in the middle of rewriting
// them. Start-up goes on with what is readable, nothing is overwritten before the program
// writes it itself, and a killed write leaves the old file or the new one, never a mix.
#include "filebytes.h"
#include "randombytes.h"
#include "windowclicks.h"
#include "history/historyfile.h"
#include "historyappend.h"
#include "modalhelper.h"
#include "scratchmount.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {
HistoryRecord record(int i, int width = 1)
{
    const QString name = QStringLiteral("PART%1.pdf").arg(i);
    return {QStringLiteral("2011-8-17 15:%1:%2").arg(i / 60 % 60).arg(i % 60), name, QStringLiteral("210.55KB"),
            QStringLiteral("/home/user/Datasheets/") + QString(width, QLatin1Char('d')) + QLatin1Char('/') + name,
            QStringLiteral("http://127.0.0.1/datasheet/PART%1.html").arg(i)};
}

// The two contents a killed rewrite may leave: the old history and a longer new one.
std::vector<HistoryRecord> historyVersion(bool newer)
{
    std::vector<HistoryRecord> records;
    for (int i = 0; i < (newer ? 6000 : 4000); ++i)
        records.push_back(record(i, newer ? 3 : 1));
    return records;
}

SettingsValues settingsVersion(bool newer)
{
    return newer ? SettingsValues{0, 1, 0, 1, QStringLiteral("/home/user/") + QString(3000, QLatin1Char('n'))}
                 : SettingsValues{1, 0, 1, 0, QStringLiteral("/home/user/old")};
}

QByteArray historyBytes(const std::vector<HistoryRecord> &records)
{
    QByteArray bytes;
    for (const HistoryRecord &r : records)
        bytes += HistoryLine(r);
    return bytes;
}

// A file of `bytes`, then `junk` bytes of zeros (a hole, so it costs no disk), then `tail`.
bool writeHuge(const QString &path, const QByteArray &head, qint64 junk, const QByteArray &tail)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(head.size() + junk)
        && file.seek(head.size() + junk) && file.write(tail) == tail.size();
}

QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// Random bytes, line ends included, but no comma: a line of five plain fields is a record by
// the reading rules, whatever it holds, so junk with four commas on a line would be one.
QByteArray junk(qsizetype bytes) { return RandomBytes(bytes, 4711).replace(',', ';'); }

// The child's side of the kill test: rewrites the file with the old and the new content in
// turn, for ever, and says so once the first write is done.
int rewriteLoop(const QString &kind, const QString &path)
{
    const std::vector<HistoryRecord> records[2] = {historyVersion(false), historyVersion(true)};
    for (int n = 0;; ++n) {
        const bool newer = n % 2 == 1;
        const Outcome<void> written = kind == QLatin1String("history") ? WriteHistoryFile(path, records[newer])
                                                                       : WriteSettingsFile(path, settingsVersion(newer));
        if (!written) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(written.reason()));
            return 1;
        }
        if (n == 1) {
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
    }
}
} // namespace

class tst_FaultsFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;

    QStringList listedNames(const frmMain &w) const
    {
        QStringList names;
        for (int i = 0; i < RowCount(w.ListHistory); ++i)
            names << TopRow(w.ListHistory, i)->text(1);
        return names;
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        m_folder = QDir(m_dir->path()).filePath(QStringLiteral("Datasheets"));
        QVERIFY(QDir().mkpath(m_folder));
        AppConfig config = AppConfig::Defaults();
        config.UpdateServerBase = QStringLiteral("http://127.0.0.1:9"); // nothing listens there
        AppConfig::SetCurrent(config);
    }

    // One file damaged, the other sound (or missing): start-up reads what it can of both and
    // writes neither; the program's own writes then leave whole, readable files.
    void damagedAtStartUp_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("listed");   // history rows after start-up
        QTest::addColumn<QString>("options");      // the four option states after start-up
        QTest::addColumn<bool>("savedFolder");     // the saved folder, or else the Desktop
        const QStringList two{record(1).Name, record(2).Name};
        QTest::newRow("History.log cut short") << "history cut" << two << "0100" << true;
        QTest::newRow("History.log of binary junk around records") << "history junk" << two << "0100" << true;
        QTest::newRow("History.log of 100 MB") << "history huge" << two << "0100" << true;
        QTest::newRow("Set.ini cut short") << "settings cut" << two << "1100" << false;
        QTest::newRow("Set.ini of binary junk") << "settings junk" << two << "1100" << false;
        QTest::newRow("Set.ini of 100 MB after its two lines") << "settings huge" << two << "0100" << true;
        QTest::newRow("Set.ini of 100 MB junk") << "settings huge junk" << two << "1100" << false;
    }
    void damagedAtStartUp()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, listed);
        QFETCH(QString, options);
        QFETCH(bool, savedFolder);
        const QString history = DataPaths::HistoryFile();
        const QString settings = DataPaths::SettingsFile();
        const QByteArray records = HistoryLine(record(1)) + HistoryLine(record(2));
        const QByteArray sound = SettingsBytes({0, 1, 0, 0, m_folder});
        constexpr qint64 hundredMB = 100 << 20;
        QVERIFY(WriteFileBytes(history, records));
        QVERIFY(WriteFileBytes(settings, sound));
        if (damage == "history cut")
            QVERIFY(WriteFileBytes(history, records + "\"2011-8-17 15:09:00\",\"OP07.pdf\",\"1.0"));
        else if (damage == "history junk")
            QVERIFY(WriteFileBytes(history, junk(4096) + "\r\n" + HistoryLine(record(1)) + junk(65536) + "\r\n"
                                            + HistoryLine(record(2)) + junk(100)));
        else if (damage == "history huge")
            QVERIFY(writeHuge(history, HistoryLine(record(1)), hundredMB, "\r\n" + HistoryLine(record(2))));
        else if (damage == "settings cut")
            QVERIFY(WriteFileBytes(settings, sound.left(sound.size() - 5)));
        else if (damage == "settings junk")
            QVERIFY(WriteFileBytes(settings, junk(4096)));
        else if (damage == "settings huge")
            QVERIFY(writeHuge(settings, sound, hundredMB, "\r\n"));
        else if (damage == "settings huge junk")
            QVERIFY(writeHuge(settings, QByteArray(), hundredMB, junk(100)));
        const QByteArray historyBefore = fingerprint(history);
        const QByteArray settingsBefore = fingerprint(settings);

        auto w = OpenWindow();
        WaitForLoad(*w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->Ended());
        QCOMPARE(listedNames(*w), listed);
        const QString shown = QString::number(w->ChkAutoUpdata->isChecked()) + QString::number(w->ChkAutoScanFolder->isChecked())
            + QString::number(w->ChkAutoDownLoad->isChecked()) + QString::number(w->ChkAutoOpen->isChecked());
        QCOMPARE(shown, options);
        QCOMPARE(w->FEditPath->text(), savedFolder ? m_folder : ShellOps::DesktopFolder());
        QCOMPARE(fingerprint(history), historyBefore);
        QCOMPARE(fingerprint(settings), settingsBefore);

        // The program's own writes: one record appended, the settings written at the close.
        const HistoryRecord added = record(3);
        const Outcome<void> appended = AppendAndWait(w->History(), added);
        QVERIFY2(appended, qPrintable(appended.reason()));
        w->FEditPath->setText(m_folder);
        w->ChkAutoOpen->setChecked(true);
        QVERIFY(w->close());
        const auto read = ReadHistoryFile(history);
        QVERIFY2(read, qPrintable(read.reason()));
        const std::vector<HistoryRecord> &after = *read;
        QCOMPARE(after.size(), size_t(listed.size() + 1));
        QCOMPARE(after.back(), added);
        const auto written = ReadSettingsFile(settings);
        QVERIFY(written);
        QCOMPARE(written->AutoOpen, 1);
        QCOMPARE(written->SaveFolder, m_folder);
        QCOMPARE(FileBytes(settings).size(), SettingsBytes(*written).size());
    }

    // The data folder's disk is full: the history rewrite and the settings write fail with the
    // old files whole; an append that finds room for its lock but not its record says why and
    // leaves the file as it was.
    void fullDiskKeepsTheOldFiles()
    {
        const QString data = QDir(m_dir->path()).filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(data));
        ScratchMount mount;
        QString why;
        if (!mount.Mount(data, 256 * 1024, &why))
            QSKIP(qPrintable(QStringLiteral("needs a small tmpfs (") + why + QLatin1Char(')')));
        DataPaths::Init(data);
        // Files that do not exist; the last record makes History.log end on a page of the
        // file system, so an append needs pages of its own.
        std::vector<HistoryRecord> four{record(1), record(2), record(3)};
        const qsizetype used = historyBytes(four).size() + HistoryLine(record(4)).size();
        four.push_back(record(4, 1 + int((4096 - used % 4096) % 4096)));
        QCOMPARE(historyBytes(four).size() % 4096, 0);
        QVERIFY(WriteFileBytes(DataPaths::HistoryFile(), historyBytes(four)));
        QVERIFY(WriteFileBytes(DataPaths::SettingsFile(), SettingsBytes({0, 1, 0, 0, m_folder})));
        QFile filler(QDir(data).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        {
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        const QByteArray historyBefore = FileBytes(DataPaths::HistoryFile());
        const QByteArray settingsBefore = FileBytes(DataPaths::SettingsFile());

        auto w = OpenWindow();
        WaitForLoad(*w);
        QCOMPARE(RowCount(w->ListHistory), 4);

        // Forgetting a record whose file is gone rewrites History.log: refused by the disk.
        ModalAnswer question, stop;
        AnswerNextBox(&question, QMessageBox::Yes, [&stop](QMessageBox *) { AnswerNextBox(&stop, QMessageBox::Ok); });
        SetCurrentRow(w->ListHistory, TopRow(w->ListHistory, 1));
        DoubleClickSelected(w->ListHistory);
        QVERIFY(question.seen);
        QTRY_VERIFY(stop.seen);
        QCOMPARE(stop.icon, QMessageBox::Critical);
        QCOMPARE(RowCount(w->ListHistory), 3);
        QCOMPARE(FileBytes(DataPaths::HistoryFile()), historyBefore);

        // One page free: room for the lock, not for a record longer than a page. The append
        // fails with the disk's reason and leaves the file as it was.
        QVERIFY(filler.resize(filler.size() - 4096));
        const HistoryRecord added = record(5, 6000);
        const Outcome<void> appended = AppendAndWait(w->History(), added);
        QVERIFY(!appended);
        QVERIFY2(appended.reason().contains(QStringLiteral("No space left on device")), qPrintable(appended.reason()));
        QCOMPARE(FileBytes(DataPaths::HistoryFile()), historyBefore);
        const auto read = ReadHistoryFile(DataPaths::HistoryFile());
        QVERIFY2(read, qPrintable(read.reason()));
        QCOMPARE(*read, four);

        // The settings written at the close, on a full disk again: refused, the old file whole,
        // the window closed.
        while (filler.write(QByteArray(4096, 'f')) == 4096) {
        }
        w->ChkAutoOpen->setChecked(true);
        QVERIFY(w->close());
        QCOMPARE(FileBytes(DataPaths::SettingsFile()), settingsBefore);
        w.reset();
        DataPaths::Init(m_dir->path());
    }

    // A child process rewrites the file again and again and is killed at a random moment;
    // what is left is the old content or the new one, whole.
    void killedWhileWriting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("history rewrite") << "history";
        QTest::newRow("settings write") << "settings";
    }
    void killedWhileWriting()
    {
        QFETCH(QString, kind);
        const bool history = kind == QLatin1String("history");
        const QString path = history ? DataPaths::HistoryFile() : DataPaths::SettingsFile();
        const QByteArray versions[2] = {
            history ? historyBytes(historyVersion(false)) : SettingsBytes(settingsVersion(false)),
            history ? historyBytes(historyVersion(true)) : SettingsBytes(settingsVersion(true))};
        QVERIFY(WriteFileBytes(path, versions[0]));
        int seen[2] = {0, 0};
        for (int round = 0; round < 20; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rewrite-loop"), kind, path});
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
            QTimer::singleShot(int(QRandomGenerator::global()->bounded(20)), &child, [&child] { child.kill(); });
            QSignalSpy finished(&child, &QProcess::finished);
            QVERIFY(finished.wait(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            const QByteArray left = FileBytes(path);
            const int which = left == versions[0] ? 0 : left == versions[1] ? 1 : -1;
            QVERIFY2(which >= 0, qPrintable(QStringLiteral("round %1: a file of %2 bytes, neither version")
                                                .arg(round).arg(left.size())));
            ++seen[which];
            if (history) {
                const auto read = ReadHistoryFile(path);
                QVERIFY2(read, qPrintable(read.reason()));
                const std::vector<HistoryRecord> &records = *read;
                QCOMPARE(records, historyVersion(which == 1));
            } else {
                const auto values = ReadSettingsFile(path);
                QVERIFY(values);
                QCOMPARE(values->SaveFolder, settingsVersion(which == 1).SaveFolder);
            }
        }
        // A kill between naming the finished temporary copy and moving it over the file leaves
        // that copy beside it ("<name>.XXXXXX"); nothing else may turn up.
        QStringList others = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        others.removeAll(QFileInfo(path).fileName());
        others.removeAll(QFileInfo(path).fileName() + QStringLiteral(".lock")); // a killed rewrite's lock
        const QRegularExpression temporary(QRegularExpression::escape(QFileInfo(path).fileName())
                                           + QStringLiteral("\\.[A-Za-z0-9]{6}"));
        for (const QString &other : others)
            QVERIFY2(temporary.match(other).hasMatch(), qPrintable(other));
        qInfo("old content left %d times, new content %d times, %d temporary copies", seen[0], seen[1],
              int(others.size()));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--rewrite-loop") == 0)
        return rewriteLoop(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    tst_FaultsFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_files.moc"
