#include "threadowned.h"

ObjectThread::ObjectThread(std::unique_ptr<QObject> object, const QString &name, QThread::Priority priority)
    : m_object(object.release())
{
    m_object->moveToThread(&m_thread);
    m_thread.setObjectName(name);
    m_thread.start(priority);
}

ObjectThread::~ObjectThread() { Stop(); }

void ObjectThread::Stop()
{
    if (!m_object)
        return;
    QMetaObject::invokeMethod(m_object, [object = m_object] { delete object; }, Qt::BlockingQueuedConnection);
    m_object = nullptr;
    m_thread.quit();
    m_thread.wait();
}
