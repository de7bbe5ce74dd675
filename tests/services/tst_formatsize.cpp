#include "services/formatsize.h"
#include "services/translations.h"

#include <QLocale>
#include <QTest>

class tst_FormatSize : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        Translations::Install(QString());
    }

    // The lists show a size in the user's language; the built-in texts keep it as stored.
    void shownInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("built-in bytes") << QString() << "1013Byte" << "1013Byte";
        QTest::newRow("built-in KB") << QString() << "210.55KB" << "210.55KB";
        QTest::newRow("English bytes") << "en" << "1013Byte" << "1013 bytes";
        QTest::newRow("English KB") << "en" << "210.55KB" << "210.55 KB";
        QTest::newRow("English MB") << "en" << "1.00MB" << "1.00 MB";
        QTest::newRow("English, not a size of ours") << "en" << "12 KB" << "12 KB";
        QTest::newRow("English, a negative count as stored") << "en" << "-5Byte" << "-5Byte";
    }
    void shownInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QVERIFY(Translations::Install(language));
        QCOMPARE(ShownSize(stored), shown);
    }

    void table_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0Byte";
        QTest::newRow("512") << qint64(512) << "512Byte";
        QTest::newRow("1023") << qint64(1023) << "1023Byte";
        QTest::newRow("1024") << qint64(1024) << "1.00KB";
        QTest::newRow("1152 half rounds up") << qint64(1152) << "1.13KB";
        QTest::newRow("1536") << qint64(1536) << "1.50KB";
        QTest::newRow("215603") << qint64(215603) << "210.55KB";
        QTest::newRow("1048575 stays KB") << qint64(1048575) << "1024.00KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.00MB";
        QTest::newRow("1572864") << qint64(1572864) << "1.50MB";
        QTest::newRow("100MB") << qint64(104857600) << "100.00MB";
        QTest::newRow("int max") << qint64(2147483647) << "2048.00MB";
        QTest::newRow("-5") << qint64(-5) << "-5Byte";
        QTest::newRow("2 GiB") << qint64(2147483648) << "2048.00MB";
        QTest::newRow("2 GiB + 10 MiB") << qint64(2147483648) + 10 * 1048576 << "2058.00MB";
        QTest::newRow("5 GiB") << 5LL * 1024 * 1024 * 1024 << "5120.00MB";
        QTest::newRow("1 TiB + 1.5 MiB") << (1LL << 40) + 1572864 << "1048577.50MB";
    }
    void table()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatFileSize(bytes), text);
        if (bytes == static_cast<std::int32_t>(bytes))
            QCOMPARE(FormatSize(static_cast<std::int32_t>(bytes)), text);
    }

    void commaDecimalLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FormatSize(1536), QStringLiteral("1,50KB"));
        QCOMPARE(FormatSize(1048576), QStringLiteral("1,00MB"));
        QCOMPARE(FormatSize(999), QStringLiteral("999Byte")); // no grouping either
    }
};

QTEST_GUILESS_MAIN(tst_FormatSize)
#include "tst_formatsize.moc"
