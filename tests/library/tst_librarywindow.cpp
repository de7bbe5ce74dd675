#include "datasheetsite.h"
#include "libraryfixture.h"
#include "library/extractworker.h"
#include "library/libraryfolders.h"
#include "library/libraryresultmodel.h"
#include "library/ui/librarycontroller.h"
#include "library/ui/librarypage.h"
#include "scratchmount.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/tabcontrol.h"
#include "urlcatcher.h"
#include "windowclicks.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace LibraryFixture;

// The Library page in the window: the sixth tab, indexing the save folder from start-up, after
// a change of folder and as soon as a download lands.
class tst_LibraryWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<DatasheetSite> m_datasheets;
    std::unique_ptr<frmMain> m_w;
    QString m_folder;

    QString pdf(const QString &name) const { return QDir(m_folder).filePath(name); }
    QLineEdit *queryBox() const { return m_w->findChild<QLineEdit *>(QStringLiteral("FEditLibrary")); }
    QLabel *progress() const { return m_w->findChild<QLabel *>(QStringLiteral("LblLibraryProgress")); }
    LibraryResultModel *results() const { return m_w->Library().Model(); }

    void type(QLineEdit *box, const QString &text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }

    QStringList hits() const
    {
        QStringList found;
        for (const LibraryResult &r : results()->Results())
            found.append(QStringLiteral("%1:%2").arg(QFileInfo(r.Path).fileName()).arg(r.Page));
        return found;
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_data->path());
        m_folder = QDir(m_data->path()).filePath(QStringLiteral("Datasheets"));
        QDir().mkpath(m_folder);
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLR1117.pdf")), DatasheetPages(QStringLiteral("VLR1117"), 4)));
        m_datasheets = std::make_unique<DatasheetSite>();
        QVERIFY(m_datasheets->Start());
        m_datasheets->ServeParts();
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        m_w = OpenWindow(QStringLiteral(VELLUMAR_PROGRAM));
        WaitForLoad(*m_w);
    }

    void cleanup()
    {
        m_w.reset();
        qunsetenv(ExtractWorker::HangOnVariable);
    }

    void progressInTheCorner()
    {
        // A file that holds its worker keeps the pass open: the corner says how far it is.
        m_w.reset();
        qputenv(ExtractWorker::HangOnVariable, "slow");
        QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("slow.pdf")), DatasheetPages(QStringLiteral("VLS1"), 1)));
        m_w = OpenWindow(QStringLiteral(VELLUMAR_PROGRAM));
        QTRY_COMPARE_WITH_TIMEOUT(m_w->LblIndexing->text(), QStringLiteral("indexed 1 of 2"), 30000);
        QVERIFY(m_w->LblIndexing->isVisible());
        QVERIFY(m_w->LblIndexing->geometry().right() < m_w->width());
        // The file already indexed is found meanwhile.
        m_w->SelectPage(frmMain::PageLibrary);
        type(queryBox(), QStringLiteral("marker2word"));
        QTRY_COMPARE(hits(), QStringList{QStringLiteral("VLR1117.pdf:2")});
    }

    // Library.db on a full disk: the corner says the library cannot be written, and why.
    void fullDiskSaidInTheCorner()
    {
        m_w.reset();
        const QString data = QDir(m_data->path()).filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(data));
        ScratchMount mount;
        QString why;
        if (!mount.Mount(data, 512 * 1024, &why))
            QSKIP(qPrintable(QStringLiteral("needs a small tmpfs (") + why + QLatin1Char(')')));
        DataPaths::Init(data);
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        for (int i = 0; i < 40; ++i)
            QVERIFY(PdfFixtures::WriteTextPdf(pdf(QStringLiteral("VLF%1.pdf").arg(i)), DatasheetPages(QStringLiteral("VLF%1").arg(i), 12)));
        QFile filler(QDir(data).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QVERIFY(filler.write(QByteArray(512 * 1024 - 96 * 1024, 'f')) > 0);
        m_w = OpenWindow(QStringLiteral(VELLUMAR_PROGRAM));
        QTRY_COMPARE_WITH_TIMEOUT(m_w->LblIndexing->text(), QStringLiteral("cannot write the library: No space left on device"), 30000);
        QVERIFY(m_w->LblIndexing->isVisible());
        m_w.reset(); // before its data folder goes
    }

    // Library.db as a named pipe: the window starts, the corner names the file, the pipe stays.
    void databaseIsAPipe()
    {
        m_w.reset();
        const QString database = LibraryDatabaseFile();
        QFile::remove(database);
        QCOMPARE(::mkfifo(QFile::encodeName(database).constData(), 0600), 0);
        m_w = OpenWindow(QStringLiteral(VELLUMAR_PROGRAM));
        WaitForLoad(*m_w);
        QTRY_VERIFY_WITH_TIMEOUT(m_w->LblIndexing->text().contains(QDir::toNativeSeparators(database)), 20000);
        QVERIFY(m_w->LblIndexing->isVisible());
        m_w->SelectPage(frmMain::PageLibrary);
        QSignalSpy shown(&m_w->Library(), &LibraryController::ResultsShown);
        type(queryBox(), QStringLiteral("marker2word"));
        QVERIFY(shown.wait(10000)); // a query runs: it finds nothing and blocks nothing
        QCOMPARE(hits(), QStringList());
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(database).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    void sixthTabFindsAndOpens()
    {
        const QStringList tabs = {"Search", "DownLoad", "History", "Report", "Option", "Library"};
        QCOMPARE(m_w->TControlShow->Count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(m_w->TControlShow->Bar()->tabText(i), tabs[i]);
        QTabBar *bar = m_w->TControlShow->Bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(frmMain::PageLibrary).center());
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageLibrary));
        QVERIFY(m_w->PanelLibrary->isVisible() && !m_w->GBoxSetting->isVisible());

        // Indexed from start-up; the corner is free again once it is done.
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 1 of 1"), 30000);
        QTRY_VERIFY(!m_w->LblIndexing->isVisible());
        type(queryBox(), QStringLiteral("marker3word"));
        QTRY_COMPARE(hits(), QStringList{QStringLiteral("VLR1117.pdf:3")});
        UrlCatcher opened({QStringLiteral("file")});
        QTest::keyClick(queryBox(), Qt::Key_Return);
        QCOMPARE(opened.Opened, QStringList{pdf(QStringLiteral("VLR1117.pdf"))});
    }

    void followsTheSaveFolder()
    {
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 1 of 1"), 30000);
        const QString other = QDir(m_data->path()).filePath(QStringLiteral("Other"));
        QDir().mkpath(other);
        QVERIFY(PdfFixtures::WriteTextPdf(QDir(other).filePath(QStringLiteral("VLZ9.pdf")), DatasheetPages(QStringLiteral("VLZ9"), 2)));
        // Typed key by key: the library takes the folder once the typing pauses.
        type(m_w->FEditPath, other);
        m_w->SelectPage(frmMain::PageLibrary);
        type(queryBox(), QStringLiteral("marker1word"));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("VLZ9.pdf:1")}, 30000);
    }

    // Files copied in, written over, renamed and removed while the window runs are followed
    // without a key pressed; F5 looks the folder through too.
    void folderFollowedAsFilesComeAndGo()
    {
        m_w->SelectPage(frmMain::PageLibrary);
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 1 of 1"), 30000);
        type(queryBox(), QStringLiteral("VLN42"));
        QTRY_COMPARE(hits(), QStringList{});
        // Written elsewhere and copied in, as a file manager does.
        const QString elsewhere = QDir(m_data->path()).filePath(QStringLiteral("incoming.pdf"));
        QVERIFY(PdfFixtures::WriteTextPdf(elsewhere, DatasheetPages(QStringLiteral("VLN42"), 2)));
        QVERIFY(QFile::copy(elsewhere, pdf(QStringLiteral("incoming.pdf"))));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("incoming.pdf:2")}, 5000);

        // Written over in place and still open: nothing tells of it, F5 looks.
        const auto writeOver = [&](QFile &target, const QString &part) {
            QVERIFY(PdfFixtures::WriteTextPdf(elsewhere, DatasheetPages(part, 1)));
            QFile source(elsewhere);
            QVERIFY(source.open(QIODevice::ReadOnly));
            target.setFileName(pdf(QStringLiteral("incoming.pdf")));
            QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(target.write(source.readAll()) > 0 && target.flush());
        };
        {
            QFile target;
            writeOver(target, QStringLiteral("VLQ77"));
            type(queryBox(), QStringLiteral("VLQ77"));
            QTest::keyClick(m_w.get(), Qt::Key_F5);
            QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("incoming.pdf:1")}, 5000);
        }
        // Written over and closed: followed.
        {
            QFile target;
            writeOver(target, QStringLiteral("VLP55"));
        }
        type(queryBox(), QStringLiteral("VLP55"));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("incoming.pdf:1")}, 5000);

        QVERIFY(QFile::rename(pdf(QStringLiteral("incoming.pdf")), pdf(QStringLiteral("renamed.pdf"))));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("renamed.pdf:1")}, 5000);
        QVERIFY(QFile::remove(pdf(QStringLiteral("renamed.pdf"))));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{}, 5000);
    }

    // The project folders the library holds are listed under the results, a missing one said
    // to be missing; the user drops one by clicking it and the button: its files leave the
    // results and stay on disk. The save folder cannot be dropped.
    void projectFolderListedAndDropped()
    {
        m_w.reset();
        const QString project = QDir(m_data->path()).filePath(QStringLiteral("amp/datasheets"));
        const QString gone = QDir(m_data->path()).filePath(QStringLiteral("moved/datasheets"));
        QVERIFY(QDir().mkpath(project));
        QVERIFY(PdfFixtures::WriteTextPdf(project + QStringLiteral("/VLP8.pdf"), DatasheetPages(QStringLiteral("VLP8"), 1)));
        QVERIFY(LibraryFolders::Add(LibraryDatabaseFile(), project));
        QVERIFY(LibraryFolders::Add(LibraryDatabaseFile(), gone));
        m_w = OpenWindow(QStringLiteral(VELLUMAR_PROGRAM));
        WaitForLoad(*m_w);
        m_w->SelectPage(frmMain::PageLibrary);
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 2 of 2"), 30000);
        type(queryBox(), QStringLiteral("VLP8"));
        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{QStringLiteral("VLP8.pdf:1")}, 5000);

        auto *folders = m_w->findChild<QListView *>(QStringLiteral("ListLibraryFolders"));
        auto *drop = m_w->findChild<QPushButton *>(QStringLiteral("PButtonDropLibraryFolder"));
        QVERIFY(folders && drop && folders->isVisible());
        QStringList rows;
        for (int i = 0; i < folders->model()->rowCount(); ++i)
            rows << folders->model()->index(i, 0).data().toString();
        QCOMPARE(rows, (QStringList{m_folder + " (save folder)", project, gone + " (missing)"}));
        const auto clickRow = [folders](int row) {
            QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualRect(folders->model()->index(row, 0)).center());
        };
        clickRow(0);
        QVERIFY(!drop->isEnabled());
        clickRow(1);
        QVERIFY(drop->isEnabled());
        QTest::mouseClick(drop, Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(hits(), QStringList{}, 10000);
        QCOMPARE(LibraryFolders::Read(LibraryDatabaseFile()), QStringList{gone});
        QCOMPARE(folders->model()->rowCount(), 2);
        QVERIFY(!drop->isEnabled());
        QVERIFY(QFileInfo::exists(project + QStringLiteral("/VLP8.pdf")));
    }

    void downloadIndexedWhenItLands()
    {
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 1 of 1"), 30000);
        m_w->FEditPart->setText(QStringLiteral("LM3"));
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
        QCOMPARE(RowCount(m_w->ListSearch), 2);
        DoubleClickSelected(m_w->ListSearch);
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListDownLoad), 1, 15000);
        // No folder scan asked for: the landing alone puts it into the library.
        QTRY_COMPARE_WITH_TIMEOUT(progress()->text(), QStringLiteral("indexed 2 of 2"), 30000);
        const auto indexed = [this] {
            LibraryIndex index(LibraryDatabaseFile());
            return index.OpenExisting() && index.Files()->contains(pdf(QStringLiteral("LM317.pdf")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(indexed(), 10000);
    }
};

QTEST_MAIN(tst_LibraryWindow)
#include "tst_librarywindow.moc"
