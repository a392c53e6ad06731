/*
 * Writes artworks, texts and raw bytes below the output directory and counts the files and bytes
 * as they go. A picture is finished once, and that result feeds the full-size file, the half-size
 * file of a pair and the thumbnail. Thumbnails pile up in memory when a contact sheet was asked
 * for, so writeContactSheet has to come after the last add to show them all.
 */
#include "Files.h"
#include "Generator.h"
#include "Picture.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace artgen
{

namespace
{

constexpr int kThumbW = 240, kThumbH = 170;

// A picture for the contact sheet: transparent pixels shown as a light checkerboard.
QImage thumbnail(const QImage& finished, Mask mask)
{
    // The copy is painted over below, while the caller's finished picture stays as it is.
    QImage shown = finished.copy();
    if (mask != Mask::Plain)
    {
        const QRgb t = transparentColour(mask);
        for (int y = 0; y < shown.height(); ++y)
        {
            QRgb* p = reinterpret_cast<QRgb*>(shown.scanLine(y));
            // Squares are 8 pixels wide: pixel (8, 0) gives 1 + 0, odd, and turns darker; (8, 8)
            // gives 2, even, and turns lighter. This comes before scaling, so smoothing cannot
            // blend the transparent colour into the edges.
            for (int x = 0; x < shown.width(); ++x)
                if (p[x] == t)
                    p[x] = ((x / 8 + y / 8) & 1) ? qRgb(200, 200, 205) : qRgb(225, 225, 230);
        }
    }
    if (shown.width() <= kThumbW && shown.height() <= kThumbH)
        return shown;
    // The tighter side decides: 480 x 170 becomes 240 x 85. Smaller pictures were returned above
    // and are never enlarged.
    return shown.scaled(kThumbW, kThumbH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void Sink::add(const Artwork& art)
{
    const QImage full = finish(art.image, art.mask);
    const std::string fullName = art.pair ? art.name + "100" + art.pairSuffix + ".bmp" : art.name + ".bmp";
    writeBmp(m_options.out / fullName, store(full, art.mask, art.trueColour));
    ++m_files;
    // Counts pixels alone, 3 bytes each in true colour and 1 otherwise. Widening before the
    // product keeps it from overflowing int.
    m_bytes += uint64_t(full.width()) * uint64_t(full.height()) * (art.trueColour ? 3 : 1);
    if (art.pair)
    {
        // The half size comes from the finished full picture, and fixHalf may still alter it
        // before it is stored.
        QImage half = halve(full, art.grid, art.mask);
        if (art.fixHalf)
            art.fixHalf(half);
        writeBmp(m_options.out / (art.name + "50" + art.pairSuffix + ".bmp"), store(half, art.mask, art.trueColour));
        ++m_files;
        m_bytes += uint64_t(half.width()) * uint64_t(half.height()) * (art.trueColour ? 3 : 1);
    }
    if (!m_options.contactSheet.empty())
        m_thumbs.push_back({fullName + "  " + std::to_string(full.width()) + "x" + std::to_string(full.height()),
                            thumbnail(full, art.mask)});
}

void Sink::addText(const std::string& name, const std::string& text)
{
    writeText(m_options.out / name, text);
    ++m_files;
    m_bytes += text.size();
}

void Sink::addBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    writeFile(m_options.out / name, bytes);
    ++m_files;
    m_bytes += bytes.size();
}

void Sink::writeContactSheet() const
{
    if (m_options.contactSheet.empty())
        return;
    const int cols = 8, cellW = kThumbW + 16, cellH = kThumbH + 30;
    // Rounds up, so 17 thumbnails take (17 + 7) / 8 = 3 rows; none at all still gives one empty
    // row.
    const int rows = std::max(1, int((m_thumbs.size() + cols - 1) / cols));
    QImage sheet(cols * cellW, rows * cellH + 40, QImage::Format_RGB32);
    sheet.fill(qRgb(52, 56, 60));
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(235, 235, 235));
    QFont title = font;
    title.setPixelSize(18);
    title.setBold(true);
    p.setFont(title);
    p.drawText(10, 26, QString("Torvale art generator: %1 sheets (100 % size shown)").arg(m_thumbs.size()));
    p.setFont(font);
    for (size_t i = 0; i < m_thumbs.size(); ++i)
    {
        const int x = int(i % cols) * cellW + 8, y = int(i / cols) * cellH + 40;
        const QImage& img = m_thumbs[i].image;
        p.drawImage(x + (kThumbW - img.width()) / 2, y + (kThumbH - img.height()) / 2, img);
        // Cutting in the middle keeps both the start of the name and the size at the end readable.
        const QString label = QFontMetrics(font).elidedText(QString::fromStdString(m_thumbs[i].label),
                                                             Qt::ElideMiddle, cellW - 8);
        p.drawText(x, y + kThumbH + 16, label);
    }
    p.end();
    std::error_code ec;
    std::filesystem::create_directories(m_options.contactSheet.parent_path(), ec);
    // Saved beside the target and then renamed, so a failed save leaves no half-written picture
    // under the final name. A directory that could not be made shows up here as a failed save.
    const std::filesystem::path temp = m_options.contactSheet.string() + ".part.png";
    if (!sheet.save(QString::fromStdString(temp.string()), "PNG"))
        throw OutputError("cannot write " + m_options.contactSheet.string());
    std::filesystem::rename(temp, m_options.contactSheet, ec);
    if (ec)
        throw OutputError("cannot write " + m_options.contactSheet.string() + ": " + ec.message());
}

} // namespace artgen
