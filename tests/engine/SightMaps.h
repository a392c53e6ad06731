#pragma once

// Random battlefields for the sight tests and benchmarks, written as map
// file text: broken ground of woods, brush, orchards, broken and built-up
// hexes over rolling hills, hexside features that block sight and some
// that do not, and the state that lies on a map in play (smoke, destroyed
// terrain, lit hexes, units of both sides). The same seed gives the same map.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Direction.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "RulesFixture.h"
#include "Units.h"

namespace sightmaps
{

// Terrain characters of the map file: clear, broken, brush, field, trees,
// orchard, town, water, city.
inline char RandomTerrain(std::mt19937& rng, bool open)
{
    const unsigned r = rng() % 100;
    if (open)
        return r < 97 ? ' ' : 'b';
    if (r < 55)
        return ' ';
    if (r < 67)
        return 'l';
    if (r < 75)
        return 'c';
    if (r < 83)
        return 'b';
    if (r < 90)
        return 'f';
    if (r < 94)
        return 'e';
    if (r < 96)
        return 'p';
    if (r < 99)
        return 'a';
    return 'q';
}

// Open ground has no obstacles, features or hills, only the odd field.
inline std::string RandomMapText(int width, int height, std::uint32_t seed, bool open = false)
{
    std::mt19937 rng(seed);
    std::vector<std::string> terrain(static_cast<std::size_t>(height), std::string(width, ' '));
    std::vector<std::string> levels(static_cast<std::size_t>(height), std::string(width, '0'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            terrain[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = RandomTerrain(rng, open);
    std::vector<rulestest::SideFeature> features;
    if (!open)
    {
        // Hills: rounded rises of up to six levels.
        std::vector<int> level(static_cast<std::size_t>(width * height), 0);
        const int hills = std::max(1, width * height / 300);
        for (int h = 0; h < hills; ++h)
        {
            const int cx = static_cast<int>(rng() % static_cast<unsigned>(width));
            const int cy = static_cast<int>(rng() % static_cast<unsigned>(height));
            const int top = 1 + static_cast<int>(rng() % 6);
            const int radius = 2 + static_cast<int>(rng() % 8);
            for (int x = std::max(0, cx - radius); x <= std::min(width - 1, cx + radius); ++x)
                for (int y = std::max(0, cy - radius); y <= std::min(height - 1, cy + radius); ++y)
                {
                    const int d = HexDistance(cx, cy, x, y);
                    if (d > radius)
                        continue;
                    const int v = top - d * top / (radius + 1);
                    int& cell = level[static_cast<std::size_t>(x * height + y)];
                    cell = std::max(cell, v);
                }
        }
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                levels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                    static_cast<char>('0' + std::min(9, level[static_cast<std::size_t>(x * height + y)]));
        // Hexside features on about one hex in sixteen.
        const int kinds[] = {FeatureHedgeRow, FeatureDike, FeatureHigh, FeatureDune, FeatureWall, FeatureHedge,
                             FeatureStream};
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (rng() % 16 == 0)
                    features.push_back({x, y, kinds[rng() % 7], static_cast<int>(1 + rng() % 63)});
    }
    return rulestest::MapText(terrain, levels, features);
}

// Smoke, destroyed terrain and lit hexes here and there, and teams of both
// sides (some prone, some in bunkers) on about one hex in `unitSpacing`.
template <class Engine>
void ScatterBattleState(Engine& engine, std::uint32_t seed, int unitSpacing = 30)
{
    std::mt19937 rng(seed);
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            const unsigned r = rng() % 1000;
            if (r < 20)
                engine.SetSmoke(x, y, static_cast<int>(r % 2));
            else if (r < 50)
                engine.SetHexFlags(x, y, HexDestroyedTerrain);
            else if (r < 60)
                engine.SetHexFlags(x, y, HexLit);
            else if (r < 65)
                engine.SetHexFlags(x, y, HexLitInfrared);
            if (rng() % static_cast<unsigned>(unitSpacing) == 0)
            {
                static const char* const stacks[] = {"team", "team.g", "eteam", "eteam.g", "truck team", "etank",
                                                     "leader", "mortar", "team scope", "heli"};
                engine.Put(x, y, stacks[rng() % 10]);
                if (rng() % 10 == 0)
                    engine.SetHexFlags(x, y, rng() % 2 ? HexBunker : HexPillbox);
            }
        }
}

}  // namespace sightmaps
