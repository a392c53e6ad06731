// The map file reader on arbitrary bytes, with base maps in a scratch game
// folder (a full one, a derived one and one that names itself): no read
// beyond a buffer, a map read holds only sizes, levels and masks in range,
// and a map read, written in the full format and read again is the same map.
// A map read then carries a battle: lines of sight and path searches between
// hexes taken from the input's bytes (a bounded number of each) stay within
// the map and agree with what they report.
#include "../engine/fixtures/BattleFixtures.h"
#include "../engine/fixtures/RulesFixture.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>

#include "Column.h"
#include "Map.h"
#include "Selection.h"

namespace
{

battle_fixtures::TempGameFolder& Folder()
{
    static battle_fixtures::TempGameFolder folder("fuzz-map");
    static bool written = false;
    if (!written)
    {
        folder.Write("base.map", "1 4 3 0\n0 10 -1\n1 2\nabcd\nEFGH\n lmn\n0123\n4567\n89ab\n"
                                 "a\n!\"$(\n0@  \n    \nm\n  \" \n    \n    \nx\n1.5 1.5 0 1 2 Ford\n");
        folder.Write("derived.map", "0\nbase.map\n1 1 2 2\n0.5 0.5 0 0 0 Hill\n");
        folder.Write("self.map", "0\nself.map\n0 0 2 2\n");
        written = true;
    }
    return folder;
}

void Check(const Map& map)
{
    if (map.Width() < 1 || map.Width() > Map::MaxSize || map.Height() < 1 || map.Height() > Map::MaxSize)
        std::abort();
    for (int x = 0; x < map.Width(); ++x)
    {
        for (int y = 0; y < map.Height(); ++y)
        {
            const Hex& hex = map.HexAt(x, y);
            if (hex.terrain < 0 || hex.terrain >= TerrainTypeCount || hex.level < 0 || hex.level >= Map::LevelCount)
                std::abort();
            for (const DirectionMask& mask : hex.features)
                if (mask.Value() < 0 || mask.Value() > DirectionMask::AllSides)
                    std::abort();
            (void)map.Elevation(x, y);
        }
    }
    if (map.Orientation() < 0 || map.Orientation() > 5)
        std::abort();
}

// Sight and paths on the map: every height mode with and without report,
// side-aware, a team's reachable hexes and its paths. Each answer must keep
// to the map: a blocking hex on it (or none), paths that start at the start
// and step from neighbour to neighbour.
void QueryBattle(const std::string& mapText, const std::uint8_t* data, std::size_t size)
{
    static rulestest::Engine<Column> engine;
    try
    {
        engine.Build(mapText);
    }
    catch (const std::exception&)
    {
        return;
    }
    const int w = engine.Width();
    const int h = engine.Height();
    std::size_t at = 0;
    auto next = [&](int n) {
        const unsigned byte = size == 0 ? 0u : static_cast<unsigned>(data[at % size]);
        ++at;
        const unsigned v = byte * 131u + static_cast<unsigned>(at);
        return static_cast<int>(v % static_cast<unsigned>(n));
    };
    engine.SetVisibility(next(60));
    engine.Put(next(w), next(h), "team");
    engine.Put(next(w), next(h), "eteam");
    for (int q = 0; q < 48; ++q)
    {
        const int x1 = next(w), y1 = next(h), x2 = next(w), y2 = next(h);
        for (int mode = 0; mode < 3; ++mode)
        {
            const bool seen = engine.Visible(x1, y1, x2, y2, mode, true);
            const HexPos b = engine.BlockingHex();
            if (!(b == HexPos()) && !engine.Contains(b.x, b.y))
                std::abort();
            if (seen && !(b == HexPos()))
                std::abort();
            (void)engine.CanSeeFromSide(x1, y1, x2, y2, mode, q % 2 == 0);
            (void)engine.LineOfSight(x1, y1, x2, y2, mode);
        }
    }
    // Paths only on maps small enough for a quick search.
    if (static_cast<long long>(w) * h > 4096)
        return;
    for (int q = 0; q < 4; ++q)
    {
        const HexPos start(next(w), next(h));
        const HexPos target(next(w), next(h));
        engine.StackAt(start.x, start.y).Clear();
        engine.Put(start.x, start.y, "team");
        const Selection selection(start, {1});
        List<HexPos> path;
        const int left = q % 2 == 0 ? engine.FindPath(start, target, selection, path)
                                    : engine.FindPathLimited(start, target, selection, path);
        if (left < 0 || path.IsEmpty() || !(path.First()->value == start))
            std::abort();
        for (const ListNode<HexPos>* n = path.First(); n && n->next; n = n->next)
            if (!engine.Contains(n->next->value.x, n->next->value.y) ||
                HexDistance(n->value.x, n->value.y, n->next->value.x, n->next->value.y) != 1)
                std::abort();
        List<PathNode> nodes;
        engine.ReachableHexes(start, selection, nodes);
        for (const ListNode<PathNode>* n = nodes.First(); n; n = n->next)
            if (!engine.Contains(n->value.x, n->value.y))
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Folder();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Map map;
    std::string error;
    if (!map.Read(in, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    Check(map);
    // A label text that ends in carriage returns loses one at each reading.
    for (const ListNode<MapLabel>* node = map.Labels().First(); node; node = node->next)
    {
        const String& label = node->value.text;
        if (label.Length() > 0 && label.c_str()[label.Length() - 1] == '\r')
            return 0;
    }
    const std::string text = battle_fixtures::MapFileText(map);
    QueryBattle(text, data, size);
    std::istringstream back(text);
    Map again;
    if (!again.Read(back, &error))
        std::abort();
    Check(again);
    if (battle_fixtures::MapFileText(again) != text)
        std::abort();
    return 0;
}
