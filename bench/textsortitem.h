#pragma once
#include <QTreeWidgetItem>

// The widget list row the history list used to be made of, kept as the anchor the models are
// measured against. It sorts by the texts of the sort column without regard to letter case
// (QString::compare with Qt::CaseInsensitive: code units after case folding, no locale).
// Dates and sizes sort as texts too: 2011-8-9 comes after 2011-8-17.
class TextSortItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::compare(text(column), other.text(column), Qt::CaseInsensitive) < 0;
    }
};
