#pragma once

// The benchmark battle that the battle-file and network benchmarks share:
// a square map of the size with `counters` counters (companies of ten: eight
// squads, a truck, a tank; two counters to a hex, spread over the whole map),
// spotting, trenches, objectives and works, and waypoints for every script.
// Its map and order-of-battle files are written to a scratch game folder,
// which is the game folder while the battle lives; the battle file is what
// the engine writes for it.
#include "../tests/engine/fixtures/BattleFixtures.h"
#include "Item.h"
#include "Map.h"
#include "UnitItem.h"
#include "Units.h"
#include "WeaponUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace benchmark_battle
{

inline const char* const Loads = "4 0 8 0 6 0 -1 -1 -1 0 0 Rifle Ball\n20 10 12 2 6 1 -1 -1 -1 1 1 Shell\n";
inline const char* const Weapons = "2 6 0 0 1 1 Rifle\nRifle Ball\n0 6 4 8 2 1 Field Gun\nShell\n";
inline const char* const Vehicles = "10 2 20 10 4 6 0 1 1 0 Truck\n60 4 12 0 6 6 1 2 2 1 Tank\nField Gun\n";

struct Battle
{
    std::unique_ptr<battle_fixtures::TempGameFolder> folder;
    std::string text;        // the battle file
    std::size_t fileBytes;   // the battle file with the map and order of battle it names
};

// An order of battle of two sides with `perSide` units each: companies of
// ten (eight teams, a truck, a tank), their rifles and the tanks' guns
// counted among the units.
inline std::string OrderText(int perSide)
{
    std::ostringstream out;
    out << "2 1000000\n";
    int id = 1;
    for (const char* nation : {"Republican", "Nationalist"})
    {
        out << nation << " B " << id++ << " Battalion\n    Begin\n";
        for (int placed = 0; placed < perSide; placed += 10)
        {
            out << "    C " << id++ << " Company\n        Begin\n";
            for (int k = 0; k < 8; ++k)
                out << "        S " << id++ << " 8 4 1 0 Squad\n";
            out << "        V " << id++ << " 4 Truck\n";
            out << "        V " << id++ << " 5 Tank\n";
            out << "        End\n";
        }
        out << "    End\n";
    }
    return out.str();
}

inline Map BuildMap(int size)
{
    Map map(size, size);
    for (int x = 0; x < size; ++x)
    {
        for (int y = 0; y < size; ++y)
        {
            Hex& hex = map.HexAt(x, y);
            hex.terrain = (x * 7 + y * 3) % TerrainTypeCount;
            hex.level = (x / 9 + y / 11) % Map::LevelCount;
            if (y % 5 == 0)
                hex.features[FeatureTrail] = DirectionMask(Direction::Up | Direction::Dn);
            if (x % 13 == 0)
                hex.features[FeatureStream] = DirectionMask(Direction::UpR);
            if ((x + y) % 17 == 0)
                hex.features[FeatureHedge] = DirectionMask(Direction::DnL);
        }
    }
    for (int i = 0; i < size / 10; ++i)
        map.Labels().Append(MapLabel(MapPoint(i * 9.5 + 0.5, i * 9.5 + 0.5), 1, 1, 0, "Hamlet"));
    return map;
}

inline Battle BuildBattle(int size, int counters)
{
    Battle battle;
    battle.folder = std::make_unique<battle_fixtures::TempGameFolder>("bench-" + std::to_string(size));
    const battle_fixtures::TempGameFolder& folder = *battle.folder;
    folder.Write("Loads.dat", Loads);
    folder.Write("Weapons.dat", Weapons);
    folder.Write("Vehicles.dat", Vehicles);
    const std::string mapText = battle_fixtures::MapFileText(BuildMap(size));
    const std::string orderText = OrderText(counters / 2);
    folder.Write("battle.map", mapText);
    folder.Write("battle.oob", orderText);

    Units units;
    std::istringstream header("16\nBenchmark battle\n1944 6 3 7 0 0 1 12 12\n-10 0 10 20 -1 0\n"
                              "0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n"
                              "0 0 50 0 0 0 0 0 0 0 0 0 0 0 0 0\nbattle.map\nbattle.oob\n\n0\n1 0\n0 100 Main\n");
    if (!units.ReadScenarioFile(header, true))
    {
        std::fprintf(stderr, "benchmark battle: %s\n", units.ReadError().c_str());
        std::abort();
    }

    // Every unit on the map, two to a hex, spread over the whole map; a
    // tank's gun right behind it.
    int placed = 0;
    int cell = 0;
    const int cells = size * size;
    const int stride = std::max(1, cells / (counters / 2 + 1));
    List<Item*> items;
    units.Order().FindByName("", items);
    for (const ListNode<Item*>* node = items.First(); node && placed < counters; node = node->next)
    {
        Item* item = node->value;
        if (!item->IsUnit() || item->Id() < 0)
            continue;
        const int hex = (cell / 2) * stride % cells;
        const int x = hex / size;
        const int y = hex % size;
        Counter counter(static_cast<UnitItem*>(item));
        counter.SetFacing(Direction::DnR);
        units.PlaceCounter(counter, x, y);
        ++placed;
        ++cell;
        if (const List<WeaponUnit*>* contents = static_cast<UnitItem*>(item)->Contents())
        {
            for (const ListNode<WeaponUnit*>* weapon = contents->First(); weapon; weapon = weapon->next)
                units.StackAt(x, y).Append(Counter(static_cast<UnitItem*>(weapon->value)));
        }
    }
    for (int i = 0; i < cells; i += 37)
    {
        const int x = i / size;
        const int y = i % size;
        units.SetSpotted(i % 2, x, y, 1 + i % 2);
        units.SetHexFlags(x, y, HexTrench);
        if (i % 3 == 0)
            units.ObjectiveAt(x, y) = Objective{10, Objective::Held, false, 41};
        if (i % 5 == 0)
            units.SetWorks(x, y, DirectionMask(Direction::Up));
    }
    for (int s = 0; s < units.ScriptCount(); ++s)
    {
        for (int w = 0; w < counters / 20; ++w)
        {
            Waypoint waypoint;
            waypoint.organisation = items.First()->value;
            waypoint.step = w + 1;
            waypoint.hex = HexPos(w % size, (w * 3) % size);
            units.Script(s).waypoints.Append(waypoint);
        }
    }

    std::ostringstream out;
    units.WriteBattleFile(out);
    battle.text = out.str();
    battle.fileBytes = battle.text.size() + mapText.size() + orderText.size();
    return battle;
}

} // namespace benchmark_battle
