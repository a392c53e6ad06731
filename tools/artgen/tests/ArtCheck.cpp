// Checks of the generated game folder, read back through the game's own DIB and wave readers:
// every sheet has the size, depth, grid and transparent colour the game expects, the pictures
// our data names are all drawn, and every sound is a wave file the player takes.
#include "Dib.h"
#include "GameData.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Nationalities.h"
#include "WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;
using artgen::GameData;

namespace
{

// The three paths are fixed when the tests are built. The generator must have filled kOut before
// they run, because nothing here draws any art.
const fs::path kOut = ARTGEN_OUTPUT;
const fs::path kData = ARTGEN_DATA;
const fs::path kTables = ARTGEN_TABLES;

// The channels are int, not bytes, so that sums such as r + g + b in the checkerboard tests can
// pass 255.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Gives a picture's pixels in top-down coordinates and one colour form, whether the file has 8 or
// 24 bits. Check ok() before reading a pixel, since a picture that failed to load has none.
class Picture
{
public:
    explicit Picture(const std::string& name) : m_name(name)
    {
        // The name is looked up under the game folder, which is a shared setting, so each picture
        // sets it again before loading.
        GameFiles::SetGameFolder(kOut);
        m_dib = Dib(name.c_str());
    }
    bool ok() const { return !m_dib.IsEmpty(); }
    const Dib& dib() const { return m_dib; }
    // Does no range check: x and y must lie inside the picture. Only 8 and 24 bits are handled,
    // with anything other than 8 read as three bytes a pixel.
    Rgb at(int x, int y) const
    {
        const int bpp = m_dib.BitCount();
        // DIB rows are padded to four bytes. At 24 bits, 18 pixels take 54 bytes but the row
        // occupies (432 + 31) / 32 * 4 = 56.
        const size_t row = ((size_t(m_dib.Width()) * size_t(bpp) + 31) / 32) * 4;
        // Rows are stored bottom-up, so y = 0 is the last row in memory.
        const uint8_t* p = m_dib.Pixels() + size_t(m_dib.Height() - 1 - y) * row;
        if (bpp == 8)
        {
            // Colour table entries are four bytes in the order blue, green, red, unused, hence the
            // reversed indices.
            const uint8_t* t = m_dib.ColorTable() + 4 * p[x];
            return {t[2], t[1], t[0]};
        }
        return {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
    }
    // Opaque pixels in a rectangle (the key is the colour at (0,0)).
    int opaqueIn(int x0, int y0, int w, int h) const
    {
        const Rgb key = at(0, 0);
        int n = 0;
        // The right and bottom edges are clipped to the picture, so a cell beyond the sheet counts
        // 0 and fails the caller's minimum. The left and top are not clipped and must not be
        // negative.
        for (int y = y0; y < std::min(y0 + h, m_dib.Height()); ++y)
            for (int x = x0; x < std::min(x0 + w, m_dib.Width()); ++x)
                n += at(x, y) == key ? 0 : 1;
        return n;
    }

private:
    std::string m_name;
    Dib m_dib;
};

const Rgb kKey{255, 0, 255};
const Rgb kWhite{255, 255, 255};

enum class Key
{
    Magenta, // keyed sheet: (0,0) is the transparent colour
    White,   // image list: white is transparent
    None     // plain picture
};

// One expected picture: a fixed size, or a fixed width and a height of whole rows.
struct Expect
{
    // With rowPitch above 0 the height field is ignored, which is why the growing sheets in the
    // tables below give it as 0. Sizes are those of the 100 % picture.
    std::string name;
    int width, height;
    Key key;
    bool pair = true;    // <name>100.bmp and <name>50.bmp with every value halved
    int rowPitch = 0;    // > 0: the height is this times a row count of at least minRows
    int minRows = 0;
    int rowExtra = 0;
};

// w and h are the size already halved by the caller; halving is applied here only to the row
// values in e. A picture that fails to load ends this helper but not the test, so the rest of a
// table is still checked.
void checkOne(const std::string& file, int w, int h, const Expect& e, int halving)
{
    SCOPED_TRACE(file);
    const Picture pic(file);
    ASSERT_TRUE(pic.ok()) << "the game's reader refused or missed " << file << ": " << pic.dib().Error();
    EXPECT_EQ(pic.dib().Width(), w);
    if (e.rowPitch > 0)
    {
        const int pitch = e.rowPitch / halving;
        // The height must be whole rows, and may be more than the minimum. For pitch 38 and two
        // rows at 50 %, the pitch is 19, so 38 and 57 pass, 19 is too low and 40 is not whole.
        EXPECT_EQ((pic.dib().Height() - e.rowExtra / halving) % pitch, 0) << "height " << pic.dib().Height();
        EXPECT_GE(pic.dib().Height(), e.minRows * pitch);
    }
    else
    {
        EXPECT_EQ(pic.dib().Height(), h);
    }
    EXPECT_TRUE(pic.dib().BitCount() == 8 || pic.dib().BitCount() == 24) << pic.dib().BitCount();
    if (e.key == Key::Magenta)
    {
        EXPECT_EQ(pic.at(0, 0), kKey) << "the transparent colour must be at (0,0)";
    }
    else
    {
        // A picture that is not keyed has no key colour where the game would look for one.
        EXPECT_FALSE(pic.at(0, 0) == kKey);
    }
}

// A paired entry stands for two files. An odd size rounds down in the smaller one, as a width of
// 537 would give 268.
void check(const Expect& e)
{
    if (e.pair)
    {
        checkOne(e.name + "100.bmp", e.width, e.height, e, 1);
        checkOne(e.name + "50.bmp", e.width / 2, e.height / 2, e, 2);
    }
    else
    {
        checkOne(e.name + ".bmp", e.width, e.height, e, 1);
    }
}

// The picture numbers our data reaches, by the rules the game uses to pick a sheet.
struct Reach
{
    int units = -1, light = -1, heavy = -1, guns = -1, special = -1, vehicles = -1, explosion = -1;
    int panelLight = -1, panelMounted = -1, panelHeavy = -1, panelGuns = -1, panelSpecial = -1;
};

// Finds the highest picture number for each sheet, from which the tests derive how many rows the
// sheet needs. A field stays at -1 when no record uses that sheet.
Reach reachOf(const GameData& d)
{
    Reach r;
    for (const auto& u : d.units)
        r.units = std::max(r.units, u.picture + 5); // the other-side civilian picture
    for (const auto& w : d.weapons)
    {
        const bool gun = w.flags & (0x8 | 0x1000), own = w.flags & 0x20, onVehicle = w.flags & 0x4;
        // The order of the cases matters: the 0x20 flag together with a gun flag means the heavy
        // sheet, 0x20 alone the special one, a gun flag alone the gun sheet. A weapon with none of
        // these goes by crew: two or more, and not on a vehicle, is heavy, the rest light.
        int& map = own && gun ? r.heavy : own ? r.special : gun ? r.guns : (w.crew > 1 && !onVehicle) ? r.heavy : r.light;
        map = std::max(map, w.picture);
        // The panel follows the same order but splits the light group in two, since vehicle
        // weapons have their own panel sheet. A weapon with flag 0x4 and crew 3 counts as light on
        // the map and as mounted here.
        int& panel = own && gun ? r.panelHeavy
                     : own      ? r.panelSpecial
                     : gun      ? r.panelGuns
                     : (w.crew < 2 || onVehicle) ? (onVehicle ? r.panelMounted : r.panelLight)
                                                 : r.panelHeavy;
        panel = std::max(panel, w.picture);
    }
    for (const auto& v : d.vehicles)
        r.vehicles = std::max(r.vehicles, v.picture);
    for (const auto& l : d.loads)
        r.explosion = std::max(r.explosion, l.explosionPicture);
    return r;
}

// Numbers start at 0, hence the added row: with 5 to a row, picture 4 needs one row and picture 5
// needs two. An unused sheet still needs one row.
int rowsFor(int highest, int perRow)
{
    return highest < 0 ? 1 : highest / perRow + 1;
}

// Read once, on first use, and shared by the tests, which must treat it as read-only.
const GameData& demo()
{
    static const GameData data = GameData::read(kData);
    return data;
}

// The nationality words are also the folder names under the game folder. Several tests index
// entries 0 and 1, so there must be two.
std::vector<std::string> demoNations()
{
    return {"Nationalist", "Republican"};
}

} // namespace

TEST(ArtSheets, DemoDataIsReadForThePictureNumbers)
{
    // Without the demo battle's files the coverage checks below would prove nothing.
    EXPECT_FALSE(demo().weapons.empty());
    EXPECT_FALSE(demo().vehicles.empty());
    EXPECT_FALSE(demo().units.empty());
}

TEST(ArtSheets, TerrainSheetsHaveTheirCatalogueSizesAndTransparentKey)
{
    // Each line covers both sizes. A row such as 456 x 868 holds 6 columns of 76 and 14 rows of
    // 62, and its half is 228 x 434.
    const std::vector<Expect> table = {
        {"Map/2DNormal", 456, 868, Key::Magenta},     {"Map/2DSoft", 456, 868, Key::Magenta},
        {"Map/2DMud", 456, 868, Key::Magenta},        {"Map/2DSnow", 456, 868, Key::Magenta},
        {"Map/2DTerrain", 456, 2356, Key::Magenta},   {"Map/2DTrails", 456, 744, Key::Magenta},
        {"Map/2DSecondary", 456, 744, Key::Magenta},  {"Map/2DPrimary", 456, 744, Key::Magenta},
        {"Map/2DRail", 456, 744, Key::Magenta},       {"Map/2DStreams", 456, 744, Key::Magenta},
        {"Map/2DGully", 456, 744, Key::Magenta},      {"Map/2DTrench", 456, 744, Key::Magenta},
        {"Map/2DTrees", 456, 744, Key::Magenta},      {"Map/2DJungle", 456, 744, Key::Magenta},
        {"Map/2DVillages", 456, 744, Key::Magenta},   {"Map/2DSides", 456, 868, Key::Magenta},
        {"Map/2DSymbols", 768, 512, Key::Magenta},    {"Map/3DSymbols", 1536, 384, Key::Magenta},
        {"Map/3DNormal", 1200, 2232, Key::Magenta},   {"Map/3DSoft", 1200, 2232, Key::Magenta},
        {"Map/3DMud", 1200, 2232, Key::Magenta},      {"Map/3DSnow", 1200, 2232, Key::Magenta},
        {"Map/3DWater", 1200, 248, Key::Magenta},     {"Map/3DTerrain", 1200, 2750, Key::Magenta},
        {"Map/3DTrees", 1200, 750, Key::Magenta},     {"Map/3DSnowTrees", 1200, 750, Key::Magenta},
        {"Map/3DBridges", 600, 248, Key::Magenta},    {"Map/3DTrails", 984, 946, Key::Magenta},
        {"Map/3DSecondary", 984, 946, Key::Magenta},  {"Map/3DPrimary", 984, 946, Key::Magenta},
        {"Map/3DRail", 984, 946, Key::Magenta},       {"Map/3DStreams", 984, 946, Key::Magenta},
        {"Map/3DGully", 984, 946, Key::Magenta},      {"Map/3DTrench", 984, 946, Key::Magenta},
        {"Map/3DSides", 324, 704, Key::Magenta},      {"Map/3DHexSides", 378, 600, Key::Magenta},
    };
    for (const Expect& e : table)
        check(e);
}

TEST(ArtSheets, ShoreSheetHoldsEveryShorePiece)
{
    // Free-form: at least as large as the furthest piece, which ends at (690, 175).
    for (const auto& [file, w, h] : {std::tuple{"Map/3DEdges100.bmp", 690, 175}, std::tuple{"Map/3DEdges50.bmp", 345, 87}})
    {
        const Picture pic(file);
        ASSERT_TRUE(pic.ok()) << file;
        EXPECT_GE(pic.dib().Width(), w) << file;
        EXPECT_GE(pic.dib().Height(), h) << file;
        EXPECT_EQ(pic.at(0, 0), kKey) << file;
    }
}

TEST(ArtSheets, HalfSizeCellsOfTallRowsAreHalvedCellByCell)
{
    // 125-high rows start at floor(125 r / 2) at 50 % and are 62 high. Row 0 of the 3D terrain
    // (fields) reaches the bottom of its cell; row 1 is empty. Halving the sheet as a whole would
    // carry row 0's last line into row 1's first.
    const Picture half("Map/3DTerrain50.bmp");
    // A missing sheet must end the test here, as opaqueIn reads the pixel at (0,0) for the key.
    ASSERT_TRUE(half.ok());
    EXPECT_GT(half.opaqueIn(0, 61, 600, 1), 0);
    EXPECT_EQ(half.opaqueIn(0, 62, 600, 62), 0);
}

TEST(ArtSheets, UnitSheetsCoverEveryPictureOurDataNames)
{
    const Reach r = reachOf(demo());
    // At least 8 rows are wanted even for low numbers: a highest picture of 3 gives 7 and is
    // raised to 8, while 10 gives 14.
    const int explosionRows = std::max(8, r.explosion + 4);
    // The last two values are the 100 % cell height and the least number of rows. Most sheets
    // place several pictures in a row, but Map/3DVehicles gives each vehicle a row of its own, so
    // its count is the highest number plus one.
    const std::vector<Expect> table = {
        {"Map/2DUnits", 220, 0, Key::Magenta, true, 38, rowsFor(r.units, 5)},
        {"Map/2DUnitsAlt", 220, 0, Key::Magenta, true, 38, rowsFor(r.units, 5)},
        {"Map/Alt/2DUnits", 220, 0, Key::Magenta, true, 38, rowsFor(r.units, 5)},
        {"Map/Alt/2DUnitsAlt", 220, 0, Key::Magenta, true, 38, rowsFor(r.units, 5)},
        {"Map/2DWeapons", 100, 0, Key::Magenta, true, 34, rowsFor(r.light, 10)},
        {"Map/2DHvyWeapons", 102, 0, Key::Magenta, true, 20, rowsFor(r.heavy, 3)},
        {"Map/2DGuns", 112, 0, Key::Magenta, true, 26, rowsFor(r.guns, 2)},
        {"Map/2DMisc", 170, 0, Key::Magenta, true, 34, rowsFor(r.special, 5)},
        {"Map/2DVehicles", 200, 0, Key::Magenta, true, 24, rowsFor(r.vehicles, 4)},
        {"Map/3DVehicles", 840, 0, Key::Magenta, true, 108, r.vehicles + 1},
        {"Map/2DExplosions", 1280, 0, Key::Magenta, true, 64, explosionRows},
        {"Map/3DExplosions", 1280, 0, Key::Magenta, true, 64, explosionRows},
        {"Info/Units", 540, 0, Key::Magenta, false, 94, rowsFor(r.units, 5)},
        {"Info/UnitsAlt", 540, 0, Key::Magenta, false, 94, rowsFor(r.units, 5)},
        {"Info/Alt/Units", 540, 0, Key::Magenta, false, 94, rowsFor(r.units, 5)},
        {"Info/Alt/UnitsAlt", 540, 0, Key::Magenta, false, 94, rowsFor(r.units, 5)},
        {"Info/Vehicles", 1040, 0, Key::Magenta, false, 120, rowsFor(r.vehicles, 4)},
        {"Info/Aircraft", 520, 0, Key::Magenta, false, 120, rowsFor(r.vehicles, 2)},
        {"Info/Weapons", 380, 0, Key::Magenta, false, 130, rowsFor(r.panelLight, 10)},
        {"Info/VehWeapons", 380, 0, Key::Magenta, false, 130, rowsFor(r.panelMounted, 10)},
        {"Info/HvyWeapons", 537, 0, Key::Magenta, false, 110, rowsFor(r.panelHeavy, 3)},
        {"Info/Guns", 520, 0, Key::Magenta, false, 120, rowsFor(r.panelGuns, 2)},
        {"Info/Misc", 540, 0, Key::Magenta, false, 110, rowsFor(r.panelSpecial, 5)},
    };
    for (const Expect& e : table)
        check(e);
}

// What a counter picture's cell shows: which pixels are opaque, and how many of them are light
// (a rim that stands off a dark counter colour) and dark (a shape that stands off a light one).
struct CellLook
{
    std::vector<bool> opaque;
    int shown = 0, light = 0, dark = 0;
};

// Unlike Picture::opaqueIn this does not clip, so the whole cell must lie inside the sheet.
// Transparent pixels are recorded too, which keeps the index of a pixel the same for two cells of
// equal size.
CellLook cellLook(const Picture& sheet, int x0, int y0, int w, int h)
{
    CellLook look;
    const Rgb key = sheet.at(0, 0);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            const Rgb c = sheet.at(x, y);
            const bool on = !(c == key);
            look.opaque.push_back(on);
            if (!on)
                continue;
            ++look.shown;
            // Weighted brightness from 0 to 255. White gives 255 and counts as light, pure red
            // gives about 76 and counts as dark, and anything from 90 to 190 counts only as shown.
            const double lum = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            look.light += lum > 190 ? 1 : 0;
            look.dark += lum < 90 ? 1 : 0;
        }
    return look;
}

// The share of the pixels either silhouette covers that only one of them covers.
double silhouetteDifference(const CellLook& a, const CellLook& b)
{
    // Two outlines of 100 pixels that share 80 cover 120 together, 40 of them alone, giving 0.33,
    // just under the 0.35 the tests ask for. Two empty cells give 0, so they count as alike.
    int either = 0, one = 0;
    for (size_t i = 0; i < a.opaque.size() && i < b.opaque.size(); ++i)
    {
        either += a.opaque[i] || b.opaque[i] ? 1 : 0;
        one += a.opaque[i] != b.opaque[i] ? 1 : 0;
    }
    return either == 0 ? 0.0 : double(one) / either;
}

// A picture that reads on the red and the blue counters alike: a dark shape in a light rim.
void expectReadable(const CellLook& look, int minimum)
{
    // The rim and shape limits are shares of what is drawn, so they hold at both sizes: 200 shown
    // pixels need at least 33 light and 50 dark. Only the minimum must be scaled by the caller.
    EXPECT_GE(look.shown, minimum) << "too little is drawn";
    EXPECT_GE(look.light, look.shown / 6) << "no light rim around the shape";
    EXPECT_GE(look.dark, look.shown / 4) << "no dark shape";
}

// Returns the picture of the first unit with exactly this name. Units are looked up by name so
// that renumbering the pictures does not break the test.
int demoPicture(const std::string& name)
{
    for (const auto& u : demo().units)
        if (u.name == name)
            return u.picture;
    ADD_FAILURE() << "the demo has no unit named " << name;
    return -1;
}

TEST(ArtCounters, SquadsMachineGunAndMortarTeamsEachHaveAPictureOfTheirOwnAtBothSizes)
{
    const char* names[] = {"1st Squad", "MG Team", "Mortar Team", "AT Rifle Team"};
    int pictures[4];
    for (int i = 0; i < 4; ++i)
        pictures[i] = demoPicture(names[i]);
    // Different numbers are needed before the drawings are compared, because two units sharing a
    // number would read the same cell.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(pictures[i], pictures[j]) << names[i] << " and " << names[j] << " share a picture";
    for (const int halving : {1, 2})
    {
        SCOPED_TRACE(halving == 1 ? "100 %" : "50 %");
        const Picture sheet(halving == 1 ? "Map/2DUnits100.bmp" : "Map/2DUnits50.bmp");
        ASSERT_TRUE(sheet.ok());
        CellLook looks[4];
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(names[i]);
            const int p = pictures[i];
            // Cells are 44 x 38 with the counter picture in the lower 36 lines. Picture 7 is
            // column 2, row 1, so it starts at (88, 40) at 100 % and at (44, 20) at 50 %.
            looks[i] = cellLook(sheet, 44 * (p % 5) / halving, (38 * (p / 5) + 2) / halving, 44 / halving, 36 / halving);
            // Halving both sides leaves a quarter of the area, so the minimum of 200 pixels
            // becomes 50.
            expectReadable(looks[i], 200 / (halving * halving));
        }
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GE(silhouetteDifference(looks[i], looks[j]), 0.35)
                    << names[i] << " and " << names[j] << " look alike";
    }
}

// Reads each named weapon's cell at both sizes and keeps the looks, so that shapes can be compared
// once all the cells are read.
TEST(ArtCounters, AWeaponOnItsOwnShowsItsSilhouetteInALightRimAtBothSizes)
{
    struct Cell
    {
        const char* name;
        CellLook look[2];
    };
    std::vector<Cell> cells;
    for (const char* name : {"Rifle", "Light MG", "Medium MG", "Light Mortar", "Heavy Mortar", "Anti-Tank Rifle"})
    {
        SCOPED_TRACE(name);
        const auto w = std::find_if(demo().weapons.begin(), demo().weapons.end(), [&](const auto& r) { return r.name == name; });
        ASSERT_NE(w, demo().weapons.end());
        struct Layout
        {
            const char* sheet;
            int w, h, perRow;
        };
        // The sheet comes from the generator's own rule, not from a copy of it, and must be one of
        // the two whose cell layouts are given below.
        const artgen::MapWeaponSheet kind = artgen::mapWeaponSheet(*w);
        ASSERT_TRUE(kind == artgen::MapWeaponSheet::Light || kind == artgen::MapWeaponSheet::Heavy);
        // Cell width, cell height and cells per row. Light cells are narrow and upright, 10 x 34
        // with ten in a row; heavy ones lie flat, 34 x 20 with three in a row.
        const Layout l = kind == artgen::MapWeaponSheet::Light ? Layout{"Map/2DWeapons", 10, 34, 10}
                                                               : Layout{"Map/2DHvyWeapons", 34, 20, 3};
        Cell cell{name, {}};
        for (const int halving : {1, 2})
        {
            SCOPED_TRACE(halving == 1 ? "100 %" : "50 %");
            const Picture sheet(std::string(l.sheet) + (halving == 1 ? "100.bmp" : "50.bmp"));
            ASSERT_TRUE(sheet.ok());
            const int p = w->picture;
            // Index 0 holds the 100 % look and index 1 the 50 % one. The cell position is worked
            // out at full size and then halved.
            cell.look[halving - 1] = cellLook(sheet, l.w * (p % l.perRow) / halving, l.h * (p / l.perRow) / halving,
                                              l.w / halving, l.h / halving);
            expectReadable(cell.look[halving - 1], (l.w == 10 ? 60 : 120) / (halving * halving));
        }
        cells.push_back(cell);
    }
    // The machine guns and the mortars share a sheet: each shows its own shape.
    const auto find = [&](const char* name) { return *std::find_if(cells.begin(), cells.end(), [&](const Cell& c) { return std::string(c.name) == name; }); };
    for (int size = 0; size < 2; ++size)
        EXPECT_GE(silhouetteDifference(find("Medium MG").look[size], find("Light Mortar").look[size]), 0.35);
}

TEST(ArtSheets, EveryPictureOurDataNamesIsDrawn)
{
    // Missing art is silent in the game, so an empty cell would go unnoticed there.
    const GameData& d = demo();
    const Picture units("Map/2DUnits100.bmp"), vehicles("Map/2DVehicles100.bmp"), info("Info/Vehicles.bmp");
    ASSERT_TRUE(units.ok() && vehicles.ok() && info.ok());
    for (const auto& u : d.units)
    {
        // The two lines skipped at the top match the counter layout used above. The limit of 40
        // pixels only tells a drawn cell from an empty one.
        EXPECT_GT(units.opaqueIn(44 * (u.picture % 5), 38 * (u.picture / 5) + 2, 44, 36), 40) << u.name;
        // Each unit also needs the picture five further on, which with five pictures to a row is
        // the cell directly below its own. reachOf adds the same 5 when it sizes the sheet.
        const int civilian = u.picture + 5;
        EXPECT_GT(units.opaqueIn(44 * (civilian % 5), 38 * (civilian / 5) + 2, 44, 36), 40) << u.name << " + 5";
    }
    for (const auto& v : d.vehicles)
    {
        EXPECT_GT(vehicles.opaqueIn(50 * (v.picture % 4), 24 * (v.picture / 4), 50, 24), 60) << v.name;
        // Only the upper 85 of the cell's 120 lines are counted, so anything drawn lower down
        // cannot make up for a missing vehicle.
        EXPECT_GT(info.opaqueIn(260 * (v.picture % 4), 120 * (v.picture / 4), 260, 85), 600) << v.name;
    }
}

TEST(ArtSheets, GroundTilesAreOpaqueOverTheWholeHex)
{
    // The map interior is never cleared, so every pixel of the hex must be covered.
    for (const char* name : {"Map/2DNormal100.bmp", "Map/2DSoft100.bmp", "Map/2DMud100.bmp", "Map/2DSnow100.bmp"})
    {
        const Picture pic(name);
        ASSERT_TRUE(pic.ok()) << name;
        // 14 rows of 62 and 6 columns of 76 are the whole 456 x 868 sheet, so no cell is left out.
        for (int row = 0; row < 14; ++row)
            for (int col = 0; col < 6; ++col)
            {
                // The hex of a ground tile in its cell: TL (22,0) TR (54,0) R (74,30) BR (54,60) BL (22,60) L (2,30).
                // Every pixel whose centre lies inside must be covered.
                int holes = 0;
                for (int y = 0; y <= 60; ++y)
                    for (int x = 0; x < 76; ++x)
                    {
                        const double px = x + 0.5, py = y + 0.5;
                        const bool inside = py >= 0 && py <= 60 && px >= 2 + std::fabs(30 - py) * 20.0 / 30.0 &&
                                            px <= 74 - std::fabs(30 - py) * 20.0 / 30.0;
                        if (inside)
                            holes += pic.at(col * 76 + x, row * 62 + y) == kKey ? 1 : 0;
                    }
                EXPECT_EQ(holes, 0) << name << " cell " << col << "," << row;
            }
    }
}

// Looks at a 5 x 5 patch in the middle of two pieces, where both halves of the pattern must show.
TEST(ArtSheets, DarkeningPiecesKeepTheirCheckerboardAtBothSizes)
{
    struct Case
    {
        const char* file;
        int cellW, cellH;
        int row;
    };
    for (const Case& c : {Case{"Map/2DTerrain100.bmp", 76, 62, 23}, Case{"Map/2DTerrain50.bmp", 38, 31, 23}})
    {
        const Picture pic(c.file);
        ASSERT_TRUE(pic.ok()) << c.file;
        for (int col = 1; col <= 2; ++col)
        {
            // At the cell centre: dark where sheet x + sheet y is odd, transparent where even.
            const int x = col * c.cellW + c.cellW / 2, y = c.row * c.cellH + c.cellH / 2;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const bool odd = ((x + dx + y + dy) & 1) != 0;
                    const Rgb p = pic.at(x + dx, y + dy);
                    // The limit is on the sum of the three channels. The key colour sums to 510,
                    // so a transparent pixel cannot pass for a dark one.
                    if (odd)
                        EXPECT_LT(p.r + p.g + p.b, 60) << c.file << " at " << x + dx << "," << y + dy;
                    else
                        EXPECT_EQ(p, kKey) << c.file << " at " << x + dx << "," << y + dy;
                }
        }
    }
}

// The same pattern as on the 2D terrain sheet, but the pieces are in row 17, the last of the 18
// rows of the 3D base sheets.
TEST(ArtSheets, DarkeningPiecesOfThe3DBaseKeepTheirCheckerboard)
{
    struct Case
    {
        const char* file;
        int cellW, cellH, faceY;
    };
    for (const Case& c : {Case{"Map/3DNormal100.bmp", 200, 124, 43}, Case{"Map/3DNormal50.bmp", 100, 62, 21}})
    {
        const Picture pic(c.file);
        ASSERT_TRUE(pic.ok()) << c.file;
        for (int col = 1; col <= 2; ++col)
        {
            // The patch is centred across the cell but placed by faceY down it. At 100 % column 1
            // gives x = 300 and y = 17 * 124 + 43 = 2151.
            const int x = col * c.cellW + c.cellW / 2, y = 17 * c.cellH + c.faceY;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const Rgb p = pic.at(x + dx, y + dy);
                    if ((x + dx + y + dy) & 1)
                        EXPECT_LT(p.r + p.g + p.b, 60) << c.file << " at " << x + dx << "," << y + dy;
                    else
                        EXPECT_EQ(p, kKey) << c.file << " at " << x + dx << "," << y + dy;
                }
        }
    }
}

TEST(ArtSheets, OverviewSamplePointsHoldAColour)
{
    // The jump map reads one pixel of the 50 % sheets per terrain; a transparent one would show
    // the key's magenta there.
    const Picture terrain("Map/2DTerrain50.bmp");
    ASSERT_TRUE(terrain.ok());
    for (int row : {0, 3, 4, 8, 9, 10, 11, 12, 13, 14, 20, 21, 22, 32, 33, 34})
        for (int v = 0; v < 6; ++v)
            EXPECT_FALSE(terrain.at((76 * v + 38) / 2, (31 + 62 * row) / 2) == kKey) << "row " << row << " variant " << v;
    for (int row : {5, 6, 19})
        EXPECT_FALSE(terrain.at(19 / 2, (15 + 62 * row) / 2) == kKey) << "row " << row;
    EXPECT_FALSE(terrain.at(25 / 2, (15 + 62 * 7) / 2) == kKey) << "town";
    for (int v = 0; v < 6; ++v)
    {
        // The written-out lines follow the same sum as above: 77 is row 2, 46 is row 1 and 635 is
        // row 20.
        EXPECT_FALSE(terrain.at((76 * v + 38) / 2, 77) == kKey) << "water " << v;
        EXPECT_FALSE(terrain.at((76 * v + 38) / 2, 46) == kKey) << "shallow " << v;
        EXPECT_FALSE(terrain.at((76 * v + 38) / 2, 635) == kKey) << "hard " << v;
    }
    // This is column 0 of row 23. Columns 1 and 2 of that row hold the checkerboard pieces, where
    // a sample could fall on a transparent pixel.
    EXPECT_FALSE(terrain.at(19, 728) == kKey) << "impassible";
    for (const char* base : {"Map/2DNormal50.bmp", "Map/2DSoft50.bmp", "Map/2DMud50.bmp", "Map/2DSnow50.bmp"})
    {
        const Picture pic(base);
        ASSERT_TRUE(pic.ok()) << base;
        // One sample in the first column for each of the 14 rows; the loop after it samples the
        // six columns of row 0.
        for (int level = 0; level < 14; ++level)
            EXPECT_FALSE(pic.at(19, (62 * level + 31) / 2) == kKey) << base << " level " << level;
        for (int v = 0; v < 6; ++v)
            EXPECT_FALSE(pic.at((76 * v + 38) / 2, 15) == kKey) << base << " sand sample " << v;
    }
}

// Frames must have the same size for each nationality and for its Alt set, so one table of widths
// serves them all.
TEST(ArtNations, EveryNationHasItsSymbolsFlagBasesAndEqualFrames)
{
    for (const std::string& w : demoNations())
    {
        SCOPED_TRACE(w);
        check({w + "/2DSymbols", 448, 64, Key::Magenta});
        check({w + "/3DBases", 256, 128, Key::Magenta});
        check({w + "/Flag", 18, 12, Key::White, false});
        const std::pair<const char*, int> frames[] = {{"Unitbox", 420}, {"Leaderbox", 228}, {"Weaponbox", 136}, {"Vehiclebox", 520}};
        for (const auto& [box, width] : frames)
        {
            check({w + "/" + box, width, 125, Key::None, false});
            check({w + "/Alt/" + box, width, 125, Key::None, false});
        }
        // Thirteen sheets, a to m. Their letter comes after the size in the file name, which check
        // cannot build, so both sizes are passed to checkOne directly.
        for (char c = 'a'; c <= 'm'; ++c)
        {
            const std::string s(1, c);
            checkOne(w + "/3DInfantry100" + s + ".bmp", 1200, 400, {w + "/3DInfantry", 1200, 400, Key::Magenta}, 1);
            checkOne(w + "/3DInfantry50" + s + ".bmp", 600, 200, {w + "/3DInfantry", 1200, 400, Key::Magenta}, 2);
        }
    }
}

// The hue of a colour in degrees (0-360), -1 for a grey.
double hueOf(double r, double g, double b)
{
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 8)
        return -1;
    double h = hi == r ? (g - b) / (hi - lo) : hi == g ? 2 + (b - r) / (hi - lo) : 4 + (r - g) / (hi - lo);
    h *= 60;
    return h < 0 ? h + 360 : h;
}

// Goes the shorter way round the circle: 350 and 10 are 20 degrees apart, not 340.
double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// The hue of the mean colour of the rows of a picture above its emblem and text.
double skyHue(const Picture& pic)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < pic.dib().Width(); ++x)
        {
            const Rgb c = pic.at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    return hueOf(r / n, g / n, b / n);
}

TEST(ArtPanel, EachSidesVictoryPictureWearsItsCounterColour)
{
    // "avictory" shows side 0's win, "xvictory" side 1's: each in the colour of the counters of
    // the nationality that fights on that side, and nearer to it than to the other side's.
    const Picture pictures[2] = {Picture("avictory.bmp"), Picture("xvictory.bmp")};
    ASSERT_TRUE(pictures[0].ok() && pictures[1].ok());
    std::set<int> sides;
    for (const std::string& word : demoNations())
    {
        SCOPED_TRACE(word);
        const int side = SideOfNationality(NationalityFromName(word.c_str()));
        ASSERT_TRUE(side == 0 || side == 1);
        sides.insert(side);
        const Picture counters(word + "/2DSymbols100.bmp");
        ASSERT_TRUE(counters.ok());
        // The centre of the first 64 x 64 symbol cell, taken as the colour of the counters.
        const Rgb face = counters.at(32, 32);
        const double counterHue = hueOf(face.r, face.g, face.b);
        const double own = hueDistance(skyHue(pictures[side]), counterHue);
        const double other = hueDistance(skyHue(pictures[1 - side]), counterHue);
        EXPECT_LT(own, 30) << "the side's picture is not in its counter colour";
        EXPECT_LT(own, other);
    }
    // Without this the test could pass with both nationalities on one side and the other picture
    // never checked against its own colour.
    EXPECT_EQ(sides.size(), 2u) << "the demo's nationalities fight on both sides";
}

TEST(ArtPanel, PanelPicturesBannerAndResourcesHaveTheirSizes)
{
    // None of these pictures has a second size, so pair is false throughout. The toolbar widths
    // are written as the number of buttons times 20.
    const std::vector<Expect> table = {
        {"Info/BlankboxH", 64, 125, Key::None, false},   {"Info/TerrainH", 125, 125, Key::None, false},
        {"Info/UnitName", 96, 30, Key::None, false},     {"Info/WeaponName", 56, 30, Key::None, false},
        {"Info/WreckBox", 520, 125, Key::None, false},   {"Info/ArrowLeftUp", 20, 62, Key::None, false},
        {"Info/ArrowLeftDown", 20, 62, Key::None, false}, {"Info/ArrowLeftOff", 20, 62, Key::None, false},
        {"Info/ArrowRightUp", 20, 62, Key::None, false}, {"Info/ArrowRightDown", 20, 62, Key::None, false},
        {"Info/ArrowRightOff", 20, 62, Key::None, false}, {"Info/Clouds", 520, 360, Key::None, false},
        {"Info/Water", 520, 360, Key::None, false},      {"Info/Firebase0", 520, 360, Key::None, false},
        {"Info/Firebase1", 520, 360, Key::None, false},  {"TurnBox", 266, 274, Key::None, false},
        {"resources/Cursor1", 32, 32, Key::Magenta, false}, {"resources/Cursor2", 32, 32, Key::Magenta, false},
        {"resources/ProgramIcon_lg", 32, 32, Key::Magenta, false}, {"resources/ProgramIcon_sm", 16, 16, Key::Magenta, false},
        {"resources/Toolbar1", 21 * 20, 20, Key::White, false}, {"resources/Toolbar2", 27 * 20, 20, Key::White, false},
        {"resources/Toolbar3", 32 * 20, 20, Key::White, false}, {"resources/Star", 18, 12, Key::White, false},
        {"resources/Orgs", 144, 12, Key::White, false},
    };
    for (const Expect& e : table)
        check(e);
    for (const char* name : {"cover.bmp", "avictory.bmp", "xvictory.bmp", "nvictory.bmp"})
        EXPECT_TRUE(Picture(name).ok()) << name;
    // Player icons 18 x 12, icon i at x 18 i.
    const Picture players("resources/Players.bmp");
    ASSERT_TRUE(players.ok());
    EXPECT_EQ(players.dib().Height(), 12);
    // The strip may hold more than nine players, but its width must be a whole number of 18-pixel
    // icons.
    EXPECT_EQ(players.dib().Width() % 18, 0);
    EXPECT_GE(players.dib().Width() / 18, 9);
    // The hot spots of the two cursors lie inside them.
    std::ifstream hot(kOut / "resources/Cursors.txt");
    int id, x, y, n = 0;
    // Three numbers to a cursor. Reading stops at the end or at anything that is not a number, and
    // a missing file reads nothing, so the count of 2 below catches these cases.
    while (hot >> id >> x >> y)
    {
        EXPECT_TRUE(id == 1 || id == 2);
        EXPECT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32);
        ++n;
    }
    EXPECT_EQ(n, 2);
}

TEST(ArtLists, PictureListsNameAnInfantrySheetForEveryWeaponPicture)
{
    // A list is plain numbers in which the position is the weapon's picture number and the value
    // is an infantry sheet. A missing file gives an empty list, which then fails for the first
    // weapon that needs it.
    auto readList = [](const char* name) {
        std::ifstream in(kOut / name);
        std::vector<int> v;
        int x;
        while (in >> x)
            v.push_back(x);
        return v;
    };
    const std::vector<int> misc = readList("Info/Misc.dat"), guns = readList("Info/Guns.dat"),
                           hvy = readList("Info/HvyWeapons.dat");
    for (const auto* list : {&misc, &guns, &hvy})
        for (int entry : *list)
            EXPECT_TRUE(entry >= 0 && entry <= 12) << entry;
    for (const auto& w : demo().weapons)
    {
        // The weapons each list serves, as the 3D view picks them.
        if (w.flags & 0x40)
            continue;
        // The first matching case decides: flag 0x20 before 0x8, and the crew only when neither is
        // set. One-man weapons and those with flag 0x4 need no entry. Here 0x8 alone makes a gun,
        // while reachOf also accepts 0x1000.
        const std::vector<int>* list = (w.flags & 0x20) ? &misc : (w.flags & 0x8) ? &guns
                                       : (w.crew < 2 || (w.flags & 0x4))         ? nullptr
                                                                                 : &hvy;
        if (list != nullptr)
        {
            EXPECT_LT(w.picture, int(list->size())) << w.name << " has no entry in its picture list";
        }
    }
}

namespace
{

// Whether a cell's outermost pixels are all transparent: art that reaches them was cut off by
// the cell's edge.
bool clearBorder(const Picture& pic, int x0, int y0, int w, int h)
{
    // Adds up the four edges. The corner pixels are counted twice, which does not matter because
    // only a sum of 0 passes.
    return pic.opaqueIn(x0, y0, w, 1) + pic.opaqueIn(x0, y0 + h - 1, w, 1) + pic.opaqueIn(x0, y0, 1, h) +
               pic.opaqueIn(x0 + w - 1, y0, 1, h) ==
           0;
}

// Pixels that differ between two cells of one picture.
int differences(const Picture& pic, int x0, int y0, int x1, int y1, int w, int h)
{
    // Compares colours and not just outlines, so two cells with the same shape in other colours
    // count as different. Both cells must lie inside the picture.
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += pic.at(x0 + x, y0 + y) == pic.at(x1 + x, y1 + y) ? 0 : 1;
    return n;
}

// Every cell of a keyed sheet holds a picture of at least `minOpaque` pixels that the cell's
// edge does not cut.
void expectWholeCells(const std::string& file, int cellW, int cellH, int minOpaque)
{
    SCOPED_TRACE(file);
    const Picture pic(file);
    ASSERT_TRUE(pic.ok()) << pic.dib().Error();
    // The loops step by whole cells and differences reads without clipping, so a size that does
    // not divide evenly ends the check before any cell is looked at.
    ASSERT_EQ(pic.dib().Width() % cellW, 0);
    ASSERT_EQ(pic.dib().Height() % cellH, 0);
    for (int y = 0; y < pic.dib().Height(); y += cellH)
        for (int x = 0; x < pic.dib().Width(); x += cellW)
        {
            EXPECT_GE(pic.opaqueIn(x, y, cellW, cellH), minOpaque) << "cell at " << x << ", " << y << " is empty";
            EXPECT_TRUE(clearBorder(pic, x, y, cellW, cellH)) << "cell at " << x << ", " << y << " is cut by its edge";
        }
}

} // namespace

TEST(ArtUnits3D, EveryInfantryCellHoldsAWholeFigureAtBothSizes)
{
    // Facings 0-5 standing and on the ground, rows 0-3, on all thirteen sheets.
    for (const std::string& w : demoNations())
        for (char c = 'a'; c <= 'm'; ++c)
        {
            // A 1200 x 400 sheet has 12 columns and 4 rows, so 48 cells are checked on each. The
            // smaller limit is about a quarter, as the area is.
            expectWholeCells(w + "/3DInfantry100" + c + ".bmp", 100, 100, 30);
            expectWholeCells(w + "/3DInfantry50" + c + ".bmp", 50, 50, 8);
        }
}

TEST(ArtUnits3D, EveryVehicleFacingIsDrawnWholeAtBothSizes)
{
    // Six facings of 140 pixels make up the 840-pixel row of one vehicle. The half-size limit of
    // 15 is a quarter of 60.
    expectWholeCells("Map/3DVehicles100.bmp", 140, 108, 60);
    expectWholeCells("Map/3DVehicles50.bmp", 70, 54, 15);
}

TEST(ArtUnits3D, BasesAreWholeAndTheHighlightedOneStandsOut)
{
    for (const std::string& w : demoNations())
    {
        expectWholeCells(w + "/3DBases100.bmp", 128, 128, 400);
        expectWholeCells(w + "/3DBases50.bmp", 64, 64, 100);
        const Picture bases(w + "/3DBases100.bmp");
        ASSERT_TRUE(bases.ok());
        // The sheet holds two cells side by side, the plain base at x = 0 and the highlighted one
        // at x = 128. More than 50 of their pixels must differ, so that a stray pixel is not
        // enough.
        EXPECT_GT(differences(bases, 0, 0, 128, 0, 128, 128), 50) << w;
    }
    // The two sides' bases differ, so that a figure's side shows.
    const Picture a(demoNations()[0] + "/3DBases100.bmp"), b(demoNations()[1] + "/3DBases100.bmp");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_FALSE(a.at(64, 64) == b.at(64, 64));
}

TEST(ArtLists, EveryPictureListEntryNamesASheetEveryNationHas)
{
    // A set, because many weapons share a sheet and each sheet needs loading only once for a
    // nationality.
    std::set<int> sheets = {0, 1, 6}; // leaders, the default and the radio sheet are fixed
    for (const char* name : {"Info/Misc.dat", "Info/Guns.dat", "Info/HvyWeapons.dat"})
    {
        std::ifstream in(kOut / name);
        // A list that cannot be opened would add no numbers and let the test pass, so it is
        // refused here.
        ASSERT_TRUE(in.good()) << name;
        int x;
        while (in >> x)
            sheets.insert(x);
    }
    for (const std::string& w : demoNations())
        for (int s : sheets)
        {
            // Checked before the letter is formed: 0 becomes a and 12 becomes m, and another
            // number would give a file name that means nothing.
            ASSERT_TRUE(s >= 0 && s <= 12) << s;
            const std::string letter(1, char('a' + s));
            EXPECT_TRUE(Picture(w + "/3DInfantry100" + letter + ".bmp").ok()) << w << " sheet " << letter;
            EXPECT_TRUE(Picture(w + "/3DInfantry50" + letter + ".bmp").ok()) << w << " sheet " << letter;
        }
}

// The weapon's kind is told from words in its name and compared with the sheet its list entry
// points to. Renaming a weapon in the data can therefore change what is expected of it.
TEST(ArtLists, CrewedWeaponsAndGunsGetTheTeamsThatServeThem)
{
    auto readList = [](const char* name) {
        std::ifstream in(kOut / name);
        std::vector<int> v;
        int x;
        while (in >> x)
            v.push_back(x);
        return v;
    };
    const std::vector<int> guns = readList("Info/Guns.dat"), hvy = readList("Info/HvyWeapons.dat");
    const std::set<int> gunCrews = {8, 9, 10}; // sheets i, j, k
    for (const auto& w : demo().weapons)
    {
        SCOPED_TRACE(w.name);
        // Weapons with flag 0x20 are served by Info/Misc.dat, which this test does not look at.
        if (w.flags & (0x20 | 0x40))
            continue;
        const bool mg = w.name.find("MG") != std::string::npos, mortar = w.name.find("Mortar") != std::string::npos;
        const bool lightMg = mg && w.name.find("Light") != std::string::npos;
        const bool atRifle = w.name.find("Anti-Tank Rifle") != std::string::npos;
        if (w.flags & 0x8)
        {
            ASSERT_LT(w.picture, int(guns.size()));
            EXPECT_TRUE(gunCrews.count(guns[size_t(w.picture)])) << "sheet " << guns[size_t(w.picture)];
        }
        else if (w.crew >= 2 && !(w.flags & 0x4))
        {
            // Machine guns on their tripods on sheet c, mortars on d, anti-tank rifles on h, light
            // machine guns with the squads that carry them on l, and nothing else on theirs.
            ASSERT_LT(w.picture, int(hvy.size()));
            const int sheet = hvy[size_t(w.picture)];
            // Light machine guns must be asked about first, because their names contain "MG" as
            // well and would otherwise be expected on sheet 2.
            if (lightMg)
                EXPECT_EQ(sheet, 11);
            else if (mg)
                EXPECT_EQ(sheet, 2);
            else if (mortar)
                EXPECT_EQ(sheet, 3);
            else if (atRifle)
                EXPECT_EQ(sheet, 7);
            else
                EXPECT_TRUE(sheet != 2 && sheet != 3 && sheet != 7 && sheet != 11) << "sheet " << sheet;
        }
    }
}

TEST(ArtPanel, EveryToolbarButtonHasAPictureOfItsOwn)
{
    // Strip 1, 2 and 3 serve the 26-, 32- and 39-entry layouts: 21, 27 and 32 buttons.
    for (const auto& [file, images] : {std::pair{"resources/Toolbar1.bmp", 21}, std::pair{"resources/Toolbar2.bmp", 27},
                                       std::pair{"resources/Toolbar3.bmp", 32}})
    {
        SCOPED_TRACE(file);
        const Picture strip(file);
        ASSERT_TRUE(strip.ok());
        ASSERT_EQ(strip.dib().Width(), 20 * images);
        for (int i = 0; i < images; ++i)
        {
            // Counts pixels that are not white. More than 20 of the button's 400 must be, so a
            // blank button fails.
            int ink = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    ink += strip.at(20 * i + x, y) == kWhite ? 0 : 1;
            EXPECT_GT(ink, 20) << "button " << i << " shows only the face";
            // Comparing with the earlier buttons alone still covers each pair once. A single
            // different pixel is enough to pass.
            for (int j = 0; j < i; ++j)
                EXPECT_GT(differences(strip, 20 * i, 0, 20 * j, 0, 20, 20), 0) << "buttons " << j << " and " << i;
        }
    }
}

TEST(ArtSheets, ControlIndicatorSymbolsAreDrawnAndTellApart)
{
    // The status bar shows symbol cells 24-27 of the map's symbol sheet (12 cells of 64 a row):
    // local control, its timer warning, remote control, its timer warning.
    const Picture symbols("Map/2DSymbols100.bmp");
    ASSERT_TRUE(symbols.ok());
    for (int n = 24; n <= 27; ++n)
    {
        // Symbol 24 is column 0 of row 2, so it starts at (0, 128); symbol 27 starts at (192,
        // 128).
        const int x = 64 * (n % 12), y = 64 * (n / 12);
        EXPECT_GT(symbols.opaqueIn(x, y, 64, 64), 50) << "symbol " << n;
        // Drawn centred on a pane about 20 pixels high whose right end is 48 pixels in.
        EXPECT_EQ(symbols.opaqueIn(x, y, 64, 21) + symbols.opaqueIn(x, y + 43, 64, 21), 0) << "symbol " << n;
        EXPECT_EQ(symbols.opaqueIn(x + 47, y, 17, 64), 0) << "symbol " << n;
        for (int k = 24; k < n; ++k)
            EXPECT_GT(differences(symbols, x, y, 64 * (k % 12), 64 * (k / 12), 64, 64), 20) << k << " and " << n;
    }
}

TEST(ArtClearings, EveryClearingEntryLeavesEverySideOfItsMaskOpen)
{
    // Turns a row's number into its mask of six sides, one bit a side. Each value from 1 to 63
    // occurs once, so the 63 rows cover every mask except the empty one. The order ties the table
    // to the file's row numbers and must not change.
    static const int t3d[63] = {3,  5,  9,  17, 33, 1,  6,  10, 18, 34, 12, 2,  20, 36, 24, 40, 48, 4,  25, 13, 11,
                                41, 50, 8,  19, 22, 26, 38, 37, 16, 52, 44, 21, 42, 49, 32, 35, 7,  14, 28, 56, 54,
                                27, 45, 43, 23, 46, 29, 58, 53, 15, 30, 60, 57, 51, 39, 61, 59, 55, 47, 31, 62, 63};
    std::ifstream in(kTables / "Clearings3D.txt");
    ASSERT_TRUE(in) << "the clearing tables are missing";
    std::map<std::string, std::vector<int>> open;
    std::map<std::string, std::set<int>> rows;
    // The width is the number of places in a row, with the closing -1 included: an Orchard row of
    // 7 holds at most six cells. A terrain not named here makes at() throw and fails the test.
    const std::map<std::string, int> widths = {{"Trees", 19}, {"Village", 15}, {"Orchard", 7}};
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string kind, terrain;
        if (!(s >> kind >> terrain) || kind[0] == '#')
            continue;
        // An "open" line gives the open sides of each cell of a terrain. It must come before that
        // terrain's rows, because a row is checked as soon as it is read and would find no cells.
        if (kind == "open")
        {
            int v;
            while (s >> v)
                open[terrain].push_back(v);
            continue;
        }
        int b;
        ASSERT_TRUE(s >> b) << line;
        ASSERT_TRUE(b >= 0 && b < 63) << line;
        std::vector<int> cells;
        int e;
        while (s >> e && e != -1)
            cells.push_back(e);
        EXPECT_EQ(e, -1) << "a row ends with -1: " << line;
        EXPECT_FALSE(cells.empty()) << "a row is never empty: " << line;
        EXPECT_LE(int(cells.size()) + 1, widths.at(terrain)) << line;
        for (int c : cells)
        {
            ASSERT_LT(c, int(open[terrain].size())) << line;
            // The cell may have more open sides than the mask asks for, but not fewer. Row 0 has
            // mask 3: a cell with 7 passes, since 7 & 3 is 3, and one with 5 fails, since 5 & 3 is
            // 1.
            EXPECT_EQ(open[terrain][size_t(c)] & t3d[b], t3d[b]) << terrain << " cell " << c << " for mask " << t3d[b];
        }
        rows[terrain].insert(b);
    }
    for (const auto& [terrain, width] : widths)
        EXPECT_EQ(rows[terrain].size(), 63u) << terrain;
}

namespace
{

// ok is set only when the file was opened and read to its end. After a failure, error holds the
// code and the samples may be missing or incomplete.
struct WaveFacts
{
    bool ok = false;
    unsigned error = 0;
    WaveFormat format;
    uint64_t dataBytes = 0, readBytes = 0;
    int peak = 0; // largest distance from silence, in 16-bit units
    std::vector<int> samples; // interleaved, in 16-bit units around 0
};

WaveFacts readWave(const std::string& name)
{
    GameFiles::SetGameFolder(kOut);
    WaveFacts f;
    WaveFile w;
    f.error = w.Open(name.c_str());
    if (f.error != WAVE_OK)
        return f;
    f.format = *w.Format();
    f.dataBytes = w.DataChunk().size;
    std::vector<uint8_t> buffer(4096);
    for (;;)
    {
        // Reads block by block until nothing more comes. The block size is even, so a full block
        // does not split a 16-bit sample.
        unsigned got = 0;
        f.error = w.Read(unsigned(buffer.size()), buffer.data(), &got);
        if (f.error != WAVE_OK || got == 0)
            break;
        const unsigned bytes = f.format.bitsPerSample / 8;
        for (unsigned i = 0; i + bytes <= got; i += bytes)
        {
            // Eight-bit samples are unsigned with silence at 128 and are scaled up, so 0 becomes
            // -32768 and 255 becomes 32512. Sixteen-bit ones are signed with the low byte first;
            // the cast to int16_t restores the sign.
            const int v = bytes == 1 ? (int(buffer[i]) - 128) * 256 : int(int16_t(buffer[i] | buffer[i + 1] << 8));
            f.peak = std::max(f.peak, std::abs(v));
            f.samples.push_back(v);
        }
        f.readBytes += got;
    }
    f.ok = f.error == WAVE_OK;
    return f;
}

// The number of variants the game's inventory counts: the first missing number.
int variants(const std::string& prefix, const std::string& alternative = "")
{
    GameFiles::SetGameFolder(kOut);
    int n = 0;
    while (GameFiles::Game().Exists(prefix + std::to_string(n) + ".wav") ||
           (!alternative.empty() && GameFiles::Game().Exists(alternative + std::to_string(n) + ".wav")))
        ++n;
    return n;
}

} // namespace

TEST(ArtSounds, EveryClassOurDataNamesHasVariantsFromZero)
{
    std::set<int> weapon, explosion, movement = {0, 7, 17, 19, 22, 24};
    for (const auto& l : demo().loads)
    {
        // A negative class means the load has no such sound and asks for no file.
        if (l.weaponSound >= 0)
            weapon.insert(l.weaponSound);
        if (l.explosionSound >= 0)
            explosion.insert(l.explosionSound);
    }
    weapon.insert(30); // flame mines fire it
    for (const auto& v : demo().vehicles)
        movement.insert(v.soundClass);
    for (int c : weapon)
        EXPECT_GE(variants("Media/" + std::to_string(c) + "Weapon"), 1) << "weapon class " << c;
    // An explosion class may be served by the weapon sounds of the same number, so either file is
    // accepted.
    for (int c : explosion)
        EXPECT_GE(variants("Media/" + std::to_string(c) + "Explosion", "Media/" + std::to_string(c) + "Weapon"), 1)
            << "explosion class " << c;
    for (int c : movement)
        EXPECT_GE(variants("Media/" + std::to_string(c) + "Movement"), 1) << "movement class " << c;
    // These are numbered sets too, so "Media/Mine" is looked for as Media/Mine0.wav. The
    // unnumbered Media/Mine.wav is a separate file, checked in the next test.
    for (const char* single : {"Media/Assault", "Media/Mine", "Media/Impact", "Media/Incoming", "Media/Berserk",
                               "Media/Background", "Media/0Background", "Media/1Background", "Media/2Background",
                               "Media/3Background"})
        EXPECT_GE(variants(single), 1) << single;
    for (const std::string& w : demoNations())
        EXPECT_GE(variants("Media/" + w + "/Rally"), 1) << w;
}

TEST(ArtSounds, EverySoundIsAWaveFileThePlayerTakes)
{
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(kOut / "Media"))
        if (e.is_regular_file() && e.path().extension() == ".wav")
            files.push_back(fs::relative(e.path(), kOut).string());
    // The folder is walked in no particular order; sorting keeps the order of failures the same
    // from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u);
    for (const char* fixed : {"Media/Hit.wav", "Media/Crash.wav", "Media/Airborne.wav", "Media/Mine.wav",
                                     "Media/cover.wav", "Media/avictory.wav", "Media/xvictory.wav", "Media/nvictory.wav"})
        EXPECT_TRUE(std::find(files.begin(), files.end(), fixed) != files.end()) << fixed;
    std::set<int> rates, depths, channelCounts;
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        const WaveFacts f = readWave(name);
        ASSERT_TRUE(f.ok) << "the wave reader refused it: error " << std::hex << f.error;
        // The forms the sound player accepts.
        EXPECT_EQ(f.format.formatTag, WAVE_FORMAT_PCM);
        EXPECT_TRUE(f.format.channels == 1 || f.format.channels == 2);
        EXPECT_TRUE(f.format.bitsPerSample == 8 || f.format.bitsPerSample == 16);
        EXPECT_GE(f.format.samplesPerSec, 4000u);
        EXPECT_LE(f.format.samplesPerSec, 192000u);
        // The two derived header values must agree with the basic ones: stereo at 16 bits gives
        // frames of 2 * 16 / 8 = 4 bytes, and the byte rate is that times the sample rate.
        EXPECT_EQ(f.format.blockAlign, f.format.channels * f.format.bitsPerSample / 8);
        EXPECT_EQ(f.format.avgBytesPerSec, f.format.samplesPerSec * f.format.blockAlign);
        // The whole data chunk reads, in whole sample frames, and is not silence.
        EXPECT_EQ(f.readBytes, f.dataBytes);
        EXPECT_EQ(f.dataBytes % f.format.blockAlign, 0u);
        // Length follows from the byte rate: 13230 bytes at 44100 bytes a second are 0.3 s, the
        // shortest effect allowed. Background sounds have a range of their own, 8 to 30 seconds.
        const double seconds = double(f.dataBytes) / f.format.avgBytesPerSec;
        const bool background = name.find("Background") != std::string::npos;
        EXPECT_GE(seconds, background ? 8.0 : 0.3) << seconds;
        EXPECT_LE(seconds, background ? 30.0 : 6.0) << seconds;
        EXPECT_GT(f.peak, 8000) << "too quiet";
        rates.insert(int(f.format.samplesPerSec));
        depths.insert(f.format.bitsPerSample);
        channelCounts.insert(f.format.channels);
    }
    // The player must be tried on every form it takes.
    EXPECT_GE(rates.size(), 2u);
    // Only 8 and 16 bits, and one and two channels, get past the checks above, so a count of 2
    // means that both forms occur.
    EXPECT_EQ(depths.size(), 2u);
    EXPECT_EQ(channelCounts.size(), 2u);
}

// A sound that starts or stops at a level clicks: each one rises from
// silence and falls back to it over its first and last moments.
TEST(ArtSounds, EverySoundStartsAndEndsQuietly)
{
    constexpr int kEdge = 328;   // 1% of full scale: the first and last sample
    constexpr int kStep = 2622;  // 8% of full scale: a step near either end
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(kOut / "Media"))
    {
        if (!e.is_regular_file() || e.path().extension() != ".wav")
            continue;
        const std::string name = fs::relative(e.path(), kOut).string();
        SCOPED_TRACE(name);
        const WaveFacts f = readWave(name);
        ASSERT_TRUE(f.ok);
        const size_t channels = f.format.channels;
        const size_t frames = f.samples.size() / channels;
        // Keeps the indices below in range. At 192000 samples a second, the highest rate the
        // previous test allows, near is 96 and still fits into 101 frames.
        ASSERT_GT(frames, 100u);
        // Half a millisecond at each end.
        const size_t near = std::max<size_t>(2, f.format.samplesPerSec / 2000);
        for (size_t c = 0; c < channels; ++c)
        {
            // Samples are interleaved, so the channels take turns within a frame. Each is judged
            // alone, as neighbouring values in the list belong to different channels in a stereo
            // file.
            auto at = [&](size_t frame) { return f.samples[frame * channels + c]; };
            EXPECT_LE(std::abs(at(0)), kEdge) << "channel " << c << " starts at a level";
            EXPECT_LE(std::abs(at(frames - 1)), kEdge) << "channel " << c << " ends at a level";
            int startStep = 0, endStep = 0;
            for (size_t i = 1; i < near; ++i)
            {
                startStep = std::max(startStep, std::abs(at(i) - at(i - 1)));
                // Walks backwards from the last frame: i = 1 compares the last frame with the one
                // before it.
                endStep = std::max(endStep, std::abs(at(frames - i) - at(frames - i - 1)));
            }
            EXPECT_LE(startStep, kStep) << "channel " << c << " jumps as it starts";
            EXPECT_LE(endStep, kStep) << "channel " << c << " jumps as it ends";
        }
        ++checked;
    }
    // If the folder held no sounds the loop would check nothing and pass, so a least number of
    // files is asked for.
    EXPECT_GT(checked, 40);
}

TEST(ArtSounds, SoundsDatMarksTheContinuousSets)
{
    std::ifstream in(kOut / "sounds.dat");
    ASSERT_TRUE(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    EXPECT_LE(lines.size(), 20u);
    int continuous = 0;
    for (const std::string& l : lines)
        continuous += !l.empty() && l[0] == '+' ? 1 : 0;
    // Exactly one line may start with "+", and the check below places it at index 3, the fourth
    // line. The position in the file carries meaning, so a line added above it would break this
    // test.
    EXPECT_EQ(continuous, 1);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3][0], '+');
}
