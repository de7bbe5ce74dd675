/*
 * Checks how a part name is matched against the rows of a search result: an equal row wins
 * wherever it stands, else the first row that starts with the name, else none. The table gives a
 * name, the part numbers in page order, the expected kind and the expected row. One test function
 * turns the part numbers into rows, calls ChooseMatch and compares both parts of its answer.
 */
#include "batch/partmatch.h"

#include <QTest>

namespace {
QList<SearchRow> rowsOf(const QStringList &partNos)
{
    QList<SearchRow> rows;
    // The number and the link both follow the position, so two rows differ even when their part
    // numbers are the same.
    for (int i = 0; i < partNos.size(); ++i)
        rows.append({i + 1, partNos.at(i), QStringLiteral("d"), QStringLiteral("http://s/d/%1.htm").arg(i + 1)});
    return rows;
}
} // namespace

class TestPartMatch : public QObject {
    Q_OBJECT
private slots:
    void choose_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("partNos");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row"); // 1-based, 0 for none

        const int exact = int(MatchKind::Exact), nearest = int(MatchKind::Nearest), none = int(MatchKind::None);
        QTest::newRow("equal") << "LM317" << QStringList{"LM317"} << exact << 1;
        QTest::newRow("equal ignoring case") << "lm317" << QStringList{"LM317T", "Lm317"} << exact << 2;
        // NE555P and NE555D both start with the name, yet the third row wins, so the search cannot
        // stop at the first prefix.
        QTest::newRow("an equal row later beats an earlier prefix row")
            << "NE555" << QStringList{"NE555P", "NE555D", "NE555"} << exact << 3;
        QTest::newRow("first equal of several") << "NE555" << QStringList{"NE555", "ne555"} << exact << 1;
        QTest::newRow("blanks around the page's part number") << "LM317" << QStringList{" LM317 "} << exact << 1;
        // XLM317 only contains LM31. LM317T and LM317 both start with it, and the earlier wins,
        // not the shorter.
        QTest::newRow("prefix: the first one, marked nearest")
            << "LM31" << QStringList{"XLM317", "LM317T", "LM317"} << nearest << 2;
        QTest::newRow("prefix ignoring case") << "tl43" << QStringList{"TL431A"} << nearest << 1;
        QTest::newRow("contains but does not start with it: not found")
            << "M317" << QStringList{"LM317", "ALM3170"} << none << 0;
        QTest::newRow("the name longer than every part number") << "LM317TG" << QStringList{"LM317T"} << none << 0;
        QTest::newRow("no rows") << "LM317" << QStringList{} << none << 0;
        // An empty part number must not pass as equal to, or as the start of, a name.
        QTest::newRow("empty part numbers never match") << "LM317" << QStringList{"", ""} << none << 0;
    }

    void choose()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, partNos);
        QFETCH(int, row);
        const QList<SearchRow> rows = rowsOf(partNos);
        const PartMatch match = ChooseMatch(name, rows);
        QTEST(int(match.Kind), "kind");
        // For row 0 only the kind is checked, as there is no row to compare with.
        if (row > 0)
            QCOMPARE(match.Row, rows.at(row - 1));
    }
};

QTEST_GUILESS_MAIN(TestPartMatch)
#include "tst_partmatch.moc"
