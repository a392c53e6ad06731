#include "MapStatus.h"

#include "gdi/DeviceContext.h"

#include <cstdio>
#include <utility>

namespace
{
const platform::ColorRef kFace = platform::RGB(212, 208, 200);
const platform::ColorRef kLight = platform::RGB(255, 255, 255);
const platform::ColorRef kShadow = platform::RGB(128, 128, 128);
const platform::ColorRef kText = platform::RGB(0, 0, 0);
} // namespace

MapStatus::MapStatus() = default;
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
    m_arrow = IndicatorCell(indicator) < 0 ? 0 : indicator;
    if (isCreated())
        Invalidate();
}

platform::Rect MapStatus::PaneRect(int pane) const
{
    const platform::Rect client = clientRect();
    const int split = client.right - kCoordinatePaneWidth;
    if (pane == 0)
        return {client.left, client.top, split < client.left ? client.left : split, client.bottom};
    return {split < client.left ? client.left : split, client.top, client.right, client.bottom};
}

platform::Rect MapStatus::IndicatorRect() const
{
    const platform::Rect pane = PaneRect(0);
    const int left = pane.right - 48;
    const int top = pane.top + (pane.height() - kCellSize) / 2;
    return platform::rectOfSize(left, top, kCellSize, kCellSize);
}

void MapStatus::SetPaneText(int pane, const std::string& text)
{
    if (pane < 0 || pane > 1)
        return;
    m_text[static_cast<std::size_t>(pane)] = text;
    if (isCreated())
        Invalidate();
}

const std::string& MapStatus::PaneText(int pane) const
{
    return m_text[pane == 1 ? 1 : 0];
}

void MapStatus::ShowHexCoordinates(int x, int y)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", x, y);
    SetPaneText(1, text);
}

void MapStatus::SetSymbolSheet(std::shared_ptr<XCBitmap> sheet)
{
    m_sheet = std::move(sheet);
    if (isCreated())
        Invalidate();
}

void MapStatus::OnPaint(platform::DeviceContext& dc)
{
    const platform::Rect client = clientRect();
    dc.fillSolidRect(client, kFace);
    dc.fillSolidRect({client.left, client.top, client.right, client.top + 1}, kLight);
    const platform::Font old = dc.selectFont(m_font);
    dc.setBkMode(platform::TRANSPARENT);
    dc.setTextColor(kText);
    for (int pane = 0; pane < 2; ++pane)
    {
        const platform::Rect r = PaneRect(pane);
        // A sunken frame inside the pane.
        dc.fillSolidRect({r.left + 2, r.top + 2, r.right - 2, r.top + 3}, kShadow);
        dc.fillSolidRect({r.left + 2, r.top + 2, r.left + 3, r.bottom - 2}, kShadow);
        dc.fillSolidRect({r.left + 2, r.bottom - 3, r.right - 2, r.bottom - 2}, kLight);
        dc.fillSolidRect({r.right - 3, r.top + 2, r.right - 2, r.bottom - 2}, kLight);
        const std::string& text = m_text[static_cast<std::size_t>(pane)];
        if (!text.empty())
        {
            const platform::Size extent = dc.getTextExtent(text);
            dc.textOut(r.left + 5, r.top + (r.height() - extent.cy) / 2, text);
        }
    }
    dc.selectFont(old);
    const int cell = IndicatorCell(m_arrow);
    if (cell >= 0 && m_sheet)
        m_sheet->Draw(dc, IndicatorRect(),
                      platform::Point{(cell % kCellsPerRow) * kCellSize, (cell / kCellsPerRow) * kCellSize});
    if (m_firstPaint)
    {
        const std::function<void()> callback = std::move(m_firstPaint);
        m_firstPaint = nullptr;
        callback();
    }
}
