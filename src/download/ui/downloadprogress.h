#pragma once
#include <QWidget>

#include <array>

class MyDownLoad;
class QProgressBar;

// The small indicator at the window's foot: shown only while downloads run, with how many are
// active and their combined progress; its tool tip lists each active file.
class DownloadProgress : public QWidget {
    Q_OBJECT
public:
    explicit DownloadProgress(QWidget *parent);

    // Re-reads the tasks; cheap enough to call on every progress signal.
    void Refresh(const std::array<MyDownLoad *, 10> &tasks);

    QProgressBar *Bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};
