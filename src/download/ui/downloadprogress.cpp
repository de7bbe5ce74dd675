#include "downloadprogress.h"

#include "download/mydownload.h"
#include "services/formatsize.h"

#include <QHBoxLayout>
#include <QProgressBar>

DownloadProgress::DownloadProgress(QWidget *parent) : QWidget(parent), m_bar(new QProgressBar(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setTextVisible(true);
    m_bar->setAlignment(Qt::AlignCenter);
    hide();
}

void DownloadProgress::Refresh(const std::array<MyDownLoad *, 10> &tasks)
{
    int active = 0;
    bool allKnown = true;
    qint64 received = 0;
    qint64 total = 0;
    QStringList lines;
    for (const MyDownLoad *task : tasks) {
        if (!task || task->Step() == 0)
            continue;
        ++active;
        const qint64 got = task->BytesReceived();
        const qint64 all = task->BytesTotal();
        received += got;
        if (all > 0) {
            total += all;
            lines << QStringLiteral("%1: %2% (%3 of %4)")
                         .arg(task->FileName())
                         .arg(got * 100 / all)
                         .arg(FormatFileSize(got), FormatFileSize(all));
        } else {
            allKnown = false;
            lines << QStringLiteral("%1: %2").arg(task->FileName(), FormatFileSize(got));
        }
    }
    if (active == 0) {
        hide();
        return;
    }
    if (allKnown && total > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(std::min<qint64>(1000, received * 1000 / total)));
        m_bar->setFormat(QStringLiteral("%1 active  %2%").arg(active).arg(received * 100 / total));
    } else {
        m_bar->setRange(0, 0); // sizes not known yet: a busy bar
        m_bar->setFormat(QStringLiteral("%1 active").arg(active));
    }
    setToolTip(lines.join(QLatin1Char('\n')));
    show();
}
