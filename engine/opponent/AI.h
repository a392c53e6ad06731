#pragma once

#include "Column.h"
#include "HexGrid.h"
#include "HexPos.h"
#include "List.h"
#include "Random.h"
#include "String.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

// The lowest layer of the automatic opponent. It holds what every opponent
// layer shares: each side's control value (0 manual, anything else played by
// the opponent) and fog-of-war flag, the fog view of the map that the view,
// the panel and the menus consult, a grid of hex steps from the nearest
// enemy, and a scan that visits the map's hexes one at a time in one of eight
// orders, for the fire, assault and movement layers above. It also gives an
// overdue support mission of an automatic side a new call turn.
//
// The scan order is drawn from a generator of the layer's own, so that the
// opponent's looking around never shifts the draws of the rules.
class AI : public Column
{
public:
    // The distance of a hex that no source reaches.
    static constexpr int Unreached = 2147483647;
    static constexpr int ScanOrderCount = 8;

    // No fog for either side, both manual, a scan started, a distance grid
    // for the current map.
    AI();
    ~AI() override;
    AI(AI&&) noexcept;
    AI& operator=(AI&&) noexcept;

    // The column layer's read, then a new distance grid of the new map's
    // size, every cell unreached.
    bool Load() override;
    // The side's fog flag; for side -1 whether either side has it.
    bool IsAIFog(int side) const override;
    // Whether the hex shows its units to the player: never an empty hex; a
    // hex of a side played with fog only where the other side has spotted
    // it and a counter there is visible; any other hex when it holds an
    // active or a destroyed unit, or a visible counter.
    bool ShowsUnits(int x, int y) const override;
    // The side's control value (0 for anything that is not a side).
    int AIControl(int side) const override;

    // Whether a hex the opponent's turn changes is shown: every hex of the
    // map while the side to move plays without fog, else only the hexes the
    // other side has spotted. Never a hex off the map.
    bool IsHexShownDuringAITurn(int x, int y) const;

    // --- The map scan ------------------------------------------------------------

    // Starts a scan in an order drawn from the layer's generator.
    void StartScan();
    // Starts a scan in the given order 0-7 (any other value: order 0). Orders
    // 0-3 go row by row, 4-7 column by column, from the four corners.
    void StartScanInOrder(int order);
    // Moves the cursor to the next hex of the order; (-1, -1) after the last
    // one, where it stays.
    void NextScanHex();
    HexPos ScanHex() const { return m_scan; }
    int ScanOrder() const { return m_scanOrder; }
    // Whether hex 1 comes at or before hex 2 in the given scan order (any
    // other value: order 0).
    bool IsScanAtOrBefore(int x1, int y1, int x2, int y2, int order) const;

    // --- Distance from the enemy -------------------------------------------------

    void ResetDistanceGrid();
    // Hex steps from the nearest hex of the enemy of the side to move that
    // holds an active unit (hidden or not) and, unless the enemy plays with
    // fog, from the entry hexes of its scheduled reinforcements.
    void FillDistanceGrid();
    void RebuildDistanceGrid();
    // The cell of the hex; Unreached off the map.
    int DistanceAt(int x, int y) const;

    // When the side to move is automatic and has a unit able to call
    // support: the first support entry of that side with calls left whose
    // call turn is set (not 0) and has passed gets a new turn in its window.
    void RescheduleOverdueSupport();

    // --- Chain steps ---------------------------------------------------------------

    // The scenario layer's start, then a new scan and the overdue support.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    // The scenario layer's phase start, then a new scan, the passed
    // waypoints dropped and the overdue support; the phase's text.
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    // The battle's reset, then a new scan.
    void Reset();
    void Clear() { Reset(); }
    // The assault layer's Reset(pin) stays reachable beside the chain step.
    using Column::Reset;

protected:
    // Set by the control layer.
    void SetControlValue(int side, int value);
    void SetFogFlag(int side, bool fog);

    // The scan cursor, read directly by the fire, assault and movement layers.
    HexPos m_scan;
    int m_scanOrder = 0;

private:
    HexGrid<int> m_distance;
    std::array<int, 2> m_control{0, 0};
    std::array<bool, 2> m_fog{false, false};
    // The scan's own generator (held by pointer: it is registered by its
    // address, and the layer moves).
    std::unique_ptr<StreamRandom> m_scanRandom;
};
