#pragma once

#include "Geometry.h"

#include "DirectionMask.h"
#include "HexPos.h"
#include "XCBitmap.h"
#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/Brush.h"
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/Pen.h"
#include "gdi/Region.h"
#include "gdi/Types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ClearingTables;

// One tile sheet in its two sizes: the full one for the normal modes 0 and
// 2, the half one for the zoom-out modes 1 and 3. Either may be missing; a
// missing sheet draws nothing. Shared, so that other windows (the status
// bar, the hex panel) may keep the symbol sheet across a reload.
struct SheetPair
{
    std::shared_ptr<XCBitmap> full;
    std::shared_ptr<XCBitmap> half;
    bool IsEmpty() const { return !full && !half; }
};

// One piece of a hex's terrain picture, as the drawing primitive takes it:
// the sheet, the centre on the map picture, and the cell's size and
// top-left corner in the full-size sheet (halved when drawn in a zoom-out
// mode).
struct TerrainPiece
{
    int sheet = 0;
    int cx = 0;
    int cy = 0;
    int w = 0;
    int h = 0;
    int sx = 0;
    int sy = 0;
    friend bool operator==(const TerrainPiece&, const TerrainPiece&) = default;
};

// Receives the pieces of the terrain in drawing order. Pieces between
// PushClip and PopClip are drawn only inside the region (map pixels).
class TerrainPieceSink
{
public:
    virtual ~TerrainPieceSink() = default;
    virtual void Piece(const TerrainPiece& piece) = 0;
    virtual void PushClip(const platform::Region& region) = 0;
    virtual void PopClip() = 0;
};

// The numbers of whole hex columns and rows that fit in the client area.
struct HexCount
{
    int columns = 0;
    int rows = 0;
    friend bool operator==(const HexCount&, const HexCount&) = default;
};

// The terrain layer of the map view. It owns the tile sheets, the
// screen-sized back buffer in which every redraw is composed before one copy
// to the window, the clip stack, the hot spot (the selected hex) with its
// blinking outline, and the terrain's view options: place labels and
// compass, hex outlines, elevation contours, label style and the ground
// condition. The layers above add units, markers and animations through the
// virtual operations.
//
// Every change redraws only the rectangle it affects; painting only copies
// the back buffer; a scroll shifts the back buffer and composes the strip it
// uncovers. Missing art is never an error: its pieces are not drawn.
class MapDraw : public Geometry
{
public:
    // The tile sheets, each a pair of files "<name>100.bmp" and "<name>50.bmp".
    enum Sheet
    {
        Sheet2DSymbols,
        Sheet2DTerrain,
        Sheet2DTrees,
        Sheet2DJungle,
        Sheet2DVillages,
        Sheet2DTrails,
        Sheet2DSecondary,
        Sheet2DPrimary,
        Sheet2DRail,
        Sheet2DStreams,
        Sheet2DGully,
        Sheet2DTrench,
        Sheet2DSides,
        Sheet2DBase, // "2DNormal", "2DSoft", "2DMud" or "2DSnow" by the ground condition
        Sheet3DTerrain,
        Sheet3DTrees, // "3DTrees", or "3DSnowTrees" under Snow and Frozen ground
        Sheet3DWater,
        Sheet3DEdges,
        Sheet3DBridges,
        Sheet3DHexSides,
        Sheet3DSides,
        Sheet3DTrails,
        Sheet3DSecondary,
        Sheet3DPrimary,
        Sheet3DRail,
        Sheet3DStreams,
        Sheet3DGully,
        Sheet3DTrench,
        Sheet3DBase, // "3DNormal", "3DSoft", "3DMud" or "3DSnow"
        SheetCount
    };

    static constexpr int kBlinkTimer = 0;
    static constexpr int kBlinkPeriod = 500;
    static constexpr int kConnectionCount = 67;

    // The connection tables: the cell of a set of sides is the first index
    // whose entry equals it (a set not in the table gives cell 0).
    static const std::array<int, kConnectionCount> kT2D;
    static const std::array<int, kConnectionCount> kT3D;
    static int T2DIndex(DirectionMask sides);
    static int T3DIndex(DirectionMask sides);

    explicit MapDraw(Units& engine);
    ~MapDraw() override;

    // --- Virtual operations of the view chain -------------------------------

    // Composes the map rectangle (map pixels) into the DC, whose viewport
    // origin makes map pixels its logical coordinates: the background bands,
    // the terrain pieces of every hex the rectangle touches, the hex outlines
    // and contours, and in 3D the hot-spot outline.
    virtual void DrawMapRect(platform::DeviceContext& dc, const platform::Rect& rect);
    // The place labels near the client area.
    virtual void DrawLabels(platform::DeviceContext& dc);
    virtual bool IsHexDestroyed(int x, int y) const;
    virtual bool IsHexCratered(int x, int y) const;
    // The hexsides of works drawn on the hex.
    virtual DirectionMask MarkedSides(int x, int y) const;
    // After a scenario or battle was loaded.
    virtual void ResetForScenario();
    // Moves the hot spot and redraws the old and the new hex.
    virtual void SelectHex(int x, int y);
    // The terrain picture changed (ground condition, a new map).
    virtual void OnTerrainChanged();

    // --- Drawing primitives --------------------------------------------------

    // Copies the w x h cell at (sx, sy) of the sheet transparently, centred
    // on (cx, cy): from (cx - w/2, cy - h/2) to (cx + w - w/2, cy + h - h/2).
    // In the zoom-out modes w, h, sx and sy are halved and the half-size
    // sheet is used. Nothing is drawn for a missing sheet or a cell that does
    // not lie wholly inside the sheet.
    void DrawPiece(platform::DeviceContext& dc, int sheet, int cx, int cy, int w, int h, int sx, int sy) const;
    void DrawPiece(platform::DeviceContext& dc, const SheetPair& sheet, int cx, int cy, int w, int h, int sx,
                   int sy) const;
    // A fixed pseudo-random choice 0 .. n - 1 for the hex, the same on every
    // redraw and every run.
    static int Variant(int x, int y, int n);
    // The vertical offset of the standing and lying 3D pieces.
    int PieceLift() const;
    // v in the normal modes, v / 2 in the zoom-out modes.
    int Scaled(int v) const;

    // The terrain pieces of a rectangle's hexes in drawing order: in 2D six
    // passes over the hexes, in 3D one hex after the other from the back.
    void TerrainPieces(const HexRange& range, TerrainPieceSink& sink) const;
    // The pieces of one hex in one pass of the 2D modes (1 ground, 2 roads,
    // 3 features, 4 woods and buildings, 5 cliffs, 6 bridges).
    void HexPieces2D(int pass, int x, int y, TerrainPieceSink& sink) const;
    // All the pieces of one hex in the 3D modes.
    void HexPieces3D(int x, int y, TerrainPieceSink& sink) const;

    // --- Redrawing -------------------------------------------------------------

    // Composes the map-pixel rectangle in the back buffer and copies it to
    // the window. Nothing happens before the window exists. A view that is
    // not on the screen composes nothing; the first redraw or paint once it
    // shows again composes the whole view.
    void RedrawRect(const platform::Rect& rect);
    void RedrawAll() override;
    void RedrawHex(int x, int y);
    void RedrawHexWide(int x, int y);
    void ScrollContentsX(int dx) override;
    void ScrollContentsY(int dy) override;
    void RedrawAfterScrollX(int dx) override;
    void RedrawAfterScrollY(int dy) override;
    // The clip stack of the back buffer: a pushed region (in the current
    // logical coordinates) is intersected with the top; a pop returns to the
    // region below it, or to no clip.
    void PushClip(const platform::Region& region);
    void PopClip();

    // --- View operations -----------------------------------------------------------

    // Changes the view mode and centres the view on hex (cx, cy). A mode
    // outside 0..3 is refused.
    void SetViewMode(int mode, int cx, int cy);
    void UpdateScrollRanges();
    HexCount VisibleHexCount() const;
    // The scroll positions (column, row) that centre the hex.
    platform::Point ScrollOriginForHex(int x, int y) const;
    void SetGroundCondition(int ground, bool redraw);
    void SetShowLocations(bool on);
    void SetHexOutlines(bool on);
    void SetMapContours(bool on);
    void SetAltLabelStyle(bool on);
    void SetBlinkHotSpot(bool on);
    void SetHotSpot(int x, int y);
    void SetTarget(int x, int y) { m_target = HexPos(x, y); }

    HexPos HotSpot() const { return m_hotSpot; }
    HexPos Target() const { return m_target; }
    HexPos CompassHex() const { return m_compassHex; }
    int GroundCondition() const { return m_ground; }
    int LoadedArtSet() const { return m_loadedArtSet; }
    bool ShowLabels() const { return m_showLabels; }
    bool ShowOutlines() const { return m_showOutlines; }
    bool ShowContours() const { return m_showContours; }
    bool AltLabelStyle() const { return m_altLabelStyle; }
    bool BlinkHotSpot() const { return m_blinkHotSpot; }
    bool HotSpotShown() const { return m_hotSpotShown; }
    bool RedrawEnabled() const { return m_redrawEnabled; }
    bool Is3DSetLoaded() const { return m_3DSetLoaded; }

    // --- Sheets ----------------------------------------------------------------------

    // The sheet in both sizes (either loaded now if it was not yet).
    const SheetPair& SheetFiles(int sheet) const;
    // The program-wide symbol sheet (the full-size "2DSymbols"); null when missing.
    std::shared_ptr<XCBitmap> SymbolSheet() const;
    // Loads "<name>100.bmp" and "<name>50.bmp" from the art-set folder under
    // "Map/", or from "Map/" where the set has no such file.
    SheetPair LoadSheetPair(const std::string& name) const;
    // One sheet file under the same lookup; null when missing or refused.
    std::shared_ptr<XCBitmap> LoadSheetFile(const std::string& file) const;
    // The game-folder name of a sheet file under the art-set lookup; empty
    // when neither place has it.
    std::string FindSheetFile(const std::string& file) const;
    const ClearingTables& Clearings() const;

    // The back buffer (valid once the window exists) and its bitmap.
    platform::DeviceContext& BackBuffer() { return *m_backBuffer; }
    const platform::Bitmap& BackBitmap() const { return m_backBitmap; }

    // --- Window messages ---------------------------------------------------------------

    int OnCreate() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnTimer(int id) override;

protected:
    // The base sheet names under a ground condition.
    static std::string BaseSheetName2D(int ground);
    std::string BaseSheetName(bool threeD) const;
    void Load2DSet();
    void Load2DBase();
    // The sheet of the slot becomes the named one; each size is read when
    // first drawn or asked for.
    void SetSheet(int sheet, const std::string& name);
    // The sheet with the size asked for read (once) if it was not yet.
    const SheetPair& SheetOfSize(int sheet, bool half) const;
    void Load3DSet();
    void Load3DBase();
    void Free3DSet();
    // The hot-spot outline into the DC (in map pixels); in 3D clipped to the
    // hex minus the higher hexes in front of it.
    void DrawHotSpot(platform::DeviceContext& dc);
    void DrawBackground(platform::DeviceContext& dc, const platform::Rect& rect) const;
    // Whether the ground sheet of the current mode and size is loaded.
    bool HasGroundTiles() const;
    void DrawOutlines(platform::DeviceContext& dc, const HexRange& range) const;
    void DrawContours(platform::DeviceContext& dc, const HexRange& range) const;
    void DrawCompass(platform::DeviceContext& dc);
    // This hex's polygon minus the prisms of its higher DnL, Dn and DnR
    // neighbours: what of the hex the nearer hexes leave visible in 3D.
    platform::Region FrontClipRegion(int x, int y) const;
    // The font of a place label's size in the current mode (0..4).
    int LabelFontIndex(int size) const;

private:
    class DrawingSink;
    struct ClipStack;

    void EnsureBackBuffer();
    // Composes the client rectangle in the back buffer.
    void ComposeRect(const platform::Rect& clientRect);
    void CopyToWindow(const platform::Rect& clientRect);
    // 2D helpers.
    void Cell2D(TerrainPieceSink& sink, int sheet, int column, int row, int cx, int cy) const;
    void Connection2D(TerrainPieceSink& sink, int sheet, DirectionMask sides, int cx, int cy) const;
    void Sides2D(TerrainPieceSink& sink, int x, int y, int row, DirectionMask sides, bool allSides) const;
    int Clearing2D(int x, int y, DirectionMask sides) const;
    DirectionMask Mask(int x, int y, int layer) const;
    DirectionMask CrossingSides(int x, int y) const;
    // 3D helpers.
    void Faces3D(TerrainPieceSink& sink, int x, int y, int feature) const;
    void Shore3D(TerrainPieceSink& sink, int x, int y) const;
    void Sides3D(TerrainPieceSink& sink, int x, int y, int row, DirectionMask sides, bool allSides) const;
    void Connection3D(TerrainPieceSink& sink, int sheet, DirectionMask sides, int cx, int cy) const;
    void Standing3D(TerrainPieceSink& sink, int x, int y) const;
    bool StandsHigher(int x, int y, int nx, int ny) const;

    platform::Pen m_hotSpotPen{platform::PS_SOLID, 2, platform::RGB(255, 0, 0)};
    std::unique_ptr<XCMemoryDC> m_backBuffer;
    platform::Bitmap m_backBitmap;
    std::unique_ptr<ClipStack> m_clipStack;
    // The sheets, read a size at a time: the name each slot holds and which
    // sizes were read.
    struct SheetSource
    {
        std::string name;
        bool fullRead = true;
        bool halfRead = true;
    };
    mutable std::array<SheetPair, SheetCount> m_sheets;
    mutable std::array<SheetSource, SheetCount> m_sheetSources;
    platform::Brush m_backgroundBrush{platform::RGB(0, 0, 0)};
    platform::Pen m_outlinePen{platform::PS_SOLID, 1, platform::RGB(99, 99, 99)};
    platform::Pen m_contourPen{platform::PS_SOLID, 2, platform::RGB(64, 32, 0)};
    std::array<platform::Font, 5> m_fonts;
    bool m_showLabels = false;
    bool m_showOutlines = true;
    bool m_showContours = false;
    bool m_hotSpotShown = true;
    bool m_blinkHotSpot = true;
    bool m_redrawEnabled = true;
    // Redraws came while the view was not on the screen: the whole view is
    // composed at the next redraw or paint.
    bool m_composeWhenShown = false;
    HexPos m_compassHex{1, 1};
    bool m_altLabelStyle = false;
    HexPos m_hotSpot{0, 0};
    HexPos m_target{0, 0};
    int m_ground = 0;
    int m_loadedArtSet = 0;
    bool m_3DSetLoaded = false;
};
