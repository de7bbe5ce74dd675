#include "filebytes.h"
#include "download/mydownload.h"
#include "download/pdfchecker.h"
#include "download/titlerewrite.h"
#include "downloadroutes.h"
#include "pdffixtures.h"
#include "testsite.h"

#include "services/appconfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What the owner sees: each event with the Step the task shows at that moment.
struct Watch {
    QList<int> codes;
    QList<int> steps;
    QList<QPair<qint64, qint64>> progress;

    explicit Watch(MyDownLoad &task)
    {
        QObject::connect(&task, &MyDownLoad::StateChanged, &task, [this, &task](int code) {
            codes << code;
            steps << task.Step();
        });
        QObject::connect(&task, &MyDownLoad::ProgressChanged, &task,
                         [this](qint64 received, qint64 total) { progress.append({received, total}); });
    }
    bool done() const { return !codes.isEmpty() && (codes.last() == MyDownLoad::FileSaved || codes.last() == MyDownLoad::Failed); }
};

// Qt's complaint when a reply that already failed is aborted as well.
int g_doubleErrors = 0;
QtMessageHandler g_previousHandler = nullptr;
void catchDoubleError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("this method must only be called once")))
        ++g_doubleErrors;
    g_previousHandler(type, context, message);
}

QByteArray rewritten(QByteArray pdf, const QString &name)
{
    TitleRewriter(AppConfig::Defaults().SiteTitlePhrase.toLatin1(), TitleRewriter::ReplacementFor(name)).RewriteBuffer(pdf);
    return pdf;
}
} // namespace

class tst_MyDownLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<DownloadRoutes> m_routes;

    QString folder() const { return m_dir->path(); }
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }
    QByteArray pdf() const { return DownloadRoutes::SmallPdf(AppConfig::Current().SiteTitlePhrase); }

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(catchDoubleError); }

    void init()
    {
        g_doubleErrors = 0;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(StartDownloadSite(m_site, m_routes));
    }
    void cleanup()
    {
        QCOMPARE(g_doubleErrors, 0);
        m_routes.reset();
        m_site.reset();
        m_dir.reset();
    }

    void newTaskIsIdle()
    {
        MyDownLoad task;
        QCOMPARE(task.Step(), 0);
        QCOMPARE(task.URL(), QString());
        for (const QString &value : {task.PageUrl(), task.FileName(), task.FilePath(), task.FileSize()})
            QCOMPARE(value, QStringLiteral("0"));
    }

    // A PDF's own address: no site pages, the same check, a name made from the part number
    // (a taken one numbered, a "/" in it no folder).
    void ownAddress_data()
    {
        QTest::addColumn<QString>("served"); // pdf, html or 404
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");   // empty: fails
        QTest::addColumn<QString>("reason");
        QTest::newRow("PDF") << "pdf" << "TL072CDR" << "TL072CDR.pdf" << "";
        QTest::newRow("name taken") << "pdf" << "taken" << "taken(1).pdf" << "";
        QTest::newRow("slash in part number") << "pdf" << "LM317/NOPB" << "LM317_NOPB.pdf" << "";
        QTest::newRow("product page") << "html" << "NE5532DR" << "" << "not a PDF";
        QTest::newRow("gone") << "404" << "LM358DR" << "" << "HTTP 404";
    }
    void ownAddress()
    {
        QFETCH(QString, served);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QFETCH(QString, reason);
        const QByteArray bytes = pdf();
        m_site->Route(QStringLiteral("/ds/sheet.pdf"), [&](const TestSite::Request &) {
            TestSite::Reply r;
            if (served == "pdf") {
                r.contentType = "application/pdf";
                r.body = bytes;
            } else if (served == "html") {
                r.body = "<html><body>Product page</body></html>";
            } else {
                r.status = 404;
            }
            return r;
        });
        QFile taken(QDir(folder()).filePath(QStringLiteral("taken.pdf")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        MyDownLoad task;
        Watch watch(task);
        const QString link = m_site->BaseUrl() + QStringLiteral("/ds/sheet.pdf");
        QVERIFY(task.DownLoadFile(link, folder(), name));
        QCOMPARE(task.Step(), 3);
        QCOMPARE(task.PageUrl(), link);
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(m_site->RequestCount(QStringLiteral("/ds/sheet.pdf")), 1);
        if (saved.isEmpty()) {
            QCOMPARE(watch.codes, QList<int>{MyDownLoad::Failed});
            QCOMPARE(task.FailureReason(), reason);
            QTRY_COMPARE(entries(), QStringList{"taken.pdf"}); // no part file left
            return;
        }
        QCOMPARE(watch.codes, QList<int>{MyDownLoad::FileSaved});
        QCOMPARE(task.FileName(), saved);
        // The title names the part, whatever number the free name took.
        QCOMPARE(FileBytes(QDir(folder()).filePath(saved)), rewritten(bytes, QString(saved).remove(QStringLiteral("(1)"))));
    }

    void wholePathSavesRewrittenPdf()
    {
        MyDownLoad task;
        Watch watch(task);
        QList<int> stepWhenServerSaw;
        connect(m_site.get(), &TestSite::requestReceived, &task, [&](const QString &) { stepWhenServerSaw << task.Step(); });

        const QString page = m_routes->PartPageUrl("LM317");
        QVERIFY(task.DownLoad(page, folder()));
        QCOMPARE(task.Step(), 1);
        QCOMPARE(task.PageUrl(), page);
        QCOMPARE(task.FileName(), QStringLiteral("LM317.pdf"));
        QCOMPARE(task.FilePath(), folder() + QDir::separator() + "LM317.pdf");
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);

        QCOMPARE(watch.codes, (QList<int>{MyDownLoad::PagePartRead, MyDownLoad::FileSaved}));
        QCOMPARE(watch.steps, (QList<int>{1, 0})); // 19 while still 1, 20 when already idle
        QCOMPARE(stepWhenServerSaw, (QList<int>{1, 2, 3}));
        QCOMPARE(task.FileSize(), QStringLiteral("12KB"));
        QCOMPARE(task.FileName(), QStringLiteral("LM317.pdf"));
        QCOMPARE(task.FilePath(), folder() + QDir::separator() + "LM317.pdf");
        QCOMPARE(task.FailureReason(), QString());
        QCOMPARE(entries(), QStringList{"LM317.pdf"}); // no hidden part file left
        const QByteArray saved = FileBytes(task.FilePath());
        QCOMPARE(saved, rewritten(pdf(), "LM317.pdf"));
        QVERIFY(saved != pdf());
        QCOMPARE(task.URL(), m_site->BaseUrl() + m_routes->PdfPath("LM317"));
        QCOMPARE(task.BytesReceived(), qint64(saved.size()));
        QCOMPARE(watch.progress.first().second, qint64(saved.size())); // from Content-Length
        QCOMPARE(watch.progress.last(), qMakePair(qint64(saved.size()), qint64(saved.size())));

        // The order and the referer as the server saw them.
        const QList<TestSite::Request> &requests = m_site->Requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path, m_routes->PartPagePath("LM317"));
        QCOMPARE(requests[1].path, m_routes->HostPagePath("LM317"));
        QCOMPARE(requests[2].path, m_routes->PdfPath("LM317"));
        QVERIFY(!requests[0].headers.contains("referer"));
        QCOMPARE(requests[1].headers.value("referer"), page.toLatin1());
        QVERIFY(!requests[2].headers.contains("referer"));

        // The three requests went to one host over one connection, kept alive.
        QCOMPARE(m_site->ConnectionCount(), 1);

        // Idle again: the same task takes the next job.
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM337"), folder()));
        QTRY_COMPARE_WITH_TIMEOUT(watch.codes.size(), 4, 10000);
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QCOMPARE(m_site->ConnectionCount(), 1); // and the next part's too
    }

    void derivedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::newRow("LM317.html") << "/datasheet/LM317.html" << "LM317.pdf";
        QTest::newRow("abc.def.html: cut at the last dot") << "/datasheet/abc.def.html" << "abc.def.pdf";
        QTest::newRow("voltage in the part number") << "/datasheet/VLR1117-3.3.html" << "VLR1117-3.3.pdf";
        QTest::newRow("another voltage, another name") << "/datasheet/VLR1117-5.0.html" << "VLR1117-5.0.pdf";
        QTest::newRow("segment starting with a dot") << "/datasheet/.html" << "_.pdf";
        QTest::newRow("colon in the name") << "/datasheet/A:B.html" << "A_B.pdf";
        QTest::newRow("trailing slash") << "/datasheet/" << "";
        QTest::newRow("no dot") << "/datasheet/LM317" << "";
    }
    void derivedNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        MyDownLoad task;
        Watch watch(task);
        const bool started = task.DownLoad(m_site->BaseUrl() + path, folder()).ok();
        QCOMPARE(started, !name.isEmpty());
        if (!started) {
            QCOMPARE(task.Step(), 0);
            QVERIFY(m_site->Requests().isEmpty());
            return;
        }
        QCOMPARE(task.FileName(), name);
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QCOMPARE(entries(), QStringList{name});
        // The name written into the PDF is the saved one.
        QCOMPARE(FileBytes(task.FilePath()), rewritten(pdf(), name));
    }

    // The stated size is only shown: padding does not count against its limit, and one still
    // too long is left empty while the file is saved all the same.
    void statedSizes_data()
    {
        QTest::addColumn<QString>("stated");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank inside") << "12 KB" << "12KB";
        QTest::newRow("padded beyond 64 characters") << "4.88" + QString(62, ' ') + "KB" << "4.88KB";
        QTest::newRow("64 characters without blanks") << QString(62, '9') + "KB" << QString(62, '9') + "KB";
        QTest::newRow("65 characters without blanks") << QString(63, '9') + "KB" << "";
    }
    void statedSizes()
    {
        QFETCH(QString, stated);
        QFETCH(QString, shown);
        m_routes->Add("LM317", {.StatedSize = stated});
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes, (QList<int>{MyDownLoad::PagePartRead, MyDownLoad::FileSaved}));
        QCOMPARE(task.FileSize(), shown);
        QCOMPARE(entries(), QStringList{"LM317.pdf"});
    }

    void unstartableAddressIsRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not http") << "ftp://127.0.0.1/datasheet/LM317.html";
        QTest::newRow("no host") << "http:///datasheet/LM317.html";
        QTest::newRow("plain name") << "LM317.html";
    }
    void unstartableAddressIsRefused()
    {
        QFETCH(QString, url);
        MyDownLoad task;
        QVERIFY(!task.DownLoad(url, folder()));
        QCOMPARE(task.Step(), 0);
        QCOMPARE(task.PageUrl(), url);
        QCOMPARE(task.FileName(), QStringLiteral("LM317.pdf"));
        QVERIFY(!task.FailureReason().isEmpty());
    }

    void refusedWhileBusy()
    {
        m_routes->Add("SLOW", {.PartPage = DownloadRoutes::NeverAnswer()});
        MyDownLoad task;
        const QString page = m_routes->PartPageUrl("SLOW");
        QVERIFY(task.DownLoad(page, folder()));
        QVERIFY(!task.DownLoad(m_routes->PartPageUrl("LM317"), m_dir->filePath("other")));
        QCOMPARE(task.Step(), 1);
        QCOMPARE(task.PageUrl(), page);
        QCOMPARE(task.FileName(), QStringLiteral("SLOW.pdf"));
        QCOMPARE(task.FilePath(), folder() + QDir::separator() + "SLOW.pdf");
    }

    void takenNamesGetNumbered()
    {
        QFile(m_dir->filePath("LM317.pdf")).open(QIODevice::WriteOnly);
        QFile one(m_dir->filePath("LM317(1).pdf"));
        one.open(QIODevice::WriteOnly);
        one.write("older");
        one.close();
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QCOMPARE(task.FileName(), QStringLiteral("LM317(2).pdf"));
        QCOMPARE(task.FilePath(), folder() + QDir::separator() + "LM317(2).pdf");
        // The name written into the PDF is the derived one.
        QCOMPARE(FileBytes(task.FilePath()), rewritten(pdf(), "LM317.pdf"));
        QCOMPARE(FileBytes(m_dir->filePath("LM317(1).pdf")), QByteArray("older"));
        QCOMPARE(FileBytes(m_dir->filePath("LM317.pdf")), QByteArray());
    }

    void twoTasksSavingOneNameGetTwo()
    {
        MyDownLoad a, b;
        Watch wa(a), wb(b);
        QVERIFY(a.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QVERIFY(b.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(wa.done() && wb.done(), 10000);
        QCOMPARE(wa.codes.last(), MyDownLoad::FileSaved);
        QCOMPARE(wb.codes.last(), MyDownLoad::FileSaved);
        QStringList names{a.FileName(), b.FileName()};
        names.sort();
        QCOMPARE(names, (QStringList{"LM317(1).pdf", "LM317.pdf"}));
        QCOMPARE(entries(), names);
        QCOMPARE(FileBytes(a.FilePath()), FileBytes(b.FilePath()));
    }

    void failures_data()
    {
        // The idle limit (no byte at all) and the low-speed window; most rows run under 300 and
        // 600 ms: 50 bytes every 100 ms are too slow, every other row is faster or silent.
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("lowSpeedMs");
        QTest::addColumn<QString>("stage"); // part, host or pdf
        QTest::addColumn<DownloadRoutes::Tweak>("tweak");
        QTest::addColumn<QString>("reason");
        using R = DownloadRoutes;
        auto row = [](const char *name, int idleMs = 300, int lowSpeedMs = 600) -> QTestData & {
            return QTest::newRow(name) << idleMs << lowSpeedMs;
        };
        const QByteArray pdf = R::SmallPdf(AppConfig::Defaults().SiteTitlePhrase);
        row("part page 404") << "part" << R::ErrorStatus(404) << "HTTP 404";
        row("host page 500") << "host" << R::ErrorStatus(500) << "HTTP 500";
        row("PDF 404") << "pdf" << R::ErrorStatus(404) << "HTTP 404";
        row("part page without the host marker")
            << "part" << R::Body("<html>File Size\">1 KB</td></html>") << "no PDF link on the part page";
        row("part page without a size")
            << "part" << R::Body(R::PartPageHtml("http://127.0.0.1/pdfpage/X", "1").replace("File Size", "Size"))
            << "no file size on the part page";
        row("host page without the data link")
            << "host" << R::Body("<a href=\"/other/x.pdf\">") << "no PDF file link on the PDF host page";
        row("part page never answers") << "part" << R::NeverAnswer() << "timed out";
        row("PDF never answers") << "pdf" << R::NeverAnswer() << "timed out";
        row("PDF stalls mid-body")
            << "pdf" << R::Both(R::Slow(100, 60000), R::NoContentLength()) << "timed out";
        row("PDF connection cut") << "pdf" << R::DropAfter(300) << "connection lost";
        row("PDF cut short without a length")
            << "pdf" << R::Both(R::Body(pdf.left(pdf.size() - 200)), R::NoContentLength()) << "PDF cut short";
        row("PDF is an HTML page") << "pdf" << R::Body("<html><body>Sorry</body></html>") << "not a PDF";
        row("PDF is an error page between PDF markers")
            << "pdf" << R::Body("%PDF-<html><body><h1>503 Service Unavailable</h1><p>Please try again later.</p></body></html>%%EOF")
            << "not a PDF";
        // A silent transfer is left to the idle limit, also when the low-speed window is shorter.
        row("PDF silent after its first piece, idle limit the longer", 900, 300)
            << "pdf" << R::Both(R::Body(R::LargePdf(8192, AppConfig::Defaults().SiteTitlePhrase)), R::Both(R::Slow(2048, 60000), R::NoContentLength()))
            << "timed out";
        row("part page never answers, idle limit the longer", 900, 300) << "part" << R::NeverAnswer() << "timed out";
        row("PDF trickles in") << "pdf" << R::Slow(50, 100) << "too slow";
        row("part page trickles in") << "part" << R::Slow(20, 100) << "too slow";
        row("PDF 400 with a slow body") << "pdf" << R::Both(R::ErrorStatus(400), R::Slow(10, 50)) << "HTTP 400";
        row("host page 403 without a length") << "host" << R::Both(R::ErrorStatus(403), R::NoContentLength())
                                                        << "HTTP 403";
        row("PDF of zero bytes") << "pdf" << R::Body(QByteArray()) << "not a PDF";
        row("page too large") << "part" << R::Body(QByteArray(70000, 'x')) << "page too large";
        row("PDF too large") << "pdf" << R::Body(pdf + QByteArray(70000, ' ')) << "file too large";
        row("PDF too large, no length")
            << "pdf" << R::Both(R::Body(pdf + QByteArray(70000, ' ')), R::NoContentLength()) << "file too large";
    }
    void failures()
    {
        QFETCH(int, idleMs);
        QFETCH(int, lowSpeedMs);
        QFETCH(QString, stage);
        QFETCH(DownloadRoutes::Tweak, tweak);
        QFETCH(QString, reason);
        DownloadRoutes::Part part;
        (stage == "part" ? part.PartPage : stage == "host" ? part.HostPage : part.PdfFile) = tweak;
        m_routes->Add("X", part);

        MyDownLoad task;
        task.SetTimeout(idleMs);
        task.SetLowSpeedTime(lowSpeedMs);
        task.SetPageLimit(65536);
        task.SetFileLimit(65536);
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("X"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes, (stage == "part" ? QList<int>{MyDownLoad::Failed} : QList<int>{MyDownLoad::PagePartRead, MyDownLoad::Failed}));
        QCOMPARE(watch.steps.last(), 0);
        QCOMPARE(task.Step(), 0);
        QCOMPARE(task.FailureReason(), reason);
        QCOMPARE(entries(), QStringList());
    }

    // Error statuses, ten tasks at a time so the error and the end of the reply meet in every
    // order: the reason, and no warning from Qt (checked for every test in cleanup()).
    void errorStatusesTenAtOnce_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("part page") << "part";
        QTest::newRow("PDF host page") << "host";
        QTest::newRow("PDF") << "pdf";
    }
    void errorStatusesTenAtOnce()
    {
        QFETCH(QString, stage);
        DownloadRoutes::Part part;
        (stage == "part" ? part.PartPage : stage == "host" ? part.HostPage : part.PdfFile) = DownloadRoutes::ErrorStatus(404);
        for (int i = 0; i < 10; ++i)
            m_routes->Add(QStringLiteral("E%1").arg(i), part);
        for (int round = 0; round < 5; ++round) {
            std::vector<std::unique_ptr<MyDownLoad>> tasks;
            std::vector<std::unique_ptr<Watch>> watches;
            for (int i = 0; i < 10; ++i) {
                tasks.push_back(std::make_unique<MyDownLoad>());
                watches.push_back(std::make_unique<Watch>(*tasks.back()));
                QVERIFY(tasks.back()->DownLoad(m_routes->PartPageUrl(QStringLiteral("E%1").arg(i)), folder()));
            }
            QTRY_VERIFY_WITH_TIMEOUT(std::all_of(watches.cbegin(), watches.cend(), [](const auto &w) { return w->done(); }), 10000);
            for (const auto &task : tasks)
                QCOMPARE(task->FailureReason(), QStringLiteral("HTTP 404"));
            // Each task runs once more: a late second error of the first run would come before
            // the second run's end (in order), as an extra code (or Qt's complaint, see cleanup()).
            std::vector<QList<int>> firstRun;
            for (int i = 0; i < 10; ++i) {
                firstRun.push_back(watches[i]->codes);
                QVERIFY(tasks[i]->DownLoad(m_routes->PartPageUrl(QStringLiteral("E%1").arg(i)), folder()));
            }
            for (int i = 0; i < 10; ++i) {
                const Watch &watch = *watches[i];
                QTRY_VERIFY_WITH_TIMEOUT(watch.codes.size() >= 2 * firstRun[i].size() && watch.done(), 10000);
                QCOMPARE(watch.codes, firstRun[i] + firstRun[i]);
            }
        }
        QCOMPARE(entries(), QStringList());
    }

    void refusedConnectionFails()
    {
        quint16 port;
        {
            TestSite closed;
            QVERIFY(closed.Start());
            port = closed.Port();
        }
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(QStringLiteral("http://127.0.0.1:%1/datasheet/LM317.html").arg(port), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes, QList<int>{MyDownLoad::Failed});
        QCOMPARE(task.FailureReason(), QStringLiteral("connection refused"));
    }

    void slowButSteadyIsNoTimeout()
    {
        m_routes->Add("LM317", {.StatedSize = "2 KB", .PdfFile = DownloadRoutes::Both(DownloadRoutes::Slow(40, 60),
                                                                                    DownloadRoutes::NoContentLength())});
        MyDownLoad task;
        task.SetTimeout(1000); // far longer than any gap (a busy machine stretches them), shorter than the whole body
        Watch watch(task);
        QElapsedTimer took;
        took.start();
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 20000);
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QVERIFY2(took.elapsed() > 1000, "the body came faster than the idle limit: the test shows nothing");
        // Without a length the stated size stands for the total until the end.
        QVERIFY(watch.progress.size() >= 2);
        QCOMPARE(watch.progress.first().second, qint64(2048));
        const qint64 size = FileBytes(task.FilePath()).size();
        QCOMPARE(watch.progress.last(), qMakePair(size, size));
    }

    void taskGoneMidTransferLeavesNothing()
    {
        m_routes->Add("LM317", {.PdfFile = DownloadRoutes::Slow(100, 100)});
        auto task = std::make_unique<MyDownLoad>();
        QVERIFY(task->DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(task->BytesReceived() > 0, 10000);
        QCOMPARE(entries().size(), 1); // the hidden part file
        QVERIFY(entries().first().startsWith(QLatin1Char('.')));
        task.reset();
        QCOMPARE(entries(), QStringList());
    }

    // The saved file has the mode any new file gets.
    void savedModeFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
    }
    void savedModeFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const mode_t old = ::umask(mode_t(mask));
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        const bool done = QTest::qWaitFor([&] { return watch.done(); }, 10000);
        ::umask(old); // before any check can return
        QVERIFY(done);
        QCOMPARE(watch.codes.last(), 20);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(task.FilePath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The save folder is renamed or deleted while the PDF streams: the part file goes with the
    // folder it was made in, nothing is left anywhere, and the reason says what happened.
    void saveFolderGoneMidTransfer_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("renamed") << true;
        QTest::newRow("deleted") << false;
    }
    void saveFolderGoneMidTransfer()
    {
        QFETCH(bool, renamed);
        const QString sub = m_dir->filePath("Datasheets");
        const QString moved = m_dir->filePath("Moved");
        QVERIFY(QDir().mkpath(sub));
        m_routes->Add("LM317", {.Pdf = DownloadRoutes::LargePdf(1 << 20, AppConfig::Current().SiteTitlePhrase),
                                .PdfFile = DownloadRoutes::Slow(16 * 1024, 20)});
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), sub));
        QTRY_VERIFY_WITH_TIMEOUT(task.BytesReceived() > 0, 10000);
        QVERIFY(renamed ? QDir().rename(sub, moved) : QDir(sub).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 20000);
        QCOMPARE(watch.codes, (QList<int>{19, 11}));
        QCOMPARE(task.FailureReason(), QStringLiteral("save folder moved or deleted"));
        if (renamed)
            QTRY_COMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFileInfo::exists(sub));
    }

    // Cancel at each stage: idle at once, no event, no file left, and the task takes the next job.
    // A PDF that needs a password is a PDF: saved exactly as it came, even where the title
    // phrase stands in the clear (the metadata of a file encrypted without it).
    void lockedPdfKeptAsItCame_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("phrase in encrypted streams") << QStringList{};
        QTest::newRow("phrase in clear metadata") << QStringList{QStringLiteral("--cleartext-metadata")};
    }
    void lockedPdfKeptAsItCame()
    {
        QFETCH(QStringList, options);
        const QByteArray served = PdfFixtures::QpdfEncrypted(pdf(), QStringLiteral("secret"), options);
        QVERIFY2(!served.isEmpty(), "qpdf is needed (scripts/setup-deps installs it)");
        QCOMPARE(served.contains(AppConfig::Current().SiteTitlePhrase.toLatin1()), !options.isEmpty());
        m_routes->Add("VLK1117", {.Pdf = served});
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("VLK1117"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 20000);
        QCOMPARE(task.FailureReason(), QString());
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QVERIFY(task.Locked());
        QCOMPARE(entries(), QStringList{"VLK1117.pdf"});
        QCOMPARE(FileBytes(task.FilePath()), served);

        // The next download of the task is a plain one again.
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_COMPARE_WITH_TIMEOUT(watch.codes.size(), 4, 20000);
        QCOMPARE(watch.codes.last(), MyDownLoad::FileSaved);
        QVERIFY(!task.Locked());
    }

    // The check child crashing or hanging fails that one download; the one beside it is saved.
    void checkChildFaults_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crashes") << QByteArray(PdfCheck::CrashOnVariable) << "PDF could not be checked: the check crashed";
        QTest::newRow("hangs") << QByteArray(PdfCheck::HangOnVariable) << "PDF could not be checked: no answer within 2 s";
    }
    void checkChildFaults()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, reason);
        qputenv(variable.constData(), "poison-for-the-check");
        PdfChecker::SetTimeLimitMs(1500); // new children, which see the variable
        QByteArray poison = pdf();
        poison.insert(poison.indexOf('\n') + 1, "%poison-for-the-check\n");
        m_routes->Add("POISON", {.Pdf = poison});
        MyDownLoad bad, good;
        Watch badWatch(bad), goodWatch(good);
        QVERIFY(bad.DownLoad(m_routes->PartPageUrl("POISON"), folder()));
        QVERIFY(good.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(badWatch.done() && goodWatch.done(), 20000);
        qunsetenv(variable.constData());
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
        QCOMPARE(bad.FailureReason(), reason);
        QCOMPARE(goodWatch.codes.last(), MyDownLoad::FileSaved);
        QCOMPARE(entries(), QStringList{"LM317.pdf"});
    }

    // A cancel while the child checks the PDF: nothing is saved, nothing told later.
    void cancelWhileChecked()
    {
        qputenv(PdfCheck::HangOnVariable, "poison-for-the-check");
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
        QByteArray poison = pdf();
        poison.insert(poison.indexOf('\n') + 1, "%poison-for-the-check\n");
        m_routes->Add("POISON", {.Pdf = poison});
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("POISON"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(task.BytesReceived() == poison.size(), 10000);
        QVERIFY(task.Cancel());
        qunsetenv(PdfCheck::HangOnVariable);
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs); // the hung child goes
        QTRY_COMPARE(entries(), QStringList());
        QCOMPARE(watch.codes, QList<int>{MyDownLoad::PagePartRead});
        QCOMPARE(task.FailureReason(), QStringLiteral("cancelled"));
    }

    void cancel_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("part page requested") << "part";
        QTest::newRow("PDF streaming") << "pdf";
        QTest::newRow("all of the PDF in, being saved") << "saving";
    }
    void cancel()
    {
        QFETCH(QString, stage);
        using R = DownloadRoutes;
        const QByteArray large = R::LargePdf(4 << 20, AppConfig::Current().SiteTitlePhrase);
        if (stage == "part")
            m_routes->Add("LM317", {.PartPage = R::NeverAnswer()});
        else if (stage == "pdf")
            m_routes->Add("LM317", {.Pdf = large, .PdfFile = R::Slow(16 * 1024, 20)});
        else
            m_routes->Add("LM317", {.Pdf = large});
        MyDownLoad task;
        Watch watch(task);
        bool cancelled = false;
        if (stage == "saving") // the moment the last byte is counted, before the file has its name
            connect(&task, &MyDownLoad::ProgressChanged, &task, [&](qint64 got, qint64 all) {
                if (!cancelled && got == all)
                    cancelled = task.Cancel();
            });
        QVERIFY(!task.Cancel());
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        if (stage == "part")
            QTRY_COMPARE(m_site->RequestCount(m_routes->PartPagePath("LM317")), 1);
        if (stage == "pdf")
            QTRY_VERIFY_WITH_TIMEOUT(task.BytesReceived() > 0, 10000);
        if (stage != "saving") {
            cancelled = task.Cancel();
            QVERIFY(cancelled);
            QCOMPARE(task.Step(), 0);
        }
        // Either the cancel came before the file took its name, and nothing is left, or it came
        // too late to matter and the file is whole.
        QTRY_VERIFY_WITH_TIMEOUT(cancelled || watch.done(), 20000);
        if (cancelled) {
            QCOMPARE(task.Step(), 0);
            QCOMPARE(task.FailureReason(), QStringLiteral("cancelled"));
            QTRY_COMPARE(entries(), QStringList());
        } else {
            QCOMPARE(watch.codes.last(), 20);
            QCOMPARE(FileBytes(task.FilePath()), rewritten(large, "LM317.pdf"));
        }

        if (!cancelled)
            return;
        // The task runs again; what the cancelled run still had on its way would come before
        // this run's end (in order), so nothing arrives late when only this run's codes follow.
        m_routes->Add("LM317", {});
        const QList<int> beforeCancel = stage == "part" ? QList<int>{} : QList<int>{19};
        QCOMPARE(watch.codes, beforeCancel);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), folder()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes, beforeCancel + QList<int>({19, 20}));
        QCOMPARE(entries(), QStringList{"LM317.pdf"});
    }

    void unwritableFolderFails_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder is a file") << "file" << "save folder not found";
        QTest::newRow("folder gone") << "gone" << "save folder not found";
        QTest::newRow("read-only folder") << "ro" << "no permission";
    }
    void unwritableFolderFails()
    {
        QFETCH(QString, sub);
        QFETCH(QString, reason);
        QFile(m_dir->filePath("file")).open(QIODevice::WriteOnly);
        QDir(folder()).mkdir("ro");
        QFile::setPermissions(m_dir->filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        if (sub == "ro" && ::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        MyDownLoad task;
        Watch watch(task);
        QVERIFY(task.DownLoad(m_routes->PartPageUrl("LM317"), m_dir->filePath(sub)));
        QTRY_VERIFY_WITH_TIMEOUT(watch.done(), 10000);
        QCOMPARE(watch.codes, (QList<int>{MyDownLoad::PagePartRead, MyDownLoad::Failed}));
        QCOMPARE(task.FailureReason(), reason);
        QCOMPARE(m_site->RequestCount(m_routes->PdfPath("LM317")), 0); // nothing fetched in vain
        QCOMPARE(QDir(m_dir->filePath("ro")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_MyDownLoad)
#include "tst_mydownload.moc"
