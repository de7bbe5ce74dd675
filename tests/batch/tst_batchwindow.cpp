// A parts list in the real window against the local site: a dropped file, a pasted list and the
// Search list's context-menu entry, with one duplicate, one not found, one nearest, one HTTP
// failure and one already in the history; the question, the rows, the Report, the summary and
// the CSV it saves.
#include "../history/windowfixture.h"
#include "batchsite.h"
#include "kicadprojects.h"
#include "batchquestionanswer.h"
#include "modalhelper.h"
#include "summaryhandler.h"
#include "reportentries.h"

#include "batch/ui/batchcontroller.h"
#include "batch/ui/batchsummarydialog.h"
#include "history/historyfile.h"
#include "library/libraryfolders.h"
#include "library/libraryindex.h"
#include "library/ui/librarycontroller.h"
#include "search/searchresultsmodel.h"
#include "search/ui/searchcontroller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

class TestBatchWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_window.reset(); }
    void droppedFile();
    void pastedList();
    void contextMenuEntry();
    void sharedWithFetch();
    void copiedFromAnotherFolder();
    void projectFolderJoinsTheLibrary();

private:
    // Runs until the batch's summary has been seen and closed.
    void runToSummary(const std::function<void()> &start, SummarySeen *summary, const QString &csv = {});
    void checkOutcomes(const QString &source);

    std::unique_ptr<QTemporaryDir> m_dir; // a fresh data folder for each test
    QString data(const QString &name) const { return m_dir->filePath(name); }
    QString m_save;
    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<frmMain> m_window;
    QString m_lastQuestion;
    QStringList m_notices;
};

void TestBatchWindow::init()
{
    m_window.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_save = data(QStringLiteral("Datasheets"));
    QVERIFY(QDir().mkpath(m_save));
    QVERIFY(PrepareDataFolder(m_dir->path(), false, m_save));
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    m_site->Fail(QStringLiteral("VLD2003"), 502);
    QVERIFY(WriteBytes(DataPaths::HistoryFile(), m_site->HistoryLineFor(QStringLiteral("VLT0555"), m_save)));
    m_window = StartWindow();
    m_notices.clear();
    m_window->Batch().SetNotifier([this](const QString &title, const QString &text) {
        m_notices << title + QLatin1Char('|') + text;
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Remembers whether a control was ever disabled: a short batch can start and end between two polls.
class DisabledSeen : public QObject {
public:
    explicit DisabledSeen(QWidget *control) : m_control(control) { control->installEventFilter(this); }
    ~DisabledSeen() override { m_control->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control && event->type() == QEvent::EnabledChange && !m_control->isEnabled())
            seen = true;
        return false;
    }

private:
    QWidget *m_control;
};

void TestBatchWindow::runToSummary(const std::function<void()> &start, SummarySeen *summary, const QString &csv)
{
    QuestionSeen question;
    AnswerBatchQuestion(&question);
    HandleSummary(summary, csv);
    DisabledSeen searchDisabled(m_window->PButtonSearch);
    start();
    QTRY_VERIFY(question.seen);
    QTRY_VERIFY_WITH_TIMEOUT(searchDisabled.seen, 5000); // no search mid-batch
    QTRY_VERIFY_WITH_TIMEOUT(summary->seen, 30000);
    QTRY_VERIFY(m_window->PButtonSearch->isEnabled());
    m_lastQuestion = question.text;
}

void TestBatchWindow::checkOutcomes(const QString &source)
{
    QCOMPARE(m_lastQuestion, QStringLiteral("在 %1 里找到 5 个型号，下载它们的数据手册吗？").arg(source));
    const SearchResultsModel &rows = m_window->Search().Model();
    QCOMPARE(rows.rowCount(), 5);
    QHash<QString, QString> state;
    for (int i = 0; i < rows.rowCount(); ++i)
        state.insert(rows.RowAt(i).PartNo, rows.RowAt(i).Description);
    QCOMPARE(state.value(QStringLiteral("VLM3021")), QStringLiteral("saved: VLM3021, VLM3021.pdf"));
    QCOMPARE(state.value(QStringLiteral("VLR1117")), QStringLiteral("saved: VLR1117-3.3 (nearest), VLR1117-3.3.pdf"));
    QCOMPARE(state.value(QStringLiteral("ZZZ999")), QStringLiteral("not found: no results"));
    QCOMPARE(state.value(QStringLiteral("VLD2003")), QStringLiteral("failed: search: HTTP 502"));
    QCOMPARE(state.value(QStringLiteral("VLT0555")), QStringLiteral("already have: VLT0555, in the history"));

    // The window's own completion handling reported, listed and recorded the two saved files.
    const QStringList report = ReportEntries(m_window->ListReport);
    QCOMPARE(report.filter(QStringLiteral(" Start: ")).size(), 2);
    QCOMPARE(report.filter(QStringLiteral(" Save As: ")).size(), 2);
    QVERIFY(report.last().startsWith(QStringLiteral(" Result: 3 of 5 part names: 2 saved (1 nearest), 1 already there")));
    QCOMPARE(m_notices, QStringList{QStringLiteral("零件清单 %1 已完成|").arg(source) + report.last().mid(9)});
    const auto read = ReadHistoryFile(DataPaths::HistoryFile());
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(QDir(m_save).entryList(QDir::Files | QDir::Hidden), (QStringList{"VLM3021.pdf", "VLR1117-3.3.pdf"}));
    QTRY_COMPARE(RowCount(m_window->ListHistory), 3);
    QTRY_COMPARE(RowCount(m_window->ListDownLoad), 2);
}

void TestBatchWindow::droppedFile()
{
    const QString list = data(QStringLiteral("bom.csv"));
    QVERIFY(WriteBytes(list, "Ref,MPN\r\nU1,VLM3021\r\nU2,vlm3021\r\nU3,VLR1117\r\nU4,ZZZ999\r\nU5,VLD2003\r\nU6,VLT0555\r\n"));
    const QString csv = data(QStringLiteral("summary.csv"));
    SummarySeen summary;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(list)});
    runToSummary([&] {
        QVERIFY(DropOn(m_window.get(), m_window->TControlShow->geometry().center(), &mime));
    }, &summary, csv);
    checkOutcomes(QStringLiteral("bom.csv"));
    QCOMPARE(summary.rows.size(), 5);
    QCOMPARE(summary.rows.at(1), (QStringList{"VLR1117", "VLR1117-3.3 (nearest)", "saved", QDir(m_save).filePath("VLR1117-3.3.pdf")}));
    const QByteArray saved = ReadBytes(csv);
    QVERIFY(saved.startsWith("\xEF\xBB\xBFName,Match,State,File or reason\r\n"));
    QVERIFY(saved.contains("\r\nZZZ999,,not found,no results\r\n"));
    QCOMPARE(saved.count("\r\n"), 6);
}

void TestBatchWindow::pastedList()
{
    SummarySeen summary;
    runToSummary([&] {
        QApplication::clipboard()->setText(QStringLiteral("VLM3021\r\nvlm3021\r\nVLR1117\r\nZZZ999\r\nVLD2003\r\nVLT0555\r\n"));
        m_window->FEditPart->setFocus();
        QTest::keyClick(m_window->FEditPart, Qt::Key_V, Qt::ControlModifier);
    }, &summary);
    checkOutcomes(QStringLiteral("粘贴的文字"));
    QVERIFY(m_window->FEditPart->text().isEmpty());
}

void TestBatchWindow::contextMenuEntry()
{
    const QString list = data(QStringLiteral("parts.txt"));
    QVERIFY(WriteBytes(list, "VLM3021\nvlm3021\nVLR1117\nZZZ999\nVLD2003\nVLT0555\n"));
    QAction *entry = m_window->ListSearch->findChild<QAction *>(QStringLiteral("ActionFetchPartsList"));
    if (!entry)
        for (QAction *a : m_window->ListSearch->actions())
            if (a->objectName() == QLatin1String("ActionFetchPartsList"))
                entry = a;
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Fetch a parts list..."));
    m_window->Batch().SetListFileChooser([list] { return list; });
    SummarySeen summary;
    runToSummary([&] { entry->trigger(); }, &summary);
    checkOutcomes(QStringLiteral("parts.txt"));
}

// A batch in the window and `vellumar fetch` on the same data folder at the same time: every
// record of both in History.log, each whole.
void TestBatchWindow::sharedWithFetch()
{
    QVERIFY(WriteBytes(data(QStringLiteral("Config.ini")), m_site->ConfigIni()));
    QProcess fetch;
    fetch.start(QStringLiteral(VELLUMAR_PROGRAM), {QStringLiteral("fetch"), QStringLiteral("--data-dir"), m_dir->path(),
                                               QStringLiteral("VLM3021A"), QStringLiteral("VLR1117-3.3"),
                                               QStringLiteral("VLR1117-5.0")});
    QSignalSpy fetched(&fetch, &QProcess::finished);
    SummarySeen summary;
    runToSummary([&] {
        QApplication::clipboard()->setText(QStringLiteral("VLM3021\nVLM3024\nVLC4051\nVLK2401\n"));
        m_window->FEditPart->setFocus();
        QTest::keyClick(m_window->FEditPart, Qt::Key_V, Qt::ControlModifier);
    }, &summary);
    QVERIFY(fetched.count() == 1 || fetched.wait(30000));
    QCOMPARE(fetch.exitCode(), 0);
    QCOMPARE(summary.rows.size(), 4);
    for (const QStringList &row : summary.rows)
        QCOMPARE(row.at(2), QStringLiteral("saved"));

    const auto read = ReadHistoryFile(DataPaths::HistoryFile());
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    QCOMPARE(records.size(), size_t(8));
    QCOMPARE(ReadBytes(DataPaths::HistoryFile()).count("\r\n"), 8);
    QCOMPARE(QDir(m_save).entryList({QStringLiteral("*.pdf")}).size(), 7);
}

// A datasheet the history holds in another project's folder is copied into this one, recorded
// and listed like a download.
void TestBatchWindow::copiedFromAnotherFolder()
{
    m_window.reset();
    const QString other = data(QStringLiteral("other project"));
    QVERIFY(QDir().mkpath(other));
    const QByteArray pdf = "%PDF-1.4 kept elsewhere\n%%EOF\n";
    QVERIFY(WriteBytes(other + QStringLiteral("/VLC4051.pdf"), pdf));
    QVERIFY(WriteBytes(DataPaths::HistoryFile(), m_site->HistoryLineFor(QStringLiteral("VLC4051"), other)));
    m_window = StartWindow();
    m_window->Batch().SetNotifier([](const QString &, const QString &) {});
    m_window->show();
    QTRY_COMPARE(RowCount(m_window->ListHistory), 1);
    SummarySeen summary;
    runToSummary([&] {
        QApplication::clipboard()->setText(QStringLiteral("VLC4051\nVLM3021\n"));
        m_window->FEditPart->setFocus();
        QTest::keyClick(m_window->FEditPart, Qt::Key_V, Qt::ControlModifier);
    }, &summary);
    QCOMPARE(summary.rows.first(), (QStringList{"VLC4051", "VLC4051", "copied",
                                                QDir(m_save).filePath("VLC4051.pdf") + " (copied from " + other + "/VLC4051.pdf)"}));
    QCOMPARE(ReadBytes(QDir(m_save).filePath(QStringLiteral("VLC4051.pdf"))), pdf);
    QVERIFY(QFile::exists(other + QStringLiteral("/VLC4051.pdf")));
    const auto read = ReadHistoryFile(DataPaths::HistoryFile());
    QVERIFY2(read, qPrintable(read.reason()));
    QCOMPARE(read->size(), size_t(3)); // the old record, the copy's and the download's
    QTRY_COMPARE(RowCount(m_window->ListHistory), 3);
    const QStringList report = ReportEntries(m_window->ListReport);
    QCOMPARE(report.filter(QStringLiteral(" Save As: VLC4051.pdf")).size(), 1);
    QVERIFY(report.last().contains(QStringLiteral("1 copied from another folder")));
}

// A KiCad project dropped on the window saves into its own datasheets folder, which the
// library holds from then on: listed on the Library page and kept for the next start.
void TestBatchWindow::projectFolderJoinsTheLibrary()
{
    m_window.reset();
    m_window = StartWindow(QStringLiteral(VELLUMAR_PROGRAM));
    m_window->Batch().SetNotifier([](const QString &, const QString &) {});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    KicadProjects::Serve(*m_site);
    const QString project = data(QStringLiteral("amp"));
    QVERIFY(KicadProjects::Copy(QStringLiteral("v8"), project, *m_site));
    SummarySeen summary;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(project + QStringLiteral("/amp.kicad_pro"))});
    runToSummary([&] { QVERIFY(DropOn(m_window.get(), m_window->TControlShow->geometry().center(), &mime)); }, &summary);
    const QString folder = QDir(project + QStringLiteral("/datasheets")).absolutePath();
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/TL072CDR.pdf")));

    QCOMPARE(LibraryFolders::Read(LibraryDatabaseFile()), QStringList{folder});
    QTRY_COMPARE(m_window->Library().Folders(), (QStringList{m_save, folder}));
    const auto *list = m_window->findChild<QListView *>(QStringLiteral("ListLibraryFolders"));
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(1, 0).data().toString(), folder);
    // Its files were indexed as they landed.
    const auto indexed = [&folder] {
        LibraryIndex index(LibraryDatabaseFile());
        const auto files = index.OpenExisting() ? index.Files() : Outcome<QHash<QString, LibraryFile>>::Fail({});
        return files && files->contains(folder + QStringLiteral("/TL072CDR.pdf"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(indexed(), 30000);
    m_window.reset(); // before the library is turned off again
}

QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
