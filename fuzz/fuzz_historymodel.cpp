// The history model on whatever records a damaged History.log yields: it gives every record
// back unchanged, finds what a scan of its rows finds, and every sort (by text or by value, in
// a few locales) is a reordering of the same rows in the promised order.
#include "history/historymodel.h"
#include "historyscan.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>

namespace {
void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// By value: values ascending, then the texts without one, as texts.
bool inValueOrder(int column, const QString &a, const QString &b)
{
    const HistorySortValue::MomentReader moments;
    const auto value = [&](const QString &t) -> std::optional<double> {
        if (column == HistoryModel::ColumnSize)
            return HistorySortValue::Bytes(t);
        const std::optional<qint64> ms = moments.Milliseconds(t);
        return ms ? std::optional<double>(double(*ms)) : std::nullopt;
    };
    const std::optional<double> x = value(a), y = value(b);
    if (x && y)
        return *x <= *y;
    if (x || y)
        return x.has_value();
    return QString::compare(a, b, Qt::CaseInsensitive) <= 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const locales[] = {"C", "en_US", "de_DE", "zh_CN"};
    QLocale::setDefault(QLocale(QString::fromLatin1(locales[data[0] % 4])));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::vector<HistoryRecord> records = ParseHistory(bytes);
    if (records.size() > 200)
        records.resize(200);

    HistoryModel model;
    model.AppendBatch(records);
    check(model.Records() == records);
    for (const HistoryRecord &r : records)
        for (const QString &text : {r.Time, r.Name, r.Url})
            check(model.FindLink(text) == ScanHistoryRows(model, text));

    for (int column = 0; column < HistoryModel::ColumnCount; ++column) {
        for (const bool byValue : {false, true}) {
            model.SetSortByValue(byValue);
            model.Sort(column, Qt::AscendingOrder);
            const std::vector<HistoryRecord> sorted = model.Records();
            check(sorted.size() == records.size());
            for (size_t i = 1; i < sorted.size(); ++i) {
                const QString &a = model.Text(int(i - 1), column);
                const QString &b = model.Text(int(i), column);
                const bool valued = byValue && (column == HistoryModel::ColumnTime || column == HistoryModel::ColumnSize);
                check(valued ? inValueOrder(column, a, b) : QString::compare(a, b, Qt::CaseInsensitive) <= 0);
            }
        }
    }
    // Forgetting rows keeps the index right.
    while (model.rowCount() > 0) {
        const HistoryRecord gone = model.Record(model.rowCount() / 2);
        model.RemoveRow(model.rowCount() / 2);
        check(model.FindLink(gone.Url) == ScanHistoryRows(model, gone.Url));
    }
    return 0;
}
