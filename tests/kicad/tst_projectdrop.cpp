// A KiCad project dropped on the window: the one question with the project's datasheets folder,
// "Change..." and the links box (off at first), then the batch and, when ticked, the links.
#include "batchquestionanswer.h"
#include "kicadprojects.h"
#include "summaryhandler.h"
#include "windowclicks.h"

#include "batch/ui/batchcontroller.h"
#include "download/downloadpool.h"
#include "search/searchresultsmodel.h"
#include "services/datapaths.h"

#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

class TestProjectDrop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dropped_data();
    void dropped();

private:
    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QWidget> m_window;
    SearchResultsModel *m_model = nullptr;
    std::unique_ptr<DownloadPool> m_pool;
    std::unique_ptr<BatchController> m_controller;
    QStringList m_report;
    QStringList m_chooserAsked;
};

void TestProjectDrop::init()
{
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    KicadProjects::Serve(*m_site);
    m_data = std::make_unique<QTemporaryDir>();
    DataPaths::Init(m_data->path());
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    auto *part = new QLineEdit;
    auto *list = new QTreeView;
    m_model = new SearchResultsModel(list);
    list->setModel(m_model);
    layout->addWidget(part);
    layout->addWidget(list);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_pool = std::make_unique<DownloadPool>();
    BatchController::Hooks hooks;
    hooks.SaveFolder = [this] { return m_data->filePath(QStringLiteral("window-folder")); }; // not used for a project
    hooks.Report = [this](const QString &label, const QString &text) { m_report << label + text; };
    hooks.Notify = [](const QString &, const QString &) {};
    hooks.ChooseFolder = [this](const QString &start) {
        m_chooserAsked << start;
        return m_data->filePath(QStringLiteral("elsewhere"));
    };
    m_controller = std::make_unique<BatchController>(m_pool.get(), m_model, list, m_window.get(), hooks);
    m_controller->Install(part);
    m_report.clear();
    m_chooserAsked.clear();
}

void TestProjectDrop::cleanup()
{
    m_controller.reset();
    m_pool.reset();
    m_window.reset();
}

void TestProjectDrop::dropped_data()
{
    QTest::addColumn<bool>("writeLinks");
    QTest::addColumn<bool>("changeFolder");
    QTest::newRow("links ticked") << true << false;
    QTest::newRow("links left off") << false << false;
    QTest::newRow("another folder") << false << true;
}

void TestProjectDrop::dropped()
{
    QFETCH(bool, writeLinks);
    QFETCH(bool, changeFolder);
    const QString project = m_data->filePath(QStringLiteral("amp"));
    QVERIFY(KicadProjects::Copy(QStringLiteral("v8"), project, *m_site));
    const QByteArray sheetBefore = FileBytes(project + "/power.kicad_sch");
    QuestionSeen question;
    QuestionAnswer answer;
    answer.writeLinks = writeLinks;
    answer.changeFolder = changeFolder;
    AnswerBatchQuestion(&question, answer);
    SummarySeen summary;
    HandleSummary(&summary, {});
    QSignalSpy finished(m_controller.get(), &BatchController::BatchFinished);
    QSignalSpy projectFolder(m_controller.get(), &BatchController::SavingIntoProjectFolder);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(project + "/amp.kicad_pro")});
    QVERIFY(DropOn(m_window.get(), m_window->rect().center(), &mime));
    QVERIFY(finished.wait(30000));

    QCOMPARE(question.text, QStringLiteral("在 amp.kicad_sch 里找到 5 个型号，下载它们的数据手册吗？"));
    QCOMPARE(question.folder, QStringLiteral("保存到 %1 吗？").arg(QDir::toNativeSeparators(project + "/datasheets")));
    QVERIFY(!question.linksTicked);
    const QString folder = changeFolder ? m_data->filePath(QStringLiteral("elsewhere")) : project + "/datasheets";
    QCOMPARE(m_chooserAsked, changeFolder ? QStringList{project + "/datasheets"} : QStringList{});
    // The folder saved into, for the library to hold (the window wires it to the Library page).
    QCOMPARE(projectFolder.size(), 1);
    QCOMPARE(projectFolder.first().first().toString(), QDir(folder).absolutePath());
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf")}),
             (QStringList{"LM317DCYR.pdf", "LM358DR.pdf", "NE5532DR.pdf", "TL072CDR.pdf"}));
    if (writeLinks) {
        QCOMPARE(FileBytes(project + "/power.kicad_sch"), KicadProjects::Expected("v8/expected/power.link.kicad_sch", *m_site));
        QVERIFY(m_report.contains(QStringLiteral(" Links: power.kicad_sch: 2 datasheet links written (the old file kept as "
                                                 "power.kicad_sch.vellumar-bak)")));
    } else {
        QCOMPARE(FileBytes(project + "/power.kicad_sch"), sheetBefore);
        QVERIFY(m_report.filter(QStringLiteral(" Links: ")).isEmpty());
    }
    QVERIFY(summary.seen);
}

QTEST_MAIN(TestProjectDrop)
#include "tst_projectdrop.moc"
