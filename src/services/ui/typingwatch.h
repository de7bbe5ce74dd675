#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

// Whether the user is typing in one of a window's text boxes: it has the focus and took a key
// within the last few seconds. Whatever would take the page from under them waits for that.
class TypingWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 5000;

    // Watches every text box `window` holds now.
    explicit TypingWatch(QWidget *window, int pauseMs = PauseMs);

    bool Typing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_pauseMs;
    QPointer<QLineEdit> m_box; // the one typed in last
    QElapsedTimer m_sinceKey;
};
