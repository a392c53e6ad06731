#pragma once

#include "List.h"
#include "Player.h"

#include "controls/ListBox.h"
#include "gdi/Font.h"
#include "gdi/Types.h"

#include <memory>

class XCBitmap;

// The players of one side in a roster dialog: an owner-drawn list of
// 14-pixel lines in roster order (never sorted). The line of position i
// shows icon i + 1 of the "Players" strip (18 x 12, white transparent, taken
// at x = 18 (i + 1)) at its left, vertically centred, and the name 20 pixels
// to the right: bold for the first player (the side's Commander), red for a
// player who is done with the phase, black otherwise. A line's item value is
// the player's flags. A name is shown with at most its first 79 bytes.
class PlayerList : public platform::ListBox
{
public:
    static constexpr int kItemHeight = 14;
    static constexpr int kIconWidth = 18;
    static constexpr int kIconHeight = 12;
    static constexpr int kNameOffset = 20;
    static constexpr platform::ColorRef kDoneColour = platform::RGB(255, 0, 0);
    static constexpr platform::ColorRef kColour = platform::RGB(0, 0, 0);
    static constexpr const char* kStrip = "resources/Players.bmp";

    explicit PlayerList(int side);
    ~PlayerList() override;

    // Once the dialog's window exists: the strip is read (a WARNING line
    // when it is missing: the lines show no icons) and the list drawn by
    // DrawItem.
    void Setup();
    // The roster's names and flags, in roster order; the selected line is
    // kept when it is still there.
    void Fill(const List<Player>& roster);
    void DrawItem(platform::DeviceContext& dc, const platform::ListDrawItem& item) const;

    int Side() const { return m_side; }
    bool HasIcons() const { return m_strip != nullptr; }
    const platform::Font& NormalFont() const { return m_normal; }
    const platform::Font& BoldFont() const { return m_bold; }

private:
    int m_side;
    platform::Font m_normal;
    platform::Font m_bold;
    std::unique_ptr<XCBitmap> m_strip;
};
