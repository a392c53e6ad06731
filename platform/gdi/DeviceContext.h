#pragma once

#include "gdi/Bitmap.h"
#include "gdi/Brush.h"
#include "gdi/Font.h"
#include "gdi/Palette.h"
#include "gdi/Pen.h"
#include "gdi/Region.h"
#include "gdi/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// Raster operations of the block transfers: the truth table of pattern (the
// brush), source and destination in bits 16-23, as the drawing calls name them.
enum RasterOp : std::uint32_t
{
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// How lines and outlines combine with the destination.
enum DrawMode
{
    R2_BLACK = 1,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_COPYPEN = 13,
    R2_WHITE = 16,
};

enum BackgroundMode
{
    TRANSPARENT = 1,
    OPAQUE = 2,
};

enum StretchMode
{
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

enum TextAlign : unsigned
{
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

enum DrawTextFormat : unsigned
{
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

struct TextMetrics
{
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

class DeviceContext;

// A device context's state with no target of its own: what a pool of memory
// device contexts keeps between uses. Empty after it was attached.
class DcHandle
{
public:
    DcHandle();
    ~DcHandle();
    DcHandle(DcHandle&& other) noexcept;
    DcHandle& operator=(DcHandle&& other) noexcept;
    bool isNull() const { return !m_state; }
    // A number naming the handle while it lives.
    std::uint64_t id() const;

    struct State;

private:
    friend class DeviceContext;
    explicit DcHandle(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// A target bitmap plus the drawing attributes: background and text colour,
// background mode, pen, brush, font, clip region, viewport origin, stretch
// mode. Coordinates are logical: device = logical + viewport origin.
//
// A memory device context starts with a 1 x 1 mono bitmap selected, a black
// one-pixel pen, a white brush, white background, black text, opaque
// background, no clip.
//
// Transfers between colour and mono bitmaps give the plain result: a mono
// source draws black and white whatever the destination's colours; a colour
// source drawn into a mono bitmap gives white where it equals the source's
// background colour and black elsewhere.
class DeviceContext
{
public:
    // A new memory device context.
    DeviceContext();
    explicit DeviceContext(DcHandle handle);
    ~DeviceContext();
    DeviceContext(DeviceContext&& other) noexcept;
    DeviceContext& operator=(DeviceContext&& other) noexcept;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // A memory device context with the bitmap selected.
    static DeviceContext forBitmap(const Bitmap& bitmap);

    // Takes the state out (this context is then empty) or puts one in.
    DcHandle detach();
    void attach(DcHandle handle);
    bool isNull() const { return !m_state; }
    std::uint64_t handleId() const;

    // Selection: each returns what was selected before.
    Bitmap selectBitmap(const Bitmap& bitmap);
    Bitmap selectedBitmap() const;
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    Font selectFont(const Font& font);
    Palette selectPalette(const Palette& palette, bool forceBackground = false);
    int realizePalette();
    const Pen& pen() const;
    const Brush& brush() const;
    const Font& font() const;

    // Attributes: each setter returns the previous value.
    ColorRef setBkColor(ColorRef color);
    ColorRef bkColor() const;
    ColorRef setTextColor(ColorRef color);
    ColorRef textColor() const;
    int setBkMode(int mode);
    int bkMode() const;
    unsigned setTextAlign(unsigned align);
    unsigned textAlign() const;
    int setStretchBltMode(int mode);
    int stretchBltMode() const;
    int setROP2(int mode);
    int rop2() const;
    Point setViewportOrg(Point origin);
    Point setViewportOrg(int x, int y) { return setViewportOrg(Point{x, y}); }
    Point offsetViewportOrg(int dx, int dy);
    Point viewportOrg() const;

    // Clipping. Regions and rectangles are in the current logical
    // coordinates; the clip stays on the same pixels when the origin moves.
    // null removes the clip. Each returns the kind of the clip region.
    int selectClipRegion(const Region* region);
    int intersectClipRect(const Rect& rect);
    int intersectClipRegion(const Region& region);
    int excludeClipRect(const Rect& rect);
    bool hasClip() const;
    // The clip region in logical coordinates (the whole target without a clip).
    Region clipRegion() const;
    Rect clipBox() const;

    // The selected bitmap's size.
    Size size() const;

    ColorRef getPixel(int x, int y) const;
    ColorRef setPixel(int x, int y, ColorRef color);

    // Block transfers; a null source is allowed for operations without a
    // source. The source rectangle is clipped to the source bitmap, the
    // destination to the target and the clip.
    bool bitBlt(int x, int y, int width, int height, const DeviceContext* source, int sx, int sy,
                std::uint32_t rop);
    bool stretchBlt(int x, int y, int width, int height, const DeviceContext* source, int sx, int sy, int sw,
                    int sh, std::uint32_t rop);
    bool patBlt(int x, int y, int width, int height, std::uint32_t rop);
    // Draws a bitmap through a mask in one pass: the destination stays where
    // the mask is white; elsewhere the result is the destination AND the
    // mask, then OR the image, as the two transfers SRCAND and SRCPAINT give.
    bool maskedBlt(int x, int y, int width, int height, const Bitmap& image, const MonoBitmap& mask, int sx,
                   int sy);

    void fillRect(const Rect& rect, const Brush& brush);
    void fillSolidRect(const Rect& rect, ColorRef color);
    void invertRect(const Rect& rect);
    // A dotted rectangle drawn by XOR: drawing it twice removes it.
    void drawFocusRect(const Rect& rect);
    void frameRect(const Rect& rect, const Brush& brush);

    // Lines and shapes with the pen and brush. A line leaves out its last
    // pixel; rectangles and ellipses fill left..right-1, top..bottom-1.
    Point moveTo(int x, int y);
    Point moveTo(Point p) { return moveTo(p.x, p.y); }
    bool lineTo(int x, int y);
    bool lineTo(Point p) { return lineTo(p.x, p.y); }
    Point currentPosition() const;
    bool polyline(const Point* points, int count);
    bool polyline(const std::vector<Point>& points) { return polyline(points.data(), static_cast<int>(points.size())); }
    bool polygon(const Point* points, int count);
    bool polygon(const std::vector<Point>& points) { return polygon(points.data(), static_cast<int>(points.size())); }
    int setPolyFillMode(int mode);
    bool rectangle(const Rect& rect);
    bool rectangle(int l, int t, int r, int b) { return rectangle(Rect{l, t, r, b}); }
    bool ellipse(const Rect& rect);
    bool ellipse(int l, int t, int r, int b) { return ellipse(Rect{l, t, r, b}); }
    // The same, adding to drawn rows of pixels (logical coordinates, one
    // pixel high) that together hold every pixel the ellipse drew, before
    // clipping: for a hollow brush only its outline.
    bool ellipse(const Rect& rect, std::vector<Rect>& drawn);
    bool fillRegion(const Region& region, const Brush& brush);

    // Text with the selected font, the text colour and the background mode.
    bool textOut(int x, int y, const std::string& text);
    Size getTextExtent(const std::string& text) const;
    TextMetrics getTextMetrics() const;
    // Returns the height of the text drawn; DT_CALCRECT sets the rectangle's
    // size instead of drawing.
    int drawText(const std::string& text, Rect& rect, unsigned format);

    // Moves the pixels of a rectangle (logical, clipped to the target) by
    // dx, dy within the target, as a scroll does; source and destination may
    // overlap. Exposed pixels keep their old values.
    void scrollPixels(int dx, int dy, const Rect& area);

    DcHandle::State& state() { return *m_state; }
    const DcHandle::State& state() const { return *m_state; }

private:
    std::unique_ptr<DcHandle::State> m_state;
};

} // namespace platform
