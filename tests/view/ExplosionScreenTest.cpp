// What the screen shows after each frame of an explosion: the view puts back
// and shows only what its frames drew, and the screen must be the same, pixel
// for pixel and frame by frame, as with a plain explosion that puts back the
// whole view from a save of it and shows the whole view every frame. The
// plain form below is written out from the rules on its own; it shares no
// code with the view's animation layer.

#include "TopLayersFixture.h"

#include "Direction.h"
#include "Hex.h"

#include "gdi/Brush.h"
#include "gdi/DeviceContext.h"
#include "window/InputSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace top_test;
using platform::DeviceContext;
using platform::Rect;

namespace
{

// The view with a recorder of what the screen shows after each frame.
class ScreenDraw : public Draw
{
public:
    using Draw::Draw;
    std::vector<Bitmap> screens;

    void Record() { screens.push_back(platform::shownPixels(*this)); }

protected:
    void OnAnimationFrame() override { Record(); }
};

class ExplosionScreenTest : public mapdraw_test::BuiltViewTest<TopEngine, ScreenDraw>
{
protected:
    void Make(const FixtureMap& map, int mode, int width, int height)
    {
        MakeView(map, TopArtFolder(), width, height);
        view->SetHotSpot(-1, -1);
        view->SetViewMode(mode, false);
    }

    // The explosion the plain way: the whole client area saved once; every
    // frame puts all of it back, steps the strips (each puts back its own
    // square, saved when it started, and draws its next frame), draws the
    // rings, and shows the whole client area. Returns the screens.
    std::vector<Bitmap> PlainExplosion(int picture, int x, int y, int length, int radius, int position)
    {
        std::vector<Bitmap> screens;
        ScreenDraw& v = *view;
        const bool in3D = v.ViewMode() >= 2, zoomOut = v.ViewMode() == 1 || v.ViewMode() == 3;
        const Rect client = v.clientRect();
        const int ox = v.ScrollOriginX(), oy = v.ScrollOriginY();

        // The hex and the hexes downwind, up to three, ending at the map edge.
        std::vector<HexPos> hexes{HexPos(x, y)};
        const Direction wind = engine->WindDirection();
        for (int i = 0, hx = x, hy = y; i < std::min(std::max(length, 0), 3); ++i)
        {
            int nx = 0, ny = 0;
            if (!wind.IsSide() || !engine->Neighbour(wind, hx, hy, nx, ny))
                break;
            hx = nx;
            hy = ny;
            hexes.emplace_back(hx, hy);
        }

        DeviceContext screen = v.clientDC();
        const Bitmap whole = v.frontSurface().clone();
        DeviceContext wholeDC = DeviceContext::forBitmap(whole);

        struct Strip
        {
            Rect square; // client pixels
            int row;
        };
        const int side = zoomOut ? 32 : 64;
        const std::shared_ptr<XCBitmap> sheet = v.CurrentExplosionSheet();
        std::vector<Strip> strips;
        for (std::size_t i = 0; i < hexes.size(); ++i)
        {
            const int row = picture + static_cast<int>(i);
            if (!sheet || picture < 0 || sheet->width() < 20 * side || sheet->height() < (row + 1) * side)
                continue;
            int px = v.HexPixelX(hexes[i].x, hexes[i].y), py = v.HexPixelY(hexes[i].x, hexes[i].y);
            const int ch = v.ColumnHalf(), rh = v.RowHalf();
            if (position == Direction::Up)
                py -= rh;
            else if (position == Direction::UpR)
                px += ch, py -= rh / 2;
            else if (position == Direction::DnR)
                px += ch, py += rh / 2;
            else if (position == Direction::Dn)
                py += rh;
            else if (position == Direction::DnL)
                px -= ch, py += rh / 2;
            else if (position == Direction::UpL)
                px -= ch, py -= rh / 2;
            const Rect square{px - side / 2 - ox, py - side / 2 - oy, px - side / 2 - ox + side,
                              py - side / 2 - oy + side};
            strips.push_back(Strip{square, row});
        }

        const int growth = (radius * v.RowStep() + v.RowStep() / 2) / 20;
        for (int i = 0; i <= 20; ++i)
        {
            screen.setViewportOrg(0, 0);
            screen.bitBlt(0, 0, client.width(), client.height(), &wholeDC, 0, 0, platform::SRCCOPY);
            for (const Strip& s : strips)
            {
                if (i > 0)
                    screen.bitBlt(s.square.left, s.square.top, side, side, &wholeDC, s.square.left, s.square.top,
                                  platform::SRCCOPY);
                if (i < 20)
                    sheet->Draw(screen, s.square, Point{i * side, s.row * side});
            }
            if (i < 20 && radius != 0)
            {
                const platform::Brush old = screen.selectBrush(platform::Brush::hollow());
                for (const HexPos& hex : hexes)
                {
                    const int cx = v.HexPixelX(hex.x, hex.y) - ox, cy = v.HexPixelY(hex.x, hex.y) - oy;
                    const int ry = growth * i, rx = in3D ? 2 * ry : ry;
                    screen.ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
                }
                screen.selectBrush(old);
            }
            v.present();
            screens.push_back(platform::shownPixels(v));
        }
        screen.bitBlt(0, 0, client.width(), client.height(), &wholeDC, 0, 0, platform::SRCCOPY);
        v.present();
        screens.push_back(platform::shownPixels(v));
        return screens;
    }

    // The first pixel where two screens differ, as text ("" when the same).
    static std::string FirstDifference(const Bitmap& a, const Bitmap& b)
    {
        if (a.isNull() || b.isNull())
            return "no screen read";
        if (a.width() != b.width() || a.height() != b.height())
            return "sizes differ";
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                {
                    std::ostringstream out;
                    out << "pixel (" << x << ", " << y << ") is " << std::hex << a.pixel(x, y) << ", plainly "
                        << b.pixel(x, y);
                    return out.str();
                }
        return "";
    }
};

} // namespace

TEST_F(ExplosionScreenTest, EveryFrameShowsWhatAWholeViewRestoreAndShowWould)
{
    struct Case
    {
        const char* what;
        FixtureMap map;
        int mode;
        HexPos hex;
        int picture, length, radius, position;
        HexPos scrollTo; // a scroll position, or (-1, -1) for none
    };
    // 10 x 8 blows to Up, 11 x 8 to a diagonal: the strips' squares overlap
    // in the zoom-out and 2D modes, and the rings run past the view's edges.
    const std::vector<Case> cases{
        {"2D, rings past the edges, strips downwind", FixtureMap(10, 8), 0, {4, 5}, 1, 3, 3, AnimateDraw::kCentre, {-1, -1}},
        {"2D zoom-out, diagonal wind", FixtureMap(11, 8), 1, {5, 5}, 2, 3, 3, AnimateDraw::kCentre, {-1, -1}},
        {"3D, radius 3, length 3", FixtureMap(10, 8), 2, {2, 3}, 1, 3, 3, AnimateDraw::kCentre, {-1, -1}},
        {"3D zoom-out, diagonal wind", FixtureMap(11, 8), 3, {5, 4}, 1, 3, 2, AnimateDraw::kCentre, {-1, -1}},
        {"3D, scrolled view", FixtureMap(10, 8), 2, {6, 5}, 2, 2, 2, AnimateDraw::kCentre, {3, 2}},
        {"2D, at a side of the hex, no length", FixtureMap(10, 8), 0, {2, 2}, 1, 0, 1, Direction::DnR, {-1, -1}},
        {"3D, rings with no picture", FixtureMap(10, 8), 2, {2, 2}, -1, 2, 3, AnimateDraw::kCentre, {-1, -1}},
        {"2D, strips only", FixtureMap(10, 8), 0, {5, 6}, 3, 3, 0, AnimateDraw::kCentre, {-1, -1}},
        {"3D, rows beyond the sheet", FixtureMap(10, 8), 2, {3, 4}, 6, 3, 1, AnimateDraw::kCentre, {-1, -1}},
        {"3D zoom-out, at a side of the hex", FixtureMap(10, 8), 3, {4, 4}, 1, 1, 1, Direction::UpL, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Make(c.map, c.mode, 700, 500);
        engine->Add(c.hex.x, c.hex.y, "team");
        if (c.scrollTo.x >= 0)
            view->ScrollTo(c.scrollTo.x, c.scrollTo.y);
        view->RedrawAll();
        const Bitmap start = platform::shownPixels(*view);
        ASSERT_FALSE(start.isNull()) << "the screen can be read back";

        const std::vector<Bitmap> plain =
            PlainExplosion(c.picture, c.hex.x, c.hex.y, c.length, c.radius, c.position);
        ASSERT_EQ(plain.size(), 22u);
        ASSERT_EQ(FirstDifference(plain.back(), start), "") << "the plain form ends on the view as it was";
        // The frames do show something else than the view.
        ASSERT_NE(FirstDifference(plain[10], start), "");

        view->screens.clear();
        view->PlayExplosion(c.picture, c.hex.x, c.hex.y, c.length, c.radius, c.position);
        view->Record();
        ASSERT_EQ(view->screens.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(FirstDifference(view->screens[i], plain[i]), "") << "after frame " << i;
    }
}

TEST_F(ExplosionScreenTest, ABeamShowsEachStepAsAWholeViewRestoreWouldAndEndsOnTheViewAsItWas)
{
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Make(FixtureMap(10, 8), mode, 420, 300);
        engine->Add(1, 1, "team");
        view->RedrawAll();
        const Bitmap start = platform::shownPixels(*view);
        LoadType load;
        load.lethality = 10;
        load.flags = LoadType::Beam;
        load.explosionRadius = 3;
        load.effectiveRange = 6;
        view->screens.clear();
        view->AnimateFire(&load, 1, 1, 6, 4, Direction::None, 100, 0, false);
        view->Record();
        const auto numbers = view->BeamNumbers(HexDistance(1, 1, 6, 4), 3, 6);
        ASSERT_EQ(static_cast<int>(view->screens.size()), numbers.steps + 2);

        // Step i shows the view as it was with the ring of step i alone.
        const Point from{Cx(1, 1), Cy(1, 1)}, to{Cx(6, 4), Cy(6, 4)};
        for (int i = 0; i <= numbers.steps; ++i)
        {
            Bitmap expected = start.clone();
            DeviceContext dc = DeviceContext::forBitmap(expected);
            const platform::Brush old = dc.selectBrush(platform::Brush::hollow());
            const int cx = from.x + (to.x - from.x) * i / numbers.steps - view->ScrollOriginX();
            const int cy = from.y + (to.y - from.y) * i / numbers.steps - view->ScrollOriginY();
            const int ry = numbers.growth * i, rx = mode >= 2 ? 2 * ry : ry;
            dc.ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
            dc.selectBrush(old);
            EXPECT_EQ(FirstDifference(view->screens[static_cast<std::size_t>(i)], expected), "") << "step " << i;
        }
        EXPECT_EQ(FirstDifference(view->screens.back(), start), "");
    }
}
