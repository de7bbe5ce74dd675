#include "download/mydownload.h"
#include "windowclicks.h"
#include "downloadroutes.h"
#include "modalhelper.h"
#include "searchroutes.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/formatsize.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "services/ui/filterbar.h"
#include "shell/ui/tabcontrol.h"
#include "datasheetsite.h"
#include "pdffixtures.h"
#include "reportentries.h"
#include "testsite.h"
#include "urlcatcher.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>


// From a search row to a saved datasheet, on the real window against the local site.
class tst_DownloadFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<DatasheetSite> m_datasheets;
    std::unique_ptr<frmMain> m_w;
    QString m_folder;
    UrlCatcher m_opened{{QStringLiteral("file")}};

    void search(const QString &word)
    {
        m_w->FEditPart->setText(word);
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
    }

    // True once the DownLoad list holds `count` rows (each completion adds one).
    bool waitSaved(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (RowCount(m_w->ListDownLoad) < count && clock.elapsed() < 15000)
            QTest::qWait(10);
        return RowCount(m_w->ListDownLoad) == count;
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_data->path());
        m_folder = QDir(m_data->path()).filePath(QStringLiteral("Datasheets"));
        QDir().mkpath(m_folder);
        m_datasheets = std::make_unique<DatasheetSite>();
        QVERIFY(m_datasheets->Start());
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        m_datasheets->ServeParts();
        m_w = OpenWindow();
        WaitForLoad(*m_w);
        m_opened.Urls.clear();
    }

    void cleanup() { m_w.reset(); }

    // Typing in a text box when a download completes keeps the page; a box that only has the
    // focus does not.
    void completionKeepsThePageWhileTheUserTypes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("typing the next part name") << "FEditPart" << true << int(frmMain::PageReport);
        QTest::newRow("typing in the History filter") << "HistoryFilter" << true << int(frmMain::PageHistory);
        QTest::newRow("part box focused, nothing typed") << "FEditPart" << false << int(frmMain::PageDownLoad);
    }
    void completionKeepsThePageWhileTheUserTypes()
    {
        QFETCH(QString, box);
        QFETCH(bool, typed);
        QFETCH(int, page);
        DownloadRoutes::Part slow;
        slow.PdfFile = DownloadRoutes::Slow(64, 40); // a second or so: time to type
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), slow);
        search(QStringLiteral("LM3"));
        DoubleClickSelected(m_w->ListSearch);
        QLineEdit *edit = m_w->FEditPart;
        if (box == QLatin1String("HistoryFilter")) {
            ShowPageOf(m_w->ListHistory);
            QTest::keyClick(m_w->ListHistory, Qt::Key_F, Qt::ControlModifier);
            edit = m_w->HistoryFilter->Box();
        }
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        if (typed)
            QTest::keyClicks(edit, QStringLiteral("NE5"));
        QVERIFY(waitSaved(1));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), page);
        QVERIFY(edit->hasFocus());
    }

    void searchDoubleClickSaves()
    {
        search(QStringLiteral("LM3"));
        QCOMPARE(RowCount(m_w->ListSearch), 2);
        ListRow row = TopRow(m_w->ListSearch, 0);
        QCOMPARE(row->text(0), QStringLiteral("12*"));
        DoubleClickSelected(m_w->ListSearch);
        QCOMPARE(row->text(0), QStringLiteral("12"));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageReport));
        QVERIFY(waitSaved(1));

        const QString path = QDir(m_folder).filePath(QStringLiteral("LM317.pdf"));
        QVERIFY(QFile::exists(path));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.contains(QByteArray("LM317.pdf\0</rdf:li\0", 19)));
        QVERIFY(!bytes.contains(AppConfig::Current().SiteTitlePhrase.toLatin1()));
        const QString size = FormatFileSize(bytes.size());

        ListRow file = TopRow(m_w->ListDownLoad, 0);
        QCOMPARE(file->text(0), QStringLiteral("*"));
        QCOMPARE(file->text(1), QStringLiteral("LM317.pdf"));
        QCOMPARE(file->text(2), size);
        QCOMPARE(file->text(3), path);
        QCOMPARE(ListRow(m_w->ListDownLoad->currentIndex()), file);

        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
        ListRow record = TopRow(m_w->ListHistory, 0);
        QCOMPARE(record->text(1), QStringLiteral("LM317.pdf"));
        QCOMPARE(record->text(4), row->text(3));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageDownLoad));

        QFile log(DataPaths::HistoryFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray line = log.readAll();
        const QByteArray expectedTail = "\",\"LM317.pdf\",\"" + size.toUtf8() + "\",\"" + path.toUtf8() + "\",\""
            + row->text(3).toUtf8() + "\"\r\n";
        QVERIFY2(line.startsWith('"') && line.endsWith(expectedTail), line.constData());
        QCOMPARE(line.count('\n'), 1);

        const QStringList lines = ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Search: "));
        QCOMPARE(lines, (QStringList{QStringLiteral(" Search: LM3"), QStringLiteral(" Result: 2"),
                                     QStringLiteral(" Start: LM317.pdf,Adjustable regulator"),
                                     QStringLiteral(" About: LM317.pdf,12KB"),
                                     QStringLiteral(" Save As: LM317.pdf,") + size}));
    }

    // A locked datasheet is saved, listed and recorded like any other; the Report says why its
    // title was left alone.
    void lockedPdfSaved()
    {
        const QByteArray locked = PdfFixtures::QpdfEncrypted(DownloadRoutes::SmallPdf(AppConfig::Current().SiteTitlePhrase),
                                                             QStringLiteral("secret"));
        QVERIFY2(!locked.isEmpty(), "qpdf is needed (scripts/setup-deps installs it)");
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), {.Pdf = locked});
        search(QStringLiteral("LM3"));
        DoubleClickSelected(m_w->ListSearch);
        QVERIFY(waitSaved(1));
        const QString path = QDir(m_folder).filePath(QStringLiteral("LM317.pdf"));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), locked);
        QCOMPARE(RowCount(m_w->ListHistory), 1);
        QCOMPARE(TopRow(m_w->ListHistory, 0)->text(3), path);
        const QStringList lines = ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Save As: "));
        QCOMPARE(lines, QStringList{QStringLiteral(" Save As: LM317.pdf,%1,locked PDF, title not rewritten")
                                        .arg(FormatFileSize(locked.size()))});
    }

    void duplicateQuestion_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("No shows the record") << false;
        QTest::newRow("Yes saves a second copy") << true;
    }
    void duplicateQuestion()
    {
        QFETCH(bool, again);
        search(QStringLiteral("LM3"));
        DoubleClickSelected(m_w->ListSearch);
        QVERIFY(waitSaved(1));
        // A second record in front, so "the record found" is not simply the last one.
        m_w->History().AddHistoryRow({QStringLiteral("t"), QStringLiteral("x.pdf"), QStringLiteral("1Byte"), QStringLiteral("/x"),
                           QStringLiteral("http://other/x.html")});

        SetCurrentRow(m_w->ListSearch, TopRow(m_w->ListSearch, 0));
        ModalAnswer question;
        AnswerNextBox(&question, again ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        QVERIFY(question.seen);
        QCOMPARE(question.text, QStringLiteral("已经下载过！要重新下载吗？"));
        QCOMPARE(question.icon, QMessageBox::Question);
        if (!again) {
            QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageHistory));
            QCOMPARE(ListRow(m_w->ListHistory->currentIndex()), TopRow(m_w->ListHistory, 0));
            for (MyDownLoad *t : AllTasks(m_w->Pool()))
                QCOMPARE(t->Step(), 0);
            return;
        }
        QVERIFY(waitSaved(2));
        QCOMPARE(TopRow(m_w->ListDownLoad, 1)->text(1), QStringLiteral("LM317(1).pdf"));
        QVERIFY(QFile::exists(QDir(m_folder).filePath(QStringLiteral("LM317(1).pdf"))));
    }

    // One page link is never queued or running twice: the second start of a row still
    // downloading does nothing, and asks nothing.
    void sameRowTwiceBeforeCompletionRunsOnce()
    {
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), {QByteArray(), QStringLiteral("12 KB"), {}, {},
                                                  DownloadRoutes::Slow(64, 20)});
        search(QStringLiteral("LM3"));
        ModalAnswer unexpected;
        AnswerNextBox(&unexpected, QMessageBox::Ok);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        QVERIFY(!unexpected.seen);
        QTRY_COMPARE(m_w->Pool().ActiveCount(), 1);
        QCOMPARE(m_w->Pool().WaitingCount(), 0);
        QVERIFY(waitSaved(1));
        QCOMPARE(TopRow(m_w->ListDownLoad, 0)->text(1), QStringLiteral("LM317.pdf"));
        QCOMPARE(ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Start: ")).filter(QStringLiteral(" Start: ")).size(), 1);
        // The second click is told, not lost.
        QCOMPARE(ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Already queued: ")).filter(QStringLiteral(" Already queued: ")),
                 QStringList{QStringLiteral(" Already queued: LM317.pdf")});
        QVERIFY(m_w->ListSearch->selectionModel()->isRowSelected(0, {}));
    }

    // With ten tasks busy the next download waits for one, with no notice; the row loses its
    // mark when it is queued.
    void busyTasksAreSkippedAndTheEleventhWaits()
    {
        QList<SearchRoutes::Part> parts;
        for (int i = 0; i < DownloadPool::TaskCount + 1; ++i) {
            parts.append({i + 1, QStringLiteral("WQX%1").arg(i), QStringLiteral("Part")});
            m_datasheets->Downloads->Add(parts.last().PartNo, {QByteArray(), QStringLiteral("12 KB"), DownloadRoutes::NeverAnswer(), {}, {}});
        }
        m_datasheets->ServeParts(parts);
        search(QStringLiteral("WQX"));
        ModalAnswer unexpected;
        AnswerNextBox(&unexpected, QMessageBox::Ok);
        for (int i = 0; i < DownloadPool::TaskCount + 1; ++i) {
            SetCurrentRow(m_w->ListSearch, TopRow(m_w->ListSearch, i));
            QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        }
        QTRY_COMPARE(m_w->Pool().ActiveCount(), DownloadPool::TaskCount);
        for (MyDownLoad *t : AllTasks(m_w->Pool()))
            QVERIFY(t->Step() > 0);
        QCOMPARE(m_w->Pool().WaitingCount(), 1);
        QVERIFY(!unexpected.seen);
        QCOMPARE(TopRow(m_w->ListSearch, DownloadPool::TaskCount)->text(0), QStringLiteral("11"));
    }

    void noticesBeforeAnyTask_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon"); // an error warns, a hint informs
        QTest::newRow("missing folder wins over no selection") << false << false << QStringLiteral("没有找到路径: <folder>")
                                                               << int(QMessageBox::Warning);
        QTest::newRow("no selection") << true << false << QStringLiteral("请先选中你要下载的文件！")
                                      << int(QMessageBox::Information);
    }
    void noticesBeforeAnyTask()
    {
        QFETCH(bool, folderExists);
        QFETCH(bool, selected);
        QFETCH(QString, message);
        QFETCH(int, icon);
        search(QStringLiteral("LM3"));
        if (!selected)
            m_w->ListSearch->clearSelection();
        QString folder = m_folder;
        if (!folderExists) {
            folder = QDir(m_folder).filePath(QStringLiteral("gone"));
            m_w->FEditPath->setText(folder);
        }
        ModalAnswer notice;
        AnswerNextBox(&notice, QMessageBox::Ok);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        QCOMPARE(notice.text, message.replace(QStringLiteral("<folder>"), folder));
        QCOMPARE(int(notice.icon), icon);
        for (MyDownLoad *t : AllTasks(m_w->Pool()))
            QCOMPARE(t->Step(), 0);
    }

    void autoDownloadAndAutoOpen()
    {
        m_w->ChkAutoDownLoad->setChecked(true);
        m_w->ChkAutoOpen->setChecked(true);
        search(QStringLiteral("LM3"));
        QVERIFY(m_w->PButtonSearch->isEnabled());
        QCOMPARE(TopRow(m_w->ListSearch, 0)->text(0), QStringLiteral("12"));
        QVERIFY(waitSaved(1));
        const QString path = QDir(m_folder).filePath(QStringLiteral("LM317.pdf"));
        QCOMPARE(m_opened.Urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(TopRow(m_w->ListDownLoad, 0)->text(0), QString());
    }

    void pagePartReadThenFailureLeavesTwoLines()
    {
        m_datasheets->Downloads->Add(QStringLiteral("LM317"), {QByteArray(), QStringLiteral("12 KB"), {}, DownloadRoutes::ErrorStatus(404), {}});
        search(QStringLiteral("LM3"));
        m_w->SelectPage(frmMain::PageSearch);
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(LastReportEntry(m_w->ListReport).startsWith(QStringLiteral(" Failed: ")), 15000);
        const QStringList lines = ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Start: "));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QStringLiteral(" About: LM317.pdf,12KB"));
        QVERIFY2(lines[2].startsWith(QStringLiteral(" Failed: LM317.pdf,")) && lines[2].contains(QStringLiteral("404")),
                 qPrintable(lines[2]));
        QTRY_COMPARE(RowCount(m_w->ListDownLoad), 0);
        QTRY_COMPARE(RowCount(m_w->ListHistory), 0);
        QVERIFY(!QFile::exists(DataPaths::HistoryFile()));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageReport));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void completionDuringHistoryQuestion()
    {
        // A record whose file is gone; double-clicking it asks, and a download completes meanwhile.
        m_w->History().AddHistoryRow({QStringLiteral("t"), QStringLiteral("gone.pdf"), QStringLiteral("1Byte"),
                                      QDir(m_folder).filePath(QStringLiteral("gone.pdf")),
                                      QStringLiteral("http://x/gone.html")});
        ListRow asked = TopRow(m_w->ListHistory, 0);
        search(QStringLiteral("LM3"));
        QTest::mouseClick(m_w->PButtonDownLoad, Qt::LeftButton);
        SetCurrentRow(m_w->ListHistory, asked);

        bool answered = false;
        auto *timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Wait for the completion to land while the question is open, then say Yes.
            if (!box || RowCount(m_w->ListHistory) < 2)
                return;
            timer->stop();
            answered = true;
            box->button(QMessageBox::Yes)->click();
        });
        timer->start();
        DoubleClickSelected(m_w->ListHistory);
        QVERIFY(answered);
        // The asked row went; the new record stayed, in the list and in the file.
        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
        QCOMPARE(TopRow(m_w->ListHistory, 0)->text(1), QStringLiteral("LM317.pdf"));
        QFile log(DataPaths::HistoryFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY(bytes.contains("\"LM317.pdf\""));
        delete timer;
    }
};

QTEST_MAIN(tst_DownloadFlow)
#include "tst_downloadflow.moc"
