// Downloads the user sees and steers, on the real window against the local site: several rows
// at once, the queue beyond ten, the Status column, cancel, retry, the lists' menus, the message
// at the end of a burst and the question when closing.
#include "datasheetsite.h"
#include "download/downloadburst.h"
#include "history/historyfile.h"
#include "download/downloadpool.h"
#include "batch/ui/batchcontroller.h"
#include "download/ui/completionhandler.h"
#include "download/mydownload.h"
#include "download/rowdownloads.h"
#include "download/ui/downloadprogress.h"
#include "download/ui/queuecontroller.h"
#include "fakedesktop.h"
#include "history/historymodel.h"
#include "history/ui/historycontroller.h"
#include "batchquestionanswer.h"
#include "modalhelper.h"
#include "summaryhandler.h"
#include "privatebus.h"
#include "reportentries.h"
#include "search/searchresultsmodel.h"
#include "search/ui/statusdelegate.h"
#include "services/appconfig.h"
#include "shell/closeserver.h"
#include "services/datapaths.h"
#include "services/translations.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "urlcatcher.h"
#include "windowclicks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTreeView>

#include <memory>

using R = DownloadRoutes;
using Kind = SearchResultsModel::Status::Kind;

namespace {
// Right-clicks the row's second cell, as a user does, and triggers the named action of the menu
// that pops up by clicking it. False when no such menu or enabled action came up.
bool ChooseFromMenu(QTreeView *list, int row, const char *menuName, const char *actionName)
{
    ShowPageOf(list);
    const QModelIndex cell = list->model()->index(row, 1);
    list->scrollTo(cell);
    const QPoint at = list->visualRect(cell).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            // Menus closed before may still wait for their deletion.
            for (QMenu *shown : list->findChildren<QMenu *>(QLatin1String(menuName)))
                if (shown->isVisible())
                    menu = shown;
            return menu != nullptr;
        }, 5000))
        return false;
    QAction *action = menu->findChild<QAction *>(QLatin1String(actionName));
    if (!action || !action->isEnabled()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return true;
}

// Selects these rows as a user does: a click on the first, Ctrl+clicks on the others.
void SelectRows(QTreeView *list, const QList<int> &rows)
{
    ShowPageOf(list);
    for (int i = 0; i < rows.size(); ++i) {
        const QModelIndex cell = list->model()->index(rows[i], 1);
        list->scrollTo(cell);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualRect(cell).center());
    }
}
} // namespace

class tst_DownloadQueue : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    FakeNotifications m_notifications;
    FakeFileManager m_fileManager;
    QTemporaryDir m_trashHome;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<DatasheetSite> m_site;
    std::unique_ptr<frmMain> m_w;
    QString m_folder;

    SearchResultsModel &model() const { return *static_cast<SearchResultsModel *>(m_w->ListSearch->model()); }
    QString status(int row) const { return model().index(row, SearchResultsModel::ColumnStatus).data().toString(); }
    Kind kind(int row) const { return model().RowAt(row).State.State; }
    int countOf(Kind k) const
    {
        int n = 0;
        for (int r = 0; r < model().rowCount(); ++r)
            n += kind(r) == k ? 1 : 0;
        return n;
    }
    QString link(const QString &partNo) const { return m_site->Downloads->PartPageUrl(partNo); }
    QString saved(const QString &name) const { return QDir(m_folder).filePath(name); }
    QStringList folderEntries() const
    {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // How many messages with this text the desktop was given (a test's window may still send
    // its own when the next test begins).
    int notified(const QString &body) const
    {
        int n = 0;
        for (const NotifyCall &call : m_notifications.Calls)
            n += call.Body == body ? 1 : 0;
        return n;
    }
    QStringList report() const { return ReportEntriesFrom(m_w->ListReport, QStringLiteral(" Search: ")); }
    // Where the trash holds a file of that name (empty when it does not).
    QString trashed(const QString &name) const
    {
        const QString path = QDir(m_trashHome.path()).filePath(QStringLiteral("Trash/files/") + name);
        if (QFile::exists(path))
            return path;
        // A save folder on another file system has its own trash at its top.
        const QStringList tops = QDir(QStringLiteral("/tmp")).entryList({QStringLiteral(".Trash-*")}, QDir::Dirs | QDir::Hidden);
        for (const QString &top : tops)
            if (QFile::exists(QStringLiteral("/tmp/%1/files/%2").arg(top, name)))
                return QStringLiteral("/tmp/%1/files/%2").arg(top, name);
        return {};
    }
    // With VELLUMAR_SCREENSHOTS set to a folder, the window is saved there as it is (name-default.png)
    // and widened so the Status column shows beside the others (name.png).
    void saveScreenshot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELLUMAR_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        m_w->grab().save(QDir(dir).filePath(QString(name).replace(QStringLiteral(".png"), QStringLiteral("-default.png"))));
        const int wider = 380;
        m_w->setFixedSize(m_w->width() + wider, m_w->height());
        m_w->TControlShow->resize(m_w->TControlShow->width() + wider, m_w->TControlShow->height());
        m_w->ListSearch->resize(m_w->ListSearch->width() + wider, m_w->ListSearch->height());
        m_w->ListSearch->horizontalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        m_w->grab().save(QDir(dir).filePath(name));
    }

    void start(const QList<SearchRoutes::Part> &parts, const QByteArray &history = {})
    {
        m_site->ServeParts(parts);
        if (!history.isEmpty()) {
            QFile file(DataPaths::HistoryFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(history);
        }
        m_w = OpenWindow();
        QVERIFY(WaitForLoad(*m_w));
    }
    void search(const QString &word = QStringLiteral("ANY"))
    {
        m_w->FEditPart->setText(word);
        QTest::mouseClick(m_w->PButtonSearch, Qt::LeftButton);
        QTRY_VERIFY(m_w->PButtonSearch->isEnabled());
    }
    static QList<SearchRoutes::Part> parts(int count)
    {
        QList<SearchRoutes::Part> list;
        for (int i = 0; i < count; ++i)
            list.append({i + 1, QStringLiteral("Q%1").arg(i), QStringLiteral("Part %1").arg(i)});
        return list;
    }
    QByteArray historyLine(const QString &name) const
    {
        return QStringLiteral("\"2026-12-1 10:00:00\",\"%1.pdf\",\"12.00KB\",\"%2\",\"%3\"\r\n")
            .arg(name, saved(name + QStringLiteral(".pdf")), link(name))
            .toUtf8();
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        QVERIFY2(m_bus.IsUp(), qPrintable(m_bus.Error()));
        m_bus.BecomeSessionBus();
        QVERIFY(m_notifications.Serve(m_bus.Connect(QStringLiteral("notifications"))));
        QVERIFY(m_fileManager.Serve(m_bus.Connect(QStringLiteral("filemanager"))));
        // The trash of this test's own, not the user's.
        qputenv("XDG_DATA_HOME", m_trashHome.path().toUtf8());
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_data->path());
        m_folder = QDir(m_data->path()).filePath(QStringLiteral("Datasheets"));
        QVERIFY(QDir().mkpath(m_folder));
        m_site = std::make_unique<DatasheetSite>();
        QVERIFY(m_site->Start());
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_folder}));
        m_notifications.Calls.clear();
        m_fileManager.Calls.clear();
    }
    void cleanup()
    {
        Translations::Install(QString());
        m_w.reset();
        m_site.reset();
        m_data.reset();
    }

    // Three rows selected and started with the button; the history holds the middle one: the
    // question comes once, "No" skips that row only, the others are saved.
    void severalRowsOneDuplicate()
    {
        start(parts(3));
        QFile::remove(DataPaths::HistoryFile());
        {
            QFile file(DataPaths::HistoryFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(historyLine(QStringLiteral("Q1")));
        }
        m_w = OpenWindow();
        QVERIFY(WaitForLoad(*m_w));
        search();
        QCOMPARE(status(1), QStringLiteral("In history"));
        SelectRows(m_w->ListSearch, {0, 1, 2});
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::No);
        ClickControl(m_w.get(), "PButtonDownLoad");
        QCOMPARE(boxes.SeenBoxes().size(), 1);
        QCOMPARE(boxes.SeenBoxes()[0].text, QStringLiteral("已经下载过！要重新下载吗？"));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageSearch)); // several rows: the list stays
        QTRY_COMPARE_WITH_TIMEOUT(countOf(Kind::Saved), 2, 15000);
        QCOMPARE(status(0), QStringLiteral("Saved: Q0.pdf"));
        QCOMPARE(status(1), QStringLiteral("In history"));
        QCOMPARE(model().RowAt(1).No, QStringLiteral("2*"));
        QCOMPARE(status(2), QStringLiteral("Saved: Q2.pdf"));
        QCOMPARE(folderEntries(), (QStringList{"Q0.pdf", "Q2.pdf"}));
        QTRY_COMPARE(RowCount(m_w->ListHistory), 3);
    }

    // Several selected rows already downloaded: one question names them all; No skips just them.
    // In English a single one is named too.
    void duplicatesAskedOnceByName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("inHistory");
        QTest::addColumn<QString>("question");
        QTest::newRow("two of three") << QString() << QStringList{"Q0", "Q2"}
                                      << QStringLiteral("这些文件已经下载过：\nQ0.pdf\nQ2.pdf\n要重新下载吗？");
        QTest::newRow("two of three, English") << QStringLiteral("en") << QStringList{"Q0", "Q2"}
                                               << QStringLiteral("Already downloaded:\nQ0.pdf\nQ2.pdf\nDownload them again?");
        QTest::newRow("one of three, English") << QStringLiteral("en") << QStringList{"Q1"}
                                               << QStringLiteral("Already downloaded: Q1.pdf. Download it again?");
    }
    void duplicatesAskedOnceByName()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, inHistory);
        QFETCH(QString, question);
        QVERIFY(Translations::Install(language));
        start(parts(3));
        QFile::remove(DataPaths::HistoryFile());
        {
            QFile file(DataPaths::HistoryFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const QString &name : inHistory)
                file.write(historyLine(name));
        }
        m_w = OpenWindow();
        QVERIFY(WaitForLoad(*m_w));
        search();
        SelectRows(m_w->ListSearch, {0, 1, 2});
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::No);
        ClickControl(m_w.get(), "PButtonDownLoad");
        QVERIFY(Translations::Install(QString()));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
        QCOMPARE(boxes.SeenBoxes()[0].text, question);
        QStringList saved;
        for (const QString &name : {QStringLiteral("Q0"), QStringLiteral("Q1"), QStringLiteral("Q2")})
            if (!inHistory.contains(name))
                saved << name + QStringLiteral(".pdf");
        QTRY_COMPARE_WITH_TIMEOUT(countOf(Kind::Saved), int(saved.size()), 15000);
        QCOMPARE(folderEntries(), saved);
    }

    // Twelve rows started with Enter: ten run and two wait, shown in the Status column and the
    // indicator; the waiting ones start as tasks end; the page stays until the last completion;
    // one message at the end.
    void twelveStartedTenRunTwoWait()
    {
        for (const auto &p : parts(12))
            m_site->Downloads->Add(p.PartNo, {.Pdf = R::LargePdf(96 * 1024, AppConfig::Current().SiteTitlePhrase),
                                              .PdfFile = R::Slow(8 * 1024, 15)});
        start(parts(12));
        search();
        m_w->ListSearch->setFocus();
        QTest::keyClick(m_w->ListSearch, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_w->ListSearch->selectionModel()->selectedRows().size(), 12);
        QList<int> pages;
        connect(&m_w->Completion(), &CompletionHandler::Completed, this,
                [&] { pages << m_w->TControlShow->CurrentIndex(); });
        QTest::keyClick(m_w->ListSearch, Qt::Key_Return);
        QTRY_COMPARE(countOf(Kind::Running), 10);
        QCOMPARE(countOf(Kind::Waiting), 2);
        QCOMPARE(status(11), QStringLiteral("Waiting"));
        QTRY_VERIFY(m_w->Progress->isVisible());
        // Drawn from the event loop, once for many changes.
        QTRY_VERIFY(m_w->Progress->toolTip().contains(QStringLiteral("Q0.pdf: running")));
        QVERIFY2(m_w->Progress->Bar()->format().contains(QStringLiteral("2 waiting")), qPrintable(m_w->Progress->Bar()->format()));
        QVERIFY(m_w->Progress->toolTip().contains(QStringLiteral("Q11.pdf: waiting")));
        QCOMPARE(m_w->TControlShow->CurrentIndex(), int(frmMain::PageSearch));

        QTRY_COMPARE_WITH_TIMEOUT(countOf(Kind::Saved), 12, 30000);
        QTRY_COMPARE(pages.size(), 12);
        // Read after the window has handled each completion: only the last one switches.
        QCOMPARE(pages.count(int(frmMain::PageSearch)), 11);
        QCOMPARE(pages.last(), int(frmMain::PageDownLoad));
        QCOMPARE(report().filter(QStringLiteral(" Save As: ")).size(), 12);
        QTRY_COMPARE(notified(QStringLiteral("下载完成：已保存 12 个")), 1);
        QCOMPARE(m_notifications.Calls.last().Summary, QStringLiteral("Vellumar"));
        QTRY_VERIFY(!m_w->Progress->isVisible());
    }

    // Ten tasks finishing together while a parts list fetches five more: History.log holds
    // every record once, in the order the downloads completed, as the Report says them.
    void recordsKeepTheOrderOfCompletion()
    {
        start(parts(15));
        search();
        SelectRows(m_w->ListSearch, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        QStringList completed;
        connect(&m_w->Pool(), &DownloadPool::JobFinished, this, [&](const DownloadJobResult &result) {
            if (result.State == DownloadJobResult::Outcome::Saved)
                completed << result.FileName;
        });
        ClickControl(m_w.get(), "PButtonDownLoad");
        QuestionSeen question;
        AnswerBatchQuestion(&question);
        SummarySeen summary;
        HandleSummary(&summary, {});
        QVERIFY(m_w->Batch().OfferText(QStringLiteral("Q10\nQ11\nQ12\nQ13\nQ14")));
        QTRY_VERIFY_WITH_TIMEOUT(summary.seen, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(report().filter(QStringLiteral(" Save As: ")).size(), 15, 15000);
        QCOMPARE(completed.size(), 15);
        QStringList recorded;
        const auto read = ReadHistoryFile(DataPaths::HistoryFile());
        QVERIFY2(read, qPrintable(read.reason()));
        for (const HistoryRecord &r : *read)
            recorded << r.Name;
        QCOMPARE(recorded, completed);
        QStringList told;
        for (const QString &line : report().filter(QStringLiteral(" Save As: ")))
            told << line.section(QLatin1Char(' '), 3).section(QLatin1Char(','), 0, 0);
        QCOMPARE(told, completed);
        QTRY_COMPARE(RowCount(m_w->ListHistory), 15);
    }

    // The indicator follows the bytes of a running download, not only its start and end.
    void progressFollowsTheBytes()
    {
        m_site->Downloads->Add(QStringLiteral("Q0"), {.Pdf = R::LargePdf(256 * 1024, AppConfig::Current().SiteTitlePhrase),
                                                      .StatedSize = QStringLiteral("256 KB"), .PdfFile = R::Slow(8 * 1024, 20)});
        start(parts(1));
        search();
        SelectRows(m_w->ListSearch, {0});
        ClickControl(m_w.get(), "PButtonDownLoad");
        static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
        const auto shown = [this] {
            const QRegularExpressionMatch m = percent.match(m_w->Progress->Bar()->format());
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown() > 0 && shown() < 100, 15000);
        QCOMPARE(countOf(Kind::Running), 1);
        QTRY_COMPARE_WITH_TIMEOUT(countOf(Kind::Saved), 1, 15000);
    }

    // Cancel of a waiting row with Delete, of a running one through its menu, and of one whose
    // last byte is in (it is being checked and named): each is free at once, leaves no part file,
    // and the Report says so; the renaming one is either saved whole and recorded, or leaves nothing.
    void cancelWaitingRunningRenaming()
    {
        for (const auto &p : parts(11))
            m_site->Downloads->Add(p.PartNo, {.PdfFile = R::NeverAnswer()});
        m_site->Downloads->Add(QStringLiteral("Q11"), {.Pdf = R::LargePdf(64 * 1024, AppConfig::Current().SiteTitlePhrase)});
        start(parts(12));
        search();
        m_w->ListSearch->setFocus();
        QTest::keyClick(m_w->ListSearch, Qt::Key_A, Qt::ControlModifier);
        ClickControl(m_w.get(), "PButtonDownLoad");
        QTRY_COMPARE(countOf(Kind::Running), 10);

        SelectRows(m_w->ListSearch, {11});
        QCOMPARE(kind(11), Kind::Waiting);
        QTest::keyClick(m_w->ListSearch, Qt::Key_Delete);
        QCOMPARE(status(11), QStringLiteral("Cancelled"));
        QVERIFY(report().contains(QStringLiteral(" Cancelled: Q11.pdf")));

        QVERIFY(ChooseFromMenu(m_w->ListSearch, 3, "SearchListMenu", "ActCancel"));
        QCOMPARE(status(3), QStringLiteral("Cancelled"));
        QVERIFY(report().contains(QStringLiteral(" Cancelled: Q3.pdf")));
        QTRY_COMPARE(kind(10), Kind::Running); // the freed task takes the waiting row

        // The renaming one: retried, cancelled the moment its last byte is in.
        bool pressed = false;
        for (MyDownLoad *task : AllTasks(m_w->Pool()))
            connect(task, &MyDownLoad::ProgressChanged, this, [&, task](qint64 got, qint64 total) {
                if (!pressed && total > 0 && got == total && task->PageUrl() == link(QStringLiteral("Q11"))) {
                    pressed = true;
                    SelectRows(m_w->ListSearch, {11});
                    QTest::keyClick(m_w->ListSearch, Qt::Key_Delete);
                }
            });
        // A task is needed: the others are let go first.
        for (int r = 0; r < 11; ++r)
            if (kind(r) == Kind::Running)
                m_w->Queue().Rows().CancelRow(r);
        DoubleClickRow(m_w->ListSearch, 11);
        QTRY_VERIFY_WITH_TIMEOUT(pressed && (kind(11) == Kind::Saved || kind(11) == Kind::Cancelled), 15000);
        if (kind(11) == Kind::Saved) {
            QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
            QTRY_COMPARE(folderEntries(), QStringList{"Q11.pdf"});
        } else {
            QTRY_COMPARE(RowCount(m_w->ListHistory), 0);
            QTRY_COMPARE(folderEntries(), QStringList());
        }
        QTRY_COMPARE(m_w->Pool().ActiveCount(), 0);
        QTRY_COMPARE(folderEntries().filter(QStringLiteral(".part")), QStringList());
    }

    // A failed row shows its reason in the error colour; a double-click retries it.
    void retryOfAFailedRow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double-click") << "double-click";
    }
    void retryOfAFailedRow()
    {
        QFETCH(QString, way);
        m_site->Downloads->Add(QStringLiteral("Q0"), {.PdfFile = R::ErrorStatus(404)});
        start(parts(1));
        search();
        DoubleClickRow(m_w->ListSearch, 0);
        QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("Failed: HTTP 404"), 10000);
        QVERIFY(model().index(0, 1).data(SearchResultsModel::IsErrorRole).toBool());
        QTRY_COMPARE(notified(QStringLiteral("下载完成：已保存 0 个, 失败 1 个")), 1);

        m_site->Downloads->Add(QStringLiteral("Q0"), {});
        if (way == "menu") {
            QVERIFY(ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActRetry"));
        } else if (way == "enter") {
            SelectRows(m_w->ListSearch, {0});
            QTest::keyClick(m_w->ListSearch, Qt::Key_Return);
        } else {
            DoubleClickRow(m_w->ListSearch, 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("Saved: Q0.pdf"), 10000);
        QVERIFY(!model().index(0, 1).data(SearchResultsModel::IsErrorRole).toBool());
        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
    }

    // Right after a search: "In history" and "In folder"; a link that names no file fails at once
    // with its reason, with no box, beside rows that start; the failed row is painted in the
    // error colour.
    void statusTexts()
    {
        const QString base = m_site->Site.BaseUrl();
        QString page = SearchRoutes::PageHtml(parts(4), base);
        page.replace(QStringLiteral("/datasheet/Q3.html"), QStringLiteral("/datasheet/Q3"));
        m_site->Search->SetPage(page.toUtf8());
        m_site->Downloads->Add(QStringLiteral("Q2"), {.PdfFile = R::NeverAnswer()});
        {
            QFile file(DataPaths::HistoryFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(historyLine(QStringLiteral("Q0")));
        }
        QFile existing(saved(QStringLiteral("Q1.pdf")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        m_w = OpenWindow();
        QVERIFY(WaitForLoad(*m_w));
        search();
        QCOMPARE(model().rowCount(), 4);
        QCOMPARE(status(0), QStringLiteral("In history"));
        QCOMPARE(status(1), QStringLiteral("In folder"));
        QCOMPARE(status(2), QString());
        QCOMPARE(model().headerData(SearchResultsModel::ColumnStatus, Qt::Horizontal).toString(), QStringLiteral("Status"));

        BoxAnswerer boxes;
        SelectRows(m_w->ListSearch, {2, 3});
        ClickControl(m_w.get(), "PButtonDownLoad");
        QCOMPARE(status(3), QStringLiteral("Failed: no file name in the page address"));
        QVERIFY(boxes.SeenBoxes().isEmpty());
        QVERIFY2(report().contains(QStringLiteral(" Failed: ") + base + QStringLiteral("/datasheet/Q3,no file name in the page address")), qPrintable(report().join('|')));
        QTRY_COMPARE(status(2), QStringLiteral("Running"));

        // The failed row's text is drawn in the error colour, the others' not.
        const QColor error = StatusDelegate::ErrorColour(m_w->ListSearch->palette());
        m_w->ListSearch->clearSelection();
        const auto hasErrorPixels = [&](int row) {
            const QRect cell = m_w->ListSearch->visualRect(model().index(row, 1));
            const QImage image = m_w->ListSearch->viewport()->grab(cell).toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    // Antialiased glyphs: near the colour, well away from grey or black.
                    if (const QColor c = image.pixelColor(x, y); std::abs(c.red() - error.red()) < 40
                        && std::abs(c.green() - error.green()) < 40 && std::abs(c.blue() - error.blue()) < 40)
                        return true;
            return false;
        };
        ShowPageOf(m_w->ListSearch);
        QVERIFY(hasErrorPixels(3));
        QVERIFY(!hasErrorPixels(2));
    }

    // Every state at once, one row each, as the Status column shows them side by side.
    void everyStatusAtOnce()
    {
        QList<SearchRoutes::Part> list = parts(16);
        for (int i = 0; i < 10; ++i) // the running ones: slow PDFs, part of each in
            m_site->Downloads->Add(list[i].PartNo, {.Pdf = R::LargePdf(2 << 20, AppConfig::Current().SiteTitlePhrase),
                                                    .StatedSize = QStringLiteral("2 MB"),
                                                    .PdfFile = R::Slow(4 * 1024, 50)});
        m_site->Downloads->Add(list[11].PartNo, {.PdfFile = R::ErrorStatus(404)});
        {
            QFile file(DataPaths::HistoryFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(historyLine(list[14].PartNo));
        }
        QFile existing(saved(list[15].PartNo + QStringLiteral(".pdf")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        start(list);
        search();
        // First the saved and the failed one, then ten that run, one that waits, one cancelled.
        SelectRows(m_w->ListSearch, {10, 11});
        ClickControl(m_w.get(), "PButtonDownLoad");
        QTRY_VERIFY_WITH_TIMEOUT(kind(10) == Kind::Saved && kind(11) == Kind::Failed, 10000);
        SelectRows(m_w->ListSearch, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13});
        ClickControl(m_w.get(), "PButtonDownLoad");
        QTRY_COMPARE(countOf(Kind::Running), 10);
        SelectRows(m_w->ListSearch, {13});
        QTest::keyClick(m_w->ListSearch, Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(status(0).endsWith('%') && status(9).endsWith('%'), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(status(0) != QStringLiteral("Running 0%"), 10000); // the percent moves
        m_w->ListSearch->clearSelection();
        QVERIFY(status(0).startsWith(QStringLiteral("Running ")));
        QCOMPARE(status(10), QStringLiteral("Saved: Q10.pdf"));
        QCOMPARE(status(11), QStringLiteral("Failed: HTTP 404"));
        QCOMPARE(status(12), QStringLiteral("Waiting"));
        QCOMPARE(status(13), QStringLiteral("Cancelled"));
        QCOMPARE(status(14), QStringLiteral("In history"));
        QCOMPARE(status(15), QStringLiteral("In folder"));
        QTRY_VERIFY(m_w->Progress->Bar()->format().contains(QStringLiteral("1 waiting")));
        saveScreenshot(QStringLiteral("search-statuses.png"));
    }

    // The Search list's menu: download, cancel, retry, the part page in the browser, the link
    // copied.
    void searchListMenu()
    {
        m_site->Downloads->Add(QStringLiteral("Q0"), {.PdfFile = R::NeverAnswer()});
        start(parts(2));
        search();
        UrlCatcher opened({QStringLiteral("http")});
        QVERIFY(ChooseFromMenu(m_w->ListSearch, 1, "SearchListMenu", "ActOpenPage"));
        QCOMPARE(opened.Urls, QList<QUrl>{QUrl(link(QStringLiteral("Q1")))});
        QVERIFY(ChooseFromMenu(m_w->ListSearch, 1, "SearchListMenu", "ActCopyLink"));
        QCOMPARE(QGuiApplication::clipboard()->text(), link(QStringLiteral("Q1")));
        // The list's own entries are in the same menu.
        QVERIFY(!m_w->ListSearch->actions().isEmpty());
        QVERIFY(m_w->Queue().MenuFor(model().index(1, 0))->actions().contains(m_w->ListSearch->actions().first()));
        // Nothing to cancel or retry on a row never started.
        QVERIFY(!ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActCancel"));
        QVERIFY(!ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActRetry"));
        QVERIFY(ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActDownLoad"));
        QTRY_COMPARE(status(0), QStringLiteral("Running"));
        QVERIFY(ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActCancel"));
        QCOMPARE(status(0), QStringLiteral("Cancelled"));
        m_site->Downloads->Add(QStringLiteral("Q0"), {});
        // Retry with both rows selected starts the cancelled one only.
        SelectRows(m_w->ListSearch, {0, 1});
        QVERIFY(ChooseFromMenu(m_w->ListSearch, 0, "SearchListMenu", "ActRetry"));
        QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("Saved: Q0.pdf"), 10000);
        QCOMPARE(status(1), QString());
    }

    // The DownLoad list's menu: open, the folder with the file selected (the file manager's
    // interface on the bus), the path copied, and the file moved to the trash.
    void downLoadListMenu()
    {
        start(parts(1));
        search();
        DoubleClickRow(m_w->ListSearch, 0);
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListDownLoad), 1, 10000);
        const QString path = saved(QStringLiteral("Q0.pdf"));
        UrlCatcher opened({QStringLiteral("file")});
        QVERIFY(ChooseFromMenu(m_w->ListDownLoad, 0, "DownLoadListMenu", "ActOpen"));
        QCOMPARE(opened.Opened, QStringList{path});
        QCOMPARE(TopRow(m_w->ListDownLoad, 0)->text(0), QString()); // read now

        QVERIFY(ChooseFromMenu(m_w->ListDownLoad, 0, "DownLoadListMenu", "ActOpenFolder"));
        QTRY_COMPARE(m_fileManager.Calls.size(), 1);
        QCOMPARE(m_fileManager.Calls[0].Uris, QStringList{QUrl::fromLocalFile(path).toString()});

        QVERIFY(ChooseFromMenu(m_w->ListDownLoad, 0, "DownLoadListMenu", "ActCopyPath"));
        QCOMPARE(QGuiApplication::clipboard()->text(), path);

        QVERIFY(ChooseFromMenu(m_w->ListDownLoad, 0, "DownLoadListMenu", "ActTrash"));
        QTRY_COMPARE(RowCount(m_w->ListDownLoad), 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!trashed(QStringLiteral("Q0.pdf")).isEmpty());
    }

    // Ticking a row to delete it with "Yes" puts the file in the trash too.
    void tickedRowGoesToTheTrash()
    {
        start(parts(1));
        search();
        DoubleClickRow(m_w->ListSearch, 0);
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListDownLoad), 1, 10000);
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes);
        ClickCheck(m_w->ListDownLoad, 0);
        QTRY_COMPARE(RowCount(m_w->ListDownLoad), 0);
        QVERIFY(!QFile::exists(saved(QStringLiteral("Q0.pdf"))));
        QVERIFY(!trashed(QStringLiteral("Q0.pdf")).isEmpty());
    }

    // The History list's menu: open, the containing folder, the link copied, download again
    // (a second copy, no question), forget (the row and its record go, the file stays).
    void historyListMenu()
    {
        start(parts(1));
        search();
        DoubleClickRow(m_w->ListSearch, 0);
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListHistory), 1, 10000);
        const QString path = saved(QStringLiteral("Q0.pdf"));
        UrlCatcher opened({QStringLiteral("file")});
        QVERIFY(ChooseFromMenu(m_w->ListHistory, 0, "HistoryListMenu", "ActOpen"));
        QCOMPARE(opened.Opened, QStringList{path});
        QVERIFY(ChooseFromMenu(m_w->ListHistory, 0, "HistoryListMenu", "ActOpenFolder"));
        QTRY_COMPARE(m_fileManager.Calls.size(), 1);
        QCOMPARE(m_fileManager.Calls[0].Uris, QStringList{QUrl::fromLocalFile(path).toString()});
        QVERIFY(ChooseFromMenu(m_w->ListHistory, 0, "HistoryListMenu", "ActCopyLink"));
        QCOMPARE(QGuiApplication::clipboard()->text(), link(QStringLiteral("Q0")));

        BoxAnswerer boxes;
        QVERIFY(ChooseFromMenu(m_w->ListHistory, 0, "HistoryListMenu", "ActDownloadAgain"));
        QTRY_COMPARE_WITH_TIMEOUT(RowCount(m_w->ListHistory), 2, 10000);
        QVERIFY(boxes.SeenBoxes().isEmpty());
        QVERIFY(QFile::exists(saved(QStringLiteral("Q0(1).pdf"))));
        QCOMPARE(status(0), QStringLiteral("Saved: Q0(1).pdf")); // the listed row shows it too

        QVERIFY(ChooseFromMenu(m_w->ListHistory, 0, "HistoryListMenu", "ActForget"));
        QTRY_COMPARE(RowCount(m_w->ListHistory), 1);
        QFile log(DataPaths::HistoryFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray records = log.readAll();
        QCOMPARE(records.count('\n'), 1);
        QVERIFY(records.contains("Q0(1).pdf"));
        QVERIFY(QFile::exists(path));
    }

    // Escape in the part box ends a search whose page is slow to come: the list stays empty, the
    // search finishes as usual and another can start.
    void escapeCancelsASearch()
    {
        start(parts(2));
        m_site->Search->SetMode(SearchRoutes::Mode::Slow);
        m_site->Search->SetSlowMs(20000);
        m_w->FEditPart->setText(QStringLiteral("ANY"));
        QTimer::singleShot(200, m_w->FEditPart, [this] { QTest::keyClick(m_w->FEditPart, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(m_w->FEditPart, Qt::Key_Return);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(m_w->PButtonSearch->isEnabled());
        QCOMPARE(RowCount(m_w->ListSearch), 0);
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Result: 0"));
        m_site->Search->SetMode(SearchRoutes::Mode::Normal);
        search();
        QCOMPARE(RowCount(m_w->ListSearch), 2);
    }

    // Escape while the rows are being listed: the rows so far stay, no more come, and the
    // result line counts them.
    void escapeWhileRowsAreListed()
    {
        start(SearchRoutes::ManyParts(3000));
        m_w->FEditPart->setText(QStringLiteral("ANY"));
        QTimer watch;
        watch.callOnTimeout([&] {
            if (RowCount(m_w->ListSearch) >= 20) {
                watch.stop();
                QTest::keyClick(m_w->FEditPart, Qt::Key_Escape);
            }
        });
        watch.start(0);
        QTest::keyClick(m_w->FEditPart, Qt::Key_Return);
        QVERIFY(m_w->PButtonSearch->isEnabled());
        const int listed = RowCount(m_w->ListSearch);
        QVERIFY2(listed >= 20 && listed < 3000, qPrintable(QString::number(listed)));
        QCOMPARE(LastReportEntry(m_w->ListReport), QStringLiteral(" Result: ") + QString::number(listed));
    }

    // Closing with downloads running or waiting asks first, No the default; the close command
    // and a termination (CloseNow) end at once.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("asked");
        QTest::newRow("close box, No keeps it open") << "no" << true;
        QTest::newRow("close box, Yes closes") << "yes" << true;
        QTest::newRow("close command") << "command" << false;
        QTest::newRow("termination") << "terminate" << false;
    }
    void closeQuestion()
    {
        QFETCH(QString, way);
        QFETCH(bool, asked);
        for (const auto &p : parts(12))
            m_site->Downloads->Add(p.PartNo, {.PdfFile = R::NeverAnswer()});
        start(parts(12));
        search();
        m_w->ListSearch->setFocus();
        QTest::keyClick(m_w->ListSearch, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_w->ListSearch, Qt::Key_Return);
        QTRY_COMPARE(countOf(Kind::Running), 10);

        BoxAnswerer boxes;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        if (way == "no" || way == "yes") {
            boxes.Answer(way == "no" ? QMessageBox::No : QMessageBox::Yes, [&] {
                if (QMessageBox *box = OpenMessageBox())
                    defaultButton = box->standardButton(box->defaultButton());
            });
            QCOMPARE(m_w->close(), way == "yes");
        } else if (way == "command") {
            // A client of its own thread, as another program is.
            const QString name = CloseServer::DefaultName();
            const QByteArray command = AppConfig::Current().CloseCommand.toUtf8();
            std::unique_ptr<QThread> client(QThread::create([name, command] {
                QLocalSocket socket;
                socket.connectToServer(name);
                if (!socket.waitForConnected(5000))
                    return;
                socket.write(command + '\n');
                socket.waitForBytesWritten(5000);
                while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {}
                socket.disconnectFromServer();
            }));
            client->start();
            QTRY_VERIFY_WITH_TIMEOUT(m_w->Ended(), 10000);
            client->wait();
        } else {
            m_w->CloseNow();
            QVERIFY(!m_w->isVisible());
        }
        QCOMPARE(boxes.SeenBoxes().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes.SeenBoxes()[0].text,
                     QStringLiteral("还有 12 个下载正在进行或等待，关闭将停止它们。仍要关闭吗？"));
            QCOMPARE(boxes.SeenBoxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(defaultButton, QMessageBox::No);
        }
        if (way == "command")
            QVERIFY(m_w->Ended()); // the test's terminator stands in for the program's end
        else
            QCOMPARE(m_w->isVisible(), way == "no");
        QCOMPARE(m_w->Pool().ActiveCount(), 10); // the window ends them when it goes
    }
};

QTEST_MAIN(tst_DownloadQueue)
#include "tst_downloadqueue.moc"
