// The batch engine in this process against the local site: concurrency, faults per name, the
// "already have" rules and cancelling.
#include "batchsite.h"

#include "batch/batchengine.h"
#include "batch/batchsummary.h"
#include "batch/partslist.h"
#include "history/historyfile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
PartsList listOf(const QStringList &names) { return PartsListReader::FromText(names.join(QLatin1Char('\n'))); }

const BatchItem *itemNamed(const BatchEngine &engine, const QString &name)
{
    for (const BatchItem &item : engine.Items())
        if (item.Name == name)
            return &item;
    return nullptr;
}
} // namespace

class TestBatchEngine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void atMostFourSearches();
    void faultsPerName();
    void oneDatasheetForTwoNames();
    void ownLinksFirst();
    void alreadyHave_data();
    void alreadyHave();
    void again();
    void historyNotWritable();
    void cancel();

private:
    bool run(const QStringList &names, BatchEngine::Options options = {});
    BatchEngine::Options options() const;

    std::unique_ptr<BatchSite> m_site;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DownloadPool> m_pool;
    std::unique_ptr<BatchEngine> m_engine;
};

void TestBatchEngine::init()
{
    m_site = std::make_unique<BatchSite>();
    QVERIFY(m_site->Start());
    m_dir = std::make_unique<QTemporaryDir>();
    m_pool = std::make_unique<DownloadPool>();
    m_engine = std::make_unique<BatchEngine>(m_pool.get());
}

BatchEngine::Options TestBatchEngine::options() const
{
    BatchEngine::Options o;
    o.SaveFolder = m_dir->path();
    o.HistoryPath = m_dir->filePath(QStringLiteral("History.log"));
    o.SearchTimeoutMs = 2000;
    return o;
}

bool TestBatchEngine::run(const QStringList &names, BatchEngine::Options o)
{
    if (o.SaveFolder.isEmpty())
        o = options();
    QSignalSpy finished(m_engine.get(), &BatchEngine::Finished);
    m_engine->Start(listOf(names), o);
    return finished.wait(30000) && finished.count() == 1;
}

void TestBatchEngine::atMostFourSearches()
{
    int searching = 0;
    int most = 0;
    connect(m_engine.get(), &BatchEngine::ItemChanged, this, [&] {
        searching = 0;
        for (const BatchItem &item : m_engine->Items())
            searching += item.State == BatchState::Searching ? 1 : 0;
        most = std::max(most, searching);
    });
    const QStringList names{"VLM3021", "VLM3024", "VLR1117-3.3", "VLR1117-5.0", "VLT0555", "VLC4051",
                            "VLD2003", "VLK2401", "VLM3021A"};
    QVERIFY(run(names));
    QCOMPARE(most, 4);
    QCOMPARE(BatchSummary::Count(m_engine->Items()).Saved, names.size());
    QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), names.size());
    QCOMPARE(BatchSummary::ExitStatus(m_engine->Items()), 0);
}

// A name whose search or download fails ends with its reason; the others go on.
void TestBatchEngine::faultsPerName()
{
    DownloadRoutes::Part missing;
    missing.PdfFile = DownloadRoutes::ErrorStatus(404);
    m_site->Site.Downloads->Add(QStringLiteral("VLC4051"), missing);
    // Search answers by word: silent, empty, junk, an error status, else the demo parts.
    m_site->Site.Site.Route(QStringLiteral("/view.jsp"), [base = m_site->Site.Site.BaseUrl()](const TestSite::Request &r) {
        TestSite::Reply reply;
        if (r.target.contains("Searchword=SILENT"))
            reply.neverAnswer = true;
        else if (r.target.contains("Searchword=EMPTY"))
            reply.body.clear();
        else if (r.target.contains("Searchword=JUNK"))
            reply.body = "<html>\"my (x) junk";
        else if (r.target.contains("Searchword=VLD2003"))
            reply.status = 500;
        else
            reply.body = SearchRoutes::PageHtml(SearchRoutes::Matching(QString::fromLatin1(r.target.mid(r.target.indexOf('=') + 1))), base).toUtf8();
        return reply;
    });
    BatchEngine::Options o = options();
    o.SearchTimeoutMs = 300;
    QVERIFY(run({"VLM3021", "VLD2003", "SILENT", "EMPTY", "JUNK", "VLC4051"}, o));
    auto reason = [this](const char *name) { return itemNamed(*m_engine, QLatin1String(name))->Reason; };
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("VLM3021"))->State, BatchState::Saved);
    QCOMPARE(reason("VLD2003"), QStringLiteral("search: HTTP 500"));
    QCOMPARE(reason("SILENT"), QStringLiteral("search: timed out"));
    QCOMPARE(reason("EMPTY"), QStringLiteral("search: empty answer from the site"));
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("JUNK"))->State, BatchState::NotFound);
    QCOMPARE(reason("VLC4051"), QStringLiteral("download: HTTP 404"));
    QCOMPARE(BatchSummary::ExitStatus(m_engine->Items()), 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"History.log"} << "VLM3021.pdf");
}

// A part's own link is fetched before (and instead of) a search; a link that gives no PDF hands
// the part to the search, and the summary says so; a PDF already there ends at once.
void TestBatchEngine::ownLinksFirst()
{
    TestSite &site = m_site->Site.Site;
    const QByteArray pdf = DownloadRoutes::SmallPdf(QStringLiteral("no phrase"), 0);
    site.RoutePrefix(QStringLiteral("/own/"), [pdf](const TestSite::Request &r) {
        TestSite::Reply reply;
        if (r.path.endsWith(QLatin1String(".pdf"))) {
            reply.contentType = "application/pdf";
            reply.body = pdf;
        } else if (r.path.endsWith(QLatin1String("/gone"))) {
            reply.status = 404;
        } else {
            reply.body = "<html><body>Product page</body></html>";
        }
        return reply;
    });
    const QString own = site.BaseUrl() + QStringLiteral("/own/");
    const QString local = m_dir->filePath(QStringLiteral("docs/VLD2003.pdf"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("docs"))));
    QFile(local).open(QIODevice::WriteOnly);
    BatchEngine::Options o = options();
    o.Links.insert(QStringLiteral("VLM3021"), {own + "VLM3021.pdf"});
    o.Links.insert(QStringLiteral("vlm3024"), {own + "product"}); // case ignored
    o.Links.insert(QStringLiteral("VLT0555"), {own + "gone"});
    o.Links.insert(QStringLiteral("VLC4051"), {own + "gone", own + "VLC4051.pdf"});
    o.Links.insert(QStringLiteral("ZZZ999"), {own + "product"});
    o.Links.insert(QStringLiteral("FAMILY-A"), {own + "family.pdf"}); // one datasheet for two parts
    o.Links.insert(QStringLiteral("FAMILY-B"), {own + "family.pdf"});
    o.LocalFiles.insert(QStringLiteral("VLD2003"), local);
    QVERIFY(run({"VLM3021", "VLM3024", "VLT0555", "VLC4051", "ZZZ999", "VLD2003", "FAMILY-A", "FAMILY-B"}, o));

    struct Expected {
        const char *name;
        BatchState state;
        const char *note;
    };
    const Expected expected[] = {
        {"VLM3021", BatchState::Saved, "from its link"},
        {"VLM3024", BatchState::Saved, "link gave no PDF; found on the site"},
        {"VLT0555", BatchState::Saved, "link: HTTP 404; found on the site"},
        {"VLC4051", BatchState::Saved, "from its link"},
        {"ZZZ999", BatchState::NotFound, "link gave no PDF"},
        {"VLD2003", BatchState::AlreadyHave, "linked in the schematic"},
        {"FAMILY-A", BatchState::Saved, "from its link"},
        {"FAMILY-B", BatchState::AlreadyHave, ""},
    };
    for (const Expected &e : expected) {
        const BatchItem *item = itemNamed(*m_engine, QLatin1String(e.name));
        QVERIFY(item);
        QCOMPARE(item->State, e.state);
        QCOMPARE(item->Note, QLatin1String(e.note));
    }
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("VLD2003"))->File, local);
    QCOMPARE(site.RequestCount(QStringLiteral("/own/family.pdf")), 1);
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("FAMILY-B"))->File, itemNamed(*m_engine, QStringLiteral("FAMILY-A"))->File);
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("FAMILY-B"))->Reason, QStringLiteral("same datasheet as FAMILY-A"));
    // Only the parts whose links gave nothing were searched.
    QCOMPARE(site.RequestCount(QStringLiteral("/view.jsp")), 3);
    // The record of a linked file names the link as its page.
    const auto history = ReadHistoryFile(m_dir->filePath(QStringLiteral("History.log")));
    QVERIFY(history);
    QStringList pages;
    for (const HistoryRecord &r : *history)
        pages << r.Url;
    QVERIFY(pages.contains(own + "VLM3021.pdf"));
    QVERIFY(pages.contains(own + "VLC4051.pdf"));
    QCOMPARE(pages.size(), 5);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("VLM3021.pdf"))));
    QCOMPARE(BatchSummary::DetailText(*itemNamed(*m_engine, QStringLiteral("VLM3024"))),
             m_dir->path() + QDir::separator() + "VLM3024.pdf (link gave no PDF; found on the site)");
    QCOMPARE(BatchSummary::ExitStatus(m_engine->Items()), 1); // ZZZ999 not found
}

void TestBatchEngine::oneDatasheetForTwoNames()
{
    m_site->Answer(QStringLiteral("VLM302"), {{1, QStringLiteral("VLM3021"), QStringLiteral("Op amp")}});
    QVERIFY(run({"VLM302", "VLM3021"}));
    const BatchSummary::Counts counts = BatchSummary::Count(m_engine->Items());
    QCOMPARE(counts.Saved, 1);
    QCOMPARE(counts.AlreadyHave, 1);
    for (const BatchItem &item : m_engine->Items())
        if (item.State == BatchState::AlreadyHave)
            QVERIFY(item.Reason.startsWith(QStringLiteral("same datasheet as VLM30")));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.pdf")}), QStringList{"VLM3021.pdf"});
}

void TestBatchEngine::alreadyHave_data()
{
    QTest::addColumn<QString>("recordedIn"); // "save", "other", "gone" or empty: no record
    QTest::addColumn<bool>("fileHere");      // VLT0555.pdf already in the save folder
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");     // "%1": the other folder
    QTest::addColumn<int>("records");        // History.log's records afterwards

    QTest::newRow("recorded in this folder") << "save" << false << int(BatchState::AlreadyHave) << "in the history" << 1;
    QTest::newRow("in this folder, not recorded") << "" << true << int(BatchState::AlreadyHave) << "in the save folder" << 0;
    QTest::newRow("recorded in another folder that still has it: copied")
        << "other" << false << int(BatchState::Copied) << "copied from %1/VLT0555.pdf" << 2;
    QTest::newRow("recorded in another folder, the file gone: fetched") << "gone" << false << int(BatchState::Saved) << "" << 2;
}

// "Already have" means in this save folder; a datasheet of another project's folder is copied.
void TestBatchEngine::alreadyHave()
{
    QFETCH(QString, recordedIn);
    QFETCH(bool, fileHere);
    const QString save = m_dir->filePath(QStringLiteral("save"));
    const QString other = m_dir->filePath(QStringLiteral("other project"));
    QVERIFY(QDir().mkpath(save) && QDir().mkpath(other));
    const QByteArray pdf = "%PDF-1.4 the other project's copy\n%%EOF\n";
    if (recordedIn == QLatin1String("other")) {
        QFile kept(other + QStringLiteral("/VLT0555.pdf"));
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(pdf) == pdf.size());
    }
    const QString history = m_dir->filePath(QStringLiteral("History.log"));
    if (!recordedIn.isEmpty()) {
        QFile file(history);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_site->HistoryLineFor(QStringLiteral("VLT0555"), recordedIn == QLatin1String("save") ? save : other));
    }
    if (fileHere) {
        QFile present(save + QStringLiteral("/VLT0555.pdf"));
        QVERIFY(present.open(QIODevice::WriteOnly));
    }
    BatchEngine::Options o = options();
    o.SaveFolder = save;
    QVERIFY(run({"VLT0555"}, o));
    const BatchItem &item = m_engine->Items().first();
    QTEST(int(item.State), "state");
    QFETCH(QString, reason);
    QCOMPARE(item.Reason, reason.contains(QLatin1String("%1")) ? reason.arg(other) : reason);
    const auto records = ReadHistoryFile(history);
    QTEST(records ? int(records->size()) : 0, "records");
    if (item.State == BatchState::Copied) {
        QCOMPARE(item.File, save + QStringLiteral("/VLT0555.pdf"));
        QFile copy(item.File);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), pdf);
        QCOMPARE(QDir(save).entryList(QDir::Files | QDir::Hidden), QStringList{"VLT0555.pdf"}); // no part file left
        QCOMPARE(m_site->Site.Site.RequestCount(QStringLiteral("/view.jsp")), 1);
        QCOMPARE(BatchSummary::CountsLine(BatchSummary::Count(m_engine->Items())),
                 QStringLiteral("1 of 1 part names: 0 saved, 1 copied from another folder"));
        QCOMPARE(BatchSummary::ExitStatus(m_engine->Items()), 0);
    }
}

void TestBatchEngine::again()
{
    QFile present(m_dir->filePath(QStringLiteral("VLC4051.pdf")));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.close();
    BatchEngine::Options again = options();
    again.Again = true;
    QVERIFY(run({"VLC4051"}, again));
    QCOMPARE(BatchSummary::Count(m_engine->Items()).Saved, 1);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("VLC4051(1).pdf"))));
}

// A saved file whose record cannot be written is saved, says so, and fails the exit status.
void TestBatchEngine::historyNotWritable()
{
    BatchEngine::Options o = options();
    o.HistoryPath = m_dir->path(); // a folder: no record can go there
    QVERIFY(run({"VLM3021"}, o));
    const BatchItem &item = m_engine->Items().first();
    QCOMPARE(item.State, BatchState::Saved);
    QVERIFY(item.Reason.startsWith(QStringLiteral("saved, but not recorded in the history")));
    QCOMPARE(BatchSummary::ExitStatus(m_engine->Items()), 1);
}

void TestBatchEngine::cancel()
{
    DownloadRoutes::Part slow;
    slow.Pdf = DownloadRoutes::LargePdf(2 << 20, AppConfig::Current().SiteTitlePhrase);
    slow.PdfFile = DownloadRoutes::Slow(8 * 1024, 20);
    m_site->Site.Downloads->Add(QStringLiteral("VLM3021"), slow);
    QStringList names{"VLM3021"};
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("ZZZ%1").arg(i);
    QSignalSpy finished(m_engine.get(), &BatchEngine::Finished);
    m_engine->Start(listOf(names), options());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_dir->path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty(), 20000);
    QVERIFY(!m_engine->Start(listOf({"VLC4051"}), options())); // one batch at a time
    m_engine->Cancel();
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_engine->WasCancelled());
    QCOMPARE(itemNamed(*m_engine, QStringLiteral("VLM3021"))->State, BatchState::Cancelled);
    for (const BatchItem &item : m_engine->Items())
        QVERIFY(item.Ended());
    // The transfer thread removes the part file right after.
    QTRY_VERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(m_pool->ActiveCount(), 0);
}

QTEST_GUILESS_MAIN(TestBatchEngine)
#include "tst_batchengine.moc"
