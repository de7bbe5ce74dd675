#pragma once
// Drives the window as a user does: clicks, double-clicks and keys on the real controls,
// found by their object names, so a handler that is not wired fails the test.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QTest>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <QWidget>

#include <memory>

#include "shell/ui/tabcontrol.h"

// A row of a list view as a test looks at it; it follows its row through sorts and removals
// (invalid once the row is gone). `row->text(c)` reads as on a list widget's row.
class ListRow {
public:
    ListRow() = default;
    ListRow(const QModelIndex &index) : m_index(index.siblingAtColumn(0)) {}

    bool isValid() const { return m_index.isValid(); }
    int row() const { return m_index.row(); }
    QModelIndex index() const { return m_index; }
    QString text(int column) const { return m_index.model()->index(m_index.row(), column).data().toString(); }
    Qt::CheckState checkState(int) const { return Qt::CheckState(m_index.data(Qt::CheckStateRole).toInt()); }
    // As a view does on a click in the box.
    void setCheckState(int, Qt::CheckState state)
    {
        const_cast<QAbstractItemModel *>(m_index.model())->setData(m_index, state, Qt::CheckStateRole);
    }
    Qt::ItemFlags flags() const { return m_index.flags(); }
    const ListRow *operator->() const { return this; }
    ListRow *operator->() { return this; }
    bool operator==(const ListRow &other) const { return m_index == other.m_index; }

private:
    QPersistentModelIndex m_index;
};

inline int RowCount(const QTreeView *list) { return list->model()->rowCount(); }
inline ListRow TopRow(const QTreeView *list, int row) { return ListRow(list->model()->index(row, 0)); }
inline QList<ListRow> SelectedRows(const QTreeView *list)
{
    QList<ListRow> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        rows << ListRow(index);
    return rows;
}
inline void SetCurrentRow(QTreeView *list, const ListRow &row) { list->setCurrentIndex(row.index()); }

template <typename W = QWidget>
W *Control(const QWidget *window, const char *name)
{
    W *control = window->findChild<W *>(QLatin1String(name));
    if (!control)
        qFatal("no control named %s", name);
    return control;
}

inline void ClickControl(const QWidget *window, const char *name)
{
    QWidget *control = Control(window, name);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Brings the tab page holding `control` to the front, as a user does before working on it.
inline void ShowPageOf(QWidget *control)
{
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *tabs = qobject_cast<TabControl *>(w);
        if (!tabs)
            continue;
        for (int i = 0; i < tabs->Count(); ++i)
            if (tabs->Page(i) == control || tabs->Page(i)->isAncestorOf(control))
                tabs->SetCurrentIndex(i);
        break;
    }
    // A list that just came to the front lays out its rows later: now, so they can be hit.
    if (auto *view = qobject_cast<QAbstractItemView *>(control))
        view->doItemsLayout();
}

// Clicks the row, then double-clicks it, as a user does.
inline void DoubleClickRow(QTreeView *list, int row)
{
    ShowPageOf(list);
    // The second column: the whole row is wider than the list, and the first may hold a check box.
    const QModelIndex cell = list->model()->index(row, 1);
    list->scrollTo(cell);
    const QPoint at = list->visualRect(cell).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Double-clicks the selected row, or the empty space below the rows when none is selected.
inline void DoubleClickSelected(QTreeView *list)
{
    ShowPageOf(list);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
        return;
    }
    DoubleClickRow(list, selected.first().row());
}

inline void ClickHeader(QTreeView *list, int column)
{
    ShowPageOf(list);
    QHeaderView *header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Ticks a row's check box by clicking it.
inline void ClickCheck(QTreeView *list, int row)
{
    ShowPageOf(list);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect cell = list->visualRect(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
}

#include "download/downloadpool.h"
#include "history/ui/downloadedfilescontroller.h"
#include "history/ui/historycontroller.h"
#include "shell/ui/frmmain.h"
#include "update/ui/updatecontroller.h"

#include <vector>

inline std::vector<MyDownLoad *> AllTasks(const DownloadPool &pool)
{
    std::vector<MyDownLoad *> tasks;
    for (int i = 0; i < DownloadPool::TaskCount; ++i)
        tasks.push_back(pool.Task(i));
    return tasks;
}

// Waits until the folder scan and the history load have put in all their rows.
inline bool WaitForLoad(const frmMain &window, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return window.LoadDone(); }, timeoutMs);
}

// Drags `mime` onto the widget at `at` and drops it there, as the user drops files from a file
// manager; false when the widget refused the drag or the drop.
inline bool DropOn(QWidget *target, const QPoint &at, QMimeData *mime)
{
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A window opened as the program opens it, that never ends the test process; its load runs on.
// Without `libraryWorker` the window indexes nothing.
inline std::unique_ptr<frmMain> OpenWindow(const QString &libraryWorker = {})
{
    auto window = std::make_unique<frmMain>(libraryWorker);
    window->SetTerminator([] {});
    window->Load();
    return window;
}
