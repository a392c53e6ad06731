#pragma once

// A small battle for the opponent's tests: data records of our own with one
// load of each kind the opponent asks about, weapons and vehicles around
// them, two forces, a clear level map whose hexes the tests change, stacks
// built from short specifications ("team=6 mg.s", below), and the control
// values and fog flags that the control layer would set.

#include "AIFire.h"
#include "TargetDraws.h"

#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Item.h"
#include "OrderOfBattle.h"
#include "Random.h"
#include "Reinforcement.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "Waypoint.h"

#include <array>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ai_test
{

// Loads: lethality penetration range minimum reliability flags sounds picture
// radius length, name.
inline const char* const LoadsText =
    "10 2 8 0 6 0 -1 -1 -1 0 0 Ball\n"
    "100 6 30 2 6 1 -1 -1 -1 1 0 Shell\n"          // indirect, radius 1
    "0 0 30 2 6 33 -1 -1 -1 0 0 Smoke\n"           // smoke, indirect
    "0 0 30 2 6 5 -1 -1 -1 3 0 Star\n"             // illumination, indirect, radius 3
    "10 0 30 2 6 8193 -1 -1 -1 0 0 Gas\n"          // chemical, indirect
    "60 40 15 0 6 8 -1 -1 -1 0 0 AP\n"             // vehicle targets only
    "199 39 10 0 6 0 -1 -1 -1 0 0 P39L199\n"
    "199 40 10 0 6 0 -1 -1 -1 0 0 P40L199\n"
    "199 64 10 0 6 0 -1 -1 -1 0 0 P64L199\n"
    "200 39 10 0 6 0 -1 -1 -1 0 0 P39L200\n"
    "200 40 10 0 6 0 -1 -1 -1 0 0 P40L200\n"
    "200 64 10 0 6 0 -1 -1 -1 0 0 P64L200\n"
    "200 20 1 0 6 128 -1 -1 -1 0 0 Charge\n"       // demolition
    "0 0 1 0 6 66 -1 -1 -1 0 0 Clear\n"            // clearing only
    "0 0 1 0 6 64 -1 -1 -1 0 0 Sweep\n"            // clearing, not only on the ground
    "40 4 6 0 6 64 -1 -1 -1 0 0 Flamer\n"          // clearing with lethality
    "0 0 5 0 6 256 -1 -1 -1 0 0 Flare\n"           // light
    "0 0 5 0 6 512 -1 -1 -1 0 0 Spot\n"            // detection of a visible hex
    "5 0 6 0 6 16384 -1 -1 -1 0 0 Stun\n"
    "5 0 6 0 6 65536 -1 -1 -1 0 0 Panic\n"         // demoralize
    "50 10 8 0 6 32768 -1 -1 -1 2 0 Ray\n"         // beam, radius 2
    "0 0 1 0 6 32 -1 -1 -1 0 0 Pot\n"              // smoke next door
    "100 30 6 0 6 16 -1 -1 -1 0 0 HEAT\n"
    "0 0 5 0 6 32 -1 -1 -1 0 0 Haze\n";           // smoke, direct

// Weapons: assault reliability crew flags picture loads, name, load names.
inline const char* const WeaponsText =
    "1 6 0 0 0 1 Rifle\nBall\n"
    "2 6 1 0 0 1 MG\nBall\n"
    "3 6 3 1 0 3 Mortar\nShell\nSmoke\nStar\n"                     // indirect
    "3 6 3 1 0 1 GasMortar\nGas\n"                                  // indirect
    "3 6 3 8 0 1 ATGun\nAP\n"                                       // towed
    "2 6 1 0 0 6 Piercer\nP39L199\nP40L199\nP64L199\nP39L200\nP40L200\nP64L200\n"
    "2 5 1 16 0 1 Bazooka\nHEAT\n"                                  // single use
    "5 6 0 16 0 1 Satchel\nCharge\n"                                // single use, no crew
    "2 6 1 0 0 1 Projector\nRay\n"
    "2 6 1 0 0 2 Special\nStun\nPanic\n"
    "0 6 1 8192 0 2 Lamp\nFlare\nSpot\n"                            // detection
    "1 6 1 2 0 1 Sniper\nBall\n"
    "0 6 1 0 0 1 Candle\nPot\n"
    "2 6 1 0 0 3 Sapper\nCharge\nClear\nSweep\n"
    "2 6 1 0 0 1 Flamethrower\nFlamer\n"
    "2 6 0 4 0 1 CarMG\nBall\n"                                     // on vehicle
    "0 6 0 64 0 0 Radio\n"                                          // radio
    "3 6 3 1 0 3 Howitzer\nShell\nSmoke\nStar\n"                    // indirect
    "3 6 3 1 0 1 Gun\nShell\n"                                      // indirect
    "0 6 1 0 0 1 Smoker\nHaze\n";

// Vehicles: armor crew speed capacity stacking reliability flags sound
// picture weapons, name, weapon names.
inline const char* const VehiclesText =
    "0 2 20 10 4 6 0 0 0 0 Truck\n"
    "30 4 16 0 6 6 1 0 0 1 Tank\nCarMG\n"      // tracked
    "10 3 16 0 5 6 1 0 0 0 Scout\n"            // tracked, light
    "0 0 0 4 4 6 0 0 0 0 Hulk\n"               // no crew
    "30 4 2 0 6 6 1 0 0 0 Crawler\n"           // tracked, two movement points
    "10 6 8 12 10 6 8 0 0 0 Boat\n";           // naval

// Republican (side 0) and Nationalist (side 1): one item of each unit; the
// tests place as many counters of an item as they need.
inline const char* const OrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "S 2 6 4 0 0 Team\nS 3 3 4 0 0 Crew\nL 4 5 0 0 Leader\n"
    "W 6 1 Rifle\nW 7 1 MG\nW 8 1 Mortar\nW 9 1 GasMortar\nW 10 1 ATGun\nW 11 1 Piercer\nW 12 1 Bazooka\n"
    "W 13 1 Satchel\nW 14 1 Projector\nW 15 1 Special\nW 16 1 Lamp\nW 17 1 Sniper\nW 18 1 Candle\n"
    "W 19 1 Sapper\nW 20 1 Flamethrower\nW 21 1 Radio\nW 22 1 Howitzer\nW 23 1 Gun\nW 24 1 Smoker\n"
    "V 25 3 Truck\nV 26 3 Tank\nV 27 3 Scout\nV 28 3 Hulk\nV 29 3 Crawler\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "S 51 8 4 0 0 Enemy Team\nL 52 4 0 0 Enemy Leader\nV 53 3 Tank\nV 54 3 Truck\nV 55 3 Hulk\n"
    "W 56 1 MG\nW 57 1 Radio\nW 58 1 Howitzer\nW 59 1 Mortar\nW 60 1 Rifle\nV 61 3 Scout\n"
    "End\n";

// A smaller order whose companies hold platoons: the level the control
// layer gives default waypoints to.
inline const char* const PlatoonOrderText =
    "2 100\n"
    "Republican C 1 Company\nBegin\n"
    "P 30 First Platoon\nBegin\nS 31 6 4 0 0 Squad\nEnd\n"
    "P 32 Second Platoon\nBegin\nS 33 6 4 0 0 Squad\nV 34 3 Boat\nEnd\n"
    "End\n"
    "Nationalist C 50 Enemy\nBegin\n"
    "P 70 Enemy Platoon\nBegin\nS 71 8 4 0 0 Enemy Squad\nEnd\n"
    "End\n";

inline const std::map<std::string, int>& ItemIds()
{
    static const std::map<std::string, int> ids = {
        {"company", 1},    {"team", 2},       {"crew", 3},         {"leader", 4},     {"rifle", 6},
        {"mg", 7},         {"mortar", 8},     {"gasmortar", 9},    {"atgun", 10},     {"piercer", 11},
        {"bazooka", 12},   {"satchel", 13},   {"projector", 14},   {"special", 15},   {"lamp", 16},
        {"sniper", 17},    {"candle", 18},    {"sapper", 19},      {"flamethrower", 20}, {"radio", 21},
        {"howitzer", 22},  {"gun", 23},       {"smoker", 24},       {"truck", 25},       {"tank", 26},      {"scout", 27},
        {"hulk", 28},      {"crawler", 29},      {"enemy", 50},     {"eteam", 51},       {"eleader", 52},   {"etank", 53},
        {"etruck", 54},    {"ehulk", 55},     {"emg", 56},         {"eradio", 57},    {"ehowitzer", 58},
        {"emortar", 59},   {"erifle", 60},    {"escout", 61},
        // Items of the orders with platoons (PlatoonOrderText).
        {"platoon", 30},   {"squad", 31},     {"platoon2", 32},    {"squad2", 33},      {"boat", 34},
        {"eplatoon", 70},  {"esquad", 71},
    };
    return ids;
}

// The engine the opponent's tests drive: an opponent layer (the fire layer
// unless told otherwise) on the small battle, with the control values and
// fog flags under the test's control.
template <class Base>
class AIEngineOf : public Base
{
public:
    using Node = ListNode<Counter>;

    // The data records and order of battle from the texts above, a clear
    // level map of the given size (the width rounded up to an even number),
    // every grid sized to it; side 0 to move on turn 1 of 10.
    bool Build(int width = 10, int height = 10)
    {
        return BuildWithOrder(OrderText, width, height);
    }
    // The same with an order of battle of the test's own (its items named
    // in ItemIds).
    bool BuildWithOrder(const char* orderText, int width = 10, int height = 10)
    {
        m_orderText = orderText;
        if (!ReadForces())
            return false;
        this->Resize(width, height);
        return Finish();
    }
    // The same on a map read from its file text (any width).
    bool BuildFromMap(const std::string& mapText)
    {
        if (!ReadForces())
            return false;
        std::istringstream in(mapText);
        if (!this->Map::Read(in))
            return false;
        return Finish();
    }

    using Base::FitsFireMode;
    using Base::HexCanFire;
    using Base::PickTarget;
    using Base::WorthAssaultingFrom;

    void SetControl(int side, int value) { this->SetControlValue(side, value); }
    void SetVisibility(int hexes) { this->m_visibility = hexes; }
    void SetBudgets(int smoke, int illumination)
    {
        this->m_smokeBudget = smoke;
        this->m_illuminationBudget = illumination;
    }
    void SetFog(int side, bool fog) { this->SetFogFlag(side, fog); }
    void SetTerrain(int x, int y, int terrain) { this->HexAt(x, y).terrain = terrain; this->TerrainChanged(); }
    void SetLevel(int x, int y, int level) { this->HexAt(x, y).level = level; this->TerrainChanged(); }
    void SetParameter(int index, int value) { this->m_parameters.SetValue(index, value); this->TerrainChanged(); }
    void SetObjective(int x, int y, int type, int ownerNationality = -1, bool variant = false, int points = 0)
    {
        Objective& objective = this->ObjectiveAt(x, y);
        objective.points = points;
        objective.type = type;
        objective.owner = ownerNationality;
        objective.variant = variant;
    }
    // Both spotted grids: every hex spotted (2) by both sides.
    void SpotEverything()
    {
        for (int x = 0; x < this->Width(); ++x)
            for (int y = 0; y < this->Height(); ++y)
                for (int side = 0; side < 2; ++side)
                    this->SetSpotted(side, x, y, 2);
    }

    UnitItem* Unit(const std::string& name) const
    {
        Item* item = ItemNamed(name);
        if (!item->IsUnit())
            throw std::runtime_error("test item is no unit: " + name);
        return static_cast<UnitItem*>(item);
    }
    Item* ItemNamed(const std::string& name) const
    {
        auto it = ItemIds().find(name);
        if (it == ItemIds().end())
            throw std::runtime_error("no test item " + name);
        Item* item = const_cast<OrderOfBattle&>(this->Order()).FindById(it->second);
        if (!item)
            throw std::runtime_error("test item not read: " + name);
        return item;
    }

    // A counter from a description: an item name, then any of ".flags"
    // (d destroyed, h hidden, p pinned, m demoralized, x disrupted, g on
    // ground, c charging, s set up, i immobile, f fixed, a assaulting),
    // "=strength", "#load index", "%condition", "$spent", "^facing", "~A/I
    // fire range".
    Counter MakeCounter(const std::string& wanted) const
    {
        std::size_t end = wanted.find_first_of(".=#%$^~");
        Counter c(Unit(wanted.substr(0, end)));
        while (end != std::string::npos)
        {
            const char kind = wanted[end];
            const std::size_t next = wanted.find_first_of(".=#%$^~", end + 1);
            const std::string arg = wanted.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
            if (kind == '.')
            {
                for (char f : arg)
                    c.SetStatus(StatusOf(f));
            }
            else
            {
                const int value = std::stoi(arg);
                if (kind == '=')
                    c.SetStrength(value);
                else if (kind == '#')
                    c.SetLoadIndex(value);
                else if (kind == '%')
                    c.SetCondition(value);
                else if (kind == '$')
                    c.SetSpent(value);
                else if (kind == '^')
                    c.SetFacing(Direction(value));
                else
                    c.SetAIFireRange(value);
            }
            end = next;
        }
        return c;
    }

    // Replaces the stack of (x, y) with the counters of a blank-separated
    // description, top first.
    List<Counter>& Put(int x, int y, const std::string& specs)
    {
        List<Counter>& stack = this->StackAt(x, y);
        stack.Clear();
        std::istringstream words(specs);
        std::string word;
        while (words >> word)
            stack.Append(MakeCounter(word));
        return stack;
    }

    Node* NodeAt(int x, int y, int position) const
    {
        Node* n = this->StackAt(x, y).First();
        for (int i = 1; n && i < position; ++i)
            n = n->next;
        if (!n)
            throw std::runtime_error("no counter at that position");
        return n;
    }
    Counter& At(int x, int y, int position) const { return NodeAt(x, y, position)->value; }

    // A waypoint of the current script.
    void AddWaypoint(const std::string& organisation, int step, int x, int y, std::uint32_t flags = 0)
    {
        Waypoint waypoint;
        waypoint.organisation = ItemNamed(organisation);
        waypoint.step = step;
        waypoint.hex = HexPos(x, y);
        waypoint.flags = flags;
        this->CurrentScript().waypoints.Append(waypoint);
    }
    SupportEntry& AddSupport(const std::string& unit, int shots, int callsLeft, int callState, int delayFrom = 0,
                             int delayTo = 0)
    {
        SupportEntry entry;
        entry.unit = Unit(unit);
        entry.shots = shots;
        entry.delayFrom = delayFrom;
        entry.delayTo = delayTo;
        entry.callsLeft = callsLeft;
        entry.callState = callState;
        return this->Support().Append(entry)->value;
    }
    // A scheduled reinforcement of one counter entering at (x, y).
    void AddReinforcement(const std::string& wanted, int x, int y)
    {
        Reinforcement r;
        r.counters.Append(MakeCounter(wanted));
        r.entry = HexPos(x, y);
        this->Reinforcements().Append(r);
    }

    // Every hex of a whole scan from the cursor on, in the order visited.
    std::vector<HexPos> RestOfScan()
    {
        std::vector<HexPos> hexes;
        for (int guard = 0; this->ScanHex().IsSet() && guard <= this->Width() * this->Height(); ++guard)
        {
            hexes.push_back(this->ScanHex());
            this->NextScanHex();
        }
        return hexes;
    }

private:
    bool ReadForces()
    {
        std::istringstream loads(LoadsText), weapons(WeaponsText), vehicles(VehiclesText);
        this->Order().ReadDataFiles(loads, weapons, vehicles);
        std::istringstream order(m_orderText);
        return this->Order().Read(order);
    }
    bool Finish()
    {
        if (!this->Load())
            return false;
        this->SetSide(0);
        this->SetTurnNumber(1);
        this->SetLastTurn(10);
        this->SetActualLastTurn(10);
        this->StartScan();
        return true;
    }

    const char* m_orderText = OrderText;

    static std::uint32_t StatusOf(char f)
    {
        switch (f)
        {
        case 'd': return Counter::Destroyed;
        case 'h': return Counter::Hidden;
        case 'p': return Counter::Pinned;
        case 'm': return Counter::Demoralized;
        case 'x': return Counter::Disrupted;
        case 'g': return Counter::OnGround;
        case 'c': return Counter::Charging;
        case 's': return Counter::SetUp;
        case 'i': return Counter::Immobile;
        case 'f': return Counter::Fixed;
        case 'a': return Counter::Assaulting;
        }
        throw std::runtime_error(std::string("no test status ") + f);
    }
};

using AIEngine = AIEngineOf<AIFire>;

// The draws of a deck of n remaining slots that give its i-th remaining slot
// (from 0): the offer of that slot takes it, every later one fails.
inline std::vector<double> DeckPick(int n, int i)
{
    std::vector<double> draws;
    for (int k = 1; k <= n; ++k)
        draws.push_back(k - 1 == i ? 0.0 : 0.999);
    return draws;
}

// The draws that make a deck of n slots give the listed slots in that order.
inline std::vector<double> DeckOrder(int n, const std::vector<int>& slots)
{
    std::vector<int> remaining;
    for (int i = 0; i < n; ++i)
        remaining.push_back(i);
    std::vector<double> draws;
    for (int slot : slots)
    {
        int at = 0;
        while (at < static_cast<int>(remaining.size()) && remaining[static_cast<std::size_t>(at)] != slot)
            ++at;
        if (at == static_cast<int>(remaining.size()))
            throw std::runtime_error("slot not left in the deck");
        for (double d : DeckPick(static_cast<int>(remaining.size()), at))
            draws.push_back(d);
        remaining.erase(remaining.begin() + at);
    }
    return draws;
}

// The whole deck of n slots, the given slot first and the others after it
// in ascending order.
inline std::vector<double> DeckFirst(int n, int first)
{
    std::vector<int> slots{first};
    for (int i = 0; i < n; ++i)
        if (i != first)
            slots.push_back(i);
    return DeckOrder(n, slots);
}

// Named draws for the scripted generator.
inline std::vector<target_test::Draw> Named(const char* what, const std::vector<double>& values)
{
    std::vector<target_test::Draw> draws;
    for (double v : values)
        draws.push_back({what, v});
    return draws;
}

inline std::vector<target_test::Draw> Joined(std::initializer_list<std::vector<target_test::Draw>> parts)
{
    std::vector<target_test::Draw> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The scan order a fresh scan takes after SeedRandom(seed): the first draw
// of the scan's stream, worked out from the generator's formula.
inline int ScanOrderAfterSeed(std::uint32_t seed, int scansBefore = 0)
{
    RandomSC generator(StreamSeed(seed, StreamOpponentScan));
    for (int i = 0; i < scansBefore; ++i)
        generator.Next();
    return static_cast<int>(generator.Next() * 8);
}

} // namespace ai_test
