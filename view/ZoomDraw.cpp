/*
 * Paints counters and hex markers in the 3D modes and hands the 2D modes to ForcesDraw. DrawUnits
 * visits the hexes from back to front, HexPass3D layers the markers of one hex by what the viewer
 * may know, and DrawFigures places the counters that Slots picks. A figure's sheet follows from
 * weapon flags and the picture lists read at construction. Bitmaps are loaded once, after the
 * window exists, and a missing one leaves its sheet empty. Later pieces cover earlier ones, so the
 * order of calls is part of the result.
 */
#include "ZoomDraw.h"

#include "CheckFire.h"
#include "Dib.h"
#include "Direction.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"
#include "Units.h"
#include "UnitItem.h"
#include "WaitCursor.h"
#include "WeaponType.h"
#include "XCBitmap.h"

#include "gdi/Region.h"

#include <climits>
#include <fstream>
#include <string>

using namespace platform;

namespace
{

// 3D symbols.
constexpr int kSymBoobyTrap = 1;
constexpr int kSymApMines = 2;
constexpr int kSymTankMines = 3;
constexpr int kSymObstacles = 4;
constexpr int kSymDestroyedVehicle = 5;
constexpr int kSymSmoke = 6;
constexpr int kSymZoneCentre = 7;
constexpr int kSymTellerMines = 8;
constexpr int kSymFlameMines = 9;
constexpr int kSymGrappling = 19;
constexpr int kSymSewer = 20;
constexpr int kSymTunnel = 21;
// First of six gas cells, 24 to 29; HexPass3D picks one by the hex coordinates.
constexpr int kSymGas = 24;

// Map symbols drawn over the 3D figures.
constexpr int kPinned = 28;
// These two go to DrawSymbol, not DrawSymbol3D, for which 28 and 29 are gas cells.
constexpr int kDemoralized = 29;

// Cell sizes of the 3D sheets (full size; the zoom-out sheets halve them).
constexpr int kSymbolCell = 128;
constexpr int kVehicleW = 140, kVehicleH = 108;
constexpr int kFigureCell = 100;
constexpr int kBaseCell = 128;
constexpr int kTerrainW = 200, kTerrainH = 125;
constexpr int kGroundW = 200, kGroundH = 124;
constexpr int kLineW = 164, kLineH = 86;

// The sheet getters return references, so a refused index needs an empty pair that outlives the
// call.
const SheetPair kNoSheet;

void LogArt(const std::string& name, const std::string& why)
{
    LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "ZoomDraw",
               "%s is not drawn: %s\n", name.c_str(), why.c_str());
}

// One art file at a fixed game-folder name; null when missing or refused.
std::shared_ptr<XCBitmap> LoadArt(const std::string& name)
{
    const auto path = GameFiles::Game().Resolve(name);
    if (!path)
    {
        LogArt(name, "the file is missing");
        return nullptr;
    }
    const Dib dib(path->string().c_str());
    if (dib.IsEmpty())
    {
        LogArt(name, dib.Error());
        return nullptr;
    }
    return std::make_shared<XCBitmap>(dib);
}

// The size comes before the suffix: "3DInfantry" with suffix "a" asks for 3DInfantry100a.bmp and
// 3DInfantry50a.bmp. Each loads on its own, so one may be null while the other is there.
SheetPair LoadArtPair(const std::string& folder, const std::string& stem, const std::string& suffix = "")
{
    SheetPair pair;
    pair.full = LoadArt(folder + stem + "100" + suffix + ".bmp");
    pair.half = LoadArt(folder + stem + "50" + suffix + ".bmp");
    return pair;
}

// Accepts null and counters without an item, so a walk along a stack can use it as its end test.
bool IsWeapon(const ListNode<Counter>* node)
{
    return node && node->value.GetItem() && node->value.GetItem()->Kind() == KindWeapon;
}

} // namespace

ZoomDraw::ZoomDraw(CheckFire& engine) : ForcesDraw(engine)
{
    ReadPictureLists();
}

ZoomDraw::~ZoomDraw() = default;

// --- Picture lists ---------------------------------------------------------------

std::vector<int> ZoomDraw::ReadPictureList(std::istream& in)
{
    std::vector<int> list;
    int value = 0;
    while (in >> value)
        list.push_back(value);
    return list;
}

int ZoomDraw::ListEntry(const std::vector<int>& list, int picture)
{
    // With the list "3 13", picture 0 gives sheet 3, while picture 1 (no such sheet) and picture 2
    // (past the end) give sheet 1.
    if (picture < 0 || static_cast<std::size_t>(picture) >= list.size())
        return kDefaultSheet;
    const int sheet = list[static_cast<std::size_t>(picture)];
    // An entry that names no sheet counts as missing.
    return sheet >= 0 && sheet < kInfantrySheetCount ? sheet : kDefaultSheet;
}

// A list that fails to open stays empty, and ListEntry then answers the default sheet for each
// picture.
void ZoomDraw::ReadPictureLists()
{
    auto read = [](const char* name)
    {
        const auto path = GameFiles::Game().Resolve(name);
        if (!path)
        {
            LogArt(name, "the picture list is missing; weapons show the default figures");
            return std::vector<int>();
        }
        std::ifstream in(*path);
        if (!in)
        {
            LogArt(name, "the picture list cannot be read; weapons show the default figures");
            return std::vector<int>();
        }
        return ReadPictureList(in);
    };
    m_miscList = read("Info/Misc.dat");
    m_hvyWeaponsList = read("Info/HvyWeapons.dat");
    m_gunsList = read("Info/Guns.dat");
}

// --- Decisions ---------------------------------------------------------------------

int ZoomDraw::WeaponSheet(const WeaponType* type, int picture) const
{
    if (!type)
        return kDefaultSheet;
    // The order of the tests matters: a radio wins over the other flags, and a towed gun is
    // settled before the crew is looked at. Heavy leads to the Misc list on each path below. A
    // weapon with crew 3, picture 4 and none of these flags takes entry 4 of the HvyWeapons list.
    const bool heavy = type->HasFlag(WeaponType::Heavy);
    if (type->HasFlag(WeaponType::Radio))
        return kRadioSheet;
    if (type->HasFlag(WeaponType::TowedGun))
        return ListEntry(heavy ? m_miscList : m_gunsList, picture);
    if (type->crew < 2 || type->HasFlag(WeaponType::OnVehicle))
        return heavy ? ListEntry(m_miscList, picture) : kDefaultSheet;
    return ListEntry(heavy ? m_miscList : m_hvyWeaponsList, picture);
}

int ZoomDraw::TeamSheet(const Node* team) const
{
    // The weapons that directly follow the team in the stack count as its own; the first other
    // counter ends the walk. A one-man weapon followed by a radio gives the radio sheet.
    for (const Node* node = team ? team->next : nullptr; IsWeapon(node); node = node->next)
    {
        const UnitItem* item = node->value.GetItem();
        const WeaponType* type = item->GetWeaponType();
        if (!type)
            continue;
        // A weapon one man carries, or one mounted on a vehicle, does not
        // change the team's figures.
        if ((type->crew < 2 || type->HasFlag(WeaponType::OnVehicle)) && !type->HasFlag(WeaponType::Heavy) &&
            !type->HasFlag(WeaponType::Radio) && !type->HasFlag(WeaponType::TowedGun))
            continue;
        return WeaponSheet(type, item->Picture());
    }
    return kDefaultSheet;
}

int ZoomDraw::FigureRow(const Node* counter) const
{
    const UnitItem* item = counter ? counter->value.GetItem() : nullptr;
    if (!item)
        return 0;
    switch (item->Kind())
    {
    case KindTeam:
        // Strengths 3 and 5 both show row 3. There is no lower bound: a negative strength gives a
        // negative row, which DrawFigure leaves undrawn.
        return std::min(counter->value.Strength(), 3);
    case KindLeader:
    {
        const Node* next = counter->next;
        if (!IsWeapon(next))
            return 0;
        const WeaponType* type = next->value.GetItem()->GetWeaponType();
        return type && type->HasFlag(WeaponType::Radio) ? 2 : 1;
    }
    default:
        return 0;
    }
}

// A filled slot is sure to have an item and a facing equal to its index, 0 to 5. DrawBase and
// DrawFigure rely on both without testing again.
std::array<const ZoomDraw::Node*, ZoomDraw::kSlotCount> ZoomDraw::Slots(int x, int y) const
{
    std::array<const Node*, kSlotCount> slots{};
    const CheckFire& rules = Rules();
    if (!rules.Contains(x, y))
        return slots;
    for (const Node* node = rules.StackAt(x, y).First(); node; node = node->next)
    {
        const int d = DirectionIndex(node->value.Facing());
        if (d < 0 || d >= kSlotCount || !node->value.GetItem())
            continue;
        // Carried weapons get no figure of their own; TeamSheet and FigureRow show them through
        // the carrier.
        if (rules.IsCarried(x, y, node) || !rules.IsCounterVisible(node, x, y))
            continue;
        slots[static_cast<std::size_t>(d)] = node;
    }
    return slots;
}

// --- Sheets ----------------------------------------------------------------------------

const SheetPair& ZoomDraw::InfantrySheet(int nationality, int sheet) const
{
    if (!IsNationality(nationality) || sheet < 0 || sheet >= kInfantrySheetCount)
        return kNoSheet;
    return m_infantry[static_cast<std::size_t>(nationality)][static_cast<std::size_t>(sheet)];
}

const SheetPair& ZoomDraw::BaseSheet(int nationality) const
{
    if (!IsNationality(nationality))
        return kNoSheet;
    return m_bases[static_cast<std::size_t>(nationality)];
}

void ZoomDraw::Load3DUnitArt()
{
    // Without a window the flag stays unset, so a later call from OnCreate or DrawUnits can still
    // load.
    if (m_unitArtLoaded || !isCreated())
        return;
    WaitCursor wait;
    const GameFiles& files = GameFiles::Game();
    for (int i = 0; i < kNationCount; ++i)
    {
        const std::string word = NationalityNameOrX(i).c_str();
        // Only the nationalities whose folder holds art.
        if (files.List(word + "/*.bmp").empty())
            continue;
        m_bases[static_cast<std::size_t>(i)] = LoadArtPair(word + "/", "3DBases");
        // A nationality that borrows another's figures loads only its own bases; DrawFigure looks
        // the figures up under the lender.
        if (ArtNationality(i) != i)
            continue;
        for (int s = 0; s < kInfantrySheetCount; ++s)
            m_infantry[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] =
                LoadArtPair(word + "/", "3DInfantry", std::string(1, static_cast<char>('a' + s)));
    }
    m_symbols3D = LoadSheetPair("3DSymbols");
    if (m_symbols3D.IsEmpty())
        LogArt("3DSymbols100.bmp", "no 3D symbols");
    // Asking first gives one log line for missing vehicles, where LoadArtPair could write one for
    // each size.
    if (files.Exists("Map/3DVehicles100.bmp"))
        m_vehicles3D = LoadArtPair("Map/", "3DVehicles");
    else
        LogArt("Map/3DVehicles100.bmp", "vehicles are not drawn in 3D");
    // Set even when files were missing, so that repaints neither search for them again nor repeat
    // the log lines.
    m_unitArtLoaded = true;
}

// --- View mode and window ------------------------------------------------------------------

void ZoomDraw::SetViewMode(int mode, bool keepCentre)
{
    if (mode < 0 || mode >= ModeCount)
        return;
    if (mode == 2 || mode == 3)
        Load3DUnitArt();
    SetViewModeKeepingCentre(mode, keepCentre);
}

int ZoomDraw::OnCreate()
{
    if (ForcesDraw::OnCreate() < 0)
        return -1;
    // Comes after the base call, because Load3DUnitArt does nothing until the window is created.
    if (Is3DMode())
        Load3DUnitArt();
    return 0;
}

// --- Drawing ---------------------------------------------------------------------------------

void ZoomDraw::DrawSymbol3D(DeviceContext& dc, int symbol, int cx, int cy) const
{
    if (symbol < 0)
        return;
    // Twelve symbols to a row: 19 lies in column 7 of row 1, at 896, 128.
    DrawPiece(dc, m_symbols3D, cx, cy, kSymbolCell, kSymbolCell, symbol % 12 * kSymbolCell,
              symbol / 12 * kSymbolCell);
}

void ZoomDraw::DrawTerrainCell(DeviceContext& dc, int column, int row, int cx, int cy) const
{
    DrawPiece(dc, Sheet3DTerrain, cx, cy - PieceLift(), kTerrainW, kTerrainH, column * kTerrainW,
              row * kTerrainH);
}

void ZoomDraw::DrawUnits(DeviceContext& dc, int firstColumn, int firstRow, int columns, int rows)
{
    if (!Is3DMode())
    {
        ForcesDraw::DrawUnits(dc, firstColumn, firstRow, columns, rows);
        return;
    }
    // The art comes with the first 3D picture, however the mode was entered.
    Load3DUnitArt();
    const CheckFire& rules = Rules();
    // From the back row to the front; within a row the odd columns, which
    // stand higher on the screen, before the even ones.
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int parity : {1, 0})
            for (int x = firstColumn; x < firstColumn + columns; ++x)
            {
                // The second modulo makes columns left of zero come out right: -1 % 2 is -1, which
                // becomes 1. Contains drops hexes off the map, so the range may run over its edge.
                if (((x % 2) + 2) % 2 != parity || !rules.Contains(x, y))
                    continue;
                if (NeedsDrawing(x, y))
                    HexPass3D(dc, x, y);
                // Stands outside the NeedsDrawing test, so an impassable hex gets this piece on
                // each call, over whatever HexPass3D drew there.
                if (rules.HasHexFlags(x, y, HexImpassable))
                {
                    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
                    DrawPiece(dc, Sheet3DBase, cx, cy + PieceLift() - cy % 2, kGroundW, kGroundH,
                              (ViewMode() == 2 ? 1 : 2) * kGroundW, 17 * kGroundH);
                }
            }
}

// Draws one hex from the bottom layer up: works and mines, figures, gas, smoke, zone mark,
// objective. Moving a block changes what covers what. Fog, taken for the owner of the works, gates
// most markers, while the figures have their own test, ShowsUnits.
void ZoomDraw::HexPass3D(DeviceContext& dc, int x, int y)
{
    const CheckFire& rules = Rules();
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    const int a = rules.FortificationOwner(x, y);
    const bool fog = IsFog(a);
    const bool spottedByOther = rules.SpottedValue(OtherSide(a), x, y) != 0;
    const bool revealed = rules.IsHexRevealed(x, y);
    const bool clearing = rules.HexHasClearingEquipment(x, y);
    const int terrain = rules.EffectiveTerrain(x, y, GroundCondition());
    const bool water = terrain == TerrainWater || terrain == TerrainShallow;
    // Mines may show when there is no fog or the hex has clearing equipment.
    const bool k = !fog || clearing;
    const std::uint32_t f = rules.HexFlags(x, y);
    const bool trenchSheet = !SheetFiles(Sheet2DTrench).IsEmpty();

    if ((f & HexTrench) && trenchSheet)
    {
        const int cell = T3DIndex(TrenchMask(x, y));
        DrawPiece(dc, Sheet3DTrench, cx, cy, kLineW, kLineH, cell % 6 * kLineW, cell / 6 * kLineH);
    }
    // Draws one marker at most: obstacles come before barriers, and barriers before teller mines.
    // Being spotted by the other side is enough here, while the works further down need a revealed
    // hex.
    if (!fog || spottedByOther)
    {
        if (f & HexObstacles)
            DrawSymbol3D(dc, kSymObstacles, cx, cy);
        else if (f & HexBarriers)
        {
            const int own = rules.Terrain(x, y);
            DrawTerrainCell(dc, own == TerrainWater || own == TerrainSand || own == TerrainShallow ? 5 : 4,
                            10, cx, cy);
        }
        else if ((f & HexTellerMine) && !water)
            DrawSymbol3D(dc, kSymTellerMines, cx, cy);
    }
    if (rules.HexHeldByHumanSide(x, y))
    {
        if (f & HexSewer)
            DrawSymbol3D(dc, kSymSewer, cx, cy);
        if (f & HexTunnel)
            DrawSymbol3D(dc, kSymTunnel, cx, cy);
    }
    if (!fog || revealed)
    {
        // Draws the first mine symbol that passes. Teller mines have a looser test: under fog
        // without clearing equipment they still show on dry ground. Such a hex with both tank and
        // teller mines therefore shows the teller mines.
        if ((f & HexBoobyTrap) && k)
            DrawSymbol3D(dc, kSymBoobyTrap, cx, cy);
        else if ((f & HexApMine) && k)
            DrawSymbol3D(dc, kSymApMines, cx, cy);
        else if ((f & HexTankMine) && k)
            DrawSymbol3D(dc, kSymTankMines, cx, cy);
        else if ((f & HexTellerMine) && !(fog && !clearing && water))
            DrawSymbol3D(dc, kSymTellerMines, cx, cy);
        else if ((f & HexFlameMine) && k)
            DrawSymbol3D(dc, kSymFlameMines, cx, cy);
        // Alternates two drawings of a work by hex, staying at 0 or 1 for negative sums. A bunker
        // at 4, 5 has v = 1 and takes column 3 of row 8.
        const int v = ((x + y) % 2 + 2) % 2;
        // Only the first matching work is drawn. With the trench sheet loaded the trench is
        // already down and its branch is skipped, so a bunker in the same hex can still show.
        if (f & HexImproved)
        {
            const bool builtUp =
                terrain == TerrainTown || terrain == TerrainCity || terrain == TerrainIndustrial;
            DrawTerrainCell(dc, v + (builtUp ? 2 : 0), 10, cx, cy);
        }
        else if ((f & HexTrench) && !trenchSheet)
            DrawTerrainCell(dc, v, 8, cx, cy);
        else if (f & HexBunker)
            DrawTerrainCell(dc, v + 2, 8, cx, cy);
        else if (f & HexPillbox)
            DrawTerrainCell(dc, v + 4, 8, cx, cy);
        else if (f & HexCave)
            DrawTerrainCell(dc, v + 4, 9, cx, cy);
        else if (f & HexGrappling)
            DrawSymbol3D(dc, kSymGrappling, cx, cy);
    }
    if (rules.ShowsUnits(x, y) && ShowUnits())
        DrawFigures(dc, x, y);
    if (f & HexGas)
        DrawSymbol3D(dc, kSymGas + ((x + y) % 6 + 6) % 6, cx, cy);
    if (rules.Smoke(x, y) != -1)
        DrawSymbol3D(dc, kSymSmoke, cx, cy);
    if (rules.IsZoneCentre(x, y))
        DrawSymbol3D(dc, kSymZoneCentre, cx, cy);
    if (ShowObjectives() && rules.IsObjectiveVisible(rules.ObjectiveAt(x, y), x, y))
        DrawObjective(dc, x, y);
}

void ZoomDraw::DrawFigures(DeviceContext& dc, int x, int y)
{
    const CheckFire& rules = Rules();
    const auto slots = Slots(x, y);
    const auto points = SlotPoints(x, y);
    // Higher hexes in front hide the figures that stand behind their edge.
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    bool front = false;
    // Starts as the rectangle around the hex and loses the prism of each higher neighbour in
    // front. It is applied only when front is set; otherwise figures may reach beyond the
    // rectangle.
    Region clip = Region::fromRect({cx - ColumnStep(), cy - RowStep(), cx + ColumnStep(), cy + RowStep()});
    for (Direction d : {Direction(Direction::DnL), Direction(Direction::Dn), Direction(Direction::DnR)})
    {
        int nx = 0, ny = 0;
        if (rules.Neighbour(d, x, y, nx, ny) && rules.ElevationLevel(nx, ny) > rules.ElevationLevel(x, y))
        {
            const auto prism = HexPrismPolygon(nx, ny);
            clip = clip.subtracted(Region::fromPolygon(prism.data(), static_cast<int>(prism.size())));
            front = true;
        }
    }
    // Up stands behind the clip; the others in the order of their depth.
    constexpr int kLater[] = {1, 5, 2, 4, 3};
    // The bases go down in the first pass, the figures in the second, so that no base covers a
    // figure of a neighbouring slot.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto draw = [&](int slot)
        {
            const Node* counter = slots[static_cast<std::size_t>(slot)];
            if (!counter)
                return;
            const Point p = points[static_cast<std::size_t>(slot)];
            if (pass == 0)
                DrawBase(dc, counter, x, y, p);
            else
                DrawFigure(dc, counter, p);
        };
        // Drawn before the clip is selected. This is why each pass must undo the clip at its end,
        // or the Up figure of the second pass would be cut.
        draw(0);
        const bool hadClip = dc.hasClip();
        Region old;
        if (front)
        {
            if (hadClip)
                old = dc.clipRegion();
            // Narrows the caller's clip rather than replacing it, so nothing is drawn outside the
            // area the caller allowed.
            const Region inner = hadClip ? old.intersected(clip) : clip;
            dc.selectClipRegion(&inner);
        }
        for (int slot : kLater)
            draw(slot);
        if (front)
            dc.selectClipRegion(hadClip ? &old : nullptr);
    }
}

void ZoomDraw::DrawBase(DeviceContext& dc, const Node* counter, int x, int y, Point p) const
{
    const UnitItem* item = counter->value.GetItem();
    if (item->Kind() != KindTeam && item->Kind() != KindLeader)
        return;
    // The base shows the counter's own nationality.
    const int column = IsHighlighted(counter, x, y) ? 1 : 0;
    DrawPiece(dc, BaseSheet(item->Nationality()), p.x, p.y, kBaseCell, kBaseCell, column * kBaseCell, 0);
}

void ZoomDraw::DrawFigure(DeviceContext& dc, const Node* counter, Point p) const
{
    const UnitItem* item = counter->value.GetItem();
    const int facing = DirectionIndex(counter->value.Facing());
    if (item->Kind() == KindVehicle)
    {
        const int picture = item->Picture();
        // Keeps picture * 108 within int; the largest picture accepted is 19884107. A refused
        // picture draws no vehicle, yet the destroyed mark below can still appear.
        if (picture >= 0 && picture <= INT_MAX / kVehicleH)
            DrawPiece(dc, m_vehicles3D, p.x, p.y, kVehicleW, kVehicleH, facing * kVehicleW,
                      picture * kVehicleH);
        if (counter->value.HasStatus(Counter::Destroyed))
            DrawSymbol3D(dc, kSymDestroyedVehicle, p.x + UnitCellSize() / 4, p.y - UnitCellSize() / 8);
        return;
    }
    int sheet = 0;
    switch (item->Kind())
    {
    case KindTeam:
        sheet = TeamSheet(counter);
        break;
    case KindLeader:
        sheet = 0;
        break;
    case KindWeapon:
        sheet = WeaponSheet(item->GetWeaponType(), item->Picture());
        break;
    default:
        return;
    }
    // The figures show the nationality whose art the counter's uses.
    const int nationality = item->Nationality();
    const int art = IsNationality(nationality) ? ArtNationality(nationality) : -1;
    // Columns 0 to 5 are the facings, and 6 to 11 the same facings on the ground: facing 2 on the
    // ground is column 8, at 800.
    const int column = facing + (counter->value.HasStatus(Counter::OnGround) ? 6 : 0);
    const int row = FigureRow(counter);
    if (row >= 0)
        DrawPiece(dc, InfantrySheet(art, sheet), p.x, p.y - Scaled(16), kFigureCell, kFigureCell,
                  column * kFigureCell, row * kFigureCell);
    if (item->Kind() == KindTeam)
    {
        // A team that is both pinned and demoralized shows only the pinned mark. The marks do not
        // depend on the figure having been drawn.
        if (counter->value.HasStatus(Counter::Pinned))
            DrawSymbol(dc, kPinned, p.x, p.y);
        else if (counter->value.HasStatus(Counter::Demoralized))
            DrawSymbol(dc, kDemoralized, p.x, p.y);
    }
}
