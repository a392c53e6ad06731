#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "Direction.h"
#include "DirectionMask.h"
#include "Hex.h"
#include "List.h"
#include "MapLabel.h"
#include "String.h"

class GameFiles;

// The terrain half of the battlefield: a width x height grid of hex records
// (the record of (x, y) at index x * height + y), the metres of each elevation
// level, the place labels, the map's orientation and its art set.
//
// The map file comes in two formats: a full map (format 1) that lists every
// hex, and a derived map (format 0) that cuts a window out of another map
// file, which may itself be derived.
class Map
{
public:
    static constexpr int LevelCount = 14;
    static constexpr int MaxSize = 1000;
    // Derived maps may name base maps this many levels deep.
    static constexpr int MaxDerivedDepth = 8;

    // A width below 2 becomes 1, any other is rounded up to an even number;
    // a height below 2 becomes 1.
    explicit Map(int width = 1, int height = 1);

    int Format() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Orientation() const { return m_orientation; }
    int ArtSet() const { return m_artSet; }
    void SetOrientation(int orientation) { m_orientation = orientation; }
    void SetArtSet(int artSet) { m_artSet = artSet; }

    bool Contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    int HexIndex(int x, int y) const { return x * m_height + y; }

    // The record of a hex the caller has checked with Contains.
    const Hex& HexAt(int x, int y) const { return m_hexes[static_cast<std::size_t>(HexIndex(x, y))]; }
    Hex& HexAt(int x, int y) { return m_hexes[static_cast<std::size_t>(HexIndex(x, y))]; }

    int Terrain(int x, int y) const { return HexAt(x, y).terrain; }
    // The terrain as the rules see it under a ground condition: Snow and
    // Frozen ground cover fields and marsh, turn swamp into trees, and Frozen
    // ground freezes water.
    int EffectiveTerrain(int x, int y, int ground) const;
    int ElevationLevel(int x, int y) const { return HexAt(x, y).level; }
    // The metres of the hex's level (a level outside the table is held to it).
    int Elevation(int x, int y) const;
    // The alternative-picture flag of the hex.
    int HexFlag(int x, int y) const { return HexAt(x, y).flag; }
    DirectionMask HexsideMask(int x, int y, int layer) const { return HexAt(x, y).Feature(layer); }
    // The mask as drawn under a ground condition: no trails under Snow and
    // Frozen, no streams under Frozen, and a frozen stream reads as a gully.
    DirectionMask HexsideMaskUnderConditions(int x, int y, int layer, int ground) const;
    // Trail, Secondary, Primary or Rail on that side.
    bool HasRoadOrRail(int x, int y, Direction direction) const;
    bool HasRail(int x, int y) const;
    bool IsRoadBridge(int x, int y) const;
    bool IsLightBridge(int x, int y) const;
    bool IsMediumBridge(int x, int y) const;
    bool IsHeavyBridge(int x, int y) const;
    bool IsRailBridge(int x, int y) const;

    // The neighbour across a side: false when it lies off the map or the
    // direction is not a single side.
    bool Neighbour(Direction direction, int x, int y, int& nx, int& ny) const;
    // The square of radius r around (x, y), held to the map.
    void ClampSquare(int x, int y, int r, int& x0, int& x1, int& y0, int& y1) const;

    int MetresPerLevel(int level) const;
    void SetMetresPerLevel(int level, int metres);

    List<MapLabel>& Labels() { return m_labels; }
    const List<MapLabel>& Labels() const { return m_labels; }

    // Format 1, 1 x 1, the default elevation table, orientation 0, art set 0,
    // no labels, the one hex default.
    void Reset();
    // New size (rounded as at construction); hexes of the overlap are kept,
    // new ones are default, labels off the new map are dropped; then the
    // hexside features are made mirror-consistent.
    void Resize(int width, int height);
    // Moves the contents by dx columns and dy rows, dx first made even by one
    // step away from zero so that column parity holds; what leaves the map is
    // dropped, vacated hexes are default.
    void Shift(int dx, int dy);
    // Puts every two-sided hexside feature on the neighbour's opposite side
    // as well.
    void MirrorHexsides();

    // Reads a map file; base maps of derived files are found in the game
    // folder. False on a malformed file, with the reason in error when given;
    // the map then holds what was read so far.
    bool Read(std::istream& in, std::string* error = nullptr);
    bool Read(std::istream& in, const GameFiles& folder, std::string* error = nullptr);

private:
    bool ReadFile(std::istream& in, const GameFiles& folder, int depth, std::string& error);
    bool ReadFull(std::istream& in, std::string& error);
    bool ReadDerived(std::istream& in, const GameFiles& folder, int depth, std::string& error);
    void Allocate(int width, int height);

    int m_format = 1;
    int m_width = 1;
    int m_height = 1;
    std::vector<Hex> m_hexes;
    std::array<int, LevelCount> m_metres{};
    List<MapLabel> m_labels;
    int m_orientation = 0;
    int m_artSet = 0;
};

// " at (x, y)", appended to messages that name a hex.
String FormatLocation(int x, int y);
// 1 "Jungle", 2 "Desert", 3 "Mild", 4 "Moderate", 5 "Severe", else "Default".
String MapArtSetName(int artSet);
