/*
 * Turns a logical Font into a QFont of one fixed face. A negative height sets the pixel size
 * directly, while zero or a positive height is matched by measuring sizes with QFontMetrics; a
 * positive width then stretches the result. Finished fonts stay in a static map guarded by a
 * mutex.
 */
#include "gdi/FontResolver.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <map>
#include <mutex>
#include <tuple>

namespace platform
{

namespace
{
constexpr int kDefaultCellHeight = 16;
const char* const kFace = "DejaVu Sans";

QFont baseFont(const Font& font, int pixelSize)
{
    QFont q(QString::fromLatin1(kFace));
    q.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    q.setHintingPreference(QFont::PreferFullHinting);
    q.setPixelSize(std::max(pixelSize, 1));
    // From 600 up is bold, 1 to 349 light, and the rest normal, including 0 and FW_MEDIUM.
    q.setWeight(font.weight >= 600 ? QFont::Bold : (font.weight > 0 && font.weight < 350 ? QFont::Light : QFont::Normal));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    q.setKerning(false);
    return q;
}
} // namespace

bool fontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont resolveFont(const Font& font)
{
    using Key = std::tuple<int, int, int, bool, bool, bool>;
    static std::mutex mutex;
    static std::map<Key, QFont> cache;
    // Face, escapement and orientation are left out because they do not affect the result.
    const Key key{font.height, font.width, font.weight, font.italic, font.underline, font.strikeOut};
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    QFont q;
    if (font.height < 0)
        q = baseFont(font, -font.height);
    else
    {
        // A cell height: the largest pixel size whose line height fits it.
        const int cell = font.height == 0 ? kDefaultCellHeight : font.height;
        // Stays at 1 when even the smallest size is too tall for the cell.
        int best = 1;
        for (int size = 1; size <= cell; ++size)
        {
            if (QFontMetrics(baseFont(font, size)).height() <= cell)
                best = size;
            else
                break;
        }
        q = baseFont(font, best);
    }
    if (font.width > 0)
    {
        const int average = QFontMetrics(q).averageCharWidth();
        // The stretch is a percentage: width 12 over a natural average of 8 gives 150.
        if (average > 0)
            q.setStretch(std::clamp(font.width * 100 / average, 1, 4000));
    }
    cache.emplace(key, q);
    return q;
}

} // namespace platform
