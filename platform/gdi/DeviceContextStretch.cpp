/*
 * Copies a rectangle between contexts with scaling and mirroring. stretchBlt passes plain cases
 * straight to bitBlt; otherwise it makes the extents positive, clips the source to its bitmap,
 * shrinks the destination to match and has scaled build a temporary bitmap of the final size. That
 * bitmap then goes through bitBlt, which applies the raster operation. The source pixels are thus
 * read in full before the target is written.
 */
#include "gdi/DcState.h"

#include <algorithm>
#include <cstdlib>

namespace platform
{

namespace
{
// The source column (or row) range [lo, hi) that destination pixel i of n
// covers, for a source extent of m starting at s.
inline void sourceRange(int i, int n, int s, int m, int& lo, int& hi)
{
    lo = s + static_cast<int>(static_cast<long long>(i) * m / n);
    hi = s + static_cast<int>(static_cast<long long>(i + 1) * m / n);
    if (hi <= lo)
        hi = lo + 1;
}

// The nearest source pixel of destination pixel i: sampled at its centre.
inline int sourceSample(int i, int n, int s, int m)
{
    return s + static_cast<int>((2LL * i + 1) * m / (2LL * n));
}

// A bitmap of width x height (positive) holding the source rectangle
// (sx, sy, sw, sh, positive, inside the source) scaled, mirrored when flipX
// or flipY.
Bitmap scaled(const Bitmap::Data& src, int sx, int sy, int sw, int sh, int width, int height, bool flipX,
              bool flipY, int mode)
{
    Bitmap out = src.mono ? static_cast<Bitmap>(MonoBitmap(width, height)) : Bitmap(width, height);
    if (out.isNull())
        return out;
    Bitmap::Data& o = *out.data();
    // Shrinking combines the pixels a destination pixel covers: AND keeps
    // black, OR keeps white, HALFTONE averages. Otherwise the nearest pixel.
    const bool combineX = sw > width, combineY = sh > height;
    // One shrinking axis is enough to combine; the other then contributes a single sampled row or
    // column.
    const bool combine = (combineX || combineY) && mode != COLORONCOLOR;
    for (int j = 0; j < height; ++j)
    {
        // Mirroring changes only where a pixel is written; the source is still read in its own
        // order.
        const int dj = flipY ? height - 1 - j : j;
        for (int i = 0; i < width; ++i)
        {
            const int di = flipX ? width - 1 - i : i;
            if (!combine)
            {
                const int x = sourceSample(i, width, sx, sw), y = sourceSample(j, height, sy, sh);
                if (src.mono)
                    o.line(dj)[di] = src.image.constScanLine(y)[x];
                else
                    o.line32(dj)[di] =
                        reinterpret_cast<const std::uint32_t*>(src.image.constScanLine(y))[x];
                continue;
            }
            int x0, x1, y0, y1;
            if (combineX)
                sourceRange(i, width, sx, sw, x0, x1);
            else
            {
                x0 = sourceSample(i, width, sx, sw);
                x1 = x0 + 1;
            }
            if (combineY)
                sourceRange(j, height, sy, sh, y0, y1);
            else
            {
                y0 = sourceSample(j, height, sy, sh);
                y1 = y0 + 1;
            }
            // The ranges hold at least one pixel each, so count is never zero in the divisions
            // below.
            std::uint32_t andAll = 0xFFFFFFFFu, orAll = 0;
            std::uint64_t r = 0, g = 0, b = 0, count = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    std::uint32_t p;
                    if (src.mono)
                        p = src.image.constScanLine(y)[x] ? 0xFFFFFFFFu : 0xFF000000u;
                    else
                        p = reinterpret_cast<const std::uint32_t*>(src.image.constScanLine(y))[x];
                    andAll &= p;
                    orAll |= p;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++count;
                }
            std::uint32_t result;
            // Adding count / 2 rounds to nearest: one black and one white pixel give (255 + 1) / 2
            // = 128 in each channel.
            if (mode == HALFTONE)
                result = 0xFF000000u | static_cast<std::uint32_t>(((r + count / 2) / count) << 16) |
                         static_cast<std::uint32_t>(((g + count / 2) / count) << 8) |
                         static_cast<std::uint32_t>((b + count / 2) / count);
            else if (mode == WHITEONBLACK)
                result = orAll;
            else
                result = andAll;
            // On a mono source AND and OR yield pure black or white; only averaging gives greys,
            // which toMonoValue turns into a mono value.
            if (src.mono)
                o.line(dj)[di] = (result & 0xFFFFFF) == 0xFFFFFF ? 255
                                           : (result & 0xFFFFFF) == 0 ? 0
                                                                       : toMonoValue(fromPixel(result));
            else
                o.line32(dj)[di] = result;
        }
    }
    return out;
}
} // namespace

bool DeviceContext::stretchBlt(int x, int y, int width, int height, const DeviceContext* source, int sx, int sy,
                               int sw, int sh, std::uint32_t rop)
{
    // Extents that are equal but negative do not qualify and take the general path below.
    if (width == sw && height == sh && width > 0 && height > 0)
        return bitBlt(x, y, width, height, source, sx, sy, rop);
    const std::uint8_t table = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // Compares the table entries for source 0 with those for source 1; if they agree, the source
    // has no effect. PATCOPY has 0xF0: 0x3C ^ 0xF0 = 0xCC, and & 0x33 gives 0. SRCCOPY has 0xCC
    // and gives 0x33.
    const bool usesSource = ((table >> 2) ^ table) & 0x33;
    if (!usesSource)
        return bitBlt(std::min(x, x + width), std::min(y, y + height), std::abs(width), std::abs(height), nullptr, 0,
                      0, rop);
    if (!source || source->isNull())
        return false;
    // Zero extents draw nothing and count as success. They must not get further, as the extents
    // are divisors below.
    if (width == 0 || height == 0 || sw == 0 || sh == 0)
        return true;
    // Mirroring: a negative extent on one side only flips that axis.
    const bool flipX = (width < 0) != (sw < 0), flipY = (height < 0) != (sh < 0);
    // A negative extent runs left or up from the start: x = 10 with width -4 becomes dx = 6, dw =
    // 4.
    int dx = std::min(x, x + width), dy = std::min(y, y + height);
    int dw = std::abs(width), dh = std::abs(height);
    int srcX = std::min(sx, sx + sw), srcY = std::min(sy, sy + sh);
    int srcW = std::abs(sw), srcH = std::abs(sh);
    const DcHandle::State& ss = source->state();
    // The source's origin is added because scaled reads the bitmap directly. The destination stays
    // logical, as bitBlt expects.
    srcX += ss.origin.x;
    srcY += ss.origin.y;
    // The source is clipped to its bitmap, the destination shrunk in proportion.
    const QRect full(srcX, srcY, srcW, srcH);
    const QRect clipped = full.intersected(ss.bounds());
    if (clipped.isEmpty())
        return true;
    if (clipped != full)
    {
        auto scaleEdge = [](int v, int from, int extent, int to) {
            return static_cast<int>(static_cast<long long>(v - from) * to / extent);
        };
        // With source x from -2, width 10 and dw = 20, clipping leaves 0 to 8, so l = 2 * 20 / 10
        // = 4 and r = 20. Mirrored, the lost part lies on the other side: l = 0, r = 16.
        int l = scaleEdge(clipped.left(), srcX, srcW, dw), r = scaleEdge(clipped.left() + clipped.width(), srcX, srcW, dw);
        int t = scaleEdge(clipped.top(), srcY, srcH, dh), b = scaleEdge(clipped.top() + clipped.height(), srcY, srcH, dh);
        if (flipX)
        {
            const int nl = dw - r, nr = dw - l;
            l = nl;
            r = nr;
        }
        if (flipY)
        {
            const int nt = dh - b, nb = dh - t;
            t = nt;
            b = nb;
        }
        dx += l;
        dy += t;
        dw = r - l;
        dh = b - t;
        srcX = clipped.left();
        srcY = clipped.top();
        srcW = clipped.width();
        srcH = clipped.height();
        // The visible part can shrink to nothing, which is still success.
        if (dw <= 0 || dh <= 0)
            return true;
    }
    // The stretch mode is taken from this context, not from the source.
    Bitmap temp = scaled(ss.target(), srcX, srcY, srcW, srcH, dw, dh, flipX, flipY, m_state->stretchMode);
    if (temp.isNull())
        return false;
    DeviceContext tempDc = forBitmap(temp);
    // A colour source drawn into a mono target turns white where it equals the source's background
    // colour, so the temporary context needs that colour instead of its default white.
    tempDc.setBkColor(ss.bk);
    return bitBlt(dx, dy, dw, dh, &tempDc, 0, 0, rop);
}

} // namespace platform
