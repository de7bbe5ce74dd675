#include "bomout.h"

#include "batchsummary.h"

#include "services/csvtext.h"
#include "services/filewrite.h"

#include <QHash>

#include <algorithm>

namespace BomOut {

QByteArray Csv(const PartsTable &table, const QList<BatchItem> &items)
{
    QHash<QString, const BatchItem *> byName;
    for (const BatchItem &item : items)
        byName.insert(item.Name.toCaseFolded(), &item);

    // The added columns line up after the widest row: a short row is padded, a long one kept whole.
    qsizetype width = table.Headers.size();
    for (const QStringList &row : table.Rows)
        width = std::max(width, row.size());
    auto padded = [width](QStringList cells) {
        while (cells.size() < width)
            cells << QString();
        return cells;
    };
    QString text;
    for (const QStringList &row : table.Above)
        text += CsvText::Record(row);
    text += CsvText::Record(padded(table.Headers) << QStringLiteral("Datasheet file") << QStringLiteral("Datasheet state"));
    for (qsizetype row = 0; row < table.Rows.size(); ++row) {
        QStringList files, states;
        const QStringList names = table.Names.value(row);
        for (const QString &name : names) {
            const BatchItem *item = byName.value(name.trimmed().toCaseFolded());
            if (!item) {
                states << QStringLiteral("not fetched");
                continue;
            }
            if (!item->File.isEmpty() && !files.contains(item->File))
                files << item->File;
            const QString state = BatchSummary::StateText(*item);
            if (!states.contains(state))
                states << state;
        }
        if (names.isEmpty())
            states << (table.Skipped.value(row).isEmpty() ? QStringLiteral("skipped")
                                                          : QStringLiteral("skipped (%1)").arg(table.Skipped.value(row)));
        text += CsvText::Record(padded(table.Rows.at(row)) << files.join(QStringLiteral("; "))
                                                               << states.join(QStringLiteral("; ")));
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

Outcome<void> Write(const QString &path, const PartsTable &table, const QList<BatchItem> &items)
{
    return WriteOutputFile(path, Csv(table, items));
}

} // namespace BomOut
