#pragma once
#include "search/resultparser.h"

#include <QList>
#include <QString>

// Which result of a name's search a batch fetches. Never a silent guess: a result that only
// starts with the name is marked as the nearest one.
enum class MatchKind { Exact, Nearest, None };

struct PartMatch {
    MatchKind Kind = MatchKind::None;
    SearchRow Row; // valid unless Kind is None
};

// The first row whose part number equals `name` ignoring letter case; otherwise the first whose
// part number starts with it; otherwise none. Part numbers are compared without the blanks
// around them, as the page may pad them.
PartMatch ChooseMatch(const QString &name, const QList<SearchRow> &rows);
