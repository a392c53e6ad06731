/*
 * Lays out, paints and hit-tests the frame's toolbar from a list of command ids in which 0 is a
 * separator. SetLayout comes first, since it stores the entries and clears the wrap flags;
 * WrapToolBar then works out the breaks for a width and SetWrap stores them. Painting and clicks
 * both take their rectangles from EntryRect, so what is drawn and what reacts stay the same. The
 * window holds no command state of its own: it asks one callback how a button looks and hands a
 * clicked id to the other.
 */
#include "FrameToolBar.h"

#include "Dib.h"
#include "GameFiles.h"
#include "Logging.h"

#include "gdi/Brush.h"

#include <string>
#include <utility>

namespace
{
const platform::ColorRef kFace = platform::RGB(212, 208, 200);
const platform::ColorRef kLight = platform::RGB(255, 255, 255);
const platform::ColorRef kShadow = platform::RGB(128, 128, 128);
const platform::ColorRef kChecked = platform::RGB(236, 233, 226);
const platform::ColorRef kGlyph = platform::RGB(40, 40, 90);
const platform::ColorRef kGlyphDisabled = platform::RGB(160, 160, 160);

// Shared by WrapToolBar and EntryRect, so that the rows are measured with the same widths they are
// placed with.
int EntryWidth(int id)
{
    return id == 0 ? FrameToolBar::kSeparatorWidth : FrameToolBar::kButtonWidth;
}
} // namespace

FrameToolBar::FrameToolBar(StateSource state, CommandSink run)
    : m_state(std::move(state)), m_run(std::move(run))
{
}

FrameToolBar::~FrameToolBar() = default;

void FrameToolBar::SetLayout(const std::vector<int>& entries, int layoutNumber)
{
    m_entries = entries;
    m_wrap.assign(entries.size(), false);
    m_layoutNumber = layoutNumber;
    // Dropped before loading, so a failed load cannot leave the previous layout's pictures on the
    // new buttons.
    m_strip.reset();
    const std::string name = "resources/Toolbar" + std::to_string(layoutNumber) + ".bmp";
    std::string error;
    if (const auto path = GameFiles::Game().Resolve(name, &error))
    {
        const Dib dib(path->string().c_str());
        // ButtonCount already counts the new entries here. A layout of 32 buttons needs a strip at
        // least 32 * 20 = 640 pixels wide and 20 high.
        if (!dib.IsEmpty() && dib.Width() >= ButtonCount() * kImageSize && dib.Height() >= kImageSize)
            m_strip = std::make_unique<XCBitmap>(dib, platform::RGB(255, 255, 255));
        else
            error = dib.IsEmpty() ? dib.Error() : "too few pictures for the layout";
    }
    if (!m_strip)
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__,
                   "FrameToolBar::SetLayout", "the toolbar pictures %s are not shown: %s", name.c_str(),
                   error.c_str());
    if (isCreated())
        Invalidate();
}

int FrameToolBar::ButtonCount() const
{
    int n = 0;
    for (int id : m_entries)
        n += id != 0;
    return n;
}

std::vector<bool> FrameToolBar::WrapToolBar(const std::vector<int>& entries, int width)
{
    std::vector<bool> wrap(entries.size(), false);
    int lastSeparator = -1;
    int rowStart = 0; // the first entry of the current row
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    {
        if (entries[static_cast<std::size_t>(i)] == 0)
            lastSeparator = i;
        int right = 0;
        for (int j = rowStart; j <= i; ++j)
            right += EntryWidth(entries[static_cast<std::size_t>(j)]);
        // The separator must lie in the current row and before this entry; a row without one runs
        // on past the width. With width 100 and entries 1, 2, 0, 3, 4 the right edge at 3 is 27 +
        // 27 + 8 + 27 = 89, and 89 + 13 reaches 100, so the separator at index 2 wraps and 3
        // starts the next row.
        if (right + kButtonWidth / 2 >= width && lastSeparator >= rowStart && lastSeparator < i)
        {
            wrap[static_cast<std::size_t>(lastSeparator)] = true;
            rowStart = lastSeparator + 1;
        }
    }
    return wrap;
}

void FrameToolBar::SetWrap(const std::vector<bool>& wrap)
{
    m_wrap = wrap;
    // EntryRect indexes the flags by entry, so there must be one for each entry whatever length
    // was passed.
    m_wrap.resize(m_entries.size(), false);
    if (isCreated())
        Invalidate();
}

int FrameToolBar::RowCount() const
{
    int rows = m_entries.empty() ? 0 : 1;
    // A flag on the last entry adds no row, as nothing follows it. Flags belong on separators
    // only: this counts any flag, but EntryRect breaks at separators alone.
    for (std::size_t i = 0; i < m_wrap.size(); ++i)
        if (m_wrap[i] && i + 1 < m_entries.size())
            ++rows;
    return rows;
}

int FrameToolBar::BarHeight() const
{
    return RowCount() * kButtonHeight + 2 * kBorder;
}

platform::Rect FrameToolBar::EntryRect(int index) const
{
    int x = kBorder, y = kBorder;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
    {
        const int id = m_entries[static_cast<std::size_t>(i)];
        if (i == index)
            return id == 0 ? platform::Rect{} : platform::Rect{x, y, x + kButtonWidth, y + kButtonHeight};
        // A wrapped separator takes no width. For 1705, 0, 201 the last button spans x 37 to 64 in
        // the first row, or x 2 to 29 one row down if the separator wraps.
        if (id == 0 && m_wrap[static_cast<std::size_t>(i)])
        {
            x = kBorder;
            y += kButtonHeight;
        }
        else
            x += EntryWidth(id);
    }
    return {};
}

int FrameToolBar::CommandAt(platform::Point p) const
{
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
    {
        // Right and bottom edges are exclusive, so where two buttons touch at x = 29 the point
        // belongs to the second one only.
        const platform::Rect r = EntryRect(i);
        if (m_entries[static_cast<std::size_t>(i)] != 0 && p.x >= r.left && p.x < r.right && p.y >= r.top &&
            p.y < r.bottom)
            return m_entries[static_cast<std::size_t>(i)];
    }
    return 0;
}

void FrameToolBar::OnPaint(platform::DeviceContext& dc)
{
    const platform::Rect client = clientRect();
    dc.fillSolidRect(client, kFace);
    dc.fillSolidRect({client.left, client.bottom - 1, client.right, client.bottom}, kShadow);
    // Counts buttons, not entries, because the strip has no picture for a separator.
    int image = 0;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
    {
        const int id = m_entries[static_cast<std::size_t>(i)];
        if (id == 0)
            continue;
        const platform::Rect r = EntryRect(i);
        const ButtonState state = m_state ? m_state(id) : ButtonState{};
        // Swapping the light and dark edges makes a checked button look pressed in.
        const platform::ColorRef topLeft = state.checked ? kShadow : kLight;
        const platform::ColorRef bottomRight = state.checked ? kLight : kShadow;
        if (state.checked)
            dc.fillSolidRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kChecked);
        dc.fillSolidRect({r.left, r.top, r.right, r.top + 1}, topLeft);
        dc.fillSolidRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
        dc.fillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        dc.fillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        // A button from x 2 to 29 has its centre at 15, which puts the 20-pixel picture at 5 to
        // 25.
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        if (m_strip)
            m_strip->Draw(
                dc, platform::rectOfSize(cx - kImageSize / 2, cy - kImageSize / 2, kImageSize, kImageSize),
                platform::Point{image * kImageSize, 0});
        else
            dc.fillSolidRect({cx - 4, cy - 4, cx + 4, cy + 4}, state.enabled ? kGlyph : kGlyphDisabled);
        ++image;
    }
}

void FrameToolBar::OnLButtonDown(unsigned /*flags*/, platform::Point p)
{
    // Acts on the press, not the release, and does not ask for the button's state, so the command
    // sink decides whether the command may run.
    const int id = CommandAt(p);
    if (id != 0 && m_run)
        m_run(id);
}
