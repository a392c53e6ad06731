/*
 * Draws a side's players as list lines with a numbered icon and a coloured name. Setup loads the
 * icon strip and registers DrawItem as the painter; Fill then stores each name as the line's text
 * and the flags as its item data, and DrawItem works from these alone, without going back to the
 * roster.
 */
#include "PlayerList.h"

#include "Dib.h"
#include "GameFiles.h"
#include "Logging.h"
#include "XCBitmap.h"

#include <string>

using namespace platform;

namespace
{
// Names come from other players: at most this many bytes are shown, cut
// between characters.
constexpr std::size_t kMaxShownName = 79;

std::string ShownName(const char* name)
{
    std::string text = name ? name : "";
    if (text.size() <= kMaxShownName)
        return text;
    // text[cut] is the first byte dropped. If it is a UTF-8 continuation byte (10xxxxxx), the
    // character began earlier, so the cut moves back to its lead byte. A two-byte character at
    // bytes 78 and 79 is dropped whole, leaving 78 bytes.
    std::size_t cut = kMaxShownName;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}
} // namespace

PlayerList::PlayerList(int side)
    : m_side(side), m_normal("MS Sans Serif", -11, FW_NORMAL), m_bold("MS Sans Serif", -11, FW_BOLD)
{
}

PlayerList::~PlayerList() = default;

void PlayerList::Setup()
{
    m_strip.reset();
    if (GameFiles::Game().Exists(kStrip))
    {
        const Dib dib(kStrip);
        if (!dib.IsEmpty())
            m_strip = std::make_unique<XCBitmap>(dib, RGB(255, 255, 255));
        else
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                       "PlayerList::Setup", "%s is not drawn: %s", kStrip, dib.Error().c_str());
    }
    else
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__, "PlayerList::Setup",
                   "%s not found: the player lists show no icons", kStrip);
    // Sorting would break the link between line and roster position on which the icon number and
    // the bold first line rest.
    setSorted(false);
    setOwnerDraw(kItemHeight, [this](DeviceContext& dc, const ListDrawItem& item) { DrawItem(dc, item); });
}

void PlayerList::Fill(const List<Player>& roster)
{
    // Read before resetContent clears it. The selection is kept by position, not by player.
    const int selected = getCurSel();
    resetContent();
    for (const ListNode<Player>* n = roster.First(); n; n = n->next)
    {
        const int line = addString(ShownName(n->value.name.c_str()));
        setItemData(line, static_cast<LParam>(n->value.flags));
    }
    if (selected >= 0 && selected < getCount())
        setCurSel(selected);
}

void PlayerList::DrawItem(DeviceContext& dc, const ListDrawItem& item) const
{
    // A list box may ask for drawing with index -1, for instance to show focus while it is empty.
    if (item.index < 0)
        return;
    const Rect& r = item.rect;
    if (m_strip)
    {
        const int top = r.top + (r.height() - kIconHeight) / 2;
        m_strip->Draw(dc, Rect{r.left, top, r.left + kIconWidth, top + kIconHeight},
                      Point{kIconWidth * (item.index + 1), 0});
    }
    const Font previousFont = dc.selectFont(item.index == 0 ? m_bold : m_normal);
    const ColorRef previousColour = dc.setTextColor((item.data & Player::kDone) != 0 ? kDoneColour : kColour);
    const int previousMode = dc.setBkMode(TRANSPARENT);
    Rect text = r;
    text.left += kNameOffset;
    dc.drawText(getText(item.index), text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.setBkMode(previousMode);
    dc.setTextColor(previousColour);
    dc.selectFont(previousFont);
    if (item.selected || item.focused)
        dc.drawFocusRect(r);
}
