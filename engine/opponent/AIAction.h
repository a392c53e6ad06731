#pragma once

#include "AIMove.h"
#include "HexPos.h"
#include "List.h"
#include "Selection.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class Item;
class UnitItem;
class Waypoint;

// One action of the opponent for the playback: a one-hex move of a counter,
// or a shot of one weapon at an adjacent hex; neither for an action the
// engine has already carried out (a heavy weapon picked up).
struct AIActionRecord
{
    bool move = false;
    bool fire = false;
    HexPos from;
    HexPos to;
    // The 1-based position at the from hex of the moving counter or the
    // firing weapon.
    int counter = 0;
    // Hexes whose units an action the engine carried out itself changed (a
    // team that took up a gun, or dropped weapons for one).
    std::vector<HexPos> changed;
};

// The opponent's unit actions. Once per phase it sizes up the battle for the
// side to move (attacker or defender, an exit of its own); an attacking side
// holds back vehicles that would outrun their infantry and brings forward
// waypoints that can be reached safely. Then teams pick up heavy weapons
// left without crew, and engineer teams whose orders begin on turn 1 clear
// obstacles next to them or move one hex towards their waypoint.
class AIAction : public AIMove
{
public:
    // Set on a team that was given no one-hex action and on the units the
    // plan commits; cleared after the pick-up and one-hex steps.
    static constexpr std::uint32_t ActionDoneMark = Counter::OpponentMarkC;
    // Hex flags an engineer clears: obstacles, booby traps, mines.
    static constexpr std::uint32_t ObstacleFlags = 0x4801E;

    AIAction();
    ~AIAction() override;
    AIAction(AIAction&&) noexcept;
    AIAction& operator=(AIAction&&) noexcept;

    // The next action of the side to move; false when it has nothing more to
    // do this phase.
    bool NextAction(AIActionRecord& record);

    // A team of the side picks up an uncrewed heavy weapon in its hex
    // (dropping light weapons to free men when it must); the first hex, in
    // hex order, where one does.
    bool PickUpHeavyWeapons(int side);
    // The first weapon of the side in the hex that has no crew, needs more
    // than one man and is not mounted on a vehicle: its position, the crew
    // it needs and its condition.
    bool FindUncrewedHeavyInHex(int side, HexPos hex, int& position, int& crewNeeded, int& condition) const;
    // Vehicles of the side in the hex whose due waypoint lies far from every
    // team of the side wait two turns (once per waypoint).
    void HoldUpOrders(int side, HexPos hex);
    // Counters of the side in the hex whose waypoint is not yet due take it
    // now when the way there is safe.
    void StepUpOrders(int side, HexPos hex);
    // A one-hex move of the team at the position towards its waypoint.
    bool MoveOneHex(int side, HexPos hex, int team, AIActionRecord& record);
    // A shot of a weapon carried by the team at the target next to it that
    // clears an obstacle there.
    bool DemolishHex(HexPos hex, HexPos target, int team, AIActionRecord& record);

    bool IsAttacker() const { return m_attacker; }
    bool HasOwnExit() const { return m_ownExit; }
    bool AssignmentDone() const { return m_assignmentDone; }

    // --- Chain steps -----------------------------------------------------------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    void Reset();
    void Clear() { Reset(); }

protected:
    // The assignment of the side to move, made once per phase.
    void EnsureAssignment();
    void ClearActionMarks();
    // A path for the counters alone from the hex to the target, as the
    // movement layer finds one (full search, else limited); the path as far
    // as it goes, possibly the start only.
    void PathFor(HexPos hex, const Selection& movers, HexPos target, List<HexPos>& path);
    // Whether the enemy holds the hex or a counter of the enemy other than a
    // weapon can be seen from it within the range.
    bool SeesEnemyUnit(HexPos hex, int range);
    bool SideHasTeamOnMap(int side) const;
    bool TeamWithin(int side, HexPos hex, int range) const;
    // The waypoint of the current script that a pointer of a waypoint query
    // names, to change it.
    Waypoint* EditableWaypoint(const Waypoint* waypoint);

private:
    // A team and a weapon whose loading was refused this phase.
    struct RefusedPickUp
    {
        HexPos hex;
        const UnitItem* weapon = nullptr;
        const UnitItem* team = nullptr;
    };

    void ResetActionFlags(bool all);
    bool IsOneHexCandidate(int side, const ListNode<Counter>* node) const;
    bool TryPickUp(int side, HexPos hex);
    bool WasRefused(HexPos hex, const UnitItem* weapon, const UnitItem* team) const;

    bool m_stepUpDone = false;
    bool m_holdUpDone = false;
    bool m_pickUpDone = false;
    bool m_oneHexDone = false;
    // Hexes the pick-ups changed, for the next action record.
    std::vector<HexPos> m_pickUpChanged;
    bool m_assignmentDone = false;
    bool m_attacker = false;
    bool m_ownExit = false;
    std::vector<RefusedPickUp> m_refused;
};
