#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where a message box goes: centred over its owner (or left where the platform put it when
// there is no owner), clamped first to the left/top screen edge, then to the right/bottom one.
// A given coordinate (anything but -1) is used unchanged. Rectangles are left/top/right/bottom
// in the Win32 sense: right and bottom are exclusive.
struct BoxRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Rounds to the nearest integer, halves to the even neighbour (150.5 -> 150, 151.5 -> 152).
long long RoundHalfEven(double value);

// Returns nullopt when the arithmetic overflows: the box then stays where it is.
std::optional<QPoint> PlaceMessageBox(const BoxRect &box, const std::optional<BoxRect> &owner,
                                      QSize screen, int x, int y);
