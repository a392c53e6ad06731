/*
 * Composes the map in a back buffer and copies finished rectangles to the window. Redraw requests
 * arrive in map pixels at RedrawRect, become client pixels there, and go through ComposeRect and
 * DrawMapRect to the terrain pieces before CopyToWindow shows them. Clips are stacked in device
 * pixels so that nested drawing can narrow them and return. Tile sheets are registered by name and
 * read at first use, separately for full and half size. OnCreate must make the back buffer before
 * anything can be composed; redraws before that do nothing.
 */
#include "MapDraw.h"

#include "ClearingTables.h"
#include "Direction.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Logging.h"
#include "Map.h"
#include "MapLabel.h"
#include "Random.h"
#include "Units.h"
#include "WaitCursor.h"

#include "system/Screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

using namespace platform;

namespace
{

// The files of the 2D set (its base sheet apart), by sheet.
struct SheetName
{
    int sheet;
    const char* name;
};
// Names carry no size or extension: SheetOfSize adds "100.bmp" for full size and "50.bmp" for half
// size.
constexpr SheetName k2DSet[] = {
    {MapDraw::Sheet2DSymbols, "2DSymbols"},     {MapDraw::Sheet2DTerrain, "2DTerrain"},
    {MapDraw::Sheet2DTrees, "2DTrees"},         {MapDraw::Sheet2DJungle, "2DJungle"},
    {MapDraw::Sheet2DVillages, "2DVillages"},   {MapDraw::Sheet2DTrails, "2DTrails"},
    {MapDraw::Sheet2DSecondary, "2DSecondary"}, {MapDraw::Sheet2DPrimary, "2DPrimary"},
    {MapDraw::Sheet2DRail, "2DRail"},           {MapDraw::Sheet2DStreams, "2DStreams"},
    {MapDraw::Sheet2DGully, "2DGully"},         {MapDraw::Sheet2DTrench, "2DTrench"},
    {MapDraw::Sheet2DSides, "2DSides"},
};
// The files of the 3D set, its base and trees apart.
constexpr SheetName k3DSet[] = {
    {MapDraw::Sheet3DTerrain, "3DTerrain"},     {MapDraw::Sheet3DWater, "3DWater"},
    {MapDraw::Sheet3DEdges, "3DEdges"},         {MapDraw::Sheet3DBridges, "3DBridges"},
    {MapDraw::Sheet3DHexSides, "3DHexSides"},   {MapDraw::Sheet3DSides, "3DSides"},
    {MapDraw::Sheet3DTrails, "3DTrails"},       {MapDraw::Sheet3DSecondary, "3DSecondary"},
    {MapDraw::Sheet3DPrimary, "3DPrimary"},     {MapDraw::Sheet3DRail, "3DRail"},
    {MapDraw::Sheet3DStreams, "3DStreams"},     {MapDraw::Sheet3DGully, "3DGully"},
    {MapDraw::Sheet3DTrench, "3DTrench"},
};

// The compass letters of each map orientation, for the sides Up .. UpL.
constexpr const char* kCompassLetters[6][6] = {
    {"N", "NE", "SE", "S", "SW", "NW"}, {"NE", "SE", "S", "SW", "NW", "N"}, {"E", "SE", "SW", "W", "NW", "NE"},
    {"SE", "S", "SW", "NW", "N", "NE"}, {"S", "SW", "NW", "N", "NE", "SE"}, {"SW", "NW", "N", "NE", "SE", "S"},
};

constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

// Returned by reference for sheet numbers out of range, so it has to live as long as the program.
const SheetPair kNoSheet;

// Inverts a picture table: the result gives, for each six-bit side mask, the first picture
// position holding it, or -1. The first one wins for duplicates: kT2D holds mask 17 at positions
// 13 and 34, and the lookup answers 13.
std::array<signed char, 64> IndexTable(const std::array<int, MapDraw::kConnectionCount>& table)
{
    std::array<signed char, 64> index;
    index.fill(-1);
    for (int i = 0; i < MapDraw::kConnectionCount; ++i)
    {
        const int mask = table[static_cast<std::size_t>(i)];
        if (mask >= 0 && mask < 64 && index[static_cast<std::size_t>(mask)] < 0)
            index[static_cast<std::size_t>(mask)] = static_cast<signed char>(i);
    }
    return index;
}

// A rectangle wholly outside the client area comes out with its edges crossed, so the result has
// to be tested for emptiness before use.
Rect ClampToClient(const Rect& r, int width, int height)
{
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

// A coordinate from a file truncated towards zero, or nothing when it lies
// beyond any map.
std::optional<int> TruncatedCoordinate(double value)
{
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined. Values between -1 and 0 truncate to 0 and so count as the first column or row.
    if (!std::isfinite(value) || value <= -1.0e6 || value >= 1.0e6)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

// Position i holds the side mask of picture i in the connection sheets, so the order must follow
// the pictures and cannot be sorted.
const std::array<int, MapDraw::kConnectionCount> MapDraw::kT2D = {
    48, 6,  7,  14, 19, 26, 27, 45, 3,  44, 50, 24, 12, 17, 5,  29, 43, 58, 16, 32, 49, 8,  53,
    46, 1,  2,  4,  25, 13, 41, 40, 10, 20, 57, 17, 5,  15, 54, 63, 9,  36, 18, 33, 47, 31, 61,
    11, 59, 39, 60, 57, 22, 38, 34, 51, 30, 55, 23, 21, 62, 28, 35, 37, 42, 52, 56, 26};

const std::array<int, MapDraw::kConnectionCount> MapDraw::kT3D = {
    3,  5,  9,  17, 33, 1,  6,  10, 18, 34, 12, 2,  20, 36, 24, 40, 48, 4,  25, 13, 11, 41, 50,
    8,  19, 22, 26, 38, 37, 16, 52, 44, 21, 42, 49, 32, 35, 7,  14, 28, 56, 54, 27, 45, 43, 23,
    46, 29, 58, 53, 15, 30, 60, 57, 51, 39, 61, 59, 55, 47, 31, 62, 63, 0,  0,  0,  0};

// The reverse table is built on the first call and kept. A mask that has no picture falls back to
// 0, which is also the position of mask 48.
int MapDraw::T2DIndex(DirectionMask sides)
{
    static const std::array<signed char, 64> index = IndexTable(kT2D);
    const int i = index[static_cast<std::size_t>(sides.Value())];
    return i < 0 ? 0 : i;
}

// Mask 0 is listed in this table, first at position 63, so a hex without connections gets 63 here
// but the fallback 0 in T2DIndex.
int MapDraw::T3DIndex(DirectionMask sides)
{
    static const std::array<signed char, 64> index = IndexTable(kT3D);
    const int i = index[static_cast<std::size_t>(sides.Value())];
    return i < 0 ? 0 : i;
}

// The clip stack of one device context, kept in device pixels so that a pop
// restores the same pixels whatever the viewport origin has become. A stack
// for a context that had a clip of its own starts from that clip.
struct MapDraw::ClipStack
{
    explicit ClipStack(DeviceContext& target, bool keepTargetClip = false) : dc(target)
    {
        // The context's own clip is in logical coordinates; adding the viewport origin turns it
        // into device pixels like the rest of the stack.
        if (keepTargetClip && dc.hasClip())
        {
            Region own = dc.clipRegion();
            own.offset(dc.viewportOrg().x, dc.viewportOrg().y);
            base = std::move(own);
        }
    }

    // The region comes in logical coordinates and is cut by the clip already in force, so a nested
    // clip can only narrow the area. With a viewport origin of -100, a logical edge at 120 is
    // stored as 20. Each Push needs its own Pop.
    void Push(const Region& region)
    {
        Region device = region;
        device.offset(dc.viewportOrg().x, dc.viewportOrg().y);
        if (!regions.empty())
            device = regions.back().intersected(device);
        else if (base)
            device = base->intersected(device);
        regions.push_back(std::move(device));
        Select(regions.back());
    }

    // An extra Pop on an empty stack does nothing. After the last entry the context returns to its
    // original clip if one was kept, and otherwise to no clip.
    void Pop()
    {
        if (regions.empty())
            return;
        regions.pop_back();
        if (!regions.empty())
            Select(regions.back());
        else if (base)
            Select(*base);
        else
            dc.selectClipRegion(nullptr);
    }

    // Converts back with the origin in force now, which may differ from the one at the time of the
    // Push.
    void Select(const Region& device)
    {
        Region logical = device;
        logical.offset(-dc.viewportOrg().x, -dc.viewportOrg().y);
        dc.selectClipRegion(&logical);
    }

    // Held by reference, so the context must outlive the stack.
    DeviceContext& dc;
    std::vector<Region> regions;
    std::optional<Region> base;
};

// Draws the terrain pieces into a device context, with the back buffer's
// clip stack when it draws there and a stack of its own elsewhere.
class MapDraw::DrawingSink : public TerrainPieceSink
{
public:
    DrawingSink(const MapDraw& view, DeviceContext& dc, ClipStack* backBufferClips) : m_view(view), m_dc(dc)
    {
        // The shared stack is used only if it belongs to this very context. Drawing elsewhere gets
        // a private stack that starts from the target's clip, so the caller's limits still hold.
        if (backBufferClips && &backBufferClips->dc == &dc)
            m_clips = backBufferClips;
        else
        {
            m_own = std::make_unique<ClipStack>(dc, true);
            m_clips = m_own.get();
        }
    }

    void Piece(const TerrainPiece& p) override { m_view.DrawPiece(m_dc, p.sheet, p.cx, p.cy, p.w, p.h, p.sx, p.sy); }
    void PushClip(const Region& region) override { m_clips->Push(region); }
    void PopClip() override { m_clips->Pop(); }
    ClipStack& Clips() { return *m_clips; }

private:
    const MapDraw& m_view;
    DeviceContext& m_dc;
    // Points either to the borrowed back-buffer stack or to m_own; only m_own is released with the
    // sink.
    ClipStack* m_clips = nullptr;
    std::unique_ptr<ClipStack> m_own;
};

MapDraw::MapDraw(Units& engine) : Geometry(engine)
{
    // Ordered from small to large, because LabelFontIndex and DrawCompass choose a font by its
    // position.
    m_fonts[0] = Font("Arial", 18, FW_NORMAL);
    m_fonts[1] = Font("Arial", 24, FW_NORMAL);
    m_fonts[2] = Font("Arial", 36, FW_BOLD);
    m_fonts[3] = Font("Arial", 48, FW_BOLD);
    m_fonts[4] = Font("Arial", 60, FW_BOLD);
}

MapDraw::~MapDraw()
{
    if (m_backBuffer)
    {
        // The clip and bitmap are taken out of the DC while the view's bitmap still exists.
        m_backBuffer->selectClipRegion(nullptr);
        m_backBuffer->RestoreBitmap();
    }
}

// --- Virtual operations -------------------------------------------------------

void MapDraw::DrawMapRect(DeviceContext& dc, const Rect& rect)
{
    // The rectangle is in map pixels, so the caller must have set the viewport origin to match.
    // Whole hexes are drawn for the range it touches; the clip, not this method, cuts them to the
    // rectangle.
    const HexRange range = HexRangeInRect(rect.left, rect.top, rect.width(), rect.height());
    // The background goes first because its bands may reach under the edge tiles. Outlines and
    // contours follow the terrain, which would otherwise hide them.
    DrawBackground(dc, rect);
    DrawingSink sink(*this, dc, m_clipStack.get());
    TerrainPieces(range, sink);
    if (m_showOutlines)
        DrawOutlines(dc, range);
    if (m_showContours)
        DrawContours(dc, range);
    // In 3D the outline belongs to the terrain, so that the units drawn
    // above it cover it.
    if (Is3DMode() && m_hotSpotShown)
        DrawHotSpot(dc);
}

// These four are defaults for a plain map: nothing destroyed, cratered or marked, and nothing kept
// that depends on the terrain. Derived layers override them, as JumpMap does to drop its overview.
bool MapDraw::IsHexDestroyed(int, int) const { return false; }
bool MapDraw::IsHexCratered(int, int) const { return false; }
DirectionMask MapDraw::MarkedSides(int, int) const { return DirectionMask(); }
void MapDraw::OnTerrainChanged() {}

void MapDraw::ResetForScenario()
{
    OnTerrainChanged();
    // RedrawAll is held back while the scroll ranges change, so the view is redrawn once, at the
    // end, with the new sheets.
    m_redrawEnabled = false;
    m_hotSpot = HexPos(0, 0);
    m_target = HexPos(0, 0);
    UpdateScrollRanges();
    m_redrawEnabled = true;
    m_compassHex = HexPos(1, 1);
    const Map& map = Engine();
    if (map.ArtSet() != m_loadedArtSet)
    {
        m_loadedArtSet = map.ArtSet();
        // The base sheets come from the art set's folder as well.
        if (isCreated())
        {
            // Load2DSet also frees the 3D sheets, so a view in 3D has to load them again here; a
            // 2D view gets them at the next change to 3D.
            Load2DSet();
            Load2DBase();
            if (Is3DMode())
                Load3DSet();
        }
    }
    RedrawAll();
}

void MapDraw::SelectHex(int x, int y)
{
    // The hot spot moves before the old hex is redrawn, so that redraw no longer contains the
    // outline. Selecting the same hex again just redraws it.
    if (HexPos(x, y) != m_hotSpot)
    {
        const HexPos old = m_hotSpot;
        SetHotSpot(x, y);
        RedrawHex(old.x, old.y);
    }
    RedrawHex(m_hotSpot.x, m_hotSpot.y);
}

// --- Drawing primitives ---------------------------------------------------------

void MapDraw::DrawPiece(DeviceContext& dc, int sheet, int cx, int cy, int w, int h, int sx, int sy) const
{
    if (sheet < 0 || sheet >= SheetCount)
        return;
    DrawPiece(dc, SheetOfSize(sheet, IsZoomOutMode()), cx, cy, w, h, sx, sy);
}

void MapDraw::DrawPiece(DeviceContext& dc, const SheetPair& sheet, int cx, int cy, int w, int h, int sx,
                        int sy) const
{
    const XCBitmap* bitmap = sheet.full.get();
    // Callers give cell sizes and sheet positions in full-size pixels, and only these are halved.
    // The centre is already in pixels of the current mode. A 64-pixel cell at 192 becomes a
    // 32-pixel cell at 96.
    if (IsZoomOutMode())
    {
        w /= 2;
        h /= 2;
        sx /= 2;
        sy /= 2;
        bitmap = sheet.half.get();
    }
    // A cell that does not lie wholly inside the sheet is no cell: a wrong
    // index draws nothing rather than part of a neighbouring picture.
    if (!bitmap || w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx > bitmap->width() - w || sy > bitmap->height() - h)
        return;
    // The cell is centred on (cx, cy), so the caller needs no knowledge of the halved size.
    const int left = cx - w / 2, top = cy - h / 2;
    bitmap->Draw(dc, {left, top, left + w, top + h}, {sx, sy});
}

int MapDraw::Variant(int x, int y, int n)
{
    // The choice depends only on the coordinates, so a hex keeps its picture across redraws. The
    // generator is seeded with x + y and advanced y times: hex (3, 2) uses the third number of
    // seed 5, while (2, 3) uses the fourth.
    RandomSC random(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y));
    for (int i = 0; i < y; ++i)
        random.Next();
    return static_cast<int>(n * random.Next());
}

// The value for mode 3 is a constant because halving 19 with Scaled would give 9 instead of 10.
int MapDraw::PieceLift() const { return ViewMode() == 3 ? 10 : 19; }

int MapDraw::Scaled(int v) const { return IsZoomOutMode() ? v / 2 : v; }

void MapDraw::TerrainPieces(const HexRange& range, TerrainPieceSink& sink) const
{
    // The last column and row are one past the end of the range.
    const int lastColumn = range.firstColumn + range.columns;
    const int lastRow = range.firstRow + range.rows;
    if (Is3DMode())
    {
        // From the back: row by row, and in each row the odd columns (which
        // stand higher) before the even ones.
        for (int y = range.firstRow; y < lastRow; ++y)
            for (int parity = 1; parity >= 0; --parity)
                for (int x = range.firstColumn; x < lastColumn; ++x)
                    if ((x & 1) == parity)
                        HexPieces3D(x, y, sink);
        return;
    }
    // Each pass covers the whole range before the next begins. Going hex by hex instead would let
    // a neighbour's early pieces cover the later pieces of a finished hex.
    for (int pass = 1; pass <= 6; ++pass)
        for (int x = range.firstColumn; x < lastColumn; ++x)
            for (int y = range.firstRow; y < lastRow; ++y)
                HexPieces2D(pass, x, y, sink);
}

// --- Redrawing ----------------------------------------------------------------------

void MapDraw::EnsureBackBuffer()
{
    if (!m_backBuffer)
        return;
    // The back buffer is made at the screen's size; a client area that
    // outgrows it (a second, larger screen) gets a larger one.
    const Rect client = clientRect();
    if (client.width() <= m_backBitmap.width() && client.height() <= m_backBitmap.height())
        return;
    // Each side is the larger of old and new, so the buffer never shrinks and the old picture fits
    // into it whole.
    Bitmap larger(std::max(client.width(), m_backBitmap.width()), std::max(client.height(), m_backBitmap.height()));
    {
        // The inner scope ends this temporary context before the bitmap is selected into the back
        // buffer, since a bitmap can be in only one DC at a time.
        DeviceContext dc = DeviceContext::forBitmap(larger);
        dc.bitBlt(0, 0, m_backBitmap.width(), m_backBitmap.height(), m_backBuffer.get(), 0, 0, SRCCOPY);
    }
    m_backBuffer->selectBitmap(larger);
    m_backBitmap = larger;
}

void MapDraw::CopyToWindow(const Rect& r)
{
    if (r.isEmpty())
        return;
    DeviceContext window = clientDC();
    if (window.isNull())
        return;
    // Source and destination use the same coordinates, which requires the back buffer's viewport
    // origin to be at (0, 0); ComposeRect leaves it there.
    window.bitBlt(r.left, r.top, r.width(), r.height(), m_backBuffer.get(), r.left, r.top, SRCCOPY);
    present(r);
}

void MapDraw::RedrawRect(const Rect& rect)
{
    if (!m_backBuffer)
        return;
    // Nobody sees a view that is not on the screen (its frame minimised, or
    // hidden): it composes nothing meanwhile, and the whole view when it
    // shows again.
    if (!isOnScreen())
    {
        m_composeWhenShown = true;
        return;
    }
    EnsureBackBuffer();
    const Rect client = clientRect();
    const Rect whole{0, 0, client.width(), client.height()};
    // After a skipped redraw the requested part is not enough, since other parts may be out of
    // date too, so the whole client area is composed.
    const Rect r = m_composeWhenShown ? whole
                                      : ClampToClient(rect.offset(-ScrollOriginX(), -ScrollOriginY()),
                                                      client.width(), client.height());
    // Returning before the flag is cleared keeps a postponed redraw pending while the client area
    // is empty.
    if (r.isEmpty())
        return;
    m_composeWhenShown = false;
    ComposeRect(r);
    CopyToWindow(r);
}

void MapDraw::ComposeRect(const Rect& r)
{
    DeviceContext& dc = *m_backBuffer;
    // Text settings are set anew each time, so a composition does not depend on what earlier
    // drawing left in the buffer.
    dc.setBkMode(OPAQUE);
    dc.setTextColor(RGB(0, 0, 0));
    dc.setBkColor(RGB(255, 255, 255));
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    // The clip in client pixels, before the origin turns logical
    // coordinates into map pixels.
    PushClip(Region::fromRect(r));
    // From here logical coordinates are map pixels. With a scroll origin of 100, client columns 0
    // to 50 are drawn as map columns 100 to 150.
    dc.setViewportOrg(-ox, -oy);
    DrawMapRect(dc, r.offset(ox, oy));
    // In 2D the outline lies above everything DrawMapRect draws, including what derived layers add
    // to it; in 3D DrawMapRect has already drawn it.
    if (!Is3DMode() && m_hotSpotShown)
        DrawHotSpot(dc);
    DrawCompass(dc);
    PopClip();
    // Labels are not clipped to the rectangle: each redraw draws every label
    // near the view again, so a label crossing the rectangle stays whole.
    if (m_showLabels)
        DrawLabels(dc);
    // CopyToWindow and the next PushClip both count on an origin of zero.
    dc.setViewportOrg(0, 0);
}

void MapDraw::RedrawAll()
{
    if (!m_redrawEnabled)
        return;
    const Rect client = clientRect();
    RedrawRect(rectOfSize(ScrollOriginX(), ScrollOriginY(), client.width(), client.height()));
}

void MapDraw::RedrawHex(int x, int y)
{
    // The rectangle reaches one column step and one row step from the centre on every side, so it
    // also takes in parts of the neighbours.
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    RedrawRect({cx - ColumnStep(), cy - RowStep(), cx + ColumnStep(), cy + RowStep()});
}

void MapDraw::RedrawHexWide(int x, int y)
{
    const int cx = HexPixelX(x, y), cy = HexPixelY(x, y);
    // Twice the reach of RedrawHex, cut off at the top and left edges of the map.
    RedrawRect({std::max(0, cx - 2 * ColumnStep()), std::max(0, cy - 2 * RowStep()), cx + 2 * ColumnStep(),
                cy + 2 * RowStep()});
}

// Moves only the pixels already in the buffer. The strip this uncovers holds old content until
// RedrawAfterScrollX composes it.
void MapDraw::ScrollContentsX(int dx)
{
    if (!m_backBuffer)
        return;
    const Rect client = clientRect();
    m_backBuffer->scrollPixels(dx, 0, {0, 0, client.width(), client.height()});
}

void MapDraw::ScrollContentsY(int dy)
{
    if (!m_backBuffer)
        return;
    const Rect client = clientRect();
    m_backBuffer->scrollPixels(0, dy, {0, 0, client.width(), client.height()});
}

void MapDraw::RedrawAfterScrollX(int a)
{
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    const Rect client = clientRect();
    // A negative shift moved the picture left and uncovered the right edge: -30 with origin 100
    // and width 800 redraws map columns 870 to 900. A positive shift redraws the left edge. Zero
    // gives an empty strip.
    if (a < 1)
        RedrawRect({ox + client.width() + a, oy, ox + client.width(), oy + client.height()});
    else
        RedrawRect({ox, oy, ox + a, oy + client.height()});
}

void MapDraw::RedrawAfterScrollY(int a)
{
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    const Rect client = clientRect();
    // The same rule for rows: a negative shift uncovers the bottom edge and a positive one the
    // top.
    if (a < 1)
        RedrawRect({ox, oy + client.height() + a, ox + client.width(), oy + client.height()});
    else
        RedrawRect({ox, oy, ox + client.width(), oy + a});
}

void MapDraw::PushClip(const Region& region)
{
    // Before OnCreate there is no stack, so a push and its pop are both ignored and stay balanced.
    if (m_clipStack)
        m_clipStack->Push(region);
}

void MapDraw::PopClip()
{
    if (m_clipStack)
        m_clipStack->Pop();
}

// --- Pieces drawn by the machinery --------------------------------------------------

void MapDraw::DrawBackground(DeviceContext& dc, const Rect& rect) const
{
    const Map& map = Engine();
    // These four lines bound the inner area that the tiles are sure to fill. It is smaller than
    // the map because the outer hexes have uneven edges; the tiles drawn afterwards cover any
    // background that reaches beneath them.
    const int top = RowStep() + TopMargin();
    const int bottom = TopMargin() + RowStep() * (map.Height() - 3) + RowHalf();
    const int left = ColumnStep();
    const int right = ColumnStep() * map.Width();
    // Without ground tiles nothing opaque covers the tiled area: it is
    // cleared as well, so that what was there before (a scrolled picture,
    // a moved counter) does not show through.
    if (!HasGroundTiles())
    {
        dc.fillRect(rect, m_backgroundBrush);
        return;
    }
    // Only the bands outside the tiled area; the tiles cover the rest.
    if (rect.top < top)
        dc.fillRect({rect.left, rect.top, rect.right, std::min(rect.bottom, top)}, m_backgroundBrush);
    if (rect.bottom > bottom)
        dc.fillRect({rect.left, std::max(rect.top, bottom), rect.right, rect.bottom}, m_backgroundBrush);
    if (rect.left < left)
        dc.fillRect({rect.left, rect.top, std::min(rect.right, left), rect.bottom}, m_backgroundBrush);
    if (rect.right > right)
        dc.fillRect({std::max(rect.left, right), rect.top, rect.right, rect.bottom}, m_backgroundBrush);
}

bool MapDraw::HasGroundTiles() const
{
    // Only the sheet size used by the current mode is asked about, and asking reads it if that has
    // not been tried yet.
    const bool half = IsZoomOutMode();
    const SheetPair& base = SheetOfSize(Is3DMode() ? Sheet3DBase : Sheet2DBase, half);
    return (half ? base.half : base.full) != nullptr;
}

void MapDraw::DrawOutlines(DeviceContext& dc, const HexRange& range) const
{
    const Pen old = dc.selectPen(m_outlinePen);
    for (int x = range.firstColumn; x < range.firstColumn + range.columns; ++x)
        for (int y = range.firstRow; y < range.firstRow + range.rows; ++y)
        {
            // The bottom side is kept apart from the outline path, and HexBottomSide decides
            // whether it is drawn at all.
            const HexOutline path = HexOutlinePath(x, y);
            dc.polyline(path.points.data(), path.count);
            const HexBottom bottom = HexBottomSide(x, y);
            if (bottom.draw)
            {
                const Point side[2] = {bottom.left, bottom.right};
                dc.polyline(side, 2);
            }
        }
    dc.selectPen(old);
}

void MapDraw::DrawContours(DeviceContext& dc, const HexRange& range) const
{
    const Pen old = dc.selectPen(m_contourPen);
    for (int x = range.firstColumn; x < range.firstColumn + range.columns; ++x)
        for (int y = range.firstRow; y < range.firstRow + range.rows; ++y)
        {
            const HexOutline path = HexOutlinePath(x, y);
            // Entry i of edge belongs to the segment from point i to point i + 1, so a path of n
            // points has n - 1 segments to test. Marked segments are drawn one by one because they
            // need not be connected.
            for (int i = 0; i + 1 < path.count; ++i)
                if (path.edge[static_cast<std::size_t>(i)])
                    dc.polyline(&path.points[static_cast<std::size_t>(i)], 2);
            const HexBottom bottom = HexBottomSide(x, y);
            if (bottom.draw && bottom.lower)
            {
                const Point side[2] = {bottom.left, bottom.right};
                dc.polyline(side, 2);
            }
        }
    dc.selectPen(old);
}

Region MapDraw::FrontClipRegion(int x, int y) const
{
    const auto hex = HexPolygon(x, y);
    // Starts from the hex's own area and cuts out the prism of each higher neighbour below it on
    // the screen. Neighbours of the same height or lower take nothing away, and neither do
    // positions off the map.
    Region region = Region::fromPolygon(hex.data(), static_cast<int>(hex.size()));
    const Map& map = Engine();
    for (Direction d : {Direction(Direction::DnL), Direction(Direction::Dn), Direction(Direction::DnR)})
    {
        int nx = 0, ny = 0;
        if (map.Neighbour(d, x, y, nx, ny) && StandsHigher(x, y, nx, ny))
        {
            const auto prism = HexPrismPolygon(nx, ny);
            region = region.subtracted(Region::fromPolygon(prism.data(), static_cast<int>(prism.size())));
        }
    }
    return region;
}

bool MapDraw::StandsHigher(int x, int y, int nx, int ny) const
{
    const Map& map = Engine();
    return map.ElevationLevel(nx, ny) > map.ElevationLevel(x, y);
}

void MapDraw::DrawHotSpot(DeviceContext& dc)
{
    const Map& map = Engine();
    if (!map.Contains(m_hotSpot.x, m_hotSpot.y))
        return;
    // Declared outside the branch so that a private stack lives until the Pop at the end.
    std::optional<ClipStack> own;
    ClipStack* clips = nullptr;
    // In 2D no hex hides another, so no extra clip is pushed and clips stays null.
    if (Is3DMode())
    {
        // Higher hexes in front hide the outline.
        if (m_clipStack && &m_clipStack->dc == &dc)
            clips = m_clipStack.get();
        else
            clips = &own.emplace(dc, true);
        clips->Push(FrontClipRegion(m_hotSpot.x, m_hotSpot.y));
    }
    const auto outline = HotSpotPolygon(m_hotSpot.x, m_hotSpot.y);
    const Pen old = dc.selectPen(m_hotSpotPen);
    dc.polyline(outline.data(), static_cast<int>(outline.size()));
    dc.selectPen(old);
    m_hotSpotShown = true;
    if (clips)
        clips->Pop();
}

void MapDraw::DrawCompass(DeviceContext& dc)
{
    const Map& map = Engine();
    // The compass belongs to the location labels and appears only in 2D, on a hex inside the map.
    if (!m_showLabels || Is3DMode() || !map.Contains(m_compassHex.x, m_compassHex.y))
        return;
    const int x = m_compassHex.x, y = m_compassHex.y;
    DrawPiece(dc, Sheet2DSymbols, HexPixelX(x, y), HexPixelY(x, y), 64, 64, 192, 192);
    const Font oldFont = dc.selectFont(m_fonts[ViewMode() == 0 ? 1 : 0]);
    const unsigned oldAlign = dc.setTextAlign(TA_CENTER | TA_BASELINE);
    const int oldMode = dc.setBkMode(TRANSPARENT);
    // An orientation from outside 0..5 (a turned map) counts modulo 6.
    const int orientation = ((map.Orientation() % 6) + 6) % 6;
    for (int i = 0; i < 6; ++i)
    {
        int nx = 0, ny = 0;
        // A side that faces off the map gets no letter, so a compass at the edge shows fewer than
        // six.
        if (!map.Neighbour(kSides[i], x, y, nx, ny))
            continue;
        const char* letter = kCompassLetters[orientation][DirectionIndex(kSides[i])];
        const Size extent = dc.getTextExtent(letter);
        const int px = HexPixelX(nx, ny), py = HexPixelY(nx, ny);
        // The box is two pixels wider than the letter on each side, and the letter is centred on
        // the neighbouring hex.
        const int left = px - extent.cx / 2 - 2, top = py - extent.cy / 2;
        dc.rectangle(left, top, left + extent.cx + 4, top + extent.cy + extent.cy / 4);
        dc.textOut(px, py + extent.cy / 2, letter);
    }
    dc.setBkMode(oldMode);
    dc.setTextAlign(oldAlign);
    dc.selectFont(oldFont);
}

int MapDraw::LabelFontIndex(int size) const
{
    // Full-size modes use the next larger font: size 2 gives font 2 zoomed out and font 3
    // otherwise. The sum is 64-bit, so a huge size from the map data is limited to the last font
    // and does not overflow.
    const long long index = static_cast<long long>(size) + (IsZoomOutMode() ? 0 : 1);
    return static_cast<int>(std::clamp<long long>(index, 0, static_cast<long long>(m_fonts.size()) - 1));
}

void MapDraw::DrawLabels(DeviceContext& dc)
{
    const Map& map = Engine();
    const Rect client = clientRect();
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    // The client area and one client size around it.
    const long long left = static_cast<long long>(ox) - client.width();
    // With origin 1000 and client width 800, anchors from 200 up to 2600 are kept, so a long label
    // anchored outside the view can still reach into it.
    const long long right = static_cast<long long>(ox) + 2LL * client.width();
    const long long top = static_cast<long long>(oy) - client.height();
    const long long bottom = static_cast<long long>(oy) + 2LL * client.height();
    const Font oldFont = dc.font();
    const unsigned oldAlign = dc.textAlign();
    const int oldMode = dc.setBkMode(TRANSPARENT);
    const ColorRef oldColour = dc.textColor();
    for (const ListNode<MapLabel>* node = map.Labels().First(); node; node = node->next)
    {
        const MapLabel& label = node->value;
        const std::optional<int> column = TruncatedCoordinate(label.position.x);
        const std::optional<int> row = TruncatedCoordinate(label.position.y);
        // Labels with unusable coordinates or outside the map are skipped one by one; the rest are
        // still drawn.
        if (!column || !row || !map.Contains(*column, *row))
            continue;
        const int ax = PointPixelX(label.position.x), ay = PointPixelY(label.position.x, label.position.y);
        if (ax < left || ax >= right || ay < top || ay >= bottom)
            continue;
        dc.selectFont(m_fonts[static_cast<std::size_t>(LabelFontIndex(label.size))]);
        // The "+" marks the labelled point; an unknown alignment counts as
        // left-aligned.
        const int alignment = label.alignment >= 0 && label.alignment <= 2 ? label.alignment : 0;
        std::string text = label.text.c_str();
        unsigned align = TA_LEFT;
        if (alignment == 0)
            text = "+ " + text;
        else if (alignment == 1)
            align = TA_CENTER;
        else
        {
            text += " +";
            align = TA_RIGHT;
        }
        dc.setTextAlign(align | TA_BASELINE);
        // Measured after the "+" is added and the font selected, so the box fits the text that is
        // really drawn.
        const Size extent = dc.getTextExtent(text);
        // The anchor is the left end, middle or right end of the text, depending on the alignment,
        // and the box shifts by the matching part of the width. A 60-pixel text centred at 200 has
        // its box from 165 to 235.
        int boxLeft = ax - 5;
        if (alignment == 1)
            boxLeft -= extent.cx / 2;
        else if (alignment == 2)
            boxLeft -= extent.cx;
        const int boxTop = ay - extent.cy;
        // Four white copies, each one pixel off diagonally, make a light rim in place of the box,
        // so the map stays visible around the letters.
        if (m_altLabelStyle)
        {
            dc.setTextColor(RGB(255, 255, 255));
            dc.textOut(ax + 1, ay - 1, text);
            dc.textOut(ax - 1, ay - 1, text);
            dc.textOut(ax + 1, ay + 1, text);
            dc.textOut(ax - 1, ay + 1, text);
        }
        else
            dc.rectangle(boxLeft, boxTop, boxLeft + extent.cx + 10, boxTop + extent.cy + extent.cy / 2);
        // Black serves for every colour number other than 1 and 2.
        ColorRef colour = RGB(0, 0, 0);
        if (label.colour == 1)
            colour = RGB(0, 0, 255);
        else if (label.colour == 2)
            colour = RGB(0, 102, 0);
        dc.setTextColor(colour);
        dc.textOut(ax, ay, text);
    }
    dc.setTextColor(oldColour);
    dc.setBkMode(oldMode);
    dc.setTextAlign(oldAlign);
    dc.selectFont(oldFont);
}

// --- View operations ---------------------------------------------------------------------

void MapDraw::SetViewMode(int mode, int cx, int cy)
{
    // An unknown mode leaves the view as it was.
    if (mode < 0 || mode >= ModeCount)
        return;
    m_redrawEnabled = false;
    // The mode is stored first because the sheet choice, step sizes and visible count that follow
    // all depend on it.
    StoreViewMode(mode);
    if (Is3DMode())
        Load3DSet();
    UpdateScrollRanges();
    const HexCount visible = VisibleHexCount();
    // UpdateScrollRanges has just centred on the hot spot; these two lines then move the view to
    // the requested centre. They must follow it, as the positions are limited by the new ranges.
    SetHorizontalPosition(cx - visible.columns / 2);
    SetVerticalPosition(cy - visible.rows / 2);
    m_redrawEnabled = true;
    RedrawAll();
}

HexCount MapDraw::VisibleHexCount() const
{
    const Map& map = Engine();
    const Rect client = clientRect();
    HexCount count;
    // One column is held back for partly visible hexes: 800 pixels at a step of 50 count as 15.
    // The lower limit of 0 covers a tiny or empty client area, and the upper limit keeps the
    // scroll ranges from going negative.
    count.columns = std::clamp(client.width() / ColumnStep() - 1, 0, map.Width());
    count.rows = std::clamp(client.height() / RowStep() - (Is3DMode() ? 2 : 1), 0, map.Height());
    return count;
}

Point MapDraw::ScrollOriginForHex(int x, int y) const
{
    const HexCount visible = VisibleHexCount();
    // Half the visible columns go to the left of the hex: column 30 with 15 visible gives 23. Near
    // an edge of the map the limits win, and the hex is then off centre.
    const long long column = static_cast<long long>(x) - visible.columns / 2;
    const long long row = static_cast<long long>(y) - visible.rows / 2;
    return {static_cast<int>(std::clamp<long long>(column, 0, HorizontalMaximum())),
            static_cast<int>(std::clamp<long long>(row, 0, VerticalMaximum()))};
}

// Must run after each change of window size, mode or map, since all three alter how many hexes
// fit. It also scrolls the view back to the hot spot.
void MapDraw::UpdateScrollRanges()
{
    const Map& map = Engine();
    const HexCount visible = VisibleHexCount();
    SetHorizontalRange(ColumnStep(), map.Width() - visible.columns);
    SetVerticalRange(RowStep(), map.Height() - visible.rows);
    const Point origin = ScrollOriginForHex(m_hotSpot.x, m_hotSpot.y);
    ScrollTo(origin.x, origin.y);
}

void MapDraw::SetGroundCondition(int ground, bool redraw)
{
    if (ground == m_ground)
        return;
    m_ground = ground;
    // Before the window exists the sheets are loaded when it is made.
    if (isCreated())
    {
        // Only the base sheets and the 3D trees depend on the ground; the other sheets stay
        // loaded.
        Load2DBase();
        if (m_3DSetLoaded)
            Load3DBase();
    }
    // Layers that keep pictures made from the ground art must drop them, even when no redraw was
    // asked for.
    OnTerrainChanged();
    if (redraw)
        RedrawAll();
}

void MapDraw::SetShowLocations(bool on)
{
    m_showLabels = on;
    if (on)
    {
        // The compass goes one column in from the left edge of the view, and one row lower in an
        // odd column. Row 0 becomes 1, so scrolled to (4, 0) it lands on (5, 1) and scrolled to
        // (3, 0) on (4, 1).
        const int c = HorizontalPosition() + 1;
        int r = VerticalPosition() + (c % 2 != 0 ? 1 : 0);
        if (r == 0)
            r = 1;
        m_compassHex = HexPos(c, r);
    }
    RedrawAll();
}

void MapDraw::SetHexOutlines(bool on)
{
    m_showOutlines = on;
    RedrawAll();
}

void MapDraw::SetMapContours(bool on)
{
    m_showContours = on;
    RedrawAll();
}

void MapDraw::SetAltLabelStyle(bool on)
{
    m_altLabelStyle = on;
    RedrawAll();
}

void MapDraw::SetBlinkHotSpot(bool on)
{
    m_blinkHotSpot = on;
    if (on)
    {
        setTimer(kBlinkTimer, kBlinkPeriod);
        return;
    }
    // Stopping the timer alone could leave the outline in its hidden half, so it is marked as
    // shown as well.
    killTimer(kBlinkTimer);
    m_hotSpotShown = true;
    if (!m_backBuffer)
        return;
    // The outline stays on from now on: draw it into the back buffer and
    // show the hex's rectangle at once.
    const int ox = ScrollOriginX(), oy = ScrollOriginY();
    // DrawHotSpot works in map pixels, so the origin is shifted for this one call and then put
    // back for the copy.
    m_backBuffer->setViewportOrg(-ox, -oy);
    DrawHotSpot(*m_backBuffer);
    m_backBuffer->setViewportOrg(0, 0);
    const int cx = HexPixelX(m_hotSpot.x, m_hotSpot.y), cy = HexPixelY(m_hotSpot.x, m_hotSpot.y);
    const Rect client = clientRect();
    CopyToWindow(ClampToClient(
        Rect{cx - ColumnStep(), cy - RowStep(), cx + ColumnStep(), cy + RowStep()}.offset(-ox, -oy), client.width(),
        client.height()));
}

void MapDraw::SetHotSpot(int x, int y)
{
    // Only stores the hex; the caller redraws. Showing the outline at once makes a move visible
    // even in the hidden half of a blink.
    m_hotSpot = HexPos(x, y);
    m_hotSpotShown = true;
}

// --- Sheets --------------------------------------------------------------------------------

const SheetPair& MapDraw::SheetFiles(int sheet) const
{
    if (sheet < 0 || sheet >= SheetCount)
        return kNoSheet;
    // Called for its effect: it reads the full-size file. The next call reads the half-size one
    // and returns the same pair, now with both tried.
    SheetOfSize(sheet, false);
    return SheetOfSize(sheet, true);
}

std::shared_ptr<XCBitmap> MapDraw::SymbolSheet() const
{
    return SheetOfSize(Sheet2DSymbols, false).full;
}

void MapDraw::SetSheet(int sheet, const std::string& name)
{
    // The number is used as an index without a check, so callers must pass one of the sheet
    // constants. Replacing the source clears both read flags, and the files are read again at the
    // next use.
    const auto i = static_cast<std::size_t>(sheet);
    m_sheets[i] = SheetPair();
    m_sheetSources[i] = SheetSource{name, false, false};
}

const SheetPair& MapDraw::SheetOfSize(int sheet, bool half) const
{
    const auto i = static_cast<std::size_t>(sheet);
    SheetSource& source = m_sheetSources[i];
    // The flag is set before the attempt, so a missing file is looked for once and not at every
    // piece drawn. SetSheet allows another try.
    if (half && !source.halfRead)
    {
        source.halfRead = true;
        m_sheets[i].half = LoadSheetFile(source.name + "50.bmp");
    }
    else if (!half && !source.fullRead)
    {
        source.fullRead = true;
        m_sheets[i].full = LoadSheetFile(source.name + "100.bmp");
    }
    return m_sheets[i];
}

const ClearingTables& MapDraw::Clearings() const { return ClearingTables::Builtin(); }

std::string MapDraw::FindSheetFile(const std::string& file) const
{
    const GameFiles& files = GameFiles::Game();
    // Art sets 1 to 5 have folders of their own; any other value has none.
    if (m_loadedArtSet >= 1 && m_loadedArtSet <= 5)
    {
        const std::string inSet = std::string("Map/") + MapArtSetName(m_loadedArtSet).c_str() + "/" + file;
        // A set may hold only some of the sheets; files it lacks come from the common folder.
        if (files.Exists(inSet))
            return inSet;
    }
    const std::string plain = "Map/" + file;
    return files.Exists(plain) ? plain : std::string();
}

std::shared_ptr<XCBitmap> MapDraw::LoadSheetFile(const std::string& file) const
{
    const std::string found = FindSheetFile(file);
    // Every failure ends in a null pointer, which the drawing methods take as nothing to draw.
    if (found.empty())
        return nullptr;
    const auto path = GameFiles::Game().Resolve(found);
    if (!path)
        return nullptr;
    const Dib dib(path->string().c_str());
    if (dib.IsEmpty())
    {
        // A file that is there but refused counts as missing; the log says
        // which file and why.
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "MapDraw::LoadSheetFile",
                   "%s is not drawn: %s\n", found.c_str(), dib.Error().c_str());
        return nullptr;
    }
    return std::make_shared<XCBitmap>(dib);
}

SheetPair MapDraw::LoadSheetPair(const std::string& name) const
{
    SheetPair pair;
    // Unlike SheetOfSize, this reads both sizes at once and keeps nothing in the view.
    pair.full = LoadSheetFile(name + "100.bmp");
    pair.half = LoadSheetFile(name + "50.bmp");
    return pair;
}

std::string MapDraw::BaseSheetName2D(int ground)
{
    switch (ground)
    {
    case GroundSoft:
        return "2DSoft";
    case GroundMud:
        return "2DMud";
    // Snow and frozen ground share one base sheet, just as they share the snow trees in
    // Load3DBase.
    case GroundSnow:
    case GroundFrozen:
        return "2DSnow";
    default:
        return "2DNormal";
    }
}

std::string MapDraw::BaseSheetName(bool threeD) const
{
    // The 3D names differ only in the first character, so "2DMud" becomes "3DMud". For mud, the
    // full-size file alone decides whether both sizes fall back to soft ground.
    std::string name = BaseSheetName2D(m_ground);
    if (threeD)
        name[0] = '3';
    // Mud art is optional: soft ground stands in for it.
    if (m_ground == GroundMud && FindSheetFile(name + "100.bmp").empty())
        name = threeD ? "3DSoft" : "2DSoft";
    return name;
}

void MapDraw::Load2DSet()
{
    for (const SheetName& s : k2DSet)
        SetSheet(s.sheet, s.name);
    // After this the 3D sheets have no source, so a view in 3D must call Load3DSet next.
    Free3DSet();
}

void MapDraw::Load2DBase() { SetSheet(Sheet2DBase, BaseSheetName(false)); }

void MapDraw::Load3DSet()
{
    // Repeated calls cost nothing once the set is registered. Before the window exists the call is
    // ignored, and OnCreate makes it later.
    if (m_3DSetLoaded || !isCreated())
        return;
    WaitCursor wait;
    for (const SheetName& s : k3DSet)
        SetSheet(s.sheet, s.name);
    Load3DBase();
    m_3DSetLoaded = true;
}

void MapDraw::Load3DBase()
{
    // Registering new names drops the old pictures, which is how a change of ground reaches sheets
    // already read.
    SetSheet(Sheet3DBase, BaseSheetName(true));
    const bool snow = m_ground == GroundSnow || m_ground == GroundFrozen;
    SetSheet(Sheet3DTrees, snow ? "3DSnowTrees" : "3DTrees");
}

void MapDraw::Free3DSet()
{
    for (const SheetName& s : k3DSet)
    {
        m_sheets[static_cast<std::size_t>(s.sheet)] = SheetPair();
        m_sheetSources[static_cast<std::size_t>(s.sheet)] = SheetSource();
    }
    // These two are not in k3DSet, because their names depend on the ground, and must be cleared
    // separately.
    for (int sheet : {Sheet3DBase, Sheet3DTrees})
    {
        m_sheets[static_cast<std::size_t>(sheet)] = SheetPair();
        m_sheetSources[static_cast<std::size_t>(sheet)] = SheetSource();
    }
    // Without this, Load3DSet would return early and leave the 3D view without sheets.
    m_3DSetLoaded = false;
}

// --- Window messages ---------------------------------------------------------------------

int MapDraw::OnCreate()
{
    if (Geometry::OnCreate() < 0)
        return -1;
    const Size screen = screenSize();
    const Rect client = clientRect();
    // As large as the screen, so most size changes need no new bitmap, and at least one pixel each
    // way when both sizes are reported as zero.
    m_backBitmap = Bitmap(std::max({screen.cx, client.width(), 1}), std::max({screen.cy, client.height(), 1}));
    m_backBuffer = std::make_unique<XCMemoryDC>();
    m_backBuffer->selectBitmap(m_backBitmap);
    // The stack refers to the back buffer, so it is made after it.
    m_clipStack = std::make_unique<ClipStack>(*m_backBuffer);
    // Stored before the sheets are registered, because the search for files looks in this art
    // set's folder.
    m_loadedArtSet = Engine().ArtSet();
    Load2DSet();
    Load2DBase();
    if (Is3DMode())
        Load3DSet();
    // A view told to keep the outline steady before it existed does not blink.
    if (m_blinkHotSpot)
        setTimer(kBlinkTimer, kBlinkPeriod);
    return 0;
}

void MapDraw::OnPaint(DeviceContext& dc)
{
    // Painting only copies what the redraws composed, unless they composed
    // nothing while the view was not on the screen.
    if (!m_backBuffer)
        return;
    const Rect client = clientRect();
    // While redrawing is held back the request stays pending, since the map or sheets may be half
    // changed.
    if (m_composeWhenShown && m_redrawEnabled && isOnScreen())
    {
        EnsureBackBuffer();
        m_composeWhenShown = false;
        ComposeRect(Rect{0, 0, client.width(), client.height()});
    }
    // The copy needs plain client pixels as its source. The previous origin is put back in case
    // the paint arrives in the middle of other drawing.
    const Point origin = m_backBuffer->setViewportOrg(0, 0);
    dc.bitBlt(0, 0, client.width(), client.height(), m_backBuffer.get(), 0, 0, SRCCOPY);
    m_backBuffer->setViewportOrg(origin);
}

void MapDraw::OnSize(unsigned type, int cx, int cy)
{
    Geometry::OnSize(type, cx, cy);
    // The buffer must be large enough before anything is composed at the new size, and the ranges
    // must be right before the redraw reads the scroll origin.
    EnsureBackBuffer();
    UpdateScrollRanges();
    RedrawAll();
}

void MapDraw::OnTimer(int id)
{
    Geometry::OnTimer(id);
    if (id != kBlinkTimer)
        return;
    // The redraw follows the switch, so this tick already composes the hex with or without its
    // outline.
    m_hotSpotShown = !m_hotSpotShown;
    RedrawHex(m_hotSpot.x, m_hotSpot.y);
}
