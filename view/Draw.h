#pragma once

#include "AnimateDraw.h"

#include "Counter.h"
#include "HexPos.h"
#include "List.h"

#include <string>

class Command;

// The map view as the main window creates it: the top layer, drawn over
// terrain and units. It darkens every hex outside the set of the chosen
// shade mode (the hexes seen from the hot spot, in range of a weapon, in a
// leader's command radius, lit, or reachable), marks the hex that blocked
// the last line-of-sight test and the hexes the current move left, and draws
// the hex message. It also saves what the view shows as a BMP file.
class Draw : public AnimateDraw
{
public:
    enum ShadeMode
    {
        ShadeNone = 0,
        ShadeVisible = 1,
        ShadeInRange = 2,
        ShadeCommandRadius = 3,
        ShadeIlluminated = 4,
        ShadeReachable = 5,
    };
    static constexpr int kShadeCommandBase = 800;

    // The engine object must outlive the view.
    explicit Draw(Command& engine);
    ~Draw() override;

    // Choosing the active mode again turns shading off. Modes 0, 1 and 4
    // redraw at once; mode 5 empties the reachable hexes, and modes 2 and 3
    // wait for their subject.
    void SetShadeMode(int mode);
    int CurrentShadeMode() const { return m_shadeMode; }
    // The counter (a copy) whose range or command radius is shaded.
    void SetRangeShadeSubject(const Counter& counter, int x, int y);
    void SetReachableHexes(const List<HexPos>& hexes);
    HexPos RangeSubjectHex() const { return m_rangeSubjectHex; }
    const List<HexPos>& ReachableHexes() const { return m_reachableHexes; }

    // Writes what the view shows to a BMP file (through a temporary file, so
    // that a failed write keeps the old file); false when it was not written.
    bool SaveSnapshot(const std::string& path);

    // Whether the hex is in the current shade mode's set (not darkened).
    bool IsInShadedSet(int x, int y) const;

    // --- Virtual operations of the view chain --------------------------------------
    void SelectHex(int x, int y) override;
    void ResetForScenario() override;
    void DrawMapRect(platform::DeviceContext& dc, const platform::Rect& rect) override;

private:
    void DrawMarker(platform::DeviceContext& dc, int symbol2D, int symbol3D, int x, int y) const;
    void DrawShade(platform::DeviceContext& dc, int x, int y) const;

    Command& m_engine;
    int m_shadeMode = ShadeNone;
    Counter m_rangeSubject;
    HexPos m_rangeSubjectHex{-1, -1};
    List<HexPos> m_reachableHexes;
};
