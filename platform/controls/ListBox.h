#pragma once

#include "controls/Control.h"
#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "window/WindowTypes.h"

#include <functional>
#include <string>

namespace platform
{

// What an owner-drawn list asks its owner to draw: the line, its rectangle
// in the list's client coordinates (the device context draws there and is
// clipped to it), whether it is selected and whether it has the focus.
struct ListDrawItem
{
    int index = -1;
    Rect rect;
    bool selected = false;
    bool focused = false;
    LParam data = 0;
};

// A list box of text lines (indexes from 0), each with an item value. Lines
// keep the order they are added in; the list is never sorted unless
// setSorted(true) asks for it. One line at most is selected (-1: none).
//
// Owner-drawn: with setOwnerDraw every line is itemHeight pixels high and
// drawn by the function into a device context of the line (filled with the
// list's background first); the text is still kept for getText.
class ListBox : public Control
{
public:
    using DrawFunction = std::function<void(DeviceContext& dc, const ListDrawItem& item)>;
    using Control::Control;

    // Adds the line at the end (or in order when sorted); its index.
    int addString(const std::string& text);
    // Inserts the line before index (-1 or the count: at the end); its
    // index, or -1 when index is out of range.
    int insertString(int index, const std::string& text);
    // Removes a line; the count left, or -1 when index is out of range.
    int deleteString(int index);
    void resetContent();
    int getCount() const;
    // The line's text; empty for an index out of range.
    std::string getText(int index) const;
    // Selects a line silently (-1 clears the selection); false for an index
    // out of range, which changes nothing.
    bool setCurSel(int index);
    int getCurSel() const;
    bool setItemData(int index, LParam data);
    // The line's value; 0 for an index out of range.
    LParam getItemData(int index) const;
    void setSorted(bool sorted);

    void setOwnerDraw(int itemHeight, DrawFunction draw);
    bool isOwnerDraw() const;
    int itemHeight() const;
    // The picture the list shows for a line, as the owner draws it at the
    // line's rectangle (its width the list's client width); a null bitmap
    // for an index out of range.
    Bitmap renderItem(int index) const;
    // The width in pixels a line takes shown whole, and the width the list
    // shows without scrolling (0 for an index out of range or no list).
    int lineWidth(int index) const;
    int visibleWidth() const;

    // The player's click on a line: selects it and notifies the dialog
    // (SelectionChanged). false for an index out of range.
    bool choose(int index);
    // The player's double click on a line (selects it, then DoubleClicked).
    bool doubleClick(int index);
};

} // namespace platform
