#pragma once
#include <QByteArray>
#include <QRandomGenerator>

// Repeatable noise: the same seed gives the same bytes on every run.
inline QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}
