#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;

// A sentence in the middle of a list while it has no rows: why it is empty, or what to do to
// fill it. Stays out of the way of clicks; gone as soon as a row comes in.
class EmptyListText : public QObject {
    Q_OBJECT
public:
    explicit EmptyListText(QAbstractItemView *view);

    // Empty: nothing is shown.
    void SetText(const QString &text);
    QString Text() const;
    // Shown now (the list is empty and there is a text).
    bool Shown() const;

    // The one of `view`, made on first use.
    static EmptyListText *Of(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QAbstractItemView *m_view;
    // Kept apart from m_view: the viewport still sends events while the view is half destroyed.
    QWidget *m_viewport;
    QLabel *m_label;
    QPointer<QAbstractItemModel> m_model;
};
