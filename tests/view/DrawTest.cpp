// The top layer: the shade modes with their sets and the darkening pieces in
// every view mode, the blocking-hex and moved-from marks, the full redraw on
// a click while visible hexes are shaded, the reset for a new battle, and the
// snapshot of what the window shows.

#include "TopLayersFixture.h"

#include "Direction.h"
#include "HexGeometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace top_test;

namespace
{

// Fourteen columns by five rows, so x runs 0 to 13 and y 0 to 4. From the observer hex (2, 2) used
// below, a reach of 8 ends at column 10 and still leaves columns 11 to 13 on the map to be probed
// as out of reach.
FixtureMap Strip()
{
    return FixtureMap(14, 5);
}

// The darkening piece's colour at the centre of a darkened hex.
ColorRef Shade(int mode)
{
    // Modes 0 and 1 take the piece from the terrain art, modes 2 and 3 from the 3D ground pieces.
    // The default branch passes 1 for mode 2 and 2 for anything else, so callers must keep to 0 to
    // 3.
    switch (mode)
    {
    case 0:
        return ArtColour(ArtTerrain, 1, 23);
    case 1:
        return ArtColour(ArtTerrain, 2, 23);
    default:
        return Ground3D(mode == 2 ? 1 : 2, 17);
    }
}

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps line endings as they are on disk, so the text compares byte for byte. A
    // file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(TopLayersTest, ChoosingAShadeModeAgainTurnsShadingOff)
{
    Make(Strip(), 0);
    view->SetShadeMode(Draw::ShadeVisible);
    EXPECT_EQ(view->CurrentShadeMode(), 1);
    view->SetShadeMode(Draw::ShadeVisible);
    EXPECT_EQ(view->CurrentShadeMode(), 0);
    List<HexPos> hexes;
    hexes.Append(HexPos(1, 1));
    // The list is handed over while shading is off. Choosing the reachable mode afterwards must
    // empty it, so a caller has to choose the mode first and give the hexes second.
    view->SetReachableHexes(hexes);
    view->SetShadeMode(Draw::ShadeReachable);
    EXPECT_TRUE(view->ReachableHexes().IsEmpty()) << "mode 5 waits for its hexes";
    view->SetShadeMode(Draw::ShadeInRange);
    EXPECT_EQ(view->CurrentShadeMode(), 2);
    for (int x = 0; x < 14; ++x)
        EXPECT_TRUE(view->IsInShadedSet(x, 2)) << "no subject: nothing darkened";
}

TEST_F(TopLayersTest, EachShadeModeLeavesItsOwnSetLight)
{
    // One view goes through all the modes in turn. Each step chooses a mode different from the
    // current one, because choosing the same one again would switch shading off.
    Make(Strip(), 0);
    const HexPos at{2, 2};
    struct Probe
    {
        HexPos hex;
        bool in;
    };
    auto check = [&](const char* what, const std::vector<Probe>& probes)
    {
        SCOPED_TRACE(what);
        for (const Probe& p : probes)
            EXPECT_EQ(view->IsInShadedSet(p.hex.x, p.hex.y), p.in) << p.hex.x << "," << p.hex.y;
    };

    // In range: the rifle's load reaches 8 hexes.
    view->SetShadeMode(Draw::ShadeInRange);
    Counter rifle(engine->Unit("rifle"));
    rifle.SetFacing(Direction::Up);
    view->SetRangeShadeSubject(rifle, at.x, at.y);
    // From column 2, column 10 is exactly 8 away and still in, while column 11 is 9 away and out.
    // Hexes both above and below are in, so facing does not count yet.
    check("in range", {{{10, 2}, true}, {{11, 2}, false}, {{13, 4}, false}, {{2, 4}, true}, {{2, 0}, true}});
    // Set up, it covers only the arc it faces.
    rifle.SetStatus(Counter::SetUp);
    // The subject is given again after the status change and before the next probes.
    view->SetRangeShadeSubject(rifle, at.x, at.y);
    // (10, 2) was in range a moment ago and is now out only because it lies outside the arc.
    check("set up facing Up", {{{2, 0}, true}, {{2, 4}, false}, {{10, 2}, false}});
    for (int x = 0; x < 14; ++x)
        for (int y = 0; y < 5; ++y)
        {
            // This checks one way only: a hex in the set must lie in the sector and within 8. A
            // hex that meets both conditions but is missing from the set does not fail here.
            if (view->IsInShadedSet(x, y))
            {
                EXPECT_TRUE(InDirectionSector(at.x, at.y, Direction::Up, x, y) &&
                            HexDistance(at.x, at.y, x, y) <= 8)
                    << x << "," << y;
            }
        }

    // Command radius.
    view->SetShadeMode(Draw::ShadeCommandRadius);
    Counter leader(engine->Unit("leader"));
    view->SetRangeShadeSubject(leader, at.x, at.y);
    // The radius comes from the engine, so the probes follow the unit data instead of a fixed
    // number. The edge hex itself must still be in.
    const int radius = engine->CommandRadius(leader);
    ASSERT_GE(radius, 0);
    check("command radius", {{{at.x + radius, at.y}, true}});
    // A radius of 11 or more would put this probe at column 14 or beyond, off the map, so it is
    // skipped then.
    if (at.x + radius + 1 < 14)
        check("beyond the radius", {{{at.x + radius + 1, at.y}, false}});

    // Illuminated hexes.
    view->SetShadeMode(Draw::ShadeIlluminated);
    // The flag is set after the mode was chosen, so the set has to follow the engine's current hex
    // flags.
    engine->SetHexFlags(5, 1, 0x4000);
    check("lit", {{{5, 1}, true}, {{5, 2}, false}, {at, false}});

    // Reachable hexes.
    view->SetShadeMode(Draw::ShadeReachable);
    // Until a list is given, every probed hex counts as in, even ones that the list below leaves
    // out.
    check("no hexes yet", {{{5, 1}, true}, {{9, 3}, true}});
    List<HexPos> reachable;
    reachable.Append(HexPos(3, 2));
    reachable.Append(HexPos(4, 2));
    // This must follow SetShadeMode, which empties the list.
    view->SetReachableHexes(reachable);
    check("reachable", {{{3, 2}, true}, {{4, 2}, true}, {{5, 2}, false}, {at, false}});

    // Visible from the hot spot: what the engine's sight test answers.
    view->SetShadeMode(Draw::ShadeVisible);
    view->SelectHex(at.x, at.y);
    for (int x = 0; x < 14; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(view->IsInShadedSet(x, y), engine->CanSee(at.x, at.y, x, y, 0)) << x << "," << y;
}

TEST_F(TopLayersTest, HexesOutsideTheSetAreDarkenedInEveryMode)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        Make(Strip(), mode);
        engine->SetHexFlags(2, 1, 0x4000);
        view->SetShadeMode(Draw::ShadeIlluminated);
        // Subtracting cy % 2 puts the flat-view probe on an even picture row: a centre at 37 is
        // read at 36. The 3D modes first move down by the piece lift, and the correction still
        // comes from cy alone.
        auto probe = [&](int x, int y)
        {
            const int cx = Cx(x, y), cy = Cy(x, y);
            return At(cx, mode < 2 ? cy - cy % 2 : cy + view->PieceLift() - cy % 2);
        };
        EXPECT_NE(probe(2, 1), Shade(mode)) << "lit";
        EXPECT_EQ(probe(1, 1), Shade(mode));
        EXPECT_EQ(probe(2, 2), Shade(mode));
        // Choosing the mode a second time turns shading off, so a hex that was dark must lose the
        // piece.
        view->SetShadeMode(Draw::ShadeIlluminated);
        EXPECT_NE(probe(1, 1), Shade(mode)) << "shading off";
    }
}

TEST_F(TopLayersTest, MovedFromMarksShowTheDirectionAndANonAdjacentMoveNone)
{
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Make(Strip(), mode, 900, 650);
        // The marks land on separate hexes: 1 to 3 on (1, 1) to (3, 1), then 4 to 7 on (0, 2) to
        // (3, 2).
        for (int m = 1; m <= 7; ++m)
            engine->MarkHex(m % 4, 1 + m / 4, m);
        view->RedrawAll();
        for (int m = 1; m <= 7; ++m)
        {
            const int x = m % 4, y = 1 + m / 4;
            const ColorRef colour = At(Cx(x, y), Cy(x, y));
            // Marks 1 to 6 map to symbols 12 to 17 in the flat view and 13 to 18 in 3D. For mark 7
            // the same sums give 18 and 19, the pieces that must not appear.
            if (m <= 6)
                EXPECT_EQ(colour, mode == 0 ? SymbolColour(11 + m) : Sym3D(12 + m)) << m;
            else
                EXPECT_TRUE(colour != SymbolColour(18) && colour != Sym3D(19)) << "mark 7 draws nothing";
        }
    }
}

TEST_F(TopLayersTest, TheHexThatBlockedTheLastSightTestIsMarked)
{
    FixtureMap map = Strip();
    map.Level(3, 2, 13);
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Make(map, mode, 900, 650);
        // The sight test has to run first, since BlockingHex reports the result of the last one.
        // The raised hex (3, 2) stands on the row between the two ends.
        EXPECT_FALSE(engine->LineOfSightCore(1, 2, 5, 2, 0, true));
        const HexPos blocking = engine->BlockingHex();
        // Stops the test before an off-map position is turned into pixel coordinates.
        ASSERT_TRUE(engine->Contains(blocking.x, blocking.y));
        view->RedrawAll();
        EXPECT_EQ(At(Cx(blocking.x, blocking.y), Cy(blocking.x, blocking.y)),
                  mode == 0 ? SymbolColour(3) : Sym3D(12));
    }
}

TEST_F(TopLayersTest, WhileVisibleHexesAreShadedAClickRedrawsTheWholeView)
{
    for (bool visibleMode : {false, true})
    {
        SCOPED_TRACE(visibleMode);
        Make(Strip(), 0);
        if (visibleMode)
            view->SetShadeMode(Draw::ShadeVisible);
        // Paints the picture before the flag changes, so a partial redraw leaves the old pixel at
        // (9, 3).
        view->RedrawAll();
        // A change the view is not told of, far from both hot spots.
        engine->SetHexFlags(9, 3, 0x1);
        const int cx = Cx(9, 3), cy = Cy(9, 3);
        view->SelectHex(1, 1);
        // Without visible shading the click must leave the stale pixel alone; with it, the new
        // colour must show. Both outcomes are checked by comparing with visibleMode.
        EXPECT_EQ(At(cx, cy - cy % 2) == ArtColour(ArtTerrain, 1, 23), visibleMode);
    }
}

TEST_F(TopLayersTest, ANewBattleEndsShadingAndTheMessage)
{
    Make(Strip(), 0);
    view->SetShadeMode(Draw::ShadeIlluminated);
    view->ShowHexMessage("Here", 2, 2, false);
    view->ResetForScenario();
    EXPECT_EQ(view->CurrentShadeMode(), 0);
    EXPECT_FALSE(view->HexMessageShown());
    EXPECT_EQ(view->RangeSubjectHex(), HexPos(-1, -1));
}

TEST_F(TopLayersTest, TheSnapshotHoldsExactlyWhatTheWindowShows)
{
    const std::filesystem::path folder =
        std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "snapshots";
    std::filesystem::create_directories(folder);
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Make(Strip(), mode, 320, 240);
        engine->Add(1, 1, "team").SetFacing(Direction::Up);
        engine->SetHexFlags(1, 1, 0x4000);
        view->SetShadeMode(Draw::ShadeIlluminated);
        view->ShowHexMessage("Look", 1, 1, true);
        const std::filesystem::path file = folder / ("view" + std::to_string(mode) + ".bmp");
        // Clears the result of an earlier run, so the file read below can only come from this
        // save.
        std::filesystem::remove(file);
        ASSERT_TRUE(view->SaveSnapshot(file.string()));
        const SheetFile saved(file);
        ASSERT_TRUE(saved.Ok());
        // The comparison uses the front surface, not the back buffer that At reads.
        const Bitmap shown = view->frontSurface();
        ASSERT_EQ(saved.Width(), 320);
        ASSERT_EQ(saved.Height(), 240);
        // Differences are counted so that a mismatch gives one failure instead of up to 76800.
        int differing = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                differing += saved.Pixel(x, y) != shown.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    }
}

TEST_F(TopLayersTest, AFailedSnapshotKeepsTheOldFile)
{
    const std::filesystem::path folder =
        std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "snapshots";
    std::filesystem::create_directories(folder);
    Make(Strip(), 0, 320, 240);
    const std::filesystem::path file = folder / "kept.bmp";
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the snapshot is tried.
    std::ofstream(file, std::ios::binary) << "the old picture";
    // The temporary file cannot be made: a folder stands in its place.
    std::filesystem::create_directories(file.string() + ".tmp");
    EXPECT_FALSE(view->SaveSnapshot(file.string()));
    EXPECT_EQ(ReadAll(file), "the old picture");
    // With the folder gone the temporary name is free again, which the last save needs in order to
    // succeed.
    std::filesystem::remove_all(file.string() + ".tmp");
    EXPECT_FALSE(view->SaveSnapshot((folder / "no such folder" / "view.bmp").string()));
    EXPECT_TRUE(view->SaveSnapshot(file.string()));
    EXPECT_NE(ReadAll(file), "the old picture");
}
