#pragma once

// A small engine for the tests of the assault, opportunity-fire and command
// layers: data records and an order of battle of our own, maps written in the
// map file format by the tests, and stacks built from short descriptions
// ("team.p=3 rifle truck", below).

#include "Command.h"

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

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assaulttest
{

// Loads: lethality penetration range minimum reliability flags sounds
// picture radius length, name.
inline const char* const LoadsText =
    "10 1 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "30 5 20 2 6 0 -1 -1 -1 1 0 Shell\n"       // radius 1
    "50 60 12 0 6 0 -1 -1 -1 0 0 Pierce\n"     // armour piercing
    "200 64 10 0 6 0 -1 -1 -1 0 0 Heavy\n"     // a heavy charge, never an AP choice
    "0 0 10 0 6 32 -1 -1 -1 0 0 Smoke\n"
    "0 0 6 0 6 256 -1 -1 -1 0 0 Flare\n"       // light
    "0 0 10 0 6 4 -1 -1 -1 0 0 Star\n"         // illumination
    "20 10 0 0 6 128 -1 -1 -1 0 0 Charge\n"    // demolition
    "15 0 0 0 6 0 -1 -1 -1 0 0 Bang\n"
    "40 45 10 0 6 32768 -1 -1 -1 1 0 Ray\n";   // beam

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 1 0 0 1 MG\nBall\n"
    "3 6 3 1 0 1 Mortar\nShell\n"                 // indirect fire
    "3 6 3 8 0 3 ATGun\nBall\nHeavy\nPierce\n"    // towed
    "3 6 2 4096 0 1 FixedGun\nBall\n"             // fixed
    "0 6 0 8192 0 1 TripFlare\nFlare\n"           // detection, no crew
    "0 6 1 8192 0 1 Searchlight\nFlare\n"         // detection, crewed
    "5 6 0 16 0 1 Satchel\nCharge\n"              // single use, no crew
    "2 6 1 16 0 1 Grenade\nBang\n"                // plain single use
    "0 6 1 64 0 0 Radio\n"
    "0 6 0 68 0 0 CarRadio\n"                     // on vehicle, radio
    "2 6 0 4 0 1 CarMG\nBall\n"                   // on vehicle
    "0 4 0 131072 0 0 Motivator\n"
    "0 6 0 1048576 0 0 Mask\n"
    "2 6 1 0 0 2 Projector\nRay\nSmoke\n";

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 12 4 6 0 0 0 0 Truck\n"
    "40 4 16 0 6 6 1 0 0 1 Tank\nCarMG\n"         // tracked, heavy
    "10 3 18 0 4 6 1 0 0 1 Tankette\nCarMG\n"     // tracked, light
    "0 2 20 4 3 6 0 0 0 1 RadioCar\nCarRadio\n"
    "0 1 24 1 2 6 32768 0 0 0 Horse\n"
    "5 2 30 6 3 6 2 0 0 0 Heli\n"                 // helicopter
    "0 2 20 0 0 6 16 0 0 0 Plane\n"               // aircraft
    "12 2 16 12 4 6 1 0 0 0 APC\n";              // tracked, light armour, carries

// Republican (side 0): a battalion with a company of two platoons.
// Nationalist (side 1): a division, a corps, a regiment and a company with a
// squad, a leader at each level.
inline const char* const OrderText =
    "2 200\n"
    "Republican B 1 Battalion\nBegin\n"
    "L 2 5 0 0 Major\n"
    "C 3 Company\nBegin\n"
    "L 4 4 0 0 Captain\n"
    "P 5 First Platoon\nBegin\n"
    "L 6 3 0 0 Lieutenant\nS 7 10 4 0 0 Team\nS 8 6 3 0 0 Section\nL 9 0 0 0 Sergeant\n"
    "End\n"
    "P 10 Second Platoon\nBegin\n"
    "L 11 2 0 0 Ensign\nS 12 8 5 0 0 Squad\n"
    "End\n"
    "W 20 1 Rifle\nW 21 1 MG\nW 22 1 Mortar\nW 23 1 ATGun\nW 24 1 FixedGun\nW 25 1 TripFlare\n"
    "W 26 1 Searchlight\nW 27 1 Satchel\nW 28 1 Grenade\nW 29 1 Radio\nW 30 1 CarRadio\nW 31 1 CarMG\n"
    "W 32 1 Motivator\nW 33 1 Mask\nW 34 1 Projector\n"
    "V 40 4 Truck\nV 41 4 Tank\nV 42 4 Tankette\nV 43 4 RadioCar\nV 44 4 Horse\nV 45 4 Heli\nV 46 4 Plane\n"
    "V 47 4 APC\n"
    "End\n"
    "End\n"
    "Nationalist D 150 Enemy Division\nBegin\n"
    "L 151 4 0 0 General\n"
    "G 152 Enemy Corps\nBegin\n"
    "L 153 4 0 0 Brigadier\n"
    "R 154 Enemy Regiment\nBegin\n"
    "L 155 4 0 0 Colonel\n"
    "C 100 Enemy Company\nBegin\n"
    "L 101 4 0 0 Enemy Leader\nS 102 10 4 0 0 Enemy Team\nS 103 6 3 0 0 Enemy Section\n"
    "W 110 1 Rifle\nW 111 1 MG\nW 112 1 Mortar\nW 113 1 ATGun\nW 114 1 FixedGun\nW 115 1 TripFlare\n"
    "W 116 1 Searchlight\nW 117 1 Satchel\nW 118 1 Grenade\nW 119 1 CarMG\nW 120 1 Projector\n"
    "V 130 4 Truck\nV 131 4 Tank\nV 132 4 Tankette\nV 133 4 Horse\nV 134 4 Heli\nV 135 4 APC\n"
    "Q 160 Enemy Squad\nBegin\nL 161 4 0 0 Corporal\nEnd\n"
    "End\n"
    "End\n"
    "End\n"
    "End\n";

inline const stackfixture::ItemIds& ItemIds()
{
    static const stackfixture::ItemIds ids = {
        {"major", 2},       {"captain", 4},     {"lieutenant", 6},  {"team", 7},          {"section", 8},
        {"sergeant", 9},    {"ensign", 11},     {"squad", 12},      {"rifle", 20},        {"mg", 21},
        {"mortar", 22},     {"atgun", 23},      {"fixedgun", 24},   {"tripflare", 25},    {"searchlight", 26},
        {"satchel", 27},    {"grenade", 28},    {"radio", 29},      {"carradio", 30},     {"carmg", 31},
        {"motivator", 32},  {"mask", 33},       {"projector", 34},  {"truck", 40},        {"tank", 41},
        {"tankette", 42},   {"radiocar", 43},   {"horse", 44},      {"heli", 45},         {"plane", 46},
        {"apc", 47},
        {"eleader", 101},   {"eteam", 102},     {"esection", 103},  {"erifle", 110},      {"emg", 111},
        {"emortar", 112},   {"eatgun", 113},    {"efixedgun", 114}, {"etripflare", 115},  {"esearchlight", 116},
        {"esatchel", 117},  {"egrenade", 118},  {"ecarmg", 119},    {"eprojector", 120},  {"etruck", 130},
        {"etank", 131},     {"etankette", 132}, {"ehorse", 133},    {"eheli", 134},       {"eapc", 135},       {"general", 151},   {"brigadier", 153},
        {"colonel", 155},   {"corporal", 161},
    };
    return ids;
}

// The text of a full map file: one terrain code per hex (the map file's
// letters: ' ' Clear, 'a' Water, 'f' Trees, 'u' Shallow, 'q' City ...) and one
// level digit per hex, rows top first; levels of 10 metres.
inline std::string MapText(const std::vector<std::string>& terrain, const std::vector<std::string>& levels = {})
{
    return stackfixture::MapFileText(terrain, levels);
}

// A map of Clear hexes.
inline std::string OpenMap(int width, int height)
{
    return MapText(std::vector<std::string>(static_cast<std::size_t>(height),
                                            std::string(static_cast<std::size_t>(width), ' ')));
}

// The status letters of the tests: besides the common ones, a assaulting,
// f fixed, i immobile, l hold fire, k gas masks on, v civilian, u fired upon,
// o out of command, e placed.
inline stackfixture::StatusLetters Statuses()
{
    return stackfixture::WithCommonStatuses(
        {{'a', Counter::Assaulting}, {'f', Counter::Fixed}, {'i', Counter::Immobile}, {'l', Counter::HoldFire},
         {'k', Counter::GasMask}, {'v', Counter::Civilian}, {'u', Counter::UnderFire},
         {'o', Counter::OutOfCommand}, {'e', Counter::Acted}});
}

// The engine built up to the given layer, with the test's own controls.
// Counters are described as an item name, then any of ".flags" (status
// letters above), "=strength", "#load index", "%condition", "$spent",
// "^facing": "team.p=3".
template <class Layer = Command>
class Engine : public stackfixture::StackEngine<Layer>
{
public:
    Engine() : stackfixture::StackEngine<Layer>(ItemIds(), Statuses()) {}

    int AIControl(int side) const override { return side == 0 || side == 1 ? control[side] : 0; }

    // Data records and order of battle from the texts above, the map from
    // the given text; every grid sized by a Load without file names. Trees
    // obstruct (height 20).
    void Build(const std::string& mapText)
    {
        if (const char* failure = this->ReadBattle(LoadsText, WeaponsText, VehiclesText, OrderText, mapText))
            throw std::runtime_error(failure);
        SetParameter(static_cast<int>(Parameters::TerrainElevations) + TerrainTrees, 20);
        this->SetSide(0);
    }

    void SetParameter(int index, int value)
    {
        this->m_parameters.SetValue(index, value);
        this->TerrainChanged();
    }

    // The stack of a hex as item names with their strength, top first:
    // "team=10 rifle=1".
    std::string Describe(int x, int y) const
    {
        return this->StackText(x, y, [this](const Counter& c) {
            const bool wreck = c.HasStatus(Counter::Destroyed) && !c.IsWeapon();
            return this->NameAndStrength(c) + (wreck ? "(wreck)" : "");
        });
    }

    // The counter at a 1-based position.
    Counter& At(int x, int y, int position)
    {
        ListNode<Counter>* n = this->StackAt(x, y).FindNth(position);
        if (!n || position < 1)
            throw std::runtime_error("no counter at that position");
        return n->value;
    }

    std::array<int, 2> control{0, 0};
};

}  // namespace assaulttest
