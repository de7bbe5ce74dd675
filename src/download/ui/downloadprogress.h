#pragma once
#include <QWidget>

struct DownloadTotals;
class QProgressBar;

// The small indicator at the window's foot: shown only while downloads run, with how many are
// active and their combined progress; its tool tip lists each active file.
class DownloadProgress : public QWidget {
    Q_OBJECT
public:
    explicit DownloadProgress(QWidget *parent);

    // Draws the totals; hidden when nothing runs. A tool tip on screen follows the new text.
    void Show(const DownloadTotals &totals);

    QProgressBar *Bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};
