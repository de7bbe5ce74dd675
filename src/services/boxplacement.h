#pragma once
#include <optional>

// The message-box placement arithmetic, free of any toolkit so that the Qt layer and the
// Win32 layer share it. Rectangles are left/top/right/bottom in the Win32 sense: right and
// bottom are exclusive.
struct BoxRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct BoxPoint {
    int x = 0, y = 0;
};

// Rounds to the nearest integer, halves to the even neighbour (150.5 -> 150, 151.5 -> 152).
long long RoundHalfEven(double value);

// Where a box goes: centred over its owner (or over itself, i.e. left where the platform put it,
// when there is no owner), clamped first to the left/top screen edge, then to the right/bottom
// one. A given coordinate (anything but -1) is used unchanged. Returns nullopt when the
// arithmetic overflows: the box then stays where it is.
std::optional<BoxPoint> PlaceBox(const BoxRect &box, const std::optional<BoxRect> &owner,
                                 int screenWidth, int screenHeight, int x, int y);
