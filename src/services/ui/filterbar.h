#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractItemModel;
class QLineEdit;
class QModelIndex;
class QToolButton;
class QTreeView;

// A bar under a list that shows only the rows whose texts contain what is typed (in any column,
// letter case ignored). Hidden until Open(); Escape in its box or its close button hides it and
// shows every row again. Rows added while a filter is set are filtered as they come. The rows are
// gone through once typing pauses.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int TypingPauseMs = 150;

    FilterBar(QTreeView *list, QWidget *parent);

    void Open();  // shows the bar, puts the focus in the box and selects its text
    void Close(); // hides the bar, empties the box, shows every row, gives the list the focus

    QLineEdit *Box() const { return m_box; }
    QToolButton *CloseButton() const { return m_close; }

    static bool Matches(const QAbstractItemModel &model, int row, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeView *list() const;
    void followModel();
    void applyTo(int first, int last);
    void applyAll();

    QTreeView *m_list;
    QLineEdit *m_box;
    QToolButton *m_close;
    QPointer<QAbstractItemModel> m_model;
    QTimer m_typing;
    QString m_text; // the filter in force
};
