/*
 * Turns a drawn image into the pixels of a file in three steps: finish makes each pixel opaque or
 * transparent, halve shrinks that result cell by cell, and store packs either picture as palette
 * indices or RGB bytes. With a mask, transparency is one exact colour, so opaque colours go
 * through avoid to keep them distinct from it. halve and store read scan lines as 32-bit QRgb and
 * compare exact values, so they rely on the RGB32 format that finish produces. For 8 bits, store
 * counts the colours in a hash table, reduces them by median cut if they are too many, then reuses
 * the table to map colours to indices.
 */
#include "Picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace artgen
{

// x and y must lie inside the picture, as nothing is checked here. At a width of 10, (3, 2) is
// pixel 23: one index byte at 8 bits, otherwise bytes 69 to 71.
QRgb StoredImage::rgbAt(int x, int y) const
{
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    if (bitsPerPixel == 8)
        return palette[pixels[i]];
    return qRgb(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
}

// Plain gets kKey too, so callers must test for Mask::Plain before they use the result as
// transparent.
QRgb transparentColour(Mask mask)
{
    return mask == Mask::White ? kWhite : kKey;
}

namespace
{

// An opaque colour that happens to equal the transparent colour is moved just off it.
QRgb avoid(QRgb c, Mask mask)
{
    if (mask == Mask::Key && (c | 0xff000000u) == kKey)
        return qRgb(250, 0, 250);
    if (mask == Mask::White && (c | 0xff000000u) == kWhite)
        return qRgb(250, 250, 250);
    return c | 0xff000000u;
}

} // namespace

QImage finish(const QImage& drawn, Mask mask)
{
    const QImage src = drawn.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    const QRgb t = transparentColour(mask);
    for (int y = 0; y < src.height(); ++y)
    {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
        {
            const QRgb c = s[x];
            const int a = qAlpha(c);
            // A red of 200 at alpha 127 becomes 200 * 127 / 255 = 99 on a plain picture. On a
            // masked one the pixel turns transparent, since 128 is the lowest alpha that counts as
            // opaque there.
            if (mask == Mask::Plain)
            {
                // Lay partial transparency on black.
                d[x] = qRgb(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255);
            }
            else if (a >= 128)
            {
                d[x] = avoid(c, mask);
            }
            else
            {
                d[x] = t;
            }
        }
    }
    // Comes after the loop so that it replaces whatever was drawn in the corner.
    if (mask == Mask::Key && out.width() > 0 && out.height() > 0)
        out.setPixel(0, 0, kKey);
    return out;
}

namespace
{

// Halves the w x h block at (sx, sy) of src into dst at (dx, dy).
void halveBlock(const QImage& src, QImage& dst, int sx, int sy, int w, int h, int dx, int dy, Mask mask)
{
    const QRgb t = transparentColour(mask);
    // Blocks start at the cell's own corner and w / 2 rounds down, so no block reaches into the
    // next cell; the last column or row of an odd size is dropped.
    for (int j = 0; j < h / 2; ++j)
    {
        const int y0 = sy + 2 * j;
        if (y0 + 1 >= src.height() || dy + j >= dst.height())
            break;
        const QRgb* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
        const QRgb* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(y0 + 1));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(dy + j));
        for (int i = 0; i < w / 2; ++i)
        {
            const int x0 = sx + 2 * i;
            if (x0 + 1 >= src.width() || dx + i >= dst.width())
                break;
            const std::array<QRgb, 4> px = {r0[x0], r0[x0 + 1], r1[x0], r1[x0 + 1]};
            int n = 0, r = 0, g = 0, b = 0;
            for (QRgb c : px)
            {
                // Transparent pixels stay out of the average, or their colour would bleed into the
                // edges of the art.
                if (mask != Mask::Plain && c == t)
                    continue;
                ++n;
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
            // A plain picture counts all four pixels and a masked one needs two, so n is never 0
            // in the division. Adding n / 2 rounds to nearest: a sum of 500 over 3 pixels gives
            // 501 / 3 = 167.
            if (mask != Mask::Plain && n < 2)
                d[dx + i] = t;
            else
                d[dx + i] = avoid(qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n), mask);
        }
    }
}

} // namespace

QImage halve(const QImage& finished, const Grid& grid, Mask mask)
{
    QImage out(finished.width() / 2, finished.height() / 2, QImage::Format_RGB32);
    // Cells write only their own area, so the gaps between them keep this fill and nothing drawn
    // there carries over.
    out.fill(mask == Mask::Plain ? qRgb(0, 0, 0) : transparentColour(mask));
    if (grid.empty())
    {
        halveBlock(finished, out, 0, 0, finished.width(), finished.height(), 0, 0, mask);
    }
    else
    {
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c)
            {
                const int x = grid.originX + c * grid.stepX();
                const int y = grid.originY + r * grid.stepY();
                // Position and size both round down, so cells that are apart in the source stay
                // apart: one 33 wide at 33 fills columns 16 to 31, and the next, at 66, starts at
                // 33.
                halveBlock(finished, out, x, y, grid.cellW, grid.cellH, x / 2, y / 2, mask);
            }
    }
    // The corner block turns opaque when two or three of its other pixels are art, so the key has
    // to be put back.
    if (mask == Mask::Key && out.width() > 0 && out.height() > 0)
        out.setPixel(0, 0, kKey);
    return out;
}

namespace
{

struct ColourCount
{
    QRgb colour;
    uint32_t count;
};

// A box of the median cut: a run of the colour list.
struct Box
{
    size_t begin, end;
    double error; // summed squared distance to the box mean
    int axis;     // channel of the largest spread
};

int channel(QRgb c, int axis)
{
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// One pass is enough, since q - s * s / n equals the summed squared distance to the mean. A value
// of 0 counted once and 4 counted three times give n = 4, s = 12, q = 48, so 48 - 36 = 12.
Box measure(const std::vector<ColourCount>& colours, size_t begin, size_t end)
{
    double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (size_t i = begin; i < end; ++i)
    {
        const double w = colours[i].count;
        n += w;
        for (int a = 0; a < 3; ++a)
        {
            const double v = channel(colours[i].colour, a);
            s[a] += w * v;
            q[a] += w * v * v;
        }
    }
    Box box{begin, end, 0.0, 0};
    double best = -1;
    for (int a = 0; a < 3; ++a)
    {
        const double var = q[a] - s[a] * s[a] / n;
        box.error += var;
        if (var > best)
        {
            best = var;
            box.axis = a;
        }
    }
    // Rounding can leave a single colour with a tiny error, and medianCut would then pick a box
    // that it can't split.
    if (end - begin < 2)
        box.error = 0;
    return box;
}

QRgb mean(const std::vector<ColourCount>& colours, const Box& box)
{
    double n = 0, r = 0, g = 0, b = 0;
    for (size_t i = box.begin; i < box.end; ++i)
    {
        const double w = colours[i].count;
        n += w;
        r += w * qRed(colours[i].colour);
        g += w * qGreen(colours[i].colour);
        b += w * qBlue(colours[i].colour);
    }
    return qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n)));
}

// Colour counts by colour, then one value (the palette index) per colour.
class ColourTable
{
public:
    // The size must stay a power of two, because slot masks with size - 1.
    ColourTable() : m_keys(1 << 12, 0), m_counts(1 << 12, 0) {}
    void add(QRgb c)
    {
        size_t i = slot(c);
        if (m_keys[i] == 0)
        {
            m_keys[i] = c;
            // At most half the slots stay in use, so the probe in slot always meets an empty one
            // and ends. The 2049th colour makes 4096 slots grow, and c then has to be looked up
            // again because the mask has changed.
            if (++m_used * 2 > m_keys.size())
            {
                grow();
                i = slot(c);
            }
        }
        ++m_counts[i];
    }
    std::vector<ColourCount> sorted() const
    {
        std::vector<ColourCount> out;
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i])
                out.push_back({m_keys[i], m_counts[i]});
        std::sort(out.begin(), out.end(), [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });
        return out;
    }
    // Overwrites the count, so sorted has to be called before this.
    void setValue(QRgb c, uint32_t v) { m_counts[slot(c)] = v; }
    uint32_t value(QRgb c) const { return m_counts[slot(c)]; }

private:
    size_t slot(QRgb c) const
    {
        size_t i = (uint64_t(c) * 0x9e3779b97f4a7c15ull >> 20) & (m_keys.size() - 1);
        while (m_keys[i] != 0 && m_keys[i] != c)
            i = (i + 1) & (m_keys.size() - 1);
        return i;
    }
    void grow()
    {
        std::vector<QRgb> keys;
        std::vector<uint32_t> counts;
        keys.swap(m_keys);
        counts.swap(m_counts);
        m_keys.assign(keys.size() * 2, 0);
        m_counts.assign(keys.size() * 2, 0);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i])
            {
                const size_t j = slot(keys[i]);
                m_keys[j] = keys[i];
                m_counts[j] = counts[i];
            }
    }
    std::vector<QRgb> m_keys;
    std::vector<uint32_t> m_counts;
    size_t m_used = 0;
};

// Splits the box with the largest error until there are enough, or stops early when no box has any
// error left. The list is taken by value because each split sorts its box's run in place; the runs
// don't overlap, so other boxes are unaffected.
std::vector<QRgb> medianCut(std::vector<ColourCount> colours, size_t wanted)
{
    std::vector<Box> boxes{measure(colours, 0, colours.size())};
    while (boxes.size() < wanted)
    {
        size_t pick = boxes.size();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].error > 0 && (pick == boxes.size() || boxes[i].error > boxes[pick].error))
                pick = i;
        if (pick == boxes.size())
            break;
        const Box box = boxes[pick];
        const int axis = box.axis;
        std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                  [axis](const ColourCount& a, const ColourCount& b) {
                      const int ca = channel(a.colour, axis), cb = channel(b.colour, axis);
                      return ca != cb ? ca < cb : a.colour < b.colour;
                  });
        uint64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        uint64_t run = 0;
        size_t cut = box.begin + 1;
        // Cuts where half the pixels, not half the colours, are reached: counts 5, 1, 1 cut after
        // the first, as 2 * 5 >= 7. Counts 1, 1, 5 cut after the second, because the loop stops
        // one short of the end so that both parts keep a colour.
        for (size_t i = box.begin; i + 1 < box.end; ++i)
        {
            run += colours[i].count;
            cut = i + 1;
            if (2 * run >= total)
                break;
        }
        boxes[pick] = measure(colours, box.begin, cut);
        boxes.push_back(measure(colours, cut, box.end));
    }
    std::vector<QRgb> palette;
    for (const Box& box : boxes)
        palette.push_back(mean(colours, box));
    return palette;
}

} // namespace

StoredImage store(const QImage& finished, Mask mask, bool trueColour)
{
    StoredImage out;
    out.width = finished.width();
    out.height = finished.height();
    const size_t n = size_t(out.width) * size_t(out.height);
    if (trueColour)
    {
        out.bitsPerPixel = 24;
        out.pixels.resize(3 * n);
        size_t k = 0;
        for (int y = 0; y < out.height; ++y)
        {
            const QRgb* s = reinterpret_cast<const QRgb*>(finished.constScanLine(y));
            for (int x = 0; x < out.width; ++x)
            {
                out.pixels[k++] = uint8_t(qRed(s[x]));
                out.pixels[k++] = uint8_t(qGreen(s[x]));
                out.pixels[k++] = uint8_t(qBlue(s[x]));
            }
        }
        return out;
    }

    // The colour list with counts, through an open-addressing table (colours are opaque, so a
    // key of 0 marks an empty slot).
    ColourTable table;
    for (int y = 0; y < out.height; ++y)
    {
        const QRgb* s = reinterpret_cast<const QRgb*>(finished.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            table.add(s[x] | 0xff000000u);
    }
    std::vector<ColourCount> colours = table.sorted();

    const bool keyed = mask != Mask::Plain;
    const QRgb t = transparentColour(mask);
    std::vector<ColourCount> art;
    // Left in, the transparent colour would take up room and pull the means of the cut towards
    // itself.
    for (const ColourCount& c : colours)
        if (!keyed || c.colour != t)
            art.push_back(c);

    // The palette: the transparent colour first, then the art's colours or their median cut.
    if (keyed)
        out.palette.push_back(t);
    const size_t room = 256 - out.palette.size();
    if (art.size() <= room)
    {
        for (const ColourCount& c : art)
            out.palette.push_back(c.colour);
    }
    else
    {
        // A mean can round to the transparent colour even though no colour of the art equals it.
        for (QRgb c : medianCut(art, room))
            out.palette.push_back(keyed ? avoid(c, mask) : c);
    }
    if (out.palette.empty())
        out.palette.push_back(qRgb(0, 0, 0));

    // Each colour of the list gets its nearest palette entry (the transparent one only for itself).
    const size_t first = keyed ? 1 : 0;
    std::vector<uint8_t> indexOf(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const QRgb c = colours[i].colour;
        if (keyed && c == t)
        {
            indexOf[i] = 0;
            continue;
        }
        int best = std::numeric_limits<int>::max();
        // With a mask and no art, first lies past the palette's end, but then no colour gets as
        // far as this line.
        size_t bestIndex = first;
        for (size_t p = first; p < out.palette.size(); ++p)
        {
            const int dr = qRed(c) - qRed(out.palette[p]);
            const int dg = qGreen(c) - qGreen(out.palette[p]);
            const int db = qBlue(c) - qBlue(out.palette[p]);
            // Green weighs most and blue least: 10 off in green costs 400, in blue 200. Between
            // equal distances the lower index wins.
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best)
            {
                best = d;
                bestIndex = p;
                if (d == 0)
                    break;
            }
        }
        indexOf[i] = uint8_t(bestIndex);
    }
    for (size_t i = 0; i < colours.size(); ++i)
        table.setValue(colours[i].colour, indexOf[i]);
    out.pixels.resize(n);
    size_t k = 0;
    for (int y = 0; y < out.height; ++y)
    {
        const QRgb* s = reinterpret_cast<const QRgb*>(finished.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            out.pixels[k++] = uint8_t(table.value(s[x] | 0xff000000u));
    }
    return out;
}

} // namespace artgen
