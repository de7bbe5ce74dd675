#pragma once
#include "boxplacement.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// PlaceBox (boxplacement.h) in Qt types, for the Qt message box.
std::optional<QPoint> PlaceMessageBox(const BoxRect &box, const std::optional<BoxRect> &owner,
                                      QSize screen, int x, int y);
