/*
 * Checks the arithmetic that places a message box, without showing a window: RoundHalfEven alone,
 * then PlaceMessageBox with a box, an optional owner, a screen size and requested coordinates. A
 * coordinate of -1 asks for centring over the owner, or over the box itself if there is none, and
 * the result is then clamped to the screen. The given coordinates tried here are used unclamped.
 * The result is optional and is empty when the box is too large for the arithmetic.
 */
#include "services/msgboxplacement.h"

#include <QTest>

// Qt Test stores column values as meta types, so both the plain and the optional rectangle need
// declaring before they can be fetched.
Q_DECLARE_METATYPE(BoxRect)
Q_DECLARE_METATYPE(std::optional<BoxRect>)

class tst_MsgBoxPlacement : public QObject {
    Q_OBJECT
private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<long long>("rounded");
        // Ties go to the even neighbour, so 150.5 goes down here and 151.5 goes up in the next
        // row.
        QTest::newRow("150.5") << 150.5 << 150LL;
        QTest::newRow("151.5") << 151.5 << 152LL;
        QTest::newRow("-0.5") << -0.5 << 0LL;
        QTest::newRow("2.4") << 2.4 << 2LL;
        QTest::newRow("2.6") << 2.6 << 3LL;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(long long, rounded);
        QCOMPARE(RoundHalfEven(value), rounded);
    }

    void placement_data()
    {
        QTest::addColumn<BoxRect>("box");
        QTest::addColumn<std::optional<BoxRect>>("owner");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QPoint>("expected");
        const QSize screen(1024, 768);
        Q_UNUSED(screen);
        // Box 301 x 121: halfW = 150 (150.5 to even), halfH = 60 (60.5 to even).
        const BoxRect box{0, 0, 301, 121};
        // The owner's centre is (200 + 637) / 2 = 418.5 and (100 + 509) / 2 = 304.5, both rounded
        // to even: 418 and 304. Less the half sizes, the box lands at (268, 244).
        QTest::newRow("centred over owner") << box << std::optional<BoxRect>(BoxRect{200, 100, 637, 509}) << -1 << -1
                                            << QPoint(418 - 150, 304 - 60);
        // The centre is -181.5, rounded to -182; less 150 that is -332, which is raised to 0.
        QTest::newRow("owner far left: left edge 0") << box << std::optional<BoxRect>(BoxRect{-400, 100, 37, 509}) << -1 << -1
                                                     << QPoint(0, 244);
        // Centring gives 1118 - 150 = 968, and 968 + 300 passes 1024, so the box moves back to
        // 724. The width counted is twice the rounded half, 300, not 301.
        QTest::newRow("owner far right: far edge meets screen") << box << std::optional<BoxRect>(BoxRect{900, 100, 1337, 509})
                                                                << -1 << -1 << QPoint(1024 - 300, 244);
        QTest::newRow("owner far down") << box << std::optional<BoxRect>(BoxRect{200, 700, 637, 1109}) << -1 << -1
                                        << QPoint(268, 768 - 120);
        QTest::newRow("owner far up") << box << std::optional<BoxRect>(BoxRect{200, -500, 637, -91}) << -1 << -1
                                      << QPoint(268, 0);
        QTest::newRow("x given, y centred") << box << std::optional<BoxRect>(BoxRect{200, 100, 637, 509}) << 100 << -1
                                            << QPoint(100, 244);
        QTest::newRow("given coordinates are not clamped") << box << std::optional<BoxRect>(BoxRect{200, 100, 637, 509})
                                                           << -50 << 5000 << QPoint(-50, 5000);
        QTest::newRow("no owner: centred on itself") << BoxRect{100, 100, 401, 221} << std::optional<BoxRect>() << -1 << -1
                                                     << QPoint(100, 100);
        // Centring gives 200 - 600 = -400, the first clamp raises it to 0, and the second, seeing
        // 1200 beyond 1024, sets -176. Swapping the clamps would give 0.
        QTest::newRow("box wider than screen: second clamp wins") << BoxRect{0, 0, 1200, 100}
                                                                  << std::optional<BoxRect>(BoxRect{0, 0, 400, 400}) << -1 << -1
                                                                  << QPoint(1024 - 1200, 150);
        // Half of 303 is 151.5, which rounds up to 152, where the 301 box rounded down.
        QTest::newRow("odd width 303") << BoxRect{0, 0, 303, 100} << std::optional<BoxRect>(BoxRect{0, 0, 600, 400}) << -1 << -1
                                       << QPoint(300 - 152, 150);
    }
    void placement()
    {
        QFETCH(BoxRect, box);
        QFETCH(std::optional<BoxRect>, owner);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QPoint, expected);
        const auto where = PlaceMessageBox(box, owner, QSize(1024, 768), x, y);
        QVERIFY(where);
        QCOMPARE(*where, expected);
    }

    void overflowLeavesTheBox()
    {
        // The width would be 4294967294, more than a 32-bit int holds.
        const BoxRect huge{-2147483647, 0, 2147483647, 10};
        QVERIFY(!PlaceMessageBox(huge, std::nullopt, QSize(1024, 768), -1, -1));
    }
};

QTEST_GUILESS_MAIN(tst_MsgBoxPlacement)
#include "tst_msgboxplacement.moc"
