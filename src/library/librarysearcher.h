#pragma once
#include "libraryreader.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Runs queries on Library.db away from the window's thread, so a broad query never holds up
// typing. Only the newest request is run: older ones still waiting are dropped.
class LibrarySearcher : public QObject {
    Q_OBJECT
public:
    explicit LibrarySearcher(QString database);
    ~LibrarySearcher() override;

    // From any thread; the answer comes as Found with the same generation.
    void Request(quint64 generation, const QString &text);

signals:
    void Found(quint64 generation, const QList<LibraryResult> &results);

private:
    void runLatest();

    QString m_database;
    std::unique_ptr<LibraryReader> m_reader; // made in the searcher's thread
    QMutex m_mutex;
    std::optional<std::pair<quint64, QString>> m_pending;
    bool m_posted = false;
};
