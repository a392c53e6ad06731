#pragma once

// A small engine for the movement, unit-action and fire-legality tests: data
// records of every kind of mover and weapon the rules ask about, an order of
// battle with one item of each for side 0 and a few for side 1, and maps
// given in the map file format by each test. Stacks are built from short
// descriptions ("rifles.p mg truck", see TestEngine).

#include "CheckFire.h"

#include "GameNames.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "Random.h"
#include "StackFixture.h"
#include "UnitItem.h"
#include "VehicleUnit.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace movetest
{

// Loads: lethality penetration range minimum reliability flags sounds(2)
// picture radius length, name.
inline const char* const LoadsText =
    "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "30 5 20 2 6 1 -1 -1 -1 0 0 Lob\n"          // indirect, minimum 2
    "30 20 12 0 6 0 -1 -1 -1 0 0 Shot\n"
    "0 0 0 0 6 66 -1 -1 -1 0 0 Clear\n"         // clearing, ground only
    "0 0 12 0 6 33 -1 -1 -1 0 0 Smoke\n"        // smoke, indirect
    "0 0 15 0 6 5 -1 -1 -1 0 0 Starshell\n"     // illumination, indirect
    "0 0 6 0 6 4096 -1 -1 -1 0 0 Mines\n"
    "5 0 6 0 6 8192 -1 -1 -1 0 0 Gas\n"         // chemical
    "0 0 6 0 6 256 -1 -1 -1 0 0 Beam\n"         // light
    "0 0 10 0 6 512 -1 -1 -1 0 0 Watch\n"       // needs a visible target
    "20 10 0 0 6 128 -1 -1 -1 0 0 Charge\n"     // demolition
    "15 0 0 0 6 0 -1 -1 -1 0 0 Bang\n"
    "0 0 20 0 6 0 -1 -1 -1 0 0 Signal\n"
    "0 0 12 0 6 32 -1 -1 -1 0 0 Screen\n";      // smoke, direct

// Weapons: assault reliability crew flags picture count, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 2 0 0 1 MG\nBall\n"
    "3 6 3 1 0 4 Mortar\nLob\nSmoke\nStarshell\nBall\n"  // indirect
    "3 6 3 8 0 1 AT Gun\nShot\n"                   // towed
    "3 6 2 4096 0 1 Bunker Gun\nShot\n"            // fixed
    "0 6 1 0 0 1 Sweeper\nClear\n"
    "2 6 1 16 0 1 Grenade\nBang\n"                 // plain single use
    "5 6 0 16 0 1 Satchel\nCharge\n"               // single use, no crew
    "0 6 1 8192 0 2 Lamp\nBeam\nWatch\n"           // detection
    "2 6 1 128 0 1 Bazooka\nShot\n"                // in line
    "0 6 1 524288 0 1 Controller\nSignal\n"        // remote control
    "2 6 0 4 0 1 Hull MG\nBall\n"                  // on vehicle
    "0 6 0 1028 0 0 Ladder\n"                      // on vehicle, ladder
    "0 6 0 2052 0 0 Rope\n"                        // on vehicle, rope
    "2 6 1 0 0 3 Pack\nMines\nGas\nScreen\n"
    "0 6 0 1048576 0 0 Mask\n"
    "0 6 0 0 0 0 Kit\n"                            // equipment, no loads
    "2 6 2 16 0 1 Launcher\nShot\n"                // single use, crew 2
    "0 6 1 16 0 1 Smoke Pot\nScreen\n";           // single use, smoke

// Vehicles: armor crew speed capacity stacking reliability flags sound picture
// count, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 10 4 6 32 0 0 0 Truck\n"               // tows guns
    "40 4 16 0 6 6 1 0 0 1 Tank\nHull MG\n"       // tracked
    "10 6 8 12 10 6 136 0 0 0 Ship\n"              // naval, carries vehicles
    "5 2 10 6 3 6 12 0 0 0 Amphib\n"               // amphibious naval
    "5 2 30 6 3 6 2 0 0 1 Heli\nLadder\n"          // helicopter with a ladder
    "5 2 30 6 3 6 2 0 0 1 Hopper\nRope\n"          // helicopter with a rope
    "0 1 20 0 3 6 256 0 0 0 Glider\n"
    "0 1 10 0 1 6 512 0 0 0 Chute\n"               // parachute
    "20 2 12 0 5 6 4096 0 0 0 Bridger\n"           // bridge
    "0 1 24 1 2 6 32768 0 0 0 Horse\n"
    "0 0 20 0 1 6 65536 0 0 1 Drone\nHull MG\n"    // remote control, no crew
    "0 0 10 4 2 6 0 0 0 0 Wagon\n"                 // no crew
    "30 4 10 0 6 6 2048 0 0 1 Sub\nHull MG\n"     // diving
    "0 2 12 6 3 6 64 0 0 0 Hover\n"                // hovercraft
    "0 2 12 0 3 6 8192 0 0 0 Sled\n"
    "0 2 12 20 8 6 131072 0 0 0 Train\n"
    "10 2 16 0 4 6 1025 0 0 0 Dozer\n"             // tracked, blade
    "0 2 24 4 2 1 0 0 0 0 Jalopy\n"                // reliability 1
    "0 2 1 4 2 6 0 0 0 0 Crawler\n"                // speed 1
    "0 1 12 0 2 6 0 0 0 0 Scooter\n"               // wheeled, no capacity
    "5 2 30 6 3 6 34 0 0 0 Skyhook\n"              // helicopter that tows, no ladder or rope
    "5 1 60 0 0 6 16 0 0 1 Plane\nHull MG\n";      // aircraft

// Republican (side 0) and Nationalist (side 1).
inline const char* const OrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 6 4 0 0 Rifles\nS 3 3 4 0 0 Crew\nS 4 2 4 0 0 Pair\nS 6 5 4 0 0 Five\nL 5 5 0 0 Captain\n"
    "W 10 1 Rifle\nW 11 1 MG\nW 12 1 Mortar\nW 13 1 AT Gun\nW 14 1 Bunker Gun\nW 15 1 Sweeper\n"
    "W 16 1 Grenade\nW 17 1 Satchel\nW 18 1 Lamp\nW 19 1 Bazooka\nW 20 1 Controller\nW 21 1 Pack\n"
    "W 22 6 Mask\nW 23 1 Kit\nW 24 1 Launcher\nW 25 1 Smoke Pot\n"
    "V 30 3 Truck\nV 31 3 Tank\nV 32 3 Ship\nV 33 3 Amphib\nV 34 3 Heli\nV 35 3 Glider\nV 36 3 Chute\n"
    "V 37 3 Bridger\nV 38 3 Horse\nV 39 3 Drone\nV 40 3 Wagon\nV 41 3 Sub\nV 42 3 Hover\nV 43 3 Sled\n"
    "V 44 3 Train\nV 45 3 Dozer\nV 46 3 Jalopy\nV 47 3 Crawler\nV 48 3 Hopper\nV 49 3 Scooter\n"
    "V 50 3 Truck\nV 51 3 Skyhook\nV 52 3 Plane\n"
    "P 60 Second Platoon\nBegin\nS 61 4 4 0 0 Other Team\nW 62 1 Controller\nEnd\n"
    "End\n"
    "Nationalist C 100 Enemy\nBegin\n"
    "S 101 5 3 0 0 Enemy Team\nL 102 4 0 0 Enemy Leader\nV 103 3 Tank\nW 104 1 AT Gun\nW 105 1 Bunker Gun\n"
    "W 106 1 MG\nV 107 3 Truck\n"
    "End\n";

inline const stackfixture::ItemIds& ItemIds()
{
    static const stackfixture::ItemIds ids = {
        {"rifles", 2},   {"crew", 3},       {"pair", 4},     {"five", 6},      {"captain", 5},
        {"rifle", 10},   {"mg", 11},        {"mortar", 12},  {"atgun", 13},    {"fgun", 14},
        {"sweeper", 15}, {"grenade", 16},   {"satchel", 17}, {"lamp", 18},     {"bazooka", 19},
        {"control", 20}, {"pack", 21},      {"mask", 22},    {"kit", 23},      {"launcher", 24},
        {"smokepot", 25}, {"plane", 52},
        {"truck", 30},   {"tank", 31},      {"ship", 32},    {"amphib", 33},   {"heli", 34},
        {"glider", 35},  {"chute", 36},     {"bridger", 37}, {"horse", 38},    {"drone", 39},
        {"wagon", 40},   {"sub", 41},       {"hover", 42},   {"sled", 43},     {"train", 44},
        {"dozer", 45},   {"jalopy", 46},    {"crawler", 47}, {"hopper", 48},   {"scooter", 49},
        {"truck2", 50},  {"skyhook", 51},  {"other", 61},     {"ocontrol", 62}, {"eteam", 101},  {"eleader", 102},
        {"etank", 103},  {"eatgun", 104},   {"efgun", 105},  {"emg", 106},     {"etruck", 107},
    };
    return ids;
}

// The map file text of a map of the given terrain rows (one character per
// hex: ' ' Clear, 'a' Water, 'f' Trees, 'g' Marsh, 'u' Shallow, 'p' Town,
// 'z' Impassible, ...), level rows (digits, "" for all level 0) and hexside
// layers (letter of the layer, then one row per map row of 32 + mask
// characters).
inline std::string MapFile(const std::vector<std::string>& terrain, const std::vector<std::string>& levels = {},
                           const std::vector<stackfixture::SideLayer>& layers = {})
{
    return stackfixture::MapFileText(terrain, levels, layers);
}

// The character of a hexside mask in a layer row.
constexpr char Side(int mask)
{
    return static_cast<char>(32 + mask);
}

// A layer row: the pattern with each '*' replaced by the next mask's
// character ("  *  " with {Direction::Up}).
inline std::string Sides(const char* pattern, std::initializer_list<int> masks)
{
    std::string row(pattern);
    auto mask = masks.begin();
    for (char& ch : row)
        if (ch == '*' && mask != masks.end())
            ch = Side(*mask++);
    return row;
}

// Draws of the program-wide generator given by the test, in order. A draw
// beyond the script fails the test; so do draws left over at the end.
class ScriptedDraws : public Random
{
public:
    explicit ScriptedDraws(std::initializer_list<double> draws = {}) : m_draws(draws)
    {
        SetProgramDrawSource(this);
    }
    ~ScriptedDraws() override
    {
        SetProgramDrawSource(nullptr);
        EXPECT_TRUE(m_draws.empty()) << m_draws.size() << " scripted draws were not made";
    }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

    void Add(double draw) { m_draws.push_back(draw); }
    int Made() const { return m_made; }

    double Next() override
    {
        ++m_made;
        if (m_draws.empty())
        {
            ADD_FAILURE() << "an unscripted draw was made";
            return 0.5;
        }
        const double draw = m_draws.front();
        m_draws.pop_front();
        return draw;
    }

private:
    std::deque<double> m_draws;
    int m_made = 0;
};

// The status letters of the tests: besides the common ones, v civilian,
// o hovering, k gas mask on, f fixed, i immobile, y making smoke.
inline stackfixture::StatusLetters Statuses()
{
    return stackfixture::WithCommonStatuses(
        {{'v', Counter::Civilian}, {'o', Counter::Hovering}, {'k', Counter::GasMask}, {'f', Counter::Fixed},
         {'i', Counter::Immobile}, {'y', Counter::MakingSmoke}});
}

// The engine with the test's controls. Counters are described as an item
// name ("heli/1": the first weapon of the vehicle item "heli"), then any of
// ".flags" (status letters above), "=strength", "#load index", "%condition",
// "$spent", "^facing": "rifles.p=3".
class TestEngine : public stackfixture::StackEngine<CheckFire>
{
public:
    TestEngine() : StackEngine(ItemIds(), Statuses()) {}

    // Data records, order of battle and the map; every grid sized by a Load
    // with no file names. The parameters are the defaults with the movement
    // costs below.
    bool Build(const std::string& mapText)
    {
        if (ReadBattle(LoadsText, WeaponsText, VehiclesText, OrderText, mapText))
            return false;
        SetSide(0);
        // Costs of our own for the terrains the fixtures use.
        SetTerrainCosts(TerrainClear, 2, 3, 2);
        SetTerrainCosts(TerrainTrees, 4, 0, 8);
        SetTerrainCosts(TerrainTown, 3, 6, 6);
        SetTerrainCosts(TerrainMarsh, 6, 0, 12);
        SetTerrainCosts(TerrainShallow, 8, 0, 0);
        SetTerrainCosts(TerrainWater, 0, 0, 0);
        SetTerrainCosts(TerrainImpassible, 0, 0, 0);
        SetTerrainCosts(TerrainField, 3, 4, 3);
        SetFeatureCosts(FeatureTrail, 1, 2, 2);
        SetFeatureCosts(FeatureSecondary, 1, 1, 1);
        SetFeatureCosts(FeaturePrimary, 1, 1, 1);
        SetFeatureCosts(FeatureRail, 2, 3, 2);
        SetFeatureCosts(FeatureStream, 2, -1, 4);
        SetFeatureCosts(FeatureHedgeRow, 2, -1, 3);
        SetFeatureCosts(FeatureWall, 1, -1, -1);
        SetFeatureCosts(FeatureCliff, -1, -1, -1);
        SetFeatureCosts(FeatureHigh, 4, -1, -1);
        TerrainChanged();
        return true;
    }

    void SetTerrainCosts(int terrain, int infantry, int wheeled, int tracked)
    {
        m_parameters.SetValue(Parameters::InfantryTerrainCost + terrain, infantry);
        m_parameters.SetValue(Parameters::WheeledTerrainCost + terrain, wheeled);
        m_parameters.SetValue(Parameters::TrackedTerrainCost + terrain, tracked);
    }
    void SetFeatureCosts(int feature, int infantry, int wheeled, int tracked)
    {
        m_parameters.SetValue(Parameters::InfantryFeatureCost + feature, infantry);
        m_parameters.SetValue(Parameters::WheeledFeatureCost + feature, wheeled);
        m_parameters.SetValue(Parameters::TrackedFeatureCost + feature, tracked);
    }
    void SetParameter(int index, int value) { m_parameters.SetValue(index, value); }

    Node* At(int x, int y, int position) const
    {
        return StackAt(x, y).FindNth(position < 1 ? -1 : position);
    }
    Counter& CounterAt(int x, int y, int position) { return At(x, y, position)->value; }

    // The item names of a stack, top first, blank-separated; an item the
    // test has no name for by its own name.
    std::string Names(int x, int y) const { return StackText(x, y, NameOf); }

    static std::string NameOf(const Counter& c)
    {
        if (const char* name = stackfixture::FindName(ItemIds(), c.GetItem()))
            return name;
        return c.GetItem() ? std::string(c.GetItem()->Name().c_str()) : "?";
    }
};

inline Selection Sel(int x, int y, std::vector<int> positions)
{
    return Selection(HexPos(x, y), std::move(positions));
}

}  // namespace movetest
