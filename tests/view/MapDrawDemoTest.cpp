// The demo battle's map drawn whole in the four view modes from the art the
// generator draws into the build's game folder. Each probe is a hex centre
// whose covering pieces are listed here from the map file by hand; the
// expected colour is the topmost opaque pixel of those pieces, read from the
// sheet files by this test's own BMP reader.
//
// With TORVALE_VIEW_IMAGES set to a folder, the four pictures are written
// there as BMP files for review.

#include "MapDrawFixture.h"

#include "Column.h"
#include "Draw.h"
#include "GameNames.h"
#include "Item.h"
#include "UnitItem.h"

#include "window/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace mapdraw_test;
using platform::Bitmap;
using platform::ColorRef;
using platform::DeviceContext;

namespace
{

const std::filesystem::path kGame = std::filesystem::path(TORVALE_BINARY_DIR) / "game";

// One piece that may cover a probe: the sheet file (without size), its
// full-size cell and where it is centred relative to the hex centre.
struct Layer
{
    std::string file;
    int sx, sy, w, h;
    int dx, dy;      // full-size offsets, halved (towards zero) in the zoom-out modes
    int fixedDy = 0; // pixels, the same in every mode (the ground tile's one pixel)
    int lift = 0;    // times the 3D piece lift: 19, or 10 in the 3D zoom-out mode
};

struct Probe
{
    const char* what;
    int x, y, level;
    std::vector<Layer> layers2D; // topmost first
    std::vector<Layer> layers3D;
};

// Cells of the 2D grid (76 x 62) and of the 3D sheets.
Layer Cell2D(const std::string& file, int column, int row, int dy = 0)
{
    return {file, column * 76, row * 62, 76, 62, 0, dy};
}
// The ground tile, one pixel below the centre.
Layer Ground2D(const std::string& file, int column, int row)
{
    return {file, column * 76, row * 62, 76, 62, 0, 0, 1};
}
// A 3D piece lifted (lift -1) or lowered (+1) by the piece lift.
Layer Cell3D(const std::string& file, int column, int row, int w, int h, int lift)
{
    return {file, column * w, row * h, w, h, 0, 0, 0, lift};
}

std::vector<Probe> Probes()
{
    auto v6 = [](int x, int y) { return PlainVariant(x, y, 6); };
    std::vector<Probe> probes;
    // (0,0): clear ground at level 0 with nothing on it.
    probes.push_back({"clear (0,0)", 0, 0, 0, {Ground2D("2DNormal", v6(0, 0), 0)},
                      {Cell3D("3DNormal", v6(0, 0), 0, 200, 124, 1)}});
    // (17,2): the river; land on its UpL (16,1) and DnL (16,2) sides. In 3D
    // the shore piece E13 (the lower left side) reaches the centre.
    probes.push_back({"river (17,2)", 17, 2, 0,
                      {Cell2D("2DSides", 2, 4, -10), Cell2D("2DSides", 4, 4, 10), Cell2D("2DTerrain", v6(17, 2), 2)},
                      {{"3DEdges", 327, 87, 100, 44, -47, 22}, Cell3D("3DWater", v6(17, 2), 0, 200, 124, 1)}});
    // (28,1): trees with nothing across.
    probes.push_back({"trees (28,1)", 28, 1, 0,
                      {Cell2D("2DTerrain", v6(28, 1), 3 + PlainVariant(28, 1, 2)), Ground2D("2DNormal", v6(28, 1), 0)},
                      {Cell3D("3DTrees", v6(28, 1), 0, 200, 125, -1), Cell3D("3DNormal", v6(28, 1), 0, 200, 124, 1)}});
    // (7,15): a village.
    probes.push_back({"village (7,15)", 7, 15, 0,
                      {Cell2D("2DTerrain", v6(7, 15), 6), Ground2D("2DNormal", v6(7, 15), 0)},
                      {Cell3D("3DTerrain", v6(7, 15), 5, 200, 125, -1), Cell3D("3DNormal", v6(7, 15), 0, 200, 124, 1)}});
    // (33,18): a town.
    probes.push_back({"town (33,18)", 33, 18, 0,
                      {Cell2D("2DTerrain", v6(33, 18), 7), Ground2D("2DNormal", v6(33, 18), 0)},
                      {Cell3D("3DTerrain", v6(33, 18), 4, 200, 125, -1), Cell3D("3DNormal", v6(33, 18), 0, 200, 124, 1)}});
    // (33,17): the city, with the secondary road through UpR and DnL, the
    // primary road through DnR and a wall on Up, UpR and UpL (an odd
    // column draws only the UpL side of a wall in 2D). T2D: 4 -> 26, 22 ->
    // 51; T3D: 4 -> 17, 22 -> 25.
    probes.push_back({"city (33,17)", 33, 17, 0,
                      {Cell2D("2DTerrain", v6(33, 17), 5), Cell2D("2DSides", 2, 2, -10), Cell2D("2DPrimary", 2, 4),
                       Cell2D("2DSecondary", 3, 8), Ground2D("2DNormal", v6(33, 17), 0)},
                      {Cell3D("3DTerrain", v6(33, 17), 3, 200, 125, -1),
                       {"3DSides", 0, 3 * 64, 108, 64, -75, -32},
                       {"3DSides", 2 * 108, 3 * 64, 108, 64, 75, -32},
                       {"3DSides", 108, 3 * 64, 108, 64, 0, -43},
                       Cell3D("3DPrimary", 5, 2, 164, 86, 0),
                       Cell3D("3DSecondary", 1, 4, 164, 86, 0),
                       Cell3D("3DNormal", v6(33, 17), 0, 200, 124, 1)}});
    // (13,5): a field.
    probes.push_back({"field (13,5)", 13, 5, 0,
                      {Cell2D("2DTerrain", v6(13, 5), 8), Ground2D("2DNormal", v6(13, 5), 0)},
                      {Cell3D("3DTerrain", v6(13, 5), 0, 200, 125, -1), Cell3D("3DNormal", v6(13, 5), 0, 200, 124, 1)}});
    // (18,14): the bridge of the secondary road (UpL and UpR sides) over the
    // river; land on the UpL, UpR, DnL and DnR sides. The 2D bridge group is
    // 1 (UpR), the secondary road's columns 3-5; the 3D bridge by UpR.
    probes.push_back({"bridge (18,14)", 18, 14, 0,
                      {Cell2D("2DTerrain", 4, 15), Cell2D("2DSides", 2, 4, -10), Cell2D("2DSides", 4, 4, 10),
                       Cell2D("2DSides", 3, 4, 10), Cell2D("2DSides", 5, 4, -10), Cell2D("2DTerrain", v6(18, 14), 2)},
                      {Cell3D("3DBridges", 1, 0, 200, 124, -1),
                       {"3DEdges", 336, 0, 100, 88, 74, 0},
                       {"3DEdges", 34, 87, 100, 44, 46, 22},
                       {"3DEdges", 327, 87, 100, 44, -47, 22},
                       {"3DEdges", 41, 0, 100, 88, -58, 0},
                       {"3DEdges", 345, 131, 90, 44, -32, -22},
                       {"3DEdges", 26, 131, 90, 44, 34, -22},
                       Cell3D("3DWater", v6(18, 14), 0, 200, 124, 1)}});
    // (36,5): the primary road through Up and Dn on ground of level 1
    // (T2D index 39, T3D index 2).
    probes.push_back({"road (36,5)", 36, 5, 1,
                      {Cell2D("2DPrimary", 3, 6), Ground2D("2DNormal", v6(36, 5), 1)},
                      {Cell3D("3DPrimary", 2, 0, 164, 86, 0), Cell3D("3DNormal", v6(36, 5), 1, 200, 124, 1)}});
    // (31,6): the hill top, level 3.
    probes.push_back({"hill (31,6)", 31, 6, 3, {Ground2D("2DNormal", v6(31, 6), 3)},
                      {Cell3D("3DNormal", v6(31, 6), 3, 200, 124, 1)}});
    return probes;
}

class SheetCache
{
public:
    const SheetFile& Get(const std::string& name)
    {
        auto it = m_files.find(name);
        if (it == m_files.end())
            it = m_files.emplace(name, std::make_unique<SheetFile>(kGame / "Map" / name)).first;
        return *it->second;
    }

private:
    std::map<std::string, std::unique_ptr<SheetFile>> m_files;
};

// The topmost opaque pixel of the layers at the hex centre, worked out from
// the drawing rule: a w x h piece centred on (cx, cy) covers (cx - w/2, cy -
// h/2) to (cx + w - w/2, cy + h - h/2); the zoom-out modes halve every value
// and read the "50" files.
bool Expected(SheetCache& sheets, int mode, int cx, int cy, const std::vector<Layer>& layers, ColorRef& colour,
              std::string& from)
{
    const bool half = mode == 1 || mode == 3;
    for (const Layer& l : layers)
    {
        const int d = half ? 2 : 1;
        const int w = l.w / d, h = l.h / d, sx = l.sx / d, sy = l.sy / d;
        const int lift = mode == 3 ? 10 : 19;
        const int pcx = cx + l.dx / d, pcy = cy + l.dy / d + l.fixedDy + l.lift * lift;
        const int left = pcx - w / 2, top = pcy - h / 2;
        if (cx < left || cx >= left + w || cy < top || cy >= top + h)
            continue;
        const SheetFile& sheet = sheets.Get(l.file + (half ? "50.bmp" : "100.bmp"));
        if (!sheet.Ok())
            return false;
        const ColorRef c = sheet.Pixel(sx + cx - left, sy + cy - top);
        if (c != sheet.Key())
        {
            colour = c;
            from = l.file;
            return true;
        }
    }
    return false;
}

void WriteBmp24(const std::filesystem::path& path, const Bitmap& b)
{
    const int w = b.width(), h = b.height(), stride = (3 * w + 3) & ~3;
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    out.put('B');
    out.put('M');
    put(54 + static_cast<std::uint32_t>(stride * h), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(w), 4);
    put(static_cast<std::uint32_t>(h), 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    std::vector<char> row(static_cast<std::size_t>(stride), 0);
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            const ColorRef c = b.pixel(x, y);
            row[static_cast<std::size_t>(3 * x)] = static_cast<char>(platform::GetBValue(c));
            row[static_cast<std::size_t>(3 * x + 1)] = static_cast<char>(platform::GetGValue(c));
            row[static_cast<std::size_t>(3 * x + 2)] = static_cast<char>(platform::GetRValue(c));
        }
        out.write(row.data(), stride);
    }
}

class MapDrawDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        // The normal build draws the art into its game folder; a build
        // without the generators (the sanitizer build) has none to show.
        if (!std::filesystem::exists(kGame / "Map" / "2DNormal100.bmp"))
            GTEST_SKIP() << "no generated art in " << kGame << " (the torvale_art target draws it)";
        std::ifstream in(std::string(TORVALE_SOURCE_DIR) + "/data/demo/demo.map");
        std::string error;
        ASSERT_TRUE(static_cast<Map&>(engine).Read(in, &error)) << error;
        ASSERT_EQ(engine.Width(), 40);
        ASSERT_EQ(engine.Height(), 30);
        view = std::make_unique<TestView>(engine);
        ASSERT_TRUE(view->Create(nullptr, {0, 0, 840, 640}));
        platform::processEvents();
    }
    void TearDown() override { view.reset(); }

    // The whole map picture of the mode.
    Bitmap DrawWholeMap(int mode)
    {
        view->SetViewMode(mode, 0, 0);
        Bitmap picture(view->MapPixelWidth(), view->MapPixelHeight());
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawMapRect(dc, {0, 0, picture.width(), picture.height()});
        return picture;
    }

    GameFolderScope folder{kGame};
    Units engine;
    std::unique_ptr<TestView> view;
};

} // namespace

TEST_F(MapDrawDemoTest, TheDemoMapShowsTheArtsPiecesAtTheProbesInEveryMode)
{
    SheetCache sheets;
    const char* images = std::getenv("TORVALE_VIEW_IMAGES");
    for (int mode = 0; mode < 4; ++mode)
    {
        const Bitmap picture = DrawWholeMap(mode);
        ASSERT_EQ(picture.width(), kModes[mode].cs * 41);
        ASSERT_EQ(picture.height(), kModes[mode].rs * 31 + kModes[mode].tm);
        if (images)
            WriteBmp24(std::filesystem::path(images) / ("demo-mode" + std::to_string(mode) + ".bmp"), picture);
        int checked = 0;
        for (const Probe& p : Probes())
        {
            const int cx = CentreX(mode, p.x), cy = CentreY(mode, p.x, p.y, p.level);
            ColorRef expected = 0;
            std::string from;
            const bool threeD = mode >= 2;
            ASSERT_TRUE(Expected(sheets, mode, cx, cy, threeD ? p.layers3D : p.layers2D, expected, from))
                << p.what << " in mode " << mode << ": no listed piece is opaque at the centre";
            EXPECT_EQ(picture.pixel(cx, cy), expected) << p.what << " in mode " << mode << ", from " << from;
            ++checked;
        }
        EXPECT_EQ(checked, static_cast<int>(Probes().size()));
    }
}

TEST_F(MapDrawDemoTest, TheMapIsDrawnTheSameOnEveryRedraw)
{
    for (int mode : {0, 2})
    {
        const Bitmap first = DrawWholeMap(mode);
        const Bitmap second = DrawWholeMap(mode);
        int differences = 0;
        for (int y = 0; y < first.height(); y += 3)
            for (int x = 0; x < first.width(); x += 3)
                differences += first.pixel(x, y) != second.pixel(x, y);
        EXPECT_EQ(differences, 0) << mode;
    }
}

namespace
{

// The demo battle read from its scenario, in the top-layer view, with the
// generated art.
class DemoBattleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ensureApplication();
        if (!std::filesystem::exists(kGame / "Map" / "3DVehicles100.bmp"))
            GTEST_SKIP() << "no generated unit art in " << kGame << " (the torvale_art target draws it)";
        {
            GameFolderScope demo(std::filesystem::path(TORVALE_SOURCE_DIR) / "data" / "demo");
            engine = std::make_unique<Column>();
            std::ifstream in(std::string(TORVALE_SOURCE_DIR) + "/data/demo/demo.scn");
            ASSERT_TRUE(engine->ReadScenarioFile(in, true)) << engine->ReadError().c_str();
        }
        folder = std::make_unique<GameFolderScope>(kGame);
        view = std::make_unique<Draw>(*engine);
        ASSERT_TRUE(view->Create(nullptr, {0, 0, 840, 640}));
        platform::processEvents();
        view->SetBlinkHotSpot(false);
    }
    void TearDown() override
    {
        view.reset();
        folder.reset();
    }

    Bitmap DrawWholeMap(int mode)
    {
        view->SetViewMode(mode, 0, 0);
        Bitmap picture(view->MapPixelWidth(), view->MapPixelHeight());
        DeviceContext dc = DeviceContext::forBitmap(picture);
        view->DrawMapRect(dc, {0, 0, picture.width(), picture.height()});
        return picture;
    }

    const SheetFile& Sheet(const std::string& name)
    {
        auto it = sheets.find(name);
        if (it == sheets.end())
            it = sheets.emplace(name, std::make_unique<SheetFile>(kGame / name)).first;
        return *it->second;
    }

    // Counts the opaque pixels of a sheet cell drawn centred on (cx, cy) and
    // how many of them the picture shows.
    void Compare(const Bitmap& picture, const std::string& file, int sx, int sy, int w, int h, int cx, int cy,
                 int& opaque, int& same)
    {
        const SheetFile& sheet = Sheet(file);
        ASSERT_TRUE(sheet.Ok()) << file;
        const int left = cx - w / 2, top = cy - h / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const ColorRef c = sheet.Pixel(sx + x, sy + y);
                if (c == sheet.Key() || left + x < 0 || top + y < 0 || left + x >= picture.width() ||
                    top + y >= picture.height())
                    continue;
                ++opaque;
                same += picture.pixel(left + x, top + y) == c;
            }
    }

    // The share of the counters' own pixels the picture shows: in 2D the
    // background of the top counter of each stack of people, in 3D the
    // figure of every team and leader in its slot.
    double UnitShare(int mode, int& counted)
    {
        const Bitmap picture = DrawWholeMap(mode);
        const bool half = mode == 1 || mode == 3;
        const int d = half ? 2 : 1;
        const std::string size = half ? "50" : "100";
        int opaque = 0, same = 0;
        counted = 0;
        for (int x = 0; x < engine->Width(); ++x)
            for (int y = 0; y < engine->Height(); ++y)
            {
                if (mode < 2)
                {
                    const auto positions = view->StackPositions(x, y);
                    const auto* top = positions.empty() ? nullptr : engine->ShownUnitAt(x, y, 1);
                    const UnitItem* item = top ? top->value.GetItem() : nullptr;
                    if (!item || (item->Kind() != KindTeam && item->Kind() != KindLeader))
                        continue;
                    const std::string word = NationalityNameOrX(item->Nationality()).c_str();
                    Compare(picture, word + "/2DSymbols" + size + ".bmp", 0, 0, 64 / d, 64 / d, positions.back().x,
                            positions.back().y, opaque, same);
                    ++counted;
                    continue;
                }
                const auto slots = view->Slots(x, y);
                const auto points = view->SlotPoints(x, y);
                for (int slot = 0; slot < 6; ++slot)
                {
                    const auto* counter = slots[static_cast<std::size_t>(slot)];
                    const UnitItem* item = counter ? counter->value.GetItem() : nullptr;
                    if (!item || (item->Kind() != KindTeam && item->Kind() != KindLeader))
                        continue;
                    const int sheet = item->Kind() == KindTeam ? view->TeamSheet(counter) : 0;
                    const int column = slot + (counter->value.HasStatus(Counter::OnGround) ? 6 : 0);
                    const int row = view->FigureRow(counter);
                    const std::string word = NationalityNameOrX(ArtNationality(item->Nationality())).c_str();
                    const int cell = 100 / d;
                    const platform::Point p = points[static_cast<std::size_t>(slot)];
                    Compare(picture, word + "/3DInfantry" + size + std::string(1, static_cast<char>('a' + sheet)) + ".bmp",
                            column * cell, row * cell, cell, cell, p.x, p.y - 16 / d, opaque, same);
                    ++counted;
                }
            }
        return opaque ? static_cast<double>(same) / opaque : 0.0;
    }

    // The first counter of the battle with that name.
    const ListNode<Counter>* Named(const std::string& name) const
    {
        for (int x = 0; x < engine->Width(); ++x)
            for (int y = 0; y < engine->Height(); ++y)
                for (const auto* node = engine->StackAt(x, y).First(); node; node = node->next)
                {
                    const UnitItem* item = node->value.GetItem();
                    if (item && name == item->Name().c_str())
                        return node;
                }
        ADD_FAILURE() << "the demo battle has no counter named " << name;
        return nullptr;
    }

    // Which pixels of its cell the 3D view's figure of a counter covers: the
    // sheet and row the view picks for it, the column of a facing (+6 on the
    // ground), at full size or halved.
    std::vector<bool> Figure(const ListNode<Counter>* counter, int column, bool half)
    {
        const UnitItem* item = counter->value.GetItem();
        const int sheet = item->Kind() == KindTeam     ? view->TeamSheet(counter)
                          : item->Kind() == KindWeapon ? view->WeaponSheet(item->GetWeaponType(), item->Picture())
                                                       : 0;
        const int cell = half ? 50 : 100;
        const std::string word = NationalityNameOrX(ArtNationality(item->Nationality())).c_str();
        const SheetFile& file = Sheet(word + "/3DInfantry" + (half ? "50" : "100") +
                                      std::string(1, static_cast<char>('a' + sheet)) + ".bmp");
        std::vector<bool> covered;
        if (!file.Ok())
        {
            ADD_FAILURE() << item->Name().c_str() << ": sheet " << sheet << " does not read";
            return covered;
        }
        const int row = view->FigureRow(counter);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                covered.push_back(file.Pixel(column * cell + x, row * cell + y) != file.Key());
        return covered;
    }

    std::unique_ptr<Column> engine;
    std::unique_ptr<GameFolderScope> folder;
    std::unique_ptr<Draw> view;
    std::map<std::string, std::unique_ptr<SheetFile>> sheets;
};

// The share of the pixels either figure covers that only one of them covers.
double FigureDifference(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int either = 0, one = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        either += a[i] || b[i];
        one += a[i] != b[i];
    }
    return either ? static_cast<double>(one) / either : 0.0;
}

} // namespace

TEST_F(DemoBattleTest, TheDemoBattlesUnitsShowTheirArtInEveryMode)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        int counted = 0;
        const double shown = UnitShare(mode, counted);
        EXPECT_GT(counted, 10) << "the battle has people on the map";
        // Symbols, markers and nearer figures cover some of each.
        EXPECT_GT(shown, mode < 2 ? 0.5 : 0.75);
        view->SetShowUnits(false);
        EXPECT_LT(UnitShare(mode, counted), 0.25) << "without units the probes miss";
        view->SetShowUnits(true);
    }
}

TEST_F(DemoBattleTest, EachKindOfTeamAndLoneWeaponHasAFigureOfItsOwnInEveryFacingAndBoth3DSizes)
{
    // A squad with its light machine gun, the machine-gun, mortar and
    // anti-tank rifle teams; then the weapons on their own, without a crew.
    const std::vector<std::vector<std::string>> groups = {
        {"1st Squad", "MG Team", "Mortar Team", "AT Rifle Team"},
        {"Rifle", "Light MG", "Medium MG", "Light Mortar", "Anti-Tank Rifle"},
    };
    for (const auto& names : groups)
    {
        std::vector<const ListNode<Counter>*> counters;
        for (const std::string& name : names)
            counters.push_back(Named(name));
        ASSERT_EQ(std::count(counters.begin(), counters.end(), nullptr), 0);
        for (const bool half : {false, true})
            for (int column = 0; column < 12; ++column)
            {
                SCOPED_TRACE(std::string(half ? "3D zoom-out" : "3D normal") + ", column " + std::to_string(column));
                std::vector<std::vector<bool>> figures;
                for (std::size_t i = 0; i < counters.size(); ++i)
                {
                    figures.push_back(Figure(counters[i], column, half));
                    EXPECT_GT(std::count(figures[i].begin(), figures[i].end(), true), half ? 20 : 80)
                        << names[i] << " shows almost nothing";
                }
                for (std::size_t i = 0; i < figures.size(); ++i)
                    for (std::size_t j = i + 1; j < figures.size(); ++j)
                        EXPECT_GE(FigureDifference(figures[i], figures[j]), 0.3)
                            << names[i] << " and " << names[j] << " look alike";
            }
    }
}
