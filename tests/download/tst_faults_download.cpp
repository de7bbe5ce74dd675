// Faults while a datasheet downloads, on the real window against the local site: the disk
// fills up, the save folder is read-only or goes away, a connection drops, a server falls
// silent, History.log cannot take the record. Each ends in a clear message, leaves nothing
// half-written where the user looks, and the program goes on.
#include "filebytes.h"
#include "download/mydownload.h"
#include "windowclicks.h"
#include "downloadroutes.h"
#include "history/historyfile.h"
#include "modalhelper.h"
#include "scratchmount.h"
#include "searchroutes.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/tabcontrol.h"
#include "datasheetsite.h"
#include "reportentries.h"
#include "testsite.h"
#include "urlcatcher.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <QApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

using R = DownloadRoutes;

namespace {
// Everything in a folder, hidden part files included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const HistoryRecord kEarlier{QStringLiteral("2011-8-17 15:04:05"), QStringLiteral("OP07.pdf"), QStringLiteral("210.55KB"),
                             QStringLiteral("/d/OP07.pdf"), QStringLiteral("http://127.0.0.1/datasheet/OP07.html")};
} // namespace

class tst_FaultsDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_data;   // Set.ini and History.log
    QString m_folder; // the save folder
    std::unique_ptr<DatasheetSite> m_datasheets;
    std::unique_ptr<frmMain> m_w;
    ScratchMount m_mount;
    UrlCatcher m_opened{{QStringLiteral("file")}};

    void startWindow()
    {
        m_w = OpenWindow();
        WaitForLoad(*m_w);
    }

    // Searches and starts the download of the row of `partNo`.
    void download(const QString &partNo)
    {
        m_w->FEditPart->setText(partNo.left(3));
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
        for (int i = 0; i < RowCount(m_w->ListSearch); ++i)
            if (TopRow(m_w->ListSearch, i)->text(1) == partNo)
                SetCurrentRow(m_w->ListSearch, TopRow(m_w->ListSearch, i));
        QCOMPARE(SelectedRows(m_w->ListSearch).value(0)->text(1), partNo);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        // A queued download goes to a task from the event loop.
        QTRY_COMPARE(m_w->Pool().WaitingCount(), 0);
    }

    bool allIdle() const
    {
        for (const MyDownLoad *task : AllTasks(m_w->Pool()))
            if (task->Step() != 0)
                return false;
        return true;
    }

    // The program goes on: a download into a sound folder still saves its file.
    void nextDownloadWorks()
    {
        const QString other = QDir(m_root->path()).filePath(QStringLiteral("Other"));
        QVERIFY(QDir().mkpath(other));
        m_w->FEditPath->setText(other);
        const int before = RowCount(m_w->ListDownLoad);
        download(QStringLiteral("NE555"));
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListDownLoad), before + 1, 15000);
        QVERIFY(QFile::exists(QDir(other).filePath(QStringLiteral("NE555.pdf"))));
        QVERIFY(!m_w->Ended());
    }

    // The common outcome of a failed download.
    void checkFailed(const QString &reason)
    {
        QTRY_VERIFY_WITH_TIMEOUT(allIdle(), 20000);
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Failed: LM317.pdf,") + reason);
        QCOMPARE(entries(m_folder), QStringList());
        QTRY_COMPARE(RowCount(m_w->ListDownLoad), 0);
        QTRY_COMPARE(RowCount(m_w->ListHistory), 0);
        QVERIFY(!QFile::exists(DataPaths::HistoryFile()));
        QVERIFY(!m_w->Ended());
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_data = QDir(m_root->path()).filePath(QStringLiteral("Data"));
        m_folder = QDir(m_root->path()).filePath(QStringLiteral("Datasheets"));
        QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_folder));
        DataPaths::Init(m_data);
        m_datasheets = std::make_unique<DatasheetSite>();
        QVERIFY(m_datasheets->Start());
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        m_datasheets->ServeParts();
    }

    void cleanup()
    {
        m_w.reset();
        QString why;
        if (!m_mount.Unmount(&why))
            qWarning("%s", qPrintable(why));
    }

    // The save folder fails under a streaming PDF, or refuses it from the start.
    void saveFolderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full while the PDF streams") << "full" << "disk full";
        QTest::newRow("read-only save folder") << "read-only" << "no permission";
        QTest::newRow("folder deleted while the PDF streams") << "deleted" << "save folder moved or deleted";
    }
    void saveFolderFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QByteArray large = R::LargePdf(2 << 20, AppConfig::Current().SiteTitlePhrase);
        QString why;
        if (fault == "full") {
            if (!m_mount.Mount(m_folder, 256 * 1024, &why))
                QSKIP(qPrintable(QStringLiteral("needs a small tmpfs (") + why + QLatin1Char(')')));
            m_datasheets->Downloads->Add(QStringLiteral("LM317"), {.Pdf = large});
        } else if (fault == "read-only" && ::geteuid() != 0) {
            // Permission bits stop every account but root's.
            QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (fault == "read-only") {
            if (!m_mount.Mount(m_folder, 1 << 20, &why) || !m_mount.SetReadOnly(true, &why))
                QSKIP(qPrintable(QStringLiteral("needs a read-only tmpfs (") + why + QLatin1Char(')')));
        } else {
            m_datasheets->Downloads->Add(QStringLiteral("LM317"), {.Pdf = large, .PdfFile = R::Slow(64 * 1024, 5)});
        }
        startWindow();
        download(QStringLiteral("LM317"));
        if (fault == "deleted") {
            QTRY_VERIFY_WITH_TIMEOUT(m_w->Pool().Task(0)->BytesReceived() > 0, 15000);
            QCOMPARE(entries(m_folder).size(), 1); // the hidden part file
            QVERIFY(QDir(m_folder).removeRecursively());
        }
        checkFailed(reason);
        nextDownloadWorks();
    }

    // Each of the three answers breaks off half-way.
    void connectionDropped_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("part page") << "part";
        QTest::newRow("PDF host page") << "host";
        QTest::newRow("PDF") << "pdf";
    }
    void connectionDropped()
    {
        QFETCH(QString, answer);
        R::Part part;
        (answer == "part" ? part.PartPage : answer == "host" ? part.HostPage : part.PdfFile) =
            R::DropAfter(answer == "pdf" ? 300 : 60);
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), part);
        startWindow();
        download(QStringLiteral("LM317"));
        checkFailed(QStringLiteral("connection lost"));
        nextDownloadWorks();
    }

    // A server that takes the request and never says a word: the idle time-out ends the
    // download, and until then the window goes on working.
    void silentServer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("part page") << "part";
        QTest::newRow("PDF host page") << "host";
        QTest::newRow("PDF") << "pdf";
    }
    void silentServer()
    {
        QFETCH(QString, answer);
        R::Part part;
        (answer == "part" ? part.PartPage : answer == "host" ? part.HostPage : part.PdfFile) = R::NeverAnswer();
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), part);
        startWindow();
        m_w->Pool().Task(0)->SetTimeout(3000);
        int ticks = 0;
        QTimer ticker;
        ticker.callOnTimeout([&ticks] { ++ticks; });
        ticker.start(10);
        download(QStringLiteral("LM317"));
        QCOMPARE(m_w->Pool().Task(0)->PageUrl(), m_datasheets->Downloads->PartPageUrl(QStringLiteral("LM317")));

        // Meanwhile: timers fire, a search runs, another download completes.
        QTRY_VERIFY(ticks >= 3);
        download(QStringLiteral("NE555"));
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListDownLoad), 1, 15000);
        QCOMPARE(TopRow(m_w->ListDownLoad, 0)->text(1), QStringLiteral("NE555.pdf"));
        QVERIFY2(m_w->Pool().Task(0)->Step() > 0, "the silent download ended before the window was tried");

        QTRY_COMPARE_WITH_TIMEOUT(m_w->Pool().Task(0)->Step(), 0, 20000);
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Failed: LM317.pdf,timed out"));
        QCOMPARE(entries(m_folder), QStringList{QStringLiteral("NE555.pdf")});
        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
        QVERIFY(!m_w->Ended());
    }

    // A PDF that trickles in (bytes keep coming, too few to end in any useful time) frees its
    // task with a reason instead of holding it for ever.
    void tricklingPdf()
    {
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), {.PdfFile = R::Slow(50, 100)});
        startWindow();
        m_w->Pool().Task(0)->SetLowSpeedTime(600);
        download(QStringLiteral("LM317"));
        checkFailed(QStringLiteral("too slow"));
        nextDownloadWorks();
    }

    // History.log cannot take the record: the stop-icon message with the reason; the file is
    // saved and listed in both lists, History.log keeps what it held, and later downloads work.
    // The program killed right after the Report says a file was saved: its record is in
    // History.log, since it is written before that line.
    void savedRecordOutlivesAKill()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-after-save-as"), m_data});
        QVERIFY(child.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(said.contains(QStringLiteral(" Save As: LM317.pdf,")), qPrintable(said));
        const auto read = ReadHistoryFile(QDir(m_data).filePath(QStringLiteral("History.log")));
        QVERIFY2(read, qPrintable(read.reason()));
        QCOMPARE(read->size(), size_t(1));
        QCOMPARE(read->front().Name, QStringLiteral("LM317.pdf"));
        QCOMPARE(read->front().Path, QDir(QDir(m_data).filePath(QStringLiteral("Datasheets"))).filePath(QStringLiteral("LM317.pdf")));
    }

    void historyReadOnlyAtCompletion_data()
    {
        QTest::addColumn<bool>("readOnlyMount");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only file system") << true;
    }
    void historyReadOnlyAtCompletion()
    {
        QFETCH(bool, readOnlyMount);
        QString why;
        if (readOnlyMount && !m_mount.Mount(m_data, 1 << 20, &why))
            QSKIP(qPrintable(QStringLiteral("needs a tmpfs for the data folder (") + why + QLatin1Char(')')));
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        QVERIFY(AppendHistoryRecord(DataPaths::HistoryFile(), kEarlier));
        if (readOnlyMount) {
            if (!m_mount.SetReadOnly(true, &why))
                QSKIP(qPrintable(QStringLiteral("cannot remount read-only (") + why + QLatin1Char(')')));
        } else {
            QVERIFY(QFile::setPermissions(DataPaths::HistoryFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QByteArray history = FileBytes(DataPaths::HistoryFile());
        const QByteArray settings = FileBytes(DataPaths::SettingsFile());
        startWindow();
        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);

        for (const QString &partNo : {QStringLiteral("LM317"), QStringLiteral("NE555")}) {
            const int rows = RowCount(m_w->ListDownLoad);
            ModalAnswer stop;
            AnswerNextBox(&stop, QMessageBox::Ok);
            download(partNo);
            QTRY_VERIFY_WITH_TIMEOUT(stop.seen, 15000);
            QCOMPARE(stop.icon, QMessageBox::Critical);
            QVERIFY2(stop.text.contains(DataPaths::HistoryFile()), qPrintable(stop.text));
            QTRY_VERIFY(allIdle());

            const QString path = QDir(m_folder).filePath(partNo + QStringLiteral(".pdf"));
            QVERIFY(QFile::exists(path));
            QTRY_COMPARE(RowCount(m_w->ListDownLoad), rows + 1);
            QCOMPARE(TopRow(m_w->ListDownLoad, rows)->text(3), path);
            QTRY_COMPARE(RowCount(m_w->ListHistory), rows + 2);
            QCOMPARE(TopRow(m_w->ListHistory, rows + 1)->text(3), path);
            QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageDownLoad));
        }
        QCOMPARE(TopRow(m_w->ListHistory, 0)->text(1), kEarlier.Name);
        QCOMPARE(FileBytes(DataPaths::HistoryFile()), history);
        QCOMPARE(FileBytes(DataPaths::SettingsFile()), settings);
        QVERIFY(!m_w->Ended());
    }
};

// The child of savedRecordOutlivesAKill: the window on data folder argv[2], one download from its
// own site, and SIGKILL the moment the Report says " Save As: ".
int RunKilledAfterSaveAs(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString data = QString::fromLocal8Bit(argv[2]);
    const QString folder = QDir(data).filePath(QStringLiteral("Datasheets"));
    QDir().mkpath(folder);
    DataPaths::Init(data);
    DatasheetSite site;
    if (!site.Start() || !WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, folder}))
        return 3;
    site.ServeParts();
    auto w = OpenWindow();
    if (!WaitForLoad(*w))
        return 4;
    QObject::connect(w->ListReport->model(), &QAbstractItemModel::rowsInserted, w.get(), [&w](const QModelIndex &, int, int last) {
        const QString line = w->ListReport->item(last)->text();
        if (!line.contains(QStringLiteral(" Save As: ")))
            return;
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
        ::raise(SIGKILL);
    });
    w->FEditPart->setText(QStringLiteral("LM3"));
    QTest::mouseClick(w->PButtonSearch, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return RowCount(w->ListSearch) > 0 && w->PButtonSearch->isEnabled(); }, 10000))
        return 5;
    SetCurrentRow(w->ListSearch, TopRow(w->ListSearch, 0));
    QTest::mouseClick(w->PButtonDownLoad, Qt::LeftButton);
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(6); });
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--killed-after-save-as") == 0)
        return RunKilledAfterSaveAs(argc, argv);
    QApplication app(argc, argv);
    tst_FaultsDownload test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_faults_download.moc"
