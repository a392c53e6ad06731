/*
 * Builds one small hard-coded hex map and paints it with the sprite sheets found in the game
 * folder, saving PNG images to look at. Terrain, levels, paths and hexside marks are first
 * gathered as six-bit direction masks, and the 2D and 3D painters then turn those masks into sheet
 * cells. Drawing order matters throughout: the 2D view works in layers over the whole map, while
 * the 3D view finishes each hex from back to front so that nearer ones cover it. A sheet that
 * fails to load is skipped when drawing, so a preview still appears without its pieces. Separate
 * routines paint a small board of 3D figures and the waveforms of the sound files.
 */
#include "Preview.h"
#include "Random.h"
#include "Sheets.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <fstream>
#include <sstream>
#include <map>
#include <stdexcept>

namespace artgen
{

namespace fs = std::filesystem;

namespace
{

// The two tables below hold H strings of W characters and are read as [y][x], while the map itself
// is indexed [x][y]. Changing either size means changing the strings with it.
constexpr int W = 12, H = 9;

// The made-up map. Terrain letters: . clear, w water, s shallow, t trees, j jungle, v village,
// T town, c city, i industrial, f field, b brush, o orchard, g grass, r rough, m marsh, h hard,
// k broken, d sand, y vineyard, p rice paddy, x impassible.
const char* kTerrain[H] = {"ttt.ffw..ccc", "ttt.ffw.TTcc", "tt..ffs.wTci", "bb.v.fwg..ii", ".ovv..w.kk..",
                           "oo...gw.rr.h", "yy..mms..dd.", "pp.mmmw..ddx", "pp..jjw...xx"};
// One digit per hex, turned into a number by subtracting '0', so levels are limited to 0 to 9. The
// digit also picks the ground row of the Normal sheets.
const char* kLevel[H] = {"000000000111", "000000000112", "000000000122", "110000000122", "221000001222",
                         "332100000111", "343210000000", "343210000000", "232100000000"};

// Bit d of each mask stands for direction d, counted clockwise as Up, UpR, DnR, Dn, DnL, UpL. The
// opposite direction is therefore always (d + 3) % 6. A path running straight up and down gives 1
// | 8 = 9.
struct Hex
{
    char terrain = '.';
    int level = 0;
    int trail = 0, secondary = 0, primary = 0, rail = 0, stream = 0, gully = 0;
    std::array<int, 14> sides{}; // hexside masks by 2DSides row
};

struct Map
{
    Hex hex[W][H];
    // neighbour() happily returns coordinates outside the map, so its result has to pass this test
    // before it is used as an index.
    bool on(int x, int y) const { return x >= 0 && x < W && y >= 0 && y < H; }
};

// Odd columns sit half a hex higher than even ones, so the row of a diagonal neighbour depends on
// the parity of x. From (3,2) UpR leads to (4,1), and from the even column (4,1) DnL leads back to
// (3,2). No bounds are checked here.
void neighbour(int x, int y, int d, int& nx, int& ny)
{
    const bool odd = x & 1;
    static const int dx[6] = {0, 1, 1, 0, -1, -1};
    nx = x + dx[d];
    ny = y;
    switch (d)
    {
    case kUp: ny = y - 1; break;
    case kDn: ny = y + 1; break;
    case kUpR: case kUpL: ny = odd ? y - 1 : y; break;
    case kDnR: case kDnL: ny = odd ? y : y + 1; break;
    }
}

// Tries the six neighbours in turn and returns the direction that lands on the second hex. Two
// hexes that do not touch throw, so a mistyped path stops the preview instead of drawing a gap.
int direction(int ax, int ay, int bx, int by)
{
    for (int d = 0; d < 6; ++d)
    {
        int nx, ny;
        neighbour(ax, ay, d, nx, ny);
        if (nx == bx && ny == by)
            return d;
    }
    throw std::logic_error("preview path is not connected");
}

// Links consecutive hexes by setting the direction bit on one and the opposite bit on the other.
// Bits are added with OR, so several paths through a hex join. For the first two hexes of the
// primary road, (0,6) and (1,6), the direction is 1: the first gets bit 1 and the second bit 4.
// The member pointer selects which mask is filled. The coordinates must lie on the map.
void path(Map& m, int Hex::*mask, std::initializer_list<std::pair<int, int>> hexes)
{
    const std::vector<std::pair<int, int>> h(hexes);
    for (size_t i = 0; i + 1 < h.size(); ++i)
    {
        const int d = direction(h[i].first, h[i].second, h[i + 1].first, h[i + 1].second);
        m.hex[h[i].first][h[i].second].*mask |= 1 << d;
        m.hex[h[i + 1].first][h[i + 1].second].*mask |= 1 << ((d + 3) % 6);
    }
}

// Marks a hexside in one row of the sides table. With twoSided the neighbour gets the same side
// under its opposite direction, which drawSides() relies on when it is called with all = false.
void side(Map& m, int row, int x, int y, int d, bool twoSided)
{
    m.hex[x][y].sides[size_t(row)] |= 1 << d;
    int nx, ny;
    neighbour(x, y, d, nx, ny);
    if (twoSided && m.on(nx, ny))
        m.hex[nx][ny].sides[size_t(row)] |= 1 << ((d + 3) % 6);
}

Map buildMap()
{
    Map m;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            m.hex[x][y].terrain = kTerrain[y][x];
            m.hex[x][y].level = kLevel[y][x] - '0';
        }
    path(m, &Hex::primary, {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 5}, {5, 5}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 3}, {11, 3}});
    path(m, &Hex::secondary, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 4}, {5, 5}});
    path(m, &Hex::trail, {{0, 1}, {1, 1}, {2, 1}, {3, 2}});
    path(m, &Hex::secondary, {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}});
    path(m, &Hex::rail, {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}});
    path(m, &Hex::stream, {{2, 8}, {3, 8}, {4, 7}, {5, 7}, {6, 6}});
    path(m, &Hex::gully, {{10, 5}, {10, 6}, {10, 7}});
    // Hedges and a wall around the fields, a fence by the village, cliffs and slopes on the hill.
    for (auto [x, y, d] : std::initializer_list<std::array<int, 3>>{{4, 0, kDnL}, {4, 1, kDnL}, {4, 2, kDnL}, {4, 2, kDn}, {5, 2, kDn}, {5, 3, kDnL}})
        side(m, 1, x, y, d, true);
    for (auto [x, y, d] : std::initializer_list<std::array<int, 3>>{{8, 1, kUpR}, {8, 1, kDnR}, {8, 2, kDnR}})
        side(m, 2, x, y, d, true);
    side(m, 10, 2, 4, kDnR, true);
    side(m, 10, 2, 4, kDn, true);
    // The level loop below marks a one-level step only where x < 6 and y >= 6. These two edges of
    // hex (11,1), which stands one level above (11,0) and (10,0), are therefore set by hand.
    side(m, 8, 11, 0, kDn, true);
    side(m, 8, 10, 0, kDnR, true);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int d = 0; d < 6; ++d)
            {
                int nx, ny;
                neighbour(x, y, d, nx, ny);
                if (!m.on(nx, ny))
                    continue;
                // The difference is positive when the neighbour is higher, so the mark goes on the
                // lower hex alone. Hex (2,4) at level 1 has (1,5) at level 3 to its DnL: k is 2
                // and row 5 gets that bit. A step of 1 goes to row 7, and only in the lower left
                // part of the map.
                const int k = m.hex[nx][ny].level - m.hex[x][y].level;
                if (k >= 2 || (k == 1 && x < 6 && y >= 6))
                    m.hex[x][y].sides[k >= 2 ? 5 : 7] |= 1 << d;
            }
    return m;
}

// A sheet read back from the game folder, with its transparency applied.
struct Sheet
{
    QImage img;
    bool ok() const { return !img.isNull(); }
};

// Returns an empty Sheet when the file cannot be read, which ok() reports. Otherwise the top left
// pixel gives the transparent colour, and pixels of that colour anywhere in the sheet are cleared,
// inside pictures too. Alpha is masked out of the comparison.
Sheet load(const fs::path& file)
{
    QImage img(QString::fromStdString(file.string()));
    if (img.isNull())
        return {};
    // The loop below treats each scan line as an array of 32-bit QRgb values, so the image must
    // have this format first.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
    {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((p[x] | 0xff000000u) == (key | 0xff000000u))
                p[x] = 0;
    }
    return {img};
}

// Geometry, sheets and painter of one 2D image. The painter is borrowed: the caller sets it before
// drawing and keeps it alive. Column step cs, row step rs, half row rh and top margin tm are in
// pixels of the chosen mode.
struct View
{
    int mode; // 0 or 1
    int cs, rs, rh, tm;
    std::map<std::string, Sheet> sheets;
    QPainter* p = nullptr;

    int cx(int x) const { return cs * (x + 1); }
    // Even columns start a full row down and odd ones half a row. In mode 0 hex (0,0) is centred
    // at y = 60 + 30 = 90 and (1,0) at 30 + 30 = 60. The level is multiplied by 0, so height does
    // not move anything in the 2D views.
    int cy(int x, int y, int level) const { return ((x & 1) ? rh : rs) + rs * y + tm - 0 * level; }

    // Draws a piece centred on (px, py) without scaling. Size and source position are given for
    // the 100 % sheet and halved in mode 1, but px and py are already pixels of the target image
    // and must not be doubled by the caller.
    void piece(const std::string& sheet, int px, int py, int w, int h, int sx, int sy)
    {
        auto it = sheets.find(sheet);
        if (it == sheets.end() || !it->second.ok())
            return;
        if (mode == 1)
        {
            w /= 2;
            h /= 2;
            sx /= 2;
            sy /= 2;
        }
        p->drawImage(QRect(px - w / 2, py - h / 2, w, h), it->second.img, QRect(sx, sy, w, h));
    }
    // The sheets drawn through here share a 76 by 62 grid. Column 5, row 1 starts at (380, 62),
    // which piece() halves to (190, 31) in mode 1.
    void cell(const std::string& sheet, int px, int py, int col, int row)
    {
        piece(sheet, px, py, 76, 62, col * 76, row * 62);
    }
};

// Gives the same hex the same picture on each run. The seed depends on x + y alone, so the y extra
// draws separate hexes on one diagonal. Calls with another n scale the same random number: a draw
// of 0.4 gives 2 for n = 6 and 0 for n = 2.
int variant(int x, int y, int n)
{
    RandomSC r(uint32_t(x + y));
    for (int i = 0; i < y; ++i)
        r.Next();
    return int(n * r.Next());
}

// Finds the cell that shows exactly this set of directions. Callers split the index by six cells
// per row, so 13 means column 1, row 2. A mask that is not in the table falls back to cell 0.
int t2d(int mask)
{
    for (int i = 0; i < 67; ++i)
        if (kT2D[i] == mask)
            return i;
    return 0;
}

bool isWater(char t)
{
    return t == 'w' || t == 's';
}

// Draws the marks of one sides row for one hex. With all = false just the sides that belong to
// this hex are drawn, which suits marks stored on both hexes. Marks stored on one hex need all =
// true, or they may be left out.
void drawSides(View& v, const Map& m, int x, int y, int row, bool all)
{
    static const int column[6] = {1, 5, 3, 0, 4, 2}; // by direction Up, UpR, DnR, Dn, DnL, UpL
    const int mask = m.hex[x][y].sides[size_t(row)];
    for (int d = 0; d < 6; ++d)
    {
        if (!(mask & (1 << d)))
            continue;
        const bool even = (x & 1) == 0;
        // Of the two hexes sharing a side exactly one passes this test. An even hex owns its UpR
        // side, for example, and the odd hex across it does not own DnL. Without the rule a
        // mirrored hedge would be painted twice.
        const bool mine = even ? (d == kUp || d == kUpR || d == kDnL) : (d == kDnR || d == kDn || d == kUpL);
        if (!all && !mine)
            continue;
        const bool lower = d == kDn || d == kDnR || d == kDnL;
        // The cell is pushed towards the side it shows: up for the three upper directions, down
        // for the lower ones, by half as much in mode 1.
        const int off = (v.mode == 1 ? 5 : 10) * (lower ? 1 : -1);
        v.cell("2DSides", v.cx(x), v.cy(x, y, 0) + off, column[d], row);
    }
}

void draw2D(View& v, const Map& m)
{
    // Each pass covers the whole map before the next begins. A cell is 76 pixels wide but columns
    // are 52 apart, so cells reach into neighbouring hexes, and ground drawn hex by hex would
    // cover roads and woods already placed there.
    for (int pass = 1; pass <= 6; ++pass)
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
            {
                const Hex& h = m.hex[x][y];
                const int cx = v.cx(x), cy = v.cy(x, y, h.level), v6 = variant(x, y, 6);
                const bool water = isWater(h.terrain);
                switch (pass)
                {
                case 1:
                    if (water)
                    {
                        v.cell("2DTerrain", cx, cy, v6, h.terrain == 's' ? 1 : 2);
                        // Collects the sides facing land. A neighbour off the map does not count,
                        // so water running off the border gets no shore there.
                        int shore = 0;
                        for (int d = 0; d < 6; ++d)
                        {
                            int nx, ny;
                            neighbour(x, y, d, nx, ny);
                            if (m.on(nx, ny) && !isWater(m.hex[nx][ny].terrain))
                                shore |= 1 << d;
                        }
                        // drawSides() reads its mask from a Map, so the shore goes into an
                        // otherwise empty one. It is known to this hex alone, hence all = true.
                        Map copy;
                        copy.hex[x][y].sides[4] = shore;
                        drawSides(v, copy, x, y, 4, true);
                    }
                    else
                    {
                        v.cell("2DNormal", cx, cy + 1, v6, h.level);
                        // Terrain not listed gets plain ground here. Woods, orchards and buildings
                        // follow in pass 4, above the roads.
                        static const std::map<char, int> overlay = {{'f', 8}, {'b', 33}, {'y', 34}, {'m', 22},
                                                                    {'h', 20}, {'k', 14}, {'d', 0}, {'p', 10},
                                                                    {'g', 11}};
                        auto it = overlay.find(h.terrain);
                        if (it != overlay.end())
                            v.cell("2DTerrain", cx, cy, v6, it->second);
                    }
                    break;
                case 2:
                    if (water)
                        break;
                    // A trail is looked up with the secondary road's directions added, so that it
                    // meets the road, and the road is then painted over the shared part. Hex (3,2)
                    // has trail 32 and secondary 9: the trail cell is the one for 41, the road
                    // cell the one for 9. Secondary roads join primary ones in the same way, so
                    // this order must stay.
                    if (h.trail)
                        v.cell("2DTrails", cx, cy, t2d(h.trail | h.secondary) % 6, t2d(h.trail | h.secondary) / 6);
                    if (h.secondary)
                        v.cell("2DSecondary", cx, cy, t2d(h.secondary | h.primary) % 6, t2d(h.secondary | h.primary) / 6);
                    if (h.primary)
                        v.cell("2DPrimary", cx, cy, t2d(h.primary) % 6, t2d(h.primary) / 6);
                    break;
                case 3:
                    if (!water && h.gully)
                        v.cell("2DGully", cx, cy, t2d(h.gully | h.stream) % 6, t2d(h.gully | h.stream) / 6);
                    if (!water && h.stream)
                        v.cell("2DStreams", cx, cy, t2d(h.stream) % 6, t2d(h.stream) / 6);
                    // Within the pass later rows lie over earlier ones. These rows are stored on
                    // both hexes, so drawSides() paints each side from its owner only.
                    for (int row : {0, 2, 1, 9, 8})
                        drawSides(v, m, x, y, row, false);
                    drawSides(v, m, x, y, 6, true);
                    for (int row : {10, 11, 12})
                        drawSides(v, m, x, y, row, false);
                    if (!water && h.rail)
                        v.cell("2DRail", cx, cy, t2d(h.rail) % 6, t2d(h.rail) / 6);
                    break;
                case 4:
                {
                    // A wood, jungle or village crossed by any path takes a cell with open lanes
                    // instead of its plain picture.
                    const int lanes = h.trail | h.secondary | h.primary | h.rail | h.stream | h.gully;
                    const char t = h.terrain;
                    if (lanes && (t == 't' || t == 'j' || t == 'v'))
                    {
                        RandomChoice choice(uint32_t(x + y));
                        int pick = 0;
                        // Accepts each cell that is open at least in the needed directions and
                        // keeps the last one Offer() takes. For lanes 9 a cell with mask 41
                        // qualifies and one with mask 8 does not. If none fits, pick stays 0.
                        for (int i = 0; i < 67; ++i)
                            if ((kT2D[i] & lanes) == lanes && choice.Offer())
                                pick = i;
                        v.cell(t == 'j' ? "2DJungle" : t == 'v' ? "2DVillages" : "2DTrees", cx, cy, pick % 6, pick / 6);
                        break;
                    }
                    static const std::map<char, int> rows = {{'o', 21}, {'r', 32}, {'v', 6}, {'T', 7},
                                                             {'c', 5},  {'i', 19}, {'x', 23}};
                    if (t == 't')
                        v.cell("2DTerrain", cx, cy, v6, 3 + variant(x, y, 2));
                    else if (t == 'j')
                        v.cell("2DTerrain", cx, cy, v6, 12 + variant(x, y, 2));
                    else if (auto it = rows.find(t); it != rows.end())
                        v.cell("2DTerrain", cx, cy, t == 'x' ? 0 : v6, it->second);
                    break;
                }
                case 5:
                    // Rows 5 and 7 are stored on the lower hex only, so they are drawn in full.
                    // They come after woods and buildings and lie on top of them.
                    drawSides(v, m, x, y, 5, true);
                    drawSides(v, m, x, y, 3, false);
                    drawSides(v, m, x, y, 7, true);
                    break;
                case 6:
                    if (water)
                    {
                        // Passes 2 and 3 skip paths on water, and this pass puts a bridge there
                        // instead. Streams and gullies are left out as they need none. The first
                        // axis that matches wins: 0 for Up and Dn, 1 for UpR and DnL, 2 for DnR
                        // and UpL. The primary road in water hex (6,4) runs from DnL to UpR, so it
                        // takes column 1 of row 16.
                        const int any = h.trail | h.secondary | h.primary | h.rail;
                        int g = -1;
                        if (any & ((1 << kUp) | (1 << kDn)))
                            g = 0;
                        else if (any & ((1 << kUpR) | (1 << kDnL)))
                            g = 1;
                        else if (any & ((1 << kDnR) | (1 << kUpL)))
                            g = 2;
                        if (g >= 0)
                        {
                            if (h.primary)
                                v.cell("2DTerrain", cx, cy, g, 16);
                            else if (h.rail)
                                v.cell("2DTerrain", cx, cy, g + 3, 16);
                            else if (h.secondary)
                                v.cell("2DTerrain", cx, cy, g + 3, 15);
                            else
                                v.cell("2DTerrain", cx, cy, g, 15);
                        }
                    }
                    break;
                }
            }
}

// A few counters as the map view composes them: background, picture, marks.
void counters(View& v, bool nato)
{
    // The meaning of picture depends on kind: vehicles count four per row in their sheet and teams
    // five per row in theirs. A mark is an index into 2DSymbols at twelve per row, and 0 means no
    // mark.
    struct Piece
    {
        int x, y;
        const char* nation;
        int kind; // 0 vehicle, 1 team, 2 leader
        int picture, facing, mark;
    };
    const Piece pieces[] = {{0, 5, "Republican", 1, 1, 0, 0},  {0, 5, "Republican", 2, 0, 0, 0},
                            {1, 4, "Republican", 1, 2, 0, 28}, {2, 3, "Nationalist", 0, 4, 1, 0},
                            {4, 3, "Nationalist", 1, 1, 0, 29}, {4, 3, "Nationalist", 1, 3, 0, 0},
                            {8, 5, "Nationalist", 0, 5, 4, 0}, {9, 6, "Republican", 0, 0, 2, 0}};
    const int s = v.mode == 1 ? 2 : 4;
    std::map<std::string, int> stackCount;
    for (const Piece& c : pieces)
    {
        const int cx = v.cx(c.x), cy = v.cy(c.x, c.y, 0);
        const std::string key = std::to_string(c.x) + "," + std::to_string(c.y);
        // Counts the pieces already drawn on the hex, so the order of the array is the order of
        // the stack from bottom to top.
        const int k = stackCount[key]++;
        // Each further team or leader lies s pixels to the right and up. In mode 0 the first is at
        // (cx - 2, cy + 2) and the second at (cx + 2, cy - 2), which keeps a pair centred.
        // Vehicles always sit on the centre.
        const int px = c.kind == 0 ? cx : cx - (v.mode ? 1 : 2) + k * s, py = c.kind == 0 ? cy : cy + (v.mode ? 1 : 2) - k * s;
        const std::string sym = std::string(c.nation) + "/2DSymbols";
        v.piece(sym, px, py, 64, 64, (c.kind == 0 ? 3 : 0) * 64, 0);
        if (c.kind == 0)
        {
            v.piece("2DVehicles", px, py, 50, 24, 50 * (c.picture % 4), 24 * (c.picture / 4));
            // The facing symbols start at index 30. Facing 4 gives 34, which is column 10 of row
            // 2.
            v.piece("2DSymbols", px, py, 64, 64, 64 * ((30 + c.facing) % 12), 64 * ((30 + c.facing) / 12));
        }
        else if (nato)
        {
            const int n = c.kind == 2 ? 52 : 55;
            v.piece("2DSymbols", px, py, 64, 64, 64 * (n % 12), 64 * (n / 12));
        }
        else
        {
            // Rows of this sheet are 38 pixels apart while 36 are drawn, starting 2 pixels down.
            v.piece("2DUnits", px, py, 44, 36, 44 * (c.picture % 5), 38 * (c.picture / 5) + 2);
            if (c.kind == 2)
                v.piece("2DSymbols", px, py, 64, 64, 64 * 6, 64 * 5);
        }
        // Drawn last so that the mark stays visible on top of the picture.
        if (c.mark)
            v.piece("2DSymbols", px, py, 64, 64, 64 * (c.mark % 12), 64 * (c.mark / 12));
    }
}

void outlines(View& v)
{
    v.p->setPen(QPen(QColor(99, 99, 99), 1));
    // Half the length of the flat top edge. The side corners lie cs - he from the centre, 36
    // pixels in mode 0, and 36 + 16 equals the column step of 52, so neighbouring outlines share
    // their corners.
    const double he = v.mode == 0 ? 16 : 8;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
        {
            const int cx = v.cx(x), cy = v.cy(x, y, 0);
            QPolygon poly;
            poly << QPoint(int(cx - he), cy - v.rh) << QPoint(int(cx + he), cy - v.rh) << QPoint(cx + v.cs - int(he), cy)
                 << QPoint(int(cx + he), cy + v.rh) << QPoint(int(cx - he), cy + v.rh) << QPoint(cx - v.cs + int(he), cy);
            v.p->drawPolygon(poly);
        }
}


// The counterpart of t2d() for the 3D sheets, which have their own table. The index also selects a
// list read by readClearings(). An unknown mask again gives 0.
int t3d(int mask)
{
    for (int i = 0; i < 63; ++i)
        if (kT3D[i] == mask)
            return i;
    return 0;
}

// Figures on the 3D map, placed as the 3D unit pass places them: each counter in the slot of its
// facing on the hex's base outline, all bases first, then the figures, the slots in the order
// Up, UpR, UpL, DnR, DnL, Dn.
struct Figure
{
    int x, y;
    const char* nation;
    int facing;   // 0-5: Up, UpR, DnR, Dn, DnL, UpL
    char sheet;   // infantry sheet letter, or 'V' for a vehicle
    int row;      // infantry row, or the vehicle picture
    // Moves the source six columns to the right, where the same six facings are repeated for
    // figures on the ground.
    bool ground = false;
    bool highlighted = false;
};

// The point of a slot on the hex's base outline: (a, b, c) = (32, 48, 12) in mode 2, halved in 3.
QPoint slotPoint(QPoint centre, int facing, bool half)
{
    // At full size UpR is offset by (48, -12) and Dn by (0, 32). Slots further down the screen are
    // nearer to the viewer, which is why kSlotOrder ends with Dn.
    const int a = half ? 16 : 32, b = half ? 24 : 48, c = half ? 6 : 12;
    static const int sx[6] = {0, 1, 1, 0, -1, -1}, sy[6] = {-1, -1, 1, 1, 1, -1};
    return facing == kUp || facing == kDn ? centre + QPoint(0, sy[facing] * a)
                                          : centre + QPoint(sx[facing] * b, sy[facing] * c);
}

using PieceFn = std::function<void(const std::string&, int, int, int, int, int, int)>;

// The base (teams and leaders only) or the figure of one slot; pieces are given at 100 %.
void slotPiece(const PieceFn& piece, bool half, QPoint centre, const Figure& f, bool base)
{
    const std::string size = half ? "50" : "100";
    // The slot position is already in target pixels, whereas sizes and source positions are given
    // at 100 %. That is why the lift of a standing figure, 16 or 8, is chosen here and not left to
    // the piece function.
    const QPoint at = slotPoint(centre, f.facing, half);
    if (base)
    {
        // Teams (row 1-3) and leaders (sheet a) stand on bases; weapons and vehicles do not.
        if (f.sheet != 'V' && (f.sheet == 'a' || f.row > 0))
            piece(std::string(f.nation) + "/3DBases" + size, at.x(), at.y(), 128, 128, f.highlighted ? 128 : 0, 0);
    }
    else if (f.sheet == 'V')
        piece("Map/3DVehicles" + size, at.x(), at.y(), 140, 108, 140 * f.facing, 108 * f.row);
    else
        piece(std::string(f.nation) + "/3DInfantry" + size + f.sheet, at.x(), at.y() - (half ? 8 : 16), 100, 100,
              100 * (f.facing + (f.ground ? 6 : 0)), 100 * f.row);
}

// The slots in drawing order: Up first, then the ones a clip may cut.
constexpr int kSlotOrder[6] = {kUp, kUpR, kUpL, kDnR, kDnL, kDn};

// Like View, but fixed at full size, so piece() halves nothing. It also holds the clearing lists
// and the figures that draw3D() needs, all filled in before drawing starts.
struct View3D
{
    std::map<std::string, Sheet> sheets;
    QPainter* p = nullptr;
    std::vector<std::vector<int>> treeRows, villageRows, orchardRows;
    std::vector<Figure> figures;
    int cx(int x) const { return 150 * (x + 1); }
    // Each level raises a hex by 12 pixels. Hex (0,6) at level 3 is centred at 86 + 516 + 129 - 36
    // = 695.
    int cy(int x, int y, int level) const { return ((x & 1) ? 43 : 86) + 86 * y + 129 - 12 * level; }
    void piece(const std::string& sheet, int px, int py, int w, int h, int sx, int sy)
    {
        auto it = sheets.find(sheet);
        if (it == sheets.end() || !it->second.ok())
            return;
        p->drawImage(QRect(px - w / 2, py - h / 2, w, h), it->second.img, QRect(sx, sy, w, h));
    }
};

// Reads the lines that begin with "row": a terrain, a number, then cell indices up to -1. If the
// file is missing the lists stay empty and draw3D() uses the plain pictures.
void readClearings(View3D& v, const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string kind, terrain;
        if (!(s >> kind >> terrain) || kind != "row")
            continue;
        int b, e;
        s >> b;
        std::vector<int> row;
        while (s >> e && e != -1)
            row.push_back(e);
        // A list is found later by its place among the lines of its terrain, not by the number b,
        // so the lines must follow the order of the table used by t3d(). An empty list is stored
        // too and keeps its place. Any terrain other than Trees and Village counts as orchard.
        auto& rows = terrain == "Trees" ? v.treeRows : terrain == "Village" ? v.villageRows : v.orchardRows;
        rows.push_back(row);
    }
}

// Sand is excluded along with water, so a water hex gets no bank piece against it.
bool isLand3D(const Map& m, int x, int y)
{
    const char t = m.hex[x][y].terrain;
    return !isWater(t) && t != 'd';
}

// The units of one hex in mode 2: bases, then figures, each in slot order; the slots after Up are
// clipped to the hex's surroundings minus the prisms of higher hexes in front (DnL, Dn, DnR).
void hexUnits3D(View3D& v, const Map& m, int x, int y)
{
    // One figure per slot: if two share a hex and a facing, the later one in the list replaces the
    // earlier.
    const Figure* held[6] = {};
    bool any = false;
    for (const Figure& f : v.figures)
        if (f.x == x && f.y == y)
        {
            held[f.facing] = &f;
            any = true;
        }
    if (!any)
        return;
    const int level = m.hex[x][y].level;
    const QPoint centre(v.cx(x), v.cy(x, y, level));
    QPainterPath clip;
    clip.addRect(QRectF(centre.x() - 150, centre.y() - 86, 300, 172));
    bool clipped = false;
    // Only the three neighbours nearer to the viewer can hide part of this hex. Hex (4,6) at level
    // 1 has (3,7) at level 2 to its DnL, so that one is cut out of the clip.
    for (int d : {kDnL, kDn, kDnR})
    {
        int nx, ny;
        neighbour(x, y, d, nx, ny);
        if (!m.on(nx, ny) || m.hex[nx][ny].level <= level)
            continue;
        // The shape is the neighbour's top outline at its raised centre, with its lower edge
        // pulled down by 24 pixels, the height of two levels.
        const QPointF n(v.cx(nx), v.cy(nx, ny, m.hex[nx][ny].level));
        QPainterPath prism;
        prism.addPolygon(QPolygonF({n + QPointF(-50, -43), n + QPointF(50, -43), n + QPointF(100, 0), n + QPointF(100, 24),
                                    n + QPointF(50, 67), n + QPointF(-50, 67), n + QPointF(-100, 24), n + QPointF(-100, 0)}));
        prism.closeSubpath();
        clip = clip.subtracted(prism);
        clipped = true;
    }
    const PieceFn piece = [&](const std::string& s, int px, int py, int w, int h, int sx, int sy) { v.piece(s, px, py, w, h, sx, sy); };
    for (bool base : {true, false})
    {
        for (int d : kSlotOrder)
        {
            // The Up slot is drawn before the clip is set and so is never cut. The test looks at
            // the direction and not at whether the slot is filled, so the save is always reached
            // and the restore after the loop has its match.
            if (d == kUpR && clipped)
            {
                v.p->save();
                v.p->setClipPath(clip);
            }
            if (held[d])
                slotPiece(piece, false, centre, *held[d], base);
        }
        if (clipped)
            v.p->restore();
    }
}

void draw3D(View3D& v, const Map& m)
{
    // Ground pieces are 124 high and moved down by this, so their top meets the far edge at cy -
    // 43. Overlays are moved up instead and end near the close edge, leaving room for trees and
    // roofs to rise behind.
    const int lift = 19;
    // Rows go from far to near, and within a row the odd columns come first because they sit 43
    // pixels higher. Each hex is completed, units included, before the next, so whatever stands in
    // front covers it.
    for (int y = 0; y < H; ++y)
        for (int pass = 0; pass < 2; ++pass)
            for (int x = pass == 0 ? 1 : 0; x < W; x += 2)
            {
                const Hex& h = m.hex[x][y];
                const int cx = v.cx(x), cy = v.cy(x, y, h.level), v6 = variant(x, y, 6);
                const bool water = isWater(h.terrain);
                auto neighbourLevel = [&](int d, int& level) {
                    int nx, ny;
                    neighbour(x, y, d, nx, ny);
                    if (!m.on(nx, ny))
                        return false;
                    level = m.hex[nx][ny].level;
                    return true;
                };
                // Draws the faces of higher neighbours on the far sides, the ones a viewer can
                // see. The marks are on the lower hex, so the face is painted from below. Steps of
                // 2 and 3 have pictures of their own 100 and 200 pixels down: row 5 with a step of
                // 2 starts at 300 + 100 = 400.
                auto faces = [&](int row, int base) {
                    for (int d : {kUp, kUpL, kUpR})
                    {
                        int nl;
                        if (!(h.sides[size_t(row)] & (1 << d)) || !neighbourLevel(d, nl) || nl <= h.level)
                            continue;
                        const int k = nl - h.level;
                        const int sy = base + (k == 2 ? 100 : k == 3 ? 200 : 0);
                        const int yy = cy - 43 + 12 - (k == 3 ? 4 : 0);
                        if (d == kUp)
                            v.piece("3DHexSides", cx, yy - 24, 126, 100, 0, sy);
                        else if (d == kUpR)
                            v.piece("3DHexSides", cx + 75, yy, 126, 100, 126, sy);
                        else
                            v.piece("3DHexSides", cx - 75, yy, 126, 100, 252, sy);
                    }
                };
                if (water)
                {
                    v.piece("3DWater", cx, cy + lift, 200, 124, v6 * 200, h.terrain == 's' ? 124 : 0);
                    faces(7, 0);
                    faces(5, 300);
                    auto land = [&](int d) {
                        int nx, ny;
                        neighbour(x, y, d, nx, ny);
                        return m.on(nx, ny) && isLand3D(m, nx, ny);
                    };
                    // The bank piece of a side depends on whether the side next to it is land as
                    // well: one kind continues round the corner, the other ends there. The numbers
                    // passed to e() are source position, size, and offset from the hex centre.
                    const bool U = land(kUp), UL = land(kUpL), UR = land(kUpR), DR = land(kDnR), DL = land(kDnL), D = land(kDn);
                    auto e = [&](int sx, int sy, int w, int hh, int dx, int dy) { v.piece("3DEdges", cx + dx, cy + dy, w, hh, sx, sy); };
                    if (U)
                    {
                        if (UR) e(230, 28, 100, 78, 50, -6); else e(576, 67, 114, 88, 57, -51);
                        if (UL) e(131, 28, 100, 78, -50, -6); else e(462, 67, 114, 88, -57, -51);
                    }
                    else
                    {
                        if (UR) e(26, 131, 90, 44, 34, -22);
                        if (UL) e(345, 131, 90, 44, -32, -22);
                    }
                    if (DL)
                    {
                        if (UL) e(41, 0, 100, 88, -58, 0); else e(277, 87, 70, 88, -63, -12);
                    }
                    // Becomes true exactly when DnR is land. Its upright piece is held back until
                    // the lower bank pieces are down, so it lies over them.
                    bool step6 = false;
                    if (D)
                    {
                        if (DL) e(491, 0, 84, 88, -42, 28); else e(115, 81, 116, 88, -58, 22);
                        if (!DR) e(227, 82, 100, 88, 46, 23);
                        else { e(575, 0, 84, 88, 42, 28); step6 = true; }
                    }
                    else
                    {
                        if (DL) e(327, 87, 100, 44, -47, 22);
                        if (DR) { e(34, 87, 100, 44, 46, 22); step6 = true; }
                    }
                    if (step6)
                    {
                        if (UR) e(336, 0, 100, 88, 74, 0); else e(135, 81, 50, 88, 73, -18);
                    }
                }
                else
                {
                    // These terrains replace the ground picture altogether, so the row no longer
                    // shows the level. Their height is still seen from the raised position.
                    static const std::map<char, int> groundRow = {{'m', 14}, {'r', 15}, {'d', 16}};
                    int row = h.level, col = v6;
                    if (auto it = groundRow.find(h.terrain); it != groundRow.end())
                        row = it->second;
                    if (h.terrain == 'x')
                    {
                        row = 17;
                        col = 0;
                    }
                    v.piece("3DNormal", cx, cy + lift, 200, 124, col * 200, row * 124);
                    faces(7, 0);
                    faces(5, 300);
                    static const std::map<char, int> overlay = {{'f', 0}, {'b', 14}, {'y', 13}, {'h', 19}, {'k', 11}, {'g', 12}};
                    if (auto it = overlay.find(h.terrain); it != overlay.end())
                        v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, it->second * 125);
                }
                if (!water)
                {
                    // A mask of 0 draws nothing. That check is not enough for the combined masks
                    // below, which is why those calls have their own conditions: a hex with a
                    // secondary road but no trail would otherwise get a trail along it.
                    auto conn = [&](const char* sheet, int mask) {
                        if (!mask)
                            return;
                        const int i = t3d(mask);
                        v.piece(sheet, cx, cy, 164, 86, (i % 6) * 164, (i / 6) * 86);
                    };
                    if (h.trail)
                        conn("3DTrails", h.trail | h.secondary);
                    if (h.secondary)
                        conn("3DSecondary", h.secondary | h.primary);
                    conn("3DPrimary", h.primary);
                    if (h.gully)
                        conn("3DGully", h.gully | h.stream);
                    conn("3DStreams", h.stream);
                    conn("3DRail", h.rail);
                }
                else
                {
                    const int any = h.trail | h.secondary | h.primary | h.rail;
                    // Testing one end of each axis is enough for a path going straight across,
                    // since it sets both ends.
                    const int col = (any & (1 << kUp)) ? 0 : (any & (1 << kUpR)) ? 1 : (any & (1 << kDnR)) ? 2 : -1;
                    if (col >= 0)
                        v.piece("3DBridges", cx, cy - lift, 200, 124, col * 200, 0);
                }
                // Hexside pieces on the far sides, moved to a higher neighbour's edge.
                static const std::pair<int, int> sideRows[] = {{0, 0}, {10, 1}, {1, 2}, {2, 3}, {3, 4}, {8, 5}, {12, 9}};
                // Maps a row of the sides table to a row of 3DSides. These marks are stored on
                // both hexes, so drawing the far sides alone paints each once, from the hex in
                // front, when the hex behind is already finished.
                for (const auto& [row2d, row3d] : sideRows)
                    for (int d : {kUpL, kUp, kUpR})
                    {
                        if (!(h.sides[size_t(row2d)] & (1 << d)))
                            continue;
                        // Row 5 has three alternatives, 5 to 7, spread over the map by position.
                        // Hex (11,1) gives 12 % 3 = 0 and uses row 5.
                        const int r = row3d == 5 ? 5 + (x + y) % 3 : row3d;
                        int nl = 0;
                        const bool higher = neighbourLevel(d, nl) && nl > h.level;
                        int px = cx, py = cy - 43, col = 1;
                        if (d == kUpL)
                        {
                            col = 0;
                            px = cx - 75;
                            py = cy - 32;
                        }
                        else if (d == kUpR)
                        {
                            col = 2;
                            px = cx + 75;
                            py = cy - 32;
                        }
                        // Matches the 12 pixels per level in cy(), so the piece stands on the
                        // neighbour's raised edge.
                        if (higher)
                            py -= 12 * (nl - h.level);
                        v.piece("3DSides", px, py, 108, 64, col * 108, r * 64);
                    }
                const int lanes = h.trail | h.secondary | h.primary | h.rail | h.stream | h.gully;
                const char t = h.terrain;
                if (lanes && (t == 't' || t == 'v' || t == 'o'))
                {
                    const int b = t3d(lanes);
                    const auto& rows = t == 't' ? v.treeRows : t == 'v' ? v.villageRows : v.orchardRows;
                    // Without a list for this set of lanes the code falls through to the plain
                    // pictures below.
                    if (size_t(b) < rows.size() && !rows[size_t(b)].empty())
                    {
                        // The list holds the cells that leave these lanes open, and variant()
                        // picks one by position. For trees, cell 7 is column 1 of row 2 + 1 = 3.
                        const int e = rows[size_t(b)][size_t(variant(x, y, int(rows[size_t(b)].size())))];
                        if (t == 't')
                            v.piece("3DTrees", cx, cy - lift, 200, 125, (e % 6) * 200, (2 + e / 6) * 125);
                        else if (t == 'o')
                            v.piece("3DTrees", cx, cy - lift, 200, 125, e * 200, 5 * 125);
                        else
                            v.piece("3DTerrain", cx, cy - lift, 200, 125, (e % 6) * 200, (5 + e / 6) * 125);
                        // The continue skips the call at the end of the loop, so the units have to
                        // be drawn here as well.
                        hexUnits3D(v, m, x, y);
                        continue;
                    }
                }
                if (t == 't')
                    v.piece("3DTrees", cx, cy - lift, 200, 125, v6 * 200, 0);
                else if (t == 'o')
                    v.piece("3DTrees", cx, cy - lift, 200, 125, v6 * 200, 125);
                else if (t == 'j')
                    v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, 20 * 125);
                else if (t == 'v')
                    v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, 5 * 125);
                else if (t == 'T')
                    v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, 4 * 125);
                else if (t == 'c')
                    v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, 3 * 125);
                else if (t == 'i')
                    v.piece("3DTerrain", cx, cy - lift, 200, 125, v6 * 200, 2 * 125);
                // Units come after their own terrain but before the hexes in front, which can
                // therefore hide them.
                hexUnits3D(v, m, x, y);
            }
}

void draw3DUnits(const fs::path& game, const fs::path& folder, int mode)
{
    const bool half = mode == 3;
    // The half sizes are not all exact halves: the column step is 74 rather than 75, and half of
    // 43 is cut to 21.
    const int cs = half ? 74 : 150, rs = half ? 43 : 86, rh = half ? 21 : 43, tm = half ? 64 : 129;
    const int lift = half ? 10 : 19;
    constexpr int kW = 4, kH = 3;
    const std::string size = half ? "50" : "100";
    std::map<std::string, Sheet> sheets;
    // Loads a sheet at its first use. A failed load is stored as an empty sheet too, so it is not
    // tried again. References stay valid while the map grows, as std::map does not move its
    // elements.
    auto sheet = [&](const std::string& name) -> const Sheet& {
        auto it = sheets.find(name);
        if (it == sheets.end())
            it = sheets.emplace(name, load(game / (name + ".bmp"))).first;
        return it->second;
    };
    QImage img(cs * (kW + 1), rs * (kH + 1) + tm, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // Pieces are given at 100 % and halved in mode 3, as the view halves them.
    const PieceFn piece = [&](const std::string& name, int px, int py, int w, int h, int sx, int sy) {
        const Sheet& s = sheet(name);
        if (!s.ok())
            return;
        if (half)
        {
            w /= 2;
            h /= 2;
            sx /= 2;
            sy /= 2;
        }
        p.drawImage(QRect(px - w / 2, py - h / 2, w, h), s.img, QRect(sx, sy, w, h));
    };
    auto centre = [&](int x, int y) { return QPoint(cs * (x + 1), ((x & 1) ? rh : rs) + rs * y + tm); };
    // This board is flat, so nothing hides anything else on the ground. All ground pieces can go
    // down first, then the outlines, then the figures on top.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const QPoint q = centre(x, y);
            piece("Map/3DNormal" + size, q.x(), q.y() + lift, 200, 124, variant(x, y, 6) * 200, 0);
        }
    p.setPen(QPen(QColor(99, 99, 99), 1));
    const int he = half ? 25 : 50;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const QPoint q = centre(x, y);
            p.drawPolygon(QPolygon({q + QPoint(-he, -rh), q + QPoint(he, -rh), q + QPoint(cs - he, 0), q + QPoint(he, rh),
                                    q + QPoint(-he, rh), q + QPoint(he - cs, 0)}));
        }
    const std::vector<Figure> figures = {
        // A full hex: six teams and a leader of one side.
        {0, 0, "Republican", 0, 'b', 3}, {0, 0, "Republican", 1, 'a', 0}, {0, 0, "Republican", 2, 'c', 2},
        {0, 0, "Republican", 3, 'd', 1}, {0, 0, "Republican", 4, 'e', 3}, {0, 0, "Republican", 5, 'g', 2},
        // On the ground, one highlighted.
        {1, 0, "Nationalist", 0, 'l', 3, true}, {1, 0, "Nationalist", 1, 'b', 2, true, true},
        {1, 0, "Nationalist", 3, 'h', 1, true}, {1, 0, "Nationalist", 4, 'a', 2, true},
        // Vehicles stand in the slots of their facings.
        {2, 0, "Nationalist", 1, 'V', 4}, {2, 0, "Nationalist", 4, 'V', 0},
        {3, 0, "Republican", 2, 'V', 5}, {3, 0, "Republican", 5, 'V', 2},
        // Crew-served weapons and guns with and without their crews.
        {0, 1, "Republican", 0, 'i', 0}, {0, 1, "Republican", 2, 'j', 3}, {0, 1, "Republican", 4, 'k', 2},
        {1, 1, "Nationalist", 1, 'i', 3}, {1, 1, "Nationalist", 3, 'c', 0},
        // Weapons lying on their own, and the leaders before a weapon and a radio.
        {2, 1, "Nationalist", 0, 'b', 0}, {2, 1, "Nationalist", 1, 'e', 0}, {2, 1, "Nationalist", 2, 'f', 0},
        {2, 1, "Nationalist", 3, 'a', 1}, {2, 1, "Nationalist", 4, 'a', 2}, {2, 1, "Nationalist", 5, 'm', 1},
        {3, 1, "Republican", 0, 'f', 2}, {3, 1, "Republican", 3, 'm', 3}, {3, 1, "Republican", 5, 'l', 1},
        // Strengths 1 to 3 side by side.
        {0, 2, "Nationalist", 1, 'b', 1}, {0, 2, "Nationalist", 2, 'b', 2}, {0, 2, "Nationalist", 3, 'b', 3},
        {1, 2, "Republican", 0, 'V', 1}, {2, 2, "Republican", 3, 'V', 3}, {3, 2, "Nationalist", 0, 'd', 3},
    };
    // The same far to near order as draw3D(), needed because figures reach beyond their own hex.
    // There are no higher neighbours here, so no clip is set.
    for (int y = 0; y < kH; ++y)
        for (int pass = 0; pass < 2; ++pass)
            for (int x = pass == 0 ? 1 : 0; x < kW; x += 2)
            {
                const Figure* held[6] = {};
                for (const Figure& f : figures)
                    if (f.x == x && f.y == y)
                        held[f.facing] = &f;
                for (bool base : {true, false})
                    for (int d : kSlotOrder)
                        if (held[d])
                            slotPiece(piece, half, centre(x, y), *held[d], base);
            }
    // The painter has to be finished before the image it draws on is saved.
    p.end();
    img.save(QString::fromStdString((folder / ("preview-3d-units-mode" + std::to_string(mode) + ".png")).string()));
}

} // namespace

// Waveforms of some sounds, for a look at their shapes (bursts, decays, rhythms).
void soundPreview(const fs::path& game, const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code a missing folder yields no files instead of an exception.
    for (const auto& e : fs::directory_iterator(game / "Media", ec))
        if (e.path().extension() == ".wav")
            files.push_back(e.path());
    // A directory is listed in no particular order, so sorting keeps the rows the same between
    // runs.
    std::sort(files.begin(), files.end());
    const int rowH = 40, width = 900;
    QImage img(width, rowH * int(files.size()) + 4, QImage::Format_RGB32);
    img.fill(QColor(24, 26, 28));
    QPainter p(&img);
    p.setFont(font(10));
    for (size_t k = 0; k < files.size(); ++k)
    {
        std::ifstream in(files[k], std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Too short to hold the header read below. The row stays blank, because its position comes
        // from k and the later files do not move up.
        if (b.size() < 44)
            continue;
        auto u16 = [&](size_t o) { return unsigned(b[o] | b[o + 1] << 8); };
        // Little-endian fields at the fixed places of a plain 44-byte WAV header. Samples are
        // taken to start right after it, so a file with further chunks before its data would have
        // them drawn as sound.
        const unsigned channels = u16(22), rate = u16(24) | u16(26) << 16, bits = u16(34);
        // A frame holds one sample for each channel: 2 channels of 16 bits make 4 bytes.
        const size_t data = 44, frames = (b.size() - data) / (channels * bits / 8);
        const int y0 = int(k) * rowH + 2;
        p.setPen(QColor(200, 200, 200));
        p.drawText(QRect(4, y0, 200, rowH), Qt::AlignVCenter, QString::fromStdString(files[k].filename().string()) +
                                                                    QString(" %1 Hz %2 bit %3 ch").arg(rate).arg(bits).arg(channels));
        // Four seconds across the row.
        const double perPixel = 4.0 * rate / (width - 210);
        for (int x = 0; x < width - 210; ++x)
        {
            // Each pixel column covers a span of frames: at 22050 Hz about 128 of them. Past the
            // end of the sound the span is empty and a flat line is drawn.
            const size_t a = size_t(x * perPixel), e = std::min(frames, size_t((x + 1) * perPixel));
            // Starting both at 0 makes each bar touch the centre line, even when the samples of a
            // span all lie on one side.
            double lo = 0, hi = 0;
            for (size_t i = a; i < e; ++i)
            {
                const size_t o = data + i * channels * bits / 8;
                // Reads the first channel only. Eight-bit samples are unsigned around 128, so 192
                // gives 0.5. Other depths are read as signed 16-bit values.
                const double v = bits == 8 ? (b[o] - 128) / 128.0 : int16_t(u16(o)) / 32768.0;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            p.setPen(QColor(90, 190, 120));
            p.drawLine(210 + x, y0 + rowH / 2 - int(hi * rowH / 2), 210 + x, y0 + rowH / 2 - int(lo * rowH / 2));
        }
    }
    p.end();
    img.save(QString::fromStdString((folder / "preview-sounds.png").string()));
}

void writePreviews(const fs::path& game, const fs::path& folder)
{
    soundPreview(game, folder);
    fs::create_directories(folder);
    const Map m = buildMap();
    for (int mode = 0; mode <= 1; ++mode)
    {
        for (bool withOutlines : {false, true})
        {
            // The values follow the member order of View: mode, cs, rs, rh, tm, then no sheets and
            // no painter yet. Mode 1 has half the sizes of mode 0.
            View v{mode, mode ? 26 : 52, mode ? 30 : 60, mode ? 15 : 30, mode ? 15 : 30, {}, nullptr};
            const std::string size = mode ? "50.bmp" : "100.bmp";
            for (const char* s : {"2DNormal", "2DTerrain", "2DTrails", "2DSecondary", "2DPrimary", "2DRail",
                                  "2DStreams", "2DGully", "2DTrees", "2DJungle", "2DVillages", "2DSides",
                                  "2DSymbols", "2DUnits", "2DVehicles"})
                v.sheets[s] = load(game / "Map" / (std::string(s) + size));
            for (const char* n : {"Republican", "Nationalist"})
                v.sheets[std::string(n) + "/2DSymbols"] = load(game / n / ("2DSymbols" + size));
            // One extra column and row leave room for the hexes at the border: mode 0 gives 52 *
            // 13 = 676 by 60 * 10 + 30 = 630 pixels.
            QImage img(v.cs * (W + 1), v.rs * (H + 1) + v.tm, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            v.p = &p;
            draw2D(v, m);
            if (withOutlines)
                outlines(v);
            // The same flag picks the counter style, so the image with outlines shows unit symbols
            // and the other one shows pictures.
            counters(v, withOutlines);
            p.end();
            const std::string name = std::string("preview-2d-mode") + char('0' + mode) + (withOutlines ? "-outlines" : "") + ".png";
            img.save(QString::fromStdString((folder / name).string()));
        }
    }
    View3D v;
    for (const char* s : {"3DNormal", "3DWater", "3DTerrain", "3DTrees", "3DBridges", "3DTrails", "3DSecondary",
                          "3DPrimary", "3DRail", "3DStreams", "3DGully", "3DSides", "3DHexSides", "3DEdges"})
        v.sheets[s] = load(game / "Map" / (std::string(s) + "100.bmp"));
    readClearings(v, fs::path(ARTGEN_TABLES) / "Clearings3D.txt");
    // Units on the map: a full stack below a hill (its front slots clipped by the higher hex), a
    // team by the village, vehicles on the road.
    v.figures = {{4, 6, "Republican", kUp, 'b', 3},  {4, 6, "Republican", kUpR, 'a', 2}, {4, 6, "Republican", kDnR, 'c', 3},
                 {4, 6, "Republican", kDn, 'd', 2},  {4, 6, "Republican", kDnL, 'e', 3}, {4, 6, "Republican", kUpL, 'g', 1},
                 {2, 4, "Republican", kDn, 'l', 3},  {2, 4, "Republican", kDnR, 'j', 3},
                 {8, 4, "Nationalist", kUpR, 'V', 4}, {9, 4, "Nationalist", kDn, 'V', 0},
                 {10, 3, "Nationalist", kDnL, 'b', 3, true}, {10, 3, "Nationalist", kUp, 'a', 0}};
    // Loads just the sheets these figures use. The names must equal those slotPiece() builds,
    // otherwise piece() finds nothing and the figure is left out.
    for (const Figure& f : v.figures)
    {
        const std::string base = std::string(f.nation) + "/3DBases100";
        const std::string sheet = f.sheet == 'V' ? "Map/3DVehicles100" : std::string(f.nation) + "/3DInfantry100" + f.sheet;
        for (const std::string& name : {base, sheet})
            if (!v.sheets.count(name))
                v.sheets[name] = load(game / (name + ".bmp"));
    }
    QImage img(150 * (W + 1), 86 * (H + 1) + 129, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // The painter must be set before draw3D(), which draws through this pointer without testing
    // it.
    v.p = &p;
    draw3D(v, m);
    p.end();
    img.save(QString::fromStdString((folder / "preview-3d-mode2.png").string()));
    draw3DUnits(game, folder, 2);
    draw3DUnits(game, folder, 3);
}

} // namespace artgen
