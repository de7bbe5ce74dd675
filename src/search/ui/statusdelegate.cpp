#include "statusdelegate.h"

#include "search/searchresultsmodel.h"

QColor StatusDelegate::ErrorColour(const QPalette &palette)
{
    const bool darkBase = palette.color(QPalette::Base).lightness() < 128;
    return darkBase ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc0, 0x1c, 0x28);
}

void StatusDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(SearchResultsModel::IsErrorRole).toBool())
        return;
    // A selected row keeps the highlighted text colour, which is what reads on the highlight.
    option->palette.setColor(QPalette::Text, ErrorColour(option->palette));
}
