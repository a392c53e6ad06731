/*
 * Turns the state of one hex into drawing steps for the terrain box, without drawing anything
 * itself. Compose adds the background and then takes one of two paths: the text lines from Slots,
 * or in details mode a hexagon with the labels from SideLabels and the number from CentreText.
 * Slots passes a single SlotWriter through the terrain, objective and fortification helpers, so
 * the line count runs on from one to the next and their call order is the order on screen. Even
 * slots are labels on the left and odd slots values on the right, which SlotRect, the text
 * alignment and ShareLine all depend on.
 */
#include "TerrainBox.h"

#include "Count.h"
#include "Direction.h"
#include "GameNames.h"
#include "Hex.h"
#include "Objective.h"
#include "Parameters.h"

#include "gdi/DeviceContext.h"

#include <algorithm>
#include <array>
#include <cstdio>

using platform::Point;
using platform::Rect;

namespace
{

// A format takes the integer first and the suffix second, but may use fewer: "%dX" ignores the
// suffix and "?" ignores both. Text beyond 63 characters is cut off.
std::string Format(const char* format, int value, const char* suffix)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value, suffix);
    return text;
}

// Fills the slots line by line: a label and its value, or a text alone.
class SlotWriter
{
public:
    explicit SlotWriter(std::vector<TerrainBox::Slot>& slots) : m_slots(slots) {}

    // The third line, for example, has slots 4 and 5. An empty text gets no slot, yet the line is
    // used up even when both are empty.
    void Line(const std::string& left, const std::string& right, platform::ColorRef colour)
    {
        if (!left.empty())
            m_slots.push_back({2 * m_line, left, colour});
        if (!right.empty())
            m_slots.push_back({2 * m_line + 1, right, colour});
        ++m_line;
    }

private:
    std::vector<TerrainBox::Slot>& m_slots;
    int m_line = 0;
};

bool IsWaterOrShallow(int terrain)
{
    return terrain == TerrainWater || terrain == TerrainShallow;
}

// The word with " (UP)" .. " (UL)" for the fortification's facing; the word
// alone for a facing that is no single side.
std::string Faced(const char* word, Direction facing)
{
    // The suffixes stand in the order of DirectionIndex; an index outside 0 to 5 adds nothing.
    static const std::array<const char*, 6> suffixes = {" (UP)", " (UR)", " (DR)", " (DN)", " (DL)", " (UL)"};
    const int index = DirectionIndex(facing);
    char text[64];
    std::snprintf(text, sizeof text, "%s%s", word, index >= 0 && index < 6 ? suffixes[static_cast<std::size_t>(index)] : "");
    return text;
}

void TerrainLines(const Count& engine, int x, int y, SlotWriter& out)
{
    using platform::RGB;
    // An impassable hex shows neither terrain name nor protection, but Slots still adds the
    // elevation and the lines after it.
    if (engine.HasHexFlags(x, y, HexImpassable))
    {
        out.Line("IMPASSIBLE", "", TerrainBox::kWhite);
        return;
    }
    const int terrain = engine.EffectiveTerrain(x, y, engine.Ground());
    std::string name = TerrainLongName(terrain).c_str();
    // A bridge replaces only the name, and the first kind that matches wins. The costs and the
    // close-terrain test below still use the terrain under it.
    if (engine.IsRailBridge(x, y))
        name = "RR Bridge";
    else if (engine.IsHeavyBridge(x, y))
        name = "Hvy Bridge";
    else if (engine.IsMediumBridge(x, y))
        name = "Med Bridge";
    else if (engine.IsLightBridge(x, y))
        name = "Lt Bridge";

    std::string letters;
    if (engine.HasHexFlags(x, y, HexCratered))
        letters += 'K';
    if (engine.HasHexFlags(x, y, HexDestroyedTerrain))
        letters += 'X';
    if (!engine.IndirectFireAllowed(x, y))
        letters += 'I';
    // A cost of 0 means that the terrain is closed to that kind of movement, not that it is free.
    // Closed to both gives the single letter V in place of W and T.
    const bool noWheels = engine.Parameter(Parameters::WheeledTerrainCost + terrain) == 0;
    const bool noTracks = engine.Parameter(Parameters::TrackedTerrainCost + terrain) == 0;
    if (noWheels && noTracks)
        letters += 'V';
    else if (noWheels)
        letters += 'W';
    else if (noTracks)
        letters += 'T';
    if (engine.IsHighTerrain(x, y) && engine.Parameter(Parameters::FlyingHeight) != 0)
        letters += 'O';
    // Close terrain is not marked when V already says that no vehicle can enter.
    if (IsCloseTerrain(terrain) && !(noWheels && noTracks))
        letters += 'C';
    // A cratered hex closed to wheels only, with nothing else to report, reads for example "Name
    // (KW)".
    if (!letters.empty())
        name += " (" + letters + ")";
    out.Line(name, Format("%d%s", engine.TerrainHeight(x, y), "m"), TerrainBox::kWhite);

    const int terrainProtection = engine.TerrainProtection(x, y);
    const int sideProtection = engine.HexsideProtection(x, y);
    if (terrainProtection != 0 || sideProtection != 0)
    {
        // With 2 from the terrain and 1 from the hexsides the value reads "2+1"; when one of them
        // is zero the other stands alone.
        char value[64];
        if (terrainProtection != 0 && sideProtection != 0)
            std::snprintf(value, sizeof value, "%d%s%d", terrainProtection, "+", sideProtection);
        else
            std::snprintf(value, sizeof value, "%d", terrainProtection != 0 ? terrainProtection : sideProtection);
        out.Line("Protection", value, TerrainBox::kWhite);
    }
}

void ObjectiveLine(const Count& engine, int x, int y, SlotWriter& out)
{
    const Objective& objective = engine.ObjectiveAt(x, y);
    if (!engine.IsObjectiveVisible(objective, x, y))
        return;
    static const std::array<const char*, 4> plain = {"Objective", "Exit", "Capture", "Collateral"};
    static const std::array<const char*, 4> variant = {"Hidden", "Escape", "Cache", "Hiding"};
    // The type indexes the two name tables, so a value outside them must leave before the lookup.
    if (objective.type < 0 || objective.type > 3)
        return;
    const auto type = static_cast<std::size_t>(objective.type);
    // The points of an exit objective are masked when its owner is an AI side under fog. A capture
    // objective worth 50 reads "[50]pts", and one worth -50 reads "50pts", the brackets telling
    // the two signs apart.
    const char* format = "%d%s";
    int points = objective.points;
    const int side = SideOfNationality(objective.owner);
    if (objective.type == Objective::Exit && IsSide(side) && engine.IsAIFog(side))
        format = "?";
    else if (objective.type == Objective::Capture && points >= 0)
        format = "[%d]%s";
    else if (objective.type == Objective::Capture)
        points = -points;
    out.Line(objective.variant ? variant[type] : plain[type], Format(format, points, "pts"), TerrainBox::kYellow);
}

void FortificationLines(const Count& engine, int x, int y, SlotWriter& out)
{
    const int owner = engine.FortificationOwner(x, y);
    const bool ownerKnown = IsSide(owner);
    // Without a known owner nothing counts as hidden. The blocks below each lift the hiding on
    // different terms: spotting for obstacles, holding the hex for mines, and either of them for
    // fortifications.
    const bool hidden = ownerKnown && engine.IsAIFog(owner);
    // The owner is tested first so that OtherSide is only asked about a real side.
    const bool spottedByOther = ownerKnown && engine.Spotted(OtherSide(owner), x, y) != 0;
    const bool humanHeld = engine.HexHeldByHumanSide(x, y);
    const bool clearing = engine.HexHasClearingEquipment(x, y);
    const int terrain = engine.EffectiveTerrain(x, y, engine.Ground());
    const bool water = IsWaterOrShallow(terrain);
    const std::string ownerName = ownerKnown ? SideName(owner).c_str() : "Unknown";
    auto flag = [&](std::uint32_t bit) { return engine.HasHexFlags(x, y, bit); };

    bool shown = false;
    // The owner's name takes a line of its own above the feature. Later features read shown to
    // avoid repeating that name when something is already listed.
    auto feature = [&](const std::string& word, const std::string& value, bool ownerLine) {
        if (ownerLine)
            out.Line(ownerName, "", TerrainBox::kYellow);
        out.Line(word, value, TerrainBox::kYellow);
        shown = true;
    };

    // Obstacles and barriers, and Teller mines outside the water.
    bool tellerShown = false;
    // At most one of these is listed, obstacles before barriers before Teller mines. A Teller mine
    // in water is left to the mine block.
    if (!(hidden && !spottedByOther))
    {
        if (flag(HexObstacles))
            feature("OBSTACLES", "", true);
        else if (flag(HexBarriers))
            feature("BARRIERS", "", true);
        else if (flag(HexTellerMine) && !water)
        {
            feature("TELLER MINE", "", true);
            tellerShown = true;
        }
    }

    // Mines.
    if (!(hidden && !humanHeld))
    {
        // Holding a hidden hex is not enough to learn of booby traps, AP mines and tank mines;
        // clearing equipment must be there as well.
        const bool mineKnown = !hidden || clearing;
        if (mineKnown && flag(HexBoobyTrap))
            feature("BOOBY TRAP", "", true);
        else if (mineKnown && flag(HexApMine))
            feature("AP MINE", "", true);
        else if (mineKnown && flag(HexTankMine))
            feature("TANK MINE", "", true);
        // This catches Teller mines that the obstacle block passed over, such as those in water or
        // beside obstacles. On a hidden hex without clearing equipment, one in water stays
        // unlisted. A flame mine can still follow a Teller mine listed above, but not one listed
        // here.
        if (flag(HexTellerMine) && !tellerShown && !(hidden && !clearing && water))
            feature("TELLER MINE", "", true);
        else if (flag(HexFlameMine) && !(hidden && !clearing))
            feature("FLAME MINE", "", true);
    }

    // Fortifications.
    if (!hidden || humanHeld || (spottedByOther && !engine.IsObstructingTerrain(x, y)))
    {
        const Direction facing = engine.FortificationFacing(x, y);
        auto protection = [&](int index) { return Format("%d%s", engine.Parameter(index), ""); };
        // Only the first match is listed. A cave takes the pillbox protection, with "(NT)" added
        // when the tunnel move cost is 0, and craters come without an owner line.
        if (flag(HexImproved))
            feature("IMPROVED", protection(Parameters::ImprovedProtection), true);
        else if (flag(HexTrench))
            feature("TRENCH", protection(Parameters::TrenchProtection), true);
        else if (flag(HexBunker))
            feature(Faced("BUNKER", facing), protection(Parameters::BunkerProtection), true);
        else if (flag(HexPillbox))
            feature(Faced("PILLBOX", facing), protection(Parameters::PillboxProtection), true);
        else if (flag(HexCave))
            feature(Faced(engine.Parameter(Parameters::TunnelMoveCost) == 0 ? "CAVE (NT)" : "CAVE", facing),
                    protection(Parameters::PillboxProtection), true);
        else if (flag(HexCratered))
            feature("CRATERED", protection(Parameters::CrateredProtection), false);
        if (flag(HexGrappling))
            feature("GRAPPLING", "", !shown);
    }

    // Sewers and tunnels need a hex held by a human side even when nothing is hidden.
    if (humanHeld)
    {
        if (flag(HexSewer))
            feature("SEWER", "", !shown);
        else if (flag(HexTunnel))
            feature("TUNNEL", "", !shown);
    }
}

} // namespace

std::vector<TerrainBox::Slot> TerrainBox::Slots(const Count& engine, int x, int y)
{
    std::vector<Slot> slots;
    if (!engine.Contains(x, y))
        return slots;
    // One writer serves all the helpers; a second one would start again at slot 0 and overlay the
    // first lines.
    SlotWriter out(slots);
    TerrainLines(engine, x, y, out);
    out.Line("Elevation", Format("%d%s", engine.Elevation(x, y), "m"), kWhite);
    out.Line("Visibility", Format("%d%s", engine.Visibility(), "h"), kWhite);
    ObjectiveLine(engine, x, y, out);
    FortificationLines(engine, x, y, out);
    if (engine.HasHexFlags(x, y, HexGas))
        out.Line("GAS", "", kLime);
    return slots;
}

std::vector<TerrainBox::SideLabel> TerrainBox::SideLabels(const Count& engine, int x, int y)
{
    // Offsets from the hexagon's centre, clockwise from the top in the order of
    // DirectionFromIndex, with y growing downwards. The inner ring keeps a second kind of feature
    // apart from the outer one on the same side.
    static const std::array<Point, 6> outer = {{{0, -48}, {29, -24}, {29, 24}, {0, 48}, {-29, 24}, {-29, -24}}};
    static const std::array<Point, 6> inner = {{{0, -36}, {19, -12}, {19, 12}, {0, 36}, {-19, 12}, {-19, -12}}};
    std::vector<SideLabel> labels;
    if (!engine.Contains(x, y))
        return labels;
    const DirectionMask works = engine.Works(x, y);
    for (int i = 0; i < 6; ++i)
    {
        const Direction side = DirectionFromIndex(i);
        const auto at = static_cast<std::size_t>(i);
        if (works.Has(side))
        {
            // Works take the place of every other feature on that side.
            labels.push_back({outer[at], "Works"});
            continue;
        }
        for (int feature = 0; feature < HexsideFeatureCount; ++feature)
        {
            if (!engine.HexsideMask(x, y, feature).Has(side))
                continue;
            const std::string name = HexsideFeatureName(feature).c_str();
            if (name.empty())
                continue;
            // The comparison relies on the numbering of the features: those up to FeatureRail go
            // outside, and the hedgerow is the one exception beyond it.
            const bool isOuter = feature <= FeatureRail || feature == FeatureHedgeRow;
            labels.push_back({isOuter ? outer[at] : inner[at], name});
        }
    }
    return labels;
}

std::string TerrainBox::CentreText(const Count& engine, int x, int y)
{
    // An empty text makes Compose leave the number out.
    if (!engine.Contains(x, y) || !engine.ShowsUnits(x, y))
        return "";
    const int side = SideOfNationality(engine.HexNationality(x, y));
    if (IsSide(side) && engine.IsAIFog(side))
        return "";
    // A stack value of 7 reads "7" within the road stacking limit and "7X" beyond it.
    return Format(engine.IsWithinRoadStacking(x, y) ? "%d%s" : "%dX", engine.StackValue(x, y), "");
}

std::vector<Point> TerrainBox::HexagonCorners()
{
    // Six corners around a centre at 0,0, clockwise from the top left. Compose closes the outline
    // by repeating the first.
    return {{-17, -30}, {17, -30}, {35, 0}, {17, 30}, {-17, 30}, {-35, 0}};
}

Rect TerrainBox::SlotRect(int left, int slot)
{
    // Both slots of a line get the same 104-pixel rectangle, and only their alignment separates
    // them. Slots 4 and 5, for example, run from 33 to 47 below the top.
    const int top = 14 * (slot / 2) + 5;
    return {left + 10, top, left + 114, top + 14};
}

namespace
{
// The rectangles of a line's label (even slot) and value (odd slot): the
// whole slot width each while both fit side by side, else the width shared
// out in proportion to the texts' widths.
void ShareLine(PanelDraw& label, PanelDraw& value, const TerrainBox::Measure& measure)
{
    if (!measure)
        return;
    const int labelWidth = measure(label.text);
    const int valueWidth = measure(value.text);
    const int width = label.dest.width();
    // A negative width counts as no measurement, and the full rectangles stay.
    if (labelWidth < 0 || valueWidth < 0 || labelWidth + TerrainBox::kSlotGap + valueWidth <= width)
        return;
    // A room of at least 2 keeps the clamp's bounds in order and leaves each text one pixel or
    // more. With a room of 100, a label 90 wide and a value 30 wide, the label gets 75 and the
    // value the remaining 25.
    const int room = std::max(width - TerrainBox::kSlotGap, 2);
    const int labelRoom = std::clamp(room * labelWidth / std::max(labelWidth + valueWidth, 1), 1, room - 1);
    label.dest.right = label.dest.left + labelRoom;
    value.dest.left = value.dest.right - (room - labelRoom);
}
} // namespace

void TerrainBox::Compose(const Count& engine, int x, int y, int left, platform::Size box, bool details,
                         PanelDrawList& out, const Measure& measure)
{
    const Rect area = platform::rectOfSize(left, 0, box.cx, box.cy);
    // An empty box drops the background only; the texts or the hexagon are still added.
    if (box.cx > 0 && box.cy > 0)
    {
        PanelDraw picture;
        picture.op = PanelDraw::Picture;
        picture.picture = PanelPicture::TerrainBox;
        picture.dest = area;
        out.push_back(picture);
    }
    if (!details)
    {
        // The list may already hold steps of other parts of the panel, so the pairing below starts
        // at the first text added here. Label and value are adjacent because SlotWriter pushes
        // them one after the other; an equal top and the right-aligned format identify the pair.
        const std::size_t first = out.size();
        for (const Slot& slot : Slots(engine, x, y))
        {
            PanelDraw text;
            text.op = PanelDraw::Text;
            text.dest = SlotRect(left, slot.slot);
            text.text = slot.text;
            text.colour = slot.colour;
            text.font = PanelFont::TerrainText;
            text.effect = TextEffect::Shadow;
            text.format = (slot.slot % 2 ? platform::DT_RIGHT : platform::DT_LEFT) | platform::DT_TOP |
                          platform::DT_SINGLELINE | platform::DT_NOPREFIX;
            text.clip = area;
            out.push_back(text);
        }
        // A label followed by the value on its line.
        for (std::size_t i = first; i + 1 < out.size(); ++i)
            if (out[i].dest.top == out[i + 1].dest.top && !(out[i].format & platform::DT_RIGHT) &&
                (out[i + 1].format & platform::DT_RIGHT))
                ShareLine(out[i], out[i + 1], measure);
        return;
    }

    const Point centre{left + box.cx / 2, box.cy / 2};
    PanelDraw hexagon;
    hexagon.op = PanelDraw::Hexagon;
    const std::vector<Point> corners = HexagonCorners();
    // The seventh point wraps round to corner 0, which closes the outline.
    for (std::size_t i = 0; i < 7; ++i)
        hexagon.points[i] = {centre.x + corners[i % 6].x, centre.y + corners[i % 6].y};
    hexagon.clip = area;
    out.push_back(hexagon);

    // Each label is centred in an 80 by 16 rectangle around its point. The effect is left at
    // Plain, unlike the shadowed slot texts.
    auto centred = [&](Point at, const std::string& text) {
        PanelDraw label;
        label.op = PanelDraw::Text;
        label.dest = {at.x - 40, at.y - 8, at.x + 40, at.y + 8};
        label.text = text;
        label.colour = kWhite;
        label.font = PanelFont::DetailsText;
        label.format = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
        label.clip = area;
        out.push_back(label);
    };
    for (const SideLabel& label : SideLabels(engine, x, y))
        centred({centre.x + label.offset.x, centre.y + label.offset.y}, label.text);
    // The number comes last, so it is drawn over the hexagon and the side labels.
    const std::string stacking = CentreText(engine, x, y);
    if (!stacking.empty())
        centred(centre, stacking);
}
