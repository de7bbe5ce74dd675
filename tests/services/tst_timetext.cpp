/*
 * Makes each table row's locale the default one, then compares the texts TimeText builds for a
 * moment with the expected ones. The default locale belongs to the whole process, so it has to be
 * set before the calls.
 */
#include "services/timetext.h"

#include <QLocale>
#include <QTest>

class tst_TimeText : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each row, also after a failed one, so no locale leaks into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void formats_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("timeOfDay");
        QTest::addColumn<QString>("general");
        const QDateTime afternoon(QDate(2011, 8, 17), QTime(15, 4, 5));
        const QDateTime midnight(QDate(2011, 8, 17), QTime(0, 0));
        QTest::newRow("C") << QLocale::c() << afternoon << "15:04:05" << "17 Aug 2011 15:04:05";
        QTest::newRow("C at midnight: the date alone") << QLocale::c() << midnight << "00:00:00" << "17 Aug 2011";
        // 345 ms past midnight still counts as midnight: the test is on whole seconds.
        QTest::newRow("C in the first second after midnight: the date alone")
            << QLocale::c() << QDateTime(QDate(2011, 8, 17), QTime(0, 0, 0, 345)) << "00:00:00" << "17 Aug 2011";
        QTest::newRow("C one second after midnight") << QLocale::c() << QDateTime(QDate(2011, 8, 17), QTime(0, 0, 1))
                                                     << "00:00:01" << "17 Aug 2011 00:00:01";
        QTest::newRow("US: no zone after the time") << QLocale(QLocale::English, QLocale::UnitedStates) << afternoon
                                                   << "3:04:05 PM" << "8/17/11 3:04:05 PM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << afternoon << "15:04:05"
                                << "17.08.11 15:04:05";
        // The empty time makes formats() skip the time-of-day check, so this row covers the date
        // alone.
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << midnight << QString() << "2011/8/17";
    }
    void formats()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, when);
        QFETCH(QString, timeOfDay);
        QFETCH(QString, general);
        QLocale::setDefault(locale);
        if (!timeOfDay.isEmpty())
            QCOMPARE(TimeText::TimeOfDay(when.time()), timeOfDay);
        QCOMPARE(TimeText::GeneralDate(when), general);
        // In a Qt time format, t stands for the time zone. The raw pattern is searched, so a
        // quoted literal t would fail too.
        QVERIFY(!TimeText::LongTimeFormat().contains(QLatin1Char('t')));
    }
};

QTEST_GUILESS_MAIN(tst_TimeText)
#include "tst_timetext.moc"
