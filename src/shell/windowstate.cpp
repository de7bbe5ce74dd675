#include "windowstate.h"

#include "services/filewrite.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>

namespace {
// How much of the top edge must lie on a screen for the user to drag the window back.
constexpr int GripHeight = 24;
// A window narrower than this needs its whole width on the screen.
constexpr int GripWidth = 48;

// Gives nullopt for a missing key, text that is no integer, or a value outside lo to hi, both
// bounds included.
std::optional<int> intValue(const QSettings &ini, const QString &key, int lo, int hi)
{
    bool ok = false;
    const int v = ini.value(key).toString().trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// "w0,w1,..." read leniently: QSettings hands an unquoted list back split at the commas.
QList<int> widthsValue(const QVariant &raw)
{
    const QStringList parts = raw.typeId() == QMetaType::QStringList
        ? raw.toStringList()
        : raw.toString().split(QLatin1Char(','));
    QList<int> widths;
    for (const QString &part : parts) {
        bool ok = false;
        const int w = part.trimmed().toInt(&ok);
        // A bad entry becomes 0 instead of being dropped, so later widths stay with their columns:
        // "33,x,200" gives 33, 0, 200.
        widths.append(ok && w >= WindowState::MinColumnWidth && w <= WindowState::MaxColumnWidth ? w : 0);
    }
    return widths;
}

// Intersects the top strip with the screen. An 800 wide window at x = -750 shows 50 pixels on a
// screen starting at 0 and passes; at -760 it shows 40 and fails.
bool grabbable(const QRect &rect, const QRect &screen)
{
    const QRect grip(rect.left(), rect.top(), rect.width(), std::min(rect.height(), GripHeight));
    const QRect onScreen = grip & screen;
    return onScreen.height() == grip.height() && onScreen.width() >= std::min(rect.width(), GripWidth);
}

// Multiplies in 64 bits, since the product of two int sides can overflow an int.
qint64 area(const QRect &r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }
} // namespace

WindowState ReadWindowState(const QString &path)
{
    WindowState state;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return state;
    ini.beginGroup(QStringLiteral("Window"));
    const auto x = intValue(ini, QStringLiteral("X"), -WindowState::MaxExtent, WindowState::MaxExtent);
    const auto y = intValue(ini, QStringLiteral("Y"), -WindowState::MaxExtent, WindowState::MaxExtent);
    if (x && y)
        state.Position = QPoint(*x, *y);
    const auto w = intValue(ini, QStringLiteral("Width"), 1, WindowState::MaxExtent);
    const auto h = intValue(ini, QStringLiteral("Height"), 1, WindowState::MaxExtent);
    if (w && h)
        state.Size = QSize(*w, *h);
    state.Maximized = intValue(ini, QStringLiteral("Maximized"), 0, 1).value_or(0) == 1;
    state.Page = intValue(ini, QStringLiteral("Page"), 0, WindowState::MaxPage);
    if (ini.contains(QStringLiteral("Language"))) {
        const QString language = ini.value(QStringLiteral("Language")).toString();
        if (language.isEmpty() || language == QLatin1String("en") || language == QLatin1String("zh_CN"))
            state.Language = language;
    }
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Columns"));
    for (const QString &list : ini.childKeys())
        state.ColumnWidths.insert(list, widthsValue(ini.value(list)));
    ini.endGroup();
    return state;
}

// The state as QSettings writes it, made in a fresh file of its own.
static std::optional<QByteArray> iniText(const WindowState &state)
{
    QTemporaryFile scratch;
    if (!scratch.open())
        return std::nullopt;
    scratch.close();
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Window"));
        if (state.Position) {
            ini.setValue(QStringLiteral("X"), state.Position->x());
            ini.setValue(QStringLiteral("Y"), state.Position->y());
        }
        if (state.Size) {
            ini.setValue(QStringLiteral("Width"), state.Size->width());
            ini.setValue(QStringLiteral("Height"), state.Size->height());
        }
        ini.setValue(QStringLiteral("Maximized"), state.Maximized ? 1 : 0);
        if (state.Page)
            ini.setValue(QStringLiteral("Page"), *state.Page);
        if (state.Language)
            ini.setValue(QStringLiteral("Language"), *state.Language);
        ini.endGroup();

        ini.beginGroup(QStringLiteral("Columns"));
        for (auto it = state.ColumnWidths.cbegin(); it != state.ColumnWidths.cend(); ++it) {
            QStringList widths;
            for (int w : it.value())
                widths.append(QString::number(w));
            // One text, so that a reader other than QSettings sees "33,67,200" too.
            ini.setValue(it.key(), widths.join(QLatin1Char(',')));
        }
        ini.endGroup();
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile text(scratch.fileName());
    if (!text.open(QIODevice::ReadOnly))
        return std::nullopt;
    return text.readAll();
}

Outcome<void> WriteWindowState(const QString &path, const WindowState &state)
{
    // Made apart and then put in place whole: the old file's damage can neither spoil the status
    // of this write nor leave keys of an earlier state behind, and a failed write leaves it whole.
    const std::optional<QByteArray> text = iniText(state);
    if (!text)
        return Outcome<void>::Fail(FileErrorText(path, QStringLiteral("no temporary file for its text")));
    return WriteFileWhole(path, *text);
}

Outcome<void> WriteLanguageChoice(const QString &path, const QString &language)
{
    WindowState state = ReadWindowState(path);
    state.Language = language;
    return WriteWindowState(path, state);
}

QRect PlaceOnScreens(const QRect &rect, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return rect;
    for (const QRect &screen : screens)
        if (grabbable(rect, screen))
            return rect;

    // The strict comparison keeps the earlier screen on a tie, and best staying 0 means that no
    // screen overlaps.
    const QRect *target = &screens.first();
    qint64 best = 0;
    for (const QRect &screen : screens) {
        const qint64 overlap = area(rect & screen);
        if (overlap > best) {
            best = overlap;
            target = &screen;
        }
    }
    // Shrinking comes first: a window larger than the screen would give std::clamp an upper bound
    // below its lower one.
    QRect placed(rect.topLeft(), rect.size().boundedTo(target->size()));
    if (best == 0) {
        placed.moveCenter(target->center());
        return placed;
    }
    // QRect::right() is left + width - 1, hence the + 1: a screen from 0 to 1919 and a width of
    // 800 allow a left edge up to 1120.
    placed.moveLeft(std::clamp(placed.left(), target->left(), target->right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), target->top(), target->bottom() - placed.height() + 1));
    return placed;
}
