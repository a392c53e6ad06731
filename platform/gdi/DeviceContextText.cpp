/*
 * Measures and paints text for DeviceContext with Qt's font metrics and painter. The four public
 * methods first test fontsAvailable(), then resolve the state's logical font, so measuring and
 * drawing work from the same QFont. textOut and drawText place each line, add the context's origin
 * to get device coordinates and hand the line to paintText, which writes the pixels into the
 * target bitmap. drawText also strips prefixes and breaks the text into lines beforehand.
 */
#include "gdi/DcState.h"
#include "gdi/FontResolver.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace platform
{

namespace
{
// Reads the bytes as UTF-8 first. A replacement character in the result is taken as a sign of
// malformed input, and the whole string is then read again as Latin-1, where each byte is a
// character: a lone byte E9 becomes é.
QString toQString(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString s = QString::fromUtf8(bytes);
    if (s.contains(QChar::ReplacementCharacter))
        s = QString::fromLatin1(bytes);
    return s;
}

// Draws the string with its cell's top-left at device (left, top): the
// background box when opaque, then the glyphs in the text colour, clipped
// to the target and the clip region.
void paintText(DcHandle::State& s, const QFont& font, const QString& text, int left, int top, const QRegion* extraClip)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(text);
    const int height = fm.height();
    // An empty string has no advance, so it paints nothing, not even a background box.
    if (width <= 0 || height <= 0)
        return;
    // The loops below do no bounds checks of their own. They rely on this region lying within both
    // the target and the text cell, which also keeps y - top and x - left inside the glyph image.
    QRegion visible = s.visible(QRect(left, top, width, height));
    if (extraClip)
        visible = visible.intersected(*extraClip);
    if (visible.isEmpty())
        return;
    Bitmap::Data& t = s.target();
    if (s.bkMode == OPAQUE)
    {
        const std::uint32_t bk32 = toPixel(s.bk);
        const std::uint8_t bk8 = toMonoValue(s.bk);
        for (const QRect& r : visible)
            for (int y = r.top(); y <= r.bottom(); ++y)
            {
                if (t.mono)
                    std::fill_n(t.line(y) + r.left(), r.width(), bk8);
                else
                    std::fill_n(t.line32(y) + r.left(), r.width(), bk32);
            }
    }
    // The glyphs are drawn once into a coverage image; without anti-aliasing
    // every pixel is either covered or not.
    QImage glyphs(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents; zero alpha marks a pixel as not covered.
    glyphs.fill(0);
    {
        // The inner scope ends the painter before the image's scan lines are read.
        QPainter p(&glyphs);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255));
        // Qt places text by its baseline, so the ascent puts the top of the cell on row 0.
        p.drawText(QPoint(0, fm.ascent()), text);
    }
    const std::uint32_t text32 = toPixel(s.text);
    const std::uint8_t text8 = toMonoValue(s.text);
    for (const QRect& r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y)
        {
            const auto* g = reinterpret_cast<const std::uint32_t*>(glyphs.constScanLine(y - top));
            for (int x = r.left(); x <= r.right(); ++x)
            {
                // The top byte is alpha, the only channel looked at, so the white pen never shows.
                // Uncovered pixels keep the background, or what was there before when the mode is
                // not opaque.
                if ((g[x - left] >> 24) < 128)
                    continue;
                if (t.mono)
                    t.line(y)[x] = text8;
                else
                    t.line32(y)[x] = text32;
            }
        }
}

// An ampersand is dropped and the character after it copied unexamined, so "&File" gives "File"
// and "A&&B" gives "A&B". An ampersand at the very end is dropped too.
QString stripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
        {
            out.append(text[++i]);
            continue;
        }
        if (text[i] != QLatin1Char('&'))
            out.append(text[i]);
    }
    return out;
}

// The lines of a drawText call: split at line feeds (unless single line),
// and at blanks to fit the width when word breaking.
std::vector<QString> layoutLines(const QString& text, unsigned format, int width, const QFontMetrics& fm)
{
    std::vector<QString> lines;
    const QStringList paragraphs =
        (format & DT_SINGLELINE) ? QStringList{QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))}
                                 : text.split(QLatin1Char('\n'));
    for (QString paragraph : paragraphs)
    {
        // Removing carriage returns makes CR LF count as a single break.
        paragraph.remove(QLatin1Char('\r'));
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        {
            lines.push_back(paragraph);
            continue;
        }
        // Splitting at each blank yields empty words for runs of blanks. Rejoining restores the
        // run inside a line, but blanks at the start of a line disappear, because an empty line
        // takes the next word without a separator.
        const QStringList words = paragraph.split(QLatin1Char(' '));
        QString line;
        for (const QString& word : words)
        {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // Lines are filled greedily. A word wider than the width is not split: an empty line
            // accepts it whatever its size.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width)
            {
                lines.push_back(line);
                line = word;
            }
            else
                line = candidate;
        }
        // Pushed even when empty, so blank paragraphs keep their height and an empty text still
        // counts as one line.
        lines.push_back(line);
    }
    return lines;
}
} // namespace

bool DeviceContext::textOut(int x, int y, const std::string& text)
{
    if (!fontsAvailable())
        return false;
    const QFont font = resolveFont(m_state->font);
    const QFontMetrics fm(font);
    const QString s = toQString(text);
    const int width = fm.horizontalAdvance(s);
    int left = x + m_state->origin.x, top = y + m_state->origin.y;
    const unsigned align = m_state->textAlign;
    // In GDI's values TA_CENTER includes the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM.
    // The wider value must therefore be compared whole, and before the single bit.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= fm.ascent();
    else if (align & TA_BOTTOM)
        top -= fm.height();
    paintText(*m_state, font, s, left, top, nullptr);
    return true;
}

// The height is the font's line height whatever the text, so an empty string measures 0 wide and
// one line tall.
Size DeviceContext::getTextExtent(const std::string& text) const
{
    if (!fontsAvailable())
        return {};
    const QFontMetrics fm(resolveFont(m_state->font));
    return {fm.horizontalAdvance(toQString(text)), fm.height()};
}

TextMetrics DeviceContext::getTextMetrics() const
{
    TextMetrics tm;
    if (!fontsAvailable())
        return tm;
    const QFont font = resolveFont(m_state->font);
    const QFontMetrics fm(font);
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.height = fm.height();
    // pixelSize() is usable here because resolveFont sets sizes in pixels. A line height of 19 at
    // size 16 gives a leading of 3.
    tm.internalLeading = std::max(0, fm.height() - font.pixelSize());
    tm.externalLeading = std::max(0, fm.leading());
    tm.averageCharWidth = fm.averageCharWidth();
    tm.maxCharWidth = fm.maxWidth();
    return tm;
}

// Returns the height of all lines together, whether or not clipping hides some of them, and 0 when
// fonts are unavailable.
int DeviceContext::drawText(const std::string& text, Rect& rect, unsigned format)
{
    if (!fontsAvailable())
        return 0;
    const QFont font = resolveFont(m_state->font);
    const QFontMetrics fm(font);
    QString s = toQString(text);
    if (!(format & DT_NOPREFIX))
        s = stripPrefixes(s);
    const std::vector<QString> lines = layoutLines(s, format, rect.width(), fm);
    const int lineHeight = fm.height();
    const int total = lineHeight * static_cast<int>(lines.size());
    // Only measures: the top-left corner stays and the other two edges move. The incoming width
    // was already used for word breaking, and the new one may be smaller, or larger when a single
    // word exceeds it.
    if (format & DT_CALCRECT)
    {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    int top = rect.top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = rect.top + (rect.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect.bottom - lineHeight;
    }
    // The rectangle comes without the origin, while paintText clips in device coordinates.
    const QRegion clip = QRegion(rect.left + m_state->origin.x, rect.top + m_state->origin.y, rect.width(), rect.height());
    for (const QString& line : lines)
    {
        const int width = fm.horizontalAdvance(line);
        int left = rect.left;
        // A line wider than the rectangle starts left of it: 120 in 100 gives an offset of -10.
        // The clip trims both ends unless DT_NOCLIP is set.
        if (format & DT_CENTER)
            left = rect.left + (rect.width() - width) / 2;
        else if (format & DT_RIGHT)
            left = rect.right - width;
        paintText(*m_state, font, line, left + m_state->origin.x, top + m_state->origin.y,
                  (format & DT_NOCLIP) ? nullptr : &clip);
        top += lineHeight;
    }
    return total;
}

} // namespace platform
