#include "downloadburst.h"

#include <QCoreApplication>

namespace {
QString burstText(const char *text) { return QCoreApplication::translate("DownloadBurst", text); }
} // namespace

DownloadBurst::DownloadBurst(DownloadPool &pool, QObject *parent) : QObject(parent), m_pool(pool)
{
    qRegisterMetaType<DownloadBurst::Counts>();
    connect(&m_pool, &DownloadPool::JobStarted, this, [this](const DownloadJobStart &start) {
        if (File *file = fileOf(start.Id)) {
            file->State = FileState::Running;
            emit Changed();
        }
    });
    connect(&m_pool, &DownloadPool::JobFinished, this, &DownloadBurst::finished);
}

DownloadBurst::File *DownloadBurst::fileOf(DownloadJobId id)
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? nullptr : &m_files[it.value()];
}

void DownloadBurst::queued(DownloadJobId id, const QString &name)
{
    m_byId.insert(id, m_files.size());
    m_files.push_back({id, name, FileState::Waiting});
    emit Changed();
}

void DownloadBurst::finished(const DownloadJobResult &result)
{
    File *file = fileOf(result.Id);
    if (!file)
        return;
    using Outcome = DownloadJobResult::Outcome;
    file->State = result.State == Outcome::Saved    ? FileState::Saved
                  : result.State == Outcome::Failed ? FileState::Failed
                                                    : FileState::Cancelled;
    if (!result.FileName.isEmpty())
        file->Name = result.FileName;
    emit Changed();
    endIfIdle();
}

void DownloadBurst::endIfIdle()
{
    const Counts counts = Current();
    if (m_starting > 0 || m_files.empty() || counts.Waiting > 0 || counts.Running > 0 || m_pool.ActiveCount() > 0)
        return;
    m_files.clear();
    m_byId.clear();
    emit Ended(counts);
}

DownloadBurst::Starting::~Starting()
{
    if (--m_burst.m_starting == 0)
        m_burst.endIfIdle();
}

DownloadBurst::Counts DownloadBurst::Current() const
{
    Counts c;
    for (const File &f : m_files) {
        switch (f.State) {
        case FileState::Waiting: ++c.Waiting; break;
        case FileState::Running: ++c.Running; break;
        case FileState::Saved: ++c.Saved; break;
        case FileState::Failed: ++c.Failed; break;
        case FileState::Cancelled: ++c.Cancelled; break;
        }
    }
    return c;
}

bool DownloadBurst::CompletionMaySwitchPage() const
{
    // Asked at JobFinished: the pool has let go of the completing job, so whatever still runs or
    // waits is other work.
    return m_starting == 0 && m_pool.RunningJobCount() == 0 && m_pool.WaitingCount() == 0;
}

QStringList DownloadBurst::Lines(int limit) const
{
    static const char *const kStates[] = {QT_TRANSLATE_NOOP("DownloadBurst", "waiting"),
                                          QT_TRANSLATE_NOOP("DownloadBurst", "running"),
                                          QT_TRANSLATE_NOOP("DownloadBurst", "saved"),
                                          QT_TRANSLATE_NOOP("DownloadBurst", "failed"),
                                          QT_TRANSLATE_NOOP("DownloadBurst", "cancelled")};
    QStringList lines;
    const int shown = std::min<int>(limit, int(m_files.size()));
    for (int i = 0; i < shown; ++i)
        lines << m_files[size_t(i)].Name + QStringLiteral(": ") + burstText(kStates[int(m_files[size_t(i)].State)]);
    if (int(m_files.size()) > shown)
        lines << QCoreApplication::translate("DownloadBurst", "... and %n more", nullptr, int(m_files.size()) - shown);
    return lines;
}

QString DownloadBurst::Summary(const Counts &counts)
{
    QString text = QCoreApplication::translate("DownloadBurst", "已保存 %n 个", nullptr, counts.Saved);
    if (counts.Failed > 0)
        text += QStringLiteral(", ") + QCoreApplication::translate("DownloadBurst", "失败 %n 个", nullptr, counts.Failed);
    if (counts.Cancelled > 0)
        text += QStringLiteral(", ") + QCoreApplication::translate("DownloadBurst", "已取消 %n 个", nullptr, counts.Cancelled);
    return text;
}
