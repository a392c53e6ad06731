/*
 * Draws on a bitmap's pixels in software and keeps the settings that drawing uses. The blits shift
 * the caller's coordinates by the viewport origin into device coordinates, cut them to the bitmap
 * and the clip, and handle each visible rectangle in turn. Fills, frames and inversions go through
 * bitBlt to blitRect, which applies the raster operation; maskedBlt normally runs its own loop
 * over runs cached in the mask, and scrollPixels moves rows directly. The settings live in one
 * State, which detach and attach hand from owner to owner, so a drawing call uses whatever was
 * selected last.
 */
#include "gdi/DcState.h"
#include "gdi/RegionImpl.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace platform
{

namespace
{
std::uint64_t nextDcId()
{
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

QRect deviceRect(const DcHandle::State& s, int x, int y, int w, int h)
{
    return QRect(x + s.origin.x, y + s.origin.y, w, h);
}

// The truth-table byte of a raster operation, indexed by pattern * 4 +
// source * 2 + destination.
inline std::uint8_t ropTable(std::uint32_t rop) { return static_cast<std::uint8_t>((rop >> 16) & 0xFF); }
// The source matters when two table entries that differ only in the source bit (indexes i and i +
// 2) differ. For 0xCC the masked result is 0x33, so it does; for 0x55 it is 0, so it doesn't.
inline bool ropUsesSource(std::uint8_t t) { return ((t >> 2) ^ t) & 0x33; }
// The same test for the pattern bit, comparing entries i and i + 4: 0xF0 gives 0x0F and needs the
// brush, 0xCC gives 0 and doesn't.
inline bool ropUsesPattern(std::uint8_t t) { return ((t >> 4) ^ t) & 0x0F; }

template <class T>
inline T applyRop(std::uint8_t table, T p, T s, T d)
{
    // These cases are shortcuts that give the same result as the general loop below for common
    // operations.
    switch (table)
    {
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0xF0:
        return p;
    case 0x55:
        return static_cast<T>(~d);
    case 0x33:
        return static_cast<T>(~s);
    case 0x00:
        return 0;
    case 0xFF:
        return static_cast<T>(~T(0));
    case 0x5A:
        return p ^ d;
    default:
        break;
    }
    // Works on all bits of T at once: each set table bit adds the positions where pattern, source
    // and destination match its index. Table 0x22 has bits 1 and 5 set, which give ~p & ~s & d and
    // p & ~s & d, together ~s & d.
    T r = 0;
    for (int i = 0; i < 8; ++i)
    {
        if (!((table >> i) & 1))
            continue;
        const T pp = (i & 4) ? p : static_cast<T>(~p);
        const T ss = (i & 2) ? s : static_cast<T>(~s);
        const T dd = (i & 1) ? d : static_cast<T>(~d);
        r = static_cast<T>(r | (pp & ss & dd));
    }
    return r;
}

// One row of the source converted to the destination's format.
void convertRow(const Bitmap::Data& src, int sx, int sy, int n, bool destMono, ColorRef srcBk,
                std::vector<std::uint32_t>& row32, std::vector<std::uint8_t>& row8)
{
    if (destMono)
    {
        row8.resize(static_cast<std::size_t>(n));
        if (src.mono)
        {
            std::memcpy(row8.data(), src.image.constScanLine(sy) + sx, static_cast<std::size_t>(n));
            return;
        }
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.image.constScanLine(sy)) + sx;
        // Colour to mono: pixels of the source context's background colour become white and the
        // others black. The top byte is left out of the comparison.
        const std::uint32_t key = toPixel(srcBk) & 0x00FFFFFFu;
        for (int i = 0; i < n; ++i)
            row8[static_cast<std::size_t>(i)] = (s[i] & 0x00FFFFFFu) == key ? 255 : 0;
        return;
    }
    row32.resize(static_cast<std::size_t>(n));
    if (src.mono)
    {
        const std::uint8_t* s = src.image.constScanLine(sy) + sx;
        // Mono to colour gives plain black or white; the text and background colours of the
        // contexts play no part.
        for (int i = 0; i < n; ++i)
            row32[static_cast<std::size_t>(i)] = s[i] ? 0xFFFFFFFFu : 0xFF000000u;
        return;
    }
    std::memcpy(row32.data(), reinterpret_cast<const std::uint32_t*>(src.image.constScanLine(sy)) + sx,
                static_cast<std::size_t>(n) * 4);
}

// Applies the operation over r (device, already clipped) of the target, the
// source pixel of target (x, y) being source (x + ox, y + oy).
void blitRect(DcHandle::State& dst, const QRect& r, const Bitmap::Data* src, int ox, int oy, ColorRef srcBk,
              std::uint8_t table)
{
    // Nothing is checked from here on: r must lie inside the target, and r moved by (ox, oy)
    // inside the source. bitBlt sees to both before calling.
    Bitmap::Data& t = dst.target();
    const int n = r.width();
    // Kept outside the row loops so that the buffers are allocated once and reused; only the one
    // that fits the target's format gets filled.
    std::vector<std::uint32_t> row32;
    std::vector<std::uint8_t> row8;
    if (t.mono)
    {
        const std::uint8_t p = dst.brush.isNull() ? 0 : toMonoValue(dst.brush.color);
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            std::uint8_t* d = t.line(y) + r.left();
            if (src)
                convertRow(*src, r.left() + ox, y + oy, n, true, srcBk, row32, row8);
            for (int i = 0; i < n; ++i)
            {
                const std::uint8_t s = src ? row8[static_cast<std::size_t>(i)] : 0;
                // Writes 0 or 255 and nothing between, the two values a mono bitmap may hold.
                d[i] = applyRop<std::uint8_t>(table, p, s, d[i]) ? 255 : 0;
            }
        }
        return;
    }
    const std::uint32_t p = dst.brush.isNull() ? 0xFF000000u : toPixel(dst.brush.color);
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        auto* d = t.line32(y) + r.left();
        if (!src)
        {
            // The top byte has to stay 0xFF in a colour bitmap, but an operation such as inversion
            // clears it, so it is set again after each one.
            for (int i = 0; i < n; ++i)
                d[i] = applyRop<std::uint32_t>(table, p, 0, d[i]) | 0xFF000000u;
            continue;
        }
        // A plain copy between colour bitmaps needs no conversion and skips the row buffer. memcpy
        // requires that the two don't overlap, which holds because bitBlt clones a source that is
        // also the target.
        if (!src->mono && table == 0xCC)
        {
            std::memcpy(d, reinterpret_cast<const std::uint32_t*>(src->image.constScanLine(y + oy)) + r.left() + ox,
                        static_cast<std::size_t>(n) * 4);
            continue;
        }
        convertRow(*src, r.left() + ox, y + oy, n, false, srcBk, row32, row8);
        const std::uint32_t* s = row32.data();
        switch (table)
        {
        // Only a mono source gets here, as a colour one was copied above.
        case 0xCC:
            std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
            break;
        // AND and OR need no repair of the top byte: it is 0xFF in both operands and stays so.
        case 0x88:
            for (int i = 0; i < n; ++i)
                d[i] &= s[i];
            break;
        case 0xEE:
            for (int i = 0; i < n; ++i)
                d[i] |= s[i];
            break;
        default:
            for (int i = 0; i < n; ++i)
                d[i] = applyRop<std::uint32_t>(table, p, s[i], d[i]) | 0xFF000000u;
            break;
        }
    }
}
// The runs of each row of a mask drawn with an image: where the result of
// mask AND then image OR is the image (the mask black), the destination
// (the mask white and the image black there), or needs both.
} // namespace

// Describes one image and mask pair at one state of their pixels. It stands outside the unnamed
// namespace because Bitmap::Data points to this type by its name in platform.
struct MaskRuns
{
    enum Kind : std::uint8_t
    {
        Copy,
        Keep,
        Mix,
    };
    struct Run
    {
        // A run covers the columns from x0 up to but not including x1.
        std::int32_t x0;
        std::int32_t x1;
        Kind kind;
    };
    std::uint64_t imageId = 0;
    std::uint64_t imageGeneration = 0;
    std::uint64_t maskGeneration = 0;
    // The runs of row y are those from rowStart[y] up to but not including rowStart[y + 1],
    // ordered by x.
    std::vector<std::uint32_t> rowStart; // rows + 1 entries into runs
    std::vector<Run> runs;
};

namespace
{
// The result is stored in the mask, which has room for one image: drawing the same mask with
// another image replaces it. The returned reference therefore holds only until the mask's runs are
// rebuilt.
const MaskRuns& maskRunsFor(const Bitmap::Data& image, const Bitmap::Data& mask)
{
    const MaskRuns* cached = mask.runs.get();
    // The image is known by id and write count, so a different image or a changed pixel on either
    // side forces a rebuild. The mask needs no id, as the runs are stored in its own data.
    if (cached && cached->imageId == image.id && cached->imageGeneration == image.generation &&
        cached->maskGeneration == mask.generation)
        return *cached;
    auto built = std::make_shared<MaskRuns>();
    built->imageId = image.id;
    built->imageGeneration = image.generation;
    built->maskGeneration = mask.generation;
    // Only the area common to both is described, the same area maskedBlt cuts its drawing to, so
    // no row outside rowStart is looked up.
    const int w = std::min(image.image.width(), mask.image.width());
    const int h = std::min(image.image.height(), mask.image.height());
    built->rowStart.reserve(static_cast<std::size_t>(h) + 1);
    for (int y = 0; y < h; ++y)
    {
        built->rowStart.push_back(static_cast<std::uint32_t>(built->runs.size()));
        const auto* s = reinterpret_cast<const std::uint32_t*>(image.image.constScanLine(y));
        const std::uint8_t* m = mask.image.constScanLine(y);
        for (int x = 0; x < w; ++x)
        {
            // With mask values 0, 0, 255, 255 over pixels whose last two are black and red, the
            // row becomes Copy 0 to 2, Keep 2 to 3 and Mix 3 to 4.
            const MaskRuns::Kind kind =
                m[x] == 0 ? MaskRuns::Copy : ((s[x] & 0x00FFFFFFu) == 0 ? MaskRuns::Keep : MaskRuns::Mix);
            if (!built->runs.empty() && built->runs.back().kind == kind && built->runs.back().x1 == x &&
                built->rowStart.back() < built->runs.size())
                ++built->runs.back().x1;
            else
                built->runs.push_back({x, x + 1, kind});
        }
    }
    // The closing entry gives the last row its end, so that looking up row + 1 works for it too.
    built->rowStart.push_back(static_cast<std::uint32_t>(built->runs.size()));
    mask.runs = built;
    return *built;
}
} // namespace

std::unique_ptr<DcHandle::State> newDcState()
{
    auto s = std::make_unique<DcHandle::State>();
    s->id = nextDcId();
    // Gives drawing a target from the start, since State::target dereferences the bitmap without a
    // check.
    s->bitmap = MonoBitmap(1, 1);
    return s;
}

DcHandle::DcHandle() = default;
DcHandle::~DcHandle() = default;
DcHandle::DcHandle(DcHandle&& other) noexcept = default;
DcHandle& DcHandle::operator=(DcHandle&& other) noexcept = default;
DcHandle::DcHandle(std::unique_ptr<State> state) : m_state(std::move(state)) {}
std::uint64_t DcHandle::id() const { return m_state ? m_state->id : 0; }

DeviceContext::DeviceContext() : m_state(newDcState()) {}
DeviceContext::DeviceContext(DcHandle handle) : m_state(std::move(handle.m_state))
{
    if (!m_state)
        m_state = newDcState();
}
DeviceContext::~DeviceContext() = default;
DeviceContext::DeviceContext(DeviceContext&& other) noexcept = default;
DeviceContext& DeviceContext::operator=(DeviceContext&& other) noexcept = default;

DeviceContext DeviceContext::forBitmap(const Bitmap& bitmap)
{
    // Shares the bitmap's pixels, so drawing changes the caller's bitmap. A null bitmap isn't
    // selected, and the context keeps its 1 x 1 mono one.
    DeviceContext dc;
    dc.selectBitmap(bitmap);
    return dc;
}

// Leaves this context without a state. Methods such as selectBitmap dereference the state
// unchecked, so attach or assign a new one before further use.
DcHandle DeviceContext::detach() { return DcHandle(std::move(m_state)); }

void DeviceContext::attach(DcHandle handle)
{
    m_state = std::move(handle.m_state);
    if (!m_state)
        m_state = newDcState();
}

std::uint64_t DeviceContext::handleId() const { return m_state ? m_state->id : 0; }

Bitmap DeviceContext::selectBitmap(const Bitmap& bitmap)
{
    // A null bitmap is refused and the current one stays selected, which keeps the rule that
    // State::bitmap is never null.
    if (bitmap.isNull())
        return Bitmap();
    Bitmap previous = m_state->bitmap;
    m_state->bitmap = bitmap;
    return previous;
}

Bitmap DeviceContext::selectedBitmap() const { return m_state->bitmap; }

Pen DeviceContext::selectPen(const Pen& pen) { return std::exchange(m_state->pen, pen); }
Brush DeviceContext::selectBrush(const Brush& brush) { return std::exchange(m_state->brush, brush); }
Font DeviceContext::selectFont(const Font& font) { return std::exchange(m_state->font, font); }
Palette DeviceContext::selectPalette(const Palette& palette, bool) { return std::exchange(m_state->palette, palette); }
int DeviceContext::realizePalette() { return 0; }
const Pen& DeviceContext::pen() const { return m_state->pen; }
const Brush& DeviceContext::brush() const { return m_state->brush; }
const Font& DeviceContext::font() const { return m_state->font; }

// The top byte is dropped, so 0xFFFFFFFF is stored as white. When this context is the source of a
// blit into a mono bitmap, this is the colour that turns white.
ColorRef DeviceContext::setBkColor(ColorRef color) { return std::exchange(m_state->bk, color & 0xFFFFFFu); }
ColorRef DeviceContext::bkColor() const { return m_state->bk; }
ColorRef DeviceContext::setTextColor(ColorRef color) { return std::exchange(m_state->text, color & 0xFFFFFFu); }
ColorRef DeviceContext::textColor() const { return m_state->text; }
int DeviceContext::setBkMode(int mode) { return std::exchange(m_state->bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE); }
int DeviceContext::bkMode() const { return m_state->bkMode; }
unsigned DeviceContext::setTextAlign(unsigned align) { return std::exchange(m_state->textAlign, align); }
unsigned DeviceContext::textAlign() const { return m_state->textAlign; }
int DeviceContext::setStretchBltMode(int mode)
{
    // A mode out of range changes nothing and returns 0; otherwise the previous mode is returned.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(m_state->stretchMode, mode);
}
int DeviceContext::stretchBltMode() const { return m_state->stretchMode; }
int DeviceContext::setROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(m_state->rop2, mode);
}
int DeviceContext::rop2() const { return m_state->rop2; }
// Moves later drawing only. A clip already set stays where it is, because it is kept in device
// coordinates.
Point DeviceContext::setViewportOrg(Point origin) { return std::exchange(m_state->origin, origin); }
Point DeviceContext::offsetViewportOrg(int dx, int dy)
{
    Point previous = m_state->origin;
    m_state->origin = {previous.x + dx, previous.y + dy};
    return previous;
}
Point DeviceContext::viewportOrg() const { return m_state->origin; }

namespace
{
int regionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

int DeviceContext::selectClipRegion(const Region* region)
{
    // No region means no clip, unlike an empty region, which hides everything.
    if (!region)
    {
        m_state->hasClip = false;
        m_state->clip = QRegion();
        return SIMPLEREGION;
    }
    m_state->hasClip = true;
    // The origin is applied once, at this moment: with the origin at (10, 5), a region from (0, 0)
    // to (20, 20) is stored as (10, 5) to (30, 25), and moving the origin later doesn't shift it.
    m_state->clip = region->impl().region.translated(m_state->origin.x, m_state->origin.y);
    return regionKind(m_state->clip);
}

int DeviceContext::intersectClipRegion(const Region& region)
{
    const QRegion r = region.impl().region.translated(m_state->origin.x, m_state->origin.y);
    // Without a clip the whole bitmap counts as the current one. The result is then fixed to that
    // bitmap's size, even if a larger bitmap is selected afterwards.
    m_state->clip = m_state->hasClip ? m_state->clip.intersected(r) : r.intersected(m_state->bounds());
    m_state->hasClip = true;
    return regionKind(m_state->clip);
}

int DeviceContext::intersectClipRect(const Rect& rect) { return intersectClipRegion(Region::fromRect(rect)); }

int DeviceContext::excludeClipRect(const Rect& rect)
{
    const QRegion r = QRegion(toQRect(rect)).translated(m_state->origin.x, m_state->origin.y);
    m_state->clip = (m_state->hasClip ? m_state->clip : QRegion(m_state->bounds())).subtracted(r);
    m_state->hasClip = true;
    return regionKind(m_state->clip);
}

bool DeviceContext::hasClip() const { return m_state->hasClip; }

Region DeviceContext::clipRegion() const
{
    Region r;
    // Translated back by the origin, so callers get the clip, or the whole bitmap when there is
    // none, in their own coordinates.
    r.impl().region = (m_state->hasClip ? m_state->clip : QRegion(m_state->bounds()))
                          .translated(-m_state->origin.x, -m_state->origin.y);
    return r;
}

Rect DeviceContext::clipBox() const { return clipRegion().boundingRect(); }

Size DeviceContext::size() const { return m_state->bitmap.size(); }

ColorRef DeviceContext::getPixel(int x, int y) const
{
    // Reading ignores the clip; a point outside the bitmap gives CLR_INVALID.
    return m_state->bitmap.pixel(x + m_state->origin.x, y + m_state->origin.y);
}

ColorRef DeviceContext::setPixel(int x, int y, ColorRef color)
{
    const int dx = x + m_state->origin.x, dy = y + m_state->origin.y;
    if (m_state->visible(QRect(dx, dy, 1, 1)).isEmpty())
        return CLR_INVALID;
    m_state->bitmap.setPixel(dx, dy, color);
    // Reads the pixel back because the stored colour may differ from the one asked for: a mono
    // bitmap keeps only black or white.
    return m_state->bitmap.pixel(dx, dy);
}

bool DeviceContext::bitBlt(int x, int y, int width, int height, const DeviceContext* source, int sx, int sy,
                           std::uint32_t rop)
{
    if (width <= 0 || height <= 0)
        return true;
    const std::uint8_t table = ropTable(rop);
    QRect dest = deviceRect(*m_state, x, y, width, height);
    if (!ropUsesSource(table))
    {
        // A hollow brush paints nothing, so an operation that needs the pattern leaves the target
        // alone and still succeeds.
        if (ropUsesPattern(table) && m_state->brush.isNull())
            return true;
        for (const QRect& r : m_state->visible(dest))
            blitRect(*m_state, r, nullptr, 0, 0, 0, table);
        return true;
    }
    if (!source || source->isNull())
        return false;
    const DcHandle::State& ss = *source->m_state;
    const int srcX = sx + ss.origin.x, srcY = sy + ss.origin.y;
    // The offset from a target pixel to its source pixel. With both origins at 0, x = 10 and sx =
    // 3, ox is -7; a source 5 wide then covers target columns 7 to 11, so a blit 8 wide draws only
    // columns 10 and 11.
    const int ox = srcX - dest.left(), oy = srcY - dest.top();
    // Only pixels with a source inside the source bitmap are drawn.
    dest = dest.intersected(ss.bounds().translated(-ox, -oy));
    if (dest.isEmpty())
        return true;
    const Bitmap::Data* src = ss.bitmap.data().get();
    // Declared outside the branch so that the clone lives as long as src points into it.
    Bitmap copy;
    // Compares the pixel data, not the contexts, so two contexts whose handles share one bitmap
    // are caught as well.
    if (src == m_state->bitmap.data().get())
    {
        // Drawing a bitmap onto itself: read from a copy of the source.
        copy = ss.bitmap.clone();
        src = copy.data().get();
    }
    for (const QRect& r : m_state->visible(dest))
        blitRect(*m_state, r, src, ox, oy, ss.bk, table);
    return true;
}

bool DeviceContext::patBlt(int x, int y, int width, int height, std::uint32_t rop)
{
    const std::uint8_t table = ropTable(rop);
    // Operations that read a source are refused here. Those that need neither source nor brush,
    // such as DSTINVERT, pass.
    if (ropUsesSource(table))
        return false;
    return bitBlt(x, y, width, height, nullptr, 0, 0, rop);
}

bool DeviceContext::maskedBlt(int x, int y, int width, int height, const Bitmap& image, const MonoBitmap& mask,
                              int sx, int sy)
{
    if (width <= 0 || height <= 0)
        return true;
    if (image.isNull() || mask.isNull() || image.isMono() || !mask.isMono())
        return false;
    // The runs describe colour pixels copied between separate bitmaps. For a mono target, or an
    // image that is the target itself, the two blits are done one after the other, and bitBlt does
    // the conversion or the cloning.
    if (m_state->target().mono || image.data() == m_state->bitmap.data())
    {
        DeviceContext maskDc = forBitmap(mask), imageDc = forBitmap(image);
        return bitBlt(x, y, width, height, &maskDc, sx, sy, SRCAND) &&
               bitBlt(x, y, width, height, &imageDc, sx, sy, SRCPAINT);
    }
    QRect dest = deviceRect(*m_state, x, y, width, height);
    const int ox = sx - dest.left(), oy = sy - dest.top();
    const QRect sourceBounds =
        QRect(0, 0, image.width(), image.height()).intersected(QRect(0, 0, mask.width(), mask.height()));
    dest = dest.intersected(sourceBounds.translated(-ox, -oy));
    if (dest.isEmpty())
        return true;
    const Bitmap::Data& im = *image.data();
    const Bitmap::Data& mk = *mask.data();
    // The reference stays valid through the loop: the target is neither the image nor the mask, so
    // the writes below don't make the runs stale.
    const MaskRuns& runs = maskRunsFor(im, mk);
    Bitmap::Data& t = m_state->target();
    for (const QRect& r : m_state->visible(dest))
    {
        // The visible columns in source coordinates, from sxa up to but not including sxb, to
        // compare directly with the runs.
        const int sxa = r.left() + ox, sxb = sxa + r.width();
        for (int yy = r.top(); yy <= r.bottom(); ++yy)
        {
            const int row = yy + oy;
            std::uint32_t* d = t.line32(yy) - ox; // indexed by source x
            const auto* s = reinterpret_cast<const std::uint32_t*>(im.image.constScanLine(row));
            const std::uint8_t* m = mk.image.constScanLine(row);
            for (std::uint32_t k = runs.rowStart[static_cast<std::size_t>(row)];
                 k < runs.rowStart[static_cast<std::size_t>(row) + 1]; ++k)
            {
                const MaskRuns::Run& run = runs.runs[k];
                if (run.x1 <= sxa)
                    continue;
                // Runs are ordered by x, so no later one in this row can be visible.
                if (run.x0 >= sxb)
                    break;
                const int a = std::max<int>(run.x0, sxa), b = std::min<int>(run.x1, sxb);
                switch (run.kind)
                {
                case MaskRuns::Copy:
                    // Where the mask is black the AND leaves only the top byte, and the OR then
                    // yields the image pixel itself.
                    std::memcpy(d + a, s + a, static_cast<std::size_t>(b - a) * 4);
                    break;
                case MaskRuns::Keep:
                    break;
                default:
                    for (int i = a; i < b; ++i)
                    {
                        // 255 >> 7 is 1, and 0 - 1 wraps to 0xFFFFFFFF, which keeps the whole
                        // target pixel; a mask value of 0 would clear its colour. Target
                        // 0xFF00FF00 with image 0xFFFF0000 gives 0xFFFFFF00.
                        const std::uint32_t m32 = 0u - static_cast<std::uint32_t>(m[i] >> 7);
                        d[i] = (d[i] & (m32 | 0xFF000000u)) | s[i];
                    }
                    break;
                }
            }
        }
    }
    return true;
}

void DeviceContext::fillRect(const Rect& rect, const Brush& brush)
{
    if (brush.isNull())
        return;
    // bitBlt takes its pattern from the selected brush, so the given one is selected for the call
    // and the caller's put back afterwards.
    const Brush previous = selectBrush(brush);
    bitBlt(rect.left, rect.top, rect.width(), rect.height(), nullptr, 0, 0, PATCOPY);
    selectBrush(previous);
}

void DeviceContext::fillSolidRect(const Rect& rect, ColorRef color) { fillRect(rect, Brush(color)); }

void DeviceContext::invertRect(const Rect& rect)
{
    // Uses neither source nor brush, so it works whatever brush is selected, a hollow one
    // included.
    bitBlt(rect.left, rect.top, rect.width(), rect.height(), nullptr, 0, 0, DSTINVERT);
}

void DeviceContext::frameRect(const Rect& rect, const Brush& brush)
{
    if (rect.isEmpty())
        return;
    // The frame is one pixel thick and lies inside the rectangle: for (0, 0, 10, 5) it fills rows
    // 0 and 4 and columns 0 and 9. The corners are filled twice, which changes nothing with a
    // solid colour.
    fillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
    fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, brush);
    fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, brush);
}

void DeviceContext::scrollPixels(int dx, int dy, const Rect& area)
{
    Bitmap::Data& t = m_state->target();
    // Cut to the bitmap but not to the clip, so pixels outside the clip move too.
    const QRect a = QRect(area.left + m_state->origin.x, area.top + m_state->origin.y, area.width(), area.height())
                        .intersected(m_state->bounds());
    if (a.isEmpty() || (dx == 0 && dy == 0))
        return;
    // Both ends of the move stay inside the area: columns 0 to 9 moved by 3 fill 3 to 9 from 0 to
    // 6. The uncovered columns 0 to 2 keep their old pixels for the caller to repaint.
    const QRect dest = a.translated(dx, dy).intersected(a);
    if (dest.isEmpty())
        return;
    const int bpp = t.mono ? 1 : 4;
    const std::size_t bytes = static_cast<std::size_t>(dest.width()) * static_cast<std::size_t>(bpp);
    auto copyRow = [&](int y) {
        // The writable row is fetched first because QImage may detach its buffer on that call; a
        // source pointer taken earlier could then point to the old one.
        std::uint8_t* d = t.line(y) + dest.left() * bpp;
        const std::uint8_t* s = t.image.constScanLine(y - dy) + (dest.left() - dx) * bpp;
        // In a purely sideways move source and target overlap within one row, which memmove allows
        // and memcpy doesn't.
        std::memmove(d, s, bytes);
    };
    // Each row must be read before it is overwritten. Moving down by 1, row 5 takes row 4 before
    // row 4 takes row 3, so the bottom goes first; moving up needs the opposite order.
    if (dy > 0)
        for (int y = dest.bottom(); y >= dest.top(); --y)
            copyRow(y);
    else
        for (int y = dest.top(); y <= dest.bottom(); ++y)
            copyRow(y);
}

} // namespace platform
