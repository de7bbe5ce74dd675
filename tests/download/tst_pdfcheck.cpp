// The check a downloaded PDF passes before it takes its name: the same decisions in the check
// child and in this process; the child's crashes, hangs and nonsense cost one file each.
#include "checkworker.h"
#include "download/pdfcheck.h"
#include "downloadroutes.h"
#include "pdffixtures.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(PdfCheckResult::Kind)

namespace {
// A real PDF of `pages` pages with a line of text on each, as a PDF writer makes it.
QByteArray writtenPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("LM317 page %1").arg(i + 1));
        }
    }
    return buffer.data();
}

// What an error page dressed as a PDF looks like: the markers at both ends and HTML between.
const QByteArray FakePdf = "%PDF-<html><body><h1>503 Service Unavailable</h1><p>Please try again later.</p></body></html>%%EOF";

// A sound PDF with a marker comment in its first kilobyte, for the child's test hooks.
QByteArray markedPdf(const QByteArray &marker)
{
    QByteArray pdf = writtenPdf(1);
    const qsizetype line = pdf.indexOf('\n') + 1;
    return pdf.insert(line, "%" + marker + "\n");
}
} // namespace

class tst_PdfCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    QString put(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.part").arg(++m_serial));
        return PdfFixtures::WriteBytes(path, bytes) ? path : QString();
    }

    // The verdicts of the checker for these files, asked for all at once.
    QList<PdfCheckResult> checkAll(const QStringList &paths)
    {
        QObject context;
        QList<std::optional<PdfCheckResult>> results(paths.size());
        QList<std::shared_ptr<PdfCheckTicket>> tickets;
        for (qsizetype i = 0; i < paths.size(); ++i)
            tickets.append(PdfChecker::Check(paths[i], &context, [&results, i](const PdfCheckResult &r) { results[i] = r; }));
        const auto allIn = [&results] {
            return std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r.has_value(); });
        };
        if (!QTest::qWaitFor(allIn, 60000))
            return {};
        QList<PdfCheckResult> out;
        for (const auto &r : results)
            out.append(*r);
        return out;
    }
    PdfCheckResult checked(const QString &path)
    {
        const QList<PdfCheckResult> results = checkAll({path});
        return results.isEmpty() ? PdfCheckResult{PdfCheckResult::Unchecked, QStringLiteral("no verdict in time")} : results.first();
    }

    static void clearHooks()
    {
        for (const char *variable : {PdfCheck::CrashOnVariable, PdfCheck::HangOnVariable, PdfCheck::GarbleOnVariable})
            qunsetenv(variable);
    }

private slots:
    void init()
    {
        clearHooks();
        PdfChecker::SetWorkerProgram(QStringLiteral(VELLUMAR_PROGRAM));
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
    }

    // The table of files a site may send, checked by the child and in this process alike.
    void decisions_data()
    {
        QTest::addColumn<bool>("inChild");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PdfCheckResult::Kind>("verdict");
        QTest::addColumn<QString>("reason");
        const QByteArray real = writtenPdf(2);
        const QByteArray locked = PdfFixtures::QpdfEncrypted(real, QStringLiteral("secret"));
        const QByteArray ownerOnly = PdfFixtures::QpdfEncrypted(real, QString());
        QVERIFY2(!locked.isEmpty() && !ownerOnly.isEmpty(), "qpdf is needed (scripts/setup-deps installs it)");
        QByteArray damaged = real;
        damaged.replace(200, damaged.size() - 400, QByteArray(damaged.size() - 400, 'x'));
        const auto NotAPdf = QStringLiteral("not a PDF");
        struct Row {
            const char *name;
            QByteArray bytes;
            PdfCheckResult::Kind verdict;
            QString reason;
        };
        const QList<Row> rows = {
            {"written PDF", real, PdfCheckResult::Good, {}},
            {"the test site's PDF", DownloadRoutes::SmallPdf(AppConfig::Defaults().SiteTitlePhrase), PdfCheckResult::Good, {}},
            {"locked with a password (qpdf)", locked, PdfCheckResult::Locked, {}},
            {"locked, hand-made encryption dictionary", PdfFixtures::LockedPdfBytes(), PdfCheckResult::Locked, {}},
            {"encrypted, opens without a password", ownerOnly, PdfCheckResult::Good, {}},
            {"no pages", PdfFixtures::NoPagesPdfBytes(), PdfCheckResult::Refused, NotAPdf},
            {"damaged between its markers", damaged, PdfCheckResult::Refused, NotAPdf},
            {"error page between the markers", FakePdf, PdfCheckResult::Refused, NotAPdf},
            {"markers around junk", "%PDF-1.7\n" + QByteArray(3000, 'x') + "\n%%EOF\n", PdfCheckResult::Refused, NotAPdf},
            {"PDF header after the first 1024", QByteArray(1020, ' ') + real, PdfCheckResult::Refused, NotAPdf},
            {"an error page", "<html><body>Not here</body></html>", PdfCheckResult::Refused, NotAPdf},
            {"nothing at all", QByteArray(), PdfCheckResult::Refused, NotAPdf},
            {"cut short", real.left(real.size() - 200), PdfCheckResult::Refused, QStringLiteral("PDF cut short")},
        };
        for (const bool inChild : {true, false})
            for (const Row &row : rows)
                QTest::addRow("%s, %s", inChild ? "child" : "here", row.name) << inChild << row.bytes << row.verdict << row.reason;
    }
    void decisions()
    {
        QFETCH(bool, inChild);
        QFETCH(QByteArray, bytes);
        QFETCH(PdfCheckResult::Kind, verdict);
        QFETCH(QString, reason);
        const QString path = put(bytes);
        const PdfCheckResult result = inChild ? checked(path) : PdfCheck::CheckHere(path);
        QCOMPARE(result.Reason, reason);
        QCOMPARE(result.Verdict, verdict);
    }

    // A child that crashes, hangs or breaks the answer protocol costs the file it had; the
    // files asked for with it are checked by a new child.
    void childFaults_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crashes") << QByteArray(PdfCheck::CrashOnVariable) << "PDF could not be checked: the check crashed";
        QTest::newRow("hangs") << QByteArray(PdfCheck::HangOnVariable) << "PDF could not be checked: no answer within 2 s";
        QTest::newRow("garbles its answer") << QByteArray(PdfCheck::GarbleOnVariable)
                                            << "PDF could not be checked: the check gave a wrong answer";
    }
    void childFaults()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QString, reason);
        qputenv(variable.constData(), "poison-for-the-check");
        PdfChecker::SetTimeLimitMs(1500); // the children start anew, with the variable
        const QString poison = put(markedPdf("poison-for-the-check"));
        QStringList paths{poison};
        for (int i = 0; i < 6; ++i)
            paths.append(put(writtenPdf(1)));
        const int startedBefore = PdfChecker::ChildrenStarted();
        const QList<PdfCheckResult> results = checkAll(paths);
        QCOMPARE(results.size(), paths.size());
        QCOMPARE(results.first().Verdict, PdfCheckResult::Unchecked);
        QCOMPARE(results.first().Reason, reason);
        for (qsizetype i = 1; i < results.size(); ++i)
            QCOMPARE(results[i].Verdict, PdfCheckResult::Good);
        // The failed child was replaced, and the rest were checked by long-lived ones.
        QVERIFY(PdfChecker::ChildrenStarted() - startedBefore <= PdfChecker::MaxChildren + 1);
        // And the same file again: the same verdict, the program goes on.
        QCOMPARE(checked(poison).Reason, reason);
    }

    // One child checks file after file: the PDF library's tables are built once per child.
    void childrenLive()
    {
        const int startedBefore = PdfChecker::ChildrenStarted();
        for (int round = 0; round < 3; ++round) {
            QStringList paths;
            for (int i = 0; i < 20; ++i)
                paths.append(put(i % 4 == 3 ? FakePdf : writtenPdf(1)));
            const QList<PdfCheckResult> results = checkAll(paths);
            QCOMPARE(results.size(), paths.size());
            for (qsizetype i = 0; i < results.size(); ++i)
                QCOMPARE(results[i].Verdict, i % 4 == 3 ? PdfCheckResult::Refused : PdfCheckResult::Good);
        }
        QVERIFY(PdfChecker::ChildrenStarted() - startedBefore <= PdfChecker::MaxChildren);
    }

    // Children stopped while a file waits for its verdict (another program or limit is set, the
    // program ends): the file is told it was not checked, never left waiting.
    void stoppedWhileChecking()
    {
        qputenv(PdfCheck::HangOnVariable, "poison-for-the-check");
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
        QObject context;
        std::optional<PdfCheckResult> result;
        const auto ticket = PdfChecker::Check(put(markedPdf("poison-for-the-check")), &context,
                                              [&result](const PdfCheckResult &r) { result = r; });
        // Whether the file is still queued or with the child by now, it is told.
        clearHooks();
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->Reason, QStringLiteral("PDF could not be checked: the check was stopped"));
    }

    void childCannotStart()
    {
        PdfChecker::SetWorkerProgram(m_dir.filePath(QStringLiteral("no-such-program")));
        const PdfCheckResult result = checked(put(writtenPdf(1)));
        QCOMPARE(result.Verdict, PdfCheckResult::Unchecked);
        QVERIFY2(result.Reason.startsWith(QLatin1String("PDF could not be checked: the check cannot be started")),
                 qPrintable(result.Reason));
        PdfChecker::SetWorkerProgram(QStringLiteral(VELLUMAR_PROGRAM));
        QCOMPARE(checked(put(writtenPdf(1))).Verdict, PdfCheckResult::Good);
    }

    // The child's answer lines: what it may say, and what makes it untrusted.
    void answerLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << QByteArray("good") << true;
        QTest::newRow("locked") << QByteArray("locked") << true;
        QTest::newRow("refused") << QByteArray("refused not a PDF") << true;
        QTest::newRow("refused without a reason") << QByteArray("refused ") << false;
        QTest::newRow("a control character in the reason") << QByteArray("refused a%1Bb") << false;
        QTest::newRow("anything else") << QByteArray("GOOD") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void answerLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const std::optional<PdfCheckResult> answer = PdfCheck::ReadAnswer(line);
        QCOMPARE(answer.has_value(), valid);
        if (valid)
            QCOMPARE(PdfCheck::AnswerLine(*answer), line + '\n');
    }

    void cleanupTestCase()
    {
        clearHooks();
        PdfChecker::SetTimeLimitMs(PdfChecker::DefaultTimeLimitMs);
    }
};

QTEST_MAIN(tst_PdfCheck)
#include "tst_pdfcheck.moc"
