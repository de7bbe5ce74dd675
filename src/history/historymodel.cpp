#include "historymodel.h"

#include "packedrecord.h"
#include "textindex.h"

#include <algorithm>

namespace {
const char *const kCaptions[HistoryModel::ColumnCount] = {"Time", "Name", "Size", "Path", "URL"};
// The duplicate check looks at these: every column but Time.
constexpr int kFirstLinkColumn = HistoryModel::ColumnName;
} // namespace

// Records are kept by id in `records`, in no particular order; `order` is the shown order (row
// to id) and `row` its inverse. Sorting and removing then move ids, not records, and the
// index (text hash to ids) only changes for the records added, removed or renumbered.
struct HistoryModel::Store {
    std::vector<PackedRecord> records;
    std::vector<quint32> order;
    std::vector<quint32> row;
    TextIndex index;
    bool byValue = false;

    void indexRecord(quint32 id)
    {
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            index.Add(TextIndex::Hash(records[id].Field(c)), id);
    }

    void append(const HistoryRecord &record)
    {
        const auto id = static_cast<quint32>(records.size());
        records.emplace_back(record);
        row.push_back(static_cast<quint32>(order.size()));
        order.push_back(id);
        indexRecord(id);
    }

    void remove(int at)
    {
        const quint32 id = order[static_cast<size_t>(at)];
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            index.Remove(TextIndex::Hash(records[id].Field(c)), id);
        order.erase(order.begin() + at);
        for (size_t r = static_cast<size_t>(at); r < order.size(); ++r)
            row[order[r]] = static_cast<quint32>(r);
        // The last record takes the freed id, so ids stay dense.
        const auto last = static_cast<quint32>(records.size() - 1);
        if (id != last) {
            for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
                index.Rename(TextIndex::Hash(records[last].Field(c)), last, id);
            records[id] = std::move(records[last]);
            row[id] = row[last];
            order[row[id]] = id;
        }
        records.pop_back();
        row.pop_back();
    }

    const PackedRecord &at(int r) const { return records[order[static_cast<size_t>(r)]]; }
};

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent), d(std::make_unique<Store>()) {}

HistoryModel::~HistoryModel() = default;

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(d->order.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return d->at(index.row()).Text(index.column());
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(kCaptions[section]);
}

void HistoryModel::sort(int column, Qt::SortOrder order) { Sort(column, order); }

int HistoryModel::Append(const HistoryRecord &record)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    d->append(record);
    endInsertRows();
    return at;
}

void HistoryModel::AppendBatch(const std::vector<HistoryRecord> &records)
{
    if (records.empty())
        return;
    const int at = rowCount();
    beginInsertRows({}, at, at + static_cast<int>(records.size()) - 1);
    d->records.reserve(d->records.size() + records.size());
    d->order.reserve(d->order.size() + records.size());
    d->row.reserve(d->row.size() + records.size());
    for (const HistoryRecord &record : records)
        d->append(record);
    endInsertRows();
}

bool HistoryModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows({}, row, row);
    d->remove(row);
    endRemoveRows();
    return true;
}

void HistoryModel::Clear()
{
    beginResetModel();
    const bool byValue = d->byValue;
    d = std::make_unique<Store>();
    d->byValue = byValue;
    endResetModel();
}

HistoryRecord HistoryModel::Record(int row) const { return d->at(row).Unpacked(); }

QString HistoryModel::Text(int row, int column) const { return d->at(row).Text(column); }

std::vector<HistoryRecord> HistoryModel::Records() const
{
    std::vector<HistoryRecord> records;
    records.reserve(d->order.size());
    for (quint32 id : d->order)
        records.push_back(d->records[id].Unpacked());
    return records;
}

int HistoryModel::FindLink(const QString &text) const
{
    quint32 best = TextIndex::kNone;
    d->index.ForEach(TextIndex::Hash(text), [&](quint32 id) {
        const quint32 r = d->row[id];
        if (r >= best)
            return;
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            if (d->records[id].Field(c) == QAnyStringView(text)) {
                best = r;
                return;
            }
    });
    return best == TextIndex::kNone ? -1 : static_cast<int>(best);
}

void HistoryModel::SetSortByValue(bool on) { d->byValue = on; }

bool HistoryModel::SortByValue() const { return d->byValue; }

namespace {
struct Keyed {
    QAnyStringView text;
    quint32 id;
    double value = 0;
    bool valued = false;
};

int compareTexts(const Keyed &a, const Keyed &b)
{
    return QAnyStringView::compare(a.text, b.text, Qt::CaseInsensitive);
}

// Values first, in value order; texts that name no value after them, as texts.
bool lessByValue(const Keyed &a, const Keyed &b)
{
    if (a.valued != b.valued)
        return a.valued;
    if (a.valued)
        return a.value < b.value;
    return compareTexts(a, b) < 0;
}

std::optional<double> sortValue(int column, const QString &text)
{
    if (column == HistoryModel::ColumnSize)
        return HistorySortValue::Bytes(text);
    const std::optional<QDateTime> moment = HistorySortValue::Moment(text);
    if (!moment)
        return std::nullopt;
    // Local calendar time, counted without a time zone: comparable whatever the zone does.
    return static_cast<double>(moment->date().toJulianDay()) * 86400000.0 + moment->time().msecsSinceStartOfDay();
}
} // namespace

void HistoryModel::Sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<quint32> ids;
    ids.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &index : before)
        ids.push_back(d->order[static_cast<size_t>(index.row())]);

    std::vector<Keyed> keyed;
    keyed.reserve(d->order.size());
    const bool byValue = d->byValue && (column == ColumnTime || column == ColumnSize);
    for (quint32 id : d->order) {
        Keyed key{d->records[id].Field(column), id};
        if (byValue) {
            const std::optional<double> value = sortValue(column, key.text.toString());
            key.value = value.value_or(0);
            key.valued = value.has_value();
        }
        keyed.push_back(key);
    }
    // Descending is ascending with the sides swapped, so equal rows keep their order either way.
    const bool ascending = order == Qt::AscendingOrder;
    if (byValue)
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed &a, const Keyed &b) {
            return ascending ? lessByValue(a, b) : lessByValue(b, a);
        });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed &a, const Keyed &b) {
            return ascending ? compareTexts(a, b) < 0 : compareTexts(b, a) < 0;
        });
    for (size_t r = 0; r < keyed.size(); ++r) {
        d->order[r] = keyed[r].id;
        d->row[keyed[r].id] = static_cast<quint32>(r);
    }

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(static_cast<int>(d->row[ids[static_cast<size_t>(i)]]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
