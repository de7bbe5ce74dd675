#include "downloadpool.h"

#include "mydownload.h"
#include "services/formatsize.h"

#include <QTimer>

DownloadPool::DownloadPool(QObject *parent) : QObject(parent), m_refresh(new QTimer(this))
{
    // Progress pieces arrive far more often than anyone can read them.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(100);
    connect(m_refresh, &QTimer::timeout, this, &DownloadPool::TotalsChanged);
    for (int i = 0; i < TaskCount; ++i) {
        m_tasks[i] = std::make_unique<MyDownLoad>();
        MyDownLoad *task = m_tasks[i].get();
        connect(task, &MyDownLoad::StateChanged, this, [this, i](int state) {
            emit TaskStateChanged(i, state);
            emit TotalsChanged(); // a state change is shown at once
        });
        connect(task, &MyDownLoad::ProgressChanged, this, [this] {
            if (!m_refresh->isActive())
                m_refresh->start();
        });
    }
}

DownloadPool::~DownloadPool() = default;

int DownloadPool::Offer(const QString &pageUrl, const QString &saveFolder)
{
    for (int i = 0; i < TaskCount; ++i)
        if (m_tasks[i]->DownLoad(pageUrl, saveFolder)) {
            emit TotalsChanged();
            return i;
        }
    return AllBusy;
}

MyDownLoad *DownloadPool::Task(int index) const
{
    return index >= 0 && index < TaskCount ? m_tasks[index].get() : nullptr;
}

int DownloadPool::ActiveCount() const
{
    int active = 0;
    for (const auto &task : m_tasks)
        active += task->Step() != 0 ? 1 : 0;
    return active;
}

DownloadTotals DownloadPool::Totals() const
{
    DownloadTotals totals;
    for (const auto &task : m_tasks) {
        if (task->Step() == 0)
            continue;
        ++totals.Active;
        const qint64 got = task->BytesReceived();
        const qint64 all = task->BytesTotal();
        totals.Received += got;
        if (all > 0) {
            totals.Total += all;
            totals.Lines << QStringLiteral("%1: %2% (%3 of %4)")
                                .arg(task->FileName(), QString::number(got * 100 / all), FormatFileSize(got),
                                     FormatFileSize(all));
        } else {
            totals.AllSizesKnown = false;
            totals.Lines << QStringLiteral("%1: %2").arg(task->FileName(), FormatFileSize(got));
        }
    }
    return totals;
}
