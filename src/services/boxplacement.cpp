/*
 * Works out a box's top-left corner, each axis on its own through edge(). Sums run in double and
 * long long, so extreme int coordinates cannot overflow before the final range check.
 */
#include "boxplacement.h"

#include <cmath>
#include <limits>

long long RoundHalfEven(double value)
{
    return static_cast<long long>(std::nearbyint(value)); // default rounding mode: to even
}

namespace {
bool fitsInt(long long v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

std::optional<int> edge(int requested, long long centre, long long half, int screenExtent)
{
    if (requested != -1)
        return requested;
    long long v = centre - half;
    if (v < 0)
        v = 0;
    // The far limit is applied last and wins: with extent 800 and half 500, v goes from 0 to -200,
    // so an oversized box sticks out at the left or top.
    const long long farLimit = static_cast<long long>(screenExtent) - 2 * half;
    if (farLimit < v)
        v = farLimit;
    if (!fitsInt(v))
        return std::nullopt;
    return static_cast<int>(v);
}
} // namespace

std::optional<BoxPoint> PlaceBox(const BoxRect &box, const std::optional<BoxRect> &owner,
                                 int screenWidth, int screenHeight, int x, int y)
{
    const double width = static_cast<double>(box.right) - box.left;
    const double height = static_cast<double>(box.bottom) - box.top;
    // A width of 301 gives 150.5, hence 150; edge() then reckons with 300.
    const long long halfW = RoundHalfEven(width / 2.0);
    const long long halfH = RoundHalfEven(height / 2.0);

    const BoxRect ref = owner.value_or(box);
    const long long cx = RoundHalfEven(ref.left + (static_cast<double>(ref.right) - ref.left) / 2.0);
    const long long cy = RoundHalfEven(ref.top + (static_cast<double>(ref.bottom) - ref.top) / 2.0);

    const auto left = edge(x, cx, halfW, screenWidth);
    const auto top = edge(y, cy, halfH, screenHeight);
    if (!left || !top)
        return std::nullopt;
    return BoxPoint{*left, *top};
}
