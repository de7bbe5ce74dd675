#pragma once
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

// An object that lives in a thread of its own: moved there and the thread started on
// construction; on Stop (or destruction) deleted in that thread, whatever it does there last
// included, and the thread joined. The thread carries a name ("download 3") for debuggers and
// crash reports.
class ObjectThread {
public:
    ObjectThread(std::unique_ptr<QObject> object, const QString &name, QThread::Priority priority);
    ~ObjectThread();
    ObjectThread(const ObjectThread &) = delete;
    ObjectThread &operator=(const ObjectThread &) = delete;

    // Deletes the object in its thread and joins it; nothing once stopped.
    void Stop();
    QObject *Object() const { return m_object; }

private:
    QThread m_thread;
    QObject *m_object; // owned; deleted in m_thread
};

// The same, typed.
template <typename T>
class ThreadOwned {
public:
    ThreadOwned(std::unique_ptr<T> object, const QString &name, QThread::Priority priority = QThread::InheritPriority)
        : m_object(object.get()), m_thread(std::move(object), name, priority)
    {
    }
    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    // The object is gone after this (see ObjectThread::Stop).
    void Stop()
    {
        m_thread.Stop();
        m_object = nullptr;
    }

private:
    T *m_object;
    ObjectThread m_thread;
};
