/*
 * Checks that labels in Latin and Chinese script stand on one text line, even when the font has no
 * Chinese glyphs and another font fills in. Three labels are set side by side at the same top,
 * aligned, and then compared by top plus baseline offset. The window is never shown, as sizes and
 * positions are enough.
 */
#include "services/ui/baseline.h"

#include <QFontDatabase>
#include <QLabel>
#include <QTest>

// The maker's address (Latin), the support and update labels (Chinese) side by side.
class tst_Baseline : public QObject {
    Q_OBJECT
private slots:
    void labelsShareOneBaseline_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("serif that lacks CJK") << QStringLiteral("SimSun");
        QTest::newRow("the system's general font") << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QTest::newRow("CJK font") << QStringLiteral("Noto Sans CJK SC");
    }
    void labelsShareOneBaseline()
    {
        QFETCH(QString, family);
        QWidget window;
        QFont font(family);
        font.setPointSizeF(10.5);
        font.setUnderline(true);
        QList<QLabel *> labels;
        int x = 12;
        for (const QString &text : {QStringLiteral("http://example.com"), QStringLiteral("技术支持"), QStringLiteral("检查更新")}) {
            auto *label = new QLabel(text, &window);
            label->setFont(font);
            label->adjustSize();
            label->move(x, 388);
            x += label->width() + 10;
            labels << label;
        }
        ShareBaseline(labels, 388);
        const int baseline = labels[0]->y() + LabelBaseline(labels[0]);
        int highestTop = INT_MAX;
        for (const QLabel *label : labels) {
            QCOMPARE(label->y() + LabelBaseline(label), baseline);
            highestTop = std::min(highestTop, label->y());
        }
        // Alignment may only push labels down: the one with the lowest baseline in its own box
        // stays at 388 and the others come down to it.
        QCOMPARE(highestTop, 388); // none moves above the place it was given
    }
};

QTEST_MAIN(tst_Baseline)
#include "tst_baseline.moc"
