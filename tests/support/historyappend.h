#pragma once
#include "history/ui/historyrows.h"

#include <QTest>

#include <optional>

// Appends a record through the window's history and waits for its answer.
inline Outcome<void> AppendAndWait(HistoryRows &rows, const HistoryRecord &record)
{
    std::optional<Outcome<void>> answer;
    rows.AppendHistory(record, [&answer](const Outcome<void> &appended) { answer = appended; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return Outcome<void>::Fail(QStringLiteral("no answer from the history writer"));
    return *answer;
}
