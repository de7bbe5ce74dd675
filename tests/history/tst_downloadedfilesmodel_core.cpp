// The downloaded-files list's rows: the scan, the unread mark, the tick that asks to delete.
#include "history/downloadedfilesmodel.h"
#include "services/formatsize.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The names and paths mix upper and lower case for the lookups that tell them apart. One size is
// below 1024 and the other well above, so the formatted sizes differ in unit as well as in number.
const std::vector<FolderEntry> kScan{{"a.PDF", 512, "/d/a.PDF"}, {"B.pdf", 215603, "/d/B.pdf"}};

// Reads the display text. A cell without any gives an invalid value, which becomes an empty
// string.
QString cell(const QAbstractItemModel &model, int row, int column) { return model.index(row, column).data().toString(); }
} // namespace

// Tests the model alone, without a view or window. Each test builds its own model and fills it
// from kScan, then changes it through the calls a controller or a view would use. It checks both
// the stored rows and the signals, since a view learns of changes only through signals.
class tst_DownloadedFilesModel : public QObject {
    Q_OBJECT
private slots:
    void scanReplacesEveryRow()
    {
        DownloadedFilesModel model;
        // The tester listens to the model's signals and checks after each change that the
        // announced rows match the real ones. A mismatch fails the test even where the comparisons
        // below would pass.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList captions;
        for (int c = 0; c < model.columnCount(); ++c)
            captions << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Read", "Name", "Size", "Path"}));

        model.AppendUnread("old.pdf", "1.00KB", "/d/old.pdf");
        model.SetEntries(kScan);
        QCOMPARE(model.rowCount(), 2);
        // The size is stored as formatted text, not as a number.
        QCOMPARE(model.RowAt(0), (DownloadedFilesModel::Row{false, "a.PDF", FormatFileSize(512), "/d/a.PDF", false}));
        QCOMPARE(cell(model, 1, DownloadedFilesModel::ColumnSize), FormatFileSize(215603));
        QCOMPARE(cell(model, 1, DownloadedFilesModel::ColumnRead), QString());
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // An invalid value means no check box. Any valid state here would make a view draw one in
        // the name column as well.
        QVERIFY(!model.index(1, 1).data(Qt::CheckStateRole).isValid());
        QCOMPARE(model.FindPath("/d/old.pdf"), -1); // a rescan drops unread rows too

        // An empty scan result is a valid one and must leave no rows behind.
        model.SetEntries({});
        QCOMPARE(model.rowCount(), 0);
    }

    // A scan put in piece by piece keeps its order and the rows already there.
    void scanPiecesGoAtTheEnd()
    {
        DownloadedFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.AppendEntries({kScan[0]});
        // An empty piece must not announce an insertion: after one row it would run from row 1 to
        // row 0, and beginInsertRows() does not allow a last row below the first.
        model.AppendEntries({});
        model.AppendEntries({kScan[1]});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(cell(model, 0, DownloadedFilesModel::ColumnName), QStringLiteral("a.PDF"));
        QCOMPARE(model.RowAt(1), (DownloadedFilesModel::Row{false, "B.pdf", FormatFileSize(215603), "/d/B.pdf", false}));
    }

    void unreadRowsMarkedUntilRead()
    {
        DownloadedFilesModel model;
        model.SetEntries(kScan);
        // The return value is the index of the new row: the scan filled 0 and 1, so it is 2.
        QCOMPARE(model.AppendUnread("new.pdf", "2.00MB", "/d/new.pdf"), 2);
        QCOMPARE(cell(model, 2, DownloadedFilesModel::ColumnRead), QStringLiteral("*"));
        // The unread mark and the tick share the first column but are separate: a new row is
        // marked and not ticked.
        QCOMPARE(model.index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.MarkRead(2);
        QCOMPARE(cell(model, 2, DownloadedFilesModel::ColumnRead), QString());
        // Reading the row must announce a change, or a view would go on showing the mark.
        QCOMPARE(changed.size(), 1);
        model.MarkRead(2); // already read
        // There is no row 7. Like the row already read, it is ignored without a signal, so the
        // count stays at 1.
        model.MarkRead(7);
        QCOMPARE(changed.size(), 1);
    }

    void tickingAsksOnceUntickingNever_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ticked");
        // A view's delegate hands the state over as an int.
        QTest::newRow("checked as int") << QVariant(int(Qt::Checked)) << true;
        QTest::newRow("checked as enum") << QVariant::fromValue(Qt::Checked) << true;
        // Any state other than unchecked counts as a tick, so this one asks too.
        QTest::newRow("partly checked") << QVariant(int(Qt::PartiallyChecked)) << true;
        QTest::newRow("unchecked") << QVariant(int(Qt::Unchecked)) << false;
    }
    void tickingAsksOnceUntickingNever()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, ticked);
        DownloadedFilesModel model;
        model.SetEntries(kScan);
        QSignalSpy asked(&model, &DownloadedFilesModel::RowTicked);
        QVERIFY(model.setData(model.index(1, DownloadedFilesModel::ColumnRead), value, Qt::CheckStateRole));
        QCOMPARE(model.RowAt(1).Ticked, ticked);
        QCOMPARE(asked.size(), ticked ? 1 : 0);
        // The signal carries the row number, here 1, which tells the receiver what to ask about.
        if (ticked)
            QCOMPARE(asked.first().first().toInt(), 1);
        // The same state again is no new tick.
        QVERIFY(model.setData(model.index(1, 0), value, Qt::CheckStateRole));
        QCOMPARE(asked.size(), ticked ? 1 : 0);
        // The controller's own unticking (after Cancel or an error) asks nothing.
        model.SetTicked(1, false);
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QCOMPARE(asked.size(), ticked ? 1 : 0);
    }

    void onlyTheReadBoxIsEditable()
    {
        DownloadedFilesModel model;
        model.SetEntries(kScan);
        QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
        // Checkable but not editable: the box can be ticked, yet a view opens no text editor on
        // the cell.
        QVERIFY(!model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
        // Index (5, 0) does not exist in a model of two rows, so index() returns an invalid index,
        // which setData() must refuse.
        QVERIFY(!model.setData(model.index(5, 0), int(Qt::Checked), Qt::CheckStateRole));
        // None of the refused calls may have left a trace in the row.
        QCOMPARE(model.RowAt(0).Ticked, false);
    }

    void rowsRemovedAndFoundByPath()
    {
        DownloadedFilesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetEntries(kScan);
        // Gives rows a.PDF(0), B.pdf(1) and a.PDF(2), with the same path at both ends.
        model.AppendUnread("a.PDF", "1.00KB", "/d/a.PDF");
        QCOMPARE(model.FindPath("/d/a.PDF"), 0); // the first of equal paths
        // Paths are compared with case and as a whole: neither another spelling nor the mere
        // beginning of a path matches.
        QCOMPARE(model.FindPath("/d/A.PDF"), -1);
        QCOMPARE(model.FindPath("/d/a"), -1);

        // A tick held by persistent index still finds its row after an earlier row goes.
        model.SetTicked(1, true);
        const QPersistentModelIndex held = model.index(1, 0);
        // Leaves B.pdf(0) and a.PDF(1). Qt moves persistent indexes only when the removal is
        // announced properly, so the held index going from 1 to 0 checks that too.
        QVERIFY(model.RemoveRow(0));
        QCOMPARE(held.row(), 0);
        QCOMPARE(model.RowAt(held.row()).Path, QStringLiteral("/d/B.pdf"));
        // With two rows left, 2 is one past the end; like -1 it is refused and removes nothing.
        QVERIFY(!model.RemoveRow(2));
        QVERIFY(!model.RemoveRow(-1));
        QVERIFY(model.RemoveRow(0));
        // Once its own row is removed, the index turns invalid instead of passing to the next row.
        // This is how a holder can tell that the row has gone.
        QVERIFY(!held.isValid());
        QCOMPARE(model.FindPath("/d/a.PDF"), 0);
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// Models need no screen, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_DownloadedFilesModel)
#include "tst_downloadedfilesmodel_core.moc"
