#pragma once
#include <QList>

class QLabel;

// Labels in one row whose texts fall back to other fonts (CJK text in a Latin font, or the
// reverse) draw their baselines at different heights when their tops are level.

// Distance from the label's top to the baseline of its text as drawn, fallback fonts included.
int LabelBaseline(const QLabel *label);

// Moves the labels up or down so that their baselines are level, with no top above `top`.
void ShareBaseline(const QList<QLabel *> &labels, int top);
