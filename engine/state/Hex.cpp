/*
 * Keeps the hexside features of one map hex consistent and converts terrain and small numbers to
 * and from single characters. The feature table drives the editing: its group decides which
 * features push each other off a side when one is set. Only this hex is changed, so a caller that
 * wants the neighbour's opposite side to match has to set it there as well. The character readers
 * take exactly one character per call, and their writers put exactly one.
 */
#include "Hex.h"

#include <istream>
#include <ostream>

namespace
{

// Terrain characters of the map file, by type (21 is written as "z").
constexpr char TerrainCodes[TerrainTypeCount + 1] = " abcdefghjilmnopqrtuvz";

struct FeatureInfo
{
    int group;
    bool mirrored;
};

// Indexed by feature number. For example Trail to Rail share group 0, and Stream and Gully share
// group 1, so a road and a stream may lie on the same side but a stream and a gully may not.
constexpr FeatureInfo Features[HexsideFeatureCount] = {
    {0, true}, {0, true}, {0, true}, {0, true}, {1, true},  {1, true}, {4, true},
    {4, true}, {4, true}, {2, true}, {2, true}, {3, true},  {3, false}, {3, true},
    {3, false}, {4, true}, {5, true}, {4, true}, {3, false}, {4, true},
};

bool IsFeature(int feature)
{
    return feature >= 0 && feature < HexsideFeatureCount;
}

}  // namespace

void Hex::SetFeature(DirectionMask sides, int feature)
{
    if (!IsFeature(feature))
        return;
    const int group = Features[feature].group;
    // The new feature belongs to its own group and is cleared here too, so the sides must be added
    // after the loop. With Stream on Up and UpR (3), setting Gully on Up and Dn (9) leaves Stream
    // 2 and Gully 9.
    for (int f = 0; f < HexsideFeatureCount; ++f)
    {
        if (Features[f].group == group)
            features[f].Remove(sides);
    }
    features[feature].Add(sides);
}

void Hex::ClearFeature(DirectionMask sides, int feature)
{
    if (IsFeature(feature))
        features[feature].Remove(sides);
}

// Terrain, level and flag come over with the copy. Each mask is built afresh from the unturned
// one, so turned and unturned bits never mix: Up and UpR (3) become Dn and DnL (24).
Hex Hex::Mirrored() const
{
    Hex turned = *this;
    for (int f = 0; f < HexsideFeatureCount; ++f)
    {
        DirectionMask mask;
        for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
        {
            if (features[f].Has(d))
                mask.Add(d.Opposite());
        }
        turned.features[f] = mask;
    }
    return turned;
}

String Hex::FeatureText() const
{
    String text;
    for (int f = 0; f < HexsideFeatureCount; ++f)
    {
        if (features[f].IsEmpty())
            continue;
        text += " ";
        text += HexsideFeatureName(f);
        text += ":";
        for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
        {
            if (features[f].Has(d))
            {
                text += " ";
                text += d.ShortName();
            }
        }
    }
    return text;
}

int HexsideFeatureGroup(int feature)
{
    return IsFeature(feature) ? Features[feature].group : -1;
}

bool HexsideFeatureShown(int feature)
{
    return IsFeature(feature) && Features[feature].mirrored;
}

bool IsCloseTerrain(int terrain)
{
    switch (terrain)
    {
    case TerrainTrees:
    case TerrainSwamp:
    case TerrainJungle:
    case TerrainRough:
    case TerrainVillage:
    case TerrainTown:
    case TerrainCity:
    case TerrainIndustrial:
        return true;
    default:
        return false;
    }
}

bool IsRoadOrRailFeature(int feature)
{
    return feature >= FeatureTrail && feature <= FeatureRail;
}

bool IsStreamOrGullyFeature(int feature)
{
    return feature == FeatureStream || feature == FeatureGully;
}

int ReadTerrainCode(std::istream& in, bool& flag)
{
    flag = false;
    // get does not skip white space, which matters because a blank is the code for Clear.
    const int c = in.get();
    if (!in)
        return TerrainImpassible;
    char code = static_cast<char>(c);
    if (code >= 'A' && code <= 'Z')
    {
        flag = true;
        code = static_cast<char>(code - 'A' + 'a');
    }
    // The last entry is the written form of Impassible; every character not
    // found before it means Impassible too.
    for (int t = 0; t < TerrainImpassible; ++t)
    {
        if (TerrainCodes[t] == code)
            return t;
    }
    return TerrainImpassible;
}

void WriteTerrainCode(std::ostream& out, int terrain, bool flag)
{
    if (terrain < 0 || terrain >= TerrainTypeCount)
        terrain = TerrainImpassible;
    char code = TerrainCodes[terrain];
    if (flag && code >= 'a' && code <= 'z')
        code = static_cast<char>(code - 'a' + 'A');
    out.put(code);
}

// The character is consumed even when it is no digit. Upper-case letters are refused, so "z" gives
// 35 and "Z" gives -1.
int ReadDigit36(std::istream& in)
{
    const int c = in.get();
    if (!in)
        return -1;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

void WriteDigit36(std::ostream& out, int n)
{
    if (n < 0)
        n = 0;
    if (n > 35)
        n = 35;
    out.put(static_cast<char>(n < 10 ? '0' + n : 'a' + n - 10));
}
