#pragma once

// A small engine for the count, predicate and undo tests: a 6 x 6 map with a
// few terrains and hexside features, data records of every flag the count
// layer asks about, and an order of battle with one item of each. Stacks are
// built from short descriptions ("team.p=3 mg truck", below).

#include "Undo.h"

#include "GameNames.h"
#include "Hex.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "StackFixture.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace counttest
{

// Loads: lethality penetration range minimum reliability flags sounds picture
// radius length, name.
inline const char* const LoadsText =
    "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "30 5 20 2 6 0 -1 -1 -1 0 0 Shell\n"
    "0 0 0 0 6 66 -1 -1 -1 0 0 Clear\n"      // clearing, ground targets only
    "0 0 0 0 6 64 -1 -1 -1 0 0 Sweep\n"      // clearing
    "0 0 2 0 6 64 -1 -1 -1 0 0 FarSweep\n"   // clearing with a range
    "20 10 0 0 6 128 -1 -1 -1 0 0 Charge\n"  // demolition
    "0 0 5 0 6 256 -1 -1 -1 0 0 Flare\n"     // light
    "0 0 5 0 6 1024 -1 -1 -1 0 0 Infrared\n"
    "15 0 0 0 6 0 -1 -1 -1 0 0 Bang\n";

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 2 0 0 1 MG\nBall\n"
    "3 6 3 8 0 1 Gun\nShell\n"               // towed
    "3 6 3 40 0 1 HeavyGun\nShell\n"         // towed, H
    "3 6 2 4096 0 1 FixedGun\nShell\n"       // fixed
    "0 6 0 1048576 0 0 Mask\n"               // gas mask
    "0 6 0 262144 0 0 Skis\n"
    "0 6 1 64 0 0 Radio\n"
    "1 6 1 2 0 1 Sniper\nBall\n"
    "0 6 1 0 0 1 Clearer\nClear\n"
    "0 6 1 0 0 2 Sweeper\nSweep\nFarSweep\n"
    "5 6 0 16 0 1 Satchel\nCharge\n"         // single use, no crew
    "2 6 1 16 0 1 Grenade\nBang\n"           // plain single use
    "0 4 0 131072 0 0 Motivator\n"           // M
    "0 5 0 131104 0 0 FarMotivator\n"        // M and H
    "0 6 1 8192 0 1 Scope\nInfrared\n"       // detection
    "0 6 1 8192 0 2 Lamp\nFlare\nBall\n"     // detection
    "2 6 0 4 0 1 CarMG\nBall\n"              // on vehicle
    "0 6 0 68 0 0 CarRadio\n"                // on vehicle, radio
    "0 6 0 1028 0 0 Ladder\n"                // on vehicle, ladder
    "0 6 0 2052 0 0 Rope\n";                 // on vehicle, rope

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 10 4 6 0 0 0 0 Truck\n"
    "40 4 16 0 6 6 1 0 0 1 Tank\nCarMG\n"    // tracked
    "10 6 8 12 10 6 136 0 0 0 Ship\n"        // naval, carries vehicles
    "5 2 10 6 3 6 12 0 0 0 Amphib\n"         // amphibious naval
    "5 2 30 6 3 6 2 0 0 0 Heli\n"            // helicopter
    "0 1 20 0 3 6 256 0 0 0 Glider\n"
    "0 1 10 0 1 6 512 0 0 0 Chute\n"         // parachute
    "20 2 12 0 5 6 4096 0 0 0 Bridger\n"     // bridge
    "0 1 24 1 2 6 32768 0 0 0 Horse\n"
    "0 0 20 0 1 6 65536 0 0 0 Drone\n"       // no crew, remote control
    "0 0 10 4 2 6 0 0 0 0 Wagon\n"           // no crew
    "30 4 10 0 6 6 2048 0 0 0 Sub\n"         // diving
    "0 1 30 3 2 6 0 0 0 0 Jeep\n";

// Republican (side 0) and Nationalist (side 1).
inline const char* const OrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 6 4 0 0 Team\nS 3 2 4 0 0 Crew\nL 4 5 0 0 Leader\n"
    "W 5 1 Rifle\nW 6 1 MG\nW 7 1 Gun\nW 8 1 HeavyGun\nW 9 1 FixedGun\nW 10 6 Mask\nW 11 6 Skis\n"
    "W 12 1 Radio\nW 13 1 Sniper\nW 14 2 Clearer\nW 15 1 Sweeper\nW 16 1 Satchel\nW 17 1 Grenade\n"
    "W 18 1 Motivator\nW 19 1 FarMotivator\nW 20 1 Scope\nW 21 1 Lamp\n"
    "V 22 3 Truck\nV 23 3 Tank\nV 24 3 Ship\nV 25 3 Amphib\nV 26 3 Heli\nV 27 3 Glider\nV 28 3 Chute\n"
    "V 29 3 Bridger\nV 31 3 Horse\nV 32 3 Drone\nV 33 3 Wagon\nV 34 3 Sub\nV 35 3 Jeep\n"
    "W 36 1 CarMG\nW 37 1 CarRadio\nW 38 1 Ladder\nW 39 1 Rope\n"
    "P 40 Second Platoon\nBegin\nS 41 4 4 0 0 Other Team\nEnd\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "S 51 5 3 0 0 Enemy Team\nL 52 4 0 0 Enemy Leader\nV 53 3 Tank\nW 54 1 Motivator\nW 55 1 Satchel\n"
    "V 56 3 Truck\n"
    "End\n";

inline const stackfixture::ItemIds& ItemIds()
{
    static const stackfixture::ItemIds ids = {
        {"team", 2},      {"crew", 3},      {"leader", 4},    {"rifle", 5},     {"mg", 6},
        {"gun", 7},       {"hgun", 8},      {"fgun", 9},      {"mask", 10},     {"skis", 11},
        {"radio", 12},    {"sniper", 13},   {"clearer", 14},  {"sweeper", 15},  {"satchel", 16},
        {"grenade", 17},  {"motiv", 18},    {"farmotiv", 19}, {"scope", 20},    {"lamp", 21},
        {"truck", 22},    {"tank", 23},     {"ship", 24},     {"amphib", 25},   {"heli", 26},
        {"glider", 27},   {"chute", 28},    {"bridger", 29},  {"horse", 31},    {"drone", 32},
        {"wagon", 33},    {"sub", 34},      {"jeep", 35},     {"carmg", 36},    {"carradio", 37},
        {"ladder", 38},   {"rope", 39},     {"other", 41},    {"eteam", 51},    {"eleader", 52},
        {"etank", 53},    {"emotiv", 54},   {"esatchel", 55}, {"etruck", 56},
    };
    return ids;
}

// Six columns by six rows. Terrain (x, y): (1, 1) Water, (2, 1) Trees,
// (3, 1) Town, (4, 1) City, (1, 2) Jungle, (2, 2) Impassible, (3, 3) Field,
// (4, 4) Swamp, column 5 Grass, everything else Clear. (3, 3) has a stream
// on its Up side and a gully on its Dn side; (0, 0) a trail on its DnR side.
inline const char* const MapText =
    "1 6 6 0\n0 50 100 -1\n0 0\n"
    "     v\n"
    " afpqv\n"
    " jz  v\n"
    "   b v\n"
    "    hv\n"
    "     v\n"
    "000000\n000000\n000000\n000000\n000000\n000000\n"
    "a\n"
    "$     \n      \n      \n      \n      \n      \n"
    "e\n"
    "      \n      \n      \n   !  \n      \n      \n"
    "f\n"
    "      \n      \n      \n   (  \n      \n      \n"
    "x\n";

// The status letters of the tests: besides the common ones, a assaulting,
// v civilian, o hovering, k gas mask on, f hold fire.
inline stackfixture::StatusLetters Statuses()
{
    return stackfixture::WithCommonStatuses(
        {{'a', Counter::Assaulting}, {'v', Counter::Civilian}, {'o', Counter::Hovering},
         {'k', Counter::GasMask}, {'f', Counter::HoldFire}});
}

// The engine with the test's own controls: fog of war per side, and the
// protected state that only files set otherwise. Counters are described as
// an item name, then any of ".flags" (status letters above), "=strength",
// "#load index", "%condition", "$spent", "^facing": "team.p=3".
class TestEngine : public stackfixture::StackEngine<Undo>
{
public:
    TestEngine() : StackEngine(ItemIds(), Statuses()) {}

    // Data records, order of battle and map from the texts above; every grid
    // sized by a Load with no file names.
    bool Build()
    {
        if (ReadBattle(LoadsText, WeaponsText, VehiclesText, OrderText, MapText))
            return false;
        // Terrain heights and protection for the terrains of the map.
        SetParameter(int(Parameters::TerrainElevations) + TerrainTrees, 2);
        SetParameter(int(Parameters::TerrainElevations) + TerrainJungle, 3);
        SetParameter(int(Parameters::TerrainElevations) + TerrainTown, 4);
        SetParameter(int(Parameters::TerrainElevations) + TerrainCity, 6);
        SetParameter(int(Parameters::TerrainProtection) + TerrainTrees, 2);
        SetParameter(int(Parameters::TerrainProtection) + TerrainTown, 3);
        SetParameter(int(Parameters::FeatureProtection) + FeatureStream, 1);
        SetParameter(int(Parameters::FeatureProtection) + FeatureGully, 2);
        SetParameter(Parameters::JungleIndirectFire, 0);
        return true;
    }

    void SetFileNames(const char* map, const char* order, const char* parameters)
    {
        m_mapFile = map;
        m_orderFile = order;
        m_parameterFile = parameters;
    }
    void SetParameter(int index, int value) { m_parameters.SetValue(index, value); }
    void SetGasMasks(int side, bool on) { m_gasMasks[SideIndex(side)] = on; }
};

}  // namespace counttest
