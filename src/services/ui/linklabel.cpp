#include "linklabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString &text, const QString &toolTip, QWidget *parent)
    : QLabel(text, parent), m_fullText(text), m_toolTip(toolTip)
{
    QFont font(QStringLiteral("SimSun"));
    font.setPointSizeF(10.5);
    font.setUnderline(true);
    font.setWeight(QFont::Normal);
    setFont(font);
    // The palette's link colour: blue on a light desktop, readable on a dark one.
    setForegroundRole(QPalette::Link);
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    adjustSize();
}

void LinkLabel::LimitWidth(int width)
{
    if (sizeHint().width() <= width)
        return; // fits: sized to its text as before
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, width));
    adjustSize();
    resize(std::min(this->width(), width), height());
    setToolTip(m_toolTip.isEmpty() ? m_fullText : m_toolTip + QLatin1Char('\n') + m_fullText);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
