#pragma once

#include "AIAssault.h"
#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Random.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class Item;
class LoadType;
class UnitItem;
class Waypoint;
class WeaponType;

// One support mission the opponent calls: the entry's unit, its shots per
// call, the weapon (always the first) and load (from 0) to fire, the target
// and the hex of the unit that called it ((-1, -1) for none).
struct SupportCall
{
    UnitItem* unit = nullptr;
    int shots = 0;
    int weapon = 0;
    int load = 0;
    HexPos target;
    HexPos caller;
};

// The opponent's fire: one shot at a time, which weapon of the side to move
// fires at what, in four modes (0 indirect fire or a second shot, 1 direct
// fire of weapons that have not fired, 2 any fire, 3 fire the script
// orders), with the special loads (smoke, illumination, gas, light and
// detection, demolition and clearing, stun, demoralize, beams), and the
// support missions of the side with their targets. It keeps the opponent's
// own smoke and illumination budgets for the phase.
//
// Target hexes are picked by a chooser with a generator of its own; the
// fog gates, the choice between the closest and a random target, the order
// in which a weapon's loads are tried and the support targets draw from the
// program-wide generator.
class AIFire : public AIAssault
{
public:
    AIFire();
    ~AIFire() override;
    AIFire(AIFire&&) noexcept;
    AIFire& operator=(AIFire&&) noexcept;

    // --- One shot -------------------------------------------------------------------

    // Scans on from the cursor for a hex of the side to move with a weapon
    // that fits the mode and finds a target. True gives the shot (the firing
    // counter's 1-based position in the firer hex) and leaves the cursor on
    // the firer hex, so that the next call looks there first; the counter
    // faces its target, which may have drifted when it is unseen. A pass
    // without a shot starts a new scan and gives false.
    bool FindFire(int mode, HexPos& firer, HexPos& target, int& index);
    // The counters that fire together: from the first index on up to the
    // first counter that is not a weapon, the first always, each later one
    // with a load that is not illumination, smoke, clearing or gas and that
    // can fire at units in the target.
    Selection SelectWeapons(HexPos firer, int firstIndex, HexPos target);
    // Fires the last shot found: the fire's text; firer and target get its
    // hexes, spread the largest load spread of the firing counters. "" and
    // nothing fired when no shot has been found.
    String ExecuteFire(HexPos& firer, HexPos& target, int& spread);

    HexPos FirerHex() const { return m_firerHex; }
    HexPos TargetHex() const { return m_targetHex; }
    int CounterIndex() const { return m_counterIndex; }
    int SmokeBudget() const { return m_smokeBudget; }
    int IlluminationBudget() const { return m_illuminationBudget; }

    // --- Support missions --------------------------------------------------------------

    // The first support entry of the side to move that is due and finds a
    // target, counted down one mission; false when no unit can call support
    // or no entry finds a target. Every entry examined may take a smoke or
    // illumination load and pay its shots from the budget.
    bool CallSupport(SupportCall& call);
    // A target among the enemy hexes with an active unit: without smoke on
    // it (smoke), not lit (lit test) or with no friendly or collateral hex
    // within the radius; one visible from the caller hex first, then one the
    // side has spotted, then any. False when none qualifies.
    bool ChooseSupportTarget(HexPos caller, int radius, bool smoke, bool litTest, HexPos& target);
    // A hex worth lighting for an illumination mission of that radius:
    // among the best scoring band of hexes (15 and more, 10-14, 5-9).
    bool AITargetIllum(int radius, HexPos& target);
    // The score of a hex for illumination: -1 with a hex of the side to move
    // within radius + 1; else the unlit enemy hexes within radius + 1, plus 5
    // with a hex of the side to move 2 to 4 hexes beyond the radius, minus
    // 10 without.
    int IlluminationScore(int x, int y, int radius) const;

    // --- Targets of one counter -----------------------------------------------------

    // Whether the counter of the firer hex should fire at the target with
    // its current load.
    bool ShouldFire(const Node* counter, HexPos firer, HexPos target);
    // The fire its formation's script orders at the waypoint's hex; true
    // sets the target.
    bool ScriptedFire(const Node* counter, HexPos hex);
    // The closest hex between the two ranges that the counter should fire
    // at (random among equals); true sets the target.
    bool TriggerClosest(const Node* counter, HexPos hex, int minimumRange, int maximumRange);
    // Any hex between the two ranges that the counter should fire at, each
    // as likely; true sets the target.
    bool TriggerRandom(const Node* counter, HexPos hex, int minimumRange, int maximumRange);

    bool UseDemoralize(const Node* counter, HexPos firer, HexPos target);
    bool UseStun(const Node* counter, HexPos firer, HexPos target);
    bool UseBeam(const Node* counter, HexPos firer, HexPos target);
    bool UseSmoke(const Node* counter, HexPos firer, HexPos target);
    bool UseIllumination(const Node* counter, HexPos firer, HexPos target);
    bool UseChemical(const Node* counter, HexPos firer, HexPos target);
    bool UseDetectionLoad(const Node* counter, HexPos firer, HexPos target);
    bool IsObjectiveTarget(const Node* counter, HexPos firer, HexPos target);
    bool CanClearObstacle(const Node* counter, HexPos firer, HexPos target);
    bool CanClearOwnHex(const Node* counter, HexPos firer, HexPos target) const;
    bool IsSmokeScreenHex(const Node* counter, HexPos firer, HexPos target) const;
    bool IsVisibleEnemyTarget(HexPos target) const;
    bool RisksFriendlyHex(const Node* counter, HexPos firer, HexPos target);
    // The counter's load pierces armour and is worth saving: penetration 40
    // or more, unless a heavy charge (lethality 200 or more, penetration
    // exactly 64).
    bool SavesArmourPiercing(const Node* counter) const;

    // The side of the hex's occupant; -1 for an empty hex.
    int HexSide(int x, int y) const { return Move::OccupantSide(x, y); }
    // The first waypoint of the item or of its nearest formation above it
    // that has one; null when none has.
    const Waypoint* FirstWaypointOfFormation(const Item* item) const;

    // --- Chain steps: the budgets of the phase -------------------------------------

    // The opponent's step, then the budgets of the side to move (half its
    // smoke and illumination allowances, rounded up) and the enemy vehicle
    // flags.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    // The opponent's reset, then both budgets 0.
    void Reset();
    void Clear() { Reset(); }
    // The assault layer's Reset(pin) stays reachable beside the chain step.
    using AIAssault::Reset;

protected:
    // Whether a counter of the hex, from the 1-based position first on,
    // fits the mode and finds a target; the counter index stays on the one
    // that does.
    bool HexCanFire(HexPos hex, int mode, int first = 1);
    bool FitsFireMode(const Node* counter, HexPos hex, int mode);
    // The closest target (three times in four) or a random one; an
    // automatic side tries the weapon's loads in random order.
    bool PickTarget(Node* counter, HexPos hex);
    bool HexHasTargetUnit(int x, int y) const;
    bool HexHasLeader(int x, int y) const;
    // An enemy counter that is not a weapon within the radius of the hex.
    bool EnemyUnitWithin(HexPos hex, int radius) const;
    bool IsSupportTargetClear(HexPos hex, int radius, bool smoke, bool litTest) const;
    // The first load of the item's first weapon with the flag; -1 for none.
    int FirstLoadWith(const UnitItem* item, std::uint32_t flag) const;

    // The smoke and illumination shots the opponent may still use this phase.
    int m_smokeBudget = 0;
    int m_illuminationBudget = 0;

private:
    void ResetFireState();
    void SetBudgets();
    // The side the counter fights for, in its hex.
    int CounterSide(const Node* counter, HexPos hex) const;
    // The 1-based position of the counter in the hex's stack.
    int PositionOf(const Node* counter, HexPos hex) const;
    // The height mode of a sight test by the counter: from the air when an
    // airborne vehicle carries it.
    int CounterSightMode(const Node* counter, HexPos hex) const;
    bool TriggerHexes(const Node* counter, HexPos hex, int minimumRange, int maximumRange, bool closest);
    // Takes back the last pick of the counter: the load it had before and
    // the smoke or illumination shot the pick took from its budget.
    void UndoPick(Node* counter);

    // What the last pick changed, so that a shot not made can give it back.
    struct Pick
    {
        const Node* counter = nullptr;
        int loadBefore = 0;
        bool smoke = false;
        bool illumination = false;
    };

    HexPos m_firerHex;
    HexPos m_targetHex;
    int m_counterIndex = 0;
    Pick m_pick;
    // The target chooser and its generator, kept for the life of the layer.
    std::unique_ptr<StreamRandom> m_hexRandom;
    std::unique_ptr<RandomChoice> m_hexChooser;
};
