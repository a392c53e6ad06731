#pragma once

// Test support for the terrain layer: small maps written in the map file
// format, a sink that records the pieces a hex shows, probe art (every cell
// one solid colour that names its sheet, row and column) and a BMP reader of
// its own, so that expected pixels come from the files, not from the view.

#include "MapDraw.h"

#include "GameFiles.h"
#include "Random.h"
#include "Units.h"

#include "gdi/Types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace mapdraw_test
{

// The mode constants, written out here from the mode table so that the
// expected positions do not come from the view.
struct ModeTable
{
    int cs, ch, rs, rh, he, ll, tm;
};
constexpr ModeTable kModes[4] = {
    {52, 26, 60, 30, 16, 0, 30},
    {26, 13, 30, 15, 8, 0, 15},
    {150, 75, 86, 43, 50, 12, 129},
    {74, 37, 43, 21, 25, 6, 64},
};
inline int CentreX(int mode, int x) { return kModes[mode].cs * (x + 1); }
inline int CentreY(int mode, int x, int y, int level = 0)
{
    const ModeTable& m = kModes[mode];
    return (x % 2 ? m.rh : m.rs) + y * m.rs + m.tm - level * m.ll;
}

// The hex variant by the game's generator, worked here step by step: seed
// x + y, y draws thrown away, then n times the next draw.
inline int PlainVariant(int x, int y, int n)
{
    std::uint32_t seed = static_cast<std::uint32_t>(x + y);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>(seed & 0x7fffffffu) / 2147483648.0;
    };
    for (int i = 0; i < y; ++i)
        next();
    return static_cast<int>(n * next());
}

// The one-pass uniform choice of a 2D clearing among the cells open on
// every side of the mask, worked out here draw by draw.
inline int PlainClearing(int x, int y, int mask)
{
    static constexpr int table[67] = {48, 6,  7,  14, 19, 26, 27, 45, 3,  44, 50, 24, 12, 17, 5,  29, 43,
                                      58, 16, 32, 49, 8,  53, 46, 1,  2,  4,  25, 13, 41, 40, 10, 20, 57,
                                      17, 5,  15, 54, 63, 9,  36, 18, 33, 47, 31, 61, 11, 59, 39, 60, 57,
                                      22, 38, 34, 51, 30, 55, 23, 21, 62, 28, 35, 37, 42, 52, 56, 26};
    std::uint32_t seed = static_cast<std::uint32_t>(x + y);
    int chosen = 0, k = 1;
    for (int i = 0; i < 67; ++i)
    {
        if ((table[i] & mask) != mask)
            continue;
        seed = seed * 1103515245u + 12345u;
        const double draw = static_cast<double>(seed & 0x7fffffffu) / 2147483648.0;
        if (1.0 / k > draw)
            chosen = i;
        ++k;
    }
    return chosen;
}

// A map in the map file format: terrain and level rows, hexside layers
// given side by side, labels as lines.
struct FixtureMap
{
    int width = 0;
    int height = 0;
    int orientation = 0;
    int artSet = 0;
    std::vector<std::string> terrain; // one string per row, one character per column
    std::vector<std::string> levels;  // base-36 digits; empty: all 0
    struct Side
    {
        int layer, x, y, mask;
    };
    std::vector<Side> sides;
    std::vector<std::string> labels; // "x y size alignment colour text"

    FixtureMap(int w, int h) : width(w), height(h)
    {
        terrain.assign(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), ' '));
    }
    void Set(int x, int y, char code) { terrain[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = code; }
    void Level(int x, int y, int level)
    {
        if (levels.empty())
            levels.assign(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '0'));
        levels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
            static_cast<char>(level < 10 ? '0' + level : 'a' + level - 10);
    }
    void Feature(int layer, int x, int y, int mask) { sides.push_back({layer, x, y, mask}); }

    std::string Text() const
    {
        std::ostringstream s;
        s << "1 " << width << ' ' << height << " 0\n-1\n" << orientation << ' ' << artSet << '\n';
        for (const std::string& row : terrain)
            s << row << '\n';
        for (int y = 0; y < height; ++y)
            s << (levels.empty() ? std::string(static_cast<std::size_t>(width), '0')
                                 : levels[static_cast<std::size_t>(y)])
              << '\n';
        std::map<int, std::vector<std::string>> layers;
        for (const Side& side : sides)
        {
            auto& rows = layers[side.layer];
            if (rows.empty())
                rows.assign(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), ' '));
            char& c = rows[static_cast<std::size_t>(side.y)][static_cast<std::size_t>(side.x)];
            c = static_cast<char>(32 + ((c - 32) | side.mask));
        }
        for (const auto& [layer, rows] : layers)
        {
            s << static_cast<char>('a' + layer) << '\n';
            for (const std::string& row : rows)
                s << row << '\n';
        }
        s << "x\n";
        for (const std::string& label : labels)
            s << label << '\n';
        return s.str();
    }
};

inline void ReadFixture(Units& engine, const FixtureMap& map)
{
    std::istringstream in(map.Text());
    std::string error;
    ASSERT_TRUE(static_cast<Map&>(engine).Read(in, &error)) << error;
}

// The name each sheet's probe colour and file carry.
struct SheetInfo
{
    int sheet;         // the view's sheet, -1 for a file the view picks by condition
    const char* name;  // file name without size
    int cellW, cellH;  // full size
    int columns, rows; // grid
};

// Every terrain sheet of the catalogue with its grid. The probe colour of
// cell (c, r) of the i-th entry is (i + 1, r, 16 c + 8).
inline const std::vector<SheetInfo>& ProbeSheets()
{
    static const std::vector<SheetInfo> sheets = {
        {MapDraw::Sheet2DSymbols, "2DSymbols", 64, 64, 12, 8},
        {MapDraw::Sheet2DTerrain, "2DTerrain", 76, 62, 6, 38},
        {MapDraw::Sheet2DTrees, "2DTrees", 76, 62, 6, 12},
        {MapDraw::Sheet2DJungle, "2DJungle", 76, 62, 6, 12},
        {MapDraw::Sheet2DVillages, "2DVillages", 76, 62, 6, 12},
        {MapDraw::Sheet2DTrails, "2DTrails", 76, 62, 6, 12},
        {MapDraw::Sheet2DSecondary, "2DSecondary", 76, 62, 6, 12},
        {MapDraw::Sheet2DPrimary, "2DPrimary", 76, 62, 6, 12},
        {MapDraw::Sheet2DRail, "2DRail", 76, 62, 6, 12},
        {MapDraw::Sheet2DStreams, "2DStreams", 76, 62, 6, 12},
        {MapDraw::Sheet2DGully, "2DGully", 76, 62, 6, 12},
        {MapDraw::Sheet2DTrench, "2DTrench", 76, 62, 6, 12},
        {MapDraw::Sheet2DSides, "2DSides", 76, 62, 6, 14},
        {-1, "2DNormal", 76, 62, 6, 14},
        {-1, "2DSoft", 76, 62, 6, 14},
        {-1, "2DMud", 76, 62, 6, 14},
        {-1, "2DSnow", 76, 62, 6, 14},
        {MapDraw::Sheet3DTerrain, "3DTerrain", 200, 125, 6, 22},
        {-1, "3DTrees", 200, 125, 6, 6},
        {-1, "3DSnowTrees", 200, 125, 6, 6},
        {MapDraw::Sheet3DWater, "3DWater", 200, 124, 6, 2},
        {MapDraw::Sheet3DEdges, "3DEdges", 690, 175, 1, 1},
        {MapDraw::Sheet3DBridges, "3DBridges", 200, 124, 3, 2},
        {MapDraw::Sheet3DHexSides, "3DHexSides", 126, 100, 3, 6},
        {MapDraw::Sheet3DSides, "3DSides", 108, 64, 3, 11},
        {MapDraw::Sheet3DTrails, "3DTrails", 164, 86, 6, 11},
        {MapDraw::Sheet3DSecondary, "3DSecondary", 164, 86, 6, 11},
        {MapDraw::Sheet3DPrimary, "3DPrimary", 164, 86, 6, 11},
        {MapDraw::Sheet3DRail, "3DRail", 164, 86, 6, 11},
        {MapDraw::Sheet3DStreams, "3DStreams", 164, 86, 6, 11},
        {MapDraw::Sheet3DGully, "3DGully", 164, 86, 6, 11},
        {MapDraw::Sheet3DTrench, "3DTrench", 164, 86, 6, 11},
        {-1, "3DNormal", 200, 124, 6, 18},
        {-1, "3DSoft", 200, 124, 6, 18},
        {-1, "3DMud", 200, 124, 6, 18},
        {-1, "3DSnow", 200, 124, 6, 18},
    };
    return sheets;
}

inline int ProbeIndex(const std::string& name)
{
    const auto& sheets = ProbeSheets();
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (name == sheets[i].name)
            return static_cast<int>(i);
    return -1;
}

constexpr platform::ColorRef kKey = platform::RGB(255, 0, 255);

inline platform::ColorRef ProbeColour(const std::string& name, int column, int row)
{
    return platform::RGB(ProbeIndex(name) + 1, row, 16 * column + 8);
}

// An 8-bit BMP (bottom-up, 40-byte header) with the given palette indices.
inline void WriteIndexedBmp(const std::filesystem::path& path, int width, int height,
                            const std::vector<platform::ColorRef>& palette, const std::vector<std::uint8_t>& index)
{
    const int stride = (width + 3) & ~3;
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t offset = 14 + 40 + 4 * 256;
    const std::uint32_t image = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
    out.push_back('B');
    out.push_back('M');
    put(offset + image, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(8, 2);
    put(0, 4);
    put(image, 4);
    put(0, 4);
    put(0, 4);
    put(256, 4);
    put(0, 4);
    for (int i = 0; i < 256; ++i)
    {
        const platform::ColorRef c = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        out.push_back(static_cast<std::uint8_t>(platform::GetBValue(c)));
        out.push_back(static_cast<std::uint8_t>(platform::GetGValue(c)));
        out.push_back(static_cast<std::uint8_t>(platform::GetRValue(c)));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
            out.push_back(index[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]);
        for (int x = width; x < stride; ++x)
            out.push_back(0);
    }
    std::filesystem::create_directories(path.parent_path());
    // Test programs may write the same file at once: each writes its own
    // temporary file and renames it into place.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream f(temp, std::ios::binary);
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    }
    std::filesystem::rename(temp, path);
}

// One probe sheet in one size: solid cells on the key; the half size holds
// each cell at the halved corner and size, as the art is halved.
inline void WriteProbeSheet(const std::filesystem::path& folder, const SheetInfo& info, bool half)
{
    const int d = half ? 2 : 1;
    const int width = info.cellW * info.columns / d, height = info.cellH * info.rows / d;
    std::vector<platform::ColorRef> palette{kKey};
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int r = 0; r < info.rows; ++r)
        for (int c = 0; c < info.columns; ++c)
        {
            palette.push_back(ProbeColour(info.name, c, r));
            const auto colour = static_cast<std::uint8_t>(palette.size() - 1);
            const int x0 = c * info.cellW / d, y0 = r * info.cellH / d;
            for (int y = y0; y < y0 + info.cellH / d; ++y)
                for (int x = x0; x < x0 + info.cellW / d; ++x)
                    index[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
        }
    // The key comes from the top-left pixel.
    index[0] = 0;
    WriteIndexedBmp(folder / (std::string(info.name) + (half ? "50.bmp" : "100.bmp")), width, height, palette, index);
}

// The whole probe set under "<root>/Map/", written once and kept.
inline std::filesystem::path ProbeArtFolder()
{
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = std::filesystem::path(TORVALE_BINARY_DIR) / "test-view" / "probe-art-v1";
        const std::filesystem::path stamp = folder / "complete.stamp";
        if (!std::filesystem::exists(stamp))
        {
            for (const SheetInfo& info : ProbeSheets())
            {
                WriteProbeSheet(folder / "Map", info, false);
                WriteProbeSheet(folder / "Map", info, true);
            }
            std::ofstream(stamp) << "probe art\n";
        }
        return folder;
    }();
    return root;
}

// Sets the game folder for a scope.
class GameFolderScope
{
public:
    explicit GameFolderScope(const std::filesystem::path& folder) : m_old(GameFiles::Game().Root())
    {
        GameFiles::SetGameFolder(folder);
    }
    ~GameFolderScope() { GameFiles::SetGameFolder(m_old); }

private:
    std::filesystem::path m_old;
};

// A BMP read here byte by byte (8 and 24 bits, bottom-up): the expected
// pixels of the demo probes.
class SheetFile
{
public:
    explicit SheetFile(const std::filesystem::path& path)
    {
        std::ifstream f(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (m_bytes.size() < 54 || m_bytes[0] != 'B' || m_bytes[1] != 'M')
            return;
        m_offset = U32(10);
        m_width = static_cast<int>(U32(18));
        m_height = static_cast<int>(U32(22));
        m_bits = static_cast<int>(U16(28));
        const std::uint32_t colours = U32(46);
        m_stride = ((m_width * m_bits + 31) / 32) * 4;
        if (m_bits == 8)
            for (std::uint32_t i = 0; i < (colours ? colours : 256); ++i)
            {
                const std::size_t p = 54 + 4 * i;
                m_palette.push_back(platform::RGB(m_bytes[p + 2], m_bytes[p + 1], m_bytes[p]));
            }
        m_ok = (m_bits == 8 || m_bits == 24) &&
               m_bytes.size() >= m_offset + static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(m_height);
    }
    bool Ok() const { return m_ok; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    platform::ColorRef Pixel(int x, int y) const
    {
        const std::size_t row = m_offset + static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_stride);
        if (m_bits == 8)
            return m_palette[m_bytes[row + static_cast<std::size_t>(x)]];
        const std::size_t p = row + 3 * static_cast<std::size_t>(x);
        return platform::RGB(m_bytes[p + 2], m_bytes[p + 1], m_bytes[p]);
    }
    platform::ColorRef Key() const { return Pixel(0, 0); }

private:
    std::uint32_t U32(std::size_t p) const
    {
        return m_bytes[p] | (m_bytes[p + 1] << 8) | (m_bytes[p + 2] << 16) | (static_cast<std::uint32_t>(m_bytes[p + 3]) << 24);
    }
    std::uint32_t U16(std::size_t p) const { return m_bytes[p] | (m_bytes[p + 1] << 8); }

    std::vector<unsigned char> m_bytes;
    std::vector<platform::ColorRef> m_palette;
    std::size_t m_offset = 0;
    int m_width = 0, m_height = 0, m_bits = 0, m_stride = 0;
    bool m_ok = false;
};

// Records the pieces in order, with the sheet's file name.
class RecordingSink : public TerrainPieceSink
{
public:
    std::vector<TerrainPiece> pieces;
    std::vector<std::string> events; // "piece", "push", "pop"

    void Piece(const TerrainPiece& piece) override
    {
        pieces.push_back(piece);
        events.push_back("piece");
    }
    void PushClip(const platform::Region&) override { events.push_back("push"); }
    void PopClip() override { events.push_back("pop"); }
    void Clear()
    {
        pieces.clear();
        events.clear();
    }
};

inline const char* SheetName(int sheet)
{
    static const std::map<int, const char*> names = {
        {MapDraw::Sheet2DSymbols, "2DSymbols"},     {MapDraw::Sheet2DTerrain, "2DTerrain"},
        {MapDraw::Sheet2DTrees, "2DTrees"},         {MapDraw::Sheet2DJungle, "2DJungle"},
        {MapDraw::Sheet2DVillages, "2DVillages"},   {MapDraw::Sheet2DTrails, "2DTrails"},
        {MapDraw::Sheet2DSecondary, "2DSecondary"}, {MapDraw::Sheet2DPrimary, "2DPrimary"},
        {MapDraw::Sheet2DRail, "2DRail"},           {MapDraw::Sheet2DStreams, "2DStreams"},
        {MapDraw::Sheet2DGully, "2DGully"},         {MapDraw::Sheet2DTrench, "2DTrench"},
        {MapDraw::Sheet2DSides, "2DSides"},         {MapDraw::Sheet2DBase, "2DBase"},
        {MapDraw::Sheet3DTerrain, "3DTerrain"},     {MapDraw::Sheet3DTrees, "3DTrees"},
        {MapDraw::Sheet3DWater, "3DWater"},         {MapDraw::Sheet3DEdges, "3DEdges"},
        {MapDraw::Sheet3DBridges, "3DBridges"},     {MapDraw::Sheet3DHexSides, "3DHexSides"},
        {MapDraw::Sheet3DSides, "3DSides"},         {MapDraw::Sheet3DTrails, "3DTrails"},
        {MapDraw::Sheet3DSecondary, "3DSecondary"}, {MapDraw::Sheet3DPrimary, "3DPrimary"},
        {MapDraw::Sheet3DRail, "3DRail"},           {MapDraw::Sheet3DStreams, "3DStreams"},
        {MapDraw::Sheet3DGully, "3DGully"},         {MapDraw::Sheet3DTrench, "3DTrench"},
        {MapDraw::Sheet3DBase, "3DBase"},
    };
    const auto it = names.find(sheet);
    return it == names.end() ? "?" : it->second;
}

// "2DTerrain (4,15) @104,61": a 2D piece by its cell.
inline std::string Cell2DText(const TerrainPiece& p)
{
    std::ostringstream s;
    s << SheetName(p.sheet) << " (" << p.sx / 76 << ',' << p.sy / 62 << ") @" << p.cx << ',' << p.cy;
    if (p.w != 76 || p.h != 62 || p.sx % 76 || p.sy % 62)
        s << " !size";
    return s.str();
}

// "3DEdges 115,81 116x88 @92,151": any piece with its source rectangle.
inline std::string PieceText(const TerrainPiece& p)
{
    std::ostringstream s;
    s << SheetName(p.sheet) << ' ' << p.sx << ',' << p.sy << ' ' << p.w << 'x' << p.h << " @" << p.cx << ',' << p.cy;
    return s.str();
}

// The view with its protected parts in reach, and the hex states the layers
// above answer (destroyed, cratered, works) settable.
class TestView : public MapDraw
{
public:
    using MapDraw::MapDraw;
    using MapDraw::DrawHotSpot;
    using MapDraw::FrontClipRegion;
    using MapDraw::LabelFontIndex;
    using MapDraw::StoreViewMode;

    std::set<std::pair<int, int>> destroyed;
    std::set<std::pair<int, int>> cratered;
    std::map<std::pair<int, int>, int> works;

    bool IsHexDestroyed(int x, int y) const override { return destroyed.count({x, y}) != 0; }
    bool IsHexCratered(int x, int y) const override { return cratered.count({x, y}) != 0; }
    DirectionMask MarkedSides(int x, int y) const override
    {
        const auto it = works.find({x, y});
        return it == works.end() ? DirectionMask() : DirectionMask(it->second);
    }
};

} // namespace mapdraw_test
