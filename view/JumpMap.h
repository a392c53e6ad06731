#pragma once

#include "MapDraw.h"

#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/DeviceContext.h"
#include "gdi/Types.h"

#include <memory>

// The map view layer that draws the whole battlefield as a small overview
// picture for the jump dialog: terrain sampled from the half-size tile
// sheets, roads, rails, watercourses and hedges as coloured lines, then the
// frame of the part of the map the view shows and a box around the hot spot.
// The picture is kept between calls and built again only when its size or
// the terrain changes; the frame and the box are drawn afresh on every call.
class JumpMap : public MapDraw
{
public:
    explicit JumpMap(Units& engine);
    ~JumpMap() override;

    // The overview picture at (0, 0) of the DC, then the view frame and the
    // hot-spot box. Nothing is drawn for an empty size.
    void DrawJumpMap(platform::DeviceContext& dc, int w, int h);
    // Builds the terrain picture when there is none of that size and copies
    // it to the DC at (0, 0); the layers above add their marks over it.
    virtual void DrawJumpMapImage(platform::DeviceContext& dc, int w, int h);
    void OnTerrainChanged() override;

    // The scales of a w x h overview: the centre of hex (x, y), and a map
    // pixel of the current mode.
    int OverviewX(int x, int w) const;
    int OverviewY(int x, int y, int h) const;
    platform::Point OverviewPoint(int px, int py, int w, int h) const;

    // Whether an overview picture is kept, and how many times it was built.
    bool HasOverview() const { return m_overviewDC != nullptr; }
    int OverviewBuilds() const { return m_overviewBuilds; }

private:
    void BuildOverview(int w, int h);
    // One sample: the w x h block of a half-size sheet from its point, drawn
    // transparently with its top-left corner at (dx, dy).
    void Sample(int sheet, int sx, int sy, int w, int h, int dx, int dy) const;
    // The ground sample of the hex; with withBase false only the terrains
    // whose ground comes from the terrain sheet (Water, Shallow, Hard).
    void GroundSample(int x, int y, int dx, int dy, bool withBase) const;
    void OverlaySample(int x, int y, int dx, int dy) const;
    void DrawLines(int w, int h);

    platform::Bitmap m_overview;
    std::unique_ptr<XCMemoryDC> m_overviewDC;
    int m_overviewBuilds = 0;
};
