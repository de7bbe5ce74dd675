#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class MyDownLoad;

// Combined progress of the running tasks, as a value: the indicator only draws it.
struct DownloadTotals {
    int Active = 0;           // tasks with a download in flight
    qint64 Received = 0;      // bytes, all active tasks
    qint64 Total = 0;         // bytes, tasks whose size is known
    bool AllSizesKnown = true;
    QStringList Lines;        // one line a running file for the tool tip
};

// Owns the ten download tasks (indices 0..9). A page link and a save folder are offered; the
// first idle task takes it. Task events are relayed at once, in the order the task sends them.
class DownloadPool : public QObject {
    Q_OBJECT
public:
    static constexpr int TaskCount = 10;

    explicit DownloadPool(QObject *parent = nullptr);
    ~DownloadPool() override;

    // Starts the download on the first idle task: its index, or AllBusy.
    static constexpr int AllBusy = -1;
    int Offer(const QString &pageUrl, const QString &saveFolder);

    MyDownLoad *Task(int index) const;
    int ActiveCount() const;
    DownloadTotals Totals() const;

signals:
    // A task's state event (MyDownLoad::State), relayed directly.
    void TaskStateChanged(int index, int state);
    // The totals changed; sent at most ten times a second.
    void TotalsChanged();

private:
    std::array<std::unique_ptr<MyDownLoad>, TaskCount> m_tasks;
    class QTimer *m_refresh = nullptr;
};
