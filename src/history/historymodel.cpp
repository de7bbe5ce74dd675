#include "historymodel.h"

#include "services/formatsize.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
const char *const kCaptions[HistoryModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("HistoryModel", "Time"),
    QT_TRANSLATE_NOOP("HistoryModel", "Name"),
    QT_TRANSLATE_NOOP("HistoryModel", "Size"),
    QT_TRANSLATE_NOOP("HistoryModel", "Path"),
    QT_TRANSLATE_NOOP("HistoryModel", "URL"),
};
// The duplicate check looks at these: every column but Time.
constexpr int kFirstLinkColumn = HistoryModel::ColumnName;
} // namespace

// Records are kept by id in `records`, in no particular order; `order` is the shown order (row
// to id) and `row` its inverse. Sorting and removing then move ids, not records, and the
// index (text hash to ids) only changes for the records added, removed or renumbered. A record
// is the address of its packed bytes in one of `blocks`; a removed record's bytes stay in their
// block until Clear() (forgetting is rare, and a loaded block holds a thousand records).
struct HistoryModel::Store {
    std::vector<const char *> records;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<quint32> order;
    std::vector<quint32> row;
    TextIndex index;
    bool byValue = false;

    PackedRecord record(quint32 id) const { return PackedRecord(records[id]); }

    void indexRecord(quint32 id)
    {
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            index.Add(TextIndex::Hash(record(id).Field(c)), id);
    }

    // Takes the packed records over; `indexed` adds their index entries (a load brings its own).
    void take(PackedRecords &&packed, bool indexed)
    {
        for (const char *start : packed.starts) {
            const auto id = static_cast<quint32>(records.size());
            records.push_back(start);
            row.push_back(static_cast<quint32>(order.size()));
            order.push_back(id);
            if (indexed)
                indexRecord(id);
        }
        blocks.push_back(std::move(packed.block));
    }

    void remove(int at)
    {
        const quint32 id = order[static_cast<size_t>(at)];
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            index.Remove(TextIndex::Hash(record(id).Field(c)), id);
        order.erase(order.begin() + at);
        for (size_t r = static_cast<size_t>(at); r < order.size(); ++r)
            row[order[r]] = static_cast<quint32>(r);
        // The last record takes the freed id, so ids stay dense.
        const auto last = static_cast<quint32>(records.size() - 1);
        if (id != last) {
            for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
                index.Rename(TextIndex::Hash(record(last).Field(c)), last, id);
            records[id] = records[last];
            row[id] = row[last];
            order[row[id]] = id;
        }
        records.pop_back();
        row.pop_back();
    }

    PackedRecord at(int r) const { return record(order.at(static_cast<size_t>(r))); }
};

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent), d(std::make_unique<Store>()) {}

HistoryModel::~HistoryModel() = default;

QModelIndex HistoryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount || static_cast<size_t>(row) >= d->order.size())
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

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
    const QString text = d->at(index.row()).Text(index.column());
    return index.column() == ColumnSize ? ShownSize(text) : text;
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return tr(kCaptions[section]);
}

void HistoryModel::sort(int column, Qt::SortOrder order) { Sort(column, order); }

int HistoryModel::Append(const HistoryRecord &record)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    d->take(PackedRecords(&record, 1), true);
    endInsertRows();
    return at;
}

void HistoryModel::AppendBatch(const std::vector<HistoryRecord> &records)
{
    if (records.empty())
        return;
    const int at = rowCount();
    beginInsertRows({}, at, at + static_cast<int>(records.size()) - 1);
    // Geometric growth: loading appends batch after batch.
    const auto grow = [n = records.size()](auto &v) {
        if (v.size() + n > v.capacity())
            v.reserve(std::max(v.size() + n, v.capacity() * 2));
    };
    grow(d->records);
    grow(d->order);
    grow(d->row);
    d->take(PackedRecords(records), true);
    endInsertRows();
}

void HistoryModel::AppendLoaded(PackedRecords &&records)
{
    if (records.size() == 0)
        return;
    const int at = rowCount();
    beginInsertRows({}, at, at + static_cast<int>(records.size()) - 1);
    d->take(std::move(records), false);
    endInsertRows();
}

void HistoryModel::AdoptIndex(std::vector<TextIndex::Entry> &&sorted) { d->index.Adopt(std::move(sorted)); }

void HistoryModel::AddIndexEntries(PackedRecord record, quint32 id, std::vector<TextIndex::Entry> &to)
{
    for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
        to.push_back({TextIndex::Hash(record.Field(c)), id});
}

void HistoryModel::Reserve(qsizetype records)
{
    const auto n = static_cast<size_t>(std::max<qsizetype>(records, 0));
    d->records.reserve(n);
    d->order.reserve(n);
    d->row.reserve(n);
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
        records.push_back(d->record(id).Unpacked());
    return records;
}

int HistoryModel::FindLink(const QString &text) const
{
    const quint64 hash = TextIndex::Hash(text);
    const auto holds = [&](quint32 id) {
        for (int c = kFirstLinkColumn; c < ColumnCount; ++c)
            if (d->record(id).Field(c) == QAnyStringView(text))
                return true;
        return false;
    };
    // The first row of the chain is nearly always the answer: a text shared by many records
    // (a size) then costs one look at a record, not one per record.
    quint32 first = TextIndex::kNone;
    quint32 firstId = 0;
    d->index.ForEach(hash, [&](quint32 id) {
        if (d->row[id] < first) {
            first = d->row[id];
            firstId = id;
        }
    });
    if (first == TextIndex::kNone || holds(firstId))
        return first == TextIndex::kNone ? -1 : static_cast<int>(first);
    // Another text with the same hash came first: look at every candidate.
    quint32 best = TextIndex::kNone;
    d->index.ForEach(hash, [&](quint32 id) {
        if (d->row[id] < best && holds(id))
            best = d->row[id];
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

} // namespace

namespace {
// Letter case folded as the case-insensitive compare folds it, for one-byte texts (U+00B5, the
// one character that folds beyond them, is never stored in one byte).
const std::array<uchar, 256> &foldTable()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const char32_t folded = QChar::toCaseFolded(char32_t(c));
            t[static_cast<size_t>(c)] = static_cast<uchar>(folded < 256 ? folded : c);
        }
        return t;
    }();
    return table;
}

// A row's sort text: one-byte texts folded once into `folded`, so that most compares are a
// memcmp; wide texts compare through Qt's case-insensitive compare of the record's field.
struct TextKey {
    quint32 offset;
    quint32 size;
    quint32 id;
    bool wide;
};
} // namespace

std::vector<quint32> HistoryModel::sortedByText(int column, Qt::SortOrder order) const
{
    const std::array<uchar, 256> &fold = foldTable();
    size_t total = 0;
    for (quint32 id : d->order)
        total += static_cast<size_t>(d->record(id).Field(column).size());
    std::vector<uchar> folded;
    folded.reserve(total);
    std::vector<TextKey> keys;
    keys.reserve(d->order.size());
    for (quint32 id : d->order) {
        const PackedRecord record = d->record(id);
        const QAnyStringView text = record.Field(column);
        TextKey key{static_cast<quint32>(folded.size()), static_cast<quint32>(text.size()), id, record.Wide()};
        if (!key.wide)
            for (char c : QLatin1StringView(static_cast<const char *>(text.data()), text.size()))
                folded.push_back(fold[static_cast<uchar>(c)]);
        keys.push_back(key);
    }
    const auto less = [&](const TextKey &a, const TextKey &b) {
        if (a.wide || b.wide)
            return QAnyStringView::compare(d->record(a.id).Field(column), d->record(b.id).Field(column),
                                           Qt::CaseInsensitive) < 0;
        const quint32 common = std::min(a.size, b.size);
        // (With no characters at all the buffer may have no address, which memcmp must not get.)
        const int c = common == 0 ? 0 : std::memcmp(folded.data() + a.offset, folded.data() + b.offset, common);
        return c != 0 ? c < 0 : a.size < b.size;
    };
    // Descending is ascending with the sides swapped, so equal rows keep their order either way.
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const TextKey &a, const TextKey &b) { return less(b, a); });
    std::vector<quint32> ids;
    ids.reserve(keys.size());
    for (const TextKey &key : keys)
        ids.push_back(key.id);
    return ids;
}

std::vector<quint32> HistoryModel::sortedByValue(int column, Qt::SortOrder order) const
{
    std::vector<Keyed> keyed;
    keyed.reserve(d->order.size());
    const HistorySortValue::MomentReader moments;
    for (quint32 id : d->order) {
        Keyed key{d->record(id).Field(column), id};
        const QString text = key.text.toString();
        std::optional<double> value;
        if (column == ColumnSize)
            value = HistorySortValue::Bytes(text);
        else if (const std::optional<qint64> ms = moments.Milliseconds(text))
            value = static_cast<double>(*ms);
        key.value = value.value_or(0);
        key.valued = value.has_value();
        keyed.push_back(key);
    }
    if (order == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(), lessByValue);
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return lessByValue(b, a); });
    std::vector<quint32> ids;
    ids.reserve(keyed.size());
    for (const Keyed &key : keyed)
        ids.push_back(key.id);
    return ids;
}

void HistoryModel::Sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<quint32> held;
    held.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &index : before)
        held.push_back(d->order[static_cast<size_t>(index.row())]);

    const bool byValue = d->byValue && (column == ColumnTime || column == ColumnSize);
    d->order = byValue ? sortedByValue(column, order) : sortedByText(column, order);
    for (size_t r = 0; r < d->order.size(); ++r)
        d->row[d->order[r]] = static_cast<quint32>(r);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(static_cast<int>(d->row[held[static_cast<size_t>(i)]]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
