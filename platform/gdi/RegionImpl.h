/*
 * Defines the Impl that Region only declares, and converts between Rect, whose right and bottom
 * lie outside, and QRect.
 */
#pragma once

// Inside the platform layer only.

#include "gdi/Region.h"

#include <QRegion>

namespace platform
{

struct Region::Impl
{
    QRegion region;
};

inline QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
// QRect::right() is the last column inside, so the outer edge is left plus width: a QRect at (2,
// 3) of size 4 by 1 gives {2, 3, 6, 4}, while right() is 5. Any empty QRect becomes the zero Rect.
inline Rect fromQRect(const QRect& r)
{
    if (r.isEmpty())
        return {};
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace platform
