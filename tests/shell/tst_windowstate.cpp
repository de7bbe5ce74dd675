#include "shell/ui/windowmemory.h"
#include "shell/windowstate.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

using Screens = QList<QRect>;
Q_DECLARE_METATYPE(Screens)

namespace {
// A window with two named lists, like the real one.
struct SmallWindow {
    QWidget Window;
    QTreeWidget *First = new QTreeWidget(&Window);
    QTreeWidget *Second = new QTreeWidget(&Window);
    SmallWindow()
    {
        First->setObjectName(QStringLiteral("ListFirst"));
        Second->setObjectName(QStringLiteral("ListSecond"));
        First->setHeaderLabels({"A", "B", "C"});
        Second->setHeaderLabels({"D", "E"});
        auto *layout = new QVBoxLayout(&Window);
        layout->addWidget(First);
        layout->addWidget(Second);
        Window.setMinimumSize(437, 409);
    }
};

QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("Window.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}
} // namespace

class tst_WindowState : public QObject {
    Q_OBJECT
private slots:
    void placeOnScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("placed");
        const QRect hd(0, 0, 1920, 1040); // a 1080 screen less its panel
        const QRect right(1920, 0, 1280, 1024);
        const QRect left(-1280, 200, 1280, 1024);
        QTest::newRow("on the screen") << QRect(100, 100, 437, 409) << Screens{hd} << QRect(100, 100, 437, 409);
        QTest::newRow("partly off, top edge grabbable") << QRect(1800, 900, 437, 409) << Screens{hd}
                                                          << QRect(1800, 900, 437, 409);
        QTest::newRow("only a sliver left at the side") << QRect(-420, 100, 437, 409) << Screens{hd}
                                                          << QRect(0, 100, 437, 409);
        QTest::newRow("top edge above the screen") << QRect(300, -40, 437, 409) << Screens{hd} << QRect(300, 0, 437, 409);
        QTest::newRow("top edge below the screen") << QRect(300, 1030, 437, 409) << Screens{hd}
                                                     << QRect(300, 631, 437, 409);
        QTest::newRow("on a screen now gone") << QRect(2200, 100, 437, 409) << Screens{hd}
                                               << QRect(741, 315, 437, 409);
        QTest::newRow("far away") << QRect(30000, -30000, 437, 409) << Screens{hd} << QRect(741, 315, 437, 409);
        QTest::newRow("larger than the screen") << QRect(-50, -50, 2400, 1300) << Screens{hd} << QRect(0, 0, 1920, 1040);
        QTest::newRow("on the second screen") << QRect(2200, 100, 437, 409) << Screens{hd, right}
                                               << QRect(2200, 100, 437, 409);
        QTest::newRow("across two screens") << QRect(1700, 100, 437, 409) << Screens{hd, right}
                                             << QRect(1700, 100, 437, 409);
        QTest::newRow("on a screen left of the first") << QRect(-1000, 300, 437, 409) << Screens{hd, left}
                                                        << QRect(-1000, 300, 437, 409);
        QTest::newRow("above the left screen: onto it") << QRect(-1000, 100, 437, 409) << Screens{hd, left}
                                                         << QRect(-1000, 200, 437, 409);
        QTest::newRow("low on the second screen: pushed up") << QRect(2000, 1010, 437, 409) << Screens{hd, right}
                                                              << QRect(2000, 615, 437, 409);
        QTest::newRow("above two screens: onto the one it overlaps most")
            << QRect(1800, -100, 437, 409) << Screens{hd, right} << QRect(1920, 0, 437, 409);
        QTest::newRow("no screens") << QRect(5000, 5000, 437, 409) << Screens{} << QRect(5000, 5000, 437, 409);
    }
    void placeOnScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(Screens, screens);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceOnScreens(saved, screens), placed);
    }

    void fileKeepsEveryValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Window.ini"));
        WindowState state;
        state.Position = QPoint(-1200, 35);
        state.Size = QSize(1280, 900);
        state.Maximized = true;
        state.Page = 2;
        state.ColumnWidths.insert(QStringLiteral("ListSearch"), {33, 67, 200, 267});
        state.ColumnWidths.insert(QStringLiteral("ListHistory"), {133, 100});
        const Outcome<void> written = WriteWindowState(path, state);
        QVERIFY2(written, qPrintable(written.reason()));
        const WindowState back = ReadWindowState(path);
        QCOMPARE(back.Position, state.Position);
        QCOMPARE(back.Size, state.Size);
        QCOMPARE(back.Maximized, true);
        QCOMPARE(back.Page, state.Page);
        QCOMPARE(back.ColumnWidths, state.ColumnWidths);
        // A person reading the file sees the widths as one list.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("ListSearch=\"33,67,200,267\""));
    }

    void damagedValuesKeepTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<bool>("hasSize");
        QTest::addColumn<int>("page"); // -1: none
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("no file") << QByteArray() << false << false << -1 << QList<int>();
        QTest::newRow("words for numbers") << QByteArray("[Window]\nX=left\nY=10\nWidth=wide\nHeight=400\nPage=two\n")
                                           << false << false << -1 << QList<int>();
        QTest::newRow("size of nothing") << QByteArray("[Window]\nX=1\nY=2\nWidth=0\nHeight=-3\n") << true << false << -1
                                         << QList<int>();
        QTest::newRow("page out of range") << QByteArray("[Window]\nPage=42\n") << false << false << -1 << QList<int>();
        QTest::newRow("huge place") << QByteArray("[Window]\nX=99999999999\nY=1\nWidth=500\nHeight=500\nPage=3\n")
                                    << false << true << 3 << QList<int>();
        QTest::newRow("odd widths") << QByteArray("[Columns]\nListSearch=33,x,0,99999,-5,,120\n") << false << false << -1
                                    << QList<int>{33, 0, 0, 0, 0, 0, 120};
        QTest::newRow("binary noise") << QByteArray("\x00\xff\x01[[[==\n\x7f", 11) << false << false << -1 << QList<int>();
    }
    void damagedValuesKeepTheDefaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, hasPosition);
        QFETCH(bool, hasSize);
        QFETCH(int, page);
        QFETCH(QList<int>, widths);
        QTemporaryDir dir;
        const QString path = ini.isNull() ? dir.filePath(QStringLiteral("Window.ini")) : writeFile(dir, ini);
        const WindowState state = ReadWindowState(path);
        QCOMPARE(state.Position.has_value(), hasPosition);
        QCOMPARE(state.Size.has_value(), hasSize);
        QCOMPARE(state.Page.value_or(-1), page);
        QCOMPARE(state.ColumnWidths.value(QStringLiteral("ListSearch")), widths);
    }

    // A write replaces the whole file: nothing of an earlier state (a list's widths, a place, a
    // page) survives; a damaged file is replaced without a complaint about its damage.
    void writeReplacesTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: an earlier state written by the program
        QTest::newRow("an earlier state with two lists and a place") << QByteArray();
        QTest::newRow("binary junk") << QByteArray("\x00\xff\x01[[[==\n\x7f[Columns]\nListGone=1,2\n\x01", 32);
        QTest::newRow("a key outside any group") << QByteArray("X=5\nY=6\n[Window]\nPage=2\n");
    }
    void writeReplacesTheWholeFile()
    {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Window.ini"));
        if (before.isNull()) {
            WindowState earlier;
            earlier.Position = QPoint(40, 50);
            earlier.Page = 2;
            earlier.ColumnWidths.insert(QStringLiteral("ListSearch"), {33, 67});
            earlier.ColumnWidths.insert(QStringLiteral("ListHistory"), {133, 100});
            QVERIFY(WriteWindowState(path, earlier));
        } else {
            writeFile(dir, before);
        }
        WindowState now;
        now.Size = QSize(600, 500);
        now.ColumnWidths.insert(QStringLiteral("ListSearch"), {40, 80});
        const Outcome<void> written = WriteWindowState(path, now);
        QVERIFY2(written, qPrintable(written.reason()));
        const WindowState back = ReadWindowState(path);
        QVERIFY(!back.Position);
        QVERIFY(!back.Page);
        QCOMPARE(back.Size, now.Size);
        QCOMPARE(back.ColumnWidths, now.ColumnWidths);
    }

    void unwritableFileIsReported()
    {
        QTemporaryDir dir;
        const QString notAFolder = writeFile(dir, "a file where the folder should be");
        const Outcome<void> written = WriteWindowState(notAFolder + QStringLiteral("/Window.ini"), WindowState{});
        QVERIFY(!written);
        QVERIFY(!written.reason().isEmpty());
    }

    // Through a real window: what Capture takes, Apply gives back to a new one.
    void windowComesBackAsItWas()
    {
        SmallWindow before;
        before.Window.setGeometry(60, 50, 700, 500);
        before.First->header()->resizeSection(0, 90);
        before.First->header()->resizeSection(1, 150);
        before.Second->header()->resizeSection(0, 44);
        const WindowState state = WindowMemory::Capture(&before.Window, 3);
        QCOMPARE(state.Page, 3);
        QCOMPARE(state.Size, QSize(700, 500));
        QCOMPARE(state.ColumnWidths.value(QStringLiteral("ListFirst")).mid(0, 2), (QList<int>{90, 150}));

        SmallWindow after;
        WindowMemory::Apply(&after.Window, state);
        QCOMPARE(after.Window.geometry(), QRect(60, 50, 700, 500));
        QCOMPARE(after.First->header()->sectionSize(0), 90);
        QCOMPARE(after.First->header()->sectionSize(1), 150);
        QCOMPARE(after.Second->header()->sectionSize(0), 44);
    }

    void applyKeepsTheWindowUsable()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        WindowState state;
        state.Position = screen.bottomRight() + QPoint(5000, 5000);
        state.Size = QSize(100, 100); // below the minimum
        state.ColumnWidths.insert(QStringLiteral("ListFirst"), {0, 70, 500, 9, 9}); // more than there are
        state.ColumnWidths.insert(QStringLiteral("ListGone"), {10});
        SmallWindow window;
        const int defaultFirst = window.First->header()->sectionSize(0);
        WindowMemory::Apply(&window.Window, state);
        QCOMPARE(window.Window.size(), QSize(437, 409));
        QVERIFY(screen.contains(window.Window.geometry()));
        QCOMPARE(window.First->header()->sectionSize(0), defaultFirst);
        QCOMPARE(window.First->header()->sectionSize(1), 70);
    }
};

QTEST_MAIN(tst_WindowState)
#include "tst_windowstate.moc"
