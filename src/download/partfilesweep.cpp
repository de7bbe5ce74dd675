#include "partfilesweep.h"

#include "partfile.h"

#include <QMetaObject>

#include <atomic>

PartFileSweep::PartFileSweep()
    : m_thread(std::make_unique<QObject>(), QStringLiteral("part file sweep")),
      m_ending(std::make_shared<std::atomic_bool>(false))
{
}

PartFileSweep::~PartFileSweep()
{
    m_ending->store(true);
    m_thread.Stop();
}

void PartFileSweep::Sweep(const QString &folder)
{
    QMetaObject::invokeMethod(m_thread.get(), [folder, ending = m_ending] {
        if (!ending->load())
            RemoveStalePartFiles(folder);
    });
}
