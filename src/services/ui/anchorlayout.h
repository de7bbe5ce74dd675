#pragma once
#include <QLayout>
#include <QList>
#include <QRect>

// Keeps each widget exactly at its place of the design size, and when the parent grows beyond
// that size moves or stretches it by the growth, as its anchors say. A widget that does not grow
// is only moved: it keeps the size it gives itself. The design size is also the
// least size: the window is never smaller than the layout it was drawn for.
class AnchorLayout : public QLayout {
    Q_OBJECT
public:
    enum Anchor {
        Fixed = 0,
        FollowRight = 0x1,  // moves right by the extra width
        FollowBottom = 0x2, // moves down by the extra height
        GrowWidth = 0x4,    // takes the extra width
        GrowHeight = 0x8,   // takes the extra height
        Grow = GrowWidth | GrowHeight,
    };
    Q_DECLARE_FLAGS(Anchors, Anchor)

    AnchorLayout(QWidget *parent, const QSize &designSize);
    ~AnchorLayout() override;

    // `place` is the widget's place at the design size; by default the place it has now.
    void Add(QWidget *widget, Anchors anchors, const QRect &place = {});

    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSize() const override { return m_designSize; }
    void setGeometry(const QRect &rect) override;
    void addItem(QLayoutItem *item) override; // a widget added as a plain item stays fixed
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_entries.size()); }

    // Where a place goes when the parent is `size` (pure: tests and callers that draw).
    static QRect Placed(const QRect &place, Anchors anchors, const QSize &designSize, const QSize &size);

private:
    struct Entry {
        QLayoutItem *Item;
        Anchors How;
        QRect Place;
    };
    QSize m_designSize;
    QList<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorLayout::Anchors)
