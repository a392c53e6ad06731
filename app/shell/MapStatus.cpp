/*
 * Keeps the texts and the control indicator of the status bar and passes them to the frame, which
 * does the drawing. The indicator needs both a valid number and a symbol sheet; these may arrive
 * in either order, because setting one redraws with whatever the other holds. The frame is held by
 * reference and must outlive this object.
 */
#include "MapStatus.h"

#include "window/FrameWindow.h"

#include <cstdio>
#include <utility>

namespace
{
const char* const kIdleText = "Ready";
// The colour that stands for "nothing" in the indicator's picture: no
// symbol of the sheet uses it.
const platform::ColorRef kClear = platform::RGB(255, 0, 255);
} // namespace

MapStatus::MapStatus(platform::FrameWindow& frame) : m_frame(frame), m_text{std::string(kIdleText), std::string()}
{
    m_frame.setStatusPanes({kCoordinatePaneWidth});
}

MapStatus::~MapStatus() = default;

int MapStatus::IndicatorCell(int indicator)
{
    switch (indicator)
    {
    case 1:
        return 24;
    case 2:
        return 25;
    case 3:
        return 27;
    case 4:
        return 26;
    default:
        return -1;
    }
}

void MapStatus::SetArrow(int indicator)
{
    // An unknown number such as 7 has no cell and is stored as 0, so Arrow() reports none for it.
    m_arrow = IndicatorCell(indicator) < 0 ? 0 : indicator;
    ShowIndicator();
}

platform::Rect MapStatus::IndicatorRect() const
{
    return m_frame.statusPictureRect();
}

void MapStatus::ShowIndicator()
{
    const int cell = IndicatorCell(m_arrow);
    if (cell < 0 || !m_sheet)
    {
        // An empty bitmap takes away a picture that was set earlier.
        m_frame.setStatusPictureAtPane(platform::Bitmap(), 0, 0, kClear);
        return;
    }
    // The cell, its transparent pixels in the clear colour.
    const int left = (cell % kCellsPerRow) * kCellSize;
    // Cell 27 lies in column 3 of row 2, so its left edge is 3 * 64 = 192 and its top 2 * 64 =
    // 128.
    const int top = (cell / kCellsPerRow) * kCellSize;
    platform::Bitmap picture(kCellSize, kCellSize);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kCellSize; ++x)
        {
            // The bounds are tested before the pixel is read; a sheet too small for the cell
            // leaves the rest clear.
            const bool opaque = left + x < m_sheet->width() && top + y < m_sheet->height() &&
                                m_sheet->IsOpaqueAt(left + x, top + y);
            picture.setPixel(x, y, opaque ? m_sheet->pixel(left + x, top + y) : kClear);
        }
    m_frame.setStatusPictureAtPane(picture, 0, kIndicatorLeftOfPaneEnd, kClear);
}

void MapStatus::SetPaneText(int pane, const std::string& text)
{
    if (pane < 0 || pane > 1)
        return;
    // For an empty text in pane 0 the stored copy becomes the idle text, while the frame is given
    // the empty text itself.
    m_text[static_cast<std::size_t>(pane)] = pane == 0 && text.empty() ? std::string(kIdleText) : text;
    m_frame.setPaneText(pane, text);
}

const std::string& MapStatus::PaneText(int pane) const
{
    // Any number other than 1 reads pane 0, so the index stays within the array.
    return m_text[pane == 1 ? 1 : 0];
}

std::string MapStatus::ShownText(int pane) const
{
    return m_frame.paneText(pane);
}

void MapStatus::ShowHexCoordinates(int x, int y)
{
    // Two ints of at most 11 characters, four characters of punctuation and the final null make
    // 27, which fits.
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", x, y);
    SetPaneText(1, text);
}

platform::Rect MapStatus::PaneRect(int pane) const
{
    return m_frame.paneRect(pane);
}

void MapStatus::SetSymbolSheet(std::shared_ptr<XCBitmap> sheet)
{
    m_sheet = std::move(sheet);
    ShowIndicator();
}
