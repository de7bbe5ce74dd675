#pragma once
#include <QWidget>

class QTabBar;

// A tab strip whose items each show one control, placed by the caller inside the tab control;
// the selected item's control is shown, the others hidden.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent);

    void AddPage(const QString &caption, QWidget *control);
    int CurrentIndex() const;
    void SetCurrentIndex(int index);
    int Count() const;
    QWidget *Page(int index) const;
    QTabBar *Bar() const { return m_bar; }

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showOnly(int index);

    QTabBar *m_bar;
    QList<QWidget *> m_pages;
};
