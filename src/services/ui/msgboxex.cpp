#include "msgboxex.h"

#include "services/msgboxplacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <cstdio>

namespace {
// Process-wide: see services/processwide.h.
QPointer<QWidget> g_owner;

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonCode {
    QMessageBox::StandardButton button;
    int code;
};

QList<ButtonCode> buttonsOf(int flags)
{
    switch (flags & 0x0F) {
    case 1: return {{QMessageBox::Ok, MsgBox::OK}, {QMessageBox::Cancel, MsgBox::Cancel}};
    case 2: return {{QMessageBox::Abort, MsgBox::Abort}, {QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Ignore, MsgBox::Ignore}};
    case 3: return {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}, {QMessageBox::Cancel, MsgBox::Cancel}};
    case 4: return {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}};
    case 5: return {{QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Cancel, MsgBox::Cancel}};
    default: return {{QMessageBox::Ok, MsgBox::OK}};
    }
}

BoxRect rectOf(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Places the box once it has its real size, the moment it is first shown.
class Placer : public QObject {
public:
    Placer(QMessageBox *box, int x, int y) : QObject(box), m_box(box), m_x(x), m_y(y) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_done) {
            m_done = true;
            place();
            m_placedFrame = m_box->frameGeometry().size();
        } else if (event->type() == QEvent::Move && m_placedFrame.isValid()
                   && m_box->frameGeometry().size() != m_placedFrame) {
            // The window manager's frame came after the box was shown: placed again on it, once.
            m_placedFrame = QSize();
            place();
        }
        return false;
    }

private:
    void place()
    {
        const QRect frame = m_box->frameGeometry();
        std::optional<BoxRect> owner;
        if (QWidget *parent = m_box->parentWidget())
            owner = rectOf(parent->window()->frameGeometry());
        QScreen *screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
        if (const auto where = PlaceMessageBox(rectOf(frame), owner, screenSize, m_x, m_y))
            m_box->move(*where);
    }

    QMessageBox *m_box;
    int m_x, m_y;
    bool m_done = false;
    QSize m_placedFrame;
};
} // namespace

QString AppTitle() { return QStringLiteral("Vellumar"); }

void SetMsgBoxOwner(QWidget *owner) { g_owner = owner; }

int MsgBoxEx(const QString &prompt, int flags, const QString &title, int x, int y, const QIcon &icon)
{
    if (!icon.isNull())
        flags |= 64;
    QWidget *owner = g_owner ? g_owner.data() : QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowTitle(title == QLatin1String(MsgBox::DefaultTitle) ? AppTitle() : title);
    box.setTextFormat(Qt::PlainText); // names of files and folders are never markup
    box.setText(prompt);
    box.setIcon(iconOf(flags));
    if (!icon.isNull()) {
        const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(icon.pixmap(extent, extent));
    }
    QHash<QAbstractButton *, int> codes;
    const QList<ButtonCode> entries = buttonsOf(flags);
    for (const ButtonCode &entry : entries)
        codes.insert(box.addButton(entry.button), entry.code);
    const qsizetype defaultEntry = (flags & MsgBox::SecondDefault) && entries.size() > 1 ? 1 : 0;
    box.setDefaultButton(static_cast<QPushButton *>(codes.key(entries[defaultEntry].code)));
    if (entries.size() == 1 || (flags & 0x0F) == 1 || (flags & 0x0F) == 3 || (flags & 0x0F) == 5)
        box.setEscapeButton(codes.key(entries.last().code));
    box.installEventFilter(new Placer(&box, x, y));
    // Errors also go to stderr, for a terminal, a session log, or a run without a screen.
    if (iconOf(flags) == QMessageBox::Critical)
        std::fprintf(stderr, "Vellumar: %s\n", prompt.toLocal8Bit().constData());
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && codes.contains(clicked))
        return codes.value(clicked);
    // Closed without a button (Escape on a box that has no Cancel): as Win32 does, the
    // single OK or the Cancel button; a Yes/No box cannot be closed that way.
    return entries.size() == 1 ? MsgBox::OK : MsgBox::Cancel;
}
