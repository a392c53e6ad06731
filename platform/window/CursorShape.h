#pragma once

#include "gdi/Bitmap.h"
#include "gdi/Types.h"

#include <memory>

namespace platform
{

// A mouse cursor: one of the standard shapes, or a picture with a mask
// (white mask pixels transparent) and a hot spot.
class CursorShape
{
public:
    enum Kind
    {
        None,
        Arrow,
        Cross,
        Wait,
        IBeam,
        SizeAll,
        Hand,
        Picture,
    };

    CursorShape();
    ~CursorShape();
    CursorShape(const CursorShape& other);
    CursorShape& operator=(const CursorShape& other);

    static CursorShape arrow();
    static CursorShape cross();
    static CursorShape wait();
    static CursorShape ofKind(Kind kind);
    static CursorShape fromPicture(const Bitmap& image, const MonoBitmap& mask, Point hotSpot);

    Kind kind() const;
    bool isNull() const { return kind() == None; }
    Point hotSpot() const;
    Bitmap image() const;
    MonoBitmap mask() const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

// The application-wide cursor shown over every window, a stack: the wait
// cursor of a long action.
void pushOverrideCursor(const CursorShape& cursor);
void popOverrideCursor();
int overrideCursorDepth();
CursorShape currentOverrideCursor();

} // namespace platform
