#pragma once

#include "Assault.h"
#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Selection.h"
#include "String.h"

#include <array>
#include <cstdint>
#include <iosfwd>

// The engine layer of opportunity fire and mines. After every step of a
// moving stack the callers ask two questions: do the mines of the entered hex
// go off (CheckMineAttack, then MineAttackText), and does an enemy weapon
// within 20 hexes open fire at the mover (FindTripFire, then ExecutePending)?
// A trip fire is found and held as pending, then fired as direct fire. The
// layer also answers target questions for the automatic opponent's fire.
//
// Callers repeat FindTripFire at the same target while it finds fire,
// executing each pending fire before the next search. Opportunity fire
// spends no fires of the side not to move, so a weapon that always finds the
// mover would fire for ever: one step's searches at one target stop after
// MaxTripFiresPerStep fires found, with an error line.
class TripFire : public Assault
{
public:
    using Node = ListNode<Counter>;

    // Half the width of the square searched for firers around the target.
    static constexpr int SearchRadius = 20;
    // Consecutive fires found at one target before the search gives up.
    static constexpr int MaxTripFiresPerStep = 50;

    TripFire();
    ~TripFire() override;
    TripFire(TripFire&&) noexcept;
    TripFire& operator=(TripFire&&) noexcept;

    // The assault layer's read, then nothing pending and the counts reset.
    bool Load() override;

    // --- Chain steps: nothing pending, counts back to their start -----------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    // Assault's Reset(pin) stays reachable beside the chain step.
    using Assault::Reset;

    // --- Opportunity fire -------------------------------------------------------

    // Looks for a trip fire against the stack that just entered the hex;
    // true leaves one pending (the firer faces the target).
    bool FindTripFire(HexPos target);
    bool IsPending() const { return m_firingHex.IsSet(); }
    // Fires the pending trip fire: the fire's text ("" when nothing was
    // pending); spread gets the fire's largest load spread.
    String ExecutePending(int& spread);
    // Whether one counter at firer would trip-fire at the target. The
    // counter's selected load may change (to an armour-piercing one): the
    // callers that only ask put it back.
    bool TripWire(Node* weapon, HexPos firer, HexPos target);
    // Switches a weapon to an armour-piercing load drawn at random: the
    // first drawn that is neither smoke nor illumination, has penetration
    // above 39 and is not a heavy charge (lethality 200 or more with
    // penetration exactly 64). False, the load unchanged, when none is.
    bool SelectAPLoad(Counter& weapon);

    HexPos PendingFiringHex() const { return m_firingHex; }
    // The 1-based position of the pending firer in its stack; 0 for none.
    int PendingFiringPosition() const { return m_firingPosition; }
    HexPos TripTarget() const { return m_tripTarget; }
    int TriggerCount() const { return m_triggerCount; }

    // --- Mines -------------------------------------------------------------------

    // Whether the selected counters, just arrived in the selection's hex,
    // set off its mines; the answer is also kept as mine pending.
    bool CheckMineAttack(const Selection& movers);
    // How much of the movers the mines of their hex can reach: -1 when the
    // hex holds no mines that can go off, 0 when they reach none of the
    // movers. A probe: no chance is drawn.
    long long MineExposure(const Selection& movers);
    // Resolves a mine attack on the selected counters: the loss as decimal
    // text ("0" when nothing was lost), "" for an empty selection. The hex
    // loses its mines and its minefield owner.
    String MineAttackText(const Selection& movers);
    bool IsMinePending() const { return m_minePending; }

    // --- Target questions ----------------------------------------------------------

    // Recomputes, per side, whether an intact vehicle of another side stands
    // anywhere on the map.
    void CheckEnemyVehicles();
    // Whether the enemy of the side has an intact vehicle on the map (as the
    // last CheckEnemyVehicles found).
    bool EnemyVehiclePresent(int side) const;
    bool HexHasEnemyVehicle(int side, int x, int y) const;
    // The hex is held by the side with an active unit, or holds an undamaged
    // collateral objective owned by the other side.
    bool IsFriendlyOrCollateralHex(int side, int x, int y) const;
    // The same for some hex within the radius (the hex itself for 0).
    bool FriendlyOrCollateralHexWithin(int side, int x, int y, int radius) const;
    bool HexHasEnemyTeamToDemoralize(int side, int x, int y) const;
    bool HexHasSteadyEnemyTeam(int side, int x, int y) const;

    // The number of TripWire tests made (for benchmarks and tests).
    long long TripWireCount() const { return m_tripWireTests; }

private:
    void ClearTripFireState();
    void ClearPending();
    bool CanTripFire(const Node* weapon, HexPos firer, HexPos target, int firingSide);
    // Some counter of the hex that is of another side than side and a hard
    // target there, not destroyed.
    bool HoldsEnemyHardTarget(HexPos hex, int side) const;
    // TripWire with the counter's load put back afterwards.
    bool TestTripWire(Node* weapon, HexPos firer, HexPos target);

    HexPos m_firingHex;
    HexPos m_tripTarget;
    int m_firingPosition = 0;
    int m_triggerCount = 1;
    bool m_minePending = false;
    std::array<bool, 2> m_enemyVehicle{false, false};
    // Consecutive fires found at m_countedTarget in the current step.
    HexPos m_countedTarget;
    int m_firesAtTarget = 0;
    long long m_tripWireTests = 0;
};
