#pragma once

// Inside the platform layer only: what a device context holds.

#include "gdi/BitmapData.h"
#include "gdi/DeviceContext.h"

#include <QRegion>

namespace platform
{

struct DcHandle::State
{
    std::uint64_t id = 0;
    Bitmap bitmap; // never null: a 1 x 1 mono bitmap until another is selected
    Pen pen;
    Brush brush;
    Font font;
    Palette palette;
    ColorRef bk = RGB(255, 255, 255);
    ColorRef text = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    Point origin;
    Point current;
    bool hasClip = false;
    QRegion clip; // in device coordinates

    Bitmap::Data& target() const { return *bitmap.data(); }
    QRect bounds() const { return QRect(0, 0, bitmap.width(), bitmap.height()); }
    // The device pixels of r that drawing reaches: inside the target and the clip.
    QRegion visible(const QRect& r) const
    {
        QRect b = r.intersected(bounds());
        if (b.isEmpty())
            return QRegion();
        if (!hasClip)
            return QRegion(b);
        return clip.intersected(b);
    }
};

std::unique_ptr<DcHandle::State> newDcState();

} // namespace platform
