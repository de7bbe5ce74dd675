#pragma once
#include <QLabel>

// The underlined link labels at the foot of the window, in the palette's link colour.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &text, const QString &toolTip, QWidget *parent);

    // Keeps the label within `width` pixels: a longer text is shown elided and the tool tip
    // adds the whole text, so the label never reaches under its neighbour.
    void LimitWidth(int width);
    // The text as given, also when the label shows it elided.
    QString FullText() const { return m_fullText; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_fullText;
    QString m_toolTip;
};
