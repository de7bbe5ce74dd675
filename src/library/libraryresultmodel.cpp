#include "libraryresultmodel.h"

#include "services/formatsize.h"

#include <QFileInfo>

void LibraryResultModel::SetResults(QList<LibraryResult> results)
{
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

int LibraryResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_results.size()); }

int LibraryResultModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant LibraryResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const LibraryResult &result = m_results[index.row()];
    switch (role) {
    case PathRole:
        return result.Path;
    case PageRole:
        return result.Page;
    case SnippetHtmlRole:
        return marks(result).isEmpty() ? result.Snippet.Html()
                                       : QStringLiteral("<i>%1</i> %2").arg(marks(result).toHtmlEscaped(), result.Snippet.Html());
    case Qt::ToolTipRole:
        return index.column() == ColumnSnippet ? snippetText(result) : result.Path;
    case Qt::TextAlignmentRole:
        return index.column() == ColumnPage || index.column() == ColumnSize
            ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant();
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnName:
            return QFileInfo(result.Path).fileName();
        case ColumnPage:
            return QString::number(result.Page);
        case ColumnSnippet:
            return snippetText(result);
        case ColumnSize:
            return FormatFileSize(result.Size);
        }
        break;
    }
    return {};
}

QString LibraryResultModel::marks(const LibraryResult &result)
{
    QStringList marks;
    // The part number typed found nothing: the user must see that this is another one.
    if (!result.Nearest.isEmpty())
        marks.append(tr("nearest: %1").arg(result.Nearest));
    // Read from a picture of the page: a word may be misread, and the page holds no text to copy.
    if (result.Scanned)
        marks.append(tr("（OCR）"));
    return marks.join(u' ');
}

QString LibraryResultModel::snippetText(const LibraryResult &result)
{
    const QString before = marks(result);
    return before.isEmpty() ? result.Snippet.Text : before + u' ' + result.Snippet.Text;
}

QVariant LibraryResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return tr("File");
    case ColumnPage:
        return tr("Page");
    case ColumnSnippet:
        return tr("Text");
    case ColumnSize:
        return tr("Size");
    }
    return {};
}
