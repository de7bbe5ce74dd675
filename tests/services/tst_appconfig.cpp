#include "services/appconfig.h"
#include "services/siteconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_AppConfig : public QObject {
    Q_OBJECT

    static QString write(const QTemporaryDir &dir, const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

private slots:
    void defaultsHaveTheirForms()
    {
        const AppConfig d = AppConfig::Defaults();
        QCOMPARE(d.PdfHostMarker.size(), 4);
        QCOMPARE(d.SiteTitlePhrase.size(), 44);
        QCOMPARE(d.CloseCommand, QStringLiteral("AppClose"));
        QVERIFY(d.PdfHostBaseUrl.startsWith(QLatin1String("http://")));
        QVERIFY(!d.SearchHostBase.endsWith(QLatin1Char('/')));
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(dir.filePath(QStringLiteral("Config.ini")));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QVERIFY(problems.isEmpty());
        QCOMPARE(c.SearchHostBase, AppConfig::Defaults().SearchHostBase);
    }

    void pipeInPlaceOfTheFileIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Config.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const auto loaded = AppConfig::Load(path);
        // Refused: no configuration and no problems come back, the caller keeps the defaults.
        QVERIFY(!loaded);
        const QString fileError = loaded.reason();
        QVERIFY2(fileError.contains(path), qPrintable(fileError));
    }

    void validValuesAreTaken()
    {
        QTemporaryDir dir;
        const QString path = write(dir, "[Search]\nSearchHostBase=http://127.0.0.1:8080\nPdfHostMarker=abcd\n"
                                        "[Maker]\nMakerCompanyName=\"A, B and C\"\nSupportEmailAddress=x@y.z\n"
                                        "[Text]\nCodePage=GBK\n");
        const auto loaded = AppConfig::Load(path);
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(c.SearchHostBase, QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(c.PdfHostMarker, QStringLiteral("abcd"));
        QCOMPARE(c.MakerCompanyName, QStringLiteral("A, B and C"));
        QCOMPARE(c.SupportEmailAddress, QStringLiteral("x@y.z"));
        QCOMPARE(c.CodePage, QStringLiteral("GBK"));
        QCOMPARE(c.UpdateServerBase, AppConfig::Defaults().UpdateServerBase);
    }

    void brokenValuesFallBackWithOneMessageEach_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::newRow("marker of 3") << QByteArray("[Search]\nPdfHostMarker=abc\n") << "Search/PdfHostMarker";
        QTest::newRow("phrase of 43") << QByteArray("[Search]\nSiteTitlePhrase=") + QByteArray(43, 'x') + "\n" << "Search/SiteTitlePhrase";
        QTest::newRow("close command of 7") << QByteArray("[Update]\nCloseCommand=Closeme\n") << "Update/CloseCommand";
        QTest::newRow("unknown code page") << QByteArray("[Text]\nCodePage=NoSuchCodePage\n") << "Text/CodePage";
        QTest::newRow("host without a name") << QByteArray("[Search]\nSearchHostBase=http://\n") << "Search/SearchHostBase";
        QTest::newRow("code page UTF-16: ASCII is two bytes") << QByteArray("[Text]\nCodePage=UTF-16\n") << "Text/CodePage";
        QTest::newRow("code page UTF-32") << QByteArray("[Text]\nCodePage=UTF-32LE\n") << "Text/CodePage";
        QTest::newRow("maker address without a scheme") << QByteArray("[Maker]\nMakerWebAddress=www.example.com\n") << "Maker/MakerWebAddress";
        QTest::newRow("maker address a local path") << QByteArray("[Maker]\nMakerWebAddress=/home/user/site.html\n") << "Maker/MakerWebAddress";
        QTest::newRow("maker address of another scheme") << QByteArray("[Maker]\nMakerWebAddress=ftp://example.com\n") << "Maker/MakerWebAddress";
        QTest::newRow("maker address without a host") << QByteArray("[Maker]\nMakerWebAddress=http://\n") << "Maker/MakerWebAddress";
        QTest::newRow("pdf host over https") << QByteArray("[Search]\nPdfHostBaseUrl=https://x.example\n") << "Search/PdfHostBaseUrl";
        QTest::newRow("unknown language") << QByteArray("[Text]\nLanguage=de\n") << "Text/Language";
        QTest::newRow("language in other case") << QByteArray("[Text]\nLanguage=zh_cn\n") << "Text/Language";
        QTest::newRow("language with region dash") << QByteArray("[Text]\nLanguage=zh-CN\n") << "Text/Language";
    }
    void brokenValuesFallBackWithOneMessageEach()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(write(dir, ini));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().contains(key));
        const AppConfig d = AppConfig::Defaults();
        QCOMPARE(c.PdfHostMarker, d.PdfHostMarker);
        QCOMPARE(c.SiteTitlePhrase, d.SiteTitlePhrase);
        QCOMPARE(c.CloseCommand, d.CloseCommand);
        QCOMPARE(c.CodePage, d.CodePage);
        QCOMPARE(c.Language, d.Language);
        QCOMPARE(c.MakerWebAddress, d.MakerWebAddress);
    }

    void webAddressesAndCodePagesThatAreTaken_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("https maker address with a path") << QByteArray("[Maker]\nMakerWebAddress=https://www.example.com/about/\n");
        QTest::newRow("maker address with a blank (escaped when opened)") << QByteArray("[Maker]\nMakerWebAddress=\"http://example.com/a b\"\n");
        QTest::newRow("code page windows-1252") << QByteArray("[Text]\nCodePage=windows-1252\n");
        QTest::newRow("code page UTF-8") << QByteArray("[Text]\nCodePage=UTF-8\n");
        QTest::newRow("code page GB18030") << QByteArray("[Text]\nCodePage=GB18030\n");
    }
    // An address is taken with a trailing "/", without it: the program appends paths to it.
    void trailingSlashIsDropped_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("pdfHost");
        QTest::addColumn<QString>("update");
        QTest::newRow("none") << QByteArray("[Search]\nSearchHostBase=http://a.example\n") << "http://a.example"
                              << AppConfig::Defaults().PdfHostBaseUrl << AppConfig::Defaults().UpdateServerBase;
        QTest::newRow("one on each") << QByteArray("[Search]\nSearchHostBase=https://a.example/\nPdfHostBaseUrl=http://p.example/\n"
                                                   "[Update]\nUpdateServerBase=http://127.0.0.1:8080/\n")
                                     << "https://a.example" << "http://p.example" << "http://127.0.0.1:8080";
        QTest::newRow("two") << QByteArray("[Search]\nSearchHostBase=http://a.example//\n") << "http://a.example"
                             << AppConfig::Defaults().PdfHostBaseUrl << AppConfig::Defaults().UpdateServerBase;
    }
    void trailingSlashIsDropped()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, search);
        QFETCH(QString, pdfHost);
        QFETCH(QString, update);
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(write(dir, ini));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(c.SearchHostBase, search);
        QCOMPARE(c.PdfHostBaseUrl, pdfHost);
        QCOMPARE(c.UpdateServerBase, update);
    }

    // A key or section the program does not know is named, with the key it most likely means;
    // the values beside it are still taken.
    void unknownKeysAreNamed_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("problem");
        QTest::newRow("key and section in lower case")
            << QByteArray("[search]\nsearchhostbase=http://a.example\n")
            << "Config.ini: unknown key searchhostbase in [search]: did you mean [Search] SearchHostBase?";
        QTest::newRow("misspelt key") << QByteArray("[Update]\nUpdateServerBsae=http://a.example\n")
                                      << "Config.ini: unknown key UpdateServerBsae in [Update]: did you mean [Update] UpdateServerBase?";
        QTest::newRow("key in the wrong section") << QByteArray("[Search]\nUpdateServerBase=http://a.example\n")
                                                  << "Config.ini: unknown key UpdateServerBase in [Search]: did you mean [Update] UpdateServerBase?";
        QTest::newRow("nothing like it") << QByteArray("[Colours]\nBackground=red\n")
                                         << "Config.ini: unknown key Background in unknown section [Colours]";
        QTest::newRow("outside a section") << QByteArray("Language=en\n")
                                           << "Config.ini: unknown key Language outside a section: did you mean [Text] Language?";
    }
    void unknownKeysAreNamed()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(write(dir, ini + "[Maker]\nMakerCompanyName=Known\n"));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QCOMPARE(problems, QStringList{problem});
        QCOMPARE(c.MakerCompanyName, QStringLiteral("Known"));
        QCOMPARE(c.SearchHostBase, AppConfig::Defaults().SearchHostBase);
        // All of them in one message, each on its own line.
        const QString text = ConfigProblemsText(problems + QStringList{QStringLiteral("second")});
        QVERIFY(text.contains(QLatin1Char('\n') + QChar(0x2022) + QLatin1Char(' ') + problem + QLatin1Char('\n')));
        QVERIFY(text.endsWith(QStringLiteral("second")));
    }

    // The site dialog's check of one value and its save into an existing file.
    void checkOneValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("search host") << "Search/SearchHostBase" << "http://127.0.0.1:8080/" << true;
        QTest::newRow("search host without scheme") << "Search/SearchHostBase" << "www.example.com" << false;
        QTest::newRow("pdf host over https") << "Search/PdfHostBaseUrl" << "https://p.example" << false;
        QTest::newRow("update server") << "Update/UpdateServerBase" << "https://u.example" << true;
    }
    void checkOneValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QCOMPARE(AppConfig::Check(key, value).ok(), taken);
    }

    void siteSavedBesideTheOtherKeys()
    {
        QTemporaryDir dir;
        const QString path = write(dir, "[Maker]\nMakerCompanyName=Kept\n[Search]\nSiteTitlePhrase=" + QByteArray(44, 'p') + "\n");
        AppConfig site = AppConfig::Defaults();
        site.SearchHostBase = QStringLiteral("http://127.0.0.1:8080");
        site.PdfHostMarker = QStringLiteral("127.");
        site.PdfHostBaseUrl = QStringLiteral("http://127.0.0.1:8080");
        site.UpdateServerBase = QStringLiteral("http://127.0.0.1:8081");
        QVERIFY(SaveSiteConfig(path, site));
        const auto loaded = AppConfig::Load(path);
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(c.SiteSetUp());
        QCOMPARE(c.SearchHostBase, site.SearchHostBase);
        QCOMPARE(c.PdfHostMarker, site.PdfHostMarker);
        QCOMPARE(c.UpdateServerBase, site.UpdateServerBase);
        QCOMPARE(c.MakerCompanyName, QStringLiteral("Kept"));
        QCOMPARE(c.SiteTitlePhrase, QString(44, QLatin1Char('p')));
        QVERIFY(!AppConfig::Defaults().SiteSetUp());
    }

    void webAddressesAndCodePagesThatAreTaken()
    {
        QFETCH(QByteArray, ini);
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(write(dir, ini));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const QStringList &problems = loaded->Problems;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void languageTakesTheThreeSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("language");
        QTest::newRow("no key") << QByteArray("[Text]\n") << QString();
        QTest::newRow("empty") << QByteArray("[Text]\nLanguage=\n") << QString();
        QTest::newRow("en") << QByteArray("[Text]\nLanguage=en\n") << QStringLiteral("en");
        QTest::newRow("zh_CN") << QByteArray("[Text]\nLanguage=zh_CN\n") << QStringLiteral("zh_CN");
    }
    void languageTakesTheThreeSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, language);
        QTemporaryDir dir;
        const auto loaded = AppConfig::Load(write(dir, ini));
        QVERIFY2(loaded, qPrintable(loaded.reason()));
        const auto &[c, problems] = *loaded;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(c.Language, language);
    }
};

QTEST_GUILESS_MAIN(tst_AppConfig)
#include "tst_appconfig.moc"
