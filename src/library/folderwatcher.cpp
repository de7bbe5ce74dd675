#include "folderwatcher.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#endif

FolderWatcher::FolderWatcher(QObject *parent) : QObject(parent), m_pause(new QTimer(this))
{
    m_pause->setSingleShot(true);
    m_pause->setInterval(PauseMs);
    connect(m_pause, &QTimer::timeout, this, &FolderWatcher::Changed);
}

FolderWatcher::~FolderWatcher() { unwatch(); }

void FolderWatcher::unwatch()
{
    delete std::exchange(m_notifier, nullptr);
    delete std::exchange(m_watcher, nullptr);
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = m_watch = -1;
}

void FolderWatcher::SetFolder(const QString &folder)
{
    if (folder == m_folder && (m_fd >= 0 || m_watcher))
        return;
    unwatch();
    m_folder = folder;
    if (folder.isEmpty())
        return;
#ifdef Q_OS_LINUX
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        // Made (a new name, as a copy into the folder gives: Qt's QFile::copy links a finished
        // file in), written and closed, moved in or out, deleted; the folder itself going away.
        // A file still being written is taken again when it is closed.
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF
                                        | IN_ONLYDIR);
        if (m_watch >= 0) {
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
            return;
        }
        ::close(m_fd);
        m_fd = -1;
    }
#endif
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(folder);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_pause, qOverload<>(&QTimer::start));
}

void FolderWatcher::readEvents()
{
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[16 * 1024];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                relevant = true; // events lost, or the folder itself went: look at it whole
                continue;
            }
            const QByteArray name(event->name, int(qstrnlen(event->name, event->len)));
            relevant = relevant || name.toLower().endsWith(".pdf");
        }
    }
    if (relevant)
        m_pause->start();
#endif
}
