/*
 * Holds the terrain grid of the map and fills it from full or derived map files. Read goes through
 * ReadFile, which resets the map and hands the stream to ReadFull or ReadDerived; ReadDerived
 * calls ReadFile again for its base map, then cuts its window with Shift and Resize. The methods
 * share m_hexes, m_width and m_height, which must change together because the index of a hex
 * depends on the height. HexAt checks nothing, so the terrain and hexside queries need coordinates
 * that passed Contains.
 */
#include "Map.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <sstream>

#include "GameFiles.h"
#include "HexGeometry.h"
#include "NamedFile.h"

namespace
{

constexpr std::array<int, Map::LevelCount> DefaultMetres = {0,   50,  100, 150, 200, 250, 300,
                                                            350, 400, 450, 500, 550, 600, 650};

// Layer letters of the map file: layer 0 .. 19.
constexpr char LayerLetters[] = "abcdefghijklmnopqrst";

// An odd width gains a column, so 7 becomes 8 while 8 stays; 1, 0 and negative widths give 1, the
// one odd width it returns.
int RoundedWidth(int width)
{
    if (width < 2)
        return 1;
    return width % 2 == 0 ? width : width + 1;
}

int RoundedHeight(int height)
{
    return height < 2 ? 1 : height;
}

void SkipLine(std::istream& in)
{
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

std::string Located(const char* what, int row)
{
    std::ostringstream text;
    text << "map file: " << what << " of row " << row << " is incomplete or malformed";
    return text.str();
}

}  // namespace

Map::Map(int width, int height)
{
    m_metres = DefaultMetres;
    Allocate(RoundedWidth(width), RoundedHeight(height));
}

void Map::Allocate(int width, int height)
{
    m_width = width;
    m_height = height;
    m_hexes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Hex());
}

// Only Snow and Frozen change anything. Water and shallows turn into clear terrain under Frozen
// alone; the bridge tests look at the stored terrain and still see water there.
int Map::EffectiveTerrain(int x, int y, int ground) const
{
    const int terrain = Terrain(x, y);
    if (ground != GroundSnow && ground != GroundFrozen)
        return terrain;
    switch (terrain)
    {
    case TerrainWater:
    case TerrainShallow:
        return ground == GroundFrozen ? TerrainClear : terrain;
    case TerrainField:
    case TerrainMarsh:
        return TerrainClear;
    case TerrainSwamp:
        return TerrainTrees;
    default:
        return terrain;
    }
}

int Map::Elevation(int x, int y) const
{
    return MetresPerLevel(ElevationLevel(x, y));
}

// Under Frozen a stream moves from its own layer to the gully layer: asking for the stream gives
// an empty mask, asking for the gully gives the stream's mask.
DirectionMask Map::HexsideMaskUnderConditions(int x, int y, int layer, int ground) const
{
    if (layer == FeatureTrail && (ground == GroundSnow || ground == GroundFrozen))
        return DirectionMask();
    if (ground == GroundFrozen)
    {
        if (layer == FeatureStream)
            return DirectionMask();
        if (layer == FeatureGully)
            return HexsideMask(x, y, FeatureStream);
    }
    return HexsideMask(x, y, layer);
}

// The loop relies on FeatureTrail to FeatureRail being consecutive layer numbers; a layer inserted
// between them would count as a road here and in IsRoadBridge.
bool Map::HasRoadOrRail(int x, int y, Direction direction) const
{
    const Hex& hex = HexAt(x, y);
    for (int layer = FeatureTrail; layer <= FeatureRail; ++layer)
    {
        if (hex.features[static_cast<std::size_t>(layer)].Has(direction))
            return true;
    }
    return false;
}

bool Map::HasRail(int x, int y) const
{
    return !HexsideMask(x, y, FeatureRail).IsEmpty();
}

namespace
{
bool IsBridgeTerrain(int terrain)
{
    return terrain == TerrainWater || terrain == TerrainShallow;
}
}  // namespace

bool Map::IsRoadBridge(int x, int y) const
{
    if (!IsBridgeTerrain(Terrain(x, y)))
        return false;
    for (int layer = FeatureTrail; layer <= FeatureRail; ++layer)
    {
        if (!HexsideMask(x, y, layer).IsEmpty())
            return true;
    }
    return false;
}

bool Map::IsLightBridge(int x, int y) const
{
    return IsBridgeTerrain(Terrain(x, y)) && !HexsideMask(x, y, FeatureTrail).IsEmpty();
}

bool Map::IsMediumBridge(int x, int y) const
{
    return IsBridgeTerrain(Terrain(x, y)) && !HexsideMask(x, y, FeatureSecondary).IsEmpty();
}

bool Map::IsHeavyBridge(int x, int y) const
{
    return IsBridgeTerrain(Terrain(x, y)) && !HexsideMask(x, y, FeaturePrimary).IsEmpty();
}

bool Map::IsRailBridge(int x, int y) const
{
    return IsBridgeTerrain(Terrain(x, y)) && !HexsideMask(x, y, FeatureRail).IsEmpty();
}

// nx and ny are written only on success, so on false the caller's values stay as they were.
bool Map::Neighbour(Direction direction, int x, int y, int& nx, int& ny) const
{
    if (!direction.IsSide())
        return false;
    const HexPos n = NeighbourHex(x, y, direction);
    if (!Contains(n.x, n.y))
        return false;
    nx = n.x;
    ny = n.y;
    return true;
}

// Both ends are inclusive. Around x = 1 with r = 3 on a map 10 wide, x0 is 0 and x1 is 4. A centre
// far off the map gives x0 > x1 or y0 > y1, so a loop from low to high runs zero times.
void Map::ClampSquare(int x, int y, int r, int& x0, int& x1, int& y0, int& y1) const
{
    x0 = std::max(0, x - r);
    x1 = std::min(m_width - 1, x + r);
    y0 = std::max(0, y - r);
    y1 = std::min(m_height - 1, y + r);
}

int Map::MetresPerLevel(int level) const
{
    level = std::clamp(level, 0, LevelCount - 1);
    return m_metres[static_cast<std::size_t>(level)];
}

void Map::SetMetresPerLevel(int level, int metres)
{
    if (level >= 0 && level < LevelCount)
        m_metres[static_cast<std::size_t>(level)] = metres;
}

void Map::Reset()
{
    m_format = 1;
    m_labels.Clear();
    Resize(1, 1);
    // Resize keeps the overlap, so hex (0, 0) of the old map survives it and has to be cleared
    // separately.
    m_hexes[0] = Hex();
    m_metres = DefaultMetres;
    m_orientation = 0;
    m_artSet = 0;
}

void Map::Resize(int width, int height)
{
    width = RoundedWidth(width);
    height = RoundedHeight(height);
    if (width != m_width || height != m_height)
    {
        std::vector<Hex> hexes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        const int keepWidth = std::min(width, m_width);
        const int keepHeight = std::min(height, m_height);
        for (int x = 0; x < keepWidth; ++x)
        {
            // The new vector is indexed with the new height while HexAt still uses m_height, so
            // the members may change only after the copy. With heights 10 and 20, hex (2, 3) moves
            // from index 23 to 43.
            for (int y = 0; y < keepHeight; ++y)
                hexes[static_cast<std::size_t>(x * height + y)] = HexAt(x, y);
        }
        m_hexes = std::move(hexes);
        m_width = width;
        m_height = height;
    }
    // This part runs even when the size stays the same, so a derived map as large as its base
    // still has its hexsides mirrored.
    ListIterator<MapLabel> labels(m_labels);
    while (ListNode<MapLabel>* node = labels.Next())
    {
        if (node->value.position.x >= width || node->value.position.y >= height)
            m_labels.Remove(node);
    }
    MirrorHexsides();
}

void Map::Shift(int dx, int dy)
{
    // In 64 bits: the offsets come from files, and making dx even may step
    // past the range of int.
    long long sx = dx;
    // The remainder of a negative odd number is -1, so the test is against 0. An offset of 3
    // becomes 4 and -3 becomes -4.
    if (sx % 2 != 0)
        sx += sx > 0 ? 1 : -1;
    const long long sy = dy;
    std::vector<Hex> hexes(m_hexes.size());
    for (int x = 0; x < m_width; ++x)
    {
        const long long tx = x + sx;
        if (tx < 0 || tx >= m_width)
            continue;
        for (int y = 0; y < m_height; ++y)
        {
            const long long ty = y + sy;
            if (ty < 0 || ty >= m_height)
                continue;
            hexes[static_cast<std::size_t>(tx * m_height + ty)] = HexAt(x, y);
        }
    }
    m_hexes = std::move(hexes);
    ListIterator<MapLabel> labels(m_labels);
    while (ListNode<MapLabel>* node = labels.Next())
    {
        MapPoint& p = node->value.position;
        p.x += static_cast<double>(sx);
        p.y += static_cast<double>(sy);
        // Written as a negated test so that a coordinate that is not a number also drops the
        // label.
        if (!(p.x >= 0 && p.x < m_width && p.y >= 0 && p.y < m_height))
            m_labels.Remove(node);
    }
}

void Map::MirrorHexsides()
{
    for (int x = 0; x < m_width; ++x)
    {
        for (int y = 0; y < m_height; ++y)
        {
            const Hex& hex = HexAt(x, y);
            for (int layer = 0; layer < HexsideFeatureCount; ++layer)
            {
                if (hex.features[static_cast<std::size_t>(layer)].IsEmpty() || !HexsideFeatureShown(layer))
                    continue;
                for (Direction d = Direction::Up; d.IsValid(); d = d.Next())
                {
                    // Re-read the mask: setting a feature on a neighbour never
                    // changes this hex, but stay exact about it.
                    if (!HexAt(x, y).features[static_cast<std::size_t>(layer)].Has(d))
                        continue;
                    int nx = 0;
                    int ny = 0;
                    if (!Neighbour(d, x, y, nx, ny))
                        continue;
                    Hex& neighbour = HexAt(nx, ny);
                    const Direction back = d.Opposite();
                    // A feature present on either hex ends up on both; none is taken away because
                    // the neighbour lacks it.
                    if (!neighbour.features[static_cast<std::size_t>(layer)].Has(back))
                        neighbour.SetFeature(DirectionMask(back), layer);
                }
            }
        }
    }
}

bool Map::Read(std::istream& in, std::string* error)
{
    return Read(in, GameFiles::Game(), error);
}

bool Map::Read(std::istream& in, const GameFiles& folder, std::string* error)
{
    std::string reason;
    const bool ok = ReadFile(in, folder, 0, reason);
    if (!ok && error)
        *error = reason;
    return ok;
}

bool Map::ReadFile(std::istream& in, const GameFiles& folder, int depth, std::string& error)
{
    Reset();
    int format = -1;
    if (!(in >> format))
    {
        error = "map file: the format number is missing";
        return false;
    }
    if (format == 0)
        return ReadDerived(in, folder, depth, error);
    if (format != 1)
    {
        error = "map file: unknown format " + std::to_string(format) + " (0 derived, 1 full)";
        return false;
    }
    return ReadFull(in, error);
}

bool Map::ReadFull(std::istream& in, std::string& error)
{
    int width = 0;
    int height = 0;
    int checksum = 0;
    if (!(in >> width >> height >> checksum))
    {
        // A size of 0 x 0 makes Contains false for each position; the next Reset allocates one hex
        // again.
        m_width = m_height = 0;
        m_hexes.clear();
        error = "map file: the size line is incomplete";
        return false;
    }
    if (width < 1 || width > MaxSize || height < 1 || height > MaxSize)
    {
        m_width = m_height = 0;
        m_hexes.clear();
        error = "map file: size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1.." +
                std::to_string(MaxSize);
        return false;
    }
    // A full map keeps its width as the file gives it, odd or even.
    Allocate(width, height);

    // Metres per level, closed by -1; values past the table are dropped.
    int level = 0;
    int metres = 0;
    // The end mark is tested before the sign check, or -1 would be refused as a height below 0. A
    // list such as 0 20 40 -1 sets levels 0 to 2 and leaves level 3 at its default 150. A list
    // that breaks off ends the loop too, and then the orientation read fails.
    while (in >> metres && metres != -1)
    {
        if (metres < 0)
        {
            error = "map file: the height " + std::to_string(metres) + " of level " + std::to_string(level) +
                    " is below 0";
            return false;
        }
        if (level < LevelCount)
            m_metres[static_cast<std::size_t>(level)] = metres;
        ++level;
    }

    if (!(in >> m_orientation))
    {
        error = "map file: the orientation is missing";
        return false;
    }
    if (m_orientation < 0 || m_orientation > 5)
    {
        error = "map file: orientation " + std::to_string(m_orientation) + " is outside 0..5";
        return false;
    }
    if (!(in >> m_artSet))
    {
        error = "map file: the art set is missing";
        return false;
    }
    // Formatted reads stop right after the last number, so the line feed is still waiting and must
    // go before the rows begin.
    SkipLine(in);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            bool flag = false;
            const int terrain = ReadTerrainCode(in, flag);
            if (!in)
            {
                error = Located("the terrain", y);
                return false;
            }
            Hex& hex = HexAt(x, y);
            hex.terrain = terrain;
            hex.flag = flag ? 1 : 0;
        }
        SkipLine(in);
    }

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int value = ReadDigit36(in);
            if (!in || value < 0 || value >= LevelCount)
            {
                error = Located("the elevation levels (0-9, a-d)", y);
                return false;
            }
            HexAt(x, y).level = value;
        }
        SkipLine(in);
    }

    // An x ends the layer sections; so does the end of the stream, which is no error, and the
    // label loop below then finds nothing.
    for (;;)
    {
        const int letter = in.get();
        if (!in || letter == 'x')
            break;
        // strchr also finds the closing zero of the string, so a zero byte must be kept out by
        // letter > 0. The letter c gives layer 2.
        const char* found = letter > 0 ? std::strchr(LayerLetters, letter) : nullptr;
        if (!found)
        {
            error = "map file: a hexside layer section starts with an unknown layer letter";
            return false;
        }
        const auto layer = static_cast<std::size_t>(found - LayerLetters);
        SkipLine(in);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Each hex is one character, the mask plus 32: a blank is 0, no sides, and # is 3.
                // A row shorter than the width runs into its line feed, 10 - 32 = -22, and is
                // refused.
                const int mask = in.get() - 32;
                if (!in || mask < 0 || mask > DirectionMask::AllSides)
                {
                    error = Located("a hexside layer", y);
                    return false;
                }
                HexAt(x, y).features[layer] = DirectionMask(mask);
            }
            SkipLine(in);
        }
    }

    m_labels.Clear();
    MapLabel label;
    // Labels run until one fails to parse; that is how the list ends, so a malformed label cuts it
    // short without making the read fail.
    while (label.Read(in))
        m_labels.Append(label);
    m_format = 1;
    return true;
}

bool Map::ReadDerived(std::istream& in, const GameFiles& folder, int depth, std::string& error)
{
    SkipLine(in);
    String baseName;
    baseName.ReadLine(in);
    int dx = 0;
    int dy = 0;
    int width = 0;
    int height = 0;
    if (!in || !(in >> dx >> dy >> width >> height))
    {
        error = "derived map file: the base map line or the window line is incomplete";
        return false;
    }
    if (width < 1 || width > MaxSize || height < 1 || height > MaxSize)
    {
        error = "derived map file: size " + std::to_string(width) + " x " + std::to_string(height) +
                " is outside 1.." + std::to_string(MaxSize);
        return false;
    }
    // The file first opened has depth 0, so the eighth base map is read at depth 8 and a ninth is
    // refused. Tested before opening, this also ends a map that names itself.
    if (depth + 1 > MaxDerivedDepth)
    {
        error = "derived map file: base maps nest deeper than " + std::to_string(MaxDerivedDepth) +
                " levels (a map that names itself?)";
        return false;
    }
    std::ifstream base;
    if (!OpenNamedFile(folder, "base map", baseName, base, error))
        return false;
    // The base is read into this same object, which resets it, so the window numbers have to wait
    // in locals until it returns.
    if (!ReadFile(base, folder, depth + 1, error))
        return false;

    // Negate in 64 bits and hold to a range past any map, which moves
    // everything off the map just as a larger offset would.
    const auto limit = static_cast<long long>(MaxSize) * 2;
    const int sx = static_cast<int>(std::clamp(-static_cast<long long>(dx), -limit, limit));
    const int sy = static_cast<int>(std::clamp(-static_cast<long long>(dy), -limit, limit));
    // Shift must come before Resize, which would otherwise cut off columns the window needs. With
    // dx 40 and width 30 on a base 100 wide, column 40 moves to 0 and the window holds base
    // columns 40 to 69.
    Shift(sx, sy);
    Resize(width, height);

    MapLabel label;
    while (label.Read(in))
    {
        if (label.text.Length() > 0)
        {
            ListNode<MapLabel>* greater = nullptr;
            for (ListNode<MapLabel>* node = m_labels.First(); node; node = node->next)
            {
                // The new label goes in front of the first one with a greater text, so in a sorted
                // list equal texts stay in the order they were read.
                if (node->value.text > label.text)
                {
                    greater = node;
                    break;
                }
            }
            if (!greater)
                m_labels.Append(label);
            else
                m_labels.InsertAfter(greater == m_labels.First() ? nullptr : greater->prev, label);
        }
        else
        {
            for (ListNode<MapLabel>* node = m_labels.First(); node; node = node->next)
            {
                // An empty text deletes: only the first label with the same place goes, and
                // without a match the line has no effect.
                if (node->value.SamePlace(label))
                {
                    m_labels.Remove(node);
                    break;
                }
            }
        }
    }
    // Set last, because reading the base has left its own format here.
    m_format = 0;
    return true;
}

String FormatLocation(int x, int y)
{
    std::ostringstream text;
    text << " at (" << x << ", " << y << ")";
    return String(text);
}

String MapArtSetName(int artSet)
{
    // ReadFull accepts any integer as art set, so values outside 1..5 can reach this switch.
    switch (artSet)
    {
    case 1:
        return "Jungle";
    case 2:
        return "Desert";
    case 3:
        return "Mild";
    case 4:
        return "Moderate";
    case 5:
        return "Severe";
    default:
        return "Default";
    }
}
