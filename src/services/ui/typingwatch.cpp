#include "typingwatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TypingWatch::TypingWatch(QWidget *window, int pauseMs) : QObject(window), m_pauseMs(pauseMs)
{
    for (QLineEdit *box : window->findChildren<QLineEdit *>())
        box->installEventFilter(this);
}

bool TypingWatch::Typing() const
{
    return m_box && QApplication::focusWidget() == m_box && m_sinceKey.isValid() && m_sinceKey.elapsed() < m_pauseMs;
}

bool TypingWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Keys that change the text; moving about in it or Enter is not typing.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool edits = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (edits || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            m_box = qobject_cast<QLineEdit *>(watched);
            m_sinceKey.start();
        }
    }
    return QObject::eventFilter(watched, event);
}
