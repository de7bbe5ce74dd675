#include "libraryresultmodel.h"

#include "services/formatsize.h"

#include <QDir>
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
    case SnippetHtmlRole: {
        QString html = result.Nearest.isEmpty()
            ? result.Snippet.Html()
            : QStringLiteral("<i>%1</i> %2").arg(nearest(result).toHtmlEscaped(), result.Snippet.Html());
        if (!result.AlsoAt.isEmpty())
            html += QStringLiteral(" <i>%1</i>").arg(alsoAt(result).toHtmlEscaped());
        return html;
    }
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
            return FieldText(result);
        case ColumnSnippet:
            return snippetText(result);
        case ColumnSize:
            return FormatFileSize(result.Size);
        }
        break;
    }
    return {};
}

QString LibraryResultModel::nearest(const LibraryResult &result)
{
    // The part number typed found nothing: the user must see that this is another one.
    return tr("nearest: %1").arg(result.Nearest);
}

QString LibraryResultModel::alsoAt(const LibraryResult &result)
{
    QStringList paths;
    for (const QString &path : result.AlsoAt)
        paths.append(QDir::toNativeSeparators(path));
    return tr("另见：%1").arg(paths.join(QLatin1String(", ")));
}

QString LibraryResultModel::FieldText(const LibraryResult &result)
{
    switch (result.Field) {
    case LibraryField::Name:
        return tr("文件名");
    case LibraryField::Site:
        return tr("网站描述");
    case LibraryField::Page:
        break;
    }
    return QString::number(result.Page);
}

QString LibraryResultModel::snippetText(const LibraryResult &result)
{
    QString text = result.Nearest.isEmpty() ? result.Snippet.Text : nearest(result) + u' ' + result.Snippet.Text;
    if (!result.AlsoAt.isEmpty())
        text += u' ' + alsoAt(result);
    return text;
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
