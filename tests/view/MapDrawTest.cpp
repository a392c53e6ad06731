// The terrain layer's machinery in a real (offscreen) window: sheet lookup,
// redraws and their clip, the background, the hot spot and its blink, the
// view mode, scroll ranges, scrolling against a fresh redraw, labels and
// the compass, outlines and contours, and bad input.

#include "MapDrawFixture.h"

#include "Hex.h"
#include "MapLabel.h"
#include "MapPoint.h"

#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace mapdraw_test;
using platform::Bitmap;
using platform::ColorRef;
using platform::DeviceContext;
using platform::Point;
using platform::Rect;
using platform::RGB;

namespace
{

// The tests put a small map into the engine, let a real view draw it, and read single pixels back
// to compare with colours and positions worked out by hand. Make fixes the art folder, the map,
// the window and its client size in that order, since the view loads its sheets when the window is
// created. Drawing goes to a back buffer in map pixels less the scroll origin and is then copied
// to the window, so both surfaces are read. Where a skipped pixel must be told from a redrawn one,
// the back buffer is first filled with a colour foreign to the picture. A changed hex shows after
// a redraw, a new map only after ResetForScenario.
constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr ColorRef kWhite = RGB(255, 255, 255);
// Expected on hex sides between hexes of one level. Sides where the level changes are expected in
// kBrown once contours are on.
constexpr ColorRef kGrey = RGB(99, 99, 99);
constexpr ColorRef kBrown = RGB(64, 32, 0);

// Counts the redraws and records the rectangles composed.
class RecordingView : public TestView
{
public:
    using TestView::TestView;
    // Rectangles in map pixels, in the order they were drawn. With the view scrolled to column 10,
    // a strip at its left edge starts at x 520, not 0.
    std::vector<Rect> composed;
    std::vector<bool> redrawAllEnabled; // RedrawEnabled() at each RedrawAll
    // Make does not clear this count as it does the two vectors, so tests read it first and
    // compare against that value.
    int terrainChanges = 0;
    // A "unit" painted over the hot-spot hex by a layer above the terrain.
    bool coverHotSpot = false;

    // The rectangle is recorded before the base class draws, and the cover is painted after it.
    // The cover therefore hides whatever the terrain pass drew, but not what the view adds once
    // this call has returned.
    void DrawMapRect(DeviceContext& dc, const Rect& rect) override
    {
        composed.push_back(rect);
        MapDraw::DrawMapRect(dc, rect);
        if (coverHotSpot)
        {
            // The cover reaches a full column and row step each way from the centre. In mode 0
            // that is 104 by 120 pixels, against a hex outline about 72 wide and 60 high, so the
            // outline's whole edge lies under it.
            const int cx = HexPixelX(HotSpot().x, HotSpot().y), cy = HexPixelY(HotSpot().x, HotSpot().y);
            dc.fillSolidRect({cx - ColumnStep(), cy - RowStep(), cx + ColumnStep(), cy + RowStep()}, RGB(1, 2, 3));
        }
    }
    // The flag is read before the base call, so a call made while redraws are switched off is
    // still logged, as false. SetViewMode's test relies on this to count the one redraw that
    // really draws.
    void RedrawAll() override
    {
        redrawAllEnabled.push_back(RedrawEnabled());
        MapDraw::RedrawAll();
    }
    void OnTerrainChanged() override { ++terrainChanges; }
};

// Members are destroyed in reverse order, so the view goes before the folder, the engine it was
// built on and the clock that drives its blink timer. Keep the view last when adding members.
class MapDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        // The back buffer is made as large as the screen, so a fixed screen keeps its size the
        // same on every machine. A test that needs another size sets it again before calling Make.
        platform::setScreenRectForTesting(Rect{0, 0, 1024, 768});
    }
    void TearDown() override
    {
        // The window is destroyed while the test screen still applies, so no live view sees the
        // screen size change.
        view.reset();
        platform::setScreenRectForTesting(std::nullopt);
    }

    // The view on a map in the given art folder, with a client area of the size.
    void Make(const FixtureMap& map, int width = 400, int height = 300,
              const std::filesystem::path& art = ProbeArtFolder())
    {
        // The folder has to be in place before Create below, which loads the sheets from it.
        folder = std::make_unique<GameFolderScope>(art);
        ReadFixture(engine, map);
        view = std::make_unique<RecordingView>(engine);
        // The window is made somewhat larger than asked and brought to the exact client size by
        // SetClient. A fatal assertion here ends Make only; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(view->Create(nullptr, {0, 0, width + 40, height + 40}));
        platform::processEvents();
        SetClient(width, height);
        // Creating and resizing the window redraw it too. Clearing the records leaves each test
        // with only the redraws it causes itself.
        view->composed.clear();
        view->redrawAllEnabled.clear();
    }

    void SetClient(int width, int height)
    {
        // The frame's thickness is measured as window size less client size and added to the
        // wanted size. If the frame took 16 by 40 pixels, a client of 400 by 300 would need a
        // window of 416 by 340. The assertions below catch a frame that changed with the resize.
        const Rect client = view->clientRect(), window = view->windowRect();
        const int dw = window.width() - client.width(), dh = window.height() - client.height();
        view->moveWindow({window.left, window.top, window.left + width + dw, window.top + height + dh});
        ASSERT_EQ(view->clientRect().width(), width);
        ASSERT_EQ(view->clientRect().height(), height);
    }

    // Takes client pixels, so it ignores scrolling; AtMap is the one to use with hex centres.
    // Front reads what the window shows, which equals this only after a copy.
    ColorRef Back(int x, int y) const { return view->BackBitmap().pixel(x, y); }
    ColorRef Front(int x, int y) const { return view->frontSurface().pixel(x, y); }
    // A pixel of the map picture (map pixels), read from the back buffer.
    ColorRef AtMap(int x, int y) const { return Back(x - view->ScrollOriginX(), y - view->ScrollOriginY()); }

    // Whether any pixel within d of the point has the colour.
    bool Near(int x, int y, ColorRef colour, int d = 1) const
    {
        // Tries a square of 2d + 1 pixels a side, nine pixels for d = 1, and wants an exact match.
        // An outline one pixel off its computed place still counts, and a negative check requires
        // that none of the nine has the colour.
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx)
                if (AtMap(x + dx, y + dy) == colour)
                    return true;
        return false;
    }

    // Time stands still until a test calls advance, so the hot spot stays in its shown phase in
    // every test that leaves the clock alone.
    platform::ManualClock clock;
    // Tests change hexes, labels and the orientation here directly, behind the view's back. The
    // change shows at the next redraw.
    Units engine;
    std::unique_ptr<GameFolderScope> folder;
    std::unique_ptr<RecordingView> view;
};

// A folder with solid one-colour sheets written for one test.
class ArtFolder
{
public:
    // Anything left by a run that was cut short is removed first, so an old sheet cannot be found
    // by a lookup that expects none. Two tests must not share a name, since each deletes the whole
    // folder.
    explicit ArtFolder(const std::string& name)
        : m_root(std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / name)
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "Map");
    }
    // An ArtFolder is a local of the test body, so its files are deleted before TearDown destroys
    // the view.
    ~ArtFolder() { std::filesystem::remove_all(m_root); }
    // A sheet of w x h in one colour (its top-left pixel the key).
    void Solid(const std::string& file, int w, int h, ColorRef colour)
    {
        // Every pixel takes palette entry 1, the colour, except the top-left one, which takes
        // entry 0, the key. Tests therefore sample at (3, 3) or (5, 5), never at (0, 0). Width and
        // height must be at least 1 for the write to index 0.
        std::vector<std::uint8_t> index(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 1);
        index[0] = 0;
        WriteIndexedBmp(m_root / file, w, h, {kKey, colour}, index);
    }
    void Bytes(const std::string& file, const std::string& bytes)
    {
        // An output stream does not create missing directories, and the constructor makes only
        // "Map".
        std::filesystem::create_directories((m_root / file).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a view can read it.
        std::ofstream(m_root / file, std::ios::binary) << bytes;
    }
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

FixtureMap Flat(int w, int h)
{
    FixtureMap map(w, h);
    return map;
}

} // namespace

TEST_F(MapDrawTest, SheetsComeFromTheArtSetsFolderFirstThenFromMap)
{
    ArtFolder art("art-set-lookup");
    // The two terrain sheets differ only in colour, so one sampled pixel tells which folder won.
    // The size is six cells of 76 across and 38 cells of 62 down: 456 by 2356.
    art.Solid("Map/Mild/2DTerrain100.bmp", 456, 2356, RGB(10, 20, 30));
    art.Solid("Map/2DTerrain100.bmp", 456, 2356, RGB(40, 50, 60));
    art.Solid("Map/2DTrees100.bmp", 456, 744, RGB(70, 80, 90));
    FixtureMap map = Flat(6, 6);
    map.artSet = 3;
    Make(map, 400, 300, art.Root());
    EXPECT_EQ(view->LoadedArtSet(), 3);
    EXPECT_EQ(view->FindSheetFile("2DTerrain100.bmp"), "Map/Mild/2DTerrain100.bmp");
    EXPECT_EQ(view->FindSheetFile("2DTrees100.bmp"), "Map/2DTrees100.bmp");
    EXPECT_EQ(view->FindSheetFile("2DJungle100.bmp"), "");
    ASSERT_TRUE(view->SheetFiles(MapDraw::Sheet2DTerrain).full);
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet2DTerrain).full->pixel(5, 5), RGB(10, 20, 30));
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet2DTrees).full->pixel(5, 5), RGB(70, 80, 90));
    EXPECT_FALSE(view->SheetFiles(MapDraw::Sheet2DTerrain).half) << "each file on its own: no 50 % file";
    EXPECT_TRUE(view->SheetFiles(MapDraw::Sheet2DJungle).IsEmpty());

    // A battle on a map of no set, and one of a value that names no folder.
    for (int set : {0, 9})
    {
        FixtureMap plain = Flat(6, 6);
        plain.artSet = set;
        ReadFixture(engine, plain);
        // ReadFixture changes only the engine; this call makes the view look its sheets up again.
        // The colour from "Map" in place of the "Mild" one shows that the earlier sheet was
        // dropped, although the set's number itself is kept, even 9.
        view->ResetForScenario();
        EXPECT_EQ(view->LoadedArtSet(), set);
        EXPECT_EQ(view->SheetFiles(MapDraw::Sheet2DTerrain).full->pixel(5, 5), RGB(40, 50, 60)) << set;
    }
}

TEST_F(MapDrawTest, TheBaseSheetFollowsTheGroundAndMudFallsBackToSoft)
{
    ArtFolder art("ground-sheets");
    art.Solid("Map/2DNormal100.bmp", 456, 868, RGB(1, 1, 1));
    art.Solid("Map/2DSoft100.bmp", 456, 868, RGB(2, 2, 2));
    art.Solid("Map/2DSnow100.bmp", 456, 868, RGB(4, 4, 4));
    art.Solid("Map/3DSoft100.bmp", 1200, 2232, RGB(5, 5, 5));
    art.Solid("Map/3DTrees100.bmp", 1200, 750, RGB(6, 6, 6));
    art.Solid("Map/3DSnowTrees100.bmp", 1200, 750, RGB(7, 7, 7));
    Make(Flat(6, 6), 400, 300, art.Root());
    // A sheet that is not there gives CLR_INVALID, so the table below can state "no sheet" as an
    // expected colour like the others.
    auto base = [this](int sheet) {
        const auto& s = view->SheetFiles(sheet).full;
        return s ? s->pixel(5, 5) : platform::CLR_INVALID;
    };
    EXPECT_EQ(base(MapDraw::Sheet2DBase), RGB(1, 1, 1));
    // A 3D mode is needed before the 3D columns of the table can be checked, as the 3D sheets are
    // loaded only with the first such mode.
    view->SetViewMode(2, 0, 0);
    const struct
    {
        // Mud has no file here and takes Soft in 2D and 3D alike. Snow and Frozen share the snow
        // base and the snow trees, and the unknown value 17 counts as Normal. A 3D base that is
        // missing for Snow or Normal stays missing: Soft stands in for Mud alone.
        int ground;
        ColorRef base2D, base3D, trees;
    } rows[] = {
        {GroundMud, RGB(2, 2, 2), RGB(5, 5, 5), RGB(6, 6, 6)},
        {GroundSoft, RGB(2, 2, 2), RGB(5, 5, 5), RGB(6, 6, 6)},
        {GroundSnow, RGB(4, 4, 4), platform::CLR_INVALID, RGB(7, 7, 7)},
        {GroundFrozen, RGB(4, 4, 4), platform::CLR_INVALID, RGB(7, 7, 7)},
        {17, RGB(1, 1, 1), platform::CLR_INVALID, RGB(6, 6, 6)},
        {GroundNormal, RGB(1, 1, 1), platform::CLR_INVALID, RGB(6, 6, 6)},
    };
    for (const auto& r : rows)
    {
        view->SetGroundCondition(r.ground, true);
        EXPECT_EQ(view->GroundCondition(), r.ground);
        EXPECT_EQ(base(MapDraw::Sheet2DBase), r.base2D) << r.ground;
        EXPECT_EQ(base(MapDraw::Sheet3DBase), r.base3D) << r.ground;
        EXPECT_EQ(base(MapDraw::Sheet3DTrees), r.trees) << r.ground;
    }
    // The last row left the ground at Normal, so setting Mud is a real change and searches the
    // folder again. The file written just now is then preferred to the Soft one.
    art.Solid("Map/2DMud100.bmp", 456, 868, RGB(3, 3, 3));
    view->SetGroundCondition(GroundMud, false);
    EXPECT_EQ(base(MapDraw::Sheet2DBase), RGB(3, 3, 3)) << "mud art when there is some";
}

TEST_F(MapDrawTest, SettingTheSameGroundConditionAgainDoesNothing)
{
    Make(Flat(6, 6));
    view->SetGroundCondition(GroundSoft, true);
    // The handle is kept and compared, not the pixels, so reloading the very same file would also
    // be noticed.
    const auto sheet = view->SheetFiles(MapDraw::Sheet2DBase).full;
    const int changes = view->terrainChanges;
    view->redrawAllEnabled.clear();
    view->composed.clear();
    view->SetGroundCondition(GroundSoft, true);
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet2DBase).full, sheet) << "no reload";
    EXPECT_EQ(view->terrainChanges, changes);
    EXPECT_TRUE(view->redrawAllEnabled.empty()) << "no redraw";
    EXPECT_TRUE(view->composed.empty());
    // The second argument governs only the redraw. With false the sheet is still changed and the
    // terrain hook still runs once, but nothing is composed.
    view->SetGroundCondition(GroundNormal, false);
    EXPECT_NE(view->SheetFiles(MapDraw::Sheet2DBase).full, sheet);
    EXPECT_EQ(view->terrainChanges, changes + 1);
    EXPECT_TRUE(view->composed.empty()) << "asked not to redraw";
}

TEST_F(MapDrawTest, MissingOrRefusedArtIsNoErrorItsPiecesAreNotDrawn)
{
    ArtFolder art("broken-art");
    art.Bytes("Map/2DTerrain100.bmp", "BM this is no picture");
    // These 62 bytes are longer than the usual 54 bytes of bitmap headers, so the file has to be
    // refused for what its headers say and not merely for being too short.
    art.Bytes("Map/2DNormal100.bmp", std::string("BM") + std::string(60, '\0'));
    FixtureMap map = Flat(6, 6);
    map.Set(2, 2, 'f');
    map.Set(3, 3, 'a');
    Make(map, 400, 300, art.Root());
    for (int s = 0; s < MapDraw::SheetCount; ++s)
        EXPECT_TRUE(view->SheetFiles(s).IsEmpty()) << s;
    EXPECT_FALSE(view->SymbolSheet());
    view->SetHexOutlines(false);
    // Switching through the four modes also attempts to load the 3D set and draws with no sheet
    // present at all.
    for (int mode : {0, 1, 2, 3})
        view->SetViewMode(mode, 2, 2);
    view->SetViewMode(0, 2, 2);
    // The outlines are off and this grey would survive wherever nothing is painted, so black in
    // the two checks below must come from the background fill.
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, RGB(9, 9, 9));
    view->RedrawAll();
    // Without ground tiles the interior is background as well: nothing the
    // back buffer held shows through.
    EXPECT_EQ(AtMap(CentreX(0, 2), CentreY(0, 2, 2)), kBlack);
    EXPECT_EQ(AtMap(10, 10), kBlack);
}

TEST_F(MapDrawTest, ACellThatIsNotWhollyInsideItsSheetIsNotDrawn)
{
    Make(Flat(6, 6));
    // The piece is drawn on a bitmap of the test's own, so no redraw, clip or scroll origin plays
    // a part.
    Bitmap target(300, 300);
    DeviceContext dc = DeviceContext::forBitmap(target);
    target.fill(kWhite);
    struct Case
    {
        int sheet, w, h, sx, sy;
        bool drawn;
    };
    // The first case is the last cell, column 5 and row 37, which ends exactly at the sheet's
    // edge; one column or row more is outside. At x 400 a 76-wide cell would end at 476, beyond
    // 456. INT_MAX - 10 plus 76 does not fit an int, so the bounds test may not rest on that sum.
    // Empty and negative sizes and sheet numbers outside the range are refused too.
    const Case cases[] = {
        {MapDraw::Sheet2DTerrain, 76, 62, 76 * 5, 62 * 37, true},  {MapDraw::Sheet2DTerrain, 76, 62, 76 * 6, 0, false},
        {MapDraw::Sheet2DTerrain, 76, 62, 400, 0, false},          {MapDraw::Sheet2DTerrain, 76, 62, -76, 0, false},
        {MapDraw::Sheet2DTerrain, 76, 62, 0, 62 * 38, false},      {MapDraw::Sheet2DTerrain, 76, 62, 0, -1, false},
        {MapDraw::Sheet2DTerrain, 0, 62, 0, 0, false},             {MapDraw::Sheet2DTerrain, 76, -62, 0, 0, false},
        {MapDraw::Sheet2DTerrain, 76, 62, INT_MAX - 10, 0, false}, {MapDraw::SheetCount, 76, 62, 0, 0, false},
        {-1, 76, 62, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        target.fill(kWhite);
        view->DrawPiece(dc, c.sheet, 150, 150, c.w, c.h, c.sx, c.sy);
        // The centre pixel alone decides: it stays white unless the piece was drawn over it.
        const bool drawn = target.pixel(150, 150) != kWhite;
        EXPECT_EQ(drawn, c.drawn) << c.sheet << ' ' << c.w << 'x' << c.h << " at " << c.sx << ',' << c.sy;
    }
    target.fill(kWhite);
    view->DrawPiece(dc, MapDraw::Sheet2DTerrain, 150, 150, 76, 62, 76 * 5, 62 * 37);
    EXPECT_EQ(target.pixel(150, 150), ProbeColour("2DTerrain", 5, 37));
    // The rectangle from (cx - w/2, cy - h/2) to (cx + w - w/2, cy + h - h/2).
    EXPECT_NE(target.pixel(112, 119), kWhite);
    // For a piece of 76 by 62 at (150, 150) that is x 112 to 188 and y 119 to 181, with the right
    // and bottom ends left out. So (187, 180) is the last pixel drawn and x 188 or y 181 is
    // untouched.
    EXPECT_EQ(target.pixel(111, 119), kWhite);
    EXPECT_EQ(target.pixel(112, 118), kWhite);
    EXPECT_NE(target.pixel(187, 180), kWhite);
    EXPECT_EQ(target.pixel(188, 180), kWhite);
    EXPECT_EQ(target.pixel(187, 181), kWhite);
}

TEST_F(MapDrawTest, HostileMapValuesDrawWithoutReadingOutsideAnySheet)
{
    FixtureMap map = Flat(6, 6);
    map.labels = {"1e300 2 1 1 0 Far", "2.5 2.5 -2147483648 99 -3 Odd", "3.5 3.5 2147483647 -1 2147483647 Big",
                  "-0.5 -0.5 1 1 1 Edge", "2 1e300 1 1 0 Deep"};
    Make(map);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These labels are appended straight to the engine, since the point is how drawing copes with
    // coordinates that are not numbers, without a map file in between.
    engine.Labels().Append(MapLabel(MapPoint(nan, 2), 1, 1, 0, "Nowhere"));
    engine.Labels().Append(MapLabel(MapPoint(2, -nan), 1, 1, 0, "Nowhere either"));
    engine.Labels().Append(MapLabel(MapPoint(-1e9, 2), 1, 1, 0, "West"));
    engine.HexAt(1, 1).terrain = 4242;
    engine.HexAt(2, 1).terrain = -1;
    engine.HexAt(1, 2).level = 40;
    engine.HexAt(3, 3).flag = 200;
    engine.SetOrientation(-7);
    view->SetShowLocations(true);
    view->SetMapContours(true);
    // The hot spot is stored off the map as well, so the outline code meets bad coordinates in
    // each mode below.
    view->SelectHex(-3, 99);
    for (int ground : {static_cast<int>(GroundSnow), 99, -4})
        for (int mode : {0, 1, 2, 3})
        {
            // Nothing is asserted in this loop; it has to run through every pairing of an odd
            // ground value and a mode without a crash. The pixel checks follow once mode and
            // ground are back to known values.
            view->SetGroundCondition(ground, false);
            view->SetViewMode(mode, 1, 1);
        }
    view->SetGroundCondition(GroundNormal, false);
    view->SetViewMode(0, 0, 0);
    // The hex of level 40 names no row of the base sheet: its tile is not drawn.
    view->SetShowLocations(false);
    // Ground sheets are loaded here, so the background is held to the bands outside the tiles and
    // a skipped tile leaves this grey visible. With no ground sheet at all the same place would
    // turn black.
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, RGB(9, 9, 9));
    view->RedrawAll();
    EXPECT_EQ(AtMap(CentreX(0, 1), CentreY(0, 1, 2)), RGB(9, 9, 9));
    EXPECT_EQ(AtMap(CentreX(0, 1), CentreY(0, 1, 1)), ProbeColour("2DNormal", PlainVariant(1, 1, 6), 0))
        << "an unknown terrain still has its ground";
}

TEST_F(MapDrawTest, TheBackgroundFillsOnlyTheBandsOutsideTheTiledArea)
{
    // Ground sheets that are there but wholly transparent: the tiled area
    // is left to the tiles, and they draw nothing.
    ArtFolder art("clear-ground");
    // Full and half size are both supplied, as all four modes are tried. An 8 by 8 sheet holds no
    // whole cell either, so nothing can be drawn from it; what counts is that the sheet is
    // present.
    for (const char* sheet : {"Map/2DNormal100.bmp", "Map/2DNormal50.bmp", "Map/3DNormal100.bmp", "Map/3DNormal50.bmp"})
        art.Solid(sheet, 8, 8, kKey);
    Make(Flat(6, 6), 400, 300, art.Root());
    view->SetHexOutlines(false);
    for (int mode = 0; mode < 4; ++mode)
    {
        view->SetViewMode(mode, 0, 0);
        const ModeTable& m = kModes[mode];
        // These are the edges of the area covered by tiles on a 6 by 6 map, computed from the
        // mode's own measures. Top and left belong to the area, bottom and right do not, which is
        // why the checks below come in pairs one pixel apart.
        const int top = m.rs + m.tm, bottom = m.tm + m.rs * 3 + m.rh, left = m.cs, right = m.cs * 6;
        const int w = m.cs * 7, h = m.rs * 7 + m.tm;
        Bitmap picture(w, h);
        // White marks what nobody painted. The view paints this picture directly through
        // DrawMapRect, without the back buffer.
        picture.fill(kWhite);
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawMapRect(dc, {0, 0, w, h});
        const int mx = (left + right) / 2, my = (top + bottom) / 2;
        EXPECT_EQ(picture.pixel(mx, top - 1), kBlack) << mode;
        EXPECT_EQ(picture.pixel(mx, top), kWhite) << mode;
        EXPECT_EQ(picture.pixel(mx, bottom - 1), kWhite) << mode;
        EXPECT_EQ(picture.pixel(mx, bottom), kBlack) << mode;
        EXPECT_EQ(picture.pixel(left - 1, my), kBlack) << mode;
        EXPECT_EQ(picture.pixel(left, my), kWhite) << mode;
        EXPECT_EQ(picture.pixel(right - 1, my), kWhite) << mode;
        EXPECT_EQ(picture.pixel(right, my), kBlack) << mode;
        // A rectangle inside the bands fills nothing.
        picture.fill(kWhite);
        // Pixel (0, 0) lies in a band but outside the 4 by 4 rectangle asked for, so it would turn
        // black if the fill ignored the rectangle.
        view->DrawMapRect(dc, {left + 1, top + 1, left + 5, top + 5});
        EXPECT_EQ(picture.pixel(0, 0), kWhite) << mode;
    }
}

TEST_F(MapDrawTest, WithoutGroundTilesTheWholeRectangleIsBackground)
{
    ArtFolder art("no-art");
    Make(Flat(6, 6), 400, 300, art.Root());
    view->SetHexOutlines(false);
    // No hot-spot outline either (in 3D it belongs to the terrain).
    view->SetHotSpot(-3, 99);
    for (int mode = 0; mode < 4; ++mode)
    {
        view->SetViewMode(mode, 0, 0);
        const ModeTable& m = kModes[mode];
        const int w = m.cs * 7, h = m.rs * 7 + m.tm;
        Bitmap picture(w, h);
        picture.fill(kWhite);
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawMapRect(dc, {0, 0, w, h});
        // Every pixel of the picture is counted, the interior included. In the previous test the
        // interior was spared because ground sheets existed.
        int notBackground = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                notBackground += picture.pixel(x, y) != kBlack;
        EXPECT_EQ(notBackground, 0) << mode;
    }
}

TEST_F(MapDrawTest, ARedrawComposesInsideItsRectangleAndCopiesItToTheWindow)
{
    FixtureMap map = Flat(10, 8);
    map.labels = {"4.5 2.5 0 1 0 Lane End"};
    Make(map);
    view->RedrawAll();
    // Only what the next call paints loses this colour, so the pixels just outside the rectangle
    // show whether the clip held.
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, RGB(9, 9, 9));
    const Rect rect{150, 100, 200, 140};
    view->RedrawRect(rect);
    EXPECT_EQ(Back(149, 120), RGB(9, 9, 9));
    EXPECT_EQ(Back(200, 120), RGB(9, 9, 9));
    EXPECT_EQ(Back(170, 99), RGB(9, 9, 9));
    EXPECT_EQ(Back(170, 140), RGB(9, 9, 9));
    EXPECT_NE(Back(150, 100), RGB(9, 9, 9));
    // Right and bottom are exclusive: (199, 139) is the last pixel inside, while x 200 and y 140
    // were checked as untouched.
    EXPECT_NE(Back(199, 139), RGB(9, 9, 9));
    for (int x = 150; x < 200; x += 7)
        for (int y = 100; y < 140; y += 5)
            EXPECT_EQ(Front(x, y), Back(x, y)) << x << ',' << y;
    // A rectangle partly off the client area is held to it.
    view->RedrawRect({-500, -500, 10, 10});
    // The part left of and above the client area is cut off before composing, which leaves 0 to 10
    // each way.
    EXPECT_NE(Back(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(view->composed.back(), (Rect{0, 0, 10, 10}));

    // Labels are drawn whole after the clip is gone.
    view->SetShowLocations(true);
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, RGB(9, 9, 9));
    // The anchor of "Lane End" at (4.5, 2.5): x is 52 * 4.5 = 234 plus 26, so 260, and y is 30 for
    // an even column plus 150 plus 30, so 210. The refill comes after SetShowLocations, so drawing
    // done by that call is not counted.
    const int ax = 52 * 4 + 26 + 26, ay = 30 + 150 + 30;
    view->RedrawRect({ax - 2, ay - 2, ax + 2, ay + 2});
    int outside = 0;
    for (int x = ax - 60; x < ax + 60; ++x)
        for (int y = ay - 30; y < ay + 15; ++y)
            if ((x < ax - 2 || x >= ax + 2 || y < ay - 2 || y >= ay + 2) && Back(x, y) != RGB(9, 9, 9))
                ++outside;
    EXPECT_GT(outside, 100) << "the label's box and text reach beyond the rectangle";
}

TEST_F(MapDrawTest, PaintingOnlyCopiesTheBackBuffer)
{
    Make(Flat(10, 8));
    view->RedrawAll();
    view->composed.clear();
    DeviceContext front = view->clientDC();
    // This paints the window past the back buffer, so the colour can only vanish if the paint
    // handler copies the buffer over it.
    front.fillSolidRect({0, 0, 400, 300}, RGB(7, 7, 7));
    view->Invalidate();
    // Invalidate only marks the window; this makes the paint happen now, before the checks.
    view->UpdateWindow();
    EXPECT_TRUE(view->composed.empty());
    EXPECT_EQ(Front(123, 45), Back(123, 45));
    EXPECT_NE(Front(123, 45), RGB(7, 7, 7));
}

TEST_F(MapDrawTest, TheHotSpotIsOutlinedInRedAndBlinksEveryHalfSecond)
{
    Make(Flat(10, 8));
    view->SelectHex(3, 2);
    const int cx = CentreX(0, 3), cy = CentreY(0, 3, 2);
    // The top side runs from (cx - 16, cy - 30) to (cx + 16, cy - 30).
    EXPECT_TRUE(Near(cx, cy - 30, kRed));
    // This is the right-hand corner, 36 pixels from the centre. The slack is 2 here, since lines
    // meeting at a point may miss the computed pixel.
    EXPECT_TRUE(Near(cx + 36, cy, kRed, 2));
    EXPECT_TRUE(view->HotSpotShown());
    clock.advance(500);
    EXPECT_FALSE(view->HotSpotShown());
    EXPECT_FALSE(Near(cx, cy - 30, kRed));
    EXPECT_EQ(Front(cx, cy - 30), Back(cx, cy - 30)) << "each blink is shown at once";
    clock.advance(500);
    EXPECT_TRUE(Near(cx, cy - 30, kRed));
    clock.advance(500);
    EXPECT_FALSE(Near(cx, cy - 30, kRed));

    // The outline is in its hidden phase at this point, after three half seconds. Stopping the
    // blink must therefore draw it again and may not leave it as the last tick did.
    view->SetBlinkHotSpot(false);
    EXPECT_TRUE(view->HotSpotShown());
    EXPECT_TRUE(Near(cx, cy - 30, kRed)) << "the steady outline is drawn at once";
    EXPECT_EQ(Front(cx, cy - 30), Back(cx, cy - 30));
    clock.advance(2000);
    EXPECT_TRUE(Near(cx, cy - 30, kRed));
    view->SetBlinkHotSpot(true);
    // Half a second after blinking is switched on again the outline is hidden, so the timer was
    // really restarted.
    clock.advance(500);
    EXPECT_FALSE(Near(cx, cy - 30, kRed));
}

TEST_F(MapDrawTest, SelectingAHexRedrawsTheOldHexAndTheNew)
{
    Make(Flat(10, 8));
    view->composed.clear();
    view->SelectHex(3, 2);
    ASSERT_EQ(view->composed.size(), 2u);
    // The hot spot starts at (0, 0), which makes that the old hex. Each rectangle spans one step
    // either side of the centre, 104 by 120 pixels, and the old hex is redrawn first.
    const int ox = CentreX(0, 0), oy = CentreY(0, 0, 0);
    EXPECT_EQ(view->composed[0], (Rect{ox - 52, oy - 60, ox + 52, oy + 60})) << "the old hex";
    const int nx = CentreX(0, 3), ny = CentreY(0, 3, 2);
    EXPECT_EQ(view->composed[1], (Rect{nx - 52, ny - 60, nx + 52, ny + 60}));
    EXPECT_EQ(view->HotSpot(), HexPos(3, 2));
    view->composed.clear();
    view->SelectHex(3, 2);
    EXPECT_EQ(view->composed.size(), 1u) << "the same hex: only that hex";
    // Off the map: stored, never outlined.
    view->SelectHex(-2, 50);
    // The whole client is searched, so this also proves that the outline of (3, 2), selected
    // before, has gone.
    view->RedrawAll();
    int red = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 300; ++y)
            red += Back(x, y) == kRed;
    EXPECT_EQ(red, 0);
}

TEST_F(MapDrawTest, In3DTheHotSpotBelongsToTheTerrainSoLayersAboveCoverIt)
{
    Make(Flat(10, 8));
    view->SelectHex(3, 2);
    for (int mode : {0, 2})
    {
        view->coverHotSpot = true;
        view->SetViewMode(mode, 3, 2);
        const int cx = view->HexPixelX(3, 2), cy = view->HexPixelY(3, 2);
        // The first polygon point lies on the top side, so its y works in both modes, whatever
        // their hex height.
        const int top = view->HotSpotPolygon(3, 2)[0].y;
        // In mode 0 the outline goes on after the cover and stays visible. In mode 2 it is drawn
        // with the terrain, before the cover, and is hidden.
        EXPECT_EQ(Near(cx, top, kRed), mode == 0) << "mode " << mode;
        view->coverHotSpot = false;
        view->RedrawAll();
        // The same spot without the cover shows red in both modes, so its absence above was due to
        // the cover and not to a wrong position.
        EXPECT_TRUE(Near(cx, top, kRed)) << "mode " << mode;
        (void)cy;
    }
}

TEST_F(MapDrawTest, In3DAHigherHexInFrontHidesPartOfTheHotSpot)
{
    FixtureMap map = Flat(10, 8);
    map.Level(2, 3, 3); // the hex below the hot spot, 3 levels up
    Make(map);
    view->SelectHex(2, 2);
    view->SetViewMode(2, 2, 2);
    const auto outline = view->HotSpotPolygon(2, 2);
    // Corner 0 is the left end of the top side; corners 4 and 3 are the left and right ends of the
    // bottom side. The middle of the bottom side is sampled, clear of the corners where other
    // sides meet.
    const Point bl = outline[4], br = outline[3];
    const int mid = (bl.x + br.x) / 2;
    EXPECT_FALSE(Near(mid, bl.y, kRed)) << "the bottom side lies behind the higher hex";
    EXPECT_TRUE(Near(outline[0].x + 20, outline[0].y, kRed)) << "the top side shows";

    // Only the level is changed before the redraw, so the bottom side coming back shows that the
    // height of (2, 3) was what hid it.
    engine.HexAt(2, 3).level = 0;
    view->RedrawAll();
    EXPECT_TRUE(Near(mid, bl.y, kRed));
}

TEST_F(MapDrawTest, SetViewModeStoresTheModeLoadsTheSetAndCentresTheHexWithOneRedraw)
{
    Make(Flat(60, 40), 600, 500);
    EXPECT_FALSE(view->Is3DSetLoaded());
    struct Row
    {
        int mode, x, y;
    };
    // The first row is a 3D mode, so the 3D set must be there after it and stay through the 2D
    // rows that follow. The hexes (5, 39) and (59, 0) lie near edges and make the centring run
    // into its limits.
    for (const Row& r : {Row{2, 30, 20}, Row{1, 5, 39}, Row{3, 59, 0}, Row{0, 30, 20}})
    {
        view->redrawAllEnabled.clear();
        view->SetViewMode(r.mode, r.x, r.y);
        EXPECT_EQ(view->ViewMode(), r.mode);
        const ModeTable& m = kModes[r.mode];
        // One column is held back from the count, and one row, or two in the 3D modes. For mode 0
        // this gives 600 / 52 - 1 = 10 and 500 / 60 - 1 = 7. Centring (30, 20) then gives 30 - 5 =
        // 25 and 20 - 3 = 17, inside the limits 50 and 33.
        const int columns = std::clamp(600 / m.cs - 1, 0, 60);
        const int rows = std::clamp(500 / m.rs - (r.mode >= 2 ? 2 : 1), 0, 40);
        EXPECT_EQ(view->VisibleHexCount(), (HexCount{columns, rows})) << r.mode;
        EXPECT_EQ(view->HorizontalMaximum(), 60 - columns);
        EXPECT_EQ(view->VerticalMaximum(), 40 - rows);
        EXPECT_EQ(view->HorizontalPosition(), std::clamp(r.x - columns / 2, 0, 60 - columns)) << r.mode;
        EXPECT_EQ(view->VerticalPosition(), std::clamp(r.y - rows / 2, 0, 40 - rows)) << r.mode;
        ASSERT_FALSE(view->redrawAllEnabled.empty());
        EXPECT_TRUE(view->redrawAllEnabled.back()) << "one redraw at the end";
        // The last entry must be the only one logged with redraws enabled. The ones before it come
        // from steps inside SetViewMode that run while redraws are off.
        for (std::size_t i = 0; i + 1 < view->redrawAllEnabled.size(); ++i)
            EXPECT_FALSE(view->redrawAllEnabled[i]) << "redraws on the way do nothing";
        EXPECT_TRUE(view->RedrawEnabled());
        EXPECT_TRUE(view->Is3DSetLoaded()) << "loaded at the first 3D mode and kept";
    }
    // The last row left mode 0, and neither 4 nor -1 may replace it.
    view->SetViewMode(4, 1, 1);
    view->SetViewMode(-1, 1, 1);
    EXPECT_EQ(view->ViewMode(), 0) << "an unknown mode changes nothing";
}

TEST_F(MapDrawTest, ScrollRangesCentreTheHotSpotAndTheVisibleCountsStayOnTheMap)
{
    Make(Flat(60, 40), 600, 500);
    view->SetHotSpot(40, 30);
    view->UpdateScrollRanges();
    // 600 / 52 - 1 = 10 columns, 500 / 60 - 1 = 7 rows.
    EXPECT_EQ(view->VisibleHexCount(), (HexCount{10, 7}));
    // Half the visible count is taken off the hot spot: 40 - 10 / 2 = 35 and 30 - 7 / 2 = 27, with
    // whole-number division.
    EXPECT_EQ(view->HorizontalPosition(), 35);
    EXPECT_EQ(view->VerticalPosition(), 27);
    EXPECT_EQ(view->ScrollOriginForHex(2, 1), (Point{0, 0}));
    // The result is in hexes, not pixels. Centring (59, 39) would give 54 and 36, which are held
    // to the maxima 60 - 10 = 50 and 40 - 7 = 33.
    EXPECT_EQ(view->ScrollOriginForHex(59, 39), (Point{50, 33}));
    // A map smaller than the view: nothing to scroll.
    FixtureMap small = Flat(4, 3);
    ReadFixture(engine, small);
    view->ResetForScenario();
    EXPECT_EQ(view->VisibleHexCount(), (HexCount{4, 3}));
    EXPECT_EQ(view->HorizontalMaximum(), 0);
    EXPECT_EQ(view->VerticalMaximum(), 0);
    // Hot spot and compass are put back too, so no position from the larger map remains on this
    // smaller one.
    EXPECT_EQ(view->HotSpot(), HexPos(0, 0));
    EXPECT_EQ(view->CompassHex(), HexPos(1, 1));
    // A client smaller than one hex: no visible hex.
    SetClient(40, 40);
    // 40 / 52 - 1 is -1, and the count is held at zero.
    EXPECT_EQ(view->VisibleHexCount(), (HexCount{0, 0}));
}

TEST_F(MapDrawTest, AScrollRedrawsTheUncoveredStrip)
{
    Make(Flat(60, 40), 400, 300);
    view->SetHorizontalPosition(10);
    view->SetVerticalPosition(10);
    // Ten columns of 52 and ten rows of 60 pixels.
    const int ox = 520, oy = 600;
    ASSERT_EQ(view->ScrollOriginX(), ox);
    view->composed.clear();
    view->OnHScroll(platform::SB_LINERIGHT, 0);
    ASSERT_EQ(view->composed.size(), 1u);
    // The origin moves on to 572, so the last 52 pixels of the 400-wide view, 920 to 972, are new.
    // The rest is the old picture shifted and is not composed again.
    EXPECT_EQ(view->composed[0], (Rect{ox + 52 + 400 - 52, oy, ox + 52 + 400, oy + 300}));
    view->composed.clear();
    view->OnVScroll(platform::SB_LINEUP, 0);
    ASSERT_EQ(view->composed.size(), 1u);
    // One row up puts the origin at y 540, and the strip is the 60 rows above the old origin 600.
    // Its x still carries the column scrolled before.
    EXPECT_EQ(view->composed[0], (Rect{ox + 52, oy - 60, ox + 52 + 400, oy}));
}

namespace
{

// One scroll as the scroll bars give it.
struct ScrollMove
{
    bool horizontal;
    // The position matters to the thumb codes alone; the other moves pass 0.
    int code, position;
    const char* name;
};

void Scroll(MapDraw& view, const ScrollMove& m)
{
    if (m.horizontal)
        view.OnHScroll(m.code, m.position);
    else
        view.OnVScroll(m.code, m.position);
}

// A map with something of everything for the scrolling comparison.
FixtureMap Varied()
{
    // The map is larger than the view in the scrolling tests, so there is room to move both ways.
    FixtureMap map(24, 18);
    const char* codes = " abcdefghijlmnopqrtuvz";
    // The factor 7 shares no divisor with the 22 codes, so every row of 24 hexes holds each code
    // at least once. The 22 must stay equal to the length of the string above.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            map.Set(x, y, codes[(x * 7 + y * 3) % 22]);
    // A block of 6 by 6 hexes with levels 1 to 3, for example 1 + (8 + 4) % 3 = 1 at (8, 4). Hex
    // (9, 7), which the scrolling tests select, lies inside it, so contours and raised hexes are
    // near the hot spot.
    for (int y = 4; y < 10; ++y)
        for (int x = 8; x < 14; ++x)
            map.Level(x, y, 1 + (x + y) % 3);
    for (int y = 0; y < 18; ++y)
        map.Feature(FeatureSecondary, 5, y, 1 | 8);
    for (int x = 0; x < 24; x += 2)
        map.Feature(FeatureHedge, x, 12, 2 | 4);
    map.Feature(FeatureCliff, 10, 6, 1 | 2 | 32);
    map.labels = {"6.5 3.5 1 0 0 North Farm", "12.2 8.4 2 1 1 Hill", "18.5 14.5 0 2 2 Mill Pond"};
    return map;
}

} // namespace

TEST_F(MapDrawTest, ScrollingGivesTheSamePictureAsAFreshRedraw)
{
    Make(Varied(), 420, 310);
    view->SetShowLocations(true);
    view->SetMapContours(true);
    view->SelectHex(9, 7);
    // A steady hot spot keeps its outline in both pictures that are compared.
    view->SetBlinkHotSpot(false);
    for (int mode = 0; mode < 4; ++mode)
    {
        view->SetViewMode(mode, 9, 7);
        // Each move starts where the one before it ended. The single steps cancel out, and the
        // jumps and ends of the range then cover distances beyond one strip.
        const ScrollMove moves[] = {
            {true, platform::SB_LINERIGHT, 0, "one column right"}, {true, platform::SB_LINELEFT, 0, "one column left"},
            {false, platform::SB_LINEDOWN, 0, "one row down"},     {false, platform::SB_LINEUP, 0, "one row up"},
            {true, platform::SB_THUMBPOSITION, 2, "a jump left"},  {false, platform::SB_THUMBPOSITION, 4, "a jump down"},
            {true, platform::SB_RIGHT, 0, "to the right end"},     {false, platform::SB_LEFT, 0, "to the top"},
        };
        for (const ScrollMove& m : moves)
        {
            Scroll(*view, m);
            // Both pictures are cloned, since RedrawAll writes over the very surfaces being
            // compared. One count below tests the back buffer after the scroll, the other what the
            // window showed.
            const Bitmap scrolled = view->BackBitmap().clone();
            const Bitmap shown = view->frontSurface().clone();
            view->RedrawAll();
            int differences = 0, unshown = 0;
            for (int y = 0; y < 310; ++y)
                for (int x = 0; x < 420; ++x)
                {
                    differences += scrolled.pixel(x, y) != Back(x, y);
                    unshown += shown.pixel(x, y) != Back(x, y);
                }
            EXPECT_EQ(differences, 0) << "mode " << mode << ", " << m.name;
            EXPECT_EQ(unshown, 0) << "mode " << mode << ", " << m.name << ": the window shows the picture";
        }
    }
}

namespace
{

// The probe art without any ground tiles (2D and 3D, every ground
// condition): the other sheets are links to the probe set's.
std::filesystem::path ProbeArtWithoutGround()
{
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "probe-art-no-ground";
    // Links are removed as links, so clearing an old folder does not touch the probe art they
    // point to.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Map");
    for (const auto& entry : std::filesystem::directory_iterator(ProbeArtFolder() / "Map"))
    {
        const std::string name = entry.path().filename().string();
        bool ground = false;
        for (const char* base : {"2DNormal", "2DSoft", "2DMud", "2DSnow", "3DNormal", "3DSoft", "3DMud", "3DSnow"})
            ground = ground || name.rfind(base, 0) == 0;
        // The target is made absolute because a relative link would be resolved from the folder
        // the link stands in.
        if (!ground)
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), root / "Map" / name);
    }
    return root;
}

// A game folder with no "Map/" at all.
std::filesystem::path FolderWithoutMapArt()
{
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "no-map-art";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

} // namespace

TEST_F(MapDrawTest, WithoutGroundTilesScrollingLeavesNothingBehind)
{
    struct Case
    {
        const char* name;
        std::filesystem::path art;
    };
    const Case cases[] = {{"no Map folder", FolderWithoutMapArt()}, {"no ground sheets", ProbeArtWithoutGround()}};
    for (const Case& c : cases)
    {
        // The old window goes first, then its folder. Make alone would build the new folder scope
        // before the assignment destroyed the old one.
        view.reset();
        folder.reset();
        Make(Varied(), 420, 310, c.art);
        // Outlines, contours and the hot spot are what a scroll would leave
        // copies of on an uncleared map.
        view->SetMapContours(true);
        view->SelectHex(9, 7);
        view->SetBlinkHotSpot(false);
        for (int mode = 0; mode < 4; ++mode)
        {
            view->SetViewMode(mode, 9, 7);
            const ScrollMove moves[] = {
                {true, platform::SB_LINERIGHT, 0, "one column right"},
                {false, platform::SB_LINEDOWN, 0, "one row down"},
                {true, platform::SB_LINELEFT, 0, "one column left"},
                {false, platform::SB_LINEUP, 0, "one row up"},
                {true, platform::SB_THUMBPOSITION, 2, "a jump left"},
                {false, platform::SB_THUMBTRACK, 4, "a dragged thumb"},
                {true, platform::SB_PAGERIGHT, 0, "a page right"},
            };
            for (const ScrollMove& m : moves)
            {
                Scroll(*view, m);
                // Cloned before the buffer is spoiled, this is the picture as the scroll left it
                // in the window.
                const Bitmap shown = view->frontSurface().clone();
                // A fresh picture at the same place: nothing of the old one
                // may survive, so the back buffer is spoiled first.
                view->BackBuffer().fillSolidRect({0, 0, 420, 310}, RGB(1, 2, 3));
                view->RedrawAll();
                int differences = 0, undrawn = 0;
                for (int y = 0; y < 310; ++y)
                    for (int x = 0; x < 420; ++x)
                    {
                        // A copy of an outline left behind by the scroll counts here. The second
                        // count finds places that the full redraw did not paint at all.
                        differences += shown.pixel(x, y) != Back(x, y);
                        undrawn += Back(x, y) == RGB(1, 2, 3);
                    }
                EXPECT_EQ(differences, 0) << c.name << ", mode " << mode << ", " << m.name;
                EXPECT_EQ(undrawn, 0) << c.name << ", mode " << mode << ", " << m.name << ": a full redraw";
            }
        }
    }
}

TEST_F(MapDrawTest, PassesDrawLaterPiecesOverEarlierPiecesOfEveryHex)
{
    FixtureMap map = Flat(8, 8);
    map.Set(2, 2, 'f');
    map.Feature(FeatureTrail, 3, 3, 9);
    map.Set(3, 3, 'f');
    map.Set(5, 3, 'a');
    map.Feature(FeatureSecondary, 5, 3, 1 | 8);
    map.Feature(FeatureHedge, 5, 5, 1 | 8); // odd column: Dn drawn at cy + 10
    map.Set(5, 5, 'e');
    Make(map, 500, 500);
    view->SetHexOutlines(false);
    // Outlines are off and the hot spot is moved to the far corner, so the sampled pixels hold
    // nothing but terrain pieces.
    view->SetHotSpot(7, 7);
    view->RedrawAll();
    const int v22 = PlainVariant(2, 2, 6);
    const int cx = CentreX(0, 2), cy = CentreY(0, 2, 2);
    EXPECT_EQ(AtMap(cx, cy), ProbeColour("2DTerrain", v22, 3 + PlainVariant(2, 2, 2)));
    // The woods of (2,2) reach 30 pixels down, over the ground of (2,3)
    // drawn before them in the first pass.
    EXPECT_EQ(AtMap(cx, cy + 30), ProbeColour("2DTerrain", v22, 3 + PlainVariant(2, 2, 2)));
    // The 62-high woods piece covers cy - 31 to cy + 30, so at cy + 32 the ground of the hex below
    // is visible again.
    EXPECT_EQ(AtMap(cx, cy + 32), ProbeColour("2DNormal", PlainVariant(2, 3, 6), 0));
    // The clearing over the trail over the ground.
    const int clearing = PlainClearing(3, 3, 9);
    // The clearing's number counts cells along rows of six, so the remainder is the column and the
    // quotient the row of the sheet.
    EXPECT_EQ(AtMap(CentreX(0, 3), CentreY(0, 3, 3)), ProbeColour("2DTrees", clearing % 6, clearing / 6));
    // The bridge over the water.
    EXPECT_EQ(AtMap(CentreX(0, 5), CentreY(0, 5, 3)), ProbeColour("2DTerrain", 3, 15));
    // The orchard (pass 4) over the hedge (pass 3) at the centre; the
    // hedge's lower rows beyond it.
    EXPECT_EQ(AtMap(CentreX(0, 5), CentreY(0, 5, 5)), ProbeColour("2DTerrain", PlainVariant(5, 5, 6), 21));
    // At 40 pixels down the orchard piece, which ends at 30, no longer covers the hedge piece,
    // which is drawn 10 pixels lower.
    EXPECT_EQ(AtMap(CentreX(0, 5), CentreY(0, 5, 5) + 40), ProbeColour("2DSides", 0, 1));
}

TEST_F(MapDrawTest, TheZoomOutModesDrawTheHalfSizeCellsAtTheHalvedCorners)
{
    FixtureMap map = Flat(8, 8);
    map.Set(3, 3, 'i'); // Hard: 3D overlay row 19, 2D overlay row 20
    map.Set(4, 4, 'b');
    Make(map);
    view->SetHexOutlines(false);
    view->SetHotSpot(7, 7);
    view->SetViewMode(3, 3, 3);
    const int v = PlainVariant(3, 3, 6);
    const int cx = view->HexPixelX(3, 3), cy = view->HexPixelY(3, 3) - 10;
    // The 125-high cells start at floor(125 r / 2) in the half-size sheet.
    EXPECT_EQ(AtMap(cx, cy - 31), ProbeColour("3DTerrain", v, 19));
    // For row 19 the start is floor(2375 / 2) = 1187. The topmost and lowest pixels of the piece
    // must both have row 19's colour, so a wrong start would let a neighbouring row show at one
    // edge.
    EXPECT_EQ(AtMap(cx, cy + 30), ProbeColour("3DTerrain", v, 19));
    EXPECT_EQ(AtMap(cx - 50, cy), ProbeColour("3DTerrain", v, 19));
    // A half-size 3D cell is 100 wide and begins 50 pixels left of the centre, so x - 51 is
    // already outside it.
    EXPECT_NE(AtMap(cx - 51, cy), ProbeColour("3DTerrain", v, 19));
    view->SetViewMode(1, 4, 4);
    const int x1 = view->HexPixelX(4, 4), y1 = view->HexPixelY(4, 4);
    EXPECT_EQ(AtMap(x1, y1), ProbeColour("2DTerrain", PlainVariant(4, 4, 6), 8));
    // The half-size 2D cell is 38 by 31, which puts its top-left pixel 19 left of and 15 above the
    // centre.
    EXPECT_EQ(AtMap(x1 - 19, y1 - 15), ProbeColour("2DTerrain", PlainVariant(4, 4, 6), 8));
    EXPECT_NE(AtMap(x1 - 20, y1 - 15), ProbeColour("2DTerrain", PlainVariant(4, 4, 6), 8));
}

TEST_F(MapDrawTest, In3DNearerHexesCoverFartherOnes)
{
    FixtureMap map = Flat(8, 8);
    // Both hexes are in row 2, but the odd column stands higher in the picture and so counts as
    // farther away. Drawing it first is what lets its neighbour cover it.
    map.Set(3, 2, 'p'); // odd column, drawn first
    map.Set(4, 2, 'b'); // even column of the same row, 43 px lower
    Make(map);
    view->SetHexOutlines(false);
    view->SetHotSpot(7, 7);
    view->SetViewMode(2, 3, 2);
    // Where the town of (3,2) and the ground of (4,2) overlap, the nearer
    // even hex's pieces lie on top.
    const int x = view->HexPixelX(3, 2) + 90, y = view->HexPixelY(3, 2) + 40;
    EXPECT_EQ(AtMap(x, y), ProbeColour("3DTerrain", PlainVariant(4, 2, 6), 0));
}

TEST_F(MapDrawTest, LabelFontsFollowTheSizeAndAreHeldToTheFiveFonts)
{
    Make(Flat(6, 6));
    struct Row
    {
        int mode, size, font;
    };
    // The full-size modes use the size plus 1 and the zoomed-out modes the size itself, held to 0
    // to 4: size 2 gives font 3 in mode 2 but font 2 in mode 3. INT_MAX plus 1 would overflow, so
    // the limit has to apply before that sum.
    const Row rows[] = {{0, -1, 0}, {0, 0, 1}, {0, 3, 4}, {0, 9, 4},        {2, 2, 3},       {1, -1, 0},
                        {1, 0, 0},  {1, 4, 4}, {3, 9, 4}, {0, INT_MAX, 4}, {1, INT_MIN, 0}, {3, 2, 2}};
    for (const Row& r : rows)
    {
        ASSERT_TRUE(view->StoreViewMode(r.mode));
        EXPECT_EQ(view->LabelFontIndex(r.size), r.font) << "mode " << r.mode << " size " << r.size;
    }
}

namespace
{

// The extent of a text in one of the view's label fonts, measured here.
platform::Size Extent(const std::string& text, int height, int weight)
{
    // The bitmap only provides a context to measure in; the extent does not depend on its 10 by 10
    // size.
    Bitmap b(10, 10);
    DeviceContext dc = DeviceContext::forBitmap(b);
    dc.selectFont(platform::Font("Arial", height, weight));
    return dc.getTextExtent(text);
}

// Whether a pixel of the colour lies inside the rectangle.
bool Holds(const Bitmap& b, const Rect& r, ColorRef colour)
{
    // Right and bottom are exclusive. One exact match is enough, so text passes if a single pixel
    // has its full colour.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (b.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(MapDrawTest, LabelsAreBoxedAtTheirPointWithTheMarkOnTheAlignedSide)
{
    FixtureMap map = Flat(10, 8);
    // After the point come size, colour and alignment. Size 1 gives the bold 36 font, and colour
    // 77 falls back to black. Alignment 2 and the unknown -9 put the mark before the text, 0 puts
    // it after, and 1 draws none.
    map.labels = {"3.5 2.5 0 1 1 Ab", "6.5 4.5 1 0 2 Cd", "2.5 5.5 0 2 0 Ef", "7.5 1.5 0 77 -9 Gh"};
    Make(map);
    view->SetShowLocations(true);
    Bitmap picture(600, 500);
    DeviceContext dc = DeviceContext::forBitmap(picture);
    struct Row
    {
        double fx, fy;
        int height, weight;
        std::string text;
        int align; // 0 left, 1 centred, 2 right
        ColorRef colour;
    };
    const Row rows[] = {
        {3.5, 2.5, 24, platform::FW_NORMAL, "Ab", 1, RGB(0, 0, 255)},
        {6.5, 4.5, 36, platform::FW_BOLD, "+ Cd", 0, RGB(0, 102, 0)},
        {2.5, 5.5, 24, platform::FW_NORMAL, "Ef +", 2, kBlack},
        {7.5, 1.5, 24, platform::FW_NORMAL, "+ Gh", 0, kBlack},
    };
    for (bool alt : {false, true})
    {
        view->SetAltLabelStyle(alt);
        picture.fill(RGB(200, 200, 200));
        view->DrawLabels(dc);
        for (const Row& r : rows)
        {
            // The anchor by the fractional-point formulas of mode 0.
            const int ax = static_cast<int>(52 * r.fx) + 26;
            const int ay = (static_cast<int>(r.fx) % 2 ? 0 : 30) + static_cast<int>(60 * r.fy) + 30;
            const platform::Size e = Extent(r.text, r.height, r.weight);
            // The box starts 5 pixels before the text and is 10 wider than it. For "Ab" the anchor
            // is x 182 + 26 = 208, and half the text width is then taken off because the label is
            // centred.
            int left = ax - 5;
            if (r.align == 1)
                left -= e.cx / 2;
            if (r.align == 2)
                left -= e.cx;
            // The box runs from one text height above the anchor to half a text height below it.
            const Rect box{left, ay - e.cy, left + e.cx + 10, ay - e.cy + e.cy + e.cy / 2};
            const int midY = (box.top + box.bottom) / 2;
            if (!alt)
            {
                EXPECT_EQ(picture.pixel(box.left, midY), kBlack) << r.text;
                EXPECT_EQ(picture.pixel(box.right - 1, midY), kBlack) << r.text;
                EXPECT_EQ(picture.pixel(box.left - 1, midY), RGB(200, 200, 200)) << r.text;
                EXPECT_EQ(picture.pixel(box.right, midY), RGB(200, 200, 200)) << r.text;
                EXPECT_EQ(picture.pixel((box.left + box.right) / 2, box.top), kBlack) << r.text;
                EXPECT_EQ(picture.pixel((box.left + box.right) / 2, box.bottom - 1), kBlack) << r.text;
                // This corner just inside the frame is clear of the text and shows the white
                // filling.
                EXPECT_EQ(picture.pixel(box.left + 1, box.bottom - 2), kWhite) << r.text;
            }
            else
            {
                EXPECT_EQ(picture.pixel(box.left, midY), RGB(200, 200, 200)) << "no box: " << r.text;
                EXPECT_TRUE(Holds(picture, box, kWhite)) << "the white outline: " << r.text;
            }
            // The rectangle is drawn in by one pixel on each side, so the black frame cannot be
            // mistaken for black text.
            EXPECT_TRUE(Holds(picture, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, r.colour))
                << "the text inside its box: " << r.text;
        }
    }
}

TEST_F(MapDrawTest, LabelsAreDrawnFromOneClientSizeAroundTheView)
{
    FixtureMap map = Flat(40, 10);
    // With the view at column 10 (origin 520) and 208 pixels wide, the
    // acceptance window starts at x 312: the anchor of fx 5.5.
    map.labels = {"5.5 2.5 0 1 0 In", "5.49 2.5 0 1 0 Out"};
    // The window starts at 520 - 208 = 312. The first anchor is 286 + 26 = 312 and just inside;
    // the second is 285 + 26 = 311, after 285.48 is cut to 285, and just outside.
    Make(map, 208, 300);
    view->SetShowLocations(true);
    view->SetHorizontalPosition(10);
    ASSERT_EQ(view->ScrollOriginX(), 520);
    Bitmap picture(300, 400);
    DeviceContext dc = DeviceContext::forBitmap(picture);
    picture.fill(RGB(200, 200, 200));
    // Map pixels 200.. shown from x 0.
    dc.setViewportOrg(-200, 0);
    // The limits follow the view's scroll position and client width, not the bitmap drawn on, so
    // the shift of 200 affects only where the label lands.
    view->DrawLabels(dc);
    const int y = 150 + 30;
    EXPECT_TRUE(Holds(picture, {312 - 200 - 20, y - 30, 312 - 200 + 20, y + 10}, kBlack)) << "the label at the edge";
    // The second label's anchor is 311: only the first box was drawn, and it
    // is centred on 312.
    int leftmost = 1000;
    for (int x = 0; x < 300; ++x)
        for (int yy = y - 40; yy < y + 20; ++yy)
            if (picture.pixel(x, yy) == kBlack)
                leftmost = std::min(leftmost, x);
    const platform::Size e = Extent("In", 24, platform::FW_NORMAL);
    // "Out" is the longer text and its anchor lies one pixel further left, so its box would have
    // begun before this one.
    EXPECT_EQ(leftmost, 312 - 200 - 5 - e.cx / 2);
}

TEST_F(MapDrawTest, TheCompassStandsOnItsHexWithTheLettersOfTheMapsOrientation)
{
    FixtureMap map = Flat(10, 8);
    Make(map);
    view->SetHexOutlines(false);
    view->SetHotSpot(9, 7);
    view->SetShowLocations(true);
    ASSERT_EQ(view->CompassHex(), HexPos(1, 1));
    const int cx = CentreX(0, 1), cy = CentreY(0, 1, 1);
    EXPECT_EQ(AtMap(cx, cy), ProbeColour("2DSymbols", 3, 3));
    // The box above the Up neighbour (1, 0) holds the first letter.
    auto boxWidth = [this](int nx, int ny, int letterHeight) {
        // Starts in the hex's middle column and walks outwards while the pixels stay black. The
        // width of that run tells which letters are in the box, which is expected to be 4 pixels
        // wider than its text.
        const int x = CentreX(0, nx), y = CentreY(0, nx, ny) - letterHeight / 2;
        int left = x, right = x;
        while (AtMap(left - 1, y) == kBlack)
            --left;
        while (AtMap(right + 1, y) == kBlack)
            ++right;
        return right - left + 1;
    };
    const platform::Size n = Extent("N", 24, platform::FW_NORMAL), ne = Extent("NE", 24, platform::FW_NORMAL);
    // If both texts had the same width, the box widths could not tell N from NE.
    ASSERT_NE(n.cx, ne.cx);
    EXPECT_EQ(boxWidth(1, 0, n.cy), n.cx + 4);
    EXPECT_EQ(boxWidth(2, 0, ne.cy), ne.cx + 4) << "UpR: NE";
    engine.SetOrientation(1);
    view->RedrawAll();
    EXPECT_EQ(boxWidth(1, 0, ne.cy), ne.cx + 4) << "orientation 1: Up is NE";
    // The orientation wraps round the six directions of a hex, so 7 acts as 1.
    engine.SetOrientation(7); // counts as 1
    view->RedrawAll();
    EXPECT_EQ(boxWidth(1, 0, ne.cy), ne.cx + 4);

    // Not in the 3D modes.
    view->SetViewMode(2, 1, 1);
    EXPECT_NE(AtMap(view->HexPixelX(1, 1), view->HexPixelY(1, 1)), ProbeColour("2DSymbols", 3, 3));
    // Showing the locations puts the compass near the view's corner.
    view->SetViewMode(0, 0, 0);
    // The rows fit one rule: the compass column is the first visible column plus 1. Its row is the
    // first visible row plus 1 in an odd column and that row itself in an even one, but at least
    // 1. So (3, 2) gives (4, 2), and (3, 0) gives (4, 1).
    const struct
    {
        int h, v;
        HexPos compass;
    } rows[] = {{4, 0, HexPos(5, 1)}, {3, 0, HexPos(4, 1)}, {3, 2, HexPos(4, 2)}, {0, 1, HexPos(1, 2)}};
    FixtureMap wide = Flat(40, 30);
    ReadFixture(engine, wide);
    view->ResetForScenario();
    for (const auto& r : rows)
    {
        view->SetHorizontalPosition(r.h);
        view->SetVerticalPosition(r.v);
        // Locations are on already; calling this again after scrolling is what places the compass
        // anew.
        view->SetShowLocations(true);
        EXPECT_EQ(view->CompassHex(), r.compass) << r.h << ',' << r.v;
    }
}

TEST_F(MapDrawTest, OutlinesAndContoursFollowTheLevels)
{
    FixtureMap map = Flat(8, 8);
    map.Level(3, 3, 1);
    ArtFolder art("outline-art");
    // With an empty art folder no tile can cover a line or happen to have its colour.
    Make(map, 400, 300, art.Root());
    view->SetHotSpot(7, 7);
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, kWhite);
    view->SetMapContours(true);
    // Hex (5,2) on flat ground: its top side in grey.
    EXPECT_TRUE(Near(CentreX(0, 5), CentreY(0, 5, 2) - 30, kGrey));
    // Hex (3,3) one level up: its top side and the top side of the hex
    // below it are contours.
    EXPECT_TRUE(Near(CentreX(0, 3), CentreY(0, 3, 3) - 30, kBrown));
    // The top side of (3, 4) is also the bottom side of (3, 3), so the raised hex has a contour
    // below as well as above.
    EXPECT_TRUE(Near(CentreX(0, 3), CentreY(0, 3, 4) - 30, kBrown));
    EXPECT_FALSE(Near(CentreX(0, 5), CentreY(0, 5, 2) - 30, kBrown));
    view->SetHexOutlines(false);
    view->SetMapContours(false);
    view->BackBuffer().fillSolidRect({0, 0, 400, 300}, kWhite);
    view->RedrawAll();
    EXPECT_FALSE(Near(CentreX(0, 5), CentreY(0, 5, 2) - 30, kGrey));
    // The bottom row draws its bottom side.
    view->SetHexOutlines(true);
    FixtureMap small = Flat(4, 3);
    ReadFixture(engine, small);
    view->ResetForScenario();
    // A bottom side is otherwise the top side of the hex below. Row 2 is the last of this map and
    // has no such neighbour.
    EXPECT_TRUE(Near(CentreX(0, 1), CentreY(0, 1, 2) + 30, kGrey));
}

TEST_F(MapDrawTest, ABackBufferGrowsWithAClientLargerThanTheScreen)
{
    // This replaces the fixture's screen and must come before Make, because the buffer takes the
    // screen's size when the window is created.
    platform::setScreenRectForTesting(Rect{0, 0, 800, 600});
    Make(Flat(40, 30), 400, 300);
    EXPECT_EQ(view->BackBitmap().width(), 800);
    SetClient(1000, 700);
    EXPECT_GE(view->BackBitmap().width(), 1000);
    EXPECT_GE(view->BackBitmap().height(), 700);
    // The point lies beyond the former 800 by 600 buffer. The hex under it is looked up so that
    // the sample can be taken at a hex centre, where the expected ground colour is known.
    const HexPos hex = view->HexAtPixel(950 + view->ScrollOriginX(), 650 + view->ScrollOriginY());
    const int x = view->HexPixelX(hex.x, hex.y), y = view->HexPixelY(hex.x, hex.y);
    EXPECT_EQ(AtMap(x, y), ProbeColour("2DNormal", PlainVariant(hex.x, hex.y, 6), 0));
    EXPECT_EQ(Back(950, 650), Front(950, 650));
}

TEST_F(MapDrawTest, ResettingForAScenarioReloadsTheArtOfANewArtSet)
{
    ArtFolder art("reset-art");
    art.Solid("Map/Desert/3DTerrain100.bmp", 1200, 2750, RGB(11, 12, 13));
    art.Solid("Map/3DTerrain100.bmp", 1200, 2750, RGB(21, 22, 23));
    art.Solid("Map/Desert/2DNormal100.bmp", 456, 868, RGB(31, 32, 33));
    Make(Flat(8, 8), 400, 300, art.Root());
    view->SetViewMode(2, 0, 0);
    view->SelectHex(3, 3);
    view->SetTarget(4, 4);
    // The first map has no art set, so the sheet comes from "Map" even though a "Desert" one
    // exists.
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet3DTerrain).full->pixel(3, 3), RGB(21, 22, 23));
    FixtureMap desert = Flat(8, 8);
    desert.artSet = 2;
    ReadFixture(engine, desert);
    const int changes = view->terrainChanges;
    view->ResetForScenario();
    EXPECT_EQ(view->terrainChanges, changes + 1);
    EXPECT_EQ(view->HotSpot(), HexPos(0, 0));
    EXPECT_EQ(view->Target(), HexPos(0, 0));
    EXPECT_TRUE(view->Is3DSetLoaded()) << "in a 3D mode the set is loaded again at once";
    // The view stayed in mode 2 during the reset, so the new set's 3D sheet must be there without
    // another mode change.
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet3DTerrain).full->pixel(3, 3), RGB(11, 12, 13));
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet2DBase).full->pixel(3, 3), RGB(31, 32, 33));
    view->SetViewMode(0, 0, 0);
    FixtureMap plain = Flat(8, 8);
    ReadFixture(engine, plain);
    view->ResetForScenario();
    EXPECT_FALSE(view->Is3DSetLoaded()) << "in 2D the 3D set waits for the next 3D mode";
    view->SetViewMode(3, 0, 0);
    // The reset in 2D dropped the Desert sheets, and the later switch to mode 3 loads the plain
    // ones. An old sheet kept by mistake would still show RGB(11, 12, 13).
    EXPECT_EQ(view->SheetFiles(MapDraw::Sheet3DTerrain).full->pixel(3, 3), RGB(21, 22, 23));
}

TEST_F(MapDrawTest, ARedrawBeforeTheWindowExistsDoesNothing)
{
    FixtureMap map = Flat(6, 6);
    ReadFixture(engine, map);
    // A view of the test's own is used because Make would create the window at once. The calls
    // below have only state to change.
    RecordingView early(engine);
    early.RedrawRect({0, 0, 100, 100});
    early.RedrawAll();
    early.SelectHex(2, 2);
    early.SetViewMode(2, 1, 1);
    early.SetGroundCondition(GroundSnow, true);
    early.SetBlinkHotSpot(false);
    EXPECT_TRUE(early.composed.empty());
    EXPECT_FALSE(early.Is3DSetLoaded()) << "the 3D set waits for the window";
    EXPECT_EQ(early.ViewMode(), 2);
    // Made now, it loads the sheets of its mode and ground and keeps the
    // hot spot steady as it was told.
    folder = std::make_unique<GameFolderScope>(ProbeArtFolder());
    ASSERT_TRUE(early.Create(nullptr, {0, 0, 440, 340}));
    EXPECT_TRUE(early.Is3DSetLoaded());
    // Pixel (40, 40) lies in the first cell, 76 by 62, so it has the colour of column 0 and row 0.
    // Snow was chosen before there was a window.
    EXPECT_EQ(early.SheetFiles(MapDraw::Sheet2DBase).full->pixel(40, 40), ProbeColour("2DSnow", 0, 0));
    EXPECT_FALSE(early.isTimerRunning(MapDraw::kBlinkTimer));
    // Three half seconds are an odd number of blinks, so an outline that still blinked would be
    // hidden now.
    clock.advance(1500);
    EXPECT_TRUE(early.HotSpotShown());
}
