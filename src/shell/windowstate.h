#pragma once
#include "services/outcome.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QString>

#include <optional>

// What the window remembers between runs, kept in Window.ini beside Set.ini (which keeps exactly
// its two lines). Every value is optional: a missing or damaged one leaves the default in place.
//   [Window]  X, Y, Width, Height (the client area when not maximised), Maximized, Page,
//             Language (the user's choice: empty for the built-in texts, "en", "zh_CN")
//   [Columns] <list object name>=w0,w1,...
struct WindowState {
    std::optional<QPoint> Position;
    std::optional<QSize> Size;
    bool Maximized = false;
    std::optional<int> Page;
    std::optional<QString> Language; // none: no choice made (Config.ini's default or the system's)
    QMap<QString, QList<int>> ColumnWidths; // a width of 0 means "keep the default" for that column

    static constexpr int MaxPage = 9;
    static constexpr int MinColumnWidth = 8;
    static constexpr int MaxColumnWidth = 20000;
    static constexpr int MaxExtent = 32767;
};

// A missing or unreadable file gives an empty state (all defaults).
WindowState ReadWindowState(const QString &path);

// Rewrites the whole file.
Outcome<void> WriteWindowState(const QString &path, const WindowState &state);

// Keeps the language choice at once (the rest of the file as it is): a run that ends by the
// close command still starts the next one in the language chosen.
Outcome<void> WriteLanguageChoice(const QString &path, const QString &language);

// Where a window of `rect` (its client area) should appear on `screens` (their available
// areas): unchanged while its top edge can still be grabbed on some screen; otherwise shrunk to
// fit and moved onto the screen it overlaps most (pushed inside its edges), or centred on the
// first screen when it overlaps none. No screens: unchanged.
QRect PlaceOnScreens(const QRect &rect, const QList<QRect> &screens);
