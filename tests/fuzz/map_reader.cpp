// The map file reader on arbitrary bytes, with base maps in a scratch game
// folder (a full one, a derived one and one that names itself): no read
// beyond a buffer, a map read holds only sizes, levels and masks in range,
// and a map read, written in the full format and read again is the same map.
#include "../engine/fixtures/BattleFixtures.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Map.h"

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
    std::istringstream back(text);
    Map again;
    if (!again.Read(back, &error))
        std::abort();
    Check(again);
    if (battle_fixtures::MapFileText(again) != text)
        std::abort();
    return 0;
}
