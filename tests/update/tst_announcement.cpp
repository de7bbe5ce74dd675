/*
 * Checks how the text of an update page becomes an announcement, and how that leads to a version
 * comparison, the messages for the user and a download address. The _data functions supply rows to
 * the test functions of the same name, which run once per row. A page goes through
 * ReadAnnouncement, whose result is empty when the page is refused; otherwise IsNewer compares it
 * with 62 as the running revision. Everything works on plain strings, with no network and no
 * window.
 */
#include "update/announcement.h"

#include <QTest>

class tst_Announcement : public QObject {
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("isAnnouncement");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("link");
        const QString q = QStringLiteral("\"");
        // The text between the colon and the < is kept with its leading blank; its last dotted
        // part, 63, is above 62, so it is newer. The link is what stands between the two quotes.
        QTest::newRow("worked example") << "Vellumar.exe: 1.0.0.63</td><td><a href=" + q + "files/setup.zip" + q + ">get</a>"
                                        << true << " 1.0.0.63" << true << "files/setup.zip";
        // Just the last part counts: 5 is below 62, whatever the first number says.
        QTest::newRow("2.0.0.5 is not newer than 62") << "Vellumar.exe:2.0.0.5<a href=" + q + "x" + q
                                                      << true << "2.0.0.5" << false << "x";
        QTest::newRow("equal revision") << "Vellumar.exe:1.0.0.62<a href=" + q + "x" + q << true << "1.0.0.62" << false << "x";
        QTest::newRow("no dot: all is the revision") << "Vellumar.exe: 63 <" + q + "y" + q << true << " 63 " << true << "y";
        QTest::newRow("text before the name ignored") << "Other.exe: 9.9.9.99 <p> Vellumar.exe:1.0.0.70<" + q + "z" + q
                                                      << true << "1.0.0.70" << true << "z";
        QTest::newRow("second occurrence ignored") << "Vellumar.exe:1.0.0.1<" + q + "a" + q + " Vellumar.exe:1.0.0.99<" + q + "b" + q
                                                   << true << "1.0.0.1" << false << "a";
        QTest::newRow("empty page") << QString() << false << "" << false << "";
        QTest::newRow("no executable name") << QStringLiteral("<html>1.0.0.99</html>") << false << "" << false << "";
        // The colon in 9:9 stands before the name and must not be taken for the one that opens the
        // version.
        QTest::newRow("no colon after the name") << QStringLiteral("9:9 Vellumar.exe 1.0.0.99<\"a\"") << false << "" << false << "";
        QTest::newRow("no < after the colon") << QStringLiteral("Vellumar.exe: 1.0.0.99") << false << "" << false << "";
        QTest::newRow("revision not a number") << QStringLiteral("Vellumar.exe: 1.0.0.abc<\"a\"") << false << "" << false << "";
        QTest::newRow("revision inf") << QStringLiteral("Vellumar.exe: 1.0.0.inf<\"a\"") << false << "" << false << "";
        QTest::newRow("revision INF without dots") << QStringLiteral("Vellumar.exe: INF <\"a\"") << false << "" << false << "";
        QTest::newRow("revision nan") << QStringLiteral("Vellumar.exe: 1.0.0.nan<\"a\"") << false << "" << false << "";
        QTest::newRow("empty revision") << QStringLiteral("Vellumar.exe: 1.0.0.<\"a\"") << false << "" << false << "";
        QTest::newRow("one quote only") << QStringLiteral("Vellumar.exe: 1.0.0.99<a href=\"x") << false << "" << false << "";
        QTest::newRow("no quotes") << QStringLiteral("Vellumar.exe: 1.0.0.99<a>") << false << "" << false << "";
    }
    void reading()
    {
        QFETCH(QString, page);
        QFETCH(bool, isAnnouncement);
        QFETCH(QString, announced);
        QFETCH(bool, newer);
        QFETCH(QString, link);
        const auto a = ReadAnnouncement(page);
        QCOMPARE(bool(a), isAnnouncement);
        // A refused page has no fields to read; the other columns of its row are fillers.
        if (!a)
            return;
        QCOMPARE(a->Announced, announced);
        QCOMPARE(IsNewer(*a, 62), newer);
        QCOMPARE(a->Link, link);
    }

    void texts()
    {
        const auto a = ReadAnnouncement(QStringLiteral("Vellumar.exe: 1.0.0.63</td><td><a href=\"files/setup.zip\">get</a>"));
        QVERIFY(a);
        const QString running = RunningVersionText(1, 0, 62);
        QCOMPARE(running, QStringLiteral("1.0.0.62"));
        // Two blanks follow the colon in the second line: one belongs to the message, the other is
        // the leading blank kept in Announced.
        QCOMPARE(UpdateQuestion(running, *a),
                 QStringLiteral("你的程序版本: 1.0.0.62\r\n最新版本:  1.0.0.63\r\n现在更新吗？"));
        QCOMPARE(UpToDateNotice(running), QStringLiteral("你的程序版本: 1.0.0.62\r\n已经的最新版本了！"));
    }

    void downloadAddress_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::newRow("worked example") << "files/setup.zip" << "http://update.example.com/files/setup.zip";
        QTest::newRow("blank escaped") << "files/set up.zip" << "http://update.example.com/files/set%20up.zip";
        QTest::newRow("another host stays a path") << "http://elsewhere.example/x" << "http://update.example.com/http://elsewhere.example/x";
        // Put straight behind the base host, the @ would turn that host into a user name and
        // elsewhere.example into the host; the slash between them keeps the link in the path.
        QTest::newRow("user part cannot move the host") << "@elsewhere.example/x" << "http://update.example.com/@elsewhere.example/x";
    }
    void downloadAddress()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        const auto url = DownloadAddress(QStringLiteral("http://update.example.com"), link);
        if (address.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url);
        // Compared in encoded form, since the default form of toString shows %20 as a blank.
        QCOMPARE(url->toString(QUrl::FullyEncoded), address);
        QCOMPARE(url->host(), QStringLiteral("update.example.com"));
    }
};

QTEST_GUILESS_MAIN(tst_Announcement)
#include "tst_announcement.moc"
