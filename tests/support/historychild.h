#pragma once
#include "history/historyfile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

// A second copy of the program on the same data folder, as far as History.log goes: a child
// process started as `<test> --append-history <path> <count> <prefix>` appends `count` records
// through the program's own append, one after the other, and says "appending" after the first.
inline HistoryRecord ChildRecord(const QString &prefix, int i)
{
    const QString name = QStringLiteral("%1%2.pdf").arg(prefix).arg(i);
    return {QStringLiteral("2026-1-2 10:00:%1").arg(i), name, QStringLiteral("1.00KB"),
            QStringLiteral("/child/") + name, QStringLiteral("http://127.0.0.1/part/") + name};
}

// The child's side; -1 when this process is not such a child.
inline int RunHistoryAppender(int argc, char **argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--append-history") != 0)
        return -1;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    for (int i = 0; i < count; ++i) {
        if (const Outcome<void> appended = AppendHistoryRecord(path, ChildRecord(prefix, i)); !appended) {
            std::fprintf(stderr, "append failed: %s\n", qPrintable(appended.reason()));
            return 1;
        }
        if (i == 0) {
            std::fputs("appending\n", stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}
