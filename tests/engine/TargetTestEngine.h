#pragma once

// A small battle for the fire tests: data records with one load of each kind
// the fire rules ask about, weapons and vehicles around them, two forces, an
// open 10 x 10 map whose hexes the tests change, and stacks built from short
// descriptions ("team=6 mg", below). Every parameter is at its default
// unless a test sets it.

#include "Target.h"

#include "GameNames.h"
#include "Hex.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "StackFixture.h"
#include "UnitItem.h"
#include "WeaponUnit.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace target_test
{

// Loads: lethality penetration range minimum reliability flags sounds picture
// radius length, name.
inline const char* const FireLoadsText =
    "10 2 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "100 6 20 0 6 0 -1 -1 -1 1 0 HE\n"             // radius 1
    "100 6 30 2 6 1 -1 -1 -1 1 0 Shell\n"          // indirect, radius 1
    "60 40 15 0 6 8 -1 -1 -1 0 0 AP\n"             // vehicle targets only
    "200 30 10 0 6 16 -1 -1 -1 0 0 HEAT\n"         // increased against vehicles
    "0 0 20 0 6 33 -1 -1 -1 0 0 Smoke\n"           // smoke, indirect
    "0 0 20 0 6 4097 -1 -1 -1 0 0 Mines\n"         // mine, indirect
    "0 0 20 0 6 5 -1 -1 -1 3 0 Star\n"             // illumination, indirect
    "10 0 20 0 6 8193 -1 -1 -1 0 0 Gas\n"          // chemical, indirect
    "200 20 0 0 6 128 -1 -1 -1 0 0 Charge\n"       // demolition
    "0 0 0 0 6 66 -1 -1 -1 0 0 Clear\n"            // clearing only
    "40 4 6 0 6 64 -1 -1 -1 0 0 Flamer\n"          // clearing with lethality
    "0 0 5 0 6 256 -1 -1 -1 0 0 Flare\n"           // light
    "0 0 5 0 6 512 -1 -1 -1 0 0 Spot\n"            // detection of a visible hex
    "0 0 5 0 6 1024 -1 -1 -1 0 0 Infrared\n"
    "5 0 6 0 6 16384 -1 -1 -1 0 0 Stun\n"
    "5 0 6 0 6 65536 -1 -1 -1 0 0 Panic\n"         // demoralize
    "50 10 8 0 6 32768 -1 -1 -1 2 0 Ray\n"         // beam
    "100 6 30 2 6 1 -1 -1 -1 0 2 Barrage\n"        // indirect, length 2
    "300 50 10 0 6 0 -1 -1 -1 0 0 Big\n";          // heavy: can immobilise

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const FireWeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 2 0 0 1 MG\nBall\n"
    "3 6 3 1 0 5 Mortar\nShell\nSmoke\nMines\nStar\nGas\n"  // indirect
    "3 6 3 8 0 2 ATGun\nAP\nHE\n"                           // towed
    "2 5 1 16 0 1 Bazooka\nHEAT\n"                          // single use
    "5 6 0 16 0 1 Satchel\nCharge\n"                        // single use, no crew
    "5 6 1 16384 0 1 Belt\nCharge\n"                        // suicide
    "1 6 1 2 0 1 Sniper\nBall\n"
    "0 4 1 8192 0 3 Lamp\nFlare\nSpot\nInfrared\n"          // detection, reliability 4
    "1 6 1 256 0 1 Flak\nBall\n"                            // air targets only
    "2 6 2 516 0 1 Missile\nAP\n"                           // guided, on vehicle
    "2 6 2 0 0 1 Projector\nRay\n"
    "2 6 2 0 0 4 Special\nStun\nPanic\nClear\nFlamer\n"
    "4 6 0 4 0 3 Cannon\nAP\nHE\nBig\n"                     // on vehicle
    "2 6 0 4 0 1 CarMG\nBall\n"                             // on vehicle
    "3 6 3 1 0 2 Howitzer\nBarrage\nShell\n"                // indirect
    "2 6 1 16 0 2 Grenade\nSmoke\nMines\n"                  // single use
    "5 6 1 16388 0 1 CarBomb\nCharge\n"                     // suicide, on vehicle
    "0 4 0 131104 0 0 Flag\n";                             // motivator (M and H), reliability 4

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const FireVehiclesText =
    "0 2 20 10 4 6 0 0 0 0 Truck\n"
    "40 4 16 0 6 6 1 0 0 2 Tank\nCannon\nCarMG\n"         // tracked, riders
    "10 3 16 0 5 6 1 0 0 1 Scout\nCarMG\n"                 // light, riders
    "5 2 30 6 3 6 2 0 0 1 Heli\nMissile\n"                 // helicopter
    "10 6 8 12 10 6 8 0 0 0 Boat\n"                        // naval
    "10 6 8 20 10 6 136 0 0 0 Ferry\n"                     // naval, carries vehicles
    "0 1 40 0 0 6 16400 0 0 1 Plane\nCannon\n"             // aircraft, direct fire
    "0 1 40 0 0 6 16 0 0 1 Bomber\nHowitzer\n"             // aircraft
    "0 1 10 0 1 6 512 0 0 0 Chute\n"                       // parachute
    "0 1 20 0 0 6 32768 0 0 0 Horse\n"
    "20 2 10 0 6 6 1 0 0 1 Tankette\nCarBomb\n";           // suicide carrier

// Republican (side 0) and Nationalist (side 1): one item of each unit; the
// tests place as many counters of an item as they need.
inline const char* const FireOrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 6 4 0 0 Team\nS 3 3 4 0 0 Crew\nL 4 5 0 0 Leader\n"
    "W 5 1 Rifle\nW 6 1 MG\nW 7 1 Mortar\nW 8 1 ATGun\nW 9 1 Bazooka\nW 10 1 Satchel\nW 11 1 Belt\n"
    "W 12 1 Sniper\nW 13 1 Lamp\nW 14 1 Flak\nW 15 1 Projector\nW 16 1 Special\nW 17 1 Howitzer\n"
    "W 18 1 Grenade\n"
    "V 20 3 Truck\nV 21 3 Tank\nV 22 3 Scout\nV 23 3 Heli\nV 24 3 Boat\nV 25 3 Ferry\nV 26 3 Plane\n"
    "V 27 3 Bomber\nV 28 3 Chute\nV 29 3 Horse\nV 30 3 Tankette\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "S 51 8 4 0 0 Enemy Team\nL 52 4 0 0 Enemy Leader\nV 53 3 Tank\nV 54 3 Truck\nV 55 3 Scout\n"
    "V 56 3 Heli\nV 57 3 Boat\nV 58 3 Ferry\nW 59 1 MG\nW 60 1 Rifle\nW 61 1 Flag\n"
    "End\n";

inline const stackfixture::ItemIds& FireItemIds()
{
    static const stackfixture::ItemIds ids = {
        {"team", 2},       {"crew", 3},       {"leader", 4},   {"rifle", 5},    {"mg", 6},
        {"mortar", 7},     {"atgun", 8},      {"bazooka", 9},  {"satchel", 10}, {"belt", 11},
        {"sniper", 12},    {"lamp", 13},      {"flak", 14},    {"projector", 15}, {"special", 16},
        {"howitzer", 17},  {"grenade", 18},   {"truck", 20},   {"tank", 21},    {"scout", 22},
        {"heli", 23},      {"boat", 24},      {"ferry", 25},   {"plane", 26},   {"bomber", 27},
        {"chute", 28},     {"horse", 29},     {"tankette", 30},
        {"eteam", 51},     {"eleader", 52},   {"etank", 53},   {"etruck", 54},  {"escout", 55},
        {"eheli", 56},     {"eboat", 57},     {"eferry", 58},  {"emg", 59},     {"erifle", 60},  {"eflag", 61},
    };
    return ids;
}

// The status letters of the fire tests: besides the common ones, i immobile,
// u vulnerable, w hull down, k gas mask on, o hovering, f fixed.
inline stackfixture::StatusLetters FireStatuses()
{
    return stackfixture::WithCommonStatuses(
        {{'i', Counter::Immobile}, {'u', Counter::Vulnerable}, {'w', Counter::HullDown},
         {'k', Counter::GasMask}, {'o', Counter::Hovering}, {'f', Counter::Fixed}});
}

// The engine the fire tests drive: the fire layer on the small battle, with
// fog of war per side under the test's control. Counters are described as
// an item name ("tank/2": the second weapon of the tank item), then any of
// ".flags" (status letters above), "=strength", "#load index", "%condition",
// "$spent", "^facing": "team.p=3".
class FireEngine : public stackfixture::StackEngine<Target>
{
public:
    FireEngine() : StackEngine(FireItemIds(), FireStatuses()) {}

    using Target::Protection;

    // The data records and the order of battle from the texts above, a clear
    // level map of the given size, every grid sized to it; side 0 to move.
    bool Build(int width = 10, int height = 10)
    {
        if (!ReadRecords(FireLoadsText, FireWeaponsText, FireVehiclesText, FireOrderText))
            return false;
        Resize(width, height);
        if (!Load())
            return false;
        SetSide(0);
        return true;
    }

    void SetTerrain(int x, int y, int terrain) { HexAt(x, y).terrain = terrain; }
    void SetLevel(int x, int y, int level) { HexAt(x, y).level = level; }
    void SetFeature(int x, int y, int feature, int sides) { HexAt(x, y).SetFeature(DirectionMask(sides), feature); }
    void SetParameter(int index, int value) { m_parameters.SetValue(index, value); }

    Counter& At(int x, int y, int position) const
    {
        Node* n = NodeAt(x, y, position);
        if (!n)
            throw std::runtime_error("no counter at that position");
        return n->value;
    }
    int StackSize(int x, int y) const { return StackAt(x, y).Count(); }
};

} // namespace target_test
