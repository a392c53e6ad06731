#pragma once

#include "XCBitmap.h"

#include "gdi/Types.h"

#include <array>
#include <memory>
#include <string>

namespace platform
{
class FrameWindow;
}

// The frame's status bar, on the frame's own bar: pane 0 stretches and
// shows messages and the status text (and, while the pointer rests on a
// menu item or toolbar button, that command's prompt; "Ready" when idle);
// pane 1, 50 pixels wide at the right, shows the hot-spot coordinates. The
// control indicator (0 to 4) is drawn over the bar after it has painted
// itself: for 1, 2, 3 and 4 the cell 24, 25, 27 or 26 of the shared 2D
// symbol sheet (64-pixel cells, 12 to a row), transparent, in a 64 by 64
// square whose left edge lies 48 pixels left of pane 0's right edge,
// centred vertically on the pane; 0 draws nothing.
class MapStatus
{
public:
    static constexpr int kCoordinatePaneWidth = 50;
    static constexpr int kCellSize = 64;
    static constexpr int kCellsPerRow = 12;
    static constexpr int kIndicatorLeftOfPaneEnd = 48;

    // Sets up the frame's status bar with the two panes.
    explicit MapStatus(platform::FrameWindow& frame);
    ~MapStatus();
    MapStatus(const MapStatus&) = delete;
    MapStatus& operator=(const MapStatus&) = delete;

    // Sets the indicator (values outside 0..4 count as 0) and redraws.
    void SetArrow(int indicator);
    int Arrow() const { return m_arrow; }
    // The symbol cell an indicator draws; -1 for none.
    static int IndicatorCell(int indicator);
    // Where the indicator's square lies in status-bar coordinates (empty
    // while none shows).
    platform::Rect IndicatorRect() const;

    // A text for a pane; an empty text in pane 0 shows "Ready".
    void SetPaneText(int pane, const std::string& text);
    // The text last given to the pane ("Ready" for pane 0 before any).
    const std::string& PaneText(int pane) const;
    // What the pane shows now: a fly-by prompt while the pointer rests on
    // a command.
    std::string ShownText(int pane) const;
    // Pane 1: "(x, y)".
    void ShowHexCoordinates(int x, int y);
    // The pane's rectangle in status-bar coordinates.
    platform::Rect PaneRect(int pane) const;

    // The sheet the indicator is cut from; null draws nothing.
    void SetSymbolSheet(std::shared_ptr<XCBitmap> sheet);

private:
    void ShowIndicator();

    platform::FrameWindow& m_frame;
    std::array<std::string, 2> m_text;
    std::shared_ptr<XCBitmap> m_sheet;
    int m_arrow = 0;
};
