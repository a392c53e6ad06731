#pragma once

#include "PanelDraw.h"

#include "gdi/Types.h"

#include <functional>
#include <string>
#include <vector>

class Count;

// The last box of the hex information panel: what the player may know of
// the hex itself. Normally the terrain with its classification letters,
// height and protection, the elevation, the scenario's visibility, the
// objective and the fortifications, obstacles and mines; in details mode the
// hexside features around a hexagon and the stacking value. It reads the
// engine and changes nothing.
//
// The texts stand in slots of two columns: slot n lies on line n / 2, the
// even slots left-aligned, the odd ones right-aligned. A line holds a label
// on the left and its value on the right, or a text on the left alone.
class TerrainBox
{
public:
    static constexpr platform::ColorRef kWhite = platform::RGB(255, 255, 255);
    static constexpr platform::ColorRef kYellow = platform::RGB(235, 235, 0);
    static constexpr platform::ColorRef kLime = platform::RGB(128, 255, 0);

    struct Slot
    {
        int slot = 0;
        std::string text;
        platform::ColorRef colour = kWhite;
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    // A hexside label of the details drawing, centred at an offset from the
    // box centre.
    struct SideLabel
    {
        platform::Point offset;
        std::string text;
        friend bool operator==(const SideLabel&, const SideLabel&) = default;
    };

    // The texts of the box for hex (x, y), in slot order; none for a hex off
    // the map.
    static std::vector<Slot> Slots(const Count& engine, int x, int y);
    // The labels around the hexagon: "Works" on a side with works, else the
    // name of each hexside feature on that side.
    static std::vector<SideLabel> SideLabels(const Count& engine, int x, int y);
    // The stacking value in the centre ("7", or "7X" beyond the road
    // stacking limit); empty when the hex's units are not shown or their
    // side plays under the opponent's fog of war.
    static std::string CentreText(const Count& engine, int x, int y);

    // The corners of the details hexagon around the box centre.
    static std::vector<platform::Point> HexagonCorners();

    // The width in pixels of a text in the box's text font; negative when it
    // cannot be measured.
    using Measure = std::function<int(const std::string&)>;

    // The least space between a line's label and its value.
    static constexpr int kSlotGap = 6;

    // The box at (left, 0) of the given size: the picture, then its texts,
    // or in details mode its details drawing, all within the picture's
    // rectangle. Given a measure, a line whose label and value together do
    // not fit the slot width with kSlotGap between them shares the width out
    // in proportion to their widths, each text in its own part of the line.
    static void Compose(const Count& engine, int x, int y, int left, platform::Size box, bool details,
                        PanelDrawList& out, const Measure& measure = {});

    // The rectangle of a slot in a box whose left edge is at left.
    static platform::Rect SlotRect(int left, int slot);
};
