#pragma once
#include "libraryindex.h"

#include <QAbstractTableModel>
#include <QList>

// The Library page's result list: file name, page (or the field that matched), snippet
// (marked; the other paths of the same bytes after it), size; best first.
class LibraryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnName = 0, ColumnPage, ColumnSnippet, ColumnSize, ColumnCount };
    enum Role {
        PathRole = Qt::UserRole,  // the file's path
        PageRole,                 // its page, counting from 1
        SnippetHtmlRole,          // the snippet as rich text with the matched words in <b>
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetResults(QList<LibraryResult> results);
    // Where the result matched, as the Page column shows it: the page number, or the name or
    // site field.
    static QString FieldText(const LibraryResult &result);
    const QList<LibraryResult> &Results() const { return m_results; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static QString nearest(const LibraryResult &result);
    static QString snippetText(const LibraryResult &result); // with the nearest number first
    static QString alsoAt(const LibraryResult &result);       // the other paths of the same bytes

    QList<LibraryResult> m_results;
};
