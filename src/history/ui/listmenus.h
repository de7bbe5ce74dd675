#pragma once
#include <QObject>
#include <QPersistentModelIndex>

#include <functional>

class DownloadedFilesController;
class HistoryController;
class QMenu;
class QTreeView;

// The right-click menus of the DownLoad and History lists. Each acts on the row clicked (which
// becomes the selected one); tests find the menus by name, "DownLoadListMenu" and
// "HistoryListMenu", and their actions by name.
class ListMenus : public QObject {
    Q_OBJECT
public:
    // `downloadAgain(link, name)` queues a history row's link once more.
    ListMenus(QTreeView *listDownLoad, DownloadedFilesController &files, QTreeView *listHistory,
              HistoryController &history, std::function<void(const QString &, const QString &)> downloadAgain,
              QObject *parent = nullptr);

    QMenu *DownLoadMenuFor(const QModelIndex &clicked);
    QMenu *HistoryMenuFor(const QModelIndex &clicked);

private:
    QTreeView *ListDownLoad;
    DownloadedFilesController &m_files;
    QTreeView *ListHistory;
    HistoryController &m_history;
    std::function<void(const QString &, const QString &)> m_downloadAgain;
};
