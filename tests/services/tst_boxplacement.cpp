// The placement arithmetic shared by the Qt and the Win32 message boxes.
#include "services/boxplacement.h"

#include <QTest>
#include <climits>

Q_DECLARE_METATYPE(BoxRect)

class TestBoxPlacement : public QObject {
    Q_OBJECT
private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void place_data();
    void place();
    void overflowLeavesTheBox();
};

// Exact halves go to the even neighbour, 150.5 down to 150 but 151.5 up to 152. The rows just
// below and above a half show that other values round to the nearest.
void TestBoxPlacement::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qlonglong>("expected");
    QTest::newRow("301 / 2") << 150.5 << 150LL;
    QTest::newRow("303 / 2") << 151.5 << 152LL;
    QTest::newRow("below half") << 150.49 << 150LL;
    QTest::newRow("above half") << 150.51 << 151LL;
    QTest::newRow("-0.5") << -0.5 << 0LL;
    QTest::newRow("-1.5") << -1.5 << -2LL;
}

void TestBoxPlacement::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qlonglong, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

void TestBoxPlacement::place_data()
{
    // Screen 1024 x 768 throughout.
    QTest::addColumn<BoxRect>("box");
    QTest::addColumn<bool>("hasOwner");
    QTest::addColumn<BoxRect>("owner");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    // Right and bottom are edges, not sizes: 311 - 10 = 301 wide and 131 - 10 = 121 high.
    const BoxRect box301x121{10, 10, 311, 131}; // halves 150 (150.5 to even) and 60 (60.5 to even)
    const BoxRect box303x123{10, 10, 313, 133}; // halves 152 and 62
    // The owner's centre is (200 + 601) / 2 = 400.5, rounded to 400, and (100 + 401) / 2 = 250.5,
    // rounded to 250. Centre and half size are rounded separately and then subtracted, which puts
    // the box at 250, 190.
    QTest::newRow("centred, odd width rounds to even")
        << box301x121 << true << BoxRect{200, 100, 601, 401} << -1 << -1 << (400 - 150) << (250 - 60);
    QTest::newRow("centred, other odd width")
        << box303x123 << true << BoxRect{200, 100, 601, 401} << -1 << -1 << (400 - 152) << (250 - 62);
    QTest::newRow("owner centre rounds to even")
        << box303x123 << true << BoxRect{0, 0, 501, 301} << -1 << -1 << (250 - 152) << (150 - 62);
    // The owner's centre is -50, -25, so the box would start at -200, -85; both are raised to 0.
    QTest::newRow("left and top clamp")
        << box301x121 << true << BoxRect{-200, -100, 100, 50} << -1 << -1 << 0 << 0;
    // Centred, the box would start at 850, 690. The limit is the screen less twice the rounded
    // half, so 300 is taken off and not the true width of 301.
    QTest::newRow("right and bottom clamp")
        << box301x121 << true << BoxRect{900, 700, 1100, 800} << -1 << -1 << (1024 - 300) << (768 - 120);
    // Centred, the left edge would be 50 - 600 = -550. The clamp to 0 comes first and the one at
    // the far edge last, so the result is -176 and the right edge of the box stays in sight.
    QTest::newRow("wider than the screen: the far clamp wins")
        << BoxRect{0, 0, 1200, 100} << true << BoxRect{0, 0, 100, 100} << -1 << -1 << (1024 - 1200) << 0;
    // The box's own centre, 160.5 and 70.5, rounds to 160 and 70; less 150 and 60 this gives back
    // 10, 10, so the box stays where it is.
    QTest::newRow("no owner: centred over itself")
        << box301x121 << false << BoxRect{} << -1 << -1 << 10 << 10;
    // -1 asks for a computed coordinate, for x and y independently. Other values are taken as they
    // are, negative ones such as -50 included.
    QTest::newRow("given x, centred y")
        << box301x121 << true << BoxRect{200, 100, 601, 401} << 100 << -1 << 100 << (250 - 60);
    QTest::newRow("given coordinates are not clamped")
        << box301x121 << true << BoxRect{200, 100, 601, 401} << 2000 << -50 << 2000 << -50;
}

void TestBoxPlacement::place()
{
    QFETCH(BoxRect, box);
    QFETCH(bool, hasOwner);
    QFETCH(BoxRect, owner);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, left);
    QFETCH(int, top);
    const auto where = PlaceBox(box, hasOwner ? std::optional<BoxRect>(owner) : std::nullopt, 1024, 768, x, y);
    QVERIFY(where.has_value());
    QCOMPARE(where->x, left);
    QCOMPARE(where->y, top);
}

void TestBoxPlacement::overflowLeavesTheBox()
{
    // A box so wide that screen width - 2 * half no longer fits an int.
    const BoxRect huge{INT_MIN + 1, 0, INT_MAX, 100};
    // Half the width is 2147483647, so 1024 less twice that is about -4.29 thousand million, below
    // the range of an int. No position comes back, and the caller has to leave the box alone.
    QVERIFY(!PlaceBox(huge, std::nullopt, 1024, 768, -1, -1).has_value());
}

QTEST_APPLESS_MAIN(TestBoxPlacement)
#include "tst_boxplacement.moc"
