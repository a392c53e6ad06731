/*
 * Keeps a cursor's description apart from Qt and turns it into a QCursor only when one is needed.
 * Copies of a CursorShape share one Impl; ofKind and fromPicture fill it before handing it out and
 * nothing here writes to it afterwards, so sharing does not show. The override functions keep
 * their own stack beside Qt's, so depth and current cursor can be asked even when no GUI
 * application exists.
 */
#include "window/CursorShape.h"

#include "gdi/BitmapData.h"
#include "window/CursorQt.h"

#include <QGuiApplication>
#include <QPixmap>

#include <vector>

namespace platform
{

struct CursorShape::Impl
{
    Kind kind = None;
    Bitmap image;
    MonoBitmap mask;
    Point hotSpot;
};

CursorShape::CursorShape() : d(std::make_shared<Impl>()) {}
CursorShape::~CursorShape() = default;
CursorShape::CursorShape(const CursorShape& other) = default;
CursorShape& CursorShape::operator=(const CursorShape& other) = default;

CursorShape CursorShape::ofKind(Kind kind)
{
    CursorShape c;
    // Picture is turned into None because a picture cursor needs an image, which only fromPicture
    // supplies.
    c.d->kind = kind == Picture ? None : kind;
    return c;
}

CursorShape CursorShape::arrow() { return ofKind(Arrow); }
CursorShape CursorShape::cross() { return ofKind(Cross); }
CursorShape CursorShape::wait() { return ofKind(Wait); }

CursorShape CursorShape::fromPicture(const Bitmap& image, const MonoBitmap& mask, Point hotSpot)
{
    CursorShape c;
    // A null image gives the default cursor, of kind None, instead of a picture with nothing to
    // draw.
    if (image.isNull())
        return c;
    c.d->kind = Picture;
    c.d->image = image.clone();
    c.d->mask = mask;
    c.d->hotSpot = hotSpot;
    return c;
}

CursorShape::Kind CursorShape::kind() const { return d->kind; }
Point CursorShape::hotSpot() const { return d->hotSpot; }
Bitmap CursorShape::image() const { return d->image; }
MonoBitmap CursorShape::mask() const { return d->mask; }

QCursor toQCursor(const CursorShape& cursor)
{
    switch (cursor.kind())
    {
    case CursorShape::Cross:
        return QCursor(Qt::CrossCursor);
    case CursorShape::Wait:
        return QCursor(Qt::WaitCursor);
    case CursorShape::IBeam:
        return QCursor(Qt::IBeamCursor);
    case CursorShape::SizeAll:
        return QCursor(Qt::SizeAllCursor);
    case CursorShape::Hand:
        return QCursor(Qt::PointingHandCursor);
    case CursorShape::Picture:
    {
        const Bitmap image = cursor.image();
        const MonoBitmap mask = cursor.mask();
        // ARGB32 gives one 32-bit word per pixel, which the row pointer below relies on; writing 0
        // makes a pixel fully transparent. With a null mask the image keeps its own alpha.
        QImage argb = image.data()->image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
        {
            auto* row = reinterpret_cast<std::uint32_t*>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (!mask.isNull() && mask.isWhite(x, y))
                    row[x] = 0;
        }
        return QCursor(QPixmap::fromImage(argb), cursor.hotSpot().x, cursor.hotSpot().y);
    }
    // None has no blank form here: it shows as the arrow.
    case CursorShape::None:
    case CursorShape::Arrow:
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

namespace
{
std::vector<CursorShape>& overrideStack()
{
    static std::vector<CursorShape> stack;
    return stack;
}
bool guiAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

void pushOverrideCursor(const CursorShape& cursor)
{
    overrideStack().push_back(cursor);
    if (guiAvailable())
        QGuiApplication::setOverrideCursor(toQCursor(cursor));
}

void popOverrideCursor()
{
    // An unmatched pop is ignored and leaves Qt's stack alone too.
    if (overrideStack().empty())
        return;
    overrideStack().pop_back();
    if (guiAvailable())
        QGuiApplication::restoreOverrideCursor();
}

int overrideCursorDepth() { return static_cast<int>(overrideStack().size()); }

CursorShape currentOverrideCursor() { return overrideStack().empty() ? CursorShape() : overrideStack().back(); }

} // namespace platform
