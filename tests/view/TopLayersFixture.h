#pragma once

// The top layers of the map view (3D units, animation, shading) on the small
// battle of the unit layer's tests, with 3D art of our own in which every
// cell is one solid colour naming its sheet and cell: red tells the sheet,
// green the row (and the infantry sheet), blue the column. Figures, bases,
// vehicles and 3D symbols are squares at their cell's centre, so that the
// pieces beneath them still show around them.

#include "Draw.h"

#include "ForcesDrawFixture.h"

#include "Command.h"
#include "LoadType.h"

#include "gdi/Bitmap.h"
#include "system/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace top_test
{

using namespace forces_test;
using platform::Bitmap;
using platform::Point;

// The engine of the top layer, with automatic control per side set by the test.
class TopEngine : public RulesEngineOn<Command>
{
public:
    int AIControl(int side) const override
    {
        return side == 0 || side == 1 ? control[static_cast<std::size_t>(side)] : 0;
    }
    std::array<int, 2> control{0, 0};
};

constexpr int kRepublican = 41;
constexpr int kNationalist = 40;
constexpr int kGerman = 0;
constexpr int kGermanSS = 19; // borrows the German figures

inline int NationProbe(int nationality)
{
    switch (nationality)
    {
    case kRepublican:
        return 0;
    case kNationalist:
        return 1;
    case kGerman:
        return 2;
    default:
        return 3;
    }
}

// The colours of the 3D probe art.
inline ColorRef Sym3D(int n)
{
    return RGB(10, n / 12, (n % 12) * 16 + 8);
}
inline ColorRef Vehicle3D(int column, int row)
{
    return RGB(30, row, column * 16 + 8);
}
inline ColorRef Ground3D(int column, int row)
{
    return RGB(50, row, column * 16 + 8);
}
inline ColorRef Base3D(int nationality, int column)
{
    return RGB(70 + 4 * NationProbe(nationality), 0, column * 16 + 8);
}
inline ColorRef Figure3D(int nationality, int sheet, int column, int row)
{
    return RGB(110 + 4 * NationProbe(nationality), sheet * 8 + row, column * 16 + 8);
}
inline ColorRef Blast(int frame, int row)
{
    return RGB(150, row, frame * 12 + 4);
}

// The infantry sheets the art holds (a, b, e, g); the others are missing.
inline const std::vector<int>& FigureSheets()
{
    static const std::vector<int> sheets{0, 1, 4, 6};
    return sheets;
}

// A sheet of columns x rows cells of w x h, each a square of the given size
// at the cell's centre (the whole cell for 0), coloured by the function.
inline void WriteCells(const std::filesystem::path& file, int columns, int rows, int w, int h, int square,
                       bool half, const std::function<ColorRef(int, int)>& colour)
{
    const int d = half ? 2 : 1;
    const int width = columns * w / d, height = rows * h / d;
    std::vector<ColorRef> palette{kKey};
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            palette.push_back(colour(c, r));
            const auto entry = static_cast<std::uint8_t>(palette.size() - 1);
            int x0 = c * w / d, y0 = r * h / d, cw = w / d, ch = h / d;
            if (square)
            {
                x0 += (cw - square / d) / 2;
                y0 += (ch - square / d) / 2;
                cw = ch = square / d;
            }
            for (int y = y0; y < y0 + ch; ++y)
                for (int x = x0; x < x0 + cw; ++x)
                    index[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)] = entry;
        }
    index[0] = 0;
    WriteIndexedBmp(file, width, height, palette, index);
}

// What an art folder leaves out or spoils, for the bad-input rows.
struct ArtFaults
{
    bool noVehicles = false;
    bool truncatedFigures = false; // Republican sheet b cut short
    bool smallBases = false;       // Republican bases a quarter of their size
    bool noLists = false;
};

inline std::filesystem::path TopArtFolder(const ArtFaults& faults = {})
{
    std::string name = "top-art-v1";
    if (faults.noVehicles)
        name += "-novehicles";
    if (faults.truncatedFigures)
        name += "-truncated";
    if (faults.smallBases)
        name += "-smallbases";
    if (faults.noLists)
        name += "-nolists";
    const std::filesystem::path root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / name;
    const std::filesystem::path stamp = root / "complete.stamp";
    if (std::filesystem::exists(stamp))
        return root;
    // The unit layer's 2D art first.
    const std::filesystem::path base = ForcesArtFolder(false);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".bmp")
            continue;
        const auto target = root / std::filesystem::relative(entry.path(), base);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
    }
    for (bool half : {false, true})
    {
        const std::string size = half ? "50" : "100";
        WriteCells(root / "Map" / ("3DSymbols" + size + ".bmp"), 12, 3, 128, 128, 16, half,
                   [](int c, int r) { return Sym3D(r * 12 + c); });
        WriteCells(root / "Map" / ("3DNormal" + size + ".bmp"), 6, 18, 200, 124, 0, half, Ground3D);
        if (!faults.noVehicles)
            WriteCells(root / "Map" / ("3DVehicles" + size + ".bmp"), 6, 4, 140, 108, 24, half, Vehicle3D);
        WriteCells(root / "Map" / ("2DExplosions" + size + ".bmp"), 20, 8, 64, 64, 0, half, Blast);
        WriteCells(root / "Map" / ("3DExplosions" + size + ".bmp"), 20, 8, 64, 64, 0, half, Blast);
        for (int nation : {kRepublican, kNationalist, kGerman, kGermanSS})
        {
            const std::string word = NationalityNameOrX(nation).c_str();
            const bool small = faults.smallBases && nation == kRepublican;
            WriteCells(root / word / ("3DBases" + size + ".bmp"), 2, 1, small ? 64 : 128, small ? 64 : 128,
                       40, half, [nation](int c, int) { return Base3D(nation, c); });
            // A borrower has bases of its own but no figures.
            for (int sheet : nation == kGermanSS ? std::vector<int>{} : FigureSheets())
            {
                const auto file =
                    root / word /
                    ("3DInfantry" + size + std::string(1, static_cast<char>('a' + sheet)) + ".bmp");
                WriteCells(file, 12, 4, 100, 100, 20, half,
                           [nation, sheet](int c, int r) { return Figure3D(nation, sheet, c, r); });
                if (faults.truncatedFigures && nation == kRepublican && sheet == 1)
                    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
            }
        }
    }
    if (!faults.noLists)
    {
        std::filesystem::create_directories(root / "Info");
        // Misc: the mortar (picture 2) on sheet e. HvyWeapons: the MG
        // (picture 1) on e. Guns: 0 and 1 name no sheet, 2 is g.
        std::ofstream(root / "Info" / "Misc.dat") << "0 0 4\n";
        std::ofstream(root / "Info" / "HvyWeapons.dat") << "4 4\n";
        std::ofstream(root / "Info" / "Guns.dat") << "13 -1 6";
    }
    std::ofstream(stamp) << "top art\n";
    return root;
}

// The view with a frame recorder: every frame an animation shows, and when
// it was shown. A frame may be given a drawing time, taken on the clock.
class TestDraw : public Draw
{
public:
    using Draw::Draw;
    using Draw::DrawSymbol3D;
    std::vector<Bitmap> frames;
    std::vector<std::uint64_t> frameTimes;
    bool recordFrames = false;
    int frameCost = 0;

protected:
    void OnAnimationFrame() override
    {
        platform::pause(frameCost);
        if (recordFrames)
        {
            frames.push_back(frontSurface().clone());
            frameTimes.push_back(platform::tickCount());
        }
    }
};

class TopLayersTest : public mapdraw_test::BuiltViewTest<TopEngine, TestDraw>
{
protected:
    void Make(const FixtureMap& map, int mode = 0, int width = 600, int height = 450,
              const ArtFaults& faults = {})
    {
        MakeView(map, TopArtFolder(faults), width, height);
        view->SetHotSpot(-1, -1);
        view->SetViewMode(mode, false);
    }

    // A pixel of what the window shows, in map pixels.
    ColorRef Shown(int x, int y)
    {
        return view->frontSurface().pixel(x - view->ScrollOriginX(), y - view->ScrollOriginY());
    }
    static ColorRef PixelOf(const Bitmap& frame, const TestDraw& v, int x, int y)
    {
        return frame.pixel(x - v.ScrollOriginX(), y - v.ScrollOriginY());
    }
};

// Every pixel of two pictures of one size is the same.
inline bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

} // namespace top_test
