#include "baseline.h"

#include <QLabel>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

int LabelBaseline(const QLabel *label)
{
    // The line's ascent is the largest ascent of the fonts its characters are drawn in.
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const int ascent = line.isValid() ? int(std::ceil(line.ascent())) : label->fontMetrics().ascent();
    const int lineHeight = line.isValid() ? int(std::ceil(line.height())) : label->fontMetrics().height();
    const QRect box = label->contentsRect();
    // A label taller than its text centres it (the default vertical alignment).
    const int slack = label->alignment() & Qt::AlignVCenter ? std::max(0, box.height() - lineHeight) / 2 : 0;
    return box.top() + slack + ascent;
}

void ShareBaseline(const QList<QLabel *> &labels, int top)
{
    int lowest = 0;
    for (const QLabel *label : labels)
        lowest = std::max(lowest, LabelBaseline(label));
    for (QLabel *label : labels)
        label->move(label->x(), top + lowest - LabelBaseline(label));
}
