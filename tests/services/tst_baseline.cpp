#include "services/ui/baseline.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {
// The lowest row with ink in the image, -1 when there is none.
int lowestInkRow(const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return y;
    return -1;
}

// Where the label's text baseline falls in its parent, read from the pixels: its lowest ink
// row, less how far the same text in the same font reaches below a baseline QPainter was given.
int drawnBaseline(QLabel *label)
{
    QImage reference(label->width() + 40, label->height() * 3, QImage::Format_RGB32);
    reference.fill(Qt::white);
    const int given = label->height() * 2;
    {
        QPainter painter(&reference);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.drawText(QPoint(20, given), label->text());
    }
    const int below = lowestInkRow(reference) - given;

    QImage drawn(label->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    label->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    const int lowest = lowestInkRow(drawn);
    return lowest < 0 ? -1 : label->y() + lowest - below;
}
} // namespace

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
        const int baseline = drawnBaseline(labels[0]);
        QVERIFY(baseline >= 0);
        int highestTop = INT_MAX;
        for (QLabel *label : labels) {
            QCOMPARE(drawnBaseline(label), baseline);
            highestTop = std::min(highestTop, label->y());
        }
        QCOMPARE(highestTop, 388); // none moves above the place it was given
    }
};

QTEST_MAIN(tst_Baseline)
#include "tst_baseline.moc"
