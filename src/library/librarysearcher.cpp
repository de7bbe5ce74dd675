#include "librarysearcher.h"

#include <QMetaObject>
#include <QMutexLocker>

LibrarySearcher::LibrarySearcher(QString database) : m_database(std::move(database))
{
    qRegisterMetaType<QList<LibraryResult>>();
}

LibrarySearcher::~LibrarySearcher() = default;

void LibrarySearcher::Request(quint64 generation, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_pending = {generation, text};
    if (std::exchange(m_posted, true))
        return;
    QMetaObject::invokeMethod(this, &LibrarySearcher::runLatest, Qt::QueuedConnection);
}

void LibrarySearcher::runLatest()
{
    std::pair<quint64, QString> request;
    {
        QMutexLocker lock(&m_mutex);
        m_posted = false;
        if (!m_pending)
            return;
        request = std::move(*m_pending);
        m_pending.reset();
    }
    const LibraryQuery query = LibraryQuery::Parse(request.second);
    QList<LibraryResult> results;
    if (!query.IsEmpty()) {
        if (!m_reader) {
            m_reader = std::make_unique<LibraryReader>(m_database);
            if (!m_reader->Open())
                m_reader.reset(); // not made yet: the next request tries again
        }
        if (m_reader)
            if (Outcome<QList<LibraryResult>> found = m_reader->Search(query))
                results = std::move(*found); // a failed read shows as nothing found
    }
    emit Found(request.first, results);
}
