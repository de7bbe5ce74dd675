#pragma once
#include <QStringList>
#include <QWidget>

struct DownloadTotals;
class QProgressBar;

// The small indicator at the window's foot: shown only while downloads run, with how many are
// active and their combined progress; its tool tip lists each active file.
class DownloadProgress : public QWidget {
    Q_OBJECT
public:
    explicit DownloadProgress(QWidget *parent);

    // The queue beside the running tasks: how many wait, how many failed in this burst, and each
    // file of the burst with its state (the tool tip then lists these instead of the running ones).
    struct Queue {
        int Waiting = 0;
        int Failed = 0;
        QStringList Files;
    };

    // Draws the totals; hidden when nothing runs or waits. A tool tip on screen follows the new text.
    void Show(const DownloadTotals &totals, const Queue &queue);
    void Show(const DownloadTotals &totals) { Show(totals, Queue()); }

    QProgressBar *Bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};
