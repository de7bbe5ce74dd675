/*
 * Checks a filter bar that hides the rows of a list which do not match the typed text. A small
 * page with three history-like rows is built for most tests; text is typed into the bar's box with
 * simulated keys, and the rows still visible are read from the list. Rows are hidden in the view
 * and not removed, so closing the bar can bring them back. Further tests cover rows added during
 * filtering and a list that gets its model after the bar was made.
 */
#include "services/ui/filterbar.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A history-like list under a bar, in a shown window.
struct Page {
    // Must stay the first member: the list and the bar are made with it as their parent, and it
    // deletes them both at the end.
    QWidget Window;
    QTreeWidget *List = new QTreeWidget(&Window);
    FilterBar *Bar = new FilterBar(List, &Window);
    Page()
    {
        auto *layout = new QVBoxLayout(&Window);
        layout->addWidget(List);
        layout->addWidget(Bar);
        List->setHeaderLabels({"Time", "Name", "Size"});
        for (const QStringList &row : {QStringList{"24/12/2026 10:00:01", "LM358.pdf", "195.31KB"},
                                       QStringList{"25/12/2026 09:30:00", "NE555.pdf", "1.91MB"},
                                       QStringList{"01/01/2027 08:00:00", "lm317_2.pdf", "2.86MB"}})
            List->addTopLevelItem(new QTreeWidgetItem(row));
        Window.show();
    }
    // Collects the second column of the rows not hidden, in list order, so a test can compare
    // names whichever column the filter matched.
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < List->topLevelItemCount(); ++i)
            if (!List->topLevelItem(i)->isHidden())
                names << List->topLevelItem(i)->text(1);
        return names;
    }
};
} // namespace

class tst_FilterBar : public QObject {
    Q_OBJECT
private slots:
    void hiddenUntilOpened()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.Window));
        QVERIFY(!page.Bar->isVisible());
        page.Bar->Open();
        QVERIFY(page.Bar->isVisible());
        // Keyboard focus may arrive only after some events have run, so it is polled for, while
        // visibility holds as soon as Open returns.
        QTRY_VERIFY(page.Bar->Box()->hasFocus());
    }

    void typedTextKeepsMatchingRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing") << QString() << QStringList{"LM358.pdf", "NE555.pdf", "lm317_2.pdf"};
        QTest::newRow("name, any letter case") << "lm3" << QStringList{"LM358.pdf", "lm317_2.pdf"};
        // Found in the size column: 1.91MB and 2.86MB match, 195.31KB does not.
        QTest::newRow("another column") << "MB" << QStringList{"NE555.pdf", "lm317_2.pdf"};
        QTest::newRow("date part") << "/2027" << QStringList{"lm317_2.pdf"};
        // Blanks at both ends are dropped before matching; with them no cell would contain the
        // text.
        QTest::newRow("blanks around") << "  555 " << QStringList{"NE555.pdf"};
        QTest::newRow("no match") << "xyz" << QStringList();
    }
    void typedTextKeepsMatchingRows()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        Page page;
        page.Bar->Open();
        QTest::keyClicks(page.Bar->Box(), typed);
        QTRY_COMPARE(page.shownNames(), shown);
    }

    void rowsAddedWhileFilteringAreFiltered()
    {
        Page page;
        page.Bar->Open();
        QTest::keyClicks(page.Bar->Box(), "555");
        QTRY_COMPARE(page.shownNames().size(), 1);
        // Added while "555" is still in force: TL072.pdf must be hidden on arrival and NE555_2.pdf
        // shown. The comparison after it does not wait, so filtering has to happen during the
        // insertion itself.
        page.List->addTopLevelItem(new QTreeWidgetItem(QStringList{"02/01/2027 08:00:00", "TL072.pdf", "512Byte"}));
        page.List->addTopLevelItem(new QTreeWidgetItem(QStringList{"02/01/2027 08:00:00", "NE555_2.pdf", "512Byte"}));
        QCOMPARE(page.shownNames(), (QStringList{"NE555.pdf", "NE555_2.pdf"}));
    }

    // The list gets its model after the bar is made, as a window does when its models load.
    void modelGivenLater()
    {
        QWidget window;
        auto *list = new QTreeView(&window);
        // A stack object with a parent works here because it is declared after the window: it is
        // destroyed first and takes itself off the parent, so it is not deleted twice.
        FilterBar bar(list, &window);
        QStandardItemModel model;
        for (const char *name : {"LM358.pdf", "NE555.pdf"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        // The bar must notice the new model and follow its signals. Row 2, appended later while
        // the filter is active, is hidden without typing anything again.
        list->setModel(&model);
        window.show();
        bar.Open();
        QTest::keyClicks(bar.Box(), "555");
        QTRY_VERIFY(list->isRowHidden(0, QModelIndex()));
        QVERIFY(!list->isRowHidden(1, QModelIndex()));
        model.appendRow(new QStandardItem(QStringLiteral("LM317.pdf")));
        QVERIFY(list->isRowHidden(2, QModelIndex()));
    }

    void closingShowsEveryRow_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close button") << false;
    }
    void closingShowsEveryRow()
    {
        QFETCH(bool, byEscape);
        Page page;
        page.Bar->Open();
        QTest::keyClicks(page.Bar->Box(), "NE");
        QTRY_COMPARE(page.shownNames().size(), 1);
        if (byEscape)
            QTest::keyClick(page.Bar->Box(), Qt::Key_Escape);
        else
            QTest::mouseClick(page.Bar->CloseButton(), Qt::LeftButton);
        QVERIFY(!page.Bar->isVisible());
        // Closing clears the text and shows all three rows at once, with no waiting. A filter left
        // behind in a hidden bar would make rows seem lost.
        QCOMPARE(page.shownNames().size(), 3);
        QVERIFY(page.Bar->Box()->text().isEmpty());
        // Opened again, it starts empty.
        page.Bar->Open();
        QCOMPARE(page.shownNames().size(), 3);
    }
};

QTEST_MAIN(tst_FilterBar)
#include "tst_filterbar.moc"
