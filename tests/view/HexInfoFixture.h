#pragma once

// Test support for the hex information panel: a small engine of our own
// (data records with the weapon styles the panel tells apart, an order of
// battle of two nationalities, maps written in the map file format), probe
// panel art (every picture one solid colour, every sheet cell a colour that
// names its sheet, row and column) and the panel in an offscreen window.

#include "HexInfo.h"
#include "MapDrawFixture.h"

#include "CheckFire.h"
#include "Counter.h"
#include "GameNames.h"
#include "Hex.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "UnitItem.h"
#include "XCBitmap.h"

#include "gdi/Types.h"
#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/WindowTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace hexinfo_test
{

using mapdraw_test::kKey;
using platform::ColorRef;
using platform::RGB;

// Loads: lethality penetration range minimum reliability flags sounds
// picture radius length, name.
inline const char* const LoadsText = "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n"
                                     "30 5 20 2 6 0 -1 -1 -1 2 0 Shell\n"
                                     "20 10 0 0 6 0 -1 -1 -1 0 0 Charge\n"
                                     "40 12 6 0 6 16 -1 -1 -1 0 0 Rocket\n"; // increased against vehicles

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText = "1 6 0 0 0 1 Rifle\nBall\n"
                                       "2 5 2 0 1 1 MG\nBall\n"                // crewed
                                       "3 6 4 8 1 1 Howitzer\nShell\n"         // towed: gun style
                                       "3 6 4 40 2 1 BigGun\nShell\n"          // towed, own picture: heavy gun
                                       "4 6 0 32 3 1 Flamer\nBall\n"           // own picture: the Misc sheet
                                       "5 6 0 16 4 1 Satchel\nCharge\n"        // single use
                                       "2 6 0 4 5 1 CarMG\nBall\n"             // on vehicle
                                       "0 6 0 65536 6 2 Launcher\nRocket\nBall\n" // never divided, two loads
                                       "0 6 0 0 9999 1 Oddity\nBall\n"         // a picture off every sheet
                                       "0 5 0 131104 7 0 Horn\n";               // motivator with its own picture

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText = "0 2 20 10 4 6 0 0 0 0 Truck\n"
                                        "40 4 16 0 6 5 1 0 1 1 Tank\nCarMG\n"
                                        "5 3 10 6 3 6 2052 0 2 0 Sub\n"; // amphibious, diving

// Nationalist (40) and Republican (41). The leader stands in a platoon of
// the company.
inline const char* const OrderText = "2 100\n"
                                     "Republican C 1 Company\nBegin\n"
                                     "S 2 6 4 1 0 Team\n"
                                     "S 3 6 4 2 3 Armoured Team\n"
                                     "P 4 First Platoon\nBegin\nL 5 5 3 0 Hale\nEnd\n"
                                     "W 6 3 Rifle\nW 7 1 MG\nW 8 1 Howitzer\nW 9 1 BigGun\nW 10 1 Flamer\n"
                                     "W 11 1 Satchel\nW 12 1 CarMG\nW 13 1 Launcher\nW 14 1 Oddity\nW 18 1 Horn\n"
                                     "V 15 4 Truck\nV 16 4 Tank\nV 17 4 Sub\n"
                                     "End\n"
                                     "Nationalist C 50 Enemy\nBegin\n"
                                     "S 51 5 3 0 0 Enemy Team\nL 52 4 1 0 Enemy Leader\nW 53 1 Rifle\n"
                                     "End\n";

enum ItemId
{
    kTeam = 2,
    kArmouredTeam = 3,
    kPlatoon = 4,
    kLeader = 5,
    kRifle = 6,
    kMG = 7,
    kHowitzer = 8,
    kBigGun = 9,
    kFlamer = 10,
    kSatchel = 11,
    kCarMG = 12,
    kLauncher = 13,
    kOddity = 14,
    kTruck = 15,
    kTank = 16,
    kSub = 17,
    kHorn = 18,
    kEnemyTeam = 51,
    kEnemyLeader = 52,
    kEnemyRifle = 53,
};

constexpr int kRepublican = 41;
constexpr int kNationalist = 40;

// A map text of full format: terrain rows (map file codes), flat levels of
// 10 m steps, hexside features as (layer, x, y, mask).
struct SideFeature
{
    int layer, x, y, mask;
};
inline std::string MapText(const std::vector<std::string>& terrain, const std::vector<SideFeature>& features = {},
                           const std::vector<std::string>& levels = {})
{
    const int height = static_cast<int>(terrain.size());
    const int width = static_cast<int>(terrain[0].size());
    std::ostringstream out;
    out << "1 " << width << ' ' << height << " 0\n";
    for (int level = 0; level < Map::LevelCount; ++level)
        out << level * 10 << ' ';
    out << "-1\n0 0\n";
    for (const std::string& row : terrain)
        out << row << '\n';
    for (int y = 0; y < height; ++y)
        out << (y < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(y)]
                                                     : std::string(static_cast<std::size_t>(width), '0'))
            << '\n';
    for (int layer = 0; layer < HexsideFeatureCount; ++layer)
    {
        std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' '));
        bool used = false;
        for (const SideFeature& f : features)
            if (f.layer == layer)
            {
                char& c = rows[static_cast<std::size_t>(f.y)][static_cast<std::size_t>(f.x)];
                c = static_cast<char>(32 + ((c - 32) | f.mask));
                used = true;
            }
        if (!used)
            continue;
        out << "abcdefghijklmnopqrst"[layer] << '\n';
        for (const std::string& row : rows)
            out << row << '\n';
    }
    out << "x\n";
    return out.str();
}

// The engine with the test's controls: fog per side and a switch that hides
// every hex's units.
class PanelEngine : public CheckFire
{
public:
    bool IsAIFog(int side) const override { return IsSide(side) && fog[static_cast<std::size_t>(side)]; }
    bool ShowsUnits(int x, int y) const override { return !hideUnits && CheckFire::ShowsUnits(x, y); }

    void Build(const std::string& mapText)
    {
        std::istringstream loads(LoadsText), weapons(WeaponsText), vehicles(VehiclesText);
        Order().ReadDataFiles(loads, weapons, vehicles);
        std::istringstream order(OrderText), map(mapText);
        if (!Order().Read(order))
            throw std::runtime_error("test order of battle not read");
        if (!Map::Read(map))
            throw std::runtime_error("test map not read");
        if (!Load())
            throw std::runtime_error("test engine not loaded");
    }
    void SetParameter(int index, int value)
    {
        m_parameters.SetValue(index, value);
        TerrainChanged();
    }
    void SetVisibility(int visibility) { m_visibility = visibility; }

    UnitItem* Unit(int id) const
    {
        Item* item = Order().FindById(id);
        if (!item || !item->IsUnit())
            throw std::runtime_error("no test unit " + std::to_string(id));
        return static_cast<UnitItem*>(item);
    }
    // Puts a counter of the item at the bottom of the hex's stack.
    Counter& Put(int x, int y, int id)
    {
        return StackAt(x, y).Append(Counter(Unit(id)))->value;
    }

    std::array<bool, 2> fog{false, false};
    bool hideUnits = false;
};

// --- Probe panel art -----------------------------------------------------------

// A plain picture in one colour, or two halves (normal, selected).
inline void WritePlain(const std::filesystem::path& file, int w, int h, ColorRef left, ColorRef right)
{
    std::vector<std::uint8_t> index(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            index[static_cast<std::size_t>(y * w + x)] = 1;
    mapdraw_test::WriteIndexedBmp(file, w, h, {left, right}, index);
}

// A transparent sheet: cell (c, r) is solid (id, r, 16 c + 8) on the key.
struct PanelSheet
{
    const char* file;
    int id, cellW, cellH, columns, rows;
};
inline const std::vector<PanelSheet>& PanelSheets()
{
    static const std::vector<PanelSheet> sheets = {
        {"Info/Units.bmp", 51, 108, 94, 5, 2},     {"Info/UnitsAlt.bmp", 52, 108, 94, 5, 2},
        {"Info/Vehicles.bmp", 53, 260, 120, 4, 1}, {"Info/Weapons.bmp", 54, 38, 130, 10, 1},
        {"Info/VehWeapons.bmp", 55, 38, 130, 10, 1}, {"Info/HvyWeapons.bmp", 56, 179, 110, 3, 1},
        {"Info/Guns.bmp", 57, 260, 120, 2, 1},     {"Info/Misc.bmp", 58, 108, 110, 5, 1},
        {"Map/2DSymbols100.bmp", 59, 64, 64, 12, 2},
    };
    return sheets;
}
inline ColorRef CellColour(int sheetId, int column, int row)
{
    return RGB(sheetId, row, 16 * column + 8);
}
inline void WriteSheet(const std::filesystem::path& root, const PanelSheet& s)
{
    const int width = s.cellW * s.columns, height = s.cellH * s.rows;
    std::vector<ColorRef> palette{kKey};
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c)
        {
            palette.push_back(CellColour(s.id, c, r));
            const auto colour = static_cast<std::uint8_t>(palette.size() - 1);
            for (int y = r * s.cellH; y < (r + 1) * s.cellH; ++y)
                for (int x = c * s.cellW; x < (c + 1) * s.cellW; ++x)
                    index[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                        colour;
        }
    index[0] = 0;
    mapdraw_test::WriteIndexedBmp(root / s.file, width, height, palette, index);
}

// The probe colours of the plain pictures.
constexpr ColorRef kBlankColour = RGB(10, 10, 10);
constexpr ColorRef kTerrainColour = RGB(20, 40, 60);
constexpr ColorRef kUnitPlate = RGB(30, 30, 90);
constexpr ColorRef kWeaponPlate = RGB(30, 90, 30);
constexpr ColorRef kWreckNormal = RGB(90, 0, 0);
constexpr ColorRef kWreckSelected = RGB(180, 0, 0);
inline ColorRef ArrowColour(int i) { return RGB(i + 1, 200, i + 1); } // LeftUp, LeftDown, LeftOff, RightUp, ...
// Frame k (unit, leader, weapon, vehicle) of a nation: normal and selected.
inline ColorRef FrameColour(int nation, int kind, bool selected)
{
    return RGB(selected ? 200 : 100, nation, kind + 1);
}

// Box widths of the probe frames (half the bitmap).
constexpr int kUnitW = 210, kLeaderW = 114, kWeaponW = 68, kVehicleW = 260, kTerrainW = 125;
// The Nationalist unit box is narrower, its leader box missing.
constexpr int kEnemyUnitW = 150;

struct ArtOptions
{
    bool unitsAlt = true;
    bool nationalistFrames = true;
};

// Writes the panel's probe art into root.
inline void WritePanelArt(const std::filesystem::path& root, const ArtOptions& options = {})
{
    for (const PanelSheet& s : PanelSheets())
        if (options.unitsAlt || std::string(s.file) != "Info/UnitsAlt.bmp")
            WriteSheet(root, s);
    WritePlain(root / "Info/BlankboxH.bmp", 64, 125, kBlankColour, kBlankColour);
    WritePlain(root / "Info/TerrainH.bmp", kTerrainW, 125, kTerrainColour, kTerrainColour);
    WritePlain(root / "Info/UnitName.bmp", 96, 30, kUnitPlate, kUnitPlate);
    WritePlain(root / "Info/WeaponName.bmp", 56, 30, kWeaponPlate, kWeaponPlate);
    WritePlain(root / "Info/WreckBox.bmp", 2 * kVehicleW, 125, kWreckNormal, kWreckSelected);
    const char* arrows[] = {"ArrowLeftUp", "ArrowLeftDown", "ArrowLeftOff", "ArrowRightUp", "ArrowRightDown", "ArrowRightOff"};
    for (int i = 0; i < 6; ++i)
        WritePlain(root / "Info" / (std::string(arrows[i]) + ".bmp"), 20, 62, ArrowColour(i), ArrowColour(i));
    const char* frames[] = {"Unitbox.bmp", "Leaderbox.bmp", "Weaponbox.bmp", "Vehiclebox.bmp"};
    const int widths[] = {kUnitW, kLeaderW, kWeaponW, kVehicleW};
    for (int k = 0; k < 4; ++k)
        WritePlain(root / "Republican" / frames[k], 2 * widths[k], 125, FrameColour(kRepublican, k, false),
                   FrameColour(kRepublican, k, true));
    if (options.nationalistFrames)
    {
        WritePlain(root / "Nationalist/Unitbox.bmp", 2 * kEnemyUnitW, 125, FrameColour(kNationalist, 0, false),
                   FrameColour(kNationalist, 0, true));
        WritePlain(root / "Nationalist/Weaponbox.bmp", 2 * kWeaponW, 125, FrameColour(kNationalist, 2, false),
                   FrameColour(kNationalist, 2, true));
    }
}

// The shared probe art folder, written once.
inline std::filesystem::path PanelArtFolder()
{
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "panel-art-v1";
        const std::filesystem::path stamp = folder / "complete.stamp";
        if (!std::filesystem::exists(stamp))
        {
            WritePanelArt(folder);
            std::ofstream(stamp) << "panel probe art\n";
        }
        return folder;
    }();
    return root;
}

// --- The panel in a window -----------------------------------------------------

// A 6 x 4 map: (1, 0) Water, (2, 0) Trees, (3, 0) Impassible, (4, 0)
// Shallow, the rest Clear.
inline std::string DefaultMap()
{
    return MapText({" afzu ", "      ", "      ", "      "});
}

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});
    }
    void TearDown() override
    {
        panel.reset();
        folder.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }

    // Builds the engine on the map; the panel is made by Make.
    void Build(const std::string& map = DefaultMap(), const std::filesystem::path& art = PanelArtFolder())
    {
        folder = std::make_unique<mapdraw_test::GameFolderScope>(art);
        engine.Build(map);
        symbols = std::make_shared<XCBitmap>(Dib("Map/2DSymbols100.bmp"));
    }

    // The panel in a window whose client area is width x 125.
    void Make(int width = 900)
    {
        panel = std::make_unique<HexInfo>(engine);
        std::shared_ptr<XCBitmap> sheet = symbols;
        panel->SetSymbolSheetSource([sheet] { return sheet->isNull() ? nullptr : sheet; });
        ASSERT_TRUE(panel->Create(nullptr, {0, 0, width + 10, 135}));
        platform::processEvents();
        SetClient(width, HexInfo::kPanelHeight);
    }

    void SetClient(int width, int height)
    {
        const platform::Rect client = panel->clientRect(), window = panel->windowRect();
        const int dw = window.width() - client.width(), dh = window.height() - client.height();
        panel->moveWindow({window.left, window.top, window.left + width + dw, window.top + height + dh});
        platform::processEvents();
        ASSERT_EQ(panel->clientRect().width(), width);
    }

    ColorRef Front(int x, int y) const { return panel->frontSurface().pixel(x, y); }

    // The texts the last composition drew inside [left, left + width).
    std::vector<std::string> TextsIn(const PanelDrawList& list, int left, int width) const
    {
        std::vector<std::string> out;
        for (const PanelDraw& d : list)
            if (d.op == PanelDraw::Text && d.dest.left >= left - 30 && d.dest.left < left + width)
                out.push_back(d.text);
        return out;
    }
    static const PanelDraw* FindText(const PanelDrawList& list, const std::string& text)
    {
        for (const PanelDraw& d : list)
            if (d.op == PanelDraw::Text && d.text == text)
                return &d;
        return nullptr;
    }
    static bool HasText(const PanelDrawList& list, const std::string& text) { return FindText(list, text) != nullptr; }
    static std::vector<const PanelDraw*> Pictures(const PanelDrawList& list, PanelPicture picture)
    {
        std::vector<const PanelDraw*> out;
        for (const PanelDraw& d : list)
            if (d.op == PanelDraw::Picture && d.picture == picture)
                out.push_back(&d);
        return out;
    }

    platform::ManualClock clock;
    PanelEngine engine;
    std::shared_ptr<XCBitmap> symbols;
    std::unique_ptr<mapdraw_test::GameFolderScope> folder;
    std::unique_ptr<HexInfo> panel;
};

} // namespace hexinfo_test
