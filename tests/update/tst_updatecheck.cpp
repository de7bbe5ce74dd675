#include "modalhelper.h"
#include "windowclicks.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "testsite.h"
#include "urlcatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>


class tst_UpdateCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    // Lives as long as the test object and takes file, http and https addresses, so no browser
    // opens; init() therefore has to empty its list between tests.
    UrlCatcher m_catcher;

    void serve(const QByteArray &page) { m_site->RouteStatic(QStringLiteral("/file.htm"), page); }

    // autoUpdate is 1 to let the start-up check run and 0 to leave checking to a click. A failed
    // QVERIFY here returns from this helper, not from the test that called it.
    void writeSettings(int autoUpdate)
    {
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {autoUpdate, 0, 0, 0, m_dir->path()}));
    }

    QByteArray settingsBytes() const
    {
        QFile f(DataPaths::SettingsFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static constexpr const char *newer = "<p>Vellumar.exe: 1.0.0.63</td><td><a href=\"files/set up.zip\">get</a>";
    static constexpr const char *current = "<p>Vellumar.exe: 1.0.0.62</td><td><a href=\"files/setup.zip\">get</a>";

private slots:
    void initTestCase()
    {
        // Closing a test's window would otherwise count as closing the last one and ask the
        // application to quit while later tests still need its event loop.
        qApp->setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
        AppConfig config = AppConfig::Defaults();
        config.UpdateServerBase = m_site->BaseUrl();
        config.MakerWebAddress = QStringLiteral("http://maker.example.com/home");
        config.SupportMessengerId = QStringLiteral("12345");
        config.SupportEmailAddress = QStringLiteral("help@maker.example.com");
        AppConfig::SetCurrent(config);
        m_catcher.Urls.clear();
    }

    void startUpUpToDateIsSilentClickSpeaks()
    {
        serve(current);
        writeSettings(1);
        frmMain w;
        w.SetTerminator([] {});
        ModalAnswer unexpected;
        // Armed before Load() so that a box at start-up could not block the test. As none is
        // expected there, the same answer is still waiting for the box the click opens.
        AnswerNextBox(&unexpected, QMessageBox::Ok);
        w.Load();
        WaitForLoad(w);
        QCOMPARE(m_site->RequestCount(QStringLiteral("/file.htm")), 1);
        QVERIFY(w.Update().AnnounceUpToDate);

        // A click on the label speaks; the timer above answers it.
        ClickControl(&w, "LblUpdata");
        QVERIFY(unexpected.seen);
        QCOMPARE(unexpected.text, QStringLiteral("你的程序版本: 1.0.0.62\r\n已经的最新版本了！"));
        QCOMPARE(unexpected.icon, QMessageBox::Information);
        QCOMPARE(unexpected.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        // The click fetches the page again instead of reusing the start-up result.
        QCOMPARE(m_site->RequestCount(QStringLiteral("/file.htm")), 2);
    }

    void optionOffSendsNoRequest()
    {
        serve(newer);
        writeSettings(0);
        frmMain w;
        w.SetTerminator([] {});
        w.Load();
        WaitForLoad(w);
        QCOMPARE(m_site->RequestCount(QStringLiteral("/file.htm")), 0);
        QVERIFY(w.Update().AnnounceUpToDate);
    }

    void newerAnsweredNoGoesOn()
    {
        serve(newer);
        writeSettings(1);
        frmMain w;
        bool ended = false;
        w.SetTerminator([&] { ended = true; });
        ModalAnswer question;
        AnswerNextBox(&question, QMessageBox::No);
        w.Load();
        WaitForLoad(w);
        QVERIFY(question.seen);
        QCOMPARE(question.text, QStringLiteral("你的程序版本: 1.0.0.62\r\n最新版本:  1.0.0.63\r\n现在更新吗？"));
        QCOMPARE(question.icon, QMessageBox::Information);
        QCOMPARE(question.buttons.size(), 2);
        QVERIFY(!ended);
        QVERIFY(w.Update().AnnounceUpToDate); // start-up went on to its end
        QVERIFY(m_catcher.Urls.isEmpty());
    }

    void yesStartsTheUpdaterAndEndsWithoutSaving()
    {
        serve(newer);
        writeSettings(1);
        // Taken after writeSettings() and before the window exists, so the comparison after
        // close() shows whether the window wrote to the file.
        const QByteArray before = settingsBytes();
        const QString marker = QDir(m_dir->path()).filePath(QStringLiteral("updater-ran"));
        const QString updater = QDir(m_dir->path()).filePath(QStringLiteral("Update.exe"));
        {
            // The block closes the file before it is run: Linux refuses to execute a file that is
            // still open for writing.
            QFile script(updater);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        }
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        frmMain w;
        bool ended = false;
        w.SetTerminator([&] { ended = true; });
        // Has to be set before Load(), since the question and the start of the updater come during
        // loading.
        w.Update().UpdaterPath = updater;
        ModalAnswer question;
        AnswerNextBox(&question, QMessageBox::Yes);
        w.Load();
        WaitForLoad(w);
        QVERIFY(question.seen);
        QVERIFY(ended);
        QVERIFY(!w.Update().AnnounceUpToDate); // ended inside the start-up check, before the history
        // The updater is a process of its own, so its marker file may appear a little later;
        // QTRY_VERIFY polls for it.
        QTRY_VERIFY(QFile::exists(marker));
        w.close();
        QCOMPARE(settingsBytes(), before);
        QVERIFY(m_catcher.Urls.isEmpty());
    }

    void anUpdaterThatCannotStartIsReportedAndTheAddressOpened_data()
    {
        // The second row passes its length, 12, because its bytes include zeros at which a C
        // string would end. Its literal is split after \x7f, since the hex escape would otherwise
        // take the E as one more digit.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::newRow("no executable bit") << QByteArray("#!/bin/sh\nexit 0\n") << false;
        // A cut-off program header: no loader takes it (unlike a Windows program, which a
        // registered emulator might).
        QTest::newRow("not a program for this system") << QByteArray("\x7f" "ELF\2\1\1\0\0\0\0\0", 12) << true;
    }

    void anUpdaterThatCannotStartIsReportedAndTheAddressOpened()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        serve(newer);
        writeSettings(0);
        const QString updater = QDir(m_dir->path()).filePath(QStringLiteral("Update.exe"));
        {
            QFile file(updater);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | (executable ? QFile::ExeOwner : QFile::Permissions()));
        frmMain w;
        bool ended = false;
        w.SetTerminator([&] { ended = true; });
        w.Update().UpdaterPath = updater;
        w.Load();
        WaitForLoad(w);
        ModalAnswer question;
        ModalAnswer failure;
        // The second answer is armed from the callback of the first, so it waits for the failure
        // box that follows the question and not for the question itself.
        AnswerNextBox(&question, QMessageBox::Yes, [&](QMessageBox *) { AnswerNextBox(&failure, QMessageBox::Ok); });
        ClickControl(&w, "LblUpdata");
        QVERIFY(question.seen);
        QTRY_VERIFY(failure.seen);
        QCOMPARE(failure.icon, QMessageBox::Critical);
        QVERIFY2(failure.text.startsWith(QStringLiteral("无法启动更新程序: ") + updater + QStringLiteral("\r\n")), qPrintable(failure.text));
        QVERIFY(failure.text.size() > (QStringLiteral("无法启动更新程序: ") + updater + QStringLiteral("\r\n")).size()); // the reason
        QVERIFY(!ended); // the program goes on
        QCOMPARE(m_catcher.Urls.size(), 1);
        QCOMPARE(m_catcher.Urls.first().toString(QUrl::FullyEncoded), m_site->BaseUrl() + QStringLiteral("/files/set%20up.zip"));
    }

    void yesWithoutUpdaterOpensTheAddress()
    {
        serve(newer);
        writeSettings(0);
        frmMain w;
        bool ended = false;
        w.SetTerminator([&] { ended = true; });
        // A missing updater is not reported as a failure: no second answer is armed here, and the
        // link goes to the desktop after Yes.
        w.Update().UpdaterPath = QDir(m_dir->path()).filePath(QStringLiteral("Update.exe")); // not there
        w.Load();
        WaitForLoad(w);
        ModalAnswer question;
        AnswerNextBox(&question, QMessageBox::Yes);
        ClickControl(&w, "LblUpdata");
        QVERIFY(question.seen);
        QVERIFY(!ended);
        QCOMPARE(m_catcher.Urls.size(), 1);
        QCOMPARE(m_catcher.Urls.first().toString(QUrl::FullyEncoded), m_site->BaseUrl() + QStringLiteral("/files/set%20up.zip"));
    }

    // A page without an announcement, or none at all: silent at start-up, told on a click with
    // the address asked (and why the page did not come).
    void noAnnouncementIsToldOnAClick_data()
    {
        QTest::addColumn<QByteArray>("page"); // empty: no such page (404)
        QTest::addColumn<QString>("why");
        QTest::newRow("no colon") << QByteArray("1.0.0.99 Vellumar.exe 1.0.0.99<a href=\"x\">") << QString();
        QTest::newRow("no <") << QByteArray("Vellumar.exe: 1.0.0.99") << QString();
        QTest::newRow("not a number") << QByteArray("Vellumar.exe: 1.0.0.x9<a href=\"x\">") << QString();
        QTest::newRow("one quote") << QByteArray("Vellumar.exe: 1.0.0.99<a href=\"x") << QString();
        QTest::newRow("no announcement page") << QByteArray() << QStringLiteral("HTTP 404");
    }
    void noAnnouncementIsToldOnAClick()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, why);
        if (!page.isEmpty())
            serve(page);
        writeSettings(1);
        frmMain w;
        w.SetTerminator([] {});
        ModalAnswer answer;
        AnswerNextBox(&answer, QMessageBox::Ok);
        w.Load();
        WaitForLoad(w);
        QCOMPARE(m_site->RequestCount(QStringLiteral("/file.htm")), 1);
        QVERIFY(!answer.seen); // the start-up check says nothing

        ClickControl(&w, "LblUpdata");
        QCOMPARE(m_site->RequestCount(QStringLiteral("/file.htm")), 2);
        QVERIFY(answer.seen);
        const QString url = m_site->BaseUrl() + QStringLiteral("/file.htm");
        QCOMPARE(answer.text, why.isEmpty() ? QStringLiteral("%1 没有更新信息。").arg(url)
                                            : QStringLiteral("%1 没有更新信息（%2）。").arg(url, why));
        QCOMPARE(answer.icon, QMessageBox::Warning);
    }

    void makerLinks()
    {
        writeSettings(0);
        frmMain w;
        w.SetTerminator([] {});
        w.Load();
        WaitForLoad(w);
        ModalAnswer support;
        AnswerNextBox(&support, QMessageBox::Ok);
        ClickControl(&w, "LabQQ");
        QCOMPARE(support.text, QStringLiteral("QQ: 12345\r\nEmail: help@maker.example.com"));
        QCOMPARE(support.icon, QMessageBox::Information);
        QCOMPARE(support.title, QStringLiteral("Vellumar"));

        ClickControl(&w, "LblCompany");
        // Comparing the whole list also shows that the click on LabQQ opened no address.
        QCOMPARE(m_catcher.Urls, QList<QUrl>{QUrl(QStringLiteral("http://maker.example.com/home"))});
    }
};

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
