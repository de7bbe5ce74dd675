#include "windowmemory.h"

#include "services/ui/columnfill.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QWidget>

namespace {
QList<QRect> availableScreens()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// Each named list's column header, by the list's object name.
QList<std::pair<QString, QHeaderView *>> namedHeaders(const QWidget *window)
{
    QList<std::pair<QString, QHeaderView *>> headers;
    for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
        const auto *view = qobject_cast<const QAbstractItemView *>(header->parentWidget());
        if (header->orientation() == Qt::Horizontal && view && !view->objectName().isEmpty())
            headers.append({view->objectName(), header});
    }
    return headers;
}
} // namespace

namespace WindowMemory {

WindowState Capture(const QWidget *window, int page)
{
    WindowState state;
    const QRect normal = window->isMaximized() || window->isFullScreen() ? window->normalGeometry()
                                                                          : window->geometry();
    if (normal.isValid()) {
        state.Position = normal.topLeft();
        state.Size = normal.size();
    }
    state.Maximized = window->isMaximized();
    state.Page = page;
    for (const auto &[name, header] : namedHeaders(window)) {
        QList<int> widths;
        for (int i = 0; i < header->count(); ++i)
            widths.append(header->sectionSize(i));
        // A last column that fills the list is kept at its own width, not the room it took.
        if (const int own = ColumnFill::OwnLastWidth(header); own > 0 && !widths.isEmpty())
            widths.last() = own;
        state.ColumnWidths.insert(name, widths);
    }
    return state;
}

void Apply(QWidget *window, const WindowState &state)
{
    const QSize size = state.Size ? state.Size->expandedTo(window->minimumSize()).boundedTo(window->maximumSize())
                                  : window->size();
    if (state.Position) {
        window->setGeometry(PlaceOnScreens(QRect(*state.Position, size), availableScreens()));
    } else if (state.Size) {
        window->resize(size);
    }
    if (state.Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    for (const auto &[name, header] : namedHeaders(window)) {
        const QList<int> widths = state.ColumnWidths.value(name);
        // The last column fills what is left when it stretches; its saved width would fight that.
        const int last = header->stretchLastSection() ? header->count() - 1 : header->count();
        for (int i = 0; i < std::min<int>(widths.size(), last); ++i)
            if (widths[i] > 0)
                header->resizeSection(i, widths[i]);
    }
}

} // namespace WindowMemory
