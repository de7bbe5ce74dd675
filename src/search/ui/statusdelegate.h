#pragma once
#include <QStyledItemDelegate>

// Paints the cells of a row whose download failed in the error colour; the model only flags them.
class StatusDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The palette has no role for errors: a red that reads on its base colour, light or dark.
    static QColor ErrorColour(const QPalette &palette);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
