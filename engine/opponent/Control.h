#pragma once

#include "AIPlan.h"
#include "HexPos.h"
#include "List.h"
#include "String.h"

#include <array>
#include <cstdint>
#include <iosfwd>

class Item;

// The top of the engine object, the class the main window owns. Through it
// the command layers start a scenario, begin phases, read and write battles,
// clear the engine and switch each side between manual play, automatic play
// and automatic play under fog of war. Each side's control value and fog
// flag are kept in the opponent's base layer and written as the two last
// lines of a battle file, side 0 first ("1 1" automatic with fog, "0 0"
// manual). A side switched to automatic play whose script has no orders for
// it gets a default waypoint per platoon at the objective nearest to it.
class Control : public AIPlan
{
public:
    // Both sides manual, without fog.
    Control();
    ~Control() override;
    Control(Control&&) noexcept;
    Control& operator=(Control&&) noexcept;

    // --- Chain steps -----------------------------------------------------------------

    // Stores the control values and fog flags chosen for the sides, reads the
    // scenario and starts the battle, rebuilds the distance grid when the
    // side to move is automatic, then gives side 0 and side 1 their default
    // waypoints.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags, const std::array<int, 2>& control,
                       const std::array<bool, 2>& fog);
    // Both sides manual (a scenario file has no control lines).
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    // The phase-start work, then the distance grid rebuilt for an automatic
    // side to move.
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    // The battle back to its defaults, both sides manual without fog.
    void Reset();
    void Clear() { Reset(); }
    // A scenario file: both sides manual without fog, then the chain's read.
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    // A battle file: both sides manual without fog, the chain's read, the
    // two control lines (through ReadBattleTail), then the distance grid
    // rebuilt for an automatic side to move. False when any part fails.
    bool ReadBattleFile(std::istream& in);

    // The control lines behind the scripts: one per side, side 0 first,
    // "control fog" and a line feed. Reading takes any white space between
    // the four numbers and any non-zero fog number as fog; each value is
    // stored as it is read, so a tail that breaks off leaves the sides read
    // before it (the whole read then fails).
    bool ReadBattleTail(std::istream& in) override;
    bool WriteBattleTail(std::ostream& out) const override;

    // --- Control of the sides ----------------------------------------------------------

    // Automatic play (control value 1) with or without fog; the distance
    // grid is rebuilt when it is the side to move, and the side gets its
    // default waypoints.
    void SetAIControl(int side, bool fog);
    void SetAutomaticWithFog(int side) { SetAIControl(side, true); }
    void SetAIFog(int side, bool fog);
    void SetManual(int side);

    // The scenario's status text, with " A/I Control" while the side to move
    // is automatic.
    String StatusText() const override;

    // A default waypoint for every platoon of the side at its nearest
    // objective, when the side is automatic, its script has no waypoint for
    // any of its formations and it holds no objective.
    void AddDefaultWaypoints(int side);

private:
    void AddFormationWaypoints(const Item* item);
    void BothManual();
    void RebuildIfAutomatic();
};
