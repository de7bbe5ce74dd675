#pragma once
#include <QObject>

class QHeaderView;
class QTreeView;

// A list's last column takes the room its list has beyond the other columns (a maximised
// window leaves no empty band beside it) and gives it back when the list narrows: its own
// width, the one drawn or dragged, stays what is remembered. A double-click on a divider fits
// the column before it to its contents.
class ColumnFill : public QObject {
    Q_OBJECT
public:
    explicit ColumnFill(QTreeView *view);

    // The last column's own width (without the room it took), for a list that has a ColumnFill;
    // -1 otherwise.
    static int OwnLastWidth(const QHeaderView *header);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sectionResized(int logical, int oldSize, int newSize);
    void fill();
    int last() const;

    QTreeView *m_view;
    // Kept apart from m_view: the viewport still sends events while the view is half destroyed.
    QWidget *m_viewport;
    QHeaderView *m_header;
    int m_own = -1;
    bool m_filling = false;
};
