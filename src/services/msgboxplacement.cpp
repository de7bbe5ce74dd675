#include "msgboxplacement.h"

std::optional<QPoint> PlaceMessageBox(const BoxRect &box, const std::optional<BoxRect> &owner,
                                      QSize screen, int x, int y)
{
    const auto where = PlaceBox(box, owner, screen.width(), screen.height(), x, y);
    if (!where)
        return std::nullopt;
    return QPoint(where->x, where->y);
}
