#pragma once

#include <array>
#include <iosfwd>

#include "DirectionMask.h"
#include "GameNames.h"
#include "String.h"

// Terrain types; the map file writes each as one character.
enum TerrainType
{
    TerrainClear = 0,
    TerrainWater = 1,
    TerrainField = 2,
    TerrainBrush = 3,
    TerrainVineyard = 4,
    TerrainOrchard = 5,
    TerrainTrees = 6,
    TerrainMarsh = 7,
    TerrainSwamp = 8,
    TerrainJungle = 9,
    TerrainHard = 10,
    TerrainBroken = 11,
    TerrainSand = 12,
    TerrainRough = 13,
    TerrainVillage = 14,
    TerrainTown = 15,
    TerrainCity = 16,
    TerrainIndustrial = 17,
    TerrainRicePaddy = 18,
    TerrainShallow = 19,
    TerrainGrass = 20,
    TerrainImpassible = 21,
};

// Linear features along hexsides. 9 and 10 have no name.
enum HexsideFeature
{
    FeatureTrail = 0,
    FeatureSecondary = 1,
    FeaturePrimary = 2,
    FeatureRail = 3,
    FeatureStream = 4,
    FeatureGully = 5,
    FeatureHedgeRow = 6,
    FeatureHedge = 7,
    FeatureTankDitch = 8,
    FeatureDune = 11,
    FeatureEmbank = 12,
    FeatureDike = 13,
    FeatureEscarp = 14,
    FeatureWall = 15,
    FeatureReef = 16,
    FeatureHigh = 17,
    FeatureCliff = 18,
    FeatureFence = 19,
};

// One map hex as the map file describes it: terrain, elevation level, the
// sides that carry each hexside feature, and whether the view draws the
// terrain's alternative picture.
class Hex
{
public:
    Hex() = default;

    bool operator==(const Hex& other) const = default;

    // Puts the feature on the given sides, first taking those sides from
    // every feature of its exclusion group. A feature outside 0..19 is ignored.
    void SetFeature(DirectionMask sides, int feature);
    void ClearFeature(DirectionMask sides, int feature);
    // The sides carrying the feature; empty outside 0..19. (Inline: the
    // movement costs ask it for every feature of every step.)
    DirectionMask Feature(int feature) const
    {
        return feature >= 0 && feature < HexsideFeatureCount ? features[static_cast<std::size_t>(feature)]
                                                             : DirectionMask();
    }

    // The hex turned by 180 degrees: every side of every feature replaced by
    // its opposite.
    Hex Mirrored() const;

    // " Trail: Up Dn Stream: UpR": each present feature with its sides in
    // clockwise order from Up; empty when there are none.
    String FeatureText() const;

    int terrain = TerrainClear;
    int level = 0;
    std::array<DirectionMask, HexsideFeatureCount> features{};
    unsigned char flag = 0;
};

// The exclusion group of a feature (two of one group never share a side);
// -1 outside 0..19.
int HexsideFeatureGroup(int feature);
// Whether the feature lies on the boundary and is also recorded on the
// neighbour's opposite side (false for the one-sided Embank, Escarp, Cliff).
bool HexsideFeatureShown(int feature);

bool IsCloseTerrain(int terrain);
bool IsRoadOrRailFeature(int feature);
bool IsStreamOrGullyFeature(int feature);

// One terrain character: an upper-case letter sets the flag; a character that
// names no terrain gives Impassible. The stream's state tells whether a
// character was there.
int ReadTerrainCode(std::istream& in, bool& flag);
// The terrain's character, upper case with the flag (a blank stays a blank);
// a type outside 0..21 is written as Impassible.
void WriteTerrainCode(std::ostream& out, int terrain, bool flag);

// One base-36 digit "0"-"9", "a"-"z": 0..35; -1 for any other character or
// when no character is left.
int ReadDigit36(std::istream& in);
// 0..35 as "0"-"9", "a"-"z"; values outside are held to that range.
void WriteDigit36(std::ostream& out, int n);
