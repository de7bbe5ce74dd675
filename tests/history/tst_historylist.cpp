// The history list on the real window: loading, sorting, opening and forgetting records.
#include "historyappend.h"
#include "historychild.h"
#include "history/historyfile.h"
#include "history/historymodel.h"
#include "windowclicks.h"
#include "shell/ui/tabcontrol.h"
#include "windowfixture.h"

#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
HistoryRecord record(const QString &time, const QString &name, const QString &size, const QString &path)
{
    return {time, name, size, path, QStringLiteral("http://127.0.0.1/part/") + name};
}

QByteArray lines(const std::vector<HistoryRecord> &records)
{
    QByteArray bytes;
    for (const auto &r : records)
        bytes += HistoryLine(r);
    return bytes;
}

QStringList column(const QTreeView *list, int c)
{
    QStringList out;
    for (int i = 0; i < RowCount(list); ++i)
        out << TopRow(list, i)->text(c);
    return out;
}

void clickHeader(QTreeView *list, int section)
{
    QHeaderView *header = list->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

class tst_HistoryList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init()
    {
        m_data.reset(new QTemporaryDir);
        m_files.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid() && m_files->isValid());
    }
    void cleanup() { m_window.reset(); }

    void loadsTheFileInOrderAndSelectsTheLastRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("times");
        const QByteArray example = "\"2011-8-17 15:04:05\",\"LM358.pdf\",\"210.55KB\",\"D:\\Datasheet\\LM358.pdf\",\"U1\"\r\n"
                                   "\"2011-8-17 15:10:42\",\"NE555.pdf\",\"1.02MB\",\"D:\\Datasheet\\NE555.pdf\",\"U2\"\r\n";
        QTest::newRow("worked example") << example
                                        << QStringList{QStringLiteral("2011-8-17 15:04:05"), QStringLiteral("2011-8-17 15:10:42")};
        QTest::newRow("three records and a cut one")
            << example + "\"t3\",\"c\",\"s\",\"p\",\"u\"\r\n\"t4\",\"d"
            << QStringList{QStringLiteral("2011-8-17 15:04:05"), QStringLiteral("2011-8-17 15:10:42"), QStringLiteral("t3")};
        QTest::newRow("zero bytes") << QByteArray() << QStringList();
    }

    void loadsTheFileInOrderAndSelectsTheLastRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, times);
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), bytes));
        m_window = StartWindow();
        QTreeView *list = m_window->ListHistory;
        QCOMPARE(column(list, 0), times);
        const QList<ListRow> selected = SelectedRows(list);
        if (times.isEmpty()) {
            QVERIFY(selected.isEmpty());
            return;
        }
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first(), TopRow(list, RowCount(list) - 1));
        if (QTest::currentDataTag() == QByteArray("worked example")) {
            ListRow first = TopRow(list, 0);
            QCOMPARE((QStringList{first->text(1), first->text(2), first->text(3), first->text(4)}),
                     (QStringList{QStringLiteral("LM358.pdf"), QStringLiteral("210.55KB"),
                                  QStringLiteral("D:\\Datasheet\\LM358.pdf"), QStringLiteral("U1")}));
        }
    }

    // Loaded, or found by the duplicate check, while another page is shown: the current row is
    // in view once the History page is.
    void theCurrentRowIsInViewWhenThePageIsShown_data()
    {
        QTest::addColumn<int>("found"); // the row the duplicate check selects; -1: none
        QTest::newRow("the newest, as loaded") << -1;
        QTest::newRow("a row found in the middle") << 1500;
    }
    void theCurrentRowIsInViewWhenThePageIsShown()
    {
        QFETCH(int, found);
        constexpr int count = 3000;
        std::vector<HistoryRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(record(QStringLiteral("t%1").arg(i), QStringLiteral("p%1.pdf").arg(i), "1", "/p"));
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = StartWindow();
        QTreeView *list = m_window->ListHistory;
        QVERIFY(!list->isVisible());
        if (found >= 0)
            m_window->History().SelectHistoryRow(m_window->History().FindLink(records[size_t(found)].Url));
        const int current = found >= 0 ? found : count - 1;
        QCOMPARE(list->currentIndex().row(), current);
        QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(m_window->TControlShow->CurrentIndex(), int(frmMain::PageHistory));
        QTRY_VERIFY(list->isVisible());
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->model()->index(current, 0))));
        QCOMPARE(SelectedRows(list), QList<ListRow>{TopRow(list, current)});
    }

    void noFileGivesAnEmptyListAndNoMessage()
    {
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path()));
        BoxAnswerer boxes;
        m_window = StartWindow();
        QCOMPARE(RowCount(m_window->ListHistory), 0);
        QVERIFY(boxes.SeenBoxes().isEmpty());
    }

    // Time starts as the ascending sort column, so its first click sorts descending. Time sorts by
    // the moment, Size by bytes; the header shows the arrow once sorted.
    void headerClicksToggleTheSort()
    {
        const std::vector<HistoryRecord> records{
            record(QStringLiteral("2011-8-17 10:00:00"), QStringLiteral("b.pdf"), QStringLiteral("2.00KB"), QStringLiteral("/p/b.pdf")),
            record(QStringLiteral("2011-8-9 10:00:00"), QStringLiteral("C.pdf"), QStringLiteral("1.50MB"), QStringLiteral("/p/C.pdf")),
            record(QStringLiteral("2011-8-10 10:00:00"), QStringLiteral("a.pdf"), QStringLiteral("10Byte"), QStringLiteral("/p/a.pdf")),
        };
        const QByteArray bytes = lines(records);
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), bytes));
        m_window = StartWindow();
        m_window->SelectPage(frmMain::PageHistory);
        QTreeView *list = m_window->ListHistory;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        struct Step {
            int column;
            QStringList names;
        };
        const QList<Step> steps{
            {0, {QStringLiteral("b.pdf"), QStringLiteral("a.pdf"), QStringLiteral("C.pdf")}}, // Time, descending: 8-17, 8-10, 8-9
            {1, {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("C.pdf")}}, // Name, ascending
            {1, {QStringLiteral("C.pdf"), QStringLiteral("b.pdf"), QStringLiteral("a.pdf")}}, // Name, descending
            {2, {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("C.pdf")}}, // Size, ascending: 10Byte, 2.00KB, 1.50MB
            {0, {QStringLiteral("C.pdf"), QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}}, // Time, ascending: 8-9, 8-10, 8-17
        };
        QVERIFY(!list->header()->isSortIndicatorShown()); // as drawn until the first sort
        const QList<Qt::SortOrder> orders{Qt::DescendingOrder, Qt::AscendingOrder, Qt::DescendingOrder,
                                          Qt::AscendingOrder, Qt::AscendingOrder};
        for (int i = 0; i < steps.size(); ++i) {
            clickHeader(list, steps[i].column);
            QCOMPARE(column(list, 1), steps[i].names);
            QVERIFY(list->header()->isSortIndicatorShown());
            QCOMPARE(list->header()->sortIndicatorSection(), steps[i].column);
            QCOMPARE(list->header()->sortIndicatorOrder(), orders[i]);
        }
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()), bytes);
    }

    // The window takes input while the history loads; whatever needs the whole history sees it,
    // and a download completing meanwhile goes after the loaded records, once.
    void aCompletionWhileLoadingGoesAfterTheLoadedRecords_data()
    {
        QTest::addColumn<bool>("checkFirst"); // the duplicate check before the completion
        QTest::newRow("completion") << false;
        QTest::newRow("duplicate check, then completion") << true;
    }

    void aCompletionWhileLoadingGoesAfterTheLoadedRecords()
    {
        QFETCH(bool, checkFirst);
        constexpr int count = 30000;
        std::vector<HistoryRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(record(QStringLiteral("t%1").arg(i), QStringLiteral("p%1.pdf").arg(i), "1", "/p"));
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = OpenWindow();
        QVERIFY(m_window->History().Loading());
        if (checkFirst) {
            const QPersistentModelIndex found = m_window->History().FindLink(records.back().Url);
            QVERIFY(found.isValid());
            QCOMPARE(found.row(), count - 1);
        }
        m_window->History().AddHistoryRow(record("new", "new.pdf", "2", "/p/new.pdf"));
        QVERIFY(WaitForLoad(*m_window));
        QCOMPARE(RowCount(m_window->ListHistory), count + 1);
        QCOMPARE(TopRow(m_window->ListHistory, count - 1)->text(1), records.back().Name);
        QCOMPARE(TopRow(m_window->ListHistory, count)->text(1), QStringLiteral("new.pdf"));
        QCOMPARE(SelectedRows(m_window->ListHistory), QList<ListRow>{TopRow(m_window->ListHistory, count)});
    }

    void aRowAddedWhileSortedStaysAtTheEndAndIsSelected()
    {
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(),
                                  lines({record("t1", "b.pdf", "1", "/p/b"), record("t2", "a.pdf", "2", "/p/a")})));
        m_window = StartWindow();
        ClickHeader(m_window->ListHistory, 1);
        m_window->History().AddHistoryRow({"t3", "0.pdf", "3", "/p/0", "U3"});
        ListRow added = TopRow(m_window->ListHistory, 2);
        QCOMPARE(column(m_window->ListHistory, 1), (QStringList{"a.pdf", "b.pdf", "0.pdf"}));
        QCOMPARE(SelectedRows(m_window->ListHistory), QList<ListRow>{added});
        QCOMPARE(added->text(4), QStringLiteral("U3"));
        ClickHeader(m_window->ListHistory, 2); // the next sort places it
        QCOMPARE(column(m_window->ListHistory, 1), (QStringList{"b.pdf", "a.pdf", "0.pdf"}));
    }

    void doubleClickOpensAnExistingFile()
    {
        const QString pdf = m_files->filePath(QStringLiteral("LM358.pdf"));
        QVERIFY(WriteBytes(pdf, "%PDF"));
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(),
                                  lines({record("t1", "LM358.pdf", "4Byte", pdf), record("t2", "gone.pdf", "1", "/nowhere/gone.pdf")})));
        m_window = StartWindow();
        m_window->SelectPage(frmMain::PageHistory);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        OpenCapture opens;
        BoxAnswerer boxes;
        QTreeView *list = m_window->ListHistory;
        ListRow row = TopRow(list, 0);
        // A widget's double-click arrives after the press and release of the first click.
        const QPoint at(20, list->visualRect(row.index()).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opens.Opened, QStringList{pdf});
        QVERIFY(boxes.SeenBoxes().isEmpty());
        QCOMPARE(RowCount(list), 2);

        opens.Opened.clear();
        list->clearSelection();
        DoubleClickSelected(m_window->ListHistory); // nothing selected: nothing happens
        QVERIFY(opens.Opened.isEmpty());
        QVERIFY(boxes.SeenBoxes().isEmpty());
    }

    void missingFileAsksWhetherToForgetTheRecord_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps row and file") << false;
        QTest::newRow("Yes forgets the record") << true;
    }

    void missingFileAsksWhetherToForgetTheRecord()
    {
        QFETCH(bool, yes);
        const std::vector<HistoryRecord> records{record("t1", "a.pdf", "1", "/nowhere/a.pdf"),
                                                 record("t2", "b.pdf", "2", "/nowhere/b, c.pdf"),
                                                 record("t3", "c.pdf", "3", "/nowhere/c.pdf")};
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = StartWindow();
        OpenCapture opens;
        BoxAnswerer boxes;
        boxes.Answer(yes ? QMessageBox::Yes : QMessageBox::No);
        SetCurrentRow(m_window->ListHistory, TopRow(m_window->ListHistory, 1));
        DoubleClickSelected(m_window->ListHistory);

        QCOMPARE(boxes.SeenBoxes().size(), 1);
        const BoxAnswerer::Seen &asked = boxes.SeenBoxes().first();
        QCOMPARE(asked.text, QStringLiteral("文件没有找到！删除记录么？\r\n/nowhere/b, c.pdf"));
        QCOMPARE(asked.icon, QMessageBox::Question);
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(opens.Opened.isEmpty());
        if (yes) {
            QCOMPARE(column(m_window->ListHistory, 0), (QStringList{"t1", "t3"}));
            QCOMPARE(ReadBytes(DataPaths::HistoryFile()), lines({records[0], records[2]}));
        } else {
            QCOMPARE(column(m_window->ListHistory, 0), (QStringList{"t1", "t2", "t3"}));
            QCOMPARE(ReadBytes(DataPaths::HistoryFile()), lines(records));
        }
    }

    // Forgetting removes the one record from the file; a sort of the list is no reason to
    // reorder the file (another copy may have appended to it meanwhile).
    void forgettingAfterASortKeepsTheFileOrder()
    {
        const std::vector<HistoryRecord> records{record("t1", "a.pdf", "3Byte", "/nowhere/a.pdf"),
                                                 record("t2", "b.pdf", "1Byte", "/nowhere/b.pdf"),
                                                 record("t3", "c.pdf", "2Byte", "/nowhere/c.pdf")};
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = StartWindow();
        ClickHeader(m_window->ListHistory, 2);
        SetCurrentRow(m_window->ListHistory, TopRow(m_window->ListHistory, 0)); // b.pdf, 1Byte
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes);
        DoubleClickSelected(m_window->ListHistory);
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()), lines({records[0], records[2]}));

        m_window.reset();
        m_window = StartWindow();
        QCOMPARE(column(m_window->ListHistory, 1), (QStringList{"a.pdf", "c.pdf"}));
    }

    // While the question is open a download completes, selects its row and the list is re-sorted:
    // the answer still applies to the row asked about, and the file keeps the new record.
    void theAnswerAppliesToTheRowAskedAbout()
    {
        const std::vector<HistoryRecord> records{record("t1", "b.pdf", "1", "/nowhere/b.pdf"),
                                                 record("t2", "c.pdf", "2", "/nowhere/c.pdf")};
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = StartWindow();
        SetCurrentRow(m_window->ListHistory, TopRow(m_window->ListHistory, 0));
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes, [this] {
            // What the completion handling does: the row, and the record appended.
            m_window->History().AddHistoryRow({"t3", "a.pdf", "3", "/nowhere/a.pdf", "U3"});
            QVERIFY(AppendAndWait(m_window->History(), {"t3", "a.pdf", "3", "/nowhere/a.pdf", "U3"}));
            ClickHeader(m_window->ListHistory, 1); // a, b, c: the asked row moves down
        });
        DoubleClickSelected(m_window->ListHistory);
        QCOMPARE(column(m_window->ListHistory, 1), (QStringList{"a.pdf", "c.pdf"}));
        QCOMPARE(SelectedRows(m_window->ListHistory).first()->text(1), QStringLiteral("a.pdf"));
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()),
                 lines({records[1], {"t3", "a.pdf", "3", "/nowhere/a.pdf", "U3"}}));
    }

    // Two copies on one data folder: after this window loaded, another copy saved a datasheet
    // and appended its record; forgetting a row here keeps that record.
    void forgettingKeepsWhatAnotherCopyAppended()
    {
        const HistoryRecord gone = record("t1", "b.pdf", "1", "/nowhere/b.pdf");
        const HistoryRecord kept = record("t2", "c.pdf", "2", "/nowhere/c.pdf");
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines({gone, kept})));
        m_window = StartWindow();
        QCOMPARE(RowCount(m_window->ListHistory), 2);

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--append-history"), DataPaths::HistoryFile(), QStringLiteral("1"), QStringLiteral("OTHER")});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);

        m_window->SelectPage(frmMain::PageHistory);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes);
        QTreeView *list = m_window->ListHistory;
        const QPoint at(20, list->visualRect(TopRow(list, 0).index()).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(boxes.SeenBoxes().size(), 1);
        QCOMPARE(column(list, 1), QStringList{"c.pdf"});
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()), lines({kept, ChildRecord(QStringLiteral("OTHER"), 0)}));
    }

    void aRowThatVanishedMeanwhileIsNothingToDo()
    {
        const std::vector<HistoryRecord> records{record("t1", "b.pdf", "1", "/nowhere/b.pdf"),
                                                 record("t2", "c.pdf", "2", "/nowhere/c.pdf")};
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), lines(records)));
        m_window = StartWindow();
        SetCurrentRow(m_window->ListHistory, TopRow(m_window->ListHistory, 0));
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes, [this] { m_window->History().Model().RemoveRow(0); });
        DoubleClickSelected(m_window->ListHistory);
        QCOMPARE(column(m_window->ListHistory, 1), QStringList{"c.pdf"});
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()), lines(records));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
    }

    // A rewrite that fails shows why with the stop icon; the row stays forgotten in the list
    // and the file keeps every record.
    void aFailedRewriteIsReported()
    {
        const std::vector<HistoryRecord> records{record("t1", "b.pdf", "1", "/nowhere/b.pdf"),
                                                 record("t2", "c.pdf", "2", "/nowhere/c.pdf")};
        const QByteArray bytes = lines(records);
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path(), bytes));
        QVERIFY(QFile::setPermissions(DataPaths::HistoryFile(), QFileDevice::ReadOwner));
        m_window = StartWindow();
        SetCurrentRow(m_window->ListHistory, TopRow(m_window->ListHistory, 0));
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes);
        boxes.Answer(QMessageBox::Ok);
        DoubleClickSelected(m_window->ListHistory);
        QCOMPARE(boxes.SeenBoxes().size(), 2);
        QCOMPARE(boxes.SeenBoxes()[1].icon, QMessageBox::Critical);
        QVERIFY(boxes.SeenBoxes()[1].text.contains(DataPaths::HistoryFile()));
        QCOMPARE(column(m_window->ListHistory, 1), QStringList{"c.pdf"});
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()), bytes);
    }

    void appendHistoryWritesOneRecordAndLeavesTheList()
    {
        QVERIFY(PrepareDataFolder(m_data->path(), false, m_files->path()));
        m_window = StartWindow();
        QVERIFY(AppendAndWait(m_window->History(), {"t1", "a b.pdf", "1Byte", "/p/a b.pdf", "U1"}));
        QVERIFY(AppendAndWait(m_window->History(), {"t2", "c.pdf", "2Byte", "/p/c.pdf", "U2"}));
        QCOMPARE(ReadBytes(DataPaths::HistoryFile()),
                 QByteArray("\"t1\",\"a b.pdf\",\"1Byte\",\"/p/a b.pdf\",\"U1\"\r\n\"t2\",\"c.pdf\",\"2Byte\",\"/p/c.pdf\",\"U2\"\r\n"));
        QCOMPARE(RowCount(m_window->ListHistory), 0);
        QVERIFY(QFile::setPermissions(DataPaths::HistoryFile(), QFileDevice::ReadOwner));
        const Outcome<void> refused = AppendAndWait(m_window->History(), {"t3", "d.pdf", "3Byte", "/p/d.pdf", "U3"});
        QVERIFY(!refused);
        QVERIFY(!refused.reason().isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<frmMain> m_window;
};

int main(int argc, char **argv)
{
    if (const int child = RunHistoryAppender(argc, argv); child >= 0)
        return child;
    QApplication app(argc, argv);
    tst_HistoryList test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_historylist.moc"
#include "moc_windowfixture.cpp"
