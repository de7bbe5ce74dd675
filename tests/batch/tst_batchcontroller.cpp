// The window side of a parts list on a small host (part box, search list), against the local
// site: a dropped file and a pasted list with one duplicate, one not found, one nearest, one
// HTTP failure and one already in the history; the question, the rows, the summary and its CSV.
#include "filebytes.h"
#include "batchsite.h"
#include "batchquestionanswer.h"
#include "modalhelper.h"
#include "summaryhandler.h"
#include "windowclicks.h"

#include "batch/ui/batchcontroller.h"
#include "batch/ui/batchsummarydialog.h"
#include "download/downloadpool.h"
#include "download/ui/completionhandler.h"
#include "history/ui/downloadedfilescontroller.h"
#include "history/ui/historycontroller.h"
#include "search/searchresultsmodel.h"
#include "services/datapaths.h"
#include "services/ui/windowparts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The window's own completion handling beside the small host, as the window wires it: each saved
// file is reported, listed and recorded there; report lines go to `report`.
class WindowRecords : public ActivityReport, public PageSelector {
public:
    WindowRecords(DownloadPool &pool, QStringList &report) : m_report(report)
    {
        History = std::make_unique<HistoryController>(&m_historyList);
        m_files = std::make_unique<DownloadedFilesController>(&m_filesList, &m_folderBox, &m_folderButton, &m_scanBox,
                                                              &m_host);
        m_completion = std::make_unique<CompletionHandler>(pool, &m_openBox, *m_files, *History, *this, *this);
    }
    void AddReport(const QString &label, const QString &text) override { m_report << label + text; }
    void SelectPage(int) override {}

private:
    QStringList &m_report;
    QWidget m_host;
    QTreeView m_historyList, m_filesList;
    QLineEdit m_folderBox;
    QPushButton m_folderButton;
    QCheckBox m_scanBox, m_openBox;

public:
    std::unique_ptr<HistoryController> History;

private:
    std::unique_ptr<DownloadedFilesController> m_files;
    std::unique_ptr<CompletionHandler> m_completion;
};
} // namespace

class TestBatchController : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void droppedFile();
    void pastedList();
    void answeredNo();
    void readOffTheWindowThread();
    void contextMenuEntry();
    void questionShowsWhatWasRead();
    void valuesTickedInTheQuestion();
    void hostileDrops_data();
    void hostileDrops();
    void searchTakesTheListMidway();

private:
    void prepareOutcomes();
    void checkOutcomeRows();
    QString data(const QString &name) const { return m_data->filePath(name); }

    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_save;
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_part = nullptr;
    QTreeView *m_list = nullptr;
    SearchResultsModel *m_model = nullptr;
    std::unique_ptr<DownloadPool> m_pool;
    std::unique_ptr<WindowRecords> m_records;
    std::unique_ptr<BatchController> m_controller;
    QStringList m_report;
    QStringList m_notices;
};

void TestBatchController::init()
{
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    m_data = std::make_unique<QTemporaryDir>();
    DataPaths::Init(m_data->path());
    m_save = data(QStringLiteral("Datasheets"));
    QVERIFY(QDir().mkpath(m_save));
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_part = new QLineEdit;
    m_list = new QTreeView;
    m_model = new SearchResultsModel(m_list);
    m_list->setModel(m_model);
    layout->addWidget(m_part);
    layout->addWidget(m_list);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_pool = std::make_unique<DownloadPool>();
    m_records = std::make_unique<WindowRecords>(*m_pool, m_report);
    BatchController::Hooks hooks;
    hooks.SaveFolder = [this] { return m_save; };
    hooks.Report = [this](const QString &label, const QString &text) { m_report << label + text; };
    hooks.Notify = [this](const QString &title, const QString &text) { m_notices << title + QLatin1Char('|') + text; };
    hooks.AfterRecorded = [this](std::function<void()> then) { m_records->History->AfterAppends(std::move(then)); };
    m_controller = std::make_unique<BatchController>(m_pool.get(), m_model, m_list, m_window.get(), hooks);
    m_controller->Install(m_part);
    m_report.clear();
    m_notices.clear();
}

void TestBatchController::cleanup()
{
    m_controller.reset();
    m_records.reset();
    m_pool.reset();
    m_window.reset();
}

void TestBatchController::prepareOutcomes()
{
    m_site->Fail(QStringLiteral("VLD2003"), 502);
    QVERIFY(writeFile(DataPaths::HistoryFile(), m_site->HistoryLineFor(QStringLiteral("VLT0555"), m_save)));
}

// VLM3021 (its duplicate collapsed), VLR1117 nearest, ZZZ999 not found, VLD2003 failed,
// VLT0555 already in the history.
void TestBatchController::checkOutcomeRows()
{
    QCOMPARE(m_model->rowCount(), 5);
    QHash<QString, QString> state;
    for (int i = 0; i < m_model->rowCount(); ++i)
        state.insert(m_model->RowAt(i).PartNo, m_model->RowAt(i).Description);
    QCOMPARE(m_model->RowAt(0).No, QStringLiteral("1"));
    QCOMPARE(m_model->RowAt(0).Url, m_site->PageUrl(QStringLiteral("VLM3021")));
    QCOMPARE(state.value(QStringLiteral("VLM3021")), QStringLiteral("saved: VLM3021, VLM3021.pdf"));
    QCOMPARE(state.value(QStringLiteral("VLR1117")), QStringLiteral("saved: VLR1117-3.3 (nearest), VLR1117-3.3.pdf"));
    QCOMPARE(state.value(QStringLiteral("ZZZ999")), QStringLiteral("not found: no results"));
    QCOMPARE(state.value(QStringLiteral("VLD2003")), QStringLiteral("failed: search: HTTP 502"));
    QCOMPARE(state.value(QStringLiteral("VLT0555")), QStringLiteral("already have: VLT0555, in the history"));
    // Two records added to the one that was there.
    const auto read = ReadHistoryFile(DataPaths::HistoryFile());
    QVERIFY2(read, qPrintable(read.reason()));
    const std::vector<HistoryRecord> &records = *read;
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(m_report.filter(QStringLiteral(" Save As: ")).size(), 2);
    QCOMPARE(m_report.filter(QStringLiteral(" Start: ")).size(), 2);
    QVERIFY(m_report.last().startsWith(QStringLiteral(" Result: 3 of 5 part names: 2 saved (1 nearest), 1 already there")));
    QCOMPARE(m_notices.size(), 1);
}

void TestBatchController::droppedFile()
{
    prepareOutcomes();
    const QString list = data(QStringLiteral("bom.csv"));
    QVERIFY(writeFile(list, "Ref,MPN\r\nU1,VLM3021\r\nU2,vlm3021\r\nU3,VLR1117\r\nU4,ZZZ999\r\nU5,VLD2003\r\nU6,VLT0555\r\n"));
    QuestionSeen question;
    AnswerBatchQuestion(&question);
    SummarySeen summary;
    const QString csv = data(QStringLiteral("summary.csv"));
    HandleSummary(&summary, csv);
    QSignalSpy finished(m_controller.get(), &BatchController::BatchFinished);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(list)});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));

    QVERIFY(finished.wait(30000));
    QCOMPARE(question.text, QStringLiteral("在 bom.csv 里找到 5 个型号，下载它们的数据手册吗？"));
    checkOutcomeRows();
    QVERIFY(summary.seen);
    QCOMPARE(summary.rows.size(), 5);
    QCOMPARE(summary.rows.at(1), (QStringList{"VLR1117", "VLR1117-3.3 (nearest)", "saved", QDir(m_save).filePath("VLR1117-3.3.pdf")}));
    const QByteArray saved = FileBytes(csv);
    QVERIFY(saved.startsWith("\xEF\xBB\xBFName,Match,State,File or reason\r\n"));
    QVERIFY(saved.contains("\r\nVLD2003,,failed,search: HTTP 502\r\n"));
    QCOMPARE(saved.count("\r\n"), 6);
}

void TestBatchController::pastedList()
{
    prepareOutcomes();
    QuestionSeen question;
    AnswerBatchQuestion(&question);
    SummarySeen summary;
    HandleSummary(&summary, {});
    QSignalSpy finished(m_controller.get(), &BatchController::BatchFinished);
    QApplication::clipboard()->setText(QStringLiteral("VLM3021\r\nvlm3021\r\nVLR1117\r\nZZZ999\r\nVLD2003\r\nVLT0555\r\n"));
    m_part->setFocus();
    QTest::keyClick(m_part, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(finished.wait(30000));
    QCOMPARE(question.text, QStringLiteral("在 粘贴的文字 里找到 5 个型号，下载它们的数据手册吗？"));
    QVERIFY(m_part->text().isEmpty()); // the list went to the batch, not into the box
    checkOutcomeRows();
    QVERIFY(summary.seen);

    // One line pastes into the part box as always.
    QApplication::clipboard()->setText(QStringLiteral("LM317"));
    QTest::keyClick(m_part, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_part->text(), QStringLiteral("LM317"));
}

void TestBatchController::answeredNo()
{
    m_model->AppendRow({1, QStringLiteral("LM317"), QStringLiteral("Regulator"), QStringLiteral("http://x/1.htm")});
    QuestionSeen question;
    AnswerBatchQuestion(&question, {false});
    QApplication::clipboard()->setText(QStringLiteral("VLM3021\nVLC4051\nR1\n"));
    m_part->setFocus();
    QTest::keyClick(m_part, Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(question.seen);
    QCOMPARE(question.text, QStringLiteral("在 粘贴的文字 里找到 2 个型号，下载它们的数据手册吗？"));
    QCOMPARE(question.names, (QStringList{"VLM3021", "VLC4051"}));
    QCOMPARE(question.skipped, QStringLiteral("跳过：1 个不足三个字符。"));
    QVERIFY(!m_controller->IsRunning());
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);
}

// A dropped list is read on a pool thread: the offer returns at once, a second list (dropped or
// pasted) meanwhile is refused, and the first one's question comes once it is read.
void TestBatchController::readOffTheWindowThread()
{
    QByteArray rows = "Ref,MPN\n";
    for (int i = 0; i < 5000; ++i)
        rows += "U" + QByteArray::number(i) + ",VLP" + QByteArray::number(10000 + i) + "\n";
    const QString list = data(QStringLiteral("big.csv"));
    QVERIFY(writeFile(list, rows));
    QVERIFY(writeFile(data(QStringLiteral("other.txt")), "VLM3021\n"));
    QuestionSeen question;
    AnswerBatchQuestion(&question, {false});
    QVERIFY(m_controller->OfferFile(list));
    QVERIFY(m_controller->IsReading());
    QVERIFY(!m_controller->OfferFile(data(QStringLiteral("other.txt"))));
    QVERIFY(!m_controller->OfferText(QStringLiteral("VLM3021\nVLC4051")));
    QTRY_VERIFY(question.seen);
    QCOMPARE(question.text, QStringLiteral("在 big.csv 里找到 5000 个型号，下载它们的数据手册吗？"));
    QVERIFY(!m_controller->IsReading());
    QVERIFY(!m_controller->IsRunning());
}

void TestBatchController::contextMenuEntry()
{
    QCOMPARE(m_list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(m_list->actions().size(), 1);
    QAction *entry = m_list->actions().first();
    QCOMPARE(entry->text(), QStringLiteral("Fetch a parts list..."));

    // A file without a part column: its message, nothing started.
    const QString list = data(QStringLiteral("parts.csv"));
    QVERIFY(writeFile(list, "Ref,Qty\nU1,1\n"));
    BatchController::Hooks hooks;
    hooks.SaveFolder = [this] { return m_save; };
    hooks.ChooseListFile = [list] { return list; };
    m_controller = std::make_unique<BatchController>(m_pool.get(), m_model, m_list, m_window.get(), hooks);
    ModalAnswer notice;
    AnswerNextBox(&notice, QMessageBox::Ok);
    m_controller->FetchListAction()->trigger();
    QTRY_VERIFY(notice.seen); // read on a pool thread, told once read
    QVERIFY(notice.text.contains(list + QStringLiteral(": no part column. The headers found are: \"Ref\", \"Qty\"")));
    QVERIFY(!m_controller->IsRunning());
}

// The question says what was read: the line, the first ten names, what is skipped; "Show all..."
// lists everything, ticking "values" reads the list again with them.
void TestBatchController::questionShowsWhatWasRead()
{
    QByteArray sch = "(kicad_sch (version 20231120) (generator \"eeschema\")\n";
    auto symbol = [&sch](const QString &ref, const QString &value, const QString &mpn, bool dnp) {
        sch += QStringLiteral("  (symbol (lib_id \"x:y\") (in_bom yes) (on_board yes) (dnp %1)\n"
                              "    (property \"Reference\" \"%2\" (at 0 0 0)) (property \"Value\" \"%3\" (at 0 0 0))%4)\n")
                   .arg(dnp ? "yes" : "no", ref, value,
                        mpn.isEmpty() ? QString() : QStringLiteral(" (property \"MPN\" \"%1\" (at 0 0 0))").arg(mpn))
                   .toUtf8();
    };
    QStringList parts;
    for (int i = 1; i <= 12; ++i) {
        parts << QStringLiteral("VLX%1").arg(100 + i);
        symbol(QStringLiteral("U%1").arg(i), QStringLiteral("x"), parts.last(), false);
    }
    symbol(QStringLiteral("R1"), QStringLiteral("10k"), {}, false);
    symbol(QStringLiteral("C1"), QStringLiteral("100nF"), {}, false);
    symbol(QStringLiteral("U13"), QStringLiteral("x"), QStringLiteral("VLX999"), true);
    const QString list = data(QStringLiteral("board.kicad_sch"));
    QVERIFY(writeFile(list, sch + ")\n"));

    QuestionSeen question;
    AnswerBatchQuestion(&question, {false, true, false});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(list)});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));
    QTRY_VERIFY(question.seen);
    QCOMPARE(question.text, QStringLiteral("在 board.kicad_sch 里找到 12 个型号，下载它们的数据手册吗？"));
    QCOMPARE(question.summary, QStringLiteral("board.kicad_sch: KiCad schematic, part numbers from field \"MPN\", 12 names; "
                                              "1 not fitted, 2 values skipped"));
    QCOMPARE(question.names, parts.mid(0, 10) + QStringList{"……还有 2 个"});
    QCOMPARE(question.skipped, QStringLiteral("跳过：1 个未装配，2 个只有数值。"));
    const QStringList all = parts + QStringList{"10k（跳过：a value, not a part number）", "100nF（跳过：a value, not a part number）",
                                                "VLX999（跳过：not fitted）"};
    QCOMPARE(question.all, all);
    QVERIFY(!m_controller->IsRunning());

    QuestionSeen again;
    AnswerBatchQuestion(&again, {false, false, true});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));
    QTRY_VERIFY(again.seen);
    QCOMPARE(again.valued.mid(10), QStringList{"……还有 4 个"}); // 12 part numbers and two values
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);
}

// A table of values alone: the question says why there are no names, until "values" is ticked.
void TestBatchController::valuesTickedInTheQuestion()
{
    const QString list = data(QStringLiteral("values.csv"));
    QVERIFY(writeFile(list, "Ref,Value\nU1,VLM3021\n"));
    QuestionSeen question;
    AnswerBatchQuestion(&question, {true, false, true});
    SummarySeen summary;
    HandleSummary(&summary, {});
    QSignalSpy finished(m_controller.get(), &BatchController::BatchFinished);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(list)});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));
    QVERIFY(finished.wait(30000));
    QVERIFY2(question.summary.startsWith(list + QStringLiteral(": no part column")), qPrintable(question.summary));
    QVERIFY(question.names.isEmpty());
    QCOMPARE(question.valued, QStringList{"VLM3021"});
    QVERIFY(question.yesEnabled);
    QVERIFY(QFile::exists(QDir(m_save).filePath(QStringLiteral("VLM3021.pdf"))));
}

void TestBatchController::hostileDrops_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "fifo": a named pipe
    QTest::addColumn<QString>("message");
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe, not waited on") << QByteArray("fifo") << ": not a regular file";
#endif
    QTest::newRow("XML nested 100,000 deep")
        << QByteArray("<export><components><comp ref=\"U1\"><value>")
               + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</value></comp></components></export>"
        << ": not a readable parts list: elements nested more than 256 deep";
}

// Dropped lists that once hung or ended the window: a message naming the file, nothing started.
void TestBatchController::hostileDrops()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString list = data(QStringLiteral("bom.xml"));
#ifdef Q_OS_UNIX
    if (bytes == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
    else
#endif
        QVERIFY(writeFile(list, bytes));
    ModalAnswer notice;
    AnswerNextBox(&notice, QMessageBox::Ok);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(list)});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));
    QTRY_VERIFY(notice.seen);
    QVERIFY2(notice.text.contains(list + message), qPrintable(notice.text));
    QVERIFY(!m_controller->IsRunning());
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 0);
}

// A search that replaces the rows while the batch runs keeps its rows as they are.
void TestBatchController::searchTakesTheListMidway()
{
    DownloadRoutes::Part slow;
    slow.Pdf = DownloadRoutes::LargePdf(1 << 20, AppConfig::Current().SiteTitlePhrase);
    slow.PdfFile = DownloadRoutes::Slow(16 * 1024, 10);
    m_site->Site.Downloads->Add(QStringLiteral("VLM3021"), slow);
    QuestionSeen question;
    AnswerBatchQuestion(&question);
    SummarySeen summary;
    HandleSummary(&summary, {});
    QSignalSpy finished(m_controller.get(), &BatchController::BatchFinished);
    QApplication::clipboard()->setText(QStringLiteral("VLM3021\nVLC4051\n"));
    m_part->setFocus();
    QTest::keyClick(m_part, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(m_model->rowCount(), 2);
    const SearchRow found{7, QStringLiteral("LM317"), QStringLiteral("Adjustable regulator"), QStringLiteral("http://x/7.htm")};
    m_model->Clear();
    m_model->AppendRow(found);
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->RowAt(0), SearchResultsModel::FromSearchRow(found));
    QCOMPARE(summary.rows.size(), 2);
}

QTEST_MAIN(TestBatchController)
#include "tst_batchcontroller.moc"
