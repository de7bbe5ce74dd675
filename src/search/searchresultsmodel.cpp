#include "searchresultsmodel.h"

#include <QCoreApplication>

namespace {
const char *const kCaptions[SearchResultsModel::ColumnCount] = {
    QT_TRANSLATE_NOOP("SearchResultsModel", "NO"),
    QT_TRANSLATE_NOOP("SearchResultsModel", "Part no"),
    QT_TRANSLATE_NOOP("SearchResultsModel", "Electronics Description"),
    QT_TRANSLATE_NOOP("SearchResultsModel", "URL"),
    QT_TRANSLATE_NOOP("SearchResultsModel", "Status"),
};

} // namespace

QString SearchResultsModel::Status::Text() const
{
    switch (State) {
    case Kind::None: return {};
    case Kind::InHistory: return QCoreApplication::translate("SearchResultsModel", "In history");
    case Kind::InFolder: return QCoreApplication::translate("SearchResultsModel", "In folder");
    case Kind::Waiting: return QCoreApplication::translate("SearchResultsModel", "Waiting");
    case Kind::Running:
        if (Percent < 0)
            return QCoreApplication::translate("SearchResultsModel", "Running");
        return QCoreApplication::translate("SearchResultsModel", "Running %1%").arg(Percent);
    case Kind::Saved: return QCoreApplication::translate("SearchResultsModel", "Saved: %1").arg(Detail);
    case Kind::Failed: return QCoreApplication::translate("SearchResultsModel", "Failed: %1").arg(Detail);
    case Kind::Cancelled: return QCoreApplication::translate("SearchResultsModel", "Cancelled");
    }
    return {};
}

SearchResultsModel::Row SearchResultsModel::FromSearchRow(const SearchRow &row)
{
    return {QString::number(row.Number) + QLatin1Char('*'), row.PartNo, row.Description, row.Url, {}, {}};
}

SearchResultsModel::SearchResultsModel(QObject *parent) : QAbstractTableModel(parent) {}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[static_cast<size_t>(index.row())];
    if (role == IsErrorRole)
        return row.State.IsError();
    if (role == Qt::ToolTipRole && index.column() == ColumnStatus && !row.State.Detail.isEmpty())
        return row.State.Text(); // a long reason stays readable in a narrow column
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColumnNo: return row.No;
    case ColumnPartNo: return row.PartNo;
    case ColumnDescription: return row.Description;
    case ColumnUrl: return row.Url;
    case ColumnStatus: return row.State.Text();
    default: return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::ToolTipRole && section == 0)
        return tr("The site's number of the result; * marks a result not downloaded yet");
    if (role != Qt::DisplayRole)
        return {};
    return tr(kCaptions[section]);
}

int SearchResultsModel::AppendRow(const SearchRow &row)
{
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(FromSearchRow(row));
    endInsertRows();
    return at;
}

void SearchResultsModel::AppendRows(const QList<SearchRow> &rows)
{
    if (rows.isEmpty())
        return;
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + static_cast<size_t>(rows.size()));
    for (const SearchRow &row : rows)
        m_rows.push_back(FromSearchRow(row));
    endInsertRows();
}

void SearchResultsModel::Clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SearchResultsModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SearchResultsModel::SetRow(int row, const Row &values)
{
    if (row < 0 || row >= rowCount() || m_rows[static_cast<size_t>(row)] == values)
        return;
    m_rows[static_cast<size_t>(row)] = values;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
}

const SearchResultsModel::Row &SearchResultsModel::RowAt(int row) const { return m_rows.at(static_cast<size_t>(row)); }

void SearchResultsModel::SetNoText(int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || m_rows[static_cast<size_t>(row)].No == text)
        return;
    m_rows[static_cast<size_t>(row)].No = text;
    const QModelIndex cell = index(row, ColumnNo);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

bool SearchResultsModel::DropStartMark(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    const QString &no = m_rows[static_cast<size_t>(row)].No;
    if (!no.endsWith(QLatin1Char('*')))
        return false;
    SetNoText(row, no.chopped(1));
    return true;
}

void SearchResultsModel::SetStatus(int row, const Status &status)
{
    if (row < 0 || row >= rowCount() || m_rows[static_cast<size_t>(row)].State == status)
        return;
    m_rows[static_cast<size_t>(row)].State = status;
    // The error flag colours the whole row.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole, Qt::ToolTipRole, IsErrorRole});
}
