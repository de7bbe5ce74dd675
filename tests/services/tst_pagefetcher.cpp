/*
 * Runs GetUrlStr against an in-process HTTP site and compares the text it returns with the body
 * the site was told to send. Each route handler fills in a TestSite::Reply with a status, piece
 * size, delay, length header or cut, which is how slow, broken and oversized pages are produced.
 * The call has no separate error result: a failure shows only as empty or shortened text. Every
 * test gets a fresh site from init, and the code page selection, which is shared by the process,
 * is reset before and after it.
 */
#include "services/codepage.h"
#include "services/pagefetcher.h"
#include "testsite.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

// GetUrlStr runs its own event loop while it waits, so the in-process site goes on serving.
class tst_PageFetcher : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> m_site;

    QString url(const QString &path) const { return m_site->BaseUrl() + path; }

    // Fills the buffer with a to z over and over, so a byte's value depends on its position and a
    // lost, repeated or swapped piece of, say, 700 or 1000 bytes breaks the pattern. The bytes are
    // plain ASCII, which reads the same in GBK and Latin-1, so the expected text can be built with
    // fromLatin1.
    static QByteArray ascii(qsizetype size)
    {
        QByteArray bytes(size, 'x');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 26);
        return bytes;
    }

private slots:
    void init()
    {
        // A selection made in one test, such as GBK, would otherwise decide how the next one's
        // pages are decoded.
        CodePage::Select(QString());
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
    }
    void cleanup()
    {
        m_site.reset();
        CodePage::Select(QString());
    }

    // The whole body, however it arrives.
    void wholeBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<bool>("contentLength");
        QTest::newRow("exactly 2048 bytes") << ascii(2048) << 0 << true;
        QTest::newRow("2049 bytes") << ascii(2049) << 0 << true;
        QTest::newRow("empty body") << QByteArray() << 0 << true;
        QTest::newRow("empty body, no length") << QByteArray() << 0 << false;
        QTest::newRow("one byte") << QByteArray("x") << 0 << true;
        QTest::newRow("in 700-byte pieces") << ascii(5000) << 700 << true;
        // Without a length header the closing of the connection marks the end of the body, so the
        // fetch must take it as a normal end and return all 9000 bytes.
        QTest::newRow("ended by closing") << ascii(9000) << 1000 << false;
        QTest::newRow("one megabyte") << ascii(1024 * 1024) << 64 * 1024 << true;
    }
    void wholeBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, chunkBytes);
        QFETCH(bool, contentLength);
        m_site->Route(QStringLiteral("/page"), [=](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = chunkBytes;
            // The pause gives the pieces a chance to arrive as separate reads instead of being
            // merged into one.
            reply.chunkDelayMs = chunkBytes ? 5 : 0;
            reply.sendContentLength = contentLength;
            return reply;
        });
        const QString text = GetUrlStr(url(QStringLiteral("/page")));
        // The sizes are compared first, so a lost piece is reported as two numbers before the
        // texts, up to a megabyte long, are compared.
        QCOMPARE(text.size(), body.size());
        QCOMPARE(text, QString::fromLatin1(body));
    }

    // The body is decoded as one sequence: a double-byte character split over two pieces, at
    // bytes 2048 and 2049, comes out once and whole.
    void doubleByteAcrossPieces()
    {
        QVERIFY(CodePage::Select(QStringLiteral("GBK")));
        const QString middle = QStringLiteral("低功耗");
        // With 2047 single bytes in front, the first byte of the first Chinese character is the
        // last one of the first 2048-byte piece, and its second byte opens the next piece.
        // Decoding each piece by itself would spoil that character.
        const QByteArray body = ascii(2047) + CodePage::Encode(middle) + "tail";
        // Confirms that the character really straddles the boundary; if it did not, the test would
        // pass without testing anything.
        QCOMPARE(body.mid(2047, 2), CodePage::Encode(QStringLiteral("低")));
        m_site->Route(QStringLiteral("/gbk"), [body](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = 2048;
            reply.chunkDelayMs = 50;
            return reply;
        });
        QCOMPARE(GetUrlStr(url(QStringLiteral("/gbk"))), QString::fromLatin1(ascii(2047)) + middle + QStringLiteral("tail"));
    }

    // The status is not looked at: an error page comes back as its body.
    void errorStatusGivesItsBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    void errorStatusGivesItsBody()
    {
        QFETCH(int, status);
        m_site->Route(QStringLiteral("/error"), [status](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.status = status;
            reply.body = "<html><body>Something went wrong</body></html>";
            return reply;
        });
        QCOMPARE(GetUrlStr(url(QStringLiteral("/error"))), QStringLiteral("<html><body>Something went wrong</body></html>"));
    }

    void failureGivesEmptyText_data()
    {
        QTest::addColumn<QString>("address");
        // Listening without naming a port makes the system pick a free one. Closing the server
        // again leaves a port number at which a connection should be refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close(); // nothing listens there now
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:%1/view.jsp").arg(closedPort);
        QTest::newRow("empty address") << QString();
        QTest::newRow("not an address") << QStringLiteral("::not a url::");
        QTest::newRow("unsupported scheme") << QStringLiteral("gopher://127.0.0.1/");
    }
    void failureGivesEmptyText()
    {
        QFETCH(QString, address);
        // A null and an empty QString compare equal, so either is accepted.
        QCOMPARE(GetUrlStr(address), QString());
    }

    // A connection cut during the body gives the bytes that came before it.
    void brokenConnectionGivesWhatArrived()
    {
        const QByteArray body = ascii(6000);
        m_site->Route(QStringLiteral("/drop"), [body](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = 1000;
            reply.chunkDelayMs = 20;
            // The cut falls on a piece boundary: three pieces of 1000 bytes go out and the other
            // 3000 bytes never do, so the expected text is exactly the first half.
            reply.dropAfterBytes = 3000;
            return reply;
        });
        QCOMPARE(GetUrlStr(url(QStringLiteral("/drop"))), QString::fromLatin1(body.left(3000)));
    }

    // No cache anywhere: every call reaches the server and gets its current answer.
    void everyCallReachesTheServer()
    {
        int served = 0;
        // The handler holds a reference to the local counter, which is valid because both fetches
        // finish before this function returns.
        m_site->Route(QStringLiteral("/count"), [&served](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = "answer " + QByteArray::number(++served);
            // Invites any cache to reuse the first answer for an hour, so getting "answer 2" shows
            // that the header had no such effect.
            reply.extraHeaders = {{"Cache-Control", "max-age=3600"}};
            return reply;
        });
        QCOMPARE(GetUrlStr(url(QStringLiteral("/count"))), QStringLiteral("answer 1"));
        QCOMPARE(GetUrlStr(url(QStringLiteral("/count"))), QStringLiteral("answer 2"));
        QCOMPARE(m_site->RequestCount(QStringLiteral("/count")), 2);
    }

    void requestAsSent()
    {
        m_site->RouteStatic(QStringLiteral("/view.jsp"), "ok");
        QCOMPARE(GetUrlStr(url(QStringLiteral("/view.jsp?Searchword=") + QueryValue(QStringLiteral("a b")))), QStringLiteral("ok"));
        const TestSite::Request &request = m_site->Requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        // The blank must travel as %20, not as a plus sign, and the rest of the address must
        // arrive unchanged.
        QCOMPARE(request.target, QByteArray("/view.jsp?Searchword=a%20b"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Microsoft Internet Explorer 6.0"));
    }

    void redirectIsFollowed()
    {
        m_site->Route(QStringLiteral("/old"), [](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.status = 302;
            reply.body = "moved";
            // The target has no host, so it must be resolved against the address first asked for.
            // The text "moved" must not show up in the result.
            reply.extraHeaders = {{"Location", "/new"}};
            return reply;
        });
        m_site->RouteStatic(QStringLiteral("/new"), "the new page");
        QCOMPARE(GetUrlStr(url(QStringLiteral("/old"))), QStringLiteral("the new page"));
    }

    // The time-out counts silence, not the whole transfer.
    void idleTimeOut_data()
    {
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<int>("chunkDelayMs");
        QTest::addColumn<bool>("neverAnswer");
        QTest::addColumn<int>("expectedBytes");
        QTest::newRow("no answer at all") << 0 << 0 << true << 0;
        // The next piece would come after 60000 ms, far beyond the 400 ms of silence allowed, so
        // only the first 1000 bytes are returned.
        QTest::newRow("stalls after the first piece") << 1000 << 60000 << false << 1000;
        QTest::newRow("slow but steady") << 500 << 100 << false << 5000;
    }
    void idleTimeOut()
    {
        QFETCH(int, chunkBytes);
        QFETCH(int, chunkDelayMs);
        QFETCH(bool, neverAnswer);
        QFETCH(int, expectedBytes);
        const QByteArray body = ascii(5000);
        m_site->Route(QStringLiteral("/stall"), [=](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = chunkBytes;
            reply.chunkDelayMs = chunkDelayMs;
            reply.neverAnswer = neverAnswer;
            return reply;
        });
        // 10 pieces 100 ms apart take a second, well beyond the 400 ms of silence allowed.
        QCOMPARE(GetUrlStr(url(QStringLiteral("/stall")), 400), QString::fromLatin1(body.left(expectedBytes)));
    }

    // A site that trickles ten bytes every 100 ms (50 s for the page) never lets the idle
    // time-out fire. How the fetch ends early: the whole-page deadline, or the program ending
    // (one fetch, or one fetch nested in another's wait). Each gives what arrived.
    void trickledPageEndsEarly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("whole-page deadline") << "deadline";
        QTest::newRow("aborted") << "abort";
        QTest::newRow("aborted while a nested fetch waits") << "nested";
    }
    void trickledPageEndsEarly()
    {
        QFETCH(QString, how);
        const QByteArray body = ascii(5000);
        m_site->Route(QStringLiteral("/trickle"), [=](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = 10;
            reply.chunkDelayMs = 100;
            return reply;
        });
        const QString page = url(QStringLiteral("/trickle"));
        // How many bytes arrive depends on timing, so no exact length is expected: the text must
        // be a beginning of the body, neither empty nor complete. Since the body is ASCII,
        // toLatin1 gives back the original bytes.
        auto isStart = [&body](const QString &text) {
            return !text.isEmpty() && text.size() < body.size() && body.startsWith(text.toLatin1());
        };
        if (how == "deadline") {
            // The idle time of 30000 ms cannot run out here, which leaves the last argument, 1000
            // ms for the whole page, to end the fetch after roughly 100 of the 5000 bytes.
            QVERIFY(isStart(GetUrlStr(page, 30000, DefaultPageLimitBytes, 1000)));
            return;
        }
        QString inner;
        if (how == "abort") {
            // Armed before the blocking call, because the timer fires inside that call's own event
            // loop. The 800 ms leave time for some pieces to arrive, without which isStart would
            // reject the text.
            QTimer::singleShot(800, &AbortPageFetches);
        } else {
            // After 400 ms the outer fetch's event loop runs this handler, which arms the abort
            // and then blocks in a fetch of its own. The abort fires about 800 ms later inside the
            // inner wait and must end both fetches. The outer call cannot return before the
            // handler does, so inner is already set when it is checked below.
            QTimer::singleShot(400, [&] {
                QTimer::singleShot(800, &AbortPageFetches);
                inner = GetUrlStr(page);
            });
        }
        QVERIFY(isStart(GetUrlStr(page)));
        if (how == "nested")
            QVERIFY(isStart(inner));
    }

    // A body beyond the limit is cut there and the call returns, so a site that never stops
    // sending cannot fill the memory.
    void bodyBeyondTheLimitIsCut_data()
    {
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<int>("expectedBytes");
        QTest::newRow("at once") << 50000 << 0 << true << 4096;
        QTest::newRow("in pieces, no length") << 50000 << 1000 << false << 4096;
        // The limit is inclusive: a body of exactly 4096 bytes is kept whole, as is one of 4095 in
        // the next row.
        QTest::newRow("exactly the limit") << 4096 << 0 << true << 4096;
        QTest::newRow("below the limit") << 4095 << 0 << true << 4095;
    }
    void bodyBeyondTheLimitIsCut()
    {
        QFETCH(int, bodyBytes);
        QFETCH(int, chunkBytes);
        QFETCH(bool, withLength);
        QFETCH(int, expectedBytes);
        const QByteArray body = ascii(bodyBytes);
        m_site->Route(QStringLiteral("/big"), [=](const TestSite::Request &) {
            TestSite::Reply reply;
            reply.body = body;
            reply.chunkBytes = chunkBytes;
            reply.chunkDelayMs = 5;
            reply.sendContentLength = withLength;
            return reply;
        });
        // The idle time is passed only to reach the third argument, the limit in bytes.
        QCOMPARE(GetUrlStr(url(QStringLiteral("/big")), 30000, 4096), QString::fromLatin1(body.left(expectedBytes)));
    }
};

QTEST_GUILESS_MAIN(tst_PageFetcher)
#include "tst_pagefetcher.moc"
