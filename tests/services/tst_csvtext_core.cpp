#include "services/csvtext.h"

#include <QTest>

class tst_CsvText : public QObject {
    Q_OBJECT
private slots:
    void cell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "LM317" << "LM317";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma quoted") << "R1, R2" << "\"R1, R2\"";
        QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break quoted") << "Mfr\nPart" << "\"Mfr\nPart\"";
        QTest::newRow("formula") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("plus") << "+1" << "'+1";
        QTest::newRow("minus") << "-5V" << "'-5V";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab first") << "\tx" << "'\tx";
        QTest::newRow("carriage return first") << "\rx" << "\"'\rx\"";
        QTest::newRow("minus inside kept") << "LM7805-T" << "LM7805-T";
        QTest::newRow("blank first kept") << " =1" << " =1";
    }
    void cell()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(CsvText::Cell(text), cell);
    }

    void record() { QCOMPARE(CsvText::Record({"a", "", "=b", "c,d"}), QStringLiteral("a,,'=b,\"c,d\"\r\n")); }
};

QTEST_GUILESS_MAIN(tst_CsvText)
#include "tst_csvtext_core.moc"
