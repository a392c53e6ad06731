/*
 * Draws the rows of a counter list inside a dialog's list box. Attach hands the list box a
 * callback into DrawRow, which asks the virtual CounterAt for the row's counter, has Layout place
 * the parts, and then paints icon, mark and text. The symbol sheet comes from a source function
 * set separately; without a sheet, rows still get their text.
 */
#include "IconList.h"

#include "Counter.h"
#include "Item.h"
#include "UnitItem.h"

#include "window/Dialog.h"

using namespace platform;

namespace
{
constexpr int kCell = 64;
constexpr int kCellsARow = 12;
} // namespace

IconList::IconList() : m_font("MS Sans Serif", 14, FW_BOLD) {}

IconList::~IconList()
{
    // The list box may outlive this object in its dialog: it must not draw
    // through it afterwards.
    if (exists() && isOwnerDraw())
        setOwnerDraw(RowHeight, {});
}

void IconList::Attach(Dialog& dialog, int id)
{
    attach(dialog, id);
    setSorted(false);
    setOwnerDraw(RowHeight, [this](DeviceContext& dc, const ListDrawItem& item) { DrawRow(dc, item); });
}

void IconList::SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source)
{
    m_symbolSource = std::move(source);
}

const Counter* IconList::CounterAt(int) const
{
    return nullptr;
}

bool IconList::IsHighlighted(int) const
{
    return false;
}

// A null item gives -1, which DrawCell skips.
int IconList::IconNumber(const Item* item)
{
    return item ? item->Kind() + 42 : -1;
}

IconList::RowLayout IconList::Layout(const Counter& counter, const Rect& row)
{
    RowLayout layout;
    int left = row.left;
    // The cell is taller than the row, so it starts above it: with a 14-pixel row, (14 - 64) / 2 =
    // -25, which centres it on the row.
    const int top = row.top + (row.height() - kCell) / 2;
    layout.iconCell = IconNumber(counter.GetItem());
    layout.iconAt = {left - 20, top};
    left += 24;
    // One mark at most: a counter both pinned and demoralised shows only as pinned.
    if (counter.HasStatus(Counter::Pinned))
        layout.markCell = PinnedCell;
    else if (counter.HasStatus(Counter::Demoralized))
        layout.markCell = DemoralizedCell;
    if (layout.markCell >= 0)
    {
        layout.markAt = {left - 22, top - 1};
        left += 24;
    }
    layout.textLeft = left;
    return layout;
}

void IconList::DrawCell(DeviceContext& dc, const XCBitmap& sheet, int cell, Point at) const
{
    if (cell < 0)
        return;
    // Cell 42, for example, is column 6 of row 3, so it is cut from (384, 192).
    const int sx = (cell % kCellsARow) * kCell, sy = (cell / kCellsARow) * kCell;
    // Only a cell wholly inside the sheet is drawn.
    if (sx + kCell > sheet.width() || sy + kCell > sheet.height())
        return;
    sheet.Draw(dc, rectOfSize(at.x, at.y, kCell, kCell), {sx, sy});
}

void IconList::DrawRow(DeviceContext& dc, const ListDrawItem& item) const
{
    const Counter* counter = CounterAt(item.index);
    if (!counter)
        return;
    const RowLayout layout = Layout(*counter, item.rect);
    if (const std::shared_ptr<XCBitmap> sheet = m_symbolSource ? m_symbolSource() : nullptr)
    {
        DrawCell(dc, *sheet, layout.iconCell, layout.iconAt);
        DrawCell(dc, *sheet, layout.markCell, layout.markAt);
    }
    Rect text{layout.textLeft, item.rect.top, item.rect.right, item.rect.bottom};
    // Must follow the icons: their 64-pixel squares reach past textLeft, and this fill clears that
    // overlap before the text is drawn.
    dc.fillSolidRect(text, BackgroundColor);
    const Font oldFont = dc.selectFont(m_font);
    const int oldMode = dc.setBkMode(TRANSPARENT);
    const ColorRef oldColor = dc.setTextColor(IsHighlighted(item.index) ? HighlightColor : TextColor);
    dc.drawText(getText(item.index), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.setTextColor(oldColor);
    dc.setBkMode(oldMode);
    dc.selectFont(oldFont);
    if (item.focused)
        dc.drawFocusRect(item.rect);
    // Comes last so that the inversion covers icon, mark and text alike.
    if (item.selected)
        dc.invertRect(item.rect);
}
