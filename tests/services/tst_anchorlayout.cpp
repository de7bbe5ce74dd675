/*
 * Checks how a layout moves and stretches widgets when their window becomes larger than the size
 * it was designed for. The data-driven test places one label in a real window and also asks the
 * static placement function, so the layout and the arithmetic must agree. The layout works only on
 * a shown window, hence the fixed order: set the geometry, add the widget, resize, show, wait for
 * exposure, activate, compare. Two further tests cover a widget resized after it was added and the
 * smallest window size.
 */
#include "services/ui/anchorlayout.h"

#include <QLabel>
#include <QTest>

using Anchors = AnchorLayout::Anchors;
// Needed to carry the flags type through a test data column and QFETCH.
Q_DECLARE_METATYPE(AnchorLayout::Anchors)

class tst_AnchorLayout : public QObject {
    Q_OBJECT
private slots:
    void placesFollowTheGrowth_data()
    {
        QTest::addColumn<Anchors>("anchors");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        const QSize design(437, 409);
        const QSize larger(1280, 900); // 843 wider, 491 taller
        QTest::newRow("design size: fixed") << Anchors(AnchorLayout::Fixed) << design << QRect(76, 12, 177, 21);
        QTest::newRow("design size: growing") << Anchors(AnchorLayout::Grow) << design << QRect(76, 12, 177, 21);
        QTest::newRow("fixed") << Anchors(AnchorLayout::Fixed) << larger << QRect(76, 12, 177, 21);
        // The left edge moves by the growth in width: 76 + 843 = 919. The size stays.
        QTest::newRow("button at the right") << Anchors(AnchorLayout::FollowRight) << larger << QRect(919, 12, 177, 21);
        QTest::newRow("label at the bottom") << Anchors(AnchorLayout::FollowBottom) << larger << QRect(76, 503, 177, 21);
        QTest::newRow("text box wider") << Anchors(AnchorLayout::GrowWidth) << larger << QRect(76, 12, 1020, 21);
        // Both sides stretch while the corner stays: 177 + 843 = 1020 wide and 21 + 491 = 512
        // high.
        QTest::newRow("list larger") << Anchors(AnchorLayout::Grow) << larger << QRect(76, 12, 1020, 512);
        QTest::newRow("corner") << (AnchorLayout::FollowRight | AnchorLayout::FollowBottom) << larger
                                << QRect(919, 503, 177, 21);
        // The window is 137 narrower and 209 lower than designed; the growth then counts as zero
        // and the widget does not shrink.
        QTest::newRow("smaller than designed: as designed") << Anchors(AnchorLayout::Grow) << QSize(300, 200)
                                                            << QRect(76, 12, 177, 21);
    }
    void placesFollowTheGrowth()
    {
        QFETCH(Anchors, anchors);
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        QWidget window;
        auto *layout = new AnchorLayout(&window, QSize(437, 409));
        auto *child = new QLabel(QStringLiteral("x"), &window);
        child->setGeometry(76, 12, 177, 21);
        layout->Add(child, anchors);
        window.resize(size);
        window.show(); // the layout places its widgets once the window is shown and resized
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        layout->activate();
        QCOMPARE(child->geometry(), placed);
        QCOMPARE(AnchorLayout::Placed(QRect(76, 12, 177, 21), anchors, QSize(437, 409), size), placed);
    }

    void widgetThatDoesNotGrowKeepsItsOwnSize()
    {
        QWidget window;
        auto *layout = new AnchorLayout(&window, QSize(437, 409));
        auto *label = new QLabel(QStringLiteral("x"), &window);
        label->setGeometry(12, 388, 56, 14);
        // The window grows by 500 - 409 = 91, so the top goes from 388 to 479. The size expected
        // below is the later 120 x 16, not the 56 x 14 the label had when it was added.
        layout->Add(label, AnchorLayout::FollowBottom);
        label->resize(120, 16); // a longer text, sized anew
        window.resize(437, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        layout->activate();
        QCOMPARE(label->geometry(), QRect(12, 479, 120, 16));
    }

    void windowNeverSmallerThanDesigned()
    {
        QWidget window;
        new AnchorLayout(&window, QSize(437, 409));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.minimumSize(), QSize(437, 409));
        // The layout has set the window's minimum size, and Qt holds a resize to that minimum, so
        // asking for 200 x 100 gives 437 x 409.
        window.resize(200, 100);
        QCOMPARE(window.size(), QSize(437, 409));
    }
};

QTEST_MAIN(tst_AnchorLayout)
#include "tst_anchorlayout.moc"
