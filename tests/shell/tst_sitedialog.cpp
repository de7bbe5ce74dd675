// A fresh install without Config.ini: the first search offers the datasheet site's setting, whose
// dialog checks the addresses, tries the site and writes Config.ini; the Option page opens it
// too. Against the local test site, clicked and typed as a user does.
#include "modalhelper.h"
#include "reportentries.h"
#include "searchroutes.h"
#include "testsite.h"
#include "windowclicks.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/ui/emptylisttext.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/sitedialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {
// Runs `work` on the site dialog once it is open (it runs its own event loop); `done` tells.
void WhenDialogOpens(std::function<void(SiteDialog *)> work, bool *done)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, work, done] {
        auto *dialog = qobject_cast<SiteDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        work(dialog);
        *done = true;
    });
    timer->start();
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Clicks Test and waits for its answer.
QString testSite(SiteDialog *dialog)
{
    QSignalSpy tested(dialog, &SiteDialog::Tested);
    QTest::mouseClick(dialog->PButtonTest, Qt::LeftButton);
    if (tested.isEmpty() && !tested.wait(10000))
        return QStringLiteral("no answer");
    return dialog->LblSiteResult->text();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

class tst_SiteDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<SearchRoutes> m_routes;

    QString configFile() const { return DataPaths::ConfigFile(); }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        QVERIFY(WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_dir->path()}));
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
        m_routes = std::make_unique<SearchRoutes>(*m_site);
        AppConfig::SetCurrent(AppConfig::Defaults()); // as without Config.ini: no site
    }

    void cleanup()
    {
        m_routes.reset();
        m_site.reset();
        AppConfig::SetCurrent(AppConfig::Defaults());
    }

    // The first search asks; the dialog refuses a bad address, tells a closed port and a page
    // without parts from a working site, and Save writes Config.ini; the search then runs.
    void firstSearchOffersTheSetting()
    {
        auto w = OpenWindow();
        QVERIFY(WaitForLoad(*w));
        const QString base = m_site->BaseUrl();
        QString badAddress, refused, notFound, found, noParts;
        bool done = false;
        WhenDialogOpens(
            [&](SiteDialog *dialog) {
                QVERIFY(dialog->FEditSearchHost->text().isEmpty()); // no placeholder address shown
                typeInto(dialog->FEditSearchHost, QStringLiteral("www.example.com"));
                badAddress = testSite(dialog);
                typeInto(dialog->FEditSearchHost, QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
                refused = testSite(dialog);
                typeInto(dialog->FEditSearchHost, base + QStringLiteral("/somewhere-else"));
                notFound = testSite(dialog);
                typeInto(dialog->FEditSearchHost, base);
                m_routes->SetPage("<html><body>Welcome</body></html>");
                noParts = testSite(dialog);
                m_routes->SetPage({});
                typeInto(dialog->FEditSearchHost, base + QLatin1Char('/'));
                found = testSite(dialog);
                typeInto(dialog->FEditPdfHost, base);
                typeInto(dialog->FEditUpdateServer, base);
                QTest::mouseClick(dialog->PButtonSave, Qt::LeftButton);
            },
            &done);
        ModalAnswer question;
        AnswerNextBox(&question, QMessageBox::Yes);
        w->FEditPart->setText(QStringLiteral("VLM30"));
        QTest::keyClick(w->FEditPart, Qt::Key_Return);
        QVERIFY(question.seen);
        QVERIFY2(question.text.contains(QStringLiteral("数据手册网站")), qPrintable(question.text));
        QVERIFY(done);
        QVERIFY2(badAddress.startsWith(QStringLiteral("Search page: must be an address")), qPrintable(badAddress));
        QVERIFY2(refused.startsWith(QStringLiteral("无法连接数据手册网站：connection refused: 127.0.0.1:")), qPrintable(refused));
        QVERIFY2(notFound.startsWith(QStringLiteral("数据手册网站返回了错误：HTTP 404: 127.0.0.1:")), qPrintable(notFound));
        QVERIFY2(noParts.contains(QStringLiteral("lists no part")), qPrintable(noParts));
        QCOMPARE(found, QStringLiteral("The site answered: 3 part(s) found for VLM30."));

        // Config.ini holds the three addresses (without the trailing "/") in its usual keys.
        QSettings ini(configFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Search/SearchHostBase")).toString(), base);
        QCOMPARE(ini.value(QStringLiteral("Search/PdfHostBaseUrl")).toString(), base);
        QCOMPARE(ini.value(QStringLiteral("Search/PdfHostMarker")).toString(), QStringLiteral("127."));
        QCOMPARE(ini.value(QStringLiteral("Update/UpdateServerBase")).toString(), base);
        const auto loaded = AppConfig::Load(configFile());
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[read, problems] = *loaded;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(read.SearchHostBase, base);

        // The search goes on against the site just set up.
        QCOMPARE(RowCount(w->ListSearch), 3);
        QCOMPARE(LastReportEntry(w->ListReport), QStringLiteral(" Result: 3"));
    }

    // No to the question: the list says there is no site, and the next search does not ask again.
    void declinedSettingIsSaidInTheList()
    {
        auto w = OpenWindow();
        QVERIFY(WaitForLoad(*w));
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::No);
        w->FEditPart->setText(QStringLiteral("VLM30"));
        QTest::keyClick(w->FEditPart, Qt::Key_Return);
        QTRY_VERIFY(boxes.AllAnswered());
        const EmptyListText *empty = EmptyListText::Of(w->ListSearch);
        QVERIFY(empty->Shown());
        QVERIFY2(empty->Text().contains(QStringLiteral("Datasheet site...")), qPrintable(empty->Text()));
        QTest::keyClick(w->FEditPart, Qt::Key_Return);
        QCOMPARE(boxes.SeenBoxes().size(), 1);
        QVERIFY(m_site->Requests().isEmpty()); // nothing was asked of any site
        QVERIFY(!QFile::exists(configFile()));
    }

    // From the Option page, with a Config.ini of the administrator's: its other keys stay, Cancel
    // writes nothing, an address that breaks the rules is refused.
    void optionPageOpensItAndKeepsTheOtherKeys()
    {
        {
            QSettings ini(configFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Search/SearchHostBase"), m_site->BaseUrl());
            ini.setValue(QStringLiteral("Maker/MakerCompanyName"), QStringLiteral("Our workshop"));
        }
        AppConfig config = AppConfig::Defaults();
        config.SearchHostBase = m_site->BaseUrl();
        AppConfig::SetCurrent(config);
        auto w = OpenWindow();
        QVERIFY(WaitForLoad(*w));
        ShowPageOf(w->PButtonSite);

        bool done = false;
        WhenDialogOpens([](SiteDialog *dialog) { QTest::mouseClick(dialog->PButtonCancel, Qt::LeftButton); }, &done);
        QTest::mouseClick(w->PButtonSite, Qt::LeftButton);
        QVERIFY(done);
        QCOMPARE(QSettings(configFile(), QSettings::IniFormat).allKeys().size(), 2);

        QString refused;
        bool stillOpen = false;
        done = false;
        const QString other = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        WhenDialogOpens(
            [&](SiteDialog *dialog) {
                QCOMPARE(dialog->FEditSearchHost->text(), m_site->BaseUrl());
                typeInto(dialog->FEditPdfHost, QStringLiteral("https://pdf.example")); // the PDF host is plain http
                QTest::mouseClick(dialog->PButtonSave, Qt::LeftButton);
                refused = dialog->LblSiteResult->text();
                stillOpen = dialog->isVisible();
                typeInto(dialog->FEditPdfHost, QStringLiteral("http://pdf.example"));
                typeInto(dialog->FEditUpdateServer, other);
                QTest::mouseClick(dialog->PButtonSave, Qt::LeftButton);
            },
            &done);
        QTest::mouseClick(w->PButtonSite, Qt::LeftButton);
        QVERIFY(done);
        QVERIFY(stillOpen);
        QVERIFY2(refused.startsWith(QStringLiteral("PDF host: must be an address that starts with http://")), qPrintable(refused));
        QSettings ini(configFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Maker/MakerCompanyName")).toString(), QStringLiteral("Our workshop"));
        QCOMPARE(ini.value(QStringLiteral("Search/PdfHostMarker")).toString(), QStringLiteral("pdf."));
        QCOMPARE(ini.value(QStringLiteral("Update/UpdateServerBase")).toString(), other);
        QCOMPARE(AppConfig::Current().UpdateServerBase, other); // this run takes it at once
    }
};

QTEST_MAIN(tst_SiteDialog)
#include "tst_sitedialog.moc"
