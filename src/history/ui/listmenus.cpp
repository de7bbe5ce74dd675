/*
 * Builds a context menu for the clicked row of either tree view and wires its actions to the
 * controllers, the clipboard, the file manager or the download callback. A right click goes
 * through popUpOn to the matching menu builder, which makes the clicked row current and captures
 * what the actions will need later. The controllers are held by reference, so they must outlive
 * this object.
 */
#include "listmenus.h"

#include "downloadedfilescontroller.h"
#include "history/downloadedfilesmodel.h"
#include "history/historymodel.h"
#include "historycontroller.h"
#include "services/ui/revealfile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

namespace {
QMenu *newMenu(QTreeView *list, const char *name)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(QLatin1String(name));
    // popup() returns at once and nobody keeps the pointer, so the menu frees itself on closing;
    // otherwise each right click would leave one more child on the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

template <typename Slot>
void addAction(QMenu *menu, const char *name, const QString &text, QObject *context, Slot &&slot)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, context, std::forward<Slot>(slot));
}

// Pops up `make`'s menu for the row under the pointer; nothing over empty space.
void popUpOn(QTreeView *list, QObject *context, std::function<QMenu *(const QModelIndex &)> make)
{
    // Qt emits customContextMenuRequested only under this policy. A tree view reports the position
    // in viewport coordinates, so indexAt takes it unchanged and the viewport, not the list, maps
    // it to the screen.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, context, [list, make](const QPoint &pos) {
        const QModelIndex clicked = list->indexAt(pos);
        if (!clicked.isValid())
            return;
        make(clicked)->popup(list->viewport()->mapToGlobal(pos));
    });
}
} // namespace

ListMenus::ListMenus(QTreeView *listDownLoad, DownloadedFilesController &files, QTreeView *listHistory,
                     HistoryController &history, std::function<void(const QString &, const QString &)> downloadAgain,
                     QObject *parent)
    : QObject(parent), ListDownLoad(listDownLoad), m_files(files), ListHistory(listHistory), m_history(history),
      m_downloadAgain(std::move(downloadAgain))
{
    popUpOn(ListDownLoad, this, [this](const QModelIndex &i) { return DownLoadMenuFor(i); });
    popUpOn(ListHistory, this, [this](const QModelIndex &i) { return HistoryMenuFor(i); });
}

QMenu *ListMenus::DownLoadMenuFor(const QModelIndex &clicked)
{
    ListDownLoad->setCurrentIndex(clicked);
    const QPersistentModelIndex row(clicked.siblingAtColumn(0));
    const QString path = m_files.Model().RowAt(row.row()).Path;
    QMenu *menu = newMenu(ListDownLoad, "DownLoadListMenu");
    addAction(menu, "ActOpen", tr("&Open"), this, [this] { m_files.OpenDownLoadRow(); });
    addAction(menu, "ActOpenFolder", tr("Open the containing &folder"), this, [path] { RevealInFileManager(path); });
    addAction(menu, "ActCopyPath", tr("&Copy the path"), this, [path] { QGuiApplication::clipboard()->setText(path); });
    menu->addSeparator();
    addAction(menu, "ActTrash", tr("Move to the &trash"), this, [this, row] { m_files.TrashDownLoadRow(row); });
    return menu;
}

QMenu *ListMenus::HistoryMenuFor(const QModelIndex &clicked)
{
    // The Open action calls ListHistory_DblClick, which works on the selected row and takes no
    // argument, so the clicked row must be selected first.
    ListHistory->setCurrentIndex(clicked);
    // A persistent index follows the row if others are added, sorted or removed while the menu is
    // open; ForgetHistoryRow does nothing once it is invalid. Path, link and name are copies taken
    // now, so those actions do not need the row.
    const QPersistentModelIndex row(clicked.siblingAtColumn(0));
    const HistoryModel &model = m_history.Model();
    const QString path = model.Text(row.row(), HistoryModel::ColumnPath);
    const QString link = model.Text(row.row(), HistoryModel::ColumnUrl);
    const QString name = model.Text(row.row(), HistoryModel::ColumnName);
    QMenu *menu = newMenu(ListHistory, "HistoryListMenu");
    addAction(menu, "ActOpen", tr("&Open"), this, [this] { m_history.ListHistory_DblClick(); });
    addAction(menu, "ActOpenFolder", tr("Open the containing &folder"), this, [path] { RevealInFileManager(path); });
    addAction(menu, "ActCopyLink", tr("&Copy the link"), this, [link] { QGuiApplication::clipboard()->setText(link); });
    addAction(menu, "ActDownloadAgain", tr("&Download again"), this, [this, link, name] { m_downloadAgain(link, name); });
    menu->addSeparator();
    addAction(menu, "ActForget", tr("Forget this &record"), this, [this, row] { m_history.ForgetHistoryRow(row); });
    return menu;
}
