/*
 * Checks PageRequest, one asynchronous fetch on a network manager supplied by the caller, against
 * an in-process site. A request starts when it is constructed and emits Finished once, after which
 * Result holds the text that arrived and a Failure reason, empty on success. The two are
 * independent, so an error page or a broken transfer keeps its text. Nothing arrives unless the
 * event loop runs, hence the waits through QSignalSpy and the QTRY macros.
 */
#include "services/pagerequest.h"
#include "testsite.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(TestSite::Reply)

class TestPageRequest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
    }

    void outcome_data()
    {
        QTest::addColumn<TestSite::Reply>("reply");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");

        TestSite::Reply ok;
        ok.body = "<html>page</html>";
        QTest::newRow("whole page") << ok << qint64(1 << 20) << 60000 << "<html>page</html>" << "";
        TestSite::Reply error = ok;
        error.status = 503;
        QTest::newRow("error status: the body, and the reason") << error << qint64(1 << 20) << 60000 << "<html>page</html>"
                                                                << "HTTP 503";
        QTest::newRow("cut at the limit is no failure") << ok << qint64(6) << 60000 << "<html>" << "";
        TestSite::Reply dropped = ok;
        dropped.dropAfterBytes = 6;
        // The piece size equals the cut position, so the 6 bytes of "<html>" go out as one whole
        // piece before the connection is dropped.
        dropped.chunkBytes = 6;
        dropped.chunkDelayMs = 50;
        QTest::newRow("connection cut: what came, and the reason") << dropped << qint64(1 << 20) << 60000 << "<html>"
                                                                   << "connection lost";
        TestSite::Reply trickle = ok;
        trickle.chunkBytes = 1;
        trickle.chunkDelayMs = 40;
        // Pieces leave at about 0, 40, 80 and 120 ms, so four bytes, "<htm", fit before the 150 ms
        // deadline. As this depends on timing, outcome() takes the text of this row as a required
        // beginning and not as the exact result.
        QTest::newRow("a trickle past the deadline") << trickle << qint64(1 << 20) << 150 << "<htm" << "timed out";
    }

    void outcome()
    {
        QFETCH(TestSite::Reply, reply);
        QFETCH(qint64, maxBytes);
        QFETCH(int, deadlineMs);
        m_site->Route(QStringLiteral("/p"), [reply](const TestSite::Request &) { return reply; });
        QNetworkAccessManager network;
        PageRequest request(&network, m_site->BaseUrl() + QStringLiteral("/p"), 30000, maxBytes, deadlineMs);
        QVERIFY(!request.IsFinished()); // never inside the constructor
        // The spy can only be attached after construction, so a signal sent from the constructor
        // would be missed and the wait below would fail.
        QSignalSpy finished(&request, &PageRequest::Finished);
        QVERIFY(finished.wait(10000));
        QFETCH(QString, text);
        QVERIFY2(request.Result().Text.startsWith(text), qPrintable(request.Result().Text));
        if (QTest::currentDataTag() != QByteArray("a trickle past the deadline"))
            QCOMPARE(request.Result().Text, text);
        QTEST(request.Result().Failure, "failure");
        QCOMPARE(finished.count(), 1);
    }

    // Several on one manager at once, each told its own page; one deleted midway tells nothing.
    void sideBySide()
    {
        m_site->Route(QStringLiteral("/a"), [](const TestSite::Request &) { TestSite::Reply r; r.body = "A"; r.answerDelayMs = 100; return r; });
        m_site->Route(QStringLiteral("/b"), [](const TestSite::Request &) { TestSite::Reply r; r.body = "B"; return r; });
        m_site->Route(QStringLiteral("/c"), [](const TestSite::Request &) { TestSite::Reply r; r.neverAnswer = true; return r; });
        // Declared before the requests that use it, so it is destroyed after them.
        QNetworkAccessManager network;
        PageRequest a(&network, m_site->BaseUrl() + QStringLiteral("/a"));
        PageRequest b(&network, m_site->BaseUrl() + QStringLiteral("/b"));
        // Allocated on the heap, unlike the others, so that it can be deleted while its fetch is
        // still running.
        auto *c = new PageRequest(&network, m_site->BaseUrl() + QStringLiteral("/c"));
        QSignalSpy told(c, &PageRequest::Finished);
        QSignalSpy aDone(&a, &PageRequest::Finished);
        QTRY_VERIFY(b.IsFinished());
        QVERIFY(!a.IsFinished()); // b did not wait for a
        QVERIFY(aDone.wait(10000));
        QCOMPARE(a.Result().Text, QStringLiteral("A"));
        QCOMPARE(b.Result().Text, QStringLiteral("B"));
        // Waits until the site has the request, so that the delete hits a fetch under way and not
        // one still to be sent.
        QTRY_COMPARE(m_site->RequestCount(QStringLiteral("/c")), 1);
        delete c;
        QCOMPARE(told.count(), 0);

        // Stopped: told at once, with what arrived.
        PageRequest d(&network, m_site->BaseUrl() + QStringLiteral("/c"));
        QSignalSpy stopped(&d, &PageRequest::Finished);
        QTRY_COMPARE(m_site->RequestCount(QStringLiteral("/c")), 2);
        d.Stop();
        // No event loop runs between Stop and this check, so the signal must be sent before Stop
        // returns.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(d.Result().Failure, QStringLiteral("stopped"));
        // Stopping a finished request must do nothing: the count stays at 1.
        d.Stop();
        QCOMPARE(stopped.count(), 1);
    }

private:
    // Replaced by init before each test function and each table row, so routes and request counts
    // start afresh.
    std::unique_ptr<TestSite> m_site;
};

QTEST_GUILESS_MAIN(TestPageRequest)
#include "tst_pagerequest.moc"
