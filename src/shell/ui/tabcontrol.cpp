#include "tabcontrol.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

TabControl::TabControl(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_bar);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        showOnly(index);
        emit currentChanged(index);
    });
}

void TabControl::AddPage(const QString &caption, QWidget *control)
{
    m_pages.append(control);
    control->setParent(this);
    m_bar->addTab(caption);
    showOnly(m_bar->currentIndex());
}

int TabControl::CurrentIndex() const { return m_bar->currentIndex(); }

void TabControl::SetCurrentIndex(int index) { m_bar->setCurrentIndex(index); }

int TabControl::Count() const { return m_pages.size(); }

QWidget *TabControl::Page(int index) const { return m_pages.value(index); }

void TabControl::showOnly(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
}

void TabControl::resizeEvent(QResizeEvent *)
{
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
}

void TabControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int barHeight = m_bar->sizeHint().height();
    frame.rect = QRect(0, barHeight - 2, width(), height() - barHeight + 2);
    frame.tabBarSize = m_bar->sizeHint();
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}
