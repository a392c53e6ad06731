#pragma once

#include "AIAction.h"
#include "HexGrid.h"
#include "HexPos.h"
#include "List.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class Item;

// The opponent's plan for a defending side: from turn 3 on, once per phase,
// how threatened each objective is, which hexes around the side's own
// objectives need a garrison, which units are committed (garrisons, units in
// contact, units holding a fire position) and which are free. Free units
// then creep, at most one hex per phase, towards the most valuable ground.
// A side that attacks, or has an exit of its own, makes no plan.
class AIPlan : public AIAction
{
public:
    struct PlanObjective
    {
        HexPos hex;
        int owner = -1;   // side
        int threat = 0;   // 0-2
    };
    struct FreeUnit
    {
        HexPos hex;
        int itemId = -1;
    };

    // Proximity beyond this many steps from the enemy counts as far.
    static constexpr int ProximityReach = 11;
    static constexpr int Far = 1000;
    static constexpr int EnemyHexValue = -1000;

    AIPlan();
    ~AIPlan() override;
    AIPlan(AIPlan&&) noexcept;
    AIPlan& operator=(AIPlan&&) noexcept;

    // The next one-hex move of a free unit; false when the side makes no
    // plan this phase or no free unit moves any more.
    bool NextAction(AIActionRecord& record);
    // The objective hex nearest to the formation's centre (every counter of
    // it on the map and every entry hex of its reinforcements), among those
    // held by a side that are not exits; (-1, -1) when there is none or the
    // formation has nothing to measure from.
    HexPos NearestObjective(const Item* formation) const;
    // The centre of every counter of the formation on the map and every
    // entry hex of its scheduled reinforcements; (-1, -1) for none.
    HexPos FormationCentreOfAll(const Item* formation) const;
    // Tries the n-th free unit (from 0): a move onto the neighbour of
    // highest value above its own hex's.
    bool MoveFreeUnit(int n, AIActionRecord& record);
    // Drops the free unit the last move came from (the last entry): its
    // move was refused, the next one is tried.
    void PassOverFreeUnit();
    // Builds the plan for the side.
    void BuildPlan(int side);

    int PlanSide() const { return m_planSide; }
    bool PlanBuilt() const { return m_planBuilt; }
    const std::vector<PlanObjective>& PlanObjectives() const { return m_objectives; }
    const std::vector<HexPos>& WeakHexes() const { return m_weak; }
    const std::vector<FreeUnit>& FreeUnits() const { return m_free; }
    int Proximity(int x, int y) const;
    int HexValueAt(int x, int y) const;

    // --- Chain steps -----------------------------------------------------------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    void Reset();
    void Clear() { Reset(); }

protected:
    // The value of a hex to the side before the values spread.
    int HexValue(int side, HexPos hex);
    // The summed worth of the units not of the side within the range of the
    // hex.
    int EnemyValueWithin(int side, HexPos hex, int range) const;
    // Units of the side in the hex take the garrison's places, strongest
    // first; false when fewer are found than needed.
    bool Garrison(int side, HexPos hex, int needed);

private:
    void ResetPlan(bool all);
    void SizeGrids();
    void FillProximity(int side);
    void FillValues(int side);
    void ListObjectives(int side);
    void CommitEngaged(int side);
    void ListFreeUnits(int side);

    int m_planSide = -1;
    bool m_planBuilt = false;
    std::vector<PlanObjective> m_objectives;
    std::vector<HexPos> m_weak;
    std::vector<FreeUnit> m_free;
    HexGrid<int> m_proximity;
    HexGrid<int> m_value;
};
