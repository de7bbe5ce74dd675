/*
 * Turns one snapshot of totals into one of three looks: hidden, a bar with a percentage, or a busy
 * bar. No totals are kept between calls, so each call decides the look afresh.
 */
#include "downloadprogress.h"

#include "download/downloadpool.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolTip>

DownloadProgress::DownloadProgress(QWidget *parent) : QWidget(parent), m_bar(new QProgressBar(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setTextVisible(true);
    m_bar->setAlignment(Qt::AlignCenter);
    // Without this the empty bar would appear together with its parent window.
    hide();
}

void DownloadProgress::Show(const DownloadTotals &totals)
{
    if (totals.Active == 0) {
        hide();
        return;
    }
    // Total is the divisor below, so zero has to take the other branch.
    if (totals.AllSizesKnown && totals.Total > 0) {
        m_bar->setRange(0, 1000);
        // Scaling to thousandths keeps large byte counts within int: 3,000,000 of 4,000,000 gives
        // 750. The cap holds the bar at full if more arrives than was announced.
        m_bar->setValue(static_cast<int>(std::min<qint64>(1000, totals.Received * 1000 / totals.Total)));
        m_bar->setFormat(tr("%1 active  %2%")
                             .arg(QString::number(totals.Active), QString::number(totals.Received * 100 / totals.Total)));
    } else {
        m_bar->setRange(0, 0); // sizes not known yet: a busy bar
        m_bar->setFormat(tr("%1 active").arg(totals.Active));
    }
    const QString tip = totals.Lines.join(QLatin1Char('\n'));
    setToolTip(tip);
    show();
    // A tool tip already on screen keeps its old text unless it is shown again.
    if (QToolTip::isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        QToolTip::showText(QCursor::pos(), tip, this);
}
