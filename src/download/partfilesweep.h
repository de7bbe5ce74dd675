#pragma once
#include "services/threadowned.h"

#include <QString>

#include <atomic>
#include <memory>

// Removes the part files a killed run left in a folder (RemoveStalePartFiles) on a thread of
// its own, one folder after the other: listing a folder of twenty thousand files must not hold
// up the window. The destructor waits for a sweep under way (a part file is never half-judged
// when the program ends) and drops the folders not started yet.
class PartFileSweep {
public:
    PartFileSweep();
    ~PartFileSweep();
    void Sweep(const QString &folder);

private:
    ThreadOwned<QObject> m_thread;
    std::shared_ptr<std::atomic_bool> m_ending;
};
