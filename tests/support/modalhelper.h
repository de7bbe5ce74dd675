#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <QList>

// The message box the program has open now, if any.
inline QMessageBox *OpenMessageBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// Answers the next modal message box from the event loop: records its text, title and icon,
// then presses the button with the given standard role. Call before the action that asks.
struct ModalAnswer {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QRect geometry;
    bool seen = false;
    QPointer<QTimer> watcher; // stops with the answer, so a box that never came is not answered later

    ModalAnswer() = default;
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;
    ~ModalAnswer() { delete watcher.data(); }
};

inline void AnswerNextBox(ModalAnswer *answer, QMessageBox::StandardButton press,
                          std::function<void(QMessageBox *)> inspect = {})
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    delete answer->watcher.data();
    answer->watcher = timer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer, press, inspect] {
        QMessageBox *box = OpenMessageBox();
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        answer->seen = true;
        answer->text = box->text();
        answer->title = box->windowTitle();
        answer->icon = box->icon();
        answer->geometry = box->frameGeometry();
        for (QAbstractButton *b : box->buttons())
            answer->buttons << box->standardButton(b);
        if (inspect)
            inspect(box);
        if (QAbstractButton *b = box->button(press))
            b->click();
        else
            box->reject();
    });
    timer->start();
}

// Answers the message boxes that come up, in order, from a polling timer (the boxes run their
// own event loop). A box beyond the prepared answers is recorded and rejected.
class BoxAnswerer {
public:
    struct Seen {
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    BoxAnswerer()
    {
        m_timer.setInterval(5);
        m_timer.callOnTimeout([this] { poll(); });
        m_timer.start();
    }

    // `meanwhile` runs while the box is open, before the answer.
    void Answer(QMessageBox::StandardButton button, std::function<void()> meanwhile = {})
    {
        m_answers.append({button, std::move(meanwhile)});
    }

    const QList<Seen> &SeenBoxes() const { return m_seen; }
    bool AllAnswered() const { return m_answers.isEmpty(); }

private:
    struct Planned {
        QMessageBox::StandardButton button;
        std::function<void()> meanwhile;
    };

    void poll()
    {
        QMessageBox *box = OpenMessageBox();
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        m_seen.append({box->text(), box->icon(), box->standardButtons(), box->standardButton(box->defaultButton())});
        if (m_answers.isEmpty()) {
            box->reject();
            return;
        }
        Planned next = m_answers.takeFirst();
        QPointer<QMessageBox> guard(box);
        if (next.meanwhile)
            next.meanwhile();
        if (guard && guard->button(next.button))
            guard->button(next.button)->click();
        else if (guard)
            guard->reject();
    }

    QTimer m_timer;
    QList<Planned> m_answers;
    QList<Seen> m_seen;
};
