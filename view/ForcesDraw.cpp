/*
 * Draws the 2D layer of counters, fortification markers, objectives, gas and smoke over the map,
 * and the unit marks on the overview. DrawMapRect leads to DrawUnits, which runs HexPass on the
 * hexes that NeedsDrawing picks; HexPass calls the marker, stack and objective drawing in order.
 * The option and highlight setters store state that this pass reads, and most of them ask for a
 * redraw. The pictures come from sheets loaded in OnCreate, which must have run before they can
 * show. Highlights keep bare pointers to counters and items, so ResetForScenario has to drop them
 * when a battle ends.
 */
#include "ForcesDraw.h"

#include "CheckFire.h"
#include "CompoundItem.h"
#include "Direction.h"
#include "Dib.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Hex.h"
#include "Item.h"
#include "Logging.h"
#include "Objective.h"
#include "UnitItem.h"
#include "Units.h"
#include "VehicleType.h"
#include "WeaponType.h"
#include "XCBitmap.h"

#include "gdi/Brush.h"
#include "gdi/Pen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform;

namespace
{

// Hex flag groups the pass reads.
constexpr std::uint32_t kWorks = HexImproved | HexTrench | HexBunker | HexPillbox | HexCave | HexGrappling;
// Teller mines are in this group but are also tested alone, because water hides them under rules
// of their own.
constexpr std::uint32_t kMines = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;

// Symbols of the map view's symbol sheet.
constexpr int kPlainUnit = 0;
constexpr int kDestroyedCounter = 40;
constexpr int kDestroyedVehicle = 41;
constexpr int kPinned = 28;
constexpr int kDemoralized = 29;
// The first of six arrows, 30..35, one per direction index; the immobile arrows take 78..83 in the
// same way.
constexpr int kFacing = 30;
constexpr int kImmobileFacing = 78;
constexpr int kZoneCentre = 57;
constexpr int kSmoke = 60;
constexpr int kGasSymbol = 84;
constexpr int kLeaderLevel = 48;
constexpr int kLeaderWithoutFormation = 53;
constexpr int kTeam = 55;
constexpr int kCrewServedTeam = 56;
constexpr int kLeaderMark = 66;
constexpr int kRidersOrCargo = 72;
constexpr int kCarriesCrewServed = 73;
constexpr int kCarriesClearing = 74;

// OnCreate uses the sheet number as the index here, so the names must keep the order of the sheet
// enum.
constexpr const char* kUnitSheetStems[ForcesDraw::UnitSheetCount] = {
    "2DUnits", "2DUnitsAlt", "2DWeapons", "2DHvyWeapons", "2DGuns", "2DVehicles", "2DMisc",
};

// Returned by reference where a nationality or sheet number is out of range, so callers always get
// a pair to read.
const SheetPair kNoSheet;

// x mod 6 in 0..5 whatever the sign of x.
int Mod6(int x)
{
    // The C++ remainder takes the sign of x: for -7 it is -1, and adding 6 gives 5. The outer
    // remainder brings 6..11 back into range when x is not negative.
    return ((x % 6) + 6) % 6;
}

} // namespace

ForcesDraw::ForcesDraw(CheckFire& engine) : MapCopy(engine), m_rules(engine) {}

ForcesDraw::~ForcesDraw() = default;

// --- Options -----------------------------------------------------------------

void ForcesDraw::SetShowUnits(bool on)
{
    m_showUnits = on;
    RedrawAll();
}

void ForcesDraw::SetWeaponsMode(int mode)
{
    // Any number is folded into 0..2, so a caller may step past the end: 3 becomes 0 and -1
    // becomes 2. DrawCounterFace gives the modes their meaning for weapons without a crew.
    m_weaponsMode = ((mode % 3) + 3) % 3;
    RedrawAll();
}

void ForcesDraw::SetShowObjectives(bool on)
{
    m_showObjectives = on;
    RedrawAll();
}

void ForcesDraw::SetSpecialMarkersOnTop(bool on)
{
    m_specialMarkersOnTop = on;
    // HexPass reads this option, and DrawUnits never reaches it in a 3D mode, so there the value
    // is just stored.
    if (!Is3DMode())
        RedrawAll();
}

void ForcesDraw::SetNatoSymbols(bool on)
{
    m_natoSymbols = on;
    if (!Is3DMode())
        RedrawAll();
}

void ForcesDraw::SetCompanyMarkings(bool on)
{
    m_companyMarkings = on;
    RedrawAll();
}

void ForcesDraw::SetAlternativeHighlighting(bool on)
{
    m_alternativeHighlighting = on;
    // The option changes which highlighted cell is taken, so without a highlight the picture stays
    // the same.
    if (m_highlightMode != HighlightNone)
        RedrawAll();
}

void ForcesDraw::SetAlternateGraphics(bool on)
{
    if (on == m_alternateGraphics)
        return;
    m_alternateGraphics = on;
    // Before the window exists the choice is just stored, and OnCreate loads the matching sheets
    // later.
    if (isCreated())
        LoadUnitPictures();
    RedrawAll();
}

// Choosing the active mode again turns highlighting off. The organisation and the unit list are
// emptied in either case, so a mode that needs them has its own setter.
void ForcesDraw::SetHighlightMode(int mode)
{
    m_highlightOrganization = nullptr;
    m_highlightMode = mode == m_highlightMode ? HighlightNone : mode;
    m_highlightUnits.clear();
    RedrawAll();
}

// Keeps the pointer alone, so the item must live until this method replaces it or
// SetHighlightMode, SetCommandedHighlight or ResetForScenario clears it.
void ForcesDraw::SetOrganizationHighlight(const Item* item)
{
    m_highlightMode = item ? HighlightOrganization : HighlightNone;
    if (item != m_highlightOrganization)
    {
        m_highlightOrganization = item;
        RedrawAll();
    }
}

// Call this before AddHighlightUnit, because it empties the list that method fills. Neither of
// them redraws, so the caller asks for that once the list is complete.
void ForcesDraw::SetTargetHighlight(int x, int y)
{
    m_highlightMode = HighlightTarget;
    m_targetHex = HexPos(x, y);
    m_highlightUnits.clear();
}

void ForcesDraw::AddHighlightUnit(const Node* counter)
{
    if (counter)
        m_highlightUnits.push_back(counter);
}

// Both lists are copied, but as pointers: the lists may go after the call, the items may not.
// CommandedRule weighs the two against each other.
void ForcesDraw::SetCommandedHighlight(const List<const Item*>& own, const List<const Item*>& other)
{
    m_highlightMode = HighlightCommanded;
    m_highlightOrganization = nullptr;
    m_commandedOwn.clear();
    m_commandedOther.clear();
    for (const ListNode<const Item*>* node = own.First(); node; node = node->next)
        m_commandedOwn.push_back(node->value);
    for (const ListNode<const Item*>* node = other.First(); node; node = node->next)
        m_commandedOther.push_back(node->value);
    RedrawAll();
}

// --- Virtual operations ----------------------------------------------------------

bool ForcesDraw::IsHexDestroyed(int x, int y) const
{
    const Units& units = m_rules;
    return units.Contains(x, y) && units.HasHexFlags(x, y, HexDestroyedTerrain);
}

bool ForcesDraw::IsHexCratered(int x, int y) const
{
    const Units& units = m_rules;
    return units.Contains(x, y) && units.HasHexFlags(x, y, HexCratered);
}

DirectionMask ForcesDraw::MarkedSides(int x, int y) const
{
    const Units& units = m_rules;
    return units.Contains(x, y) ? units.Works(x, y) : DirectionMask();
}

// A target or commanded mode may stay set here; with its list empty its rule highlights nothing.
void ForcesDraw::ResetForScenario()
{
    if (m_highlightOrganization)
    {
        m_highlightOrganization = nullptr;
        m_highlightMode = HighlightNone;
    }
    // The counters and items of the old battle are gone: highlights that
    // name them would read freed memory.
    m_highlightUnits.clear();
    m_commandedOwn.clear();
    m_commandedOther.clear();
    MapCopy::ResetForScenario();
}

void ForcesDraw::DrawMapRect(DeviceContext& dc, const Rect& rect)
{
    // The lower layers go first, since the units are drawn over their picture.
    MapCopy::DrawMapRect(dc, rect);
    const HexRange range = HexRangeInRect(rect.left, rect.top, rect.width(), rect.height());
    DrawUnits(dc, range.firstColumn, range.firstRow, range.columns, range.rows);
}

void ForcesDraw::DrawUnits(DeviceContext& dc, int firstColumn, int firstRow, int columns, int rows)
{
    // The 3D modes draw their units in the layer above.
    if (Is3DMode())
        return;
    const Units& units = m_rules;
    for (int x = firstColumn; x < firstColumn + columns; ++x)
        for (int y = firstRow; y < firstRow + rows; ++y)
        {
            if (!units.Contains(x, y))
                continue;
            if (NeedsDrawing(x, y))
                HexPass(dc, x, y);
            // Drawn after HexPass, so the dark piece covers whatever the hex shows. It is the same
            // 2D cell that Draw::DrawShade uses: column 1 in view mode 0, else column 2.
            if (units.HasHexFlags(x, y, HexImpassable))
            {
                const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
                DrawPiece(dc, Sheet2DTerrain, cx, cy - cy % 2, 76, 62, (ViewMode() == 0 ? 1 : 2) * 76, 23 * 62);
            }
        }
}

// --- Decisions -----------------------------------------------------------------------

ColorRef ForcesDraw::CompanyColour(const char* name)
{
    int h = 0;
    for (const char* p = name; p && *p; ++p)
    {
        // The cast to signed char gives the same colour whether plain char is signed or not. At
        // the last letter p[1] is the terminating zero, so the pair stays inside the string.
        const int a = static_cast<signed char>(p[0]);
        const int b = static_cast<signed char>(p[1]);
        h ^= a * 5 + b * 36;
    }
    // Names with bytes above 127 give a negative h: the remainders are
    // taken into 0..5 so that every colour is a colour.
    int u = Mod6(h), v = Mod6(h / 6), w = Mod6(h / 36);
    // Dark colours are lifted by one step. With a sum of at most 3 no part exceeds 4 afterwards,
    // so 5 * 51 = 255 remains the top. A null or empty name gives 0, 0, 0 and ends as RGB(51, 51,
    // 51).
    if (u + v + w <= 3)
    {
        ++u;
        ++v;
        ++w;
    }
    return RGB(w * 51, v * 51, u * 51);
}

bool ForcesDraw::IsFog(int side) const
{
    // The side is checked first because an owner or nationality may belong to no side; such a hex
    // has no fog.
    return IsSide(side) && m_rules.IsAIFog(side);
}

bool ForcesDraw::IsFogFor(const Node* counter, int x, int y) const
{
    return IsFog(m_rules.EffectiveSide(counter->value.GetItem(), x, y));
}

// Counters that pass this test sit at the hex centre and take no step in StackPositions. A heavy
// gun does not pass and is stacked like a team.
bool ForcesDraw::IsVehicleOrGun(const Node* counter) const
{
    const UnitItem* item = counter->value.GetItem();
    if (!item)
        return false;
    if (item->Kind() == KindVehicle)
        return true;
    const WeaponType* type = item->Kind() == KindWeapon ? item->GetWeaponType() : nullptr;
    return type && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)) &&
           !type->HasFlag(WeaponType::Heavy);
}

bool ForcesDraw::TargetRule(const Node* counter, int x, int y) const
{
    const Units& units = m_rules;
    if (m_highlightUnits.empty() || !units.Contains(m_targetHex.x, m_targetHex.y))
        return false;
    const int side = SideOfNationality(units.HexNationality(x, y));
    // A counter on the same side as the target hex is never marked.
    if (side == SideOfNationality(units.HexNationality(m_targetHex.x, m_targetHex.y)))
        return false;
    // One listed unit is enough. A unit that can fire indirectly does not count when the counter
    // is airborne.
    for (const Node* unit : m_highlightUnits)
        if (m_rules.CanWeaponFireAt(unit, m_targetHex, HexPos(x, y)) &&
            (!m_rules.CanFireIndirect(unit->value) || !counter->value.IsAirborne()))
            return true;
    return false;
}

// The nearest commander decides. If own holds a battalion and other holds one of its companies,
// units of that company are not marked, while the rest of the battalion is.
bool ForcesDraw::CommandedRule(const Node* counter) const
{
    const Item* item = counter->value.GetItem();
    auto innermost = [item](const std::vector<const Item*>& items) -> const Item* {
        const Item* best = nullptr;
        // Keeps the deepest listed item that contains the unit: a candidate replaces the best so
        // far when that one contains it.
        for (const Item* candidate : items)
            if (candidate && candidate->Contains(item) && (!best || best->Contains(candidate)))
                best = candidate;
        return best;
    };
    const Item* own = innermost(m_commandedOwn);
    const Item* other = innermost(m_commandedOther);
    return own && (!other || other->Contains(own));
}

bool ForcesDraw::IsHighlighted(const Node* counter, int x, int y) const
{
    const UnitItem* item = counter ? counter->value.GetItem() : nullptr;
    // A weapon is never highlighted, whatever the mode.
    if (!item || item->Kind() == KindWeapon)
        return false;
    const Counter& c = counter->value;
    switch (m_highlightMode)
    {
    case HighlightSpotted:
        return m_rules.EnemyValueAt(x, y) == 2;
    case HighlightFixed:
        // Under fog the highlight would give away the counter's state, so it is withheld; the
        // organisation mode does the same.
        return c.HasStatus(Counter::Fixed) && !IsFogFor(counter, x, y);
    case HighlightOrganization:
        return m_highlightOrganization && m_highlightOrganization->Contains(item) && !IsFogFor(counter, x, y);
    case HighlightMoved:
        return c.Spent() != 0;
    case HighlightTarget:
        return TargetRule(counter, x, y);
    case HighlightBerserk:
        return c.HasStatus(Counter::Charging);
    case HighlightCommanded:
        return CommandedRule(counter);
    default:
        return false;
    }
}

// Decides whether DrawSpecialMarkers runs for the hex, while MarkerSymbol picks the symbol. The
// two repeat the same fog, water and clearing tests, so a change to one needs the matching change
// in the other.
bool ForcesDraw::HasSpecialMarkers(int x, int y) const
{
    const Units& units = m_rules;
    const int a = units.FortificationOwner(x, y);
    const bool fog = IsFog(a);
    const bool spottedByOther = units.Spotted(OtherSide(a), x, y) != 0;
    const bool revealed = units.IsHexRevealed(x, y);
    const bool clearing = m_rules.HexHasClearingEquipment(x, y);
    const int terrain = units.EffectiveTerrain(x, y, GroundCondition());
    const bool water = terrain == TerrainWater || terrain == TerrainShallow;
    const std::uint32_t f = units.HexFlags(x, y);
    // What the other side has spotted shows even under fog: obstacles and barriers anywhere, works
    // where the terrain does not obstruct, Teller mines out of water.
    if ((!fog || spottedByOther) &&
        ((f & (HexObstacles | HexBarriers)) || (!m_rules.IsObstructingTerrain(x, y) && (f & kWorks)) ||
         ((f & HexTellerMine) && !water)))
        return true;
    // A revealed hex shows its works under fog, but mines need clearing equipment in the hex as
    // well; a Teller mine outside water does not.
    if ((!fog || revealed) && ((f & kWorks) || ((f & HexTellerMine) && (!fog || clearing || !water)) ||
                               ((f & kMines) && (!fog || clearing))))
        return true;
    return units.HexHeldByHumanSide(x, y) && (f & (HexSewer | HexTunnel));
}

// The first match wins, so the order of the tests is the order of importance: a hex with obstacles
// and mines shows 4, the obstacles. A result of -1 means no symbol, and DrawSymbol ignores it.
int ForcesDraw::MarkerSymbol(int x, int y) const
{
    const Units& units = m_rules;
    const int a = units.FortificationOwner(x, y);
    const bool fog = IsFog(a);
    const bool spottedByOther = units.Spotted(OtherSide(a), x, y) != 0;
    const bool revealed = units.IsHexRevealed(x, y);
    const bool clearing = m_rules.HexHasClearingEquipment(x, y);
    const int terrain = units.EffectiveTerrain(x, y, GroundCondition());
    const bool water = terrain == TerrainWater || terrain == TerrainShallow;
    const bool trenchSheet = !SheetFiles(Sheet2DTrench).IsEmpty();
    const std::uint32_t f = units.HexFlags(x, y);
    const bool k = !fog || clearing;

    // What the other side has seen: obstacles, barriers, Teller mines.
    if (!fog || spottedByOther)
    {
        if (f & HexObstacles)
            return 4;
        // Barriers in water, shallows or sand have a symbol of their own.
        if (f & HexBarriers)
            return terrain == TerrainWater || terrain == TerrainSand || terrain == TerrainShallow ? 46 : 47;
        if ((f & HexTellerMine) && !water)
            return 71;
    }
    // Bunkers and pillboxes stand out above their trench.
    if (trenchSheet)
    {
        if (f & HexBunker)
            return 10;
        if (f & HexPillbox)
            return 11;
    }
    bool works = true; // step g, unless the hidden ones are skipped
    if (!fog || revealed)
    {
        if ((f & HexBoobyTrap) && k)
            return 5;
        if ((f & HexApMine) && k)
            return 6;
        if ((f & HexTankMine) && k)
            return 7;
        // Shown in all cases but one: under fog, in water, with no clearing equipment in the hex.
        if ((f & HexTellerMine) && !(fog && !clearing && water))
            return 71;
        if ((f & HexFlameMine) && k)
            return 68;
        works = !fog;
    }
    else
        works = false;
    // Under fog the works still show if the hex is revealed, or if the other side has spotted it
    // and the terrain does not obstruct. Without fog works is already true here.
    if (!works)
        works = revealed || (spottedByOther && !m_rules.IsObstructingTerrain(x, y));
    if (works)
    {
        if (f & HexImproved)
            return 8;
        // With a trench sheet the trench is drawn as a piece by DrawSpecialMarkers, so it needs no
        // symbol.
        if ((f & HexTrench) && !trenchSheet)
            return 9;
        if (f & HexBunker)
            return 10;
        if (f & HexPillbox)
            return 11;
        if (f & HexCave)
            return 59;
        if (f & HexGrappling)
            return 58;
    }
    if (units.HexHeldByHumanSide(x, y))
    {
        if (f & HexSewer)
            return 70;
        if (f & HexTunnel)
            return 69;
    }
    return -1;
}

// Must cover whatever HexPass can draw. Something added there but not here would appear just in
// hexes that are drawn for another reason. A smoke value of -1 means no smoke.
bool ForcesDraw::NeedsDrawing(int x, int y) const
{
    const Units& units = m_rules;
    return units.ShowsUnits(x, y) ||
           (m_showObjectives && units.IsObjectiveVisible(units.ObjectiveAt(x, y), x, y)) ||
           HasSpecialMarkers(x, y) || m_rules.IsAirborneHex(x, y) || units.Smoke(x, y) != -1 ||
           units.IsZoneCentre(x, y) || units.HasHexFlags(x, y, HexGas);
}

// Gives one point per shown unit, four at most, from the bottom of the stack to the top: element 0
// belongs to unit n and the last one to unit 1. DrawStack relies on that order.
std::vector<Point> ForcesDraw::StackPositions(int x, int y) const
{
    std::vector<Point> positions;
    const int n = std::min(m_rules.ShownUnitCount(x, y), 4);
    if (n <= 0)
        return positions;
    int k = n - 1;
    // A vehicle or gun stays at the centre and adds no step, so the stack spreads over one step
    // fewer.
    if (m_rules.HexHasVehicleOrGun(x, y) && n > 1)
        --k;
    const int s = ViewMode() == 1 ? 2 : 4;
    // Half the whole spread, so that the stack is centred. Three teams in view mode 0 give k = 2,
    // s = 4 and o = 4: offsets (-4, 4), (0, 0) and (4, -4).
    const int o = ViewMode() == 1 ? k : 2 * k;
    int px = HexPixelX(x, y) - o, py = HexPixelY(x, y) + o;
    for (int i = n; i >= 1; --i)
    {
        const Node* c = m_rules.ShownUnitAt(x, y, i);
        positions.push_back({px, py});
        if (c && !IsVehicleOrGun(c))
        {
            px += s;
            py -= s;
        }
    }
    return positions;
}

// --- Drawing ----------------------------------------------------------------------------

void ForcesDraw::DrawSymbol(DeviceContext& dc, int symbol, int cx, int cy) const
{
    if (symbol < 0)
        return;
    // The sheet has 12 symbols to a row: symbol 30 is column 6 of row 2, at (384, 128).
    DrawPiece(dc, Sheet2DSymbols, cx, cy, 64, 64, symbol % 12 * 64, symbol / 12 * 64);
}

void ForcesDraw::DrawCell(DeviceContext& dc, const SheetPair& sheet, int p, int n, int w, int h, int top,
                          int rowPitch, int cx, int cy) const
{
    // A picture number from a data file names no cell outside the sheet.
    if (p < 0 || p > INT_MAX / 2 / rowPitch)
        return;
    // For a team sheet with n = 5, w = 44, rowPitch = 38 and top = 2, picture 7 is read from (88,
    // 40).
    DrawPiece(dc, sheet, cx, cy, w, h, p % n * w, p / n * rowPitch + top);
}

void ForcesDraw::HexPass(DeviceContext& dc, int x, int y)
{
    const Units& units = m_rules;
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const bool unitsHere = units.ShowsUnits(x, y) || m_rules.IsAirborneHex(x, y);
    // With units switched off a plain counter stands for the whole stack, and markers, objectives,
    // gas and smoke are left out as well.
    if (!m_showUnits)
    {
        if (unitsHere)
            DrawSymbol(dc, kPlainUnit, cx, cy);
        return;
    }
    const bool markers = HasSpecialMarkers(x, y);
    // In this case the markers replace the stack, which is not drawn; otherwise they lie beneath
    // it.
    if (m_specialMarkersOnTop && markers)
        DrawSpecialMarkers(dc, x, y);
    else
    {
        if (markers)
            DrawSpecialMarkers(dc, x, y);
        if (unitsHere)
            DrawStack(dc, x, y);
    }
    if (m_showObjectives && units.IsObjectiveVisible(units.ObjectiveAt(x, y), x, y))
        DrawObjective(dc, x, y);
    // The variant comes from the position, so a redraw shows the same picture. Hex (7, 5) takes
    // gas symbol 84 + 12 % 5 = 86 and smoke symbol 60 + 12 % 6 = 60.
    if (units.HasHexFlags(x, y, HexGas))
        DrawSymbol(dc, kGasSymbol + (x + y) % 5, cx, cy);
    if (units.Smoke(x, y) != -1)
        DrawSymbol(dc, kSmoke + (x + y) % 6, cx, cy);
    if (units.IsZoneCentre(x, y))
        DrawSymbol(dc, kZoneCentre, cx, cy);
}

void ForcesDraw::DrawStack(DeviceContext& dc, int x, int y)
{
    const std::vector<Point> positions = StackPositions(x, y);
    const int n = static_cast<int>(positions.size());
    // Runs from the last unit to the first, so unit 1 ends on top. Index n - i matches the order
    // in which StackPositions filled the list.
    for (int i = n; i >= 1; --i)
    {
        const Node* c = m_rules.ShownUnitAt(x, y, i);
        if (!c || !c->value.GetItem())
            continue;
        const Point p = positions[static_cast<std::size_t>(n - i)];
        DrawCounterFace(dc, c, x, y, p.x, p.y);
        const bool vehicle = c->value.GetItem()->Kind() == KindVehicle;
        if (c->value.HasStatus(Counter::OnGround))
            DrawSymbol(dc, vehicle ? 2 : 1, p.x, p.y);
        if (vehicle)
        {
            DrawVehicleFacing(dc, c, p.x, p.y);
            // Riders are shown even under fog, cargo is not.
            if (m_rules.HasRiders(c) || (m_rules.VehicleHasCargo(c) && !IsFogFor(c, x, y)))
                DrawSymbol(dc, kRidersOrCargo, p.x, p.y);
        }
        // One state symbol at most: pinned hides demoralized.
        if (c->value.HasStatus(Counter::Pinned))
            DrawSymbol(dc, kPinned, p.x, p.y);
        else if (c->value.HasStatus(Counter::Demoralized))
            DrawSymbol(dc, kDemoralized, p.x, p.y);
    }
}

void ForcesDraw::DrawVehicleFacing(DeviceContext& dc, const Node* counter, int px, int py) const
{
    // A facing of several bits or none has no arrow.
    const int d = DirectionIndex(counter->value.Facing());
    if (d < 0 || d > 5)
        return;
    const bool destroyed = counter->value.HasStatus(Counter::Destroyed);
    // Immobile is tested before destroyed, so a vehicle with both states keeps an arrow and does
    // not get the destroyed symbol.
    if (counter->value.HasStatus(Counter::Immobile))
        DrawSymbol(dc, kImmobileFacing + d, px, py);
    else if (destroyed)
        DrawSymbol(dc, kDestroyedVehicle, px, py);
    else
        DrawSymbol(dc, kFacing + d, px, py);
    const VehicleType* type = counter->value.GetItem()->GetVehicleType();
    // A second arrow points to the opposite side: direction 4 gives (4 + 3) % 6 = 1.
    if (type && type->HasFlag(VehicleType::Bridge) && !destroyed)
        DrawSymbol(dc, kFacing + (d + 3) % 6, px, py);
}

// Draws from the bottom up: the nation's counter, the company colour, then the picture over both.
// An uncrewed weapon is a plain counter in weapons mode 1 and a picture without a counter in mode
// 2.
void ForcesDraw::DrawCounterFace(DeviceContext& dc, const Node* counter, int x, int y, int px, int py)
{
    const UnitItem* item = counter->value.GetItem();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const bool uncrewed = item->Kind() == KindWeapon && !m_rules.IsCrewed(counter);
    if (uncrewed && m_weaponsMode == 1)
    {
        DrawSymbol(dc, kPlainUnit, cx, cy);
        return;
    }
    // A destroyed unit returns here, so it has no nation counter, highlight or company colour.
    if (counter->value.HasStatus(Counter::Destroyed))
    {
        DrawSymbol(dc, kDestroyedCounter, cx, cy);
        DrawPicture(dc, counter, x, y, px, py);
        return;
    }
    const bool big = IsVehicleOrGun(counter);
    const int bx = big ? cx : px, by = big ? cy : py;
    if (!(uncrewed && m_weaponsMode == 2))
    {
        // Small counters use columns 0..2 and big ones 3..5, each as plain, highlighted and
        // alternatively highlighted. A vehicle with the alternative highlight takes column 5, read
        // from x = 320.
        int column = big ? 3 : 0;
        if (IsHighlighted(counter, x, y))
            column += m_alternativeHighlighting ? 2 : 1;
        DrawPiece(dc, NationSymbols(item->Nationality()), bx, by, 64, 64, column * 64, 0);
        DrawCompanyMarking(dc, counter, x, y, px, py);
    }
    DrawPicture(dc, counter, x, y, bx, by);
}

void ForcesDraw::DrawCompanyMarking(DeviceContext& dc, const Node* counter, int x, int y, int px, int py) const
{
    if (!m_companyMarkings || IsFogFor(counter, x, y))
        return;
    // Climbs to the nearest company-level item. If there is none the unit itself stays in company,
    // and its own name gives the colour.
    const Item* company = counter->value.GetItem();
    for (const Item* item = company; item; item = item->Parent())
        if (item->IsCompanyLevel())
        {
            company = item;
            break;
        }
    const int u = UnitCellSize();
    // The box is centred on the counter: for a cell size of 64 it runs from px - 16 to px + 16 and
    // from py - 14 to py + 14.
    const int left = px - u / 4, top = py - u / 4 + 2;
    dc.fillSolidRect({left, top, left + u / 2, top + u / 2 - 4}, CompanyColour(company->Name().c_str()));
}

void ForcesDraw::DrawPicture(DeviceContext& dc, const Node* counter, int x, int y, int px, int py)
{
    const UnitItem* item = counter->value.GetItem();
    const int picture = item->Picture();
    switch (item->Kind())
    {
    case KindVehicle:
        DrawCell(dc, m_unitSheets[SheetVehicles], picture, 4, 50, 24, 0, 24, px, py);
        return;
    case KindTeam:
    case KindLeader: {
        const bool leader = item->Kind() == KindLeader;
        if (m_natoSymbols)
        {
            if (leader)
            {
                const CompoundItem* formation = item->Parent();
                // Levels 0..6 have symbols of their own; a leader with no formation, or with a
                // level outside that range, takes the fallback.
                const int level = formation ? formation->Level() : -1;
                DrawSymbol(dc, level >= 0 && level <= 6 ? kLeaderLevel + level : kLeaderWithoutFormation, px, py);
            }
            else
                DrawSymbol(dc, m_rules.CarriesCrewServedWeapon(counter) ? kCrewServedTeam : kTeam, px, py);
            return;
        }
        // The gas mask sheet is optional; without it the normal figures are used.
        const SheetPair& sheet = counter->value.HasStatus(Counter::GasMask) && !m_unitSheets[SheetUnitsAlt].IsEmpty()
                                     ? m_unitSheets[SheetUnitsAlt]
                                     : m_unitSheets[SheetUnits];
        int p = picture;
        // A civilian among the other side's people wears the next row.
        if (counter->value.HasStatus(Counter::Civilian) &&
            SideOfNationality(item->Nationality()) != SideOfNationality(m_rules.HexNationality(x, y)) &&
            p >= 0 && p <= INT_MAX - 5)
            p += 5;
        DrawCell(dc, sheet, p, 5, 44, 36, 2, 38, px, py);
        if (leader)
            DrawSymbol(dc, kLeaderMark, px, py);
        if (m_rules.CarriesCrewServedWeapon(counter))
            DrawSymbol(dc, kCarriesCrewServed, px, py);
        if (m_rules.HasClearingLoad(counter))
            DrawSymbol(dc, kCarriesClearing, px, py);
        return;
    }
    case KindWeapon: {
        const WeaponType* type = item->GetWeaponType();
        if (!type)
            return;
        const bool heavy = type->HasFlag(WeaponType::Heavy);
        const bool gun = type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun);
        // The combined case must come first, or a heavy gun would be taken by one of the two tests
        // after it.
        if (heavy && gun)
            DrawCell(dc, m_unitSheets[SheetHvyWeapons], picture, 3, 34, 20, 0, 20, px, py);
        else if (heavy)
            DrawCell(dc, m_unitSheets[SheetMisc], picture, 5, 34, 34, 0, 34, px, py);
        else if (gun)
            DrawCell(dc, m_unitSheets[SheetGuns], picture, 2, 56, 26, 0, 26, px, py);
        else if (type->crew > 1 && !type->HasFlag(WeaponType::OnVehicle))
            DrawCell(dc, m_unitSheets[SheetHvyWeapons], picture, 3, 34, 20, 0, 20, px, py);
        else
            DrawCell(dc, m_unitSheets[SheetWeapons], picture, 10, 10, 34, 0, 34, px, py);
        return;
    }
    default:
        return;
    }
}

void ForcesDraw::DrawSpecialMarkers(DeviceContext& dc, int x, int y)
{
    const Units& units = m_rules;
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const std::uint32_t f = units.HexFlags(x, y);
    // The trench piece goes first so that the symbol and the arrow lie on it. Pieces stand six to
    // a row: cell 8 is read from (152, 62).
    if ((f & HexTrench) && !SheetFiles(Sheet2DTrench).IsEmpty())
    {
        const int cell = T2DIndex(TrenchMask(x, y));
        DrawPiece(dc, Sheet2DTrench, cx, cy, 76, 62, cell % 6 * 76, cell / 6 * 62);
    }
    DrawSymbol(dc, MarkerSymbol(x, y), cx, cy);
    // As with vehicles, a facing that is not a single direction has no arrow.
    const int d = DirectionIndex(units.FortificationFacing(x, y));
    if (d >= 0 && d <= 5)
        DrawSymbol(dc, kFacing + d, cx, cy);
}

DirectionMask ForcesDraw::TrenchMask(int x, int y) const
{
    // The trench runs towards the neighbouring works of the same owner.
    const Units& units = m_rules;
    const int owner = units.FortificationOwner(x, y);
    DirectionMask mask;
    for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
    {
        int nx = 0, ny = 0;
        if (units.Neighbour(d, x, y, nx, ny) && units.HasHexFlags(nx, ny, HexTrench | HexBunker | HexPillbox) &&
            units.FortificationOwner(nx, ny) == owner)
            mask.Add(d);
    }
    // With no works beside it the trench has no arm to draw, so a piece with three arms is used.
    if (mask.IsEmpty())
        mask = DirectionMask(Direction::Up | Direction::DnR | Direction::DnL);
    return mask;
}

void ForcesDraw::DrawObjective(DeviceContext& dc, int x, int y)
{
    const Units& units = m_rules;
    const Objective& objective = units.ObjectiveAt(x, y);
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    // An owner that is no nationality has no marker; its value still shows.
    DrawPiece(dc, NationSymbols(objective.owner), cx, cy, 64, 64, 6 * 64, 0);
    // Just view modes 0 and 2 add the value; the others show the marker alone.
    if (ViewMode() != 0 && ViewMode() != 2)
        return;
    char text[16] = "";
    switch (objective.type)
    {
    case Objective::Exit:
        // An owner under fog does not give its exit value away.
        if (IsFog(SideOfNationality(objective.owner)))
            std::snprintf(text, sizeof text, "?");
        else
            std::snprintf(text, sizeof text, "%d", objective.points);
        break;
    case Objective::Capture:
        // The value is widened before its sign is dropped, because the lowest int has no positive
        // counterpart in an int.
        std::snprintf(text, sizeof text, "%lld", std::llabs(static_cast<long long>(objective.points)));
        break;
    case Objective::Held:
    case Objective::Collateral:
        std::snprintf(text, sizeof text, "%d", objective.points);
        break;
    default:
        return;
    }
    const Font oldFont = dc.selectFont(m_smallFont);
    const int oldMode = dc.setBkMode(TRANSPARENT);
    Rect box{cx - 32, cy - 32, cx + 32, cy + 32};
    dc.drawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.setBkMode(oldMode);
    dc.selectFont(oldFont);
}

// --- Overview marks -------------------------------------------------------------------------

void ForcesDraw::DrawJumpMapImage(DeviceContext& dc, int w, int h)
{
    // The map picture comes first and the marks go over it.
    JumpMap::DrawJumpMapImage(dc, w, h);
    if (w <= 0 || h <= 0)
        return;
    const Units& units = m_rules;
    const int W = units.Width(), H = units.Height();
    // A mark is about one hex wide. With 300 pixels for 40 columns d is 8 and the mark is an
    // outlined box; with 120 pixels d is 4, so both sizes become 6 and the mark is plain.
    int d = w / W + 1, e = h / H + 1;
    const bool outlined = d > 5;
    if (d < 6)
        d = e = 6;
    // The mark is centred on the hex's overview point by taking off half its size.
    auto mark = [&](int x, int y, ColorRef colour) {
        const int mx = OverviewX(x, w) - d / 2, my = OverviewY(x, y, h) - e / 2;
        if (outlined)
        {
            const Brush old = dc.selectBrush(Brush(colour));
            dc.rectangle(mx, my, mx + d, my + e);
            dc.selectBrush(old);
        }
        else
            dc.fillSolidRect({mx, my, mx + d, my + e}, colour);
    };
    bool area = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
        {
            const int side = SideOfNationality(units.HexNationality(x, y));
            if (!IsSide(side) || !(units.ShowsUnits(x, y) || m_rules.IsAirborneHex(x, y)) ||
                !m_rules.HexHasActiveUnit(x, y))
                continue;
            mark(x, y, CounterColour(units.HexNationality(x, y)));
            if (m_highlightMode == HighlightOrganization && m_highlightOrganization &&
                m_rules.HexHasFormationUnit(x, y, m_highlightOrganization))
            {
                // The first hex found sets all four bounds; starting from 0 would stretch the area
                // to the map's corner.
                if (!area)
                {
                    minX = maxX = x;
                    minY = maxY = y;
                    area = true;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    // A second pass over the map, so that unit marks in neighbouring hexes cannot cover the yellow
    // ones.
    if (m_showObjectives)
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                if (units.IsObjectiveVisible(units.ObjectiveAt(x, y), x, y))
                    mark(x, y, RGB(255, 255, 0));
    if (!area)
        return;
    const int ax = OverviewX(minX, w), ay = OverviewY(minX, minY, h);
    const int bx = OverviewX(maxX, w), by = OverviewY(maxX, maxY, h);
    const int c = maxX - minX, r = maxY - minY;
    // The margin in pixels is a third of the span in hexes, and a span below 10 gets 5 more: 12
    // columns give 4 pixels on each side, 6 columns give 2 + 5 = 7.
    Rect box{ax - c / 3, ay - r / 3, bx + c / 3, by + r / 3};
    if (c < 10)
    {
        box.left -= 5;
        box.right += 5;
    }
    if (r < 10)
    {
        box.top -= 5;
        box.bottom += 5;
    }
    const Pen oldPen = dc.selectPen(Pen(PS_SOLID, 2, RGB(0, 0, 0)));
    const Brush oldBrush = dc.selectBrush(Brush::hollow());
    dc.ellipse(box);
    dc.selectBrush(oldBrush);
    dc.selectPen(oldPen);
}

// --- Sheets ---------------------------------------------------------------------------------

ColorRef ForcesDraw::CounterColour(int nationality) const
{
    // The plain counter is the first 64 x 64 cell; its middle is the face.
    const std::shared_ptr<XCBitmap>& sheet = NationSymbols(nationality).full;
    // Without a sheet, or with one too small or clear at that pixel, side 0 falls back to blue and
    // the rest to red.
    if (sheet && sheet->width() >= 64 && sheet->height() >= 64 && sheet->IsOpaqueAt(32, 32))
        return sheet->pixel(32, 32);
    return SideOfNationality(nationality) == 0 ? RGB(0, 0, 255) : RGB(255, 0, 0);
}

const SheetPair& ForcesDraw::NationSymbols(int nationality) const
{
    if (!IsNationality(nationality))
        return kNoSheet;
    return m_nationSymbols[static_cast<std::size_t>(nationality)];
}

const SheetPair& ForcesDraw::UnitSheetFiles(int sheet) const
{
    if (sheet < 0 || sheet >= UnitSheetCount)
        return kNoSheet;
    return m_unitSheets[static_cast<std::size_t>(sheet)];
}

// The two sizes load independently, and one that fails stays null. A file that is not found is
// passed over silently; one that cannot be read is logged.
SheetPair ForcesDraw::LoadFixedPair(const std::string& stem) const
{
    auto load = [](const std::string& name) -> std::shared_ptr<XCBitmap> {
        const auto path = GameFiles::Game().Resolve(name);
        if (!path)
            return nullptr;
        const Dib dib(path->string().c_str());
        if (dib.IsEmpty())
        {
            LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__,
                       "ForcesDraw::LoadFixedPair", "%s is not drawn: %s\n", name.c_str(), dib.Error().c_str());
            return nullptr;
        }
        return std::make_shared<XCBitmap>(dib);
    };
    SheetPair pair;
    pair.full = load(stem + "100.bmp");
    pair.half = load(stem + "50.bmp");
    return pair;
}

void ForcesDraw::LoadUnitPictures()
{
    const GameFiles& files = GameFiles::Game();
    // The full-size file alone decides for the alternative folder, and both sizes are then read
    // from there.
    auto folderOf = [this, &files](const char* stem) {
        const std::string alt = std::string("Map/Alt/") + stem;
        return m_alternateGraphics && files.Exists(alt + "100.bmp") ? alt : std::string("Map/") + stem;
    };
    m_unitSheets[SheetUnits] = LoadFixedPair(folderOf("2DUnits"));
    // The test looks in the normal folder even when alternative graphics are on. An empty pair
    // makes DrawPicture use the normal unit sheet.
    m_unitSheets[SheetUnitsAlt] =
        files.Exists("Map/2DUnitsAlt100.bmp") ? LoadFixedPair(folderOf("2DUnitsAlt")) : SheetPair();
}

int ForcesDraw::OnCreate()
{
    // A negative result from the base passes the failure on before any sheet is loaded.
    if (MapCopy::OnCreate() < 0)
        return -1;
    for (int i = 0; i < kNationCount; ++i)
        m_nationSymbols[static_cast<std::size_t>(i)] =
            LoadFixedPair(std::string(NationalityNameOrX(i).c_str()) + "/2DSymbols");
    LoadUnitPictures();
    // Starts at SheetWeapons because LoadUnitPictures has loaded the two unit sheets, the ones
    // that alternative graphics can change.
    for (int sheet = SheetWeapons; sheet < UnitSheetCount; ++sheet)
        m_unitSheets[static_cast<std::size_t>(sheet)] =
            LoadFixedPair(std::string("Map/") + kUnitSheetStems[sheet]);
    return 0;
}
