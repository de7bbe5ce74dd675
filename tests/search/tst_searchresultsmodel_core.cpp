// The search list's rows: captions, cells, the start mark, batches.
#include "search/searchresultsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Only the number and the name differ between test rows: description and address are derived from
// the name, so part(1, "LM358") gives "LM358 description" and an address ending in LM358.
SearchRow part(int number, const QString &name)
{
    return {number, name, name + QStringLiteral(" description"), QStringLiteral("http://127.0.0.1/part/") + name};
}

// Reads a row as a view would, through data() in the default display role, so the tests compare
// what the user sees and not the stored fields.
QStringList rowTexts(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.index(row, c).data().toString();
    return texts;
}
} // namespace

// Each test makes its own model, so no rows or signals carry over from one to the next. Rows go in
// through the model's own calls and are read back through the general item model interface, with
// signal spies where the number of notifications matters.
class tst_SearchResultsModel : public QObject {
    Q_OBJECT
private slots:
    void showsFourCaptionedColumns()
    {
        SearchResultsModel model;
        QStringList captions;
        for (int c = 0; c < model.columnCount(); ++c)
            captions << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"NO", "Part no", "Electronics Description", "URL"}));
        QVERIFY(!model.headerData(model.columnCount(), Qt::Horizontal).isValid());
    }

    void rowsAppendedOneAndInBatches()
    {
        SearchResultsModel model;
        // The tester listens to the model's signals and checks its indexes and counts at every
        // change, so a wrong insert or clear fails here even where the row count comes out right.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.AppendRow(part(1, "LM358")), 0);
        model.AppendRows({part(2, "NE555"), part(10, "TL431")});
        // An empty batch must add no row and must not upset the tester: the count below stays 1 +
        // 2 = 3.
        model.AppendRows({});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(rowTexts(model, 0), (QStringList{"1*", "LM358", "LM358 description", "http://127.0.0.1/part/LM358"}));
        // The caption comes from the row's number and not from its position: the row at index 2
        // was made with number 10 and shows "10*".
        QCOMPARE(rowTexts(model, 2).first(), QStringLiteral("10*"));
        QCOMPARE(model.RowAt(1).PartNo, QStringLiteral("NE555"));

        model.Clear();
        QCOMPARE(model.rowCount(), 0);
        // Clearing a model that is already empty must pass the tester too.
        model.Clear();
    }

    void rowsReplacedAndChangedWhole();
    void startMarkDroppedOnce()
    {
        SearchResultsModel model;
        model.AppendRows({part(12, "LM358"), part(13, "NE555")});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.DropStartMark(0));
        QCOMPARE(model.index(0, SearchResultsModel::ColumnNo).data().toString(), QStringLiteral("12"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, SearchResultsModel::ColumnNo));
        // A second download of the same row finds no mark.
        QVERIFY(!model.DropStartMark(0));
        // The failed second call leaves the count at 1: a view is told of a change only when the
        // mark really went.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("13*"));
        // With two rows, 2 is the first index past the end and -1 lies before the start; both are
        // refused with false.
        QVERIFY(!model.DropStartMark(2));
        QVERIFY(!model.DropStartMark(-1));

        model.SetNoText(1, QStringLiteral("x"));
        QCOMPARE(model.RowAt(1).No, QStringLiteral("x"));
        model.SetNoText(5, QStringLiteral("y")); // out of range: nothing
        QCOMPARE(model.rowCount(), 2);
    }
};

// A parts list puts all its rows in at once and then changes whole rows as names end.
void tst_SearchResultsModel::rowsReplacedAndChangedWhole()
{
    SearchResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.AppendRow(part(1, "LM358"));
    // Made after the first AppendRow, so the spy counts just what SetRows sends: one reset for
    // going from one row to two.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.SetRows({{"1", "NE555", "waiting", ""}, {"2", "TL431", "waiting", ""}});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(rowTexts(model, 1), (QStringList{"2", "TL431", "waiting", ""}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetRow(1, {"2", "TL431", "saved: TL431.pdf", "http://127.0.0.1/part/TL431"});
    QCOMPARE(changed.count(), 1);
    // One signal covers the whole row, from the first column to the last (0 to 3), in place of one
    // signal for each cell.
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1, model.columnCount() - 1));
    QCOMPARE(rowTexts(model, 1).at(2), QStringLiteral("saved: TL431.pdf"));
    model.SetRow(1, model.RowAt(1)); // the same values: nothing to tell
    model.SetRow(2, {});             // out of range: nothing
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.rowCount(), 2);
}

QTEST_GUILESS_MAIN(tst_SearchResultsModel)
#include "tst_searchresultsmodel_core.moc"
