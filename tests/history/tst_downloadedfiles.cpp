// The downloaded-files list on the real window: the folder scan, opening, ticking a row,
// the scan option and the Change button.
#include "services/formatsize.h"
#include "windowclicks.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
QStringList column(const QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}
} // namespace

class tst_DownloadedFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init()
    {
        m_data.reset(new QTemporaryDir);
        m_folder.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid() && m_folder->isValid());
    }
    void cleanup() { m_window.reset(); }

    void startUpScanListsPdfFilesByName()
    {
        QVERIFY(WriteBytes(file("B.pdf"), QByteArray(2048, 'b')));
        QVERIFY(WriteBytes(file("a.PDF"), "abc"));
        QVERIFY(WriteBytes(file("c.txt"), "c"));
        start(true);
        QTreeWidget *list = m_window->ListDownLoad;
        QCOMPARE(column(list, 1), (QStringList{"a.PDF", "B.pdf"}));
        QCOMPARE(column(list, 0), (QStringList{"", ""}));
        QCOMPARE(column(list, 2), (QStringList{FormatSize(3), FormatSize(2048)}));
        QCOMPARE(column(list, 3), (QStringList{QDir::toNativeSeparators(file("a.PDF")), QDir::toNativeSeparators(file("B.pdf"))}));
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QVERIFY(list->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(list->selectedItems().isEmpty());
    }

    void eachFolderTextRebuildsTheList()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        AddDownLoadRow(*m_window, "new.pdf", "1Byte", "/elsewhere/new.pdf");
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), 2);
        m_window->FEditPath->setText(m_folder->filePath("missing")); // a folder that is not there
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), 0);
        m_window->FEditPath->setText(m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});
    }

    void withTheOptionOffTheFolderBoxLeavesTheList()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(false);
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), 0);
        AddDownLoadRow(*m_window, "new.pdf", "1Byte", "/elsewhere/new.pdf");
        m_window->FEditPath->setText(m_folder->filePath("missing"));
        m_window->FEditPath->setText(m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"new.pdf"});
    }

    void addedRowIsUnreadAndSelected()
    {
        start(false);
        QTreeWidgetItem *first = AddDownLoadRow(*m_window, "a.pdf", "1Byte", "/p/a.pdf");
        QTreeWidgetItem *second = AddDownLoadRow(*m_window, "b.pdf", "2Byte", "/p/b.pdf");
        QCOMPARE(m_window->ListDownLoad->topLevelItem(0), first);
        QCOMPARE(m_window->ListDownLoad->selectedItems(), QList<QTreeWidgetItem *>{second});
        QCOMPARE((QStringList{second->text(0), second->text(1), second->text(2), second->text(3)}),
                 (QStringList{"*", "b.pdf", "2Byte", "/p/b.pdf"}));
        QCOMPARE(second->checkState(0), Qt::Unchecked);
    }

    // The action uses the selected row; the mark goes whether or not the file is there.
    void openingClearsTheUnreadMark()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(false);
        AddDownLoadRow(*m_window, "a.pdf", "1Byte", file("a.pdf"));
        QTreeWidgetItem *gone = AddDownLoadRow(*m_window, "gone.pdf", "1Byte", file("gone.pdf"));
        QTreeWidgetItem *other = AddDownLoadRow(*m_window, "other.pdf", "1Byte", file("other.pdf"));
        OpenCapture opens;
        BoxAnswerer boxes;

        m_window->ListDownLoad->clearSelection();
        DoubleClickSelected(m_window->ListDownLoad);
        QVERIFY(opens.Opened.isEmpty());

        m_window->ListDownLoad->setCurrentItem(m_window->ListDownLoad->topLevelItem(0));
        DoubleClickSelected(m_window->ListDownLoad);
        m_window->ListDownLoad->setCurrentItem(gone);
        DoubleClickSelected(m_window->ListDownLoad);
        QCOMPARE(opens.Opened, (QStringList{file("a.pdf"), file("gone.pdf")}));
        QCOMPARE(column(m_window->ListDownLoad, 0), (QStringList{"", "", "*"}));
        QCOMPARE(other->text(0), QStringLiteral("*"));
        QVERIFY(boxes.SeenBoxes().isEmpty());
    }

    void doubleClickOpensTheRow()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        m_window->SelectPage(frmMain::PageDownLoad);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        OpenCapture opens;
        QTreeWidget *list = m_window->ListDownLoad;
        const QPoint at(list->columnWidth(0) + 20, list->visualItemRect(list->topLevelItem(0)).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opens.Opened, QStringList{file("a.pdf")});
    }

    void tickingAsksWhetherToDeleteTheFile_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("state"); // of the file: present, missing, read-only
        QTest::addColumn<bool>("rowStays");
        QTest::addColumn<bool>("fileStays");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("Yes deletes file and row") << QMessageBox::Yes << "present" << false << false << false;
        QTest::newRow("No removes only the row") << QMessageBox::No << "present" << false << true << false;
        QTest::newRow("Cancel unticks") << QMessageBox::Cancel << "present" << true << true << false;
        QTest::newRow("Yes on a missing file") << QMessageBox::Yes << "missing" << true << false << true;
        QTest::newRow("No on a missing file") << QMessageBox::No << "missing" << false << false << false;
        QTest::newRow("Yes on a read-only file") << QMessageBox::Yes << "read-only" << true << true << true;
    }

    void tickingAsksWhetherToDeleteTheFile()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, state);
        QFETCH(bool, rowStays);
        QFETCH(bool, fileStays);
        QFETCH(bool, errorShown);
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        QVERIFY(WriteBytes(file("b.pdf"), "b"));
        start(true);
        if (state == QLatin1String("missing"))
            QVERIFY(QFile::remove(file("a.pdf")));
        if (state == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(file("a.pdf"), QFileDevice::ReadOwner));

        BoxAnswerer boxes;
        boxes.Answer(answer);
        if (errorShown)
            boxes.Answer(QMessageBox::Ok);
        QTreeWidgetItem *row = m_window->ListDownLoad->topLevelItem(0);
        row->setCheckState(0, Qt::Checked);
        QTRY_VERIFY(boxes.AllAnswered());
        QTRY_COMPARE(m_window->ListDownLoad->topLevelItemCount(), rowStays ? 2 : 1);

        const BoxAnswerer::Seen asked = boxes.SeenBoxes().first();
        QCOMPARE(asked.text, QStringLiteral("同时删除磁盘上的此文件么？"));
        QCOMPARE(asked.icon, QMessageBox::Warning);
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(boxes.SeenBoxes().size(), errorShown ? 2 : 1);
        if (errorShown)
            QCOMPARE(boxes.SeenBoxes()[1].icon, QMessageBox::Critical);
        if (rowStays)
            QTRY_COMPARE(m_window->ListDownLoad->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QTRY_COMPARE(column(m_window->ListDownLoad, 1).contains("a.pdf"), rowStays);
        QCOMPARE(QFileInfo::exists(file("a.pdf")), fileStays);
        QVERIFY(QFileInfo::exists(file("b.pdf")));
    }

    void uncheckingNeverAsks()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        BoxAnswerer boxes;
        QTreeWidgetItem *row = m_window->ListDownLoad->topLevelItem(0);
        {
            const QSignalBlocker quiet(m_window->ListDownLoad);
            row->setCheckState(0, Qt::Checked);
        }
        row->setCheckState(0, Qt::Unchecked);
        row->setText(0, QStringLiteral("*"));
        QCoreApplication::processEvents();
        QVERIFY(boxes.SeenBoxes().isEmpty());
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), 1);
    }

    // While the question is open a download adds and selects rows and another goes above:
    // the answer still removes the ticked row, and only that one.
    void theAnswerAppliesToTheTickedRow()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        QVERIFY(WriteBytes(file("b.pdf"), "b"));
        start(true);
        QTreeWidget *list = m_window->ListDownLoad;
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes, [this, list] {
            AddDownLoadRow(*m_window, "new.pdf", "1Byte", file("new.pdf"));
            list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{"", "top.pdf", "1Byte", file("top.pdf")}));
            // the selected row's mark is cleared meanwhile, and the ticked row's cell touched
            DoubleClickSelected(m_window->ListDownLoad);
            list->topLevelItem(2)->setText(0, QStringLiteral("*"));
        });
        OpenCapture opens;
        list->topLevelItem(1)->setCheckState(0, Qt::Checked); // b.pdf
        QTRY_VERIFY(boxes.AllAnswered());
        QTRY_COMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(column(list, 1), (QStringList{"top.pdf", "a.pdf", "new.pdf"}));
        QVERIFY(!QFileInfo::exists(file("b.pdf")));
        QVERIFY(QFileInfo::exists(file("a.pdf")));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
    }

    void aRowRemovedWhileAskedIsNothingToDo()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes, [this] { m_window->FEditPath->setText(m_folder->filePath("missing")); });
        m_window->ListDownLoad->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTRY_VERIFY(boxes.AllAnswered());
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo::exists(file("a.pdf")));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
    }

    void switchingTheScanOptionOff_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("empty list asks nothing") << false << QMessageBox::NoButton << 0;
        QTest::newRow("No keeps the rows") << true << QMessageBox::No << 2;
        QTest::newRow("Yes clears the list") << true << QMessageBox::Yes << 0;
    }

    void switchingTheScanOptionOff()
    {
        QFETCH(bool, withRows);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, rowsAfter);
        if (withRows) {
            QVERIFY(WriteBytes(file("a.pdf"), "a"));
            QVERIFY(WriteBytes(file("b.pdf"), "b"));
        }
        start(true);
        BoxAnswerer boxes;
        if (answer != QMessageBox::NoButton)
            boxes.Answer(answer);
        m_window->ChkAutoScanFolder->click();
        QVERIFY(!m_window->ChkAutoScanFolder->isChecked());
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), rowsAfter);
        if (answer == QMessageBox::NoButton) {
            QVERIFY(boxes.SeenBoxes().isEmpty());
            return;
        }
        QCOMPARE(boxes.SeenBoxes().size(), 1);
        QCOMPARE(boxes.SeenBoxes().first().text, QStringLiteral("清空DownLoad列表吗？"));
        QCOMPARE(boxes.SeenBoxes().first().icon, QMessageBox::Question);
        QCOMPARE(boxes.SeenBoxes().first().buttons, QMessageBox::Yes | QMessageBox::No);
    }

    void switchingTheScanOptionOnScans()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(false);
        QCOMPARE(m_window->ListDownLoad->topLevelItemCount(), 0);
        m_window->ChkAutoScanFolder->click();
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});
    }

    // A folder whose name Set.ini and History.log cannot hold is refused, typed or chosen,
    // with a notice naming the character; the box and the list stay as they were.
    void unstorableFolderNamesAreRefused_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("named");
        QTest::newRow("double quote typed") << true << "a\"b" << "\"";
        QTest::newRow("double quote chosen") << false << "a\"b" << "\"";
        QTest::newRow("line feed chosen") << false << "a\nb" << "换行";
        QTest::newRow("carriage return chosen") << false << "a\rb" << "换行";
    }

    void unstorableFolderNamesAreRefused()
    {
        QFETCH(bool, typed);
        QFETCH(QString, name);
        QFETCH(QString, named);
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        const QString before = m_window->FEditPath->text();
        const QString refused = m_folder->filePath(name);
        m_window->Files().ChooseFolder = [&](const QString &) { return refused; };
        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Ok);
        if (typed) {
            m_window->FEditPath->setFocus();
            m_window->FEditPath->setCursorPosition(before.size());
            QTest::keyClicks(m_window->FEditPath, QStringLiteral("/") + name);
        } else {
            QTest::mouseClick(m_window->PButtonPath, Qt::LeftButton);
        }
        QTRY_VERIFY(boxes.AllAnswered());
        QCOMPARE(boxes.SeenBoxes().size(), 1);
        QCOMPARE(boxes.SeenBoxes().first().text, QStringLiteral("保存路径中不能有字符: ") + named);
        QCOMPARE(boxes.SeenBoxes().first().icon, QMessageBox::Information);
        // Typed: the characters before the refused one went in; the box never held the quote.
        QVERIFY(!m_window->FEditPath->text().contains(QLatin1Char('"')));
        if (!typed)
            QCOMPARE(m_window->FEditPath->text(), before);
        QCOMPARE(m_window->Files().CDialogFolder, before);
        QVERIFY(!QDir(refused).exists());
        QCoreApplication::processEvents();
    }

    void changeChoosesAFolderAndRescans()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        QTemporaryDir other;
        QVERIFY(WriteBytes(other.filePath("z.pdf"), "z"));
        start(true);
        QStringList starts;
        QString answer;
        m_window->Files().ChooseFolder = [&](const QString &startFolder) {
            starts << startFolder;
            return answer;
        };

        answer.clear(); // cancelled
        m_window->PButtonPath->click();
        QCOMPARE(m_window->FEditPath->text(), m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});

        QVERIFY(WriteBytes(file("b.pdf"), "b"));
        answer = m_folder->path(); // the same folder still rescans
        m_window->PButtonPath->click();
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), (QStringList{"a.pdf", "b.pdf"}));

        answer = other.path();
        m_window->PButtonPath->click();
        QCOMPARE(m_window->FEditPath->text(), QDir::toNativeSeparators(other.path()));
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"z.pdf"});
        QCOMPARE(starts, (QStringList{m_folder->path(), m_folder->path(), m_folder->path()}));
    }

private:
    QString file(const QString &name) const { return m_folder->filePath(name); }

    void start(bool scanOn)
    {
        QVERIFY(PrepareDataFolder(m_data->path(), scanOn, m_folder->path()));
        m_window = StartWindow();
        QCOMPARE(m_window->FEditPath->text(), m_folder->path());
    }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

QTEST_MAIN(tst_DownloadedFiles)
#include "tst_downloadedfiles.moc"
#include "moc_windowfixture.cpp"
