// The downloaded-files list on the real window: the folder scan, opening, ticking a row,
// the scan option and the Change button.
#include "history/downloadedfilesmodel.h"
#include "services/formatsize.h"
#include "windowclicks.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
// Gives the text of one column for the top-level rows in list order, so one comparison shows a
// missing, an extra and a misplaced row alike.
QStringList column(const QTreeView *list, int c)
{
    QStringList out;
    for (int i = 0; i < RowCount(list); ++i)
        out << TopRow(list, i)->text(c);
    return out;
}
} // namespace

class tst_DownloadedFiles : public QObject {
    Q_OBJECT
private slots:
    // Each test destroys its window. With Qt's default setting, closing the last window asks the
    // application to quit, which would disturb the event loop of the tests that follow.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init()
    {
        // Replacing the pointers deletes the previous test's folders from disk, so no file written
        // by one test or data row can turn up in the scan of the next.
        m_data.reset(new QTemporaryDir);
        m_folder.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid() && m_folder->isValid());
    }
    // Runs after every test and data row, also after a failed one, so the window is gone before
    // init() takes away the folders it works on.
    void cleanup() { m_window.reset(); }

    void startUpScanListsPdfFilesByName()
    {
        // The names are chosen for the order: ignoring case, a.PDF comes before B.pdf, while by
        // character code 'B' (66) would come before 'a' (97). The sizes 2048 and 3 differ so that
        // swapped rows would show in the size column too.
        QVERIFY(WriteBytes(file("B.pdf"), QByteArray(2048, 'b')));
        QVERIFY(WriteBytes(file("a.PDF"), "abc"));
        QVERIFY(WriteBytes(file("c.txt"), "c"));
        start(true);
        QTreeView *list = m_window->ListDownLoad;
        QCOMPARE(column(list, 1), (QStringList{"a.PDF", "B.pdf"}));
        // Scanned files count as read, so their first cell is empty; a row added for a finished
        // download shows "*" there.
        QCOMPARE(column(list, 0), (QStringList{"", ""}));
        QCOMPARE(column(list, 2), (QStringList{FormatSize(3), FormatSize(2048)}));
        QCOMPARE(column(list, 3), (QStringList{QDir::toNativeSeparators(file("a.PDF")), QDir::toNativeSeparators(file("B.pdf"))}));
        QCOMPARE(TopRow(list, 0)->checkState(0), Qt::Unchecked);
        QVERIFY(TopRow(list, 0)->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(SelectedRows(list).isEmpty());
    }

    void eachFolderTextRebuildsTheList()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        AddDownLoadRow(*m_window, "new.pdf", "1Byte", "/elsewhere/new.pdf");
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 2);
        m_window->FEditPath->setText(m_folder->filePath("missing")); // a folder that is not there
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 0);
        m_window->FEditPath->setText(m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});
    }

    // A download completing while the folder is still being listed goes after the listed files.
    void aCompletionWhileScanningGoesAfterTheScannedFiles()
    {
        for (int i = 0; i < 3000; ++i)
            QVERIFY(WriteBytes(file(QStringLiteral("f%1.pdf").arg(i, 4, 10, QLatin1Char('0'))), "%PDF"));
        start(false);
        m_window->ChkAutoScanFolder->setChecked(true);
        m_window->Files().FolderScan();
        QVERIFY(m_window->Files().Scanning());
        AddDownLoadRow(*m_window, "new.pdf", "1Byte", "/elsewhere/new.pdf");
        QVERIFY(WaitForLoad(*m_window));
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 3001);
        QCOMPARE(TopRow(m_window->ListDownLoad, 2999)->text(1), QStringLiteral("f2999.pdf"));
        QCOMPARE(TopRow(m_window->ListDownLoad, 3000)->text(1), QStringLiteral("new.pdf"));
        QCOMPARE(TopRow(m_window->ListDownLoad, 3000)->text(0), QStringLiteral("*"));
        QCOMPARE(SelectedRows(m_window->ListDownLoad), QList<ListRow>{TopRow(m_window->ListDownLoad, 3000)});
    }

    // Part files a killed run left in a save folder go when the folder becomes the save folder:
    // at start-up and when another folder is typed in; other files stay.
    void stalePartFilesGoWhenTheFolderIsTaken()
    {
        QTemporaryDir other;
        // Both folders get a part file of the same name, so only the choice of save folder decides
        // which of them goes.
        const QString here = file(".vellumar-left.part");
        const QString there = other.filePath(QStringLiteral(".vellumar-left.part"));
        QVERIFY(WriteBytes(here, "%PDF-1.4 cut"));
        QVERIFY(WriteBytes(there, "%PDF-1.4 cut"));
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        // The scan option is off, which shows that removing part files does not depend on it.
        start(false);
        // Polled, because the removal may still be under way when start() returns.
        QTRY_VERIFY(!QFileInfo::exists(here));
        QVERIFY(QFileInfo::exists(file("a.pdf")));
        // The other folder has not been taken yet, so its part file must still be there.
        QVERIFY(QFileInfo::exists(there));
        m_window->FEditPath->setFocus();
        // With everything selected, the first typed key replaces the old path. The keys arrive one
        // by one, so the box holds each shorter beginning of the new path before it holds the
        // whole.
        m_window->FEditPath->selectAll();
        QTest::keyClicks(m_window->FEditPath, other.path());
        QTRY_VERIFY(!QFileInfo::exists(there));
    }

    void withTheOptionOffTheFolderBoxLeavesTheList()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(false);
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 0);
        AddDownLoadRow(*m_window, "new.pdf", "1Byte", "/elsewhere/new.pdf");
        m_window->FEditPath->setText(m_folder->filePath("missing"));
        m_window->FEditPath->setText(m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"new.pdf"});
    }

    void addedRowIsUnreadAndSelected()
    {
        start(false);
        ListRow first = AddDownLoadRow(*m_window, "a.pdf", "1Byte", "/p/a.pdf");
        ListRow second = AddDownLoadRow(*m_window, "b.pdf", "2Byte", "/p/b.pdf");
        // The handle taken for the first row must still mean that row after a second one has been
        // added.
        QCOMPARE(TopRow(m_window->ListDownLoad, 0), first);
        // Each added row takes over the selection, so exactly one row is selected, the newest.
        QCOMPARE(SelectedRows(m_window->ListDownLoad), QList<ListRow>{second});
        QCOMPARE((QStringList{second->text(0), second->text(1), second->text(2), second->text(3)}),
                 (QStringList{"*", "b.pdf", "2Byte", "/p/b.pdf"}));
        QCOMPARE(second->checkState(0), Qt::Unchecked);
    }

    // The action uses the selected row; the mark goes whether or not the file is there.
    void openingClearsTheUnreadMark()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(false);
        // Three unread rows: one whose file exists, one whose file is missing, and one that is not
        // opened and must keep its mark.
        AddDownLoadRow(*m_window, "a.pdf", "1Byte", file("a.pdf"));
        ListRow gone = AddDownLoadRow(*m_window, "gone.pdf", "1Byte", file("gone.pdf"));
        ListRow other = AddDownLoadRow(*m_window, "other.pdf", "1Byte", file("other.pdf"));
        OpenCapture opens;
        // No answer is queued, so the empty list of seen boxes at the end shows that opening the
        // missing file raised no message.
        BoxAnswerer boxes;

        // Adding rows left the last one selected. Without a selection the action has no row to
        // work on and must open nothing.
        m_window->ListDownLoad->clearSelection();
        DoubleClickSelected(m_window->ListDownLoad);
        QVERIFY(opens.Opened.isEmpty());

        SetCurrentRow(m_window->ListDownLoad, TopRow(m_window->ListDownLoad, 0));
        DoubleClickSelected(m_window->ListDownLoad);
        SetCurrentRow(m_window->ListDownLoad, gone);
        DoubleClickSelected(m_window->ListDownLoad);
        // The missing file is passed on for opening like the present one; its absence does not
        // stop the action.
        QCOMPARE(opens.Opened, (QStringList{file("a.pdf"), file("gone.pdf")}));
        QCOMPARE(column(m_window->ListDownLoad, 0), (QStringList{"", "", "*"}));
        QCOMPARE(other->text(0), QStringLiteral("*"));
        QVERIFY(boxes.SeenBoxes().isEmpty());
    }

    void doubleClickOpensTheRow()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        // The click position comes from column widths and row rectangles, and those hold only once
        // the page is shown and the window is exposed.
        m_window->SelectPage(frmMain::PageDownLoad);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        OpenCapture opens;
        QTreeView *list = m_window->ListDownLoad;
        // Twenty pixels beyond the first column puts the click in the name column. Inside the
        // first column it could hit the check box and raise the delete question instead.
        const QPoint at(list->columnWidth(0) + 20, list->visualRect(TopRow(list, 0).index()).center().y());
        // The single click selects the row first, since opening works on the selected row. The
        // comparison below then expects one opened path, so the single click must not open the
        // file as well.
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
        // The last three values of each row are rowStays, fileStays and errorShown. Row and file
        // are separate outcomes: No drops the row but leaves the file on disk.
        QTest::newRow("Yes deletes file and row") << QMessageBox::Yes << "present" << false << false << false;
        QTest::newRow("No removes only the row") << QMessageBox::No << "present" << false << true << false;
        QTest::newRow("Cancel unticks") << QMessageBox::Cancel << "present" << true << true << false;
        // A deletion that fails keeps the row and shows an error, even when the reason is that the
        // file has already gone.
        QTest::newRow("Yes on a missing file") << QMessageBox::Yes << "missing" << true << false << true;
        // With No nothing is deleted, so the missing file is no error and the row simply goes.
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
        // The file is removed only after start(), because the scan must have listed it first;
        // otherwise there would be no row to tick.
        if (state == QLatin1String("missing"))
            QVERIFY(QFile::remove(file("a.pdf")));
        // On Unix, removing a file needs write permission on its folder, not on the file. Plain
        // removal would therefore succeed here, and the expected error has to come from a look at
        // the file's own permissions.
        if (state == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(file("a.pdf"), QFileDevice::ReadOwner));

        BoxAnswerer boxes;
        // Answers are queued before the tick and used in the order the boxes appear: first the
        // question, then, where expected, the error message.
        boxes.Answer(answer);
        if (errorShown)
            boxes.Answer(QMessageBox::Ok);
        ListRow row = TopRow(m_window->ListDownLoad, 0);
        row->setCheckState(0, Qt::Checked);
        QTRY_VERIFY(boxes.AllAnswered());
        // Polled, because the row may go only after the box has closed. Two files were listed, so
        // 2 means the row stayed and 1 means it went.
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), rowStays ? 2 : 1);

        const BoxAnswerer::Seen asked = boxes.SeenBoxes().first();
        QCOMPARE(asked.text, QStringLiteral("同时删除磁盘上的此文件么？"));
        QCOMPARE(asked.icon, QMessageBox::Warning);
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(boxes.SeenBoxes().size(), errorShown ? 2 : 1);
        if (errorShown)
            QCOMPARE(boxes.SeenBoxes()[1].icon, QMessageBox::Critical);
        // Row 0 is a.pdf only while its row stays; once it has gone, row 0 is b.pdf and its tick
        // would say nothing.
        if (rowStays)
            QTRY_COMPARE(TopRow(m_window->ListDownLoad, 0)->checkState(0), Qt::Unchecked);
        // The count alone would also fit if the wrong row had been removed, so the name is checked
        // as well.
        QTRY_COMPARE(column(m_window->ListDownLoad, 1).contains("a.pdf"), rowStays);
        QCOMPARE(QFileInfo::exists(file("a.pdf")), fileStays);
        QVERIFY(QFileInfo::exists(file("b.pdf")));
    }

    // Where the trash refuses the file, the user decides whether it goes for good.
    void withoutATrashTheUserMayDeleteForGood_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("kept"); // the file and its row
        QTest::addColumn<QString>("blocked"); // a plain file where the trash needs a folder
        QTest::newRow("Yes deletes") << QMessageBox::Yes << false << "share/Trash/files";
        QTest::newRow("No keeps") << QMessageBox::No << true << "share/Trash/files";
        // Qt says yes here, having moved the file into files/ under the working folder.
        QTest::newRow("no trash can be made, No keeps") << QMessageBox::No << true << "share";
    }

    void withoutATrashTheUserMayDeleteForGood()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, kept);
        QFETCH(QString, blocked);
        // Home on this test's own file system, and a plain file where its trash needs a folder.
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
        });
        QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("home")));
        QVERIFY(QDir().mkpath(QFileInfo(file(blocked)).path()));
        QVERIFY(WriteBytes(file(blocked), "not a folder"));
        qputenv("HOME", QFile::encodeName(file("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file("share")));
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);

        BoxAnswerer boxes;
        boxes.Answer(QMessageBox::Yes);
        boxes.Answer(answer);
        ClickCheck(m_window->ListDownLoad, 0);
        QTRY_VERIFY(boxes.AllAnswered());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1).contains("a.pdf"), kept);

        QCOMPARE(boxes.SeenBoxes().size(), 2);
        const BoxAnswerer::Seen asked = boxes.SeenBoxes()[1];
        QCOMPARE(asked.text, QStringLiteral("回收站不可用。永久删除此文件么？"));
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QCOMPARE(QFileInfo::exists(file("a.pdf")), kept);
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("files/a.pdf"))));
        if (kept)
            QTRY_COMPARE(TopRow(m_window->ListDownLoad, 0)->checkState(0), Qt::Unchecked);
    }

    void uncheckingNeverAsks()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        BoxAnswerer boxes;
        ListRow row = TopRow(m_window->ListDownLoad, 0);
        {
            const QSignalBlocker quiet(&m_window->Files().Model());
            row->setCheckState(0, Qt::Checked);
        }
        ClickCheck(m_window->ListDownLoad, 0); // unticks
        QCOMPARE(row->checkState(0), Qt::Unchecked);
        m_window->Files().Model().MarkRead(0); // another change of the cell
        QCoreApplication::processEvents();
        QVERIFY(boxes.SeenBoxes().isEmpty());
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 1);
    }

    // While the question is open a download adds and selects a row and the row above goes:
    // the answer still removes the ticked row, and only that one.
    void theAnswerAppliesToTheTickedRow()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        QVERIFY(WriteBytes(file("b.pdf"), "b"));
        start(true);
        QTreeView *list = m_window->ListDownLoad;
        BoxAnswerer boxes;
        // The callback changes the list while the question is open. Rows a(0) and b(1) become a,
        // b, new, and after the removal b(0) and new(1). A handler that had kept row number 1 from
        // the tick would now act on new.pdf; the right one still deletes b.pdf and leaves new.pdf
        // as the single row.
        boxes.Answer(QMessageBox::Yes, [this, list] {
            AddDownLoadRow(*m_window, "new.pdf", "1Byte", file("new.pdf"));
            m_window->Files().Model().RemoveRow(0); // a.pdf: the ticked row moves up
            // the selected row's mark is cleared meanwhile, and the ticked row's cell touched
            DoubleClickSelected(m_window->ListDownLoad);
            m_window->Files().Model().MarkRead(0);
        });
        // Must exist before the click, because the double click inside the callback opens the
        // selected row, and that request is to be captured.
        OpenCapture opens;
        ClickCheck(list, 1); // b.pdf
        QTRY_VERIFY(boxes.AllAnswered());
        QTRY_COMPARE(RowCount(list), 1);
        QCOMPARE(column(list, 1), (QStringList{"new.pdf"}));
        QVERIFY(!QFileInfo::exists(file("b.pdf")));
        // Taking the row out through the model touches only the list; the file of that row stays
        // on disk.
        QVERIFY(QFileInfo::exists(file("a.pdf")));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
    }

    void aRowRemovedWhileAskedIsNothingToDo()
    {
        QVERIFY(WriteBytes(file("a.pdf"), "a"));
        start(true);
        BoxAnswerer boxes;
        // Naming a missing folder empties the list while the question is open, so the ticked row
        // no longer exists when the Yes arrives.
        boxes.Answer(QMessageBox::Yes, [this] { m_window->FEditPath->setText(m_folder->filePath("missing")); });
        TopRow(m_window->ListDownLoad, 0)->setCheckState(0, Qt::Checked);
        QTRY_VERIFY(boxes.AllAnswered());
        // Gives a late deletion or error message the chance to happen before the checks.
        QCoreApplication::processEvents();
        // Yes was answered, but without its row the answer applies to nothing, so the file must
        // remain and no second box may follow.
        QVERIFY(QFileInfo::exists(file("a.pdf")));
        QCOMPARE(boxes.SeenBoxes().size(), 1);
    }

    void switchingTheScanOptionOff_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("rowsAfter");
        // NoButton marks the case in which no box is expected; the test then queues no answer and
        // checks that none was seen.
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
        ShowPageOf(m_window->ChkAutoScanFolder);
        QTest::mouseClick(m_window->ChkAutoScanFolder, Qt::LeftButton);
        QVERIFY(!m_window->ChkAutoScanFolder->isChecked());
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), rowsAfter);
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
        QTRY_COMPARE(RowCount(m_window->ListDownLoad), 0);
        ShowPageOf(m_window->ChkAutoScanFolder);
        QTest::mouseClick(m_window->ChkAutoScanFolder, Qt::LeftButton);
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});
    }

    // A folder whose name Set.ini and History.log cannot hold is refused, typed or chosen,
    // with a notice naming the character; the box and the list stay as they were.
    void unstorableFolderNamesAreRefused_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("name");
        // What the notice must end with: the quote itself, or a word for either line-break
        // character, as those cannot be shown.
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
        QCOMPARE(boxes.SeenBoxes().first().icon, QMessageBox::Warning);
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
        // Both locals are captured by reference: each click returns the current value of answer
        // and adds the folder it was offered as a start to starts.
        m_window->Files().ChooseFolder = [&](const QString &startFolder) {
            starts << startFolder;
            return answer;
        };

        // An empty result means the dialog was cancelled: neither the folder text nor the list may
        // change.
        answer.clear(); // cancelled
        QTest::mouseClick(m_window->PButtonPath, Qt::LeftButton);
        QCOMPARE(m_window->FEditPath->text(), m_folder->path());
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"a.pdf"});

        // b.pdf is written after the first scan, so it can appear only through a new one.
        // QLineEdit sends no textChanged when it is given the text it already holds, so the rescan
        // cannot rest on that signal.
        QVERIFY(WriteBytes(file("b.pdf"), "b"));
        answer = m_folder->path(); // the same folder still rescans
        QTest::mouseClick(m_window->PButtonPath, Qt::LeftButton);
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), (QStringList{"a.pdf", "b.pdf"}));

        answer = other.path();
        QTest::mouseClick(m_window->PButtonPath, Qt::LeftButton);
        QCOMPARE(m_window->FEditPath->text(), QDir::toNativeSeparators(other.path()));
        QTRY_COMPARE(column(m_window->ListDownLoad, 1), QStringList{"z.pdf"});
        // The third click was also offered the first folder, because the start folder is passed
        // before its answer, the other folder, takes effect.
        QCOMPARE(starts, (QStringList{m_folder->path(), m_folder->path(), m_folder->path()}));
    }

private:
    // Builds a path inside the save folder without creating anything, so it serves for files that
    // must not exist too.
    QString file(const QString &name) const { return m_folder->filePath(name); }

    void start(bool scanOn)
    {
        // The settings must be in place before the window is made, since it takes the folder and
        // the scan option from them. The check of the folder text afterwards confirms that they
        // were read.
        QVERIFY(PrepareDataFolder(m_data->path(), scanOn, m_folder->path()));
        m_window = StartWindow();
        QCOMPARE(m_window->FEditPath->text(), m_folder->path());
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // folders it uses.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

// This macro creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(tst_DownloadedFiles)
#include "tst_downloadedfiles.moc"
#include "moc_windowfixture.cpp"
