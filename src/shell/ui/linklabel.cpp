#include "linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, const QString &toolTip, QWidget *parent) : QLabel(text, parent)
{
    QFont font(QStringLiteral("SimSun"));
    font.setPointSizeF(10.5);
    font.setUnderline(true);
    font.setWeight(QFont::Normal);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    adjustSize();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
