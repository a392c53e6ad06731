#pragma once

// The unit layer on a small battle: an engine with the fire rules, data
// records and an order of battle of our own, and unit art in which every
// cell is one solid colour naming its sheet and cell. Symbols are small
// squares at their cell's centre, so that the pieces beneath them still
// show around them.

#include "ForcesDraw.h"

#include "BuiltViewFixture.h"
#include "ViewLayerFixture.h"

#include "CheckFire.h"
#include "Counter.h"
#include "GameNames.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace forces_test
{

using namespace mapdraw_test;
using platform::ColorRef;
using platform::RGB;

// Loads: lethality penetration range minimum reliability flags sounds
// picture radius length, name.
inline const char* const LoadsText = "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n";
// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 2 0 1 1 MG\nBall\n"          // crew-served: the heavy weapons sheet
    "3 6 3 8 1 1 Gun\nBall\n"         // towed
    "3 6 2 32 2 1 Mortar\nBall\n"     // H alone
    "3 6 2 40 0 1 Howitzer\nBall\n"   // H and towed
    "1 6 0 0 -1 1 Nameless\nBall\n"   // a picture number off every sheet
    "1 6 0 0 9999 1 Lost\nBall\n"
    "1 6 1 64 0 1 Radio\nBall\n";
// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 10 4 6 0 0 3 0 Truck\n"
    "20 2 12 0 5 6 4096 0 1 0 Bridger\n"
    "0 2 20 10 4 6 0 0 -1 0 Phantom\n"     // picture numbers off every sheet
    "0 2 20 10 4 6 0 0 9999 0 Ghost\n";
// Side 0 (Republican) and side 1 (Nationalist).
inline const char* const OrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 6 4 7 0 Team\nL 3 5 2 0 Leader\n"
    "W 4 1 Rifle\nW 5 1 MG\nW 6 1 Gun\nW 7 1 Mortar\nW 8 1 Howitzer\nW 9 1 Nameless\nW 10 1 Lost\nW 13 1 Radio\n"
    "V 11 1 Truck\nV 12 1 Bridger\nV 14 1 Phantom\nV 15 1 Ghost\n"
    "P 20 Second Platoon\nBegin\nS 21 4 4 3 0 Other Team\nEnd\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "S 51 5 3 4 0 Enemy Team\nV 52 1 Truck\n"
    "End\n";

inline const std::map<std::string, int>& ItemIds()
{
    static const std::map<std::string, int> ids = {
        {"team", 2}, {"leader", 3}, {"rifle", 4},   {"mg", 5},     {"gun", 6},     {"mortar", 7},
        {"how", 8},  {"nameless", 9}, {"lost", 10}, {"truck", 11}, {"bridger", 12}, {"platoon", 20},
        {"other", 21}, {"radio", 13}, {"phantom", 14}, {"ghost", 15}, {"company", 1}, {"enemy", 50}, {"eteam", 51}, {"etruck", 52},
    };
    return ids;
}

// The engine (the fire rules or a layer above them) with fog of war per side
// set by the test.
template <class Rules>
class RulesEngineOn : public Rules
{
public:
    bool IsAIFog(int side) const override { return side == 0 || side == 1 ? fog[static_cast<std::size_t>(side)] : false; }

    void Build(const FixtureMap& map)
    {
        std::istringstream loads(LoadsText), weapons(WeaponsText), vehicles(VehiclesText);
        this->Order().ReadDataFiles(loads, weapons, vehicles);
        std::istringstream order(OrderText);
        std::istringstream mapText(map.Text());
        ASSERT_TRUE(this->Order().Read(order));
        ASSERT_TRUE(static_cast<Map&>(*this).Read(mapText));
        ASSERT_TRUE(this->Load());
    }

    Item* ItemNamed(const std::string& name) const
    {
        const auto it = ItemIds().find(name);
        if (it == ItemIds().end())
            throw std::runtime_error("no test item " + name);
        return const_cast<OrderOfBattle&>(this->Order()).FindById(it->second);
    }
    UnitItem* Unit(const std::string& name) const
    {
        Item* item = ItemNamed(name);
        if (!item || !item->IsUnit())
            throw std::runtime_error("no unit item " + name);
        return static_cast<UnitItem*>(item);
    }
    // Appends a counter at the bottom of the stack of (x, y).
    Counter& Add(int x, int y, const std::string& name, std::uint32_t status = 0)
    {
        Counter c(Unit(name));
        if (status)
            c.SetStatus(status);
        this->StackAt(x, y).Append(c);
        return this->StackAt(x, y).Last()->value;
    }

    std::array<bool, 2> fog{false, false};
};

using RulesEngine = RulesEngineOn<CheckFire>;

// The art sheets: ids for the colours.
enum ArtId
{
    ArtSymbols = 1,
    ArtTerrain = 2,
    ArtNation0 = 3, // Republican
    ArtNation1 = 4, // Nationalist
    ArtUnits = 5,
    ArtUnitsAlt = 6,
    ArtWeapons = 7,
    ArtHvyWeapons = 8,
    ArtGuns = 9,
    ArtVehicles = 10,
    ArtMisc = 11,
    ArtTrench = 12,
    ArtBase = 13,
};

inline ColorRef ArtColour(int id, int column, int row) { return RGB(id * 20, row, 16 * column + 8); }
inline ColorRef SymbolColour(int n) { return ArtColour(ArtSymbols, n % 12, n / 12); }

// A sheet of columns x rows cells of w x h, the rows pitch apart from top;
// each cell solid, or only a centred square of the given size.
inline void WriteUnitSheet(const std::filesystem::path& file, int id, int columns, int rows, int w, int h, int top,
                           int pitch, int square, bool half)
{
    const int d = half ? 2 : 1;
    const int width = columns * w / d, height = (top + rows * pitch) / d;
    std::vector<ColorRef> palette{kKey};
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            palette.push_back(ArtColour(id, c, r));
            const auto colour = static_cast<std::uint8_t>(palette.size() - 1);
            int x0 = c * w / d, y0 = (top + r * pitch) / d, cw = w / d, ch = h / d;
            if (square)
            {
                x0 += (cw - square / d) / 2;
                y0 += (ch - square / d) / 2;
                cw = ch = square / d;
            }
            for (int y = y0; y < y0 + ch; ++y)
                for (int x = x0; x < x0 + cw; ++x)
                    index[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                        colour;
        }
    index[0] = 0;
    WriteIndexedBmp(file, width, height, palette, index);
}

// The whole set, written once.
inline std::filesystem::path ForcesArtFolder(bool withTrench)
{
    const std::string name = withTrench ? "forces-art-trench-v2" : "forces-art-v2";
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / name;
    const std::filesystem::path stamp = root / "complete.stamp";
    if (std::filesystem::exists(stamp))
        return root;
    for (bool half : {false, true})
    {
        const char* size = half ? "50.bmp" : "100.bmp";
        WriteUnitSheet(root / "Map" / (std::string("2DSymbols") + size), ArtSymbols, 12, 8, 64, 64, 0, 64, 8, half);
        WriteUnitSheet(root / "Map" / (std::string("2DTerrain") + size), ArtTerrain, 6, 38, 76, 62, 0, 62, 0, half);
        // Opaque ground, so that every redraw paints over what was there.
        WriteUnitSheet(root / "Map" / (std::string("2DNormal") + size), ArtBase, 6, 14, 76, 62, 0, 62, 0, half);
        if (withTrench)
            WriteUnitSheet(root / "Map" / (std::string("2DTrench") + size), ArtTrench, 6, 12, 76, 62, 0, 62, 0, half);
        WriteUnitSheet(root / "Republican" / (std::string("2DSymbols") + size), ArtNation0, 7, 1, 64, 64, 0, 64, 0,
                       half);
        WriteUnitSheet(root / "Nationalist" / (std::string("2DSymbols") + size), ArtNation1, 7, 1, 64, 64, 0, 64, 0,
                       half);
        WriteUnitSheet(root / "Map" / (std::string("2DUnits") + size), ArtUnits, 5, 4, 44, 36, 2, 38, 0, half);
        WriteUnitSheet(root / "Map" / (std::string("2DUnitsAlt") + size), ArtUnitsAlt, 5, 4, 44, 36, 2, 38, 0, half);
        WriteUnitSheet(root / "Map" / (std::string("2DWeapons") + size), ArtWeapons, 10, 2, 10, 34, 0, 34, 0, half);
        WriteUnitSheet(root / "Map" / (std::string("2DHvyWeapons") + size), ArtHvyWeapons, 3, 2, 34, 20, 0, 20, 0,
                       half);
        WriteUnitSheet(root / "Map" / (std::string("2DGuns") + size), ArtGuns, 2, 2, 56, 26, 0, 26, 0, half);
        WriteUnitSheet(root / "Map" / (std::string("2DVehicles") + size), ArtVehicles, 4, 2, 50, 24, 0, 24, 0, half);
        WriteUnitSheet(root / "Map" / (std::string("2DMisc") + size), ArtMisc, 5, 2, 34, 34, 0, 34, 0, half);
    }
    std::ofstream(stamp) << "unit art\n";
    return root;
}

// The unit layer with its protected parts in reach.
class TestForces : public ForcesDraw
{
public:
    using ForcesDraw::ForcesDraw;
};

class ForcesDrawTest : public BuiltViewTest<RulesEngine, TestForces>
{
protected:
    void Make(const FixtureMap& map, int width = 600, int height = 450, bool withTrench = false)
    {
        MakeView(map, ForcesArtFolder(withTrench), width, height);
    }
};

} // namespace forces_test
