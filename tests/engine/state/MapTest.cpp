/*
 * Checks reading a map from text and the operations on the map that results. A full map, format
 * 0's counterpart with number 1, carries its own hexes, while a derived map names a base file and
 * a window cut from it, so those tests first write the base into a temporary game folder. The
 * tables of malformed text expect a failed read together with a message. The remaining tests build
 * small maps in code and check resizing, shifting, mirrored hexsides, ground conditions, bridges
 * and neighbours.
 */
#include "Map.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>

#include "BattleFixtures.h"

using battle_fixtures::MapFileText;
using battle_fixtures::TempGameFolder;

namespace
{

// A 3 x 2 full map: odd width, each terrain row and level row three wide,
// a Trail layer, a one-sided Cliff layer, two labels.
const char* const SmallMap =
    "1 3 2 1234\n"
    "0 10 20 -1\n"
    "2 3\n"
    "aB \n"
    "jiz\n"
    "012\n"
    "9ad\n"
    "a\n"
    "\"  \n"   // Trail on UpR of (0, 0)
    "   \n"
    "s\n"
    "   \n"
    "  \"\n"   // Cliff on UpR of (2, 1)
    "x\n"
    "1.5 0.5 2 1 0 North Ridge\n"
    "0.25 1 0 0 2 Mill\n";

// Parses the text through a string stream, so only the base of a derived map has to exist as a
// file. The error pointer may be null for callers that need just the result.
bool ReadMap(Map& map, const std::string& text, std::string* error = nullptr)
{
    std::istringstream in(text);
    return map.Read(in, error);
}

TEST(MapTest, ConstructionRoundsTheWidthUpToEven)
{
    // Width 1 is the exception to the rounding and stays 1, and a size of 0 is raised to 1.
    EXPECT_EQ(Map(1, 1).Width(), 1);
    EXPECT_EQ(Map(0, 0).Height(), 1);
    EXPECT_EQ(Map(3, 5).Width(), 4);
    EXPECT_EQ(Map(4, 5).Width(), 4);
    EXPECT_EQ(Map(4, 5).Height(), 5);
    Map map(2, 2);
    EXPECT_EQ(map.Elevation(0, 0), 0);
    map.HexAt(1, 1).level = 13;
    // A new map has 50 metres per level, so level 13 gives 13 * 50 = 650.
    EXPECT_EQ(map.Elevation(1, 1), 650);
}

TEST(MapTest, FullMapReadsEveryPartAndKeepsAnOddWidth)
{
    // Lives until the end of the test, so files written into it stay available to each read made
    // here.
    TempGameFolder folder("map");
    Map map;
    std::string error;
    ASSERT_TRUE(ReadMap(map, SmallMap, &error)) << error;
    EXPECT_EQ(map.Format(), 1);
    // Reading keeps the width of 3, although the constructor and Resize would make it 4.
    EXPECT_EQ(map.Width(), 3);
    EXPECT_EQ(map.Height(), 2);
    EXPECT_EQ(map.MetresPerLevel(0), 0);
    EXPECT_EQ(map.MetresPerLevel(1), 10);
    EXPECT_EQ(map.MetresPerLevel(2), 20);
    EXPECT_EQ(map.MetresPerLevel(3), 150);  // not given: the default stays
    EXPECT_EQ(map.Orientation(), 2);
    EXPECT_EQ(map.ArtSet(), 3);

    struct Row
    {
        int x, y, terrain, flag, level;
    };
    // Levels are base-36 digits, so the row 9ad stands for 9, 10 and 13. The capital B gives Field
    // with its flag set, and z gives Impassible.
    const Row rows[] = {
        {0, 0, TerrainWater, 0, 0},  {1, 0, TerrainField, 1, 1},       {2, 0, TerrainClear, 0, 2},
        {0, 1, TerrainJungle, 0, 9}, {1, 1, TerrainHard, 0, 10},       {2, 1, TerrainImpassible, 0, 13},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "hex " << row.x << "," << row.y);
        EXPECT_EQ(map.Terrain(row.x, row.y), row.terrain);
        EXPECT_EQ(map.HexFlag(row.x, row.y), row.flag);
        EXPECT_EQ(map.ElevationLevel(row.x, row.y), row.level);
    }
    // Sections are stored as read, not mirrored.
    EXPECT_EQ(map.HexsideMask(0, 0, FeatureTrail).Value(), Direction::UpR);
    // UpR of (0, 0) is the same edge as a side of (1, 0), but reading does not copy the Trail
    // across; that takes a call to MirrorHexsides or Resize.
    EXPECT_TRUE(map.HexsideMask(1, 0, FeatureTrail).IsEmpty());
    EXPECT_EQ(map.HexsideMask(2, 1, FeatureCliff).Value(), Direction::UpR);

    ASSERT_EQ(map.Labels().Count(), 2);
    const MapLabel& first = map.Labels().First()->value;
    EXPECT_EQ(first.position, MapPoint(1.5, 0.5));
    EXPECT_EQ(first.size, 2);
    EXPECT_EQ(first.alignment, 1);
    EXPECT_EQ(first.colour, 0);
    EXPECT_EQ(first.text, "North Ridge");
    EXPECT_EQ(map.Labels().Last()->value.text, "Mill");
}

TEST(MapTest, FullMapEdgeCases)
{
    TempGameFolder folder("map");
    {
        SCOPED_TRACE("more than 14 metres values: the first 14 stay");
        Map map;
        // The surplus values must still be consumed up to the -1. If reading stopped after 14 of
        // them, the next number would be taken for the orientation.
        ASSERT_TRUE(ReadMap(map, "1 2 1 0\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 -1\n0 0\n  \n00\n"));
        EXPECT_EQ(map.MetresPerLevel(13), 13);
    }
    {
        SCOPED_TRACE("ends right after the level rows: no features, no labels");
        Map map;
        // The last level row has no line feed, and the end of the text is accepted there as the
        // end of the map.
        ASSERT_TRUE(ReadMap(map, "1 2 1 0\n-1\n0 0\nff\n11"));
        EXPECT_EQ(map.Terrain(1, 0), TerrainTrees);
        EXPECT_EQ(map.ElevationLevel(1, 0), 1);
        EXPECT_TRUE(map.Labels().IsEmpty());
    }
    {
        SCOPED_TRACE("CRLF line ends read like LF");
        Map lf;
        Map crlf;
        std::string text = SmallMap;
        std::string withCr;
        for (char c : text)
        {
            if (c == '\n')
                withCr += '\r';
            withCr += c;
        }
        ASSERT_TRUE(ReadMap(lf, text));
        ASSERT_TRUE(ReadMap(crlf, withCr));
        // Comparing the text written from both maps covers hexes, layers and labels in one check.
        EXPECT_EQ(MapFileText(lf), MapFileText(crlf));
    }
    {
        SCOPED_TRACE("a short terrain row takes its line feed as Impassible and eats the next row");
        Map map;
        // Row 0 takes f, the line feed and the a of the next line. The rest of that line, bc, is
        // dropped, so row 1 starts cleanly at ff.
        ASSERT_TRUE(ReadMap(map, "1 3 2 0\n-1\n0 0\nf\nabc\nff \n000\n000\n"));
        EXPECT_EQ(map.Terrain(0, 0), TerrainTrees);
        EXPECT_EQ(map.Terrain(1, 0), TerrainImpassible);
        EXPECT_EQ(map.Terrain(2, 0), TerrainWater);
        EXPECT_EQ(map.Terrain(0, 1), TerrainTrees);
    }
    {
        SCOPED_TRACE("a later section replaces the layer");
        Map map;
        // A mask character is 32 plus the mask. The first section puts Up (33, '!') on column 0
        // and Dn (40, '(') on column 1; the second puts DnR (36, '$') on column 0 and nothing on
        // column 1. No side of the first section is merged in.
        ASSERT_TRUE(ReadMap(map, "1 2 1 0\n-1\n0 0\n  \n00\na\n!(\na\n$ \n"));
        EXPECT_EQ(map.HexsideMask(0, 0, FeatureTrail).Value(), Direction::DnR);
        EXPECT_TRUE(map.HexsideMask(1, 0, FeatureTrail).IsEmpty());
    }
    {
        SCOPED_TRACE("a mask character holds several sides");
        Map map;
        // Taking 32 from each code gives the masks: '2' is 50, so 18 = 2 + 16; 'D' is 68, so 36 =
        // 4 + 32; ')' is 41, so 9 = 1 + 8.
        ASSERT_TRUE(ReadMap(map, "1 3 1 0\n-1\n0 0\n   \n000\ne\n2D)\n"));
        EXPECT_EQ(map.HexsideMask(0, 0, FeatureStream).Value(), Direction::UpR | Direction::DnL);
        EXPECT_EQ(map.HexsideMask(1, 0, FeatureStream).Value(), Direction::DnR | Direction::UpL);
        EXPECT_EQ(map.HexsideMask(2, 0, FeatureStream).Value(), Direction::Up | Direction::Dn);
    }
    {
        SCOPED_TRACE("a broken label line ends the labels, and the read succeeds");
        Map map;
        // The line starting with foo has no position to read, so label B after it is never
        // reached, although it is well formed.
        ASSERT_TRUE(ReadMap(map, "1 2 1 0\n-1\n0 0\n  \n00\nx\n0 0 0 0 0 A\nfoo 1 2\n1 1 0 0 0 B\n"));
        ASSERT_EQ(map.Labels().Count(), 1);
        EXPECT_EQ(map.Labels().First()->value.text, "A");
    }
}

// Every row fails the read, with no out-of-range access (the sanitizer build
// runs this table).
TEST(MapTest, MalformedMapFilesFail)
{
    TempGameFolder folder("map");
    struct Row
    {
        const char* name;
        const char* text;
    };
    // Many rows sit just past a limit: size 1001, orientation 6 and -1, level e (14), layer letter
    // u after the last letter t, and mask code 96. The height of -14 is the fifteenth value, so
    // even values that would not be stored are checked. A line feed inside a mask row fails the
    // read, whereas in a terrain row it becomes Impassible.
    const Row rows[] = {
        {"empty file", ""},
        {"format 2", "2 3 2 0\n"},
        {"format not a number", "full\n"},
        {"incomplete size line", "1 3\n"},
        {"width 0", "1 0 2 0\n-1\n0 0\n"},
        {"height 0", "1 2 0 0\n-1\n0 0\n"},
        {"negative width", "1 -4 2 0\n-1\n0 0\n"},
        {"width above 1000", "1 1001 1 0\n-1\n0 0\n"},
        {"height above 1000", "1 1 1001 0\n-1\n0 0\n"},
        {"no orientation", "1 2 1 0\n-1\n"},
        {"negative level height", "1 2 1 0\n0 50 -100 -1\n0 0\n  \n00\n"},
        {"most negative level height", "1 2 1 0\n-2147483648 -1\n0 0\n  \n00\n"},
        {"negative height past the table", "1 2 1 0\n0 1 2 3 4 5 6 7 8 9 10 11 12 13 -14 -1\n0 0\n  \n00\n"},
        {"orientation 6", "1 2 1 0\n-1\n6 0\n  \n00\n"},
        {"orientation -1", "1 2 1 0\n-1\n-1 0\n  \n00\n"},
        {"no art set", "1 2 1 0\n-1\n0\n"},
        {"terrain rows cut", "1 2 2 0\n-1\n0 0\n  \n"},
        {"level rows cut", "1 2 2 0\n-1\n0 0\n  \n  \n00\n"},
        {"level 'e' (above 13)", "1 2 1 0\n-1\n0 0\n  \n0e\n"},
        {"level blank", "1 2 1 0\n-1\n0 0\n  \n0 \n"},
        {"level punctuation", "1 2 1 0\n-1\n0 0\n  \n0/\n"},
        {"layer letter 'u'", "1 2 1 0\n-1\n0 0\n  \n00\nu\n  \n"},
        {"blank line before a layer letter", "1 2 1 0\n-1\n0 0\n  \n00\n\na\n  \n"},
        {"layer rows cut", "1 2 2 0\n-1\n0 0\n  \n  \n00\n00\na\n  \n"},
        {"mask below 32 (a short row's line feed)", "1 2 2 0\n-1\n0 0\n  \n  \n00\n00\na\n \n  \n"},
        {"mask above 95", "1 2 1 0\n-1\n0 0\n  \n00\na\n `\n"},
        {"mask character DEL", "1 2 1 0\n-1\n0 0\n  \n00\na\n \x7f\n"},
        {"mask character 0xff", "1 2 1 0\n-1\n0 0\n  \n00\na\n \xff\n"},
        {"derived, no window line", "0\nbase.map\n"},
        {"derived, width 0", "0\nbase.map\n0 0 0 4\n"},
        {"derived, height above 1000", "0\nbase.map\n0 0 4 1001\n"},
        {"derived, base missing", "0\nmissing.map\n0 0 2 2\n"},
        {"derived, absolute base", "0\n/etc/passwd\n0 0 2 2\n"},
        {"derived, base outside the folder", "0\n../base.map\n0 0 2 2\n"},
        {"derived, base name with a bar", "0\nba|se.map\n0 0 2 2\n"},
        {"derived, base is a folder", "0\nmaps\n0 0 2 2\n"},
        {"derived, base is a FIFO", "0\npipe.map\n0 0 2 2\n"},
        {"derived, base names itself", "0\nself.map\n0 0 2 2\n"},
        {"derived, base is broken", "0\nbroken.map\n0 0 2 2\n"},
    };
    // A map that names itself would recurse without end if nothing stopped it, so the read has to
    // give up and report an error.
    folder.Write("self.map", "0\nself.map\n0 0 2 2\n");
    // The base itself parses up to its orientation of 9, which is out of range; the failure of a
    // base has to fail the map derived from it.
    folder.Write("broken.map", "1 2 1 0\n-1\n9 0\n");
    std::filesystem::create_directories(folder.Root() / "maps");
    // Opening a FIFO for reading normally waits for a writer, and none exists here. A reader that
    // opened it like a plain file would hang the test instead of failing.
    ASSERT_EQ(::mkfifo((folder.Root() / "pipe.map").c_str(), 0600), 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Map map;
        // Declared inside the loop, so a message left by an earlier row cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(ReadMap(map, row.text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MapTest, FailedReadNamesTheReason)
{
    TempGameFolder folder("map");
    Map map;
    std::string error;
    EXPECT_FALSE(ReadMap(map, "0\n../base.map\n0 0 2 2\n", &error));
    // Only fragments are compared, so the wording may change as long as the message still holds
    // the file name and the offending part of the path.
    EXPECT_NE(error.find("base.map"), std::string::npos) << error;
    EXPECT_NE(error.find(".."), std::string::npos) << error;
    EXPECT_FALSE(ReadMap(map, "1 0 2 0\n", &error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

TEST(MapTest, DerivedMapCutsAWindowOfItsBase)
{
    TempGameFolder folder("map");
    // 8 x 2 base: column c has terrain letter c (a = Water .. h = Swamp) on
    // row 0, and Trees on row 1.
    Map base;
    ASSERT_TRUE(ReadMap(base, "1 8 2 0\n-1\n1 0\nabcdefgh\nffffffff\n00000000\n01234567\n"
                              "x\n"
                              "5.5 0.5 0 0 0 East\n"
                              "0.5 0.5 0 0 0 West\n"));
    // The file goes through the map writer, and the table below refers to it as maps\base.MAP. The
    // lookup therefore has to accept a backslash as separator and ignore case.
    folder.Write("Maps/Base.map", MapFileText(base));
    struct Row
    {
        const char* name;
        int dx, width;
        int firstColumnTerrain;  // terrain of the window's column 0, row 0
        int expectWidth;
    };
    // An odd dx moves one further from zero to keep column parity: 3 becomes 4, which is Orchard
    // (e). With -3 the window starts four columns left of the base, so its column 0 has no source
    // hex and is Clear.
    const Row rows[] = {
        {"dx 2", 2, 4, TerrainBrush, 4},
        {"dx 3 starts at column 4", 3, 4, TerrainOrchard, 4},
        {"odd width rounds up", 2, 3, TerrainBrush, 4},
        {"dx -3 shifts right by 4", -3, 8, TerrainClear, 8},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Map map;
        std::string error;
        std::ostringstream text;
        // The window line holds dx, dy, width and height, in that order.
        text << "0\nmaps\\base.MAP\n" << row.dx << " 0 " << row.width << " 1\n";
        ASSERT_TRUE(ReadMap(map, text.str(), &error)) << error;
        EXPECT_EQ(map.Format(), 0);
        EXPECT_EQ(map.Width(), row.expectWidth);
        EXPECT_EQ(map.Height(), 1);
        EXPECT_EQ(map.Terrain(0, 0), row.firstColumnTerrain);
        // The derived text gives no orientation of its own; the 1 comes from the base.
        EXPECT_EQ(map.Orientation(), 1);
    }
    {
        SCOPED_TRACE("dy moves rows up; labels move and leave with the hexes");
        Map map;
        ASSERT_TRUE(ReadMap(map, "0\nMaps/Base.map\n4 1 4 1\n"));
        EXPECT_EQ(map.Terrain(0, 0), TerrainTrees);
        // Window column 3 is base column 4 + 3 = 7, and base row 1 has level 7 there.
        EXPECT_EQ(map.ElevationLevel(3, 0), 7);
        EXPECT_TRUE(map.Labels().IsEmpty());  // both labels were on row 0
        Map kept;
        // With dx 4, East moves from x 5.5 to 1.5 and stays inside, while West moves from 0.5 to
        // -3.5 and is dropped.
        ASSERT_TRUE(ReadMap(kept, "0\nMaps/Base.map\n4 0 4 2\n"));
        ASSERT_EQ(kept.Labels().Count(), 1);
        EXPECT_EQ(kept.Labels().First()->value.text, "East");
        EXPECT_EQ(kept.Labels().First()->value.position, MapPoint(1.5, 0.5));
    }
}

TEST(MapTest, DerivedMapLabelsInsertInTextOrderAndRemoveByPlace)
{
    TempGameFolder folder("map");
    folder.Write("base.map", "1 4 4 0\n-1\n0 0\n    \n    \n    \n    \n0000\n0000\n0000\n0000\nx\n"
                             "1 1 0 0 0 Bravo\n"
                             "2 2 1 1 1 Delta\n"
                             "3 3 0 0 0 Bravo\n");
    Map map;
    std::string error;
    // After the window line, a label line with text inserts a label and one with empty text
    // removes a label. Removal matches the position, within a small tolerance, and the three
    // integers exactly; the text plays no part.
    ASSERT_TRUE(ReadMap(map, "0\nbase.map\n0 0 4 4\n"
                             "0.5 0.5 0 0 0 Alpha\n"
                             "1.5 1.5 0 0 0 Bravo\n"     // after both equal ones
                             "2 2 1 1 1 \n"              // removes Delta
                             "3 3 1 0 0 \n"              // integers differ: removes nothing
                             "1.000001 1 0 0 0 \n"       // within the tolerance: removes the first Bravo
                             "2.5 2.5 0 0 0 Zulu\n",
                        &error))
        << error;
    std::vector<std::string> texts;
    std::vector<double> xs;
    for (const ListNode<MapLabel>* node = map.Labels().First(); node; node = node->next)
    {
        texts.push_back(node->value.text.c_str());
        xs.push_back(node->value.position.x);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "Zulu"}));
    // The x values tell the two labels named Bravo apart: 1.5 is the inserted one and 3 comes from
    // the base. The base's Bravo at x 1 is gone.
    EXPECT_EQ(xs, (std::vector<double>{0.5, 1.5, 3, 2.5}));
}

TEST(MapTest, DerivedMapsNestUpToTheLimit)
{
    TempGameFolder folder("map");
    folder.Write("m0.map", "1 2 1 0\n-1\n0 0\nff\n00\n");
    // Builds the text of a derived map whose base is the file with the given number, using a 2 x 1
    // window that covers the whole base.
    auto derived = [](int base) {
        std::ostringstream text;
        text << "0\nm" << base << ".map\n0 0 2 1\n";
        return text.str();
    };
    // Each file is based on the one before it, so reading file i passes through i derived maps
    // before it reaches the full map m0.
    for (int i = 1; i <= Map::MaxDerivedDepth + 1; ++i)
    {
        std::ostringstream name;
        name << 'm' << i << ".map";
        folder.Write(name.str(), derived(i - 1));
    }
    Map map;
    std::string error;
    // The file read plus MaxDerivedDepth - 1 derived bases plus the full one.
    EXPECT_TRUE(ReadMap(map, derived(Map::MaxDerivedDepth - 1), &error)) << error;
    EXPECT_EQ(map.Terrain(1, 0), TerrainTrees);
    // The limit includes the map being read. Based on file MaxDerivedDepth, the chain has one
    // derived map more than allowed.
    EXPECT_FALSE(ReadMap(map, derived(Map::MaxDerivedDepth), &error));
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
}

TEST(MapTest, ResizeKeepsTheOverlapAndMirrorsTwoSidedFeatures)
{
    Map map(4, 3);
    map.HexAt(1, 1).terrain = TerrainTown;
    map.HexAt(1, 1).SetFeature(DirectionMask(Direction::Up), FeatureTrail);
    map.HexAt(1, 1).SetFeature(DirectionMask(Direction::Dn), FeatureCliff);
    map.HexAt(3, 2).terrain = TerrainCity;
    map.Labels().Append(MapLabel(MapPoint(0.5, 0.5), 0, 0, 0, "In"));
    // Lies inside the map at width 4, so the first Resize may keep it; the cut to width 2 below is
    // what must drop it.
    map.Labels().Append(MapLabel(MapPoint(3.5, 0.5), 0, 0, 0, "Out"));
    // Width 3 is rounded up to 4, so no column is lost and only row 3 is added, filled with Clear.
    map.Resize(3, 4);
    EXPECT_EQ(map.Width(), 4);
    EXPECT_EQ(map.Height(), 4);
    EXPECT_EQ(map.Terrain(1, 1), TerrainTown);
    EXPECT_EQ(map.Terrain(3, 2), TerrainCity);
    EXPECT_EQ(map.Terrain(3, 3), TerrainClear);
    // The Trail on Up of (1, 1) now also lies on Dn of (1, 0); the one-sided
    // Cliff stays on its hex alone.
    EXPECT_TRUE(map.HexsideMask(1, 0, FeatureTrail).Has(Direction::Dn));
    // (1, 2) lies below (1, 1) and would have received the Cliff on its Up side if Cliff were
    // mirrored.
    EXPECT_TRUE(map.HexsideMask(1, 2, FeatureCliff).IsEmpty());
    map.Resize(2, 2);
    EXPECT_EQ(map.Width(), 2);
    ASSERT_EQ(map.Labels().Count(), 1);
    EXPECT_EQ(map.Labels().First()->value.text, "In");
}

TEST(MapTest, MirroringReplacesAConflictingFeatureOfTheSameGroup)
{
    Map map(2, 2);
    // (0, 0) has a Primary road on DnR, its neighbour (1, 1) a Trail on UpL.
    map.HexAt(0, 0).SetFeature(DirectionMask(Direction::DnR), FeaturePrimary);
    map.HexAt(1, 1).SetFeature(DirectionMask(Direction::UpL), FeatureTrail);
    // Both roads lie on one shared edge and belong to the same group, so only one can remain. The
    // Primary road of (0, 0) wins, and setting it on UpL of (1, 1) removes the Trail there.
    map.MirrorHexsides();
    EXPECT_TRUE(map.HexsideMask(1, 1, FeaturePrimary).Has(Direction::UpL));
    EXPECT_FALSE(map.HexsideMask(1, 1, FeatureTrail).Has(Direction::UpL));
}

TEST(MapTest, TerrainAndSidesUnderGroundConditions)
{
    Map map(8, 1);
    const int stored[] = {TerrainWater, TerrainShallow, TerrainField, TerrainMarsh, TerrainSwamp, TerrainCity};
    for (int x = 0; x < 6; ++x)
        map.HexAt(x, 0).terrain = stored[x];
    struct Row
    {
        int ground;
        int expected[6];
    };
    // Snow changes Field and Marsh to Clear and Swamp to Trees but leaves open water alone. Frozen
    // ground does the same and also turns Water and Shallow into Clear.
    const Row rows[] = {
        {GroundNormal, {TerrainWater, TerrainShallow, TerrainField, TerrainMarsh, TerrainSwamp, TerrainCity}},
        {GroundMud, {TerrainWater, TerrainShallow, TerrainField, TerrainMarsh, TerrainSwamp, TerrainCity}},
        {GroundSnow, {TerrainWater, TerrainShallow, TerrainClear, TerrainClear, TerrainTrees, TerrainCity}},
        {GroundFrozen, {TerrainClear, TerrainClear, TerrainClear, TerrainClear, TerrainTrees, TerrainCity}},
    };
    for (const Row& row : rows)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(map.EffectiveTerrain(x, 0, row.ground), row.expected[x]) << "ground " << row.ground << " x " << x;

    Hex& hex = map.HexAt(0, 0);
    hex.features[FeatureTrail] = DirectionMask(Direction::Up);
    hex.features[FeatureStream] = DirectionMask(Direction::UpR | Direction::Dn);
    hex.features[FeatureGully] = DirectionMask(Direction::UpL);
    EXPECT_EQ(map.HexsideMaskUnderConditions(0, 0, FeatureTrail, GroundSoft).Value(), Direction::Up);
    EXPECT_TRUE(map.HexsideMaskUnderConditions(0, 0, FeatureTrail, GroundSnow).IsEmpty());
    EXPECT_TRUE(map.HexsideMaskUnderConditions(0, 0, FeatureTrail, GroundFrozen).IsEmpty());
    EXPECT_EQ(map.HexsideMaskUnderConditions(0, 0, FeatureStream, GroundSnow).Value(), Direction::UpR | Direction::Dn);
    EXPECT_TRUE(map.HexsideMaskUnderConditions(0, 0, FeatureStream, GroundFrozen).IsEmpty());
    // On frozen ground the stored streams are reported as gullies. The answer holds the stream
    // sides UpR and Dn, without the hex's own gully on UpL.
    EXPECT_EQ(map.HexsideMaskUnderConditions(0, 0, FeatureGully, GroundFrozen).Value(), Direction::UpR | Direction::Dn);
    EXPECT_EQ(map.HexsideMaskUnderConditions(0, 0, FeatureGully, GroundSnow).Value(), Direction::UpL);
}

TEST(MapTest, BridgesRoadsAndNeighbours)
{
    Map map(4, 4);
    // A bridge needs both a water terrain and a road or rail on the hex. Hex (3, 1) has a Primary
    // road but keeps its default Clear terrain, so it does not count.
    map.HexAt(1, 1).terrain = TerrainWater;
    map.HexAt(1, 1).features[FeatureSecondary] = DirectionMask(Direction::Up);
    map.HexAt(2, 1).terrain = TerrainShallow;
    map.HexAt(2, 1).features[FeatureRail] = DirectionMask(Direction::Dn);
    map.HexAt(3, 1).features[FeaturePrimary] = DirectionMask(Direction::Dn);
    EXPECT_TRUE(map.IsRoadBridge(1, 1));
    EXPECT_TRUE(map.IsMediumBridge(1, 1));
    EXPECT_FALSE(map.IsLightBridge(1, 1));
    EXPECT_TRUE(map.IsRailBridge(2, 1));
    EXPECT_TRUE(map.HasRail(2, 1));
    EXPECT_FALSE(map.IsRoadBridge(3, 1));  // not on water
    EXPECT_TRUE(map.HasRoadOrRail(3, 1, Direction::Dn));
    EXPECT_FALSE(map.HasRoadOrRail(3, 1, Direction::Up));

    int nx = -1;
    int ny = -1;
    EXPECT_TRUE(map.Neighbour(Direction::DnR, 0, 0, nx, ny));
    EXPECT_EQ(nx, 1);
    EXPECT_EQ(ny, 1);
    EXPECT_FALSE(map.Neighbour(Direction::Up, 0, 0, nx, ny));
    // Neighbour needs exactly one direction. A combination of two or None is refused even in the
    // middle of the map, where each single step would stay inside.
    EXPECT_FALSE(map.Neighbour(Direction(Direction::Up | Direction::Dn), 1, 1, nx, ny));
    EXPECT_FALSE(map.Neighbour(Direction::None, 1, 1, nx, ny));
    int x0, x1, y0, y1;
    // The square around (1, 2) with radius 2 spans x -1 to 3 and y 0 to 4. Both ranges are cut to
    // 0 to 3, and the upper bounds are inclusive.
    map.ClampSquare(1, 2, 2, x0, x1, y0, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 3);
    EXPECT_EQ(FormatLocation(12, 7), " at (12, 7)");
    EXPECT_EQ(MapArtSetName(2), "Desert");
    EXPECT_EQ(MapArtSetName(9), "Default");
}

TEST(MapTest, ShiftKeepsColumnParity)
{
    Map map(6, 2);
    map.HexAt(0, 0).terrain = TerrainTrees;
    // Neighbouring columns are offset by half a hex, so which row is adjacent depends on whether
    // the column is odd or even. Moving by an odd count would change which hexes touch, hence 1
    // becomes 2.
    map.Shift(1, 1);  // odd: two columns
    EXPECT_EQ(map.Terrain(2, 1), TerrainTrees);
    EXPECT_EQ(map.Terrain(0, 0), TerrainClear);
    // Rounding away from zero turns -3 into -4, so the Trees at column 2 would land on -2 and are
    // lost. The columns left behind are filled with Clear.
    map.Shift(-3, -1);  // four columns back: off the map
    for (int x = 0; x < map.Width(); ++x)
        for (int y = 0; y < map.Height(); ++y)
            EXPECT_EQ(map.Terrain(x, y), TerrainClear);
}

TEST(MapTest, ResetGivesTheOneHexDefaultMap)
{
    TempGameFolder folder("map");
    Map map;
    // The map starts from values that differ from the defaults, 10 metres for level 1, orientation
    // 2 and two labels, so the checks show that Reset really clears them.
    ASSERT_TRUE(ReadMap(map, SmallMap));
    map.Reset();
    EXPECT_EQ(map.Width(), 1);
    EXPECT_EQ(map.Height(), 1);
    EXPECT_EQ(map.Terrain(0, 0), TerrainClear);
    EXPECT_EQ(map.MetresPerLevel(1), 50);
    EXPECT_EQ(map.Orientation(), 0);
    EXPECT_TRUE(map.Labels().IsEmpty());
}

}  // namespace
