#pragma once

#include "XCBitmap.h"

#include "controls/ListBox.h"
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/Types.h"

#include <functional>
#include <memory>

class Counter;
class Item;

// An owner-drawn list of counters on a dialog's list box: each 14-pixel row
// shows the counter's kind icon, a pinned or demoralised mark and the row's
// text. The rows keep the order they were added in; the list never sorts.
// This class knows no counters (CounterAt gives none, so no row is drawn);
// the lists of the unit dialogs derive from it and answer for their rows.
class IconList : public platform::ListBox
{
public:
    static constexpr int RowHeight = 14;
    static constexpr int PinnedCell = 28;
    static constexpr int DemoralizedCell = 29;
    // The text colour of a highlighted row (grey text) and of the others.
    static constexpr platform::ColorRef HighlightColor = platform::RGB(128, 128, 128);
    static constexpr platform::ColorRef TextColor = platform::RGB(0, 0, 0);
    static constexpr platform::ColorRef BackgroundColor = platform::RGB(255, 255, 255);

    IconList();
    ~IconList() override;

    // Makes the dialog's list box this list: owner-drawn, rows 14 pixels.
    // The list must not outlive the dialog object (a member of the dialog
    // class, as the unit dialogs hold it).
    void Attach(platform::Dialog& dialog, int id);
    // Where the list takes the map view's shared symbol sheet (64 x 64
    // cells, 12 a row) from; asked at every row drawn.
    void SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source);

    virtual const Counter* CounterAt(int row) const;
    virtual bool IsHighlighted(int row) const;
    // The icon cell of an item: its kind (-1 formation, 0 vehicle, 1 team,
    // 2 leader, 3 weapon) + 42.
    static int IconNumber(const Item* item);

    // Where the parts of a row go, for a row rectangle: the icon cell drawn
    // in the 64 x 64 square from iconAt, the mark cell (-1 for none) from
    // markAt, and the text from textLeft on.
    struct RowLayout
    {
        int iconCell = -1;
        platform::Point iconAt;
        int markCell = -1;
        platform::Point markAt;
        int textLeft = 0;
    };
    static RowLayout Layout(const Counter& counter, const platform::Rect& row);

    // Draws one row as the list does (nothing for a row without a counter).
    void DrawRow(platform::DeviceContext& dc, const platform::ListDrawItem& item) const;

    const platform::Font& RowFont() const { return m_font; }

private:
    void DrawCell(platform::DeviceContext& dc, const XCBitmap& sheet, int cell, platform::Point at) const;

    platform::Font m_font;
    std::function<std::shared_ptr<XCBitmap>()> m_symbolSource;
};
