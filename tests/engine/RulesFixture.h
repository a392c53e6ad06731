#pragma once

// A small engine for the tests of the sight, spotting and casualty layers:
// data records and an order of battle of our own, maps written in the map
// file format by the tests themselves, and stacks built from short
// descriptions ("team.p=3 mortar truck", below).

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Counter.h"
#include "GameNames.h"
#include "Hex.h"
#include "Item.h"
#include "List.h"
#include "Map.h"
#include "OrderOfBattle.h"
#include "Parameters.h"
#include "StackFixture.h"
#include "UnitItem.h"

namespace rulestest
{

// Loads: lethality penetration range minimum reliability flags sounds
// picture radius length, name.
inline const char* const LoadsText =
    "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "30 5 20 2 6 0 -1 -1 -1 0 0 Shell\n"
    "0 0 5 0 6 1024 -1 -1 -1 0 0 Infrared\n"  // infrared
    "0 0 5 0 6 256 -1 -1 -1 0 0 Lamp\n"       // light
    "20 10 0 0 6 128 -1 -1 -1 0 0 Charge\n"   // demolition
    "0 0 0 0 6 0 -1 -1 -1 0 0 Nothing\n";

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 1 0 0 1 MG\nBall\n"
    "3 6 3 0 0 1 Mortar\nShell\n"
    "3 6 3 65536 0 1 Howitzer\nShell\n"      // never divided
    "0 6 1 8192 0 1 Scope\nInfrared\n"        // detection, infrared
    "0 6 1 8192 0 1 Searchlight\nLamp\n"      // detection, light only
    "0 5 0 131104 0 0 Horn\n"                 // motivator, H: reaches 4 hexes
    "0 3 0 131104 0 0 Whistle\n"              // motivator, H: reaches 2 hexes
    "5 6 0 16 0 1 Satchel\nCharge\n"          // single use, no crew
    "0 6 0 0 0 1 Flag\nNothing\n"             // only empty loads
    "2 6 0 4 0 1 CarMG\nBall\n";              // on vehicle

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 12 4 6 0 0 0 0 Truck\n"
    "40 4 16 0 6 6 1 0 0 1 Tank\nCarMG\n"     // tracked
    "0 1 20 12 3 6 256 0 0 0 Glider\n"
    "0 1 10 12 1 6 512 0 0 0 Chute\n"         // parachute
    "5 2 30 6 3 6 2 0 0 0 Heli\n"             // helicopter
    "0 2 0 4 4 6 0 0 0 0 Hulk\n";             // no speed

// Republican (side 0) and Nationalist (side 1).
inline const char* const OrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 10 4 0 0 Team\nS 3 2 4 0 0 Crew\nL 4 5 0 0 Leader\n"
    "W 5 1 Rifle\nW 6 1 MG\nW 7 1 Mortar\nW 8 1 Howitzer\nW 9 1 Scope\nW 10 1 Searchlight\n"
    "W 11 1 Horn\nW 12 1 Whistle\nW 13 1 Satchel\nW 14 1 Flag\n"
    "V 15 3 Truck\nV 16 3 Tank\nV 17 3 Glider\nV 18 3 Chute\nV 19 3 Heli\nV 20 3 Hulk\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "S 51 10 4 0 0 Enemy Team\nL 52 4 0 0 Enemy Leader\nV 53 3 Tank\nW 54 1 Mortar\nW 55 1 Rifle\n"
    "V 56 3 Truck\nW 57 1 Horn\n"
    "End\n";

inline const stackfixture::ItemIds& ItemIds()
{
    static const stackfixture::ItemIds ids = {
        {"team", 2},    {"crew", 3},      {"leader", 4},       {"rifle", 5},   {"mg", 6},
        {"mortar", 7},  {"howitzer", 8},  {"scope", 9},        {"lamp", 10},   {"horn", 11},
        {"whistle", 12}, {"satchel", 13}, {"flag", 14},        {"truck", 15},  {"tank", 16},
        {"glider", 17}, {"chute", 18},    {"heli", 19},        {"hulk", 20},   {"eteam", 51},  {"eleader", 52},
        {"etank", 53},  {"emortar", 54},  {"erifle", 55},      {"etruck", 56}, {"ehorn", 57},
    };
    return ids;
}

// A hexside feature on the sides of one hex, as the map file records it.
struct SideFeature
{
    int x;
    int y;
    int feature;
    int sides;  // a direction mask
};

// The text of a full map file: terrain rows and level rows as the file
// writes them (one character per hex), the feature sections, metres per
// level in steps of `step`.
inline std::string MapText(const std::vector<std::string>& terrain, const std::vector<std::string>& levels,
                           const std::vector<SideFeature>& features = {}, int step = 10)
{
    const std::size_t height = terrain.size();
    const std::size_t width = height > 0 ? terrain[0].size() : 0;
    std::vector<stackfixture::SideLayer> layers;
    for (int layer = 0; layer < HexsideFeatureCount; ++layer)
    {
        std::vector<std::string> rows(height, std::string(width, ' '));
        bool used = false;
        for (const SideFeature& f : features)
            if (f.feature == layer)
            {
                char& c = rows[static_cast<std::size_t>(f.y)][static_cast<std::size_t>(f.x)];
                c = static_cast<char>(32 + ((c - 32) | f.sides));
                used = true;
            }
        if (used)
            layers.emplace_back("abcdefghijklmnopqrst"[layer], std::move(rows));
    }
    return stackfixture::MapFileText(terrain, levels, layers, step);
}

// A level row of one digit repeated.
inline std::string Flat(int width, char level = '0')
{
    return std::string(static_cast<std::size_t>(width), level);
}

// The parameter index of a terrain's height.
inline int TerrainHeightIndex(int terrain)
{
    return static_cast<int>(Parameters::TerrainElevations) + terrain;
}

// The status letters of the tests: besides the common ones, f fixed,
// i immobile, l hold fire.
inline stackfixture::StatusLetters Statuses()
{
    return stackfixture::WithCommonStatuses(
        {{'f', Counter::Fixed}, {'i', Counter::Immobile}, {'l', Counter::HoldFire}});
}

// The engine built up to the given layer, with the test's own controls.
// Counters are described as an item name, then any of ".flags" (status
// letters above), "=strength", "#load index", "%condition", "$spent",
// "^facing": "team.p=3".
template <class Layer>
class Engine : public stackfixture::StackEngine<Layer>
{
public:
    Engine() : stackfixture::StackEngine<Layer>(ItemIds(), Statuses()) {}

    // Data records and order of battle from the texts above, the map from
    // the given text; every grid sized by a Load without file names. Terrain
    // heights: Brush 1, Orchard 10, Trees 20, Broken 5, Town 30, City 40.
    void Build(const std::string& mapText)
    {
        if (const char* failure = this->ReadBattle(LoadsText, WeaponsText, VehiclesText, OrderText, mapText))
            throw std::runtime_error(failure);
        SetParameter(TerrainHeightIndex(TerrainBrush), 1);
        SetParameter(TerrainHeightIndex(TerrainOrchard), 10);
        SetParameter(TerrainHeightIndex(TerrainTrees), 20);
        SetParameter(TerrainHeightIndex(TerrainBroken), 5);
        SetParameter(TerrainHeightIndex(TerrainTown), 30);
        SetParameter(TerrainHeightIndex(TerrainCity), 40);
    }

    void SetParameter(int index, int value)
    {
        this->m_parameters.SetValue(index, value);
        this->TerrainChanged();
    }

    // The item names of a stack, top first, each with its strength when it
    // is not the item's full strength ("team=7 mortar").
    std::string Describe(int x, int y) const
    {
        return this->StackText(x, y, [this](const Counter& c) {
            const bool full = !c.GetItem() || c.Strength() == c.GetItem()->Strength();
            return full ? this->TestName(c.GetItem()) : this->NameAndStrength(c);
        });
    }
};

}  // namespace rulestest
