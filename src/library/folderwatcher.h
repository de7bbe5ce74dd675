#pragma once
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// Tells when PDFs of a folder were added, written, renamed or removed. On Linux through inotify,
// which also reports a file written over in place (no change of the folder itself); elsewhere
// through QFileSystemWatcher. Changes that come together are told once, after a short pause.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 700;

    explicit FolderWatcher(QObject *parent = nullptr);
    ~FolderWatcher() override;

    // An empty folder stops the watching.
    void SetFolder(const QString &folder);
    const QString &Folder() const { return m_folder; }

signals:
    void Changed();

private:
    void unwatch();
    void readEvents();

    QString m_folder;
    QTimer *m_pause = nullptr;
    int m_fd = -1;
    int m_watch = -1;
    QSocketNotifier *m_notifier = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
};
