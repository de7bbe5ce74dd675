#include "anchorlayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

AnchorLayout::AnchorLayout(QWidget *parent, const QSize &designSize)
    : QLayout(parent)
    , m_designSize(designSize)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AnchorLayout::~AnchorLayout()
{
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.Item;
}

void AnchorLayout::Add(QWidget *widget, Anchors anchors, const QRect &place)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), anchors, place.isValid() ? place : widget->geometry()});
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem *item)
{
    m_entries.append({item, Fixed, item->widget() ? item->widget()->geometry() : item->geometry()});
    invalidate();
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].Item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries[index].Item;
    m_entries.removeAt(index);
    invalidate();
    return item;
}

QRect AnchorLayout::Placed(const QRect &place, Anchors anchors, const QSize &designSize, const QSize &size)
{
    const int dw = std::max(0, size.width() - designSize.width());
    const int dh = std::max(0, size.height() - designSize.height());
    QRect r = place;
    if (anchors & FollowRight)
        r.translate(dw, 0);
    if (anchors & FollowBottom)
        r.translate(0, dh);
    if (anchors & GrowWidth)
        r.setWidth(r.width() + dw);
    if (anchors & GrowHeight)
        r.setHeight(r.height() + dh);
    return r;
}

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    for (const Entry &entry : std::as_const(m_entries)) {
        const QRect r = Placed(entry.Place, entry.How, m_designSize, rect.size()).translated(rect.topLeft());
        // The widget itself, not the item: an item would bend the place to the widget's size
        // hints, and the design places are exact. A widget that does not grow keeps the size
        // it has (a label sized to its text, a bar that sizes itself).
        QWidget *w = entry.Item->widget();
        if (!w)
            entry.Item->setGeometry(r);
        else if (entry.How & Grow)
            w->setGeometry(r);
        else
            w->move(r.topLeft());
    }
}
