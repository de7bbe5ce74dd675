#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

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
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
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
