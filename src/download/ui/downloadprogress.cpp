#include "downloadprogress.h"

#include "download/downloadpool.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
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
    hide();
}

namespace {
// The longest of these texts that fits the bar: the counts go last, the percent first.
QString fitted(const QProgressBar *bar, int width, int active, int percent, const DownloadProgress::Queue &queue)
{
    QString counts, shortCounts;
    if (queue.Waiting > 0) {
        counts += QCoreApplication::translate("DownloadProgress", "  %1 waiting").arg(queue.Waiting);
        shortCounts += QStringLiteral(" +%1").arg(queue.Waiting);
    }
    if (queue.Failed > 0) {
        counts += QCoreApplication::translate("DownloadProgress", "  %1 failed").arg(queue.Failed);
        shortCounts += QStringLiteral(" !%1").arg(queue.Failed);
    }
    const QString head = QCoreApplication::translate("DownloadProgress", "%1 active").arg(active);
    const QString headPct = percent < 0 ? head
                                        : QCoreApplication::translate("DownloadProgress", "%1 active  %2%")
                                              .arg(QString::number(active), QString::number(percent));
    const QString pct = percent >= 0 ? QStringLiteral("  %1%").arg(percent) : QString();
    const int room = width - 6; // the bar fills the indicator, whose width is already set
    for (const QString &candidate : {headPct + counts, head + counts, QString::number(active) + pct + shortCounts})
        if (bar->fontMetrics().horizontalAdvance(candidate) <= room)
            return candidate;
    return QString::number(active) + shortCounts; // the tool tip tells the rest
}
} // namespace

void DownloadProgress::Show(const DownloadTotals &totals, const Queue &queue)
{
    if (totals.Active == 0 && queue.Waiting == 0) {
        hide();
        return;
    }
    if (totals.AllSizesKnown && totals.Total > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(std::min<qint64>(1000, totals.Received * 1000 / totals.Total)));
        m_bar->setFormat(fitted(m_bar, width(), totals.Active, int(totals.Received * 100 / totals.Total), queue));
    } else {
        m_bar->setRange(0, 0); // sizes not known yet: a busy bar
        m_bar->setFormat(fitted(m_bar, width(), totals.Active, -1, queue));
    }
    const QString tip = (queue.Files.isEmpty() ? totals.Lines : queue.Files).join(QLatin1Char('\n'));
    setToolTip(tip);
    show();
    // A tool tip already on screen keeps its old text unless it is shown again.
    if (QToolTip::isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        QToolTip::showText(QCursor::pos(), tip, this);
}
