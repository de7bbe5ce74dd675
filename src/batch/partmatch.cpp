#include "partmatch.h"

PartMatch ChooseMatch(const QString &name, const QList<SearchRow> &rows)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    const SearchRow *nearest = nullptr;
    for (const SearchRow &row : rows) {
        const QString partNo = row.PartNo.trimmed();
        if (partNo.compare(wanted, Qt::CaseInsensitive) == 0)
            return {MatchKind::Exact, row};
        if (!nearest && partNo.startsWith(wanted, Qt::CaseInsensitive))
            nearest = &row;
    }
    if (nearest)
        return {MatchKind::Nearest, *nearest};
    return {};
}
