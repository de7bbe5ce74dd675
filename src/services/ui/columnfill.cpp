#include "columnfill.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

namespace {
constexpr const char *ownWidthProperty = "ownLastWidth";
}

ColumnFill::ColumnFill(QTreeView *view) : QObject(view), m_view(view), m_viewport(view->viewport()), m_header(view->header())
{
    m_header->setStretchLastSection(false);
    m_viewport->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionResized, this, &ColumnFill::sectionResized);
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] {
        m_own = -1;
        fill();
    });
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, m_view, &QTreeView::resizeColumnToContents,
            Qt::UniqueConnection);
}

int ColumnFill::OwnLastWidth(const QHeaderView *header)
{
    const QVariant own = header->property(ownWidthProperty);
    return own.isValid() ? own.toInt() : -1;
}

int ColumnFill::last() const
{
    for (int visual = m_header->count() - 1; visual >= 0; --visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

bool ColumnFill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport)
        fill();
    return QObject::eventFilter(watched, event);
}

void ColumnFill::sectionResized(int logical, int, int newSize)
{
    if (m_filling)
        return;
    // Set by the program or dragged by the user: the last column's own width from now on.
    if (logical == last()) {
        m_own = newSize;
        m_header->setProperty(ownWidthProperty, m_own);
    }
    fill();
}

void ColumnFill::fill()
{
    const int column = last();
    if (column < 0 || m_filling)
        return;
    if (m_own < 0) {
        m_own = m_header->sectionSize(column);
        m_header->setProperty(ownWidthProperty, m_own);
    }
    int others = 0;
    for (int i = 0; i < m_header->count(); ++i)
        if (i != column && !m_header->isSectionHidden(i))
            others += m_header->sectionSize(i);
    const int width = std::max(m_own, m_viewport->width() - others);
    if (width == m_header->sectionSize(column))
        return;
    m_filling = true;
    m_header->resizeSection(column, width);
    m_filling = false;
}
