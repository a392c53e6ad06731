#pragma once

#include "XCBitmap.h"

#include "gdi/Types.h"
#include "window/Window.h"

#include <functional>
#include <memory>
#include <vector>

// The frame's toolbar: a row of buttons 27 by 26 pixels (0 in the layout is
// a separator) that breaks into rows after the separators marked to wrap.
// A click runs the button's command through the frame; the frame tells each
// button whether it is enabled and checked.
class FrameToolBar : public platform::Window
{
public:
    static constexpr int kButtonWidth = 27;
    static constexpr int kButtonHeight = 26;
    static constexpr int kSeparatorWidth = 8;
    static constexpr int kBorder = 2;

    struct ButtonState
    {
        bool enabled = true;
        bool checked = false;
    };
    using StateSource = std::function<ButtonState(int id)>;
    using CommandSink = std::function<void(int id)>;

    FrameToolBar(StateSource state, CommandSink run);
    ~FrameToolBar() override;

    static constexpr int kImageSize = 20;

    // The layout (command ids, 0 a separator); every wrap flag cleared. The
    // button pictures come from the strip "resources/Toolbar<n>.bmp" of the
    // layout's number, one 20 x 20 image per button in layout order, white
    // showing the button face; a missing or unreadable strip is logged once
    // and the buttons go on without pictures.
    void SetLayout(const std::vector<int>& entries, int layoutNumber);
    bool HasImages() const { return m_strip != nullptr; }
    const std::vector<int>& Entries() const { return m_entries; }
    int LayoutNumber() const { return m_layoutNumber; }
    int ButtonCount() const;

    // Marks the separators after which rows break for the width: for each
    // entry in order, its flag is cleared; a separator becomes the last one
    // seen; when an entry's right edge (measured from the start of its row)
    // plus half a button's width reaches the width and a separator was seen
    // in the row, that separator wraps and the next row starts after it.
    static std::vector<bool> WrapToolBar(const std::vector<int>& entries, int width);
    void SetWrap(const std::vector<bool>& wrap);
    const std::vector<bool>& Wrap() const { return m_wrap; }
    int RowCount() const;
    // The height the rows take, borders included.
    int BarHeight() const;
    // The button rectangles in client coordinates; empty for a separator.
    platform::Rect EntryRect(int index) const;
    // The command id of the button under the point; 0 for none.
    int CommandAt(platform::Point p) const;

    void OnPaint(platform::DeviceContext& dc) override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;

private:
    StateSource m_state;
    CommandSink m_run;
    std::vector<int> m_entries;
    std::vector<bool> m_wrap;
    int m_layoutNumber = 0;
    std::unique_ptr<XCBitmap> m_strip;
};
