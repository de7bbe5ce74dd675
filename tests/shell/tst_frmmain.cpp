#include "services/ui/baseline.h"
#include "download/mydownload.h"
#include "modalhelper.h"
#include "urlcatcher.h"
#include "windowclicks.h"
#include "search/searchresultsmodel.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/shellops.h"
#include "shell/closeserver.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "library/ui/librarypage.h"
#include "services/ui/linklabel.h"
#include "shell/ui/tabcontrol.h"
#include "testsite.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <memory>

class tst_frmMain : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    std::unique_ptr<frmMain> start(bool autoUpdate = false)
    {
        auto window = std::make_unique<frmMain>();
        window->SetTerminator([] {});
        if (!autoUpdate && !QFile::exists(DataPaths::SettingsFile()))
            writeSettings({0, 1, 0, 0, m_dir->path()});
        window->Load();
        WaitForLoad(*window);
        return window;
    }

    void writeSettings(const SettingsValues &v)
    {
        const Outcome<void> written = WriteSettingsFile(DataPaths::SettingsFile(), v);
        QVERIFY2(written, qPrintable(written.reason()));
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        AppConfig config = AppConfig::Defaults();
        config.UpdateServerBase = QStringLiteral("http://127.0.0.1:9"); // nothing listens there
        AppConfig::SetCurrent(config);
    }

    void windowGeometryAndCaptions()
    {
        auto w = start();
        QCOMPARE(w->windowTitle(), QStringLiteral("Tessivane-Vellumar"));
        QCOMPARE(w->size(), QSize(437, 409));
        QCOMPARE(w->minimumSize(), QSize(437, 409)); // resizable, never below the drawn size
        // A missing resource still gives a non-null icon: its sizes and pixmap show it is there.
        QVERIFY(!w->windowIcon().availableSizes().isEmpty());
        QVERIFY(!w->windowIcon().pixmap(32, 32).isNull());

        struct Expect { QWidget *w; QRect r; QString text; };
        const QList<Expect> controls = {
            {w->LblPart, {12, 16, 60, 12}, QStringLiteral("Part Name:")},
            {w->FEditPart, {76, 12, 177, 21}, QString()},
            {w->PButtonSearch, {260, 8, 81, 29}, QStringLiteral("Search")},
            {w->PButtonDownLoad, {348, 8, 81, 29}, QStringLiteral("DownLoad")},
            {w->LblPath, {12, 48, 60, 12}, QStringLiteral("Save Path:")},
            {w->FEditPath, {76, 44, 265, 21}, QString()},
            {w->PButtonPath, {348, 40, 81, 29}, QStringLiteral("Change")},
            {w->TControlShow, {8, 76, 421, 305}, QString()},
            {w->ListSearch, {8, 28, 405, 269}, QString()},
            {w->ListDownLoad, {8, 28, 405, 269}, QString()},
            {w->HistoryPage, {8, 28, 405, 269}, QString()},
            {w->ListReport, {8, 28, 405, 269}, QString()},
            {w->OptionPage, {8, 28, 405, 269}, QString()},
            {w->GBoxSetting, {0, 0, 405, 65}, QString()}, // at the top of its page, as drawn
            {w->ChkAutoUpdata, {16, 16, 93, 21}, QStringLiteral("自动检查更新")},
            {w->ChkAutoScanFolder, {204, 16, 137, 21}, QStringLiteral("自动列出所有文件")},
            {w->ChkAutoDownLoad, {16, 40, 105, 21}, QStringLiteral("自动下载第一项")},
            {w->ChkAutoOpen, {204, 40, 133, 21}, QStringLiteral("下载完成后自动打开")},
        };
        for (const Expect &e : controls) {
            QCOMPARE(e.w->geometry(), e.r);
            // Captions less their mnemonic marks.
            if (auto *label = qobject_cast<QLabel *>(e.w))
                QCOMPARE(label->text().remove(QLatin1Char('&')), e.text);
            if (auto *button = qobject_cast<QAbstractButton *>(e.w))
                QCOMPARE(button->text().remove(QLatin1Char('&')), e.text);
        }
        QCOMPARE(w->ListHistory->geometry(), QRect(0, 0, 405, 269)); // the whole History page
        QCOMPARE(w->GBoxSetting->title(), QStringLiteral("Setting"));
        for (auto *b : {w->PButtonSearch, w->PButtonDownLoad, w->PButtonPath})
            QVERIFY(!b->isDefault() && !b->autoDefault());
    }

    // Centred by its frame, not by its client area alone.
    void windowCentredOnItsFrame()
    {
        auto w = start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint off = w->frameGeometry().center() - screen.center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("frame centre off by %1,%2").arg(off.x()).arg(off.y())));
    }

    // Tests and the user's tools find each control by its name.
    void everyControlCarriesItsName()
    {
        auto w = start();
        const QList<QPair<const char *, QObject *>> controls = {
            {"LblPart", w->LblPart}, {"FEditPart", w->FEditPart}, {"PButtonSearch", w->PButtonSearch},
            {"PButtonDownLoad", w->PButtonDownLoad}, {"LblPath", w->LblPath}, {"FEditPath", w->FEditPath},
            {"PButtonPath", w->PButtonPath}, {"TControlShow", w->TControlShow}, {"ListSearch", w->ListSearch},
            {"ListDownLoad", w->ListDownLoad}, {"ListHistory", w->ListHistory}, {"ListReport", w->ListReport},
            {"GBoxSetting", w->GBoxSetting}, {"ChkAutoUpdata", w->ChkAutoUpdata},
            {"ChkAutoScanFolder", w->ChkAutoScanFolder}, {"ChkAutoDownLoad", w->ChkAutoDownLoad},
            {"ChkAutoOpen", w->ChkAutoOpen}, {"LblCompany", w->LblCompany}, {"LabQQ", w->LabQQ},
            {"LblUpdata", w->LblUpdata}, {"PanelLibrary", w->PanelLibrary}, {"LblIndexing", w->LblIndexing},
        };
        for (const auto &[name, control] : controls) {
            const QList<QObject *> found = w->findChildren<QObject *>(QLatin1String(name));
            QCOMPARE(found, QList<QObject *>{control});
        }
    }

    // Enter and Space click the focused button; neither reaches a window-wide default.
    void enterAndSpaceClickAFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("asked");
        for (const auto &[key, keyName] : {std::pair{int(Qt::Key_Return), "Enter"}, {int(Qt::Key_Enter), "keypad Enter"},
                                          {int(Qt::Key_Space), "Space"}}) {
            QTest::addRow("Search, %s", keyName) << "PButtonSearch" << key << QStringLiteral("型号名称必须大于2个字符！");
            QTest::addRow("DownLoad, %s", keyName) << "PButtonDownLoad" << key << QStringLiteral("请先选中你要下载的文件！");
            QTest::addRow("Change, %s", keyName) << "PButtonPath" << key << QStringLiteral("chooser");
        }
    }

    void enterAndSpaceClickAFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, asked);
        auto w = start();
        w->activateWindow();
        QString seen;
        w->Files().ChooseFolder = [&](const QString &) {
            seen = QStringLiteral("chooser");
            return QString();
        };
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        auto *control = Control<QPushButton>(w.get(), button.toLatin1().constData());
        control->setFocus();
        QTest::keyClick(control, Qt::Key(key));
        if (box.seen)
            seen = box.text;
        QCOMPARE(seen, asked);
    }

    void longCompanyAddressStaysInItsPlace()
    {
        AppConfig config = AppConfig::Current();
        config.MakerWebAddress = QStringLiteral("http://datasheets.maker.example.com/a/very/long/address/index.html");
        AppConfig::SetCurrent(config);
        auto w = start();
        QVERIFY2(w->LblCompany->geometry().right() < w->LabQQ->x(),
                 qPrintable(QStringLiteral("%1 reaches %2").arg(w->LblCompany->geometry().right()).arg(w->LabQQ->x())));
        QVERIFY(w->LblCompany->text() != config.MakerWebAddress); // elided
        QVERIFY(w->LblCompany->toolTip().contains(config.MakerWebAddress));
        QVERIFY(w->LblCompany->toolTip().contains(config.MakerCompanyName));
        UrlCatcher web({QStringLiteral("http")});
        ClickControl(w.get(), "LblCompany");
        QCOMPARE(web.Urls.size(), 1);
        QCOMPARE(web.Urls.first().toString(), config.MakerWebAddress);
    }

    void tabsAndColumns()
    {
        auto w = start();
        // The five pages in their places, the library after them.
        const QStringList tabs = {"Search", "DownLoad", "History", "Report", "Option", "Library"};
        QCOMPARE(w->TControlShow->Count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(w->TControlShow->Bar()->tabText(i), tabs[i]);
        QCOMPARE(w->TControlShow->CurrentIndex(), 0);
        QVERIFY(w->ListSearch->isVisible() && !w->ListHistory->isVisible());
        w->SelectPage(frmMain::PageHistory);
        QVERIFY(!w->ListSearch->isVisible() && w->ListHistory->isVisible());
        // The user's click on a tab shows its page.
        QTabBar *bar = w->TControlShow->Bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(frmMain::PageOption).center());
        QCOMPARE(w->TControlShow->CurrentIndex(), int(frmMain::PageOption));
        QVERIFY(w->GBoxSetting->isVisible() && !w->ListHistory->isVisible());

        struct Columns { QTreeView *list; QStringList captions; QList<int> widths; };
        const QList<Columns> lists = {
            {w->ListSearch, {"NO", "Part no", "Electronics Description", "URL", "Status"}, {27, 73, 113, 60, 130}}, // Status takes the room left
            {w->ListDownLoad, {"Read", "Name", "Size", "Path"}, {40, 100, 67, 333}},
            {w->ListHistory, {"Time", "Name", "Size", "Path", "URL"}, {133, 100, 67, 333, 333}},
        };
        for (const Columns &c : lists) {
            QCOMPARE(c.list->model()->columnCount(), c.captions.size());
            for (int i = 0; i < c.captions.size(); ++i) {
                QCOMPARE(c.list->model()->headerData(i, Qt::Horizontal).toString(), c.captions[i]);
                QCOMPARE(c.list->columnWidth(i), c.widths[i]);
            }
        }
        // At the default size the Search list's Status column is in view whole.
        w->SelectPage(frmMain::PageSearch);
        const QHeaderView *header = w->ListSearch->header();
        QVERIFY(header->sectionViewportPosition(SearchResultsModel::ColumnStatus) + 113 <= w->ListSearch->viewport()->width());
    }

    void linkLabels()
    {
        auto w = start();
        const AppConfig &config = AppConfig::Current();
        struct Expect { LinkLabel *l; QPoint at; QString text; QString tip; };
        const QList<Expect> labels = {
            {w->LblCompany, {12, 388}, config.MakerWebAddress, config.MakerCompanyName},
            {w->LabQQ, {172, 388}, QStringLiteral("技术支持"), QStringLiteral("技术支持")},
            {w->LblUpdata, {240, 388}, QStringLiteral("检查更新"), QStringLiteral("检查更新")},
        };
        const int baseline = w->LabQQ->y() + LabelBaseline(w->LabQQ);
        for (const Expect &e : labels) {
            // Their places, each brought down onto the one baseline they share.
            QCOMPARE(e.l->x(), e.at.x());
            QVERIFY(e.l->y() >= e.at.y());
            QCOMPARE(e.l->y() + LabelBaseline(e.l), baseline);
            QCOMPARE(e.l->text(), e.text);
            QCOMPARE(e.l->toolTip(), e.tip);
            QCOMPARE(e.l->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(e.l->font().underline());
            QCOMPARE(e.l->foregroundRole(), QPalette::Link);
            QCOMPARE(e.l->palette().color(e.l->foregroundRole()), QColor(0, 0, 255)); // a light desktop's link colour
        }
    }

    void tenIdleTasks()
    {
        auto w = start();
        for (MyDownLoad *task : AllTasks(w->Pool())) {
            QVERIFY(task);
            QCOMPARE(task->Step(), 0);
        }
    }

    void firstStartStatesAndDesktop()
    {
        frmMain w;
        w.SetTerminator([] {});
        // No Set.ini: the first-start states; update check on (nothing answers, so it is silent).
        w.Load();
        WaitForLoad(w);
        QVERIFY(w.ChkAutoUpdata->isChecked());
        QVERIFY(w.ChkAutoScanFolder->isChecked());
        QVERIFY(!w.ChkAutoDownLoad->isChecked());
        QVERIFY(!w.ChkAutoOpen->isChecked());
        QCOMPARE(w.FEditPath->text(), ShellOps::DesktopFolder());
        QVERIFY(w.Update().AnnounceUpToDate);
    }

    void savedFolderFallbacks_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing folder") << QStringLiteral("<tmp>") << true;
        QTest::newRow("missing folder") << QStringLiteral("<tmp>/gone") << false;
        QTest::newRow("empty folder text") << QString() << false;
    }
    void savedFolderFallbacks()
    {
        QFETCH(QString, saved);
        QFETCH(bool, kept);
        saved.replace(QStringLiteral("<tmp>"), m_dir->path());
        writeSettings({0, 0, 1, 1, saved});
        auto w = start();
        QCOMPARE(w->FEditPath->text(), kept ? saved : ShellOps::DesktopFolder());
        // The options of the file apply whatever happened to the folder.
        QVERIFY(!w->ChkAutoUpdata->isChecked());
        QVERIFY(!w->ChkAutoScanFolder->isChecked());
        QVERIFY(w->ChkAutoDownLoad->isChecked());
        QVERIFY(w->ChkAutoOpen->isChecked());
    }

    void damagedSettingsCountAsMissing()
    {
        QFile f(DataPaths::SettingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1,1,0");
        f.close();
        frmMain w;
        w.SetTerminator([] {});
        w.Load();
        WaitForLoad(w);
        QVERIFY(w.ChkAutoUpdata->isChecked() && w.ChkAutoScanFolder->isChecked());
        QCOMPARE(w.FEditPath->text(), ShellOps::DesktopFolder());
        // Nothing is overwritten until the program itself writes the file.
        QFile again(DataPaths::SettingsFile());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("1,1,0"));
    }

    void stateOtherThanOneIsOff()
    {
        writeSettings({0, 2, 0, 0, m_dir->path()});
        auto w = start();
        QVERIFY(!w->ChkAutoScanFolder->isChecked());
    }

    // A page that trickles in (a byte every half second) holds the start-up update check or a
    // search; closing the window then ends the fetch at once: Set.ini written, the program
    // ended, nothing more listed, reported or asked.
    void closingDuringATrickledFetch_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("start-up update check") << false;
        QTest::newRow("search") << true;
    }
    void closingDuringATrickledFetch()
    {
        QFETCH(bool, search);
        TestSite site;
        QVERIFY(site.Start());
        site.Route(QStringLiteral("*"), [](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = QByteArray(20000, ' ') + "Vellumar.exe: 1.0.0.99<a href=\"x\">";
            reply.chunkBytes = 1;
            reply.chunkDelayMs = 500;
            return reply;
        });
        AppConfig config = AppConfig::Current();
        config.UpdateServerBase = site.BaseUrl();
        config.SearchHostBase = site.BaseUrl();
        AppConfig::SetCurrent(config);
        writeSettings({search ? 0 : 1, 0, 1, 0, m_dir->path()});
        auto w = std::make_unique<frmMain>();
        w->SetTerminator([] {});
        frmMain *window = w.get();
        connect(&site, &TestSite::requestReceived, window, [window] {
            QTimer::singleShot(300, window, [window] { window->close(); });
        }, Qt::SingleShotConnection);
        w->Load(); // with the update check on, the close comes in here
        if (search) {
            QVERIFY(!w->Ended());
            w->FEditPart->setText(QStringLiteral("LM358"));
            QTest::keyClick(w->FEditPart, Qt::Key_Return);
        }
        QVERIFY(w->Ended());
        QVERIFY(!w->isVisible());
        QCOMPARE(RowCount(w->ListSearch), 0);
        QCOMPARE(w->ListReport->count(), search ? 1 : 0); // " Search: " only, no " Result: "
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        const auto written = ReadSettingsFile(DataPaths::SettingsFile());
        QVERIFY(written);
        QCOMPARE(written->AutoDownLoad, 1);
    }

    void closingWritesSettings()
    {
        auto w = start();
        w->ChkAutoUpdata->setChecked(true);
        w->ChkAutoOpen->setChecked(true);
        const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("a, b"));
        QDir().mkpath(folder);
        w->FEditPath->setText(folder);
        w->close();
        const auto read = ReadSettingsFile(DataPaths::SettingsFile());
        QVERIFY(read);
        QCOMPARE(read->AutoUpdata, 1);
        QCOMPARE(read->AutoScanFolder, 1);
        QCOMPARE(read->AutoDownLoad, 0);
        QCOMPARE(read->AutoOpen, 1);
        QCOMPARE(read->SaveFolder, folder);
    }

    // What an end from outside the window's thread would write follows the options and the save
    // folder as they change; the close command's end (no Set.ini) leaves nothing to write.
    void lastKnownSettingsFollowTheWindow()
    {
        auto w = start();
        ShowPageOf(w->ChkAutoOpen);
        ClickControl(w.get(), "ChkAutoOpen");
        const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("picked"));
        QVERIFY(QDir().mkpath(folder));
        w->FEditPath->setText(folder);
        QVERIFY(QFile::remove(DataPaths::SettingsFile()));
        QVERIFY(WriteLastKnownSettings());
        const auto read = ReadSettingsFile(DataPaths::SettingsFile());
        QVERIFY(read);
        QCOMPARE(read->AutoOpen, 1);
        QCOMPARE(read->SaveFolder, folder);
        w->EndProgram();
        QVERIFY(!WriteLastKnownSettings());
    }

    void reportKeepsEveryEntryAndSelectsNewest()
    {
        auto w = start();
        for (int i = 0; i < 5000; ++i)
            w->AddReport(QStringLiteral(" Search: "), QString::number(i));
        QCOMPARE(w->ListReport->count(), 5000);
        QCOMPARE(w->ListReport->currentRow(), 4999);
        QVERIFY(w->ListReport->item(4999)->text().endsWith(QStringLiteral(" Search: 4999")));
    }

    void closeCommandEndsWithoutWritingSettings_data()
    {
        QTest::addColumn<QByteArrayList>("commands");
        QTest::addColumn<bool>("ends");
        QTest::newRow("close text") << QByteArrayList{"AppClose"} << true;
        QTest::newRow("close then other") << QByteArrayList{"AppClose", "Other123"} << false;
        QTest::newRow("other case") << QByteArrayList{"APPCLOSE"} << false;
    }
    void closeCommandEndsWithoutWritingSettings()
    {
        QFETCH(QByteArrayList, commands);
        QFETCH(bool, ends);
        writeSettings({0, 1, 0, 0, m_dir->path()});
        const QByteArray before = [] { QFile f(DataPaths::SettingsFile()); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        frmMain w;
        bool terminated = false;
        w.SetTerminator([&] { terminated = true; });
        w.Load();
        WaitForLoad(w);
        QVERIFY(w.Dde->IsListening());
        QSignalSpy conversationEnded(w.Dde, &CloseServer::conversationEnded);
        const QString name = CloseServer::DefaultName();
        QThread *client = QThread::create([name, commands] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(5000))
                return;
            for (const QByteArray &c : commands) {
                socket.write(c + '\n');
                socket.waitForBytesWritten(5000);
                while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {}
                socket.readLine();
            }
            socket.disconnectFromServer();
        });
        client->start();
        QVERIFY(conversationEnded.wait(10000));
        client->wait();
        delete client;
        QCOMPARE(terminated, ends);
        QCOMPARE(w.Ended(), ends);
        w.close();
        QFile after(DataPaths::SettingsFile());
        QVERIFY(after.open(QIODevice::ReadOnly));
        if (ends)
            QCOMPARE(after.readAll(), before);
    }

    // Another copy already answers on the name: this window says so and serves nothing, so the
    // close command reaches the copy that took the name, never this one in its stead.
    void closeServerNameTakenIsReported()
    {
        CloseServer other(QStringLiteral("AppClose"));
        QVERIFY(other.Listen(CloseServer::DefaultName()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The close command is unavailable: .+")));
        auto w = start();
        QVERIFY(!w->Dde->IsListening());
        QVERIFY(other.IsListening());
    }
};

QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
