// The animation layer: the tracer's dashes step by step, the start clipped
// into the view, the beam's and the blast's numbers and rings in 2D and 3D,
// explosion strips with their rows downwind to the map edge, impacts on
// water, shots the viewer may not see, the delays under automatic control,
// and the hex message.

#include "TopLayersFixture.h"

#include "Direction.h"
#include "Hex.h"

#include "gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

using namespace top_test;
using platform::DeviceContext;

namespace
{

FixtureMap Clear()
{
    return FixtureMap(10, 8);
}

// Asks the engine's own writer for the map character, so the tests follow its terrain codes. If
// nothing were written, at(0) would throw instead of reading past the end.
char TerrainChar(int terrain)
{
    std::ostringstream out;
    WriteTerrainCode(out, terrain, false);
    return out.str().at(0);
}

// By default a lethal load without blast rings. Lethality must not be 0, since such a load is not
// shown unless it carries the smoke flag; a picture of -1 means no strip.
LoadType Shell(int radius = 0, int picture = 0, int length = 0)
{
    LoadType load;
    load.lethality = 10;
    load.effectiveRange = 10;
    load.explosionRadius = radius;
    load.explosionPicture = picture;
    load.explosionLength = length;
    return load;
}

// A surface whose every pixel tells where it is.
Bitmap Patterned(int w, int h)
{
    Bitmap b(w, h);
    DeviceContext dc = DeviceContext::forBitmap(b);
    // Red and green hold x and y modulo 256, so background put back 1 to 255 pixels out of place
    // changes the picture and SamePixels notices.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dc.setPixel(x, y, RGB(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return b;
}

constexpr ColorRef kBlack = RGB(0, 0, 0);

} // namespace

TEST(TracerDashes, RunAlongTheMajorAxisWithGapsOfTheirLength)
{
    Tracer tracer;
    tracer.Start({0, 0}, {100, 30}, 100, 0);
    // A dash covers 12 pixels of the longer axis and the next starts 24 further on. Its start
    // follows the slope, rounded down, and its end adds 3 to that: at x = 72 the start is at 21
    // and the end at 21 + 3 = 24. The last dash begins before 100 and may run past it.
    const std::vector<Tracer::Dash> expected = {
        {{0, 0}, {12, 3}},    {{24, 7}, {36, 10}},   {{48, 14}, {60, 17}},
        {{72, 21}, {84, 24}}, {{96, 28}, {108, 31}},
    };
    for (int k = 0; k < 5; ++k)
    {
        Tracer::Dash dash;
        ASSERT_TRUE(tracer.DashAt(k, dash)) << k;
        EXPECT_EQ(dash, expected[static_cast<std::size_t>(k)]) << k;
    }
    Tracer::Dash dash;
    // Dash 5 would begin at 120, beyond the end at 100.
    EXPECT_FALSE(tracer.DashAt(5, dash)) << "the head has passed the end";

    // Upwards and to the left, y the major axis.
    tracer.Start({50, 100}, {40, 0}, 100, 1);
    ASSERT_TRUE(tracer.DashAt(1, dash));
    // 24 pixels up, the drift is 24 * 10 / 100 = 2.4, cut to 2, so x is 48. The dash itself drifts
    // 1.2, cut to 1, which gives 47.
    EXPECT_EQ(dash, (Tracer::Dash{{48, 76}, {47, 64}}));
    tracer.Start({5, 5}, {5, 5}, 100, 0);
    EXPECT_FALSE(tracer.DashAt(0, dash)) << "no line, no dash";

    struct Row
    {
        int efficiency, visible;
    };
    // Each started 25 points of efficiency shows one dash, so 76 already gives 4. Values outside 0
    // to 100 are held to 0 and 4.
    for (const Row& row :
         {Row{100, 4}, Row{76, 4}, Row{50, 2}, Row{1, 1}, Row{0, 0}, Row{-50, 0}, Row{500, 4}})
        EXPECT_EQ(Tracer::VisibleCountFor(row.efficiency), row.visible) << row.efficiency;
}

TEST(TracerDashes, StepByStepTheOldestDashIsWipedAsTheNextIsDrawn)
{
    platform::ensureApplication();
    const Bitmap original = Patterned(160, 60);
    Bitmap surface = original.clone();
    DeviceContext dc = DeviceContext::forBitmap(surface);
    Tracer tracer;
    tracer.Start({0, 0}, {100, 30}, 25, 0); // one dash at a time
    // Looks at the middle pixel of dash k: any difference from the untouched pattern there means
    // the dash is on the surface.
    auto onDash = [&](int k)
    {
        Tracer::Dash dash;
        tracer.DashAt(k, dash);
        const Point mid{(dash.from.x + dash.to.x) / 2, (dash.from.y + dash.to.y) / 2};
        return surface.pixel(mid.x, mid.y) != original.pixel(mid.x, mid.y);
    };
    int steps = 0;
    bool more = true;
    // The limit of 50 ends the test with a failure if Step never reports the end.
    while (more && steps < 50)
    {
        more = tracer.Step(dc);
        ++steps;
        if (steps <= 5)
        {
            // With one dash allowed, step 1 shows dash 0 alone, step 2 shows dash 1 alone, and so
            // on.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(onDash(k), k == steps - 1) << "step " << steps << " dash " << k;
        }
    }
    // Five steps draw the five dashes; the sixth wipes the last one and returns false.
    EXPECT_EQ(steps, 6);
    EXPECT_TRUE(SamePixels(surface, original));
}

TEST(TracerDashes, WithNoneVisibleEveryDashStaysUntilTheHeadArrivesAndEachIsPutBackWhole)
{
    platform::ensureApplication();
    const Bitmap original = Patterned(400, 120);
    Bitmap surface = original.clone();
    DeviceContext dc = DeviceContext::forBitmap(surface);
    Tracer tracer;
    // A ten-hex shot: 22 dashes, far more than four save-unders.
    tracer.Start({4, 4}, {524, 100}, 0, 0);
    int steps = 0;
    while (tracer.Step(dc) && steps < 200)
        ++steps;
    // The line is 520 pixels long and dashes start every 24, so the last is number 21 at 504. The
    // surface is 400 wide: from dash 17 on, starting at x = 412, they fall outside it and are
    // still counted as drawn and erased.
    EXPECT_EQ(tracer.DrawnCount(), 22);
    EXPECT_EQ(tracer.ErasedCount(), 22);
    EXPECT_TRUE(SamePixels(surface, original)) << "every dash's own background came back";
}

TEST(TracerDashes, TheStepCountWorkedOutWithoutDrawingIsTheStepsTheLineTakes)
{
    platform::ensureApplication();
    struct Row
    {
        Point start, end;
        int efficiency;
    };
    // The rows cover both directions, each axis as the longer one, a vertical line, and a line of
    // no length.
    const Row rows[] = {
        {{0, 0}, {100, 30}, 25}, {{4, 4}, {524, 100}, 0}, {{4, 4}, {524, 100}, 100},
        {{200, 10}, {20, 90}, 50}, {{30, 0}, {30, 200}, 75}, {{10, 10}, {10, 10}, 100},
    };
    for (const Row& row : rows)
    {
        Bitmap surface = Patterned(600, 220);
        DeviceContext dc = DeviceContext::forBitmap(surface);
        Tracer tracer;
        tracer.Start(row.start, row.end, row.efficiency, 0);
        const int counted = tracer.StepCount();
        // Starts at 1 because the loop does not count the final call, the one that returns false,
        // while StepCount includes it.
        int steps = 1;
        while (tracer.Step(dc) && steps < 500)
            ++steps;
        EXPECT_EQ(counted, steps) << row.end.x << "," << row.end.y << " efficiency " << row.efficiency;
    }
}

TEST(AnimateDrawNumbers, TheTracerStartIsMovedAlongTheLineIntoTheView)
{
    const platform::Rect visible{0, 0, 200, 100};
    EXPECT_EQ(AnimateDraw::ClipStart({-100, 50}, {100, 50}, visible), (Point{0, 50}));
    // The right edge of the rectangle is outside the view, so the start goes to x = 199. That is
    // 101 of the 200 pixels across, and 20 + 40 * 101 / 200 is cut to 40.
    EXPECT_EQ(AnimateDraw::ClipStart({300, 20}, {100, 60}, visible), (Point{199, 40}));
    EXPECT_EQ(AnimateDraw::ClipStart({50, -50}, {50, 50}, visible), (Point{50, 0}));
    EXPECT_EQ(AnimateDraw::ClipStart({-100, -100}, {100, 100}, visible), (Point{0, 0}));
    EXPECT_EQ(AnimateDraw::ClipStart({-100, 50}, {-50, 50}, visible), (Point{-100, 50}))
        << "both outside: kept";
    EXPECT_EQ(AnimateDraw::ClipStart({20, 20}, {500, 500}, visible), (Point{20, 20}))
        << "the end is not clipped";
}

TEST_F(TopLayersTest, BeamAndRingNumbersFollowTheMode)
{
    Make(Clear(), 0);
    const auto beam = view->BeamNumbers(5, 2, 10);
    EXPECT_EQ(beam.steps, 10);
    EXPECT_EQ(beam.growth, 9);
    const auto near = view->BeamNumbers(1, 2, 40);
    EXPECT_EQ(near.steps, 1);
    // A range of 0 must still give one step, because positions along the beam are worked out by
    // dividing by the number of steps.
    const auto none = view->BeamNumbers(3, 2, 0);
    EXPECT_EQ(none.steps, 1);
    EXPECT_EQ(none.radius, 0);
    EXPECT_EQ(view->RingGrowth(2), 7);
    // The same radius grows faster in 3D: 10 a frame instead of 7 for rings, 12 instead of 9 for
    // the beam.
    view->SetViewMode(2, false);
    EXPECT_EQ(view->RingGrowth(2), 10);
    EXPECT_EQ(view->BeamNumbers(5, 2, 10).growth, 12);
}

TEST_F(TopLayersTest, ABeamGrowsAlongTheLineWiderIn3DAndLeavesTheScreenAsItWas)
{
    struct Case
    {
        int mode;
        HexPos from, to;
        int range;
    };
    // A flat shot over five hexes and a 3D shot into the adjacent hex.
    for (const Case& c : {Case{0, {2, 2}, {7, 2}, 10}, Case{2, {1, 1}, {2, 1}, 2}})
    {
        SCOPED_TRACE(c.mode);
        Make(Clear(), c.mode, 900, 650);
        engine->Add(c.from.x, c.from.y, "team");
        view->RedrawAll();
        const Bitmap before = view->frontSurface().clone();
        LoadType load = Shell(2);
        load.flags = LoadType::Beam;
        load.effectiveRange = c.range;
        view->recordFrames = true;
        view->AnimateFire(&load, c.from.x, c.from.y, c.to.x, c.to.y, Direction::None, 100, 0, false);
        const int d = HexDistance(c.from.x, c.from.y, c.to.x, c.to.y);
        const auto numbers = view->BeamNumbers(d, 2, c.range);
        // Frames are numbered from 0 at the firer to steps at the target, hence one more than
        // there are steps.
        ASSERT_EQ(static_cast<int>(view->frames.size()), numbers.steps + 1);
        const Point start{Cx(c.from.x, c.from.y), Cy(c.from.x, c.from.y)};
        const Point end{Cx(c.to.x, c.to.y), Cy(c.to.x, c.to.y)};
        for (int i : {numbers.steps / 2, numbers.steps})
        {
            // Frame i has the beam's centre i / steps of the way along. In the flat case, with 10
            // steps and a growth of 9, frame 5 is halfway with a radius of 45 and frame 10 is at
            // the target with 90.
            const Point centre{start.x + (end.x - start.x) * i / numbers.steps,
                               start.y + (end.y - start.y) * i / numbers.steps};
            // In 3D the circle is drawn twice as wide as it is high.
            const int r = numbers.growth * i, rx = c.mode == 2 ? 2 * r : r;
            const Bitmap& frame = view->frames[static_cast<std::size_t>(i)];
            EXPECT_EQ(PixelOf(frame, *view, centre.x + rx - 1, centre.y), kBlack) << "frame " << i;
            EXPECT_EQ(PixelOf(frame, *view, centre.x, centre.y - r), kBlack) << "frame " << i;
            // Three pixels outside the rim must not be black, which catches a beam that is too
            // wide.
            EXPECT_NE(PixelOf(frame, *view, centre.x + rx + 3, centre.y), kBlack) << "frame " << i;
        }
        EXPECT_TRUE(SamePixels(view->frontSurface(), before));
    }
}

TEST_F(TopLayersTest, AnExplosionPlaysItsStripAndRingsOfItsRadiusIn2DAnd3D)
{
    for (int mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        // The view has to be this large to keep the late rings in sight: in mode 2 a growth of 10
        // makes frame 19's ring reach 190 pixels down and 380 across.
        Make(Clear(), mode, 900, 650);
        view->RedrawAll();
        const Bitmap before = view->frontSurface().clone();
        view->recordFrames = true;
        const int x = 1, y = 1;
        view->PlayExplosion(2, x, y, 0, 2, AnimateDraw::kCentre);
        // Twenty frames of the strip and one more that puts the view back.
        ASSERT_EQ(view->frames.size(), 21u);
        const Point c{Cx(x, y), Cy(x, y)};
        const int g = view->RingGrowth(2);
        for (int i : {5, 10, 19})
        {
            const Bitmap& frame = view->frames[static_cast<std::size_t>(i)];
            EXPECT_EQ(PixelOf(frame, *view, c.x + 2, c.y + 2), Blast(i, 2)) << "frame " << i;
            const int r = g * i, rx = mode >= 2 ? 2 * r : r;
            // Small rings are not checked. With a growth of 7, frame 5 has a radius of 35 and just
            // qualifies.
            if (r > 34)
            {
                EXPECT_EQ(PixelOf(frame, *view, c.x + rx - 1, c.y), kBlack) << "ring " << i;
                EXPECT_EQ(PixelOf(frame, *view, c.x, c.y + r - 1), kBlack) << "ring " << i;
            }
        }
        // PixelOf takes map positions, but the saved surface is addressed by screen position, so
        // the scroll origin is taken off by hand.
        EXPECT_EQ(PixelOf(view->frames[20], *view, c.x + 2, c.y + 2),
                  before.pixel(c.x + 2 - view->ScrollOriginX(), c.y + 2 - view->ScrollOriginY()))
            << "the strip has ended; no ring on the last frame";
        EXPECT_TRUE(SamePixels(view->frontSurface(), before));
    }
}

// An explosion lasts its twenty frames: each frame stays the frame delay from
// its start, its drawing included, and the last one, which puts the view
// back, is not followed by a pause that would show nothing.
TEST_F(TopLayersTest, AnExplosionLastsItsFramesAndNoPauseFollowsTheLast)
{
    Make(Clear(), 0);
    view->RedrawAll();
    view->recordFrames = true;
    // Drawing costs of nothing, less than the frame delay of 100, exactly that delay, and more
    // than it.
    for (int cost : {0, 30, 100, 140})
    {
        SCOPED_TRACE(cost);
        view->frames.clear();
        view->frameTimes.clear();
        view->frameCost = cost;
        const std::uint64_t start = clock.now();
        view->PlayExplosion(2, 1, 1, 0, 2, AnimateDraw::kCentre);
        ASSERT_EQ(view->frameTimes.size(), 21u);
        // A frame takes the delay or its drawing time, whichever is longer. A cost of 30 gives 20
        // * 100 + 30 = 2030 in all, a cost of 140 gives 20 * 140 + 140 = 2940.
        const std::uint64_t frame = static_cast<std::uint64_t>(std::max(cost, AnimateDraw::kBlastFrameDelay));
        for (std::size_t i = 0; i < view->frameTimes.size(); ++i)
            EXPECT_EQ(view->frameTimes[i], start + i * frame + static_cast<std::uint64_t>(cost)) << "frame " << i;
        EXPECT_EQ(clock.now() - start, AnimateDraw::kBlastFrames * frame + static_cast<std::uint64_t>(cost));
    }

    // Unseen, the frames take the same time and nothing more.
    view->frameCost = 0;
    // The cost is set to 0 beforehand, so the time measured below consists of pauses alone.
    view->show(false);
    const std::uint64_t start = clock.now();
    view->PlayExplosion(2, 1, 1, 0, 2, AnimateDraw::kCentre);
    EXPECT_EQ(clock.now() - start, std::uint64_t{AnimateDraw::kBlastFrames * AnimateDraw::kBlastFrameDelay});
}

TEST_F(TopLayersTest, StripsDriftDownwindAndStopAtTheMapEdge)
{
    Make(Clear(), 0); // 10 x 8: the wind blows to Up
    ASSERT_EQ(engine->WindDirection(), Direction(Direction::Up));
    // Three more hexes are asked for, but from row 1 only row 0 is left. A negative length, tested
    // below, leaves the starting hex alone.
    EXPECT_EQ(view->DownwindHexes(3, 1, 3), (std::vector<HexPos>{{3, 1}, {3, 0}}));
    EXPECT_EQ(view->DownwindHexes(3, 5, 3), (std::vector<HexPos>{{3, 5}, {3, 4}, {3, 3}, {3, 2}}));
    EXPECT_EQ(view->DownwindHexes(3, 5, -2), (std::vector<HexPos>{{3, 5}}));
    view->RedrawAll();
    view->recordFrames = true;
    view->PlayExplosion(1, 3, 1, 3, 0, AnimateDraw::kCentre);
    const Bitmap& frame = view->frames[4];
    // Each hex downwind plays the next row of the sheet: row 1 where the shell lands, row 2 one
    // hex further.
    EXPECT_EQ(PixelOf(frame, *view, Cx(3, 1), Cy(3, 1)), Blast(4, 1));
    EXPECT_EQ(PixelOf(frame, *view, Cx(3, 0), Cy(3, 0)), Blast(4, 2)) << "the next row downwind";
}

TEST_F(TopLayersTest, AnExplosionStandsAtTheSideItIsGiven)
{
    Make(Clear(), 0);
    const int cx = Cx(4, 4), cy = Cy(4, 4);
    EXPECT_EQ(view->ExplosionPoint(4, 4, Direction::Up), (Point{cx, cy - 30}));
    // The middle of every side is 30 pixels from the centre; for a slanting side that is 30 *
    // 0.866 = 26 across and 30 * 0.5 = 15 up or down.
    EXPECT_EQ(view->ExplosionPoint(4, 4, Direction::DnR), (Point{cx + 26, cy + 15}));
    EXPECT_EQ(view->ExplosionPoint(4, 4, Direction::UpL), (Point{cx - 26, cy - 15}));
    EXPECT_EQ(view->ExplosionPoint(4, 4, AnimateDraw::kCentre), (Point{cx, cy}));
    view->RedrawAll();
    view->recordFrames = true;
    view->AnimateExplosion(4, 4, Direction::Dn);
    EXPECT_EQ(PixelOf(view->frames[3], *view, cx, cy + 30), Blast(3, 1));
}

TEST_F(TopLayersTest, ABlastWithNoPictureStillShowsItsRingsAndOnWaterNone)
{
    FixtureMap map = Clear();
    // Both kinds of water are set, since each must suppress the rings on its own.
    map.Set(5, 4, TerrainChar(TerrainWater));
    map.Set(6, 4, TerrainChar(TerrainShallow));
    Make(map, 0);
    view->RedrawAll();
    const Bitmap before = view->frontSurface().clone();
    const LoadType noPicture = Shell(2, -1);
    view->recordFrames = true;
    view->AnimateImpact(&noPicture, 2, 4);
    ASSERT_EQ(view->frames.size(), 21u);
    const int g = view->RingGrowth(2);
    // In this mode the ring grows by 7 a frame, so at frame 10 its rim is 70 pixels out; the pixel
    // just inside is read.
    EXPECT_EQ(PixelOf(view->frames[10], *view, Cx(2, 4) + 10 * g - 1, Cy(2, 4)), kBlack);
    EXPECT_TRUE(SamePixels(view->frontSurface(), before));

    // Rows beyond the sheet play no frames either.
    view->frames.clear();
    view->PlayExplosion(7, 2, 4, 3, 2, AnimateDraw::kCentre);
    EXPECT_EQ(PixelOf(view->frames[3], *view, Cx(2, 4), Cy(2, 4)), Blast(3, 7));
    // Frame 3 is early enough for this check: the ring has a radius of 21, while the centre of the
    // next hex is 60 pixels away, so a changed pixel could come only from the strip.
    EXPECT_EQ(PixelOf(view->frames[3], *view, Cx(2, 3), Cy(2, 3)), before.pixel(Cx(2, 3), Cy(2, 3)))
        << "row 8 is off the sheet";

    for (int x : {5, 6})
    {
        SCOPED_TRACE(x);
        view->frames.clear();
        const LoadType shell = Shell(2, 1);
        view->AnimateImpact(&shell, x, 4);
        ASSERT_EQ(view->frames.size(), 21u);
        EXPECT_EQ(PixelOf(view->frames[10], *view, Cx(x, 4), Cy(x, 4)), Blast(10, 1)) << "the strip plays";
        EXPECT_NE(PixelOf(view->frames[10], *view, Cx(x, 4) + 10 * g - 1, Cy(x, 4)), kBlack) << "no rings";
    }
    // Nothing to show: no picture and no radius.
    view->frames.clear();
    // With neither picture nor radius not even the closing frame is played, unlike the blast above
    // that had rings alone.
    const LoadType nothing = Shell(0, -1);
    view->AnimateImpact(&nothing, 2, 4);
    EXPECT_TRUE(view->frames.empty());
}

TEST_F(TopLayersTest, ATracerRunsFromTheFirerAndPutsTheScreenBack)
{
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Make(Clear(), mode);
        engine->Add(1, 1, "team");
        engine->Add(3, 2, "eteam");
        view->RedrawAll();
        const Bitmap before = view->frontSurface().clone();
        const LoadType ball = Shell();
        view->recordFrames = true;
        // The clock is not reset between the modes, so the time is measured from here.
        const std::uint64_t t0 = clock.now();
        view->AnimateFire(&ball, 1, 1, 3, 2, Direction::UpR, 100, 0, false);
        ASSERT_GT(view->frames.size(), 2u);
        // The pause of 50 falls between steps and none follows the last, so n frames take 50 * (n
        // - 1).
        EXPECT_EQ(clock.now() - t0, 50u * (view->frames.size() - 1)) << "one delay between steps";
        // The first dash starts where the firer stands.
        const Point start = view->FirePoint(1, 1, Direction::UpR);
        // In 2D the tracer leaves from the centre of the hex, in 3D from the place where the unit
        // is drawn.
        const Point expected = mode == 2 ? view->SlotPoints(1, 1)[1] : Point{Cx(1, 1), Cy(1, 1)};
        EXPECT_EQ(start, expected);
        const Bitmap& first = view->frames[0];
        EXPECT_NE(PixelOf(first, *view, start.x, start.y),
                  before.pixel(start.x - view->ScrollOriginX(), start.y - view->ScrollOriginY()));
        EXPECT_TRUE(SamePixels(view->frontSurface(), before));
    }
}

TEST_F(TopLayersTest, AShotTheViewerCannotSeeShowsNothingButMayTakeItsTime)
{
    Make(Clear(), 0);
    engine->Add(1, 1, "eteam");
    // Fog on side 1 hides the firer from the viewer; without it the shot would be drawn.
    engine->fog[1] = true;
    view->RedrawAll();
    const Bitmap before = view->frontSurface().clone();
    const LoadType ball = Shell();
    view->recordFrames = true;
    // The last argument decides whether an unseen shot still takes time. Without it the clock
    // stays at 0; with it, below, 20 steps of 50 make 1000.
    view->AnimateFire(&ball, 1, 1, 4, 4, Direction::None, 100, 0, false);
    EXPECT_TRUE(view->frames.empty());
    EXPECT_EQ(clock.now(), 0u);
    view->AnimateFire(&ball, 1, 1, 4, 4, Direction::None, 100, 0, true);
    EXPECT_TRUE(view->frames.empty());
    EXPECT_EQ(clock.now(), 1000u) << "twenty fire steps";
    EXPECT_TRUE(SamePixels(view->frontSurface(), before));

    // A harmless load is never shown; an enemy in sight of the target is.
    LoadType dud = Shell();
    // The checks below change one condition at a time. Lethality 0 alone hides the shot; the smoke
    // flag lifts that but the fog still hides it; a unit at the target reveals it; and without the
    // flag it stays hidden even when the fog is gone.
    dud.lethality = 0;
    EXPECT_FALSE(view->IsShotVisible(&dud, 1, 1, 4, 4, 0));
    dud.flags = LoadType::Smoke;
    EXPECT_FALSE(view->IsShotVisible(&dud, 1, 1, 4, 4, 0)) << "fog, no target side";
    engine->Add(4, 4, "team");
    EXPECT_TRUE(view->IsShotVisible(&dud, 1, 1, 4, 4, 0)) << "the target sees the firer";
    engine->fog[1] = false;
    dud.flags = 0;
    EXPECT_FALSE(view->IsShotVisible(&dud, 1, 1, 4, 4, 0));
    EXPECT_FALSE(view->IsShotVisible(nullptr, 1, 1, 4, 4, 0));
}

TEST_F(TopLayersTest, OnAViewNobodySeesAnimationsDrawNothingButTakeTheirTime)
{
    Make(Clear(), 0);
    engine->Add(1, 1, "eteam");
    view->RedrawAll();
    const LoadType ball = Shell();
    view->recordFrames = true;
    // Returns the time the pair of animations took, so the run on a visible view and the run on a
    // hidden one can be compared directly.
    auto play = [&]
    {
        const std::uint64_t start = clock.now();
        view->AnimateFire(&ball, 1, 1, 4, 4, Direction::None, 100, 0, true);
        view->AnimateImpact(&ball, 4, 4);
        return clock.now() - start;
    };
    const std::uint64_t shownTime = play();
    EXPECT_FALSE(view->frames.empty());
    EXPECT_GT(shownTime, 0u);

    view->show(false);
    ASSERT_FALSE(view->isOnScreen());
    // The frames of the visible run must go first, or the check for an empty list would find them.
    view->frames.clear();
    const Bitmap before = view->frontSurface().clone();
    EXPECT_EQ(play(), shownTime) << "the same pauses";
    EXPECT_TRUE(view->frames.empty());
    EXPECT_TRUE(SamePixels(view->frontSurface(), before));
}

TEST_F(TopLayersTest, PlaybackDelaysApplyOnlyWhileTheSideToMoveIsAutomatic)
{
    Make(Clear(), 0);
    engine->Add(1, 1, "eteam");
    engine->fog[1] = true;
    const LoadType ball = Shell();
    // Both delays are stored at once but have no effect yet: the defaults of 50 and 100 hold until
    // the side to move is put under automatic control.
    view->SetFireStepDelay(10);
    view->SetBlastFrameDelay(30);
    EXPECT_EQ(view->FireStepDelay(), 50);
    EXPECT_EQ(view->BlastFrameDelay(), 100);
    engine->control[engine->Side()] = 1;
    EXPECT_EQ(view->FireStepDelay(), 10);
    EXPECT_EQ(view->BlastFrameDelay(), 30);
    view->AnimateFire(&ball, 1, 1, 4, 4, Direction::None, 100, 0, true);
    // Twenty unseen steps at the shortened delay of 10.
    EXPECT_EQ(clock.now(), 200u);
    view->ClearAnimationDelays();
    view->recordFrames = true;
    view->AnimateFire(&ball, 1, 1, 4, 4, Direction::None, 100, 0, true);
    view->PlayExplosion(1, 3, 3, 0, 1, AnimateDraw::kCentre);
    EXPECT_EQ(clock.now(), 200u) << "fast play does not pause";
    // The shot is hidden by fog and adds no frames, so all 21 belong to the explosion.
    EXPECT_EQ(view->frames.size(), 21u) << "but draws every frame";
}

TEST_F(TopLayersTest, TheHexMessageShowsItsSymbolAndTextUntilHidden)
{
    Make(Clear(), 0);
    view->RedrawAll();
    const Bitmap before = view->BackBitmap().clone();
    const int cx = Cx(4, 4), cy = Cy(4, 4);
    view->ShowHexMessage("Ambush!", 4, 4, true);
    EXPECT_EQ(view->HexMessageSymbol(), 37);
    EXPECT_EQ(At(cx, cy), SymbolColour(37));
    bool white = false;
    // Where the letters fall depends on the font, so the whole area of the hex is searched for a
    // single white pixel.
    for (int y = cy - 30; y < cy + 30; ++y)
        for (int x = cx - 26; x < cx + 26; ++x)
            white = white || At(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white) << "the text, white over black";
    // Shown over the first message without hiding it. The one hide below must still bring back the
    // picture from before both, not the first message.
    view->ShowHexMessage("Note", 4, 4, false);
    EXPECT_EQ(At(cx, cy), SymbolColour(67));
    view->HideHexMessage(false);
    EXPECT_FALSE(view->HexMessageShown());
    EXPECT_TRUE(SamePixels(view->BackBitmap(), before));
    // The map is 10 by 8, so this hex does not exist. Nothing is compared; the calls just have to
    // return.
    view->ShowHexMessage("Off the map", 40, 40, true);
    view->HideHexMessage(false);
}
