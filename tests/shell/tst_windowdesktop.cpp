#include "modalhelper.h"
#include "services/appconfig.h"
#include "services/datapaths.h"
#include "services/translations.h"
#include "services/ui/baseline.h"
#include "services/ui/filterbar.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "services/ui/linklabel.h"
#include "shell/ui/tabcontrol.h"
#include "shell/ui/windowmemory.h"
#include "shell/windowstate.h"
#include "windowclicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>
#include <QTreeView>

#include <memory>

// The window on a desktop of today: resized, remembered, in three language settings, from the
// keyboard, in the palette's colours.
class tst_WindowDesktop : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folder; // the save folder
    QTemporaryDir m_trashHome;               // the desktop trash of these tests

    std::unique_ptr<frmMain> start(int scan = 1)
    {
        if (!QFile::exists(DataPaths::SettingsFile())) {
            SettingsValues values;
            values.AutoUpdata = 0;
            values.AutoScanFolder = scan;
            values.SaveFolder = m_folder->path();
            if (const Outcome<void> written = WriteSettingsFile(DataPaths::SettingsFile(), values); !written)
                qWarning("%s", qPrintable(written.reason()));
        }
        auto window = OpenWindow();
        WaitForLoad(*window);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
        return window;
    }

    void writeFile(const QString &path, const QByteArray &bytes = "%PDF-1.4\n%%EOF\n")
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QStringList shownRows(const QTreeView *list, int column)
    {
        QStringList rows;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            if (!list->isRowHidden(i, QModelIndex()))
                rows << list->model()->index(i, column).data().toString();
        return rows;
    }

private slots:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        // Delete moves files to this trash, not the user's.
        qputenv("XDG_DATA_HOME", m_trashHome.path().toUtf8());
    }

    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_folder = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_data->path());
        AppConfig::SetCurrent(AppConfig::Defaults());
    }

    void cleanup() { Translations::Install(QString()); }

    void largerWindowGivesTheRoomToListsAndBoxes()
    {
        auto w = start();
        QCOMPARE(w->minimumSize(), QSize(437, 409));
        const QPoint companyAt = w->LblCompany->pos();
        w->resize(1280, 900);
        QTRY_COMPARE(w->TControlShow->size(), QSize(421 + 843, 305 + 491));
        QCOMPARE(w->FEditPart->geometry(), QRect(76, 12, 177 + 843, 21));
        QCOMPARE(w->FEditPath->geometry(), QRect(76, 44, 265 + 843, 21));
        // The buttons keep their size at the right.
        QCOMPARE(w->PButtonSearch->geometry(), QRect(260 + 843, 8, 81, 29));
        QCOMPARE(w->PButtonDownLoad->geometry(), QRect(348 + 843, 8, 81, 29));
        QCOMPARE(w->PButtonPath->geometry(), QRect(348 + 843, 40, 81, 29));
        for (QWidget *page : {static_cast<QWidget *>(w->ListSearch), static_cast<QWidget *>(w->ListDownLoad),
                              w->HistoryPage, static_cast<QWidget *>(w->ListReport)})
            QCOMPARE(page->geometry(), QRect(8, 28, 405 + 843, 269 + 491));
        ShowPageOf(w->ListHistory); // a page lays out its list once shown
        QTRY_COMPARE(w->ListHistory->size(), QSize(405 + 843, 269 + 491));
        // The link labels stay at the bottom.
        QCOMPARE(w->LblCompany->pos(), companyAt + QPoint(0, 491));
        // Never below the size the places are drawn for.
        w->resize(300, 200);
        QTRY_COMPARE(w->size(), QSize(437, 409));
        QCOMPARE(w->FEditPart->geometry(), QRect(76, 12, 177, 21));
    }

    void maximised()
    {
        auto w = start();
        w->showMaximized();
        const QSize screen = w->screen()->availableGeometry().size();
        QTRY_VERIFY(w->isMaximized());
        QTRY_COMPARE(w->frameGeometry().size(), screen);
        QCOMPARE(w->TControlShow->width(), w->width() - 16);
        QCOMPARE(w->PButtonDownLoad->geometry().right(), w->width() - 9);

        // The last column takes the room beside the others, and gives it back in the normal size;
        // what is remembered is its own width.
        const auto filled = [](const QTreeView *list) {
            int sum = 0;
            for (int i = 0; i < list->header()->count(); ++i)
                sum += list->columnWidth(i);
            return sum >= list->viewport()->width();
        };
        QTRY_VERIFY(filled(w->ListSearch));
        QVERIFY(w->ListSearch->columnWidth(4) > 113);
        ShowPageOf(w->ListHistory);
        QTRY_VERIFY(filled(w->ListHistory));
        QCOMPARE(WindowMemory::Capture(w.get(), 0).ColumnWidths.value(QStringLiteral("ListSearch")).last(), 113);
        w->showNormal();
        w->resize(frmMain::DefaultSize); // the test platform keeps the maximised size
        ShowPageOf(w->ListSearch);
        QTRY_COMPARE(w->ListSearch->columnWidth(4), 130); // its own width and the room left
    }

    // A double-click on a header's divider fits the column left of it to its longest text.
    void doubleClickOnADividerFitsTheColumn()
    {
        const QString name = QStringLiteral("VLR1117-3.3 low-dropout regulator with a long name.pdf");
        writeFile(QDir(m_folder->path()).filePath(name));
        auto w = start();
        ShowPageOf(w->ListDownLoad);
        QTRY_COMPARE(w->ListDownLoad->model()->rowCount(), 1);
        QHeaderView *header = w->ListDownLoad->header();
        const int narrow = w->ListDownLoad->columnWidth(1);
        QVERIFY(narrow < w->ListDownLoad->fontMetrics().horizontalAdvance(name));
        const QPoint divider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
        QTRY_VERIFY(w->ListDownLoad->columnWidth(1) >= w->ListDownLoad->fontMetrics().horizontalAdvance(name));
    }

    void windowIsRememberedAcrossARestart()
    {
        {
            auto w = start();
            w->resize(900, 700);
            w->move(40, 30);
            w->SelectPage(frmMain::PageHistory);
            w->ListHistory->setColumnWidth(1, 150);
            w->ListSearch->setColumnWidth(2, 321);
            w->close();
        }
        QFile settings(DataPaths::SettingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll().count("\r\n"), 2); // Set.ini keeps its two lines
        QVERIFY(QFile::exists(DataPaths::WindowFile()));

        auto again = start();
        QCOMPARE(again->size(), QSize(900, 700));
        QCOMPARE(again->pos(), QPoint(40, 30));
        QCOMPARE(again->TControlShow->CurrentIndex(), int(frmMain::PageHistory));
        QCOMPARE(again->ListHistory->columnWidth(1), 150);
        QCOMPARE(again->ListSearch->columnWidth(2), 321);
        QCOMPARE(again->ListSearch->columnWidth(1), 73); // untouched widths as drawn
    }

    void placeOffEveryScreenComesBack()
    {
        WindowState saved;
        saved.Position = QPoint(9000, -9000);
        saved.Size = QSize(600, 500);
        QVERIFY(WriteWindowState(DataPaths::WindowFile(), saved));
        auto w = start();
        QCOMPARE(w->size(), QSize(600, 500));
        QVERIFY2(w->screen()->availableGeometry().contains(w->geometry()),
                 qPrintable(QStringLiteral("at %1,%2").arg(w->x()).arg(w->y())));
    }

    void pageKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << 0;
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << 1;
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << 2;
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << 3;
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << 4;
        QTest::newRow("Ctrl+6, the library") << int(Qt::Key_6) << 5;
    }
    void pageKeys()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        auto w = start();
        w->SelectPage(frmMain::PageHistory);
        QTest::keyClick(w->ListHistory, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(w->TControlShow->CurrentIndex(), page);
    }

    void ctrlLSelectsThePartName()
    {
        auto w = start();
        w->FEditPart->setText(QStringLiteral("LM358"));
        w->SelectPage(frmMain::PageReport);
        w->ListReport->setFocus();
        QTest::keyClick(w->ListReport, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(w->FEditPart->hasFocus());
        QCOMPARE(w->FEditPart->selectedText(), QStringLiteral("LM358"));
    }

    void f5ListsTheFolderAgain_data()
    {
        QTest::addColumn<int>("scan");
        QTest::newRow("scan option on") << 1;
        QTest::newRow("scan option off") << 0;
    }
    void f5ListsTheFolderAgain()
    {
        QFETCH(int, scan);
        auto w = start(scan);
        QTRY_COMPARE(RowCount(w->ListDownLoad), 0);
        writeFile(QDir(m_folder->path()).filePath(QStringLiteral("LM358.pdf")));
        QTest::keyClick(w->FEditPart, Qt::Key_F5);
        QVERIFY(WaitForLoad(*w));
        QCOMPARE(shownRows(w->ListDownLoad, 1), QStringList{"LM358.pdf"});
    }

    void deleteMovesTheFileToTheTrash_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("gone");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }
    void deleteMovesTheFileToTheTrash()
    {
        QFETCH(int, answer);
        QFETCH(bool, gone);
        const QString file = QDir(m_folder->path()).filePath(QStringLiteral("NE555.pdf"));
        writeFile(file);
        auto w = start();
        QTRY_COMPARE(RowCount(w->ListDownLoad), 1);
        ShowPageOf(w->ListDownLoad);
        w->ListDownLoad->setCurrentIndex(w->ListDownLoad->model()->index(0, 1));
        w->ListDownLoad->setFocus();
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::StandardButton(answer));
        QTest::keyClick(w->ListDownLoad, Qt::Key_Delete);
        QVERIFY(box.seen);
        QVERIFY(box.text.contains(file));
        QCOMPARE(!QFile::exists(file), gone);
        QTRY_COMPARE(RowCount(w->ListDownLoad), gone ? 0 : 1);
        if (gone) // in the desktop's trash, not deleted
            QVERIFY(QFile::exists(m_trashHome.filePath(QStringLiteral("Trash/files/NE555.pdf"))));
    }

    void deleteOnAnotherListAsksNothing()
    {
        writeFile(QDir(m_folder->path()).filePath(QStringLiteral("NE555.pdf")));
        auto w = start();
        w->FEditPart->setFocus();
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Yes);
        QTest::keyClick(w->FEditPart, Qt::Key_Delete);
        QVERIFY(!box.seen);
        QTRY_COMPARE(RowCount(w->ListDownLoad), 1);
    }

    void ctrlFFiltersTheHistory()
    {
        QFile history(DataPaths::HistoryFile());
        QVERIFY(history.open(QIODevice::WriteOnly));
        history.write("\"2026-12-24 10:00:01\",\"LM358.pdf\",\"195.31KB\",\"/d/LM358.pdf\",\"http://x/LM358.html\"\r\n"
                      "\"2026-12-25 09:30:00\",\"NE555.pdf\",\"1.91MB\",\"/d/NE555.pdf\",\"http://x/NE555.html\"\r\n"
                      "\"2027-01-01 08:00:00\",\"LM317.pdf\",\"2.86MB\",\"/d/LM317.pdf\",\"http://x/LM317.html\"\r\n");
        history.close();
        auto w = start();
        QVERIFY(!w->HistoryFilter->isVisible()); // the default layout has no bar
        // Only on the History page.
        QTest::keyClick(w->FEditPart, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!w->HistoryFilter->isVisible());
        w->SelectPage(frmMain::PageHistory);
        w->ListHistory->setFocus();
        QTest::keyClick(w->ListHistory, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w->HistoryFilter->isVisible());
        QVERIFY(w->HistoryFilter->Box()->hasFocus());
        QTRY_VERIFY(w->ListHistory->height() < 269); // the bar sits under the list
        QTest::keyClicks(w->HistoryFilter->Box(), QStringLiteral("lm3"));
        QTRY_COMPARE(shownRows(w->ListHistory, 1), (QStringList{"LM358.pdf", "LM317.pdf"}));
        QTest::keyClick(w->HistoryFilter->Box(), Qt::Key_Escape);
        QVERIFY(!w->HistoryFilter->isVisible());
        QCOMPARE(shownRows(w->ListHistory, 1).size(), 3);
        QTRY_COMPARE(w->ListHistory->height(), 269);
    }

    // Alt and a letter press a button or a check box, as its mnemonic.
    void mnemonics_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("built-in") << QString();
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN");
    }
    void mnemonics()
    {
        QFETCH(QString, language);
        QVERIFY(Translations::Install(language));
        auto w = start();
        // Alt+P: the save folder box; Alt+N: the part name box.
        QTest::keyClick(w->FEditPart, Qt::Key_P, Qt::AltModifier);
        QVERIFY(w->FEditPath->hasFocus());
        QTest::keyClick(w->FEditPath, Qt::Key_N, Qt::AltModifier);
        QVERIFY(w->FEditPart->hasFocus());
        // On the Option page each option has its letter, also where its caption shows none.
        w->SelectPage(frmMain::PageOption);
        const QList<QPair<QCheckBox *, Qt::Key>> options = {{w->ChkAutoUpdata, Qt::Key_U}, {w->ChkAutoScanFolder, Qt::Key_L},
                                                            {w->ChkAutoDownLoad, Qt::Key_F}, {w->ChkAutoOpen, Qt::Key_O}};
        for (const auto &[option, key] : options) {
            const bool before = option->isChecked();
            QTest::keyClick(w->FEditPart, key, Qt::AltModifier);
            QTRY_COMPARE(option->isChecked(), !before);
        }
        // Mnemonics shown in the captions never share a letter.
        QList<QKeySequence> shown;
        for (QAbstractButton *control : w->findChildren<QAbstractButton *>())
            if (const QKeySequence key = QKeySequence::mnemonic(control->text()); !key.isEmpty())
                shown << key;
        for (QLabel *label : {w->LblPart, w->LblPath, w->LblLanguage})
            shown << QKeySequence::mnemonic(label->text());
        QCOMPARE(QSet<QKeySequence>(shown.begin(), shown.end()).size(), shown.size());
        QCOMPARE(shown.size(), language.isEmpty() ? 7 : 11);
        // Alt+S: Search, which says the part name is too short.
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        QTest::keyClick(w->FEditPart, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(box.seen); // a mnemonic clicks a moment later, as the button is seen pressed
    }

    // The language is chosen on the Option page, kept in Window.ini at once and through the
    // close, and the page says it takes effect at the next start.
    void languageChosenOnTheOptionPage()
    {
        auto w = start();
        ShowPageOf(w->CboLanguage);
        QCOMPARE(w->CboLanguage->currentText(), QStringLiteral("Built-in"));
        QVERIFY(!w->LblLanguageNote->isVisible());
        QTest::keyClick(w->FEditPart, Qt::Key_G, Qt::AltModifier); // its label's letter
        QVERIFY(w->CboLanguage->hasFocus());
        QTest::keyClick(w->CboLanguage, Qt::Key_Down);
        QCOMPARE(w->CboLanguage->currentText(), QStringLiteral("English"));
        QVERIFY(w->LblLanguageNote->isVisible());
        QCOMPARE(w->LblLanguageNote->text(), QStringLiteral("The window changes to English when Vellumar starts next."));
        QCOMPARE(ReadWindowState(DataPaths::WindowFile()).Language, std::optional<QString>(QStringLiteral("en")));
        w->close();
        const WindowState kept = ReadWindowState(DataPaths::WindowFile());
        QCOMPARE(kept.Language, std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(Translations::Choose(kept.Language, QStringLiteral("zh_CN"), QLocale::c()), QStringLiteral("en"));

        // Started in English, the box shows it; back to the built-in texts is a choice too.
        QVERIFY(Translations::Install(QStringLiteral("en")));
        auto again = start();
        ShowPageOf(again->CboLanguage);
        QCOMPARE(again->CboLanguage->currentText(), QStringLiteral("English"));
        again->CboLanguage->setFocus();
        QTest::keyClick(again->CboLanguage, Qt::Key_Up);
        QCOMPARE(again->CboLanguage->currentData().toString(), QString());
        QVERIFY(again->LblLanguageNote->isVisible());
        QCOMPARE(ReadWindowState(DataPaths::WindowFile()).Language, std::optional<QString>(QString()));
        QTest::keyClick(again->CboLanguage, Qt::Key_Down); // the language it runs in: nothing to wait for
        QVERIFY(!again->LblLanguageNote->isVisible());
    }

    // The texts of each language setting on the controls, a message, and a tool tip on each.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions"); // Search button, Option tab, update option, support label, Time column
        QTest::addColumn<QString>("message");
        QTest::newRow("built-in") << QString() << QStringList{"Search", "Option", "自动检查更新", "技术支持", "Time"}
                                  << QStringLiteral("型号名称必须大于2个字符！");
        QTest::newRow("en") << QStringLiteral("en") << QStringList{"Search", "Settings", "Check for updates", "Support", "Time"}
                            << QStringLiteral("The part name must be longer than 2 characters.");
        QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << QStringList{"搜索(S)", "选项", "自动检查更新(U)", "技术支持", "时间"}
                               << QStringLiteral("型号名称必须大于2个字符！");
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, message);
        QVERIFY(Translations::Install(language));
        auto w = start();
        QCOMPARE(w->PButtonSearch->text().remove(QLatin1Char('&')), captions[0]);
        QCOMPARE(w->TControlShow->Bar()->tabText(frmMain::PageOption), captions[1]);
        QCOMPARE(w->ChkAutoUpdata->text().remove(QLatin1Char('&')), captions[2]);
        QCOMPARE(w->LabQQ->text(), captions[3]);
        QCOMPARE(w->ListHistory->model()->headerData(0, Qt::Horizontal).toString(), captions[4]);
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        ClickControl(w.get(), "PButtonSearch");
        QCOMPARE(box.text, message);
        // Every control of the window tells what it does.
        const QRegularExpression ownControl(QStringLiteral("^(Lbl|Lab|FEdit|PButton|List|GBox|Chk|TControl)"));
        int controls = 0;
        for (QWidget *control : w->findChildren<QWidget *>(ownControl)) {
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(control->objectName()));
            ++controls;
        }
        QVERIFY(controls >= 20);
        // A caption longer than its place is not cut.
        for (QCheckBox *option : w->GBoxSetting->findChildren<QCheckBox *>())
            QVERIFY2(option->width() >= option->sizeHint().width(), qPrintable(option->objectName()));
        QVERIFY(w->LblCompany->geometry().right() < w->LabQQ->x());
        QVERIFY(w->LabQQ->geometry().right() < w->LblUpdata->x());
    }

    void linkLabelsTakeThePalettesLinkColour()
    {
        auto w = start();
        QPalette dark = w->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
        dark.setColor(QPalette::Link, QColor(120, 180, 255));
        w->setPalette(dark);
        for (LinkLabel *label : {w->LblCompany, w->LabQQ, w->LblUpdata}) {
            const QImage drawn = label->grab().toImage();
            bool linkColoured = false;
            for (int y = 0; y < drawn.height() && !linkColoured; ++y)
                for (int x = 0; x < drawn.width() && !linkColoured; ++x)
                    linkColoured = drawn.pixelColor(x, y) == QColor(120, 180, 255);
            QVERIFY2(linkColoured, qPrintable(label->objectName()));
        }
    }
};

QTEST_MAIN(tst_WindowDesktop)
#include "tst_windowdesktop.moc"
