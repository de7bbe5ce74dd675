#include "modalhelper.h"
#include "windowclicks.h"
#include "download/mydownload.h"
#include "search/resultparser.h"
#include "searchroutes.h"
#include "services/appconfig.h"
#include "services/codepage.h"
#include "services/datapaths.h"
#include "shell/settingsfile.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/tabcontrol.h"
#include "services/ui/emptylisttext.h"
#include "reportentries.h"
#include "testsite.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// The search command on the real window, against the test site's search routes.
class tst_SearchCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<SearchRoutes> m_routes;
    std::unique_ptr<frmMain> m_window;

    void configure(const QString &searchHost)
    {
        AppConfig config = AppConfig::Defaults();
        config.SearchHostBase = searchHost;
        config.UpdateServerBase = QStringLiteral("http://127.0.0.1:9"); // nothing listens there
        AppConfig::SetCurrent(config);
    }

    frmMain *window()
    {
        if (!m_window) {
            m_window = OpenWindow();
            WaitForLoad(*m_window);
            m_window->activateWindow();
        }
        return m_window.get();
    }

    // Types the part name and presses Enter in the part box; the command runs to its end inside.
    void search(const QString &name)
    {
        window()->FEditPart->setText(name);
        QTest::keyClick(window()->FEditPart, Qt::Key_Return);
    }

    QStringList row(int i) const
    {
        ListRow item = TopRow(m_window->ListSearch, i);
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }

private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void init()
    {
        CodePage::Select(QString());
        m_dir = std::make_unique<QTemporaryDir>();
        DataPaths::Init(m_dir->path());
        const Outcome<void> written = WriteSettingsFile(DataPaths::SettingsFile(), {0, 0, 0, 0, m_dir->path()});
        QVERIFY2(written, qPrintable(written.reason()));
        m_site = std::make_unique<TestSite>();
        QVERIFY(m_site->Start());
        m_routes = std::make_unique<SearchRoutes>(*m_site);
        configure(m_site->BaseUrl());
    }

    void cleanup()
    {
        m_window.reset();
        m_routes.reset();
        m_site.reset();
        CodePage::Select(QString());
    }

    void rowsAndReportLines()
    {
        search(QStringLiteral("vlm30"));
        frmMain *w = window();
        QCOMPARE(RowCount(w->ListSearch), 3);
        const QString base = m_site->BaseUrl();
        QCOMPARE(row(0), (QStringList{QStringLiteral("1*"), QStringLiteral("VLM3021"),
                                      QStringLiteral("Dual low-noise operational amplifier"),
                                      base + QStringLiteral("/datasheet/VLM3021.html")}));
        QCOMPARE(row(2), (QStringList{QStringLiteral("3*"), QStringLiteral("VLM3024"),
                                      QStringLiteral("Quad low-noise operational amplifier"),
                                      base + QStringLiteral("/datasheet/VLM3024.html")}));
        QCOMPARE(ReportEntries(m_window->ListReport), (QStringList{QStringLiteral(" Search: vlm30"), QStringLiteral(" Result: 3")}));
        QCOMPARE(w->ListReport->currentRow(), 1);
        QCOMPARE(SelectedRows(w->ListSearch), QList<ListRow>{TopRow(w->ListSearch, 0)});
        QCOMPARE(w->TControlShow->CurrentIndex(), int(frmMain::PageSearch));
        QVERIFY(w->PButtonSearch->isEnabled());
        // The part box's text is selected, so the next name typed replaces it.
        QCOMPARE(w->FEditPart->selectedText(), QStringLiteral("vlm30"));

        // The next search, from the button and another tab, replaces the rows.
        w->SelectPage(frmMain::PageHistory);
        w->FEditPart->setText(QStringLiteral("VLR1117"));
        QTest::mouseClick(w->PButtonSearch, Qt::LeftButton);
        QCOMPARE(w->TControlShow->CurrentIndex(), int(frmMain::PageSearch));
        QCOMPARE(RowCount(w->ListSearch), 2);
        QCOMPARE(row(0).mid(0, 2), (QStringList{QStringLiteral("4*"), QStringLiteral("VLR1117-3.3")}));
        QCOMPARE(ReportEntries(m_window->ListReport).mid(2), (QStringList{QStringLiteral(" Search: VLR1117"), QStringLiteral(" Result: 2")}));
    }

    void noResults()
    {
        window()->ChkAutoDownLoad->setChecked(true);
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        search(QStringLiteral("nothing-like-it"));
        QCOMPARE(RowCount(window()->ListSearch), 0);
        QVERIFY(SelectedRows(window()->ListSearch).isEmpty());
        QCOMPARE(ReportEntries(m_window->ListReport), (QStringList{QStringLiteral(" Search: nothing-like-it"), QStringLiteral(" Result: 0")}));
        QVERIFY(!box.seen); // no download was asked for
    }

    void numberShownWithStar()
    {
        m_routes->SetPage("<tr><td><a id=\"my8\" title=\"(007)\" href=\"https://srv/d/8.htm\">CD34</a></td><td>Regulator</td></tr>");
        search(QStringLiteral("CD34"));
        QCOMPARE(row(0), (QStringList{QStringLiteral("7*"), QStringLiteral("CD34"), QStringLiteral("Regulator"),
                                      QStringLiteral("https://srv/d/8.htm")}));
    }

    void shortNameRejected_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("one character") << QStringLiteral("a");
        QTest::newRow("two characters") << QStringLiteral("ab");
        QTest::newRow("two Chinese characters") << QStringLiteral("芯片");
    }
    void shortNameRejected()
    {
        QFETCH(QString, name);
        frmMain *w = window();
        w->SelectPage(frmMain::PageOption);
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        search(name);
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("型号名称必须大于2个字符！"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(m_site->Requests().size(), 0);
        QCOMPARE(w->ListReport->count(), 0);
        QCOMPARE(w->TControlShow->CurrentIndex(), int(frmMain::PageOption));
        QVERIFY(w->PButtonSearch->isEnabled());
    }

    // Enter and the button, while the page is on its way and while rows go in, start nothing.
    void noSecondSearchWhileBusy()
    {
        m_routes->SetSlowMs(300);
        m_routes->SetMode(SearchRoutes::Mode::Slow);
        frmMain *w = window();
        QList<bool> enabledMeanwhile;
        auto pressAgain = [this, w, &enabledMeanwhile] {
            enabledMeanwhile << w->PButtonSearch->isEnabled();
            QTest::keyClick(w->FEditPart, Qt::Key_Return);
            QTest::mouseClick(w->PButtonSearch, Qt::LeftButton);
        };
        QTimer::singleShot(50, w, pressAgain); // during the fetch
        bool once = false;
        connect(w->ListSearch->model(), &QAbstractItemModel::rowsInserted, w, [&] {
            if (!once) {
                once = true;
                QTimer::singleShot(0, w, pressAgain); // between two rows
            }
        });
        search(QStringLiteral("VLM"));
        QCOMPARE(enabledMeanwhile, (QList<bool>{false, false}));
        QCOMPARE(m_site->RequestCount(QStringLiteral("/view.jsp")), 1);
        QCOMPARE(RowCount(w->ListSearch), 3);
        QCOMPARE(ReportEntries(m_window->ListReport), (QStringList{QStringLiteral(" Search: VLM"), QStringLiteral(" Result: 3")}));
        QVERIFY(w->PButtonSearch->isEnabled());
    }

    // A failed or broken fetch: the rows that could be read, the result line with the reason,
    // no message box; an empty list says in words why it is empty, and "no such part" reads
    // otherwise than a site that failed.
    void failedFetch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("reason"); // "%1": the site's host and port
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("error status") << int(SearchRoutes::Mode::ErrorStatus) << 0 << "HTTP 500: %1"
                                      << "数据手册网站返回了错误：HTTP 500: %1";
        QTest::newRow("empty body: no such part") << int(SearchRoutes::Mode::EmptyBody) << 0 << QString()
                                                  << "没有与 VLM 匹配的型号";
        QTest::newRow("page broken off in a block") << int(SearchRoutes::Mode::BrokenBody) << 3 << QString() << QString();
        QTest::newRow("connection dropped") << int(SearchRoutes::Mode::Drop) << -1 << "connection lost: %1" << QString();
        QTest::newRow("site unreachable") << -1 << 0 << "connection refused: %1" << "无法连接数据手册网站：connection refused: %1";
    }
    void failedFetch()
    {
        QFETCH(int, mode);
        QFETCH(int, rows);
        QFETCH(QString, reason);
        QFETCH(QString, emptyText);
        const QString word = QStringLiteral("VLM");
        QString host = m_site->BaseUrl().mid(7);
        if (mode < 0) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 closed = probe.serverPort();
            probe.close();
            host = QStringLiteral("127.0.0.1:%1").arg(closed);
            configure(QStringLiteral("http://") + host);
        } else {
            m_routes->SetMode(SearchRoutes::Mode(mode));
            m_routes->SetStatus(500);
        }
        if (rows < 0) {
            // What the first half of the page holds.
            const QByteArray full = CodePage::Encode(SearchRoutes::PageHtml(SearchRoutes::Matching(word), m_site->BaseUrl()));
            rows = int(ParseAllRows(CodePage::Decode(full.left(full.size() / 2))).size());
        }
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        search(word);
        QVERIFY(!box.seen);
        QCOMPARE(RowCount(window()->ListSearch), rows);
        const QString result = reason.isEmpty() ? QString::number(rows) : QStringLiteral("%1 (%2)").arg(rows).arg(reason.arg(host));
        QCOMPARE(ReportEntries(m_window->ListReport), (QStringList{QStringLiteral(" Search: VLM"), QStringLiteral(" Result: ") + result}));
        QVERIFY(window()->PButtonSearch->isEnabled());
        const EmptyListText *empty = EmptyListText::Of(window()->ListSearch);
        if (rows == 0) {
            QCOMPARE(empty->Text(), emptyText.arg(host));
            QVERIFY(empty->Shown());
        } else {
            QVERIFY(!empty->Shown());
        }

        // A search that finds rows hides the text.
        m_routes->SetMode(SearchRoutes::Mode::Normal);
        configure(m_site->BaseUrl());
        search(QStringLiteral("VLM30"));
        QCOMPARE(RowCount(window()->ListSearch), 3);
        QVERIFY(!empty->Shown());
    }

    // The part name goes into the query percent-encoded in the program's code page, so nothing
    // in it can change what is asked; the site reads back exactly what was typed.
    void queryAsReceived_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << QString() << QStringLiteral("VLM3021") << QByteArray("/view.jsp?Searchword=VLM3021");
        QTest::newRow("three spaces") << QString() << QStringLiteral("   ") << QByteArray("/view.jsp?Searchword=%20%20%20");
        QTest::newRow("delimiters") << QString() << QStringLiteral("a b&c=d#e?f+g/h")
                                    << QByteArray("/view.jsp?Searchword=a%20b%26c%3Dd%23e%3Ff%2Bg%2Fh");
        QTest::newRow("percent sign") << QString() << QStringLiteral("50%off") << QByteArray("/view.jsp?Searchword=50%25off");
        QTest::newRow("unreserved unchanged") << QString() << QStringLiteral("VL-1.2_x~") << QByteArray("/view.jsp?Searchword=VL-1.2_x~");
        QTest::newRow("GBK") << QStringLiteral("GBK") << QStringLiteral("低功耗") << QByteArray("/view.jsp?Searchword=%B5%CD%B9%A6%BA%C4");
        QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << QStringLiteral("低功耗")
                               << QByteArray("/view.jsp?Searchword=%E4%BD%8E%E5%8A%9F%E8%80%97");
    }
    void queryAsReceived()
    {
        QFETCH(QString, codePage);
        QFETCH(QString, name);
        QFETCH(QByteArray, target);
        QVERIFY(CodePage::Select(codePage));
        search(name);
        QCOMPARE(m_site->Requests().size(), 1);
        QCOMPARE(m_site->Requests().first().target, target);
        QCOMPARE(m_routes->Searchwords(), QStringList{name});
        QCOMPARE(ReportEntries(m_window->ListReport).first(), QStringLiteral(" Search: ") + name);
    }

    // With the auto-download option the download command runs on row 1 before Search is
    // enabled again: its question about the missing folder comes while the button is off.
    void autoDownloadRunsBeforeSearchIsEnabled()
    {
        frmMain *w = window();
        w->ChkAutoDownLoad->setChecked(true);
        w->FEditPath->setText(m_dir->filePath(QStringLiteral("missing")));
        ModalAnswer box;
        bool enabledDuringBox = true;
        QList<ListRow> selectedDuringBox;
        AnswerNextBox(&box, QMessageBox::Ok, [&](QMessageBox *) {
            enabledDuringBox = w->PButtonSearch->isEnabled();
            selectedDuringBox = SelectedRows(w->ListSearch);
        });
        search(QStringLiteral("VLT"));
        QVERIFY(box.seen);
        QVERIFY(box.text.startsWith(QStringLiteral("没有找到路径: ")));
        QVERIFY(!enabledDuringBox);
        QCOMPARE(selectedDuringBox, QList<ListRow>{TopRow(w->ListSearch, 0)});
        QVERIFY(w->PButtonSearch->isEnabled());
    }

    // Closing the window among the rows ends the search there, as the close command does:
    // no result line and, with the auto-download option, no download after the window went.
    void closingWhileRowsGoInStopsTheSearch()
    {
        frmMain *w = window();
        w->ChkAutoDownLoad->setChecked(true);
        w->FEditPath->setText(m_dir->path());
        bool closed = false;
        connect(w->ListSearch->model(), &QAbstractItemModel::rowsInserted, w, [&] {
            if (!closed) {
                closed = true;
                QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection); // as a click on the close box
            }
        });
        search(QStringLiteral("vlm30"));
        QVERIFY(closed);
        QVERIFY(RowCount(w->ListSearch) < 3);
        QCOMPARE(ReportEntries(w->ListReport), QStringList{QStringLiteral(" Search: vlm30")});
        for (const MyDownLoad *task : AllTasks(w->Pool()))
            QCOMPARE(task->Step(), 0);
    }

    // Every search the README tells a new user to try works on the demo parts as written.
    void readmeSearchesWork()
    {
        QFile readme(QStringLiteral(VELLUMAR_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        static const QRegularExpression told(QStringLiteral("search for `([^`]+)`"));
        QStringList words;
        for (const QRegularExpressionMatch &m : told.globalMatch(text))
            words << m.captured(1);
        QVERIFY(!words.isEmpty());
        for (const QString &word : words) {
            ModalAnswer refusal;
            AnswerNextBox(&refusal, QMessageBox::Ok);
            search(word);
            QVERIFY2(!refusal.seen, qPrintable(word + QStringLiteral(": ") + refusal.text));
            QVERIFY2(RowCount(m_window->ListSearch) > 0, qPrintable(word));
            QCOMPARE(RowCount(m_window->ListSearch), int(SearchRoutes::Matching(word).size()));
        }
    }

    void doubleClickRunsTheDownloadCommand()
    {
        frmMain *w = window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        search(QStringLiteral("VLT"));
        QCOMPARE(RowCount(w->ListSearch), 1);
        w->FEditPath->setText(m_dir->filePath(QStringLiteral("missing")));
        ModalAnswer box;
        AnswerNextBox(&box, QMessageBox::Ok);
        ListRow item = TopRow(w->ListSearch, 0);
        const QPoint at(10, w->ListSearch->visualRect(item.index()).center().y());
        // A widget's double-click arrives after the press and release of a first click.
        QTest::mouseClick(w->ListSearch->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->ListSearch->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(box.seen);
        QVERIFY(box.text.startsWith(QStringLiteral("没有找到路径: ")));
    }
};

QTEST_MAIN(tst_SearchCommand)
#include "tst_searchcommand.moc"
