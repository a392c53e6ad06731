#pragma once

#include "XCBitmap.h"

#include "gdi/Font.h"
#include "gdi/Types.h"
#include "window/Window.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// The frame's status bar: pane 0 stretches and shows messages and the
// status text ("Ready" when idle); pane 1, 50 pixels wide at the right,
// shows the hot-spot coordinates. The control indicator (0 to 4) is drawn
// over the bar after the panes: for 1, 2, 3 and 4 the cell 24, 25, 27 or 26
// of the shared 2D symbol sheet (64-pixel cells, 12 to a row), transparent,
// in a 64 by 64 square whose left edge lies 48 pixels left of pane 0's
// right edge, centred on the bar's height; 0 draws nothing.
class MapStatus : public platform::Window
{
public:
    static constexpr int kHeight = 20;
    static constexpr int kCoordinatePaneWidth = 50;
    static constexpr int kCellSize = 64;
    static constexpr int kCellsPerRow = 12;
    static constexpr const char* kIdleText = "Ready";

    MapStatus();
    ~MapStatus() override;

    // Sets the indicator (values outside 0..4 count as 0) and redraws.
    void SetArrow(int indicator);
    int Arrow() const { return m_arrow; }
    // The symbol cell an indicator draws; -1 for none.
    static int IndicatorCell(int indicator);
    // Where the indicator's square lies in client coordinates.
    platform::Rect IndicatorRect() const;

    void SetPaneText(int pane, const std::string& text);
    const std::string& PaneText(int pane) const;
    // Pane 1: "(x, y)".
    void ShowHexCoordinates(int x, int y);
    platform::Rect PaneRect(int pane) const;

    // The sheet the indicator is cut from; null draws nothing.
    void SetSymbolSheet(std::shared_ptr<XCBitmap> sheet);

    // Called after the bar's first paint: the frame's parts are all
    // covered by its children, so the frame learns of its first paint here.
    void SetFirstPaintCallback(std::function<void()> callback) { m_firstPaint = std::move(callback); }

    void OnPaint(platform::DeviceContext& dc) override;

private:
    std::function<void()> m_firstPaint;
    std::array<std::string, 2> m_text{std::string(kIdleText), std::string()};
    std::shared_ptr<XCBitmap> m_sheet;
    platform::Font m_font{"Sans", 12};
    int m_arrow = 0;
};
