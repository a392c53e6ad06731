#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Reduce.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

class ReinforcementGroup;
class VehicleType;
class WeaponType;

// The engine layer of movement and unit actions: the movement-point cost of a
// step from one hex to a neighbour for every kind of counter, the refusals
// with their texts, the first-move rule and stacking, the move itself (undo
// record, charging, stack update, spotting, obstacles, abandoned guns, gas),
// and the actions a unit takes in its hex: turning, going to ground, landing
// and taking off, loading and unloading, placing arrivals, leaving the map.
//
// Every work operation that refuses leaves its text in the layer's message
// (MoveMessage) and returns false, or a cost of 0. The text wrappers the
// command menus call return "" on success or that text. A refused operation
// changes nothing in the game state.
//
// Selections name their hex: a move goes from the selection's hex to the
// given neighbour, and a successful move leaves the selection in the new hex
// with the counters' new positions.
class Move : public Reduce
{
public:
    using Node = ListNode<Counter>;

    Move();
    ~Move() override;
    Move(Move&&) noexcept;
    Move& operator=(Move&&) noexcept;

    // --- Chain steps: the layer's state starts afresh with every battle -----

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();

    // The last refusal of a work operation ("" before any).
    const char* MoveMessage() const { return m_message; }

    // The enemy hexes whose hidden units a refused move found, since the
    // last call (each once), moved into out. No move message carries them:
    // the mover's machine sends their contents itself.
    void TakeFoundHexes(List<HexPos>& out);

    // --- Text wrappers: "" on success, else the refusal ---------------------

    String MoveUnits(HexPos to, Selection& selection);
    String RotateClockwise(Selection& selection);
    String RotateCounterclockwise(Selection& selection);
    // out: whether the change needs the map redrawn for flyers or units
    // standing up (see ToggleOnGround).
    String ToggleGround(Selection& selection, bool& out);
    String LoadSelection(Selection& selection);
    String Unload(Selection& selection, HexPos& destination);
    String Remove(Selection& selection);
    String Place(ReinforcementGroup& group, Selection& placed, bool& displaced, List<HexPos>& hexes);

    // --- Movement ------------------------------------------------------------

    // Completes the selection (carriers and cargo kept together), checks the
    // step and moves: undo record, charge, stack update, the moving side's
    // spotting of the destination, obstacles, abandoned guns, gas. A step
    // into a hex whose hidden enemy units stop it reveals them.
    bool MoveSelectedUnits(HexPos to, Selection& selection);
    // Whether the selection may step to the neighbour. A probe: it changes
    // nothing, not even what is hidden.
    bool CanMoveUnits(HexPos to, const Selection& selection);
    // What a step to the neighbour charges each counter of the selection that
    // moves under its own power (before any chance of breaking down): the
    // movement the step adds to what it has spent. A probe: it changes
    // nothing.
    std::vector<std::pair<const UnitItem*, int>> StepCharges(HexPos to, const Selection& selection);
    // The cost of one counter's step (0 = refused): stacking and flying
    // aircraft, then CheckTerrainEntry. The counter stands for the mover and
    // need not be in any stack; count is the number of counters moving and
    // stackValue their stacking total.
    int CheckMoveInto(const Counter& counter, HexPos from, HexPos to, int count, int stackValue, double factor,
                      bool riders);
    // Terrain, hexside and elevation cost of one counter's step (0 = refused).
    int CheckTerrainEntry(const Counter& counter, HexPos from, HexPos to, int count, int stackValue,
                          double factor, bool riders);
    // Through caves, sewers and tunnels of the side to move; no text, no undo.
    bool TunnelMove(HexPos to, Selection& selection);
    // Whether TunnelMove would move the selection (completed as it does). A
    // probe: it changes nothing.
    bool CanTunnelMove(HexPos to, const Selection& selection);

    // The terrain as the rules see it under the current ground condition.
    using Reduce::EffectiveTerrain;
    int EffectiveTerrain(int x, int y) const;

    // A remote-control unit of the vehicle's formation within its range of
    // (x, y) and able to act (and, with needSight, in sight).
    bool HasControllerInRange(const Counter& vehicle, int x, int y, bool needSight);
    // The weapon's crewing unit is a remote-controlled vehicle with no
    // controller in range (sight not needed).
    bool IsRemoteOutOfControl(const Node* weapon, int x, int y);
    // The counter that leads the selection (its sound is the move's sound);
    // null when none does.
    Node* LeadCounter(const Selection& selection, bool flyersOnly) const;
    void ApplyGas(int x, int y);
    // Enemy towed and fixed guns left in the hex are destroyed.
    void DestroyAbandonedGuns(int x, int y);
    // Every counter of the hex loses hidden; true when one was hidden.
    bool RevealHex(int x, int y);

    // Drops destroyed counters (and, unless kept, weapons without crew) and
    // adds each selected counter's carrier and cargo.
    void CompleteSelection(Selection& selection, bool keepUncrewedWeapons);

    // --- Unit actions (work forms) ------------------------------------------

    // Turning alone charges nothing (the wrappers charge the turn).
    bool TurnClockwise(Selection& selection);
    bool TurnCounterclockwise(Selection& selection);
    bool ToggleOnGround(Selection& selection, bool& out);
    // Loads passengers of the selection onto its carriers; the selection
    // becomes the carriers and passengers at their new positions.
    bool LoadUnits(Selection& selection);
    // Unloads into the selection's hex, or from boats onto the shore they
    // face (destination).
    bool UnloadUnits(Selection& selection, HexPos& destination);
    // Places an arrived group at its entry hex after drifting: its counters
    // leave the group and placed names them in the placement hex. Enemy units
    // within its radius are demoralised and those in the placement hex
    // displaced (displaced tells); the changed hexes join the list.
    bool PlaceGroup(ReinforcementGroup& group, Selection& placed, bool& displaced, List<HexPos>& hexes);
    bool RemoveUnits(Selection& selection);

    // The movement points a counter pays to turn in its hex, and to land,
    // take off or stand up.
    int TurnCost(const Counter& counter, int x, int y) const;
    int FromGroundCost(const Counter& counter) const;

protected:
    // The checks of TunnelMove for a completed selection.
    bool CheckTunnelMove(HexPos to, const Selection& selection);
    // Kinds and data records of a counter.
    static int KindOf(const Counter& c);
    static bool IsTeam(const Counter& c);
    static bool IsLeader(const Counter& c);
    static bool IsTeamOrLeader(const Counter& c);
    static const VehicleType* VehicleOf(const Counter& c);
    static const WeaponType* WeaponOf(const Counter& c);
    static bool VehicleHas(const Counter& c, std::uint32_t flags);
    static bool WeaponHas(const Counter& c, std::uint32_t flags);
    // The side of the hex's nationality; -1 for an empty hex.
    int OccupantSide(int x, int y) const;
    // The counter's own mobility: not fixed, not immobile, no flyer that
    // stands on the ground. A refusal leaves its text in the message.
    bool CanCounterMove(const Counter& counter);

private:
    bool Refuse(const char* text);
    void ResetMoveState() { m_message = ""; }
    bool IsEnemyHeld(HexPos hex, int side) const;

    bool CheckStep(HexPos to, const Selection& selection, bool revealEnemy);
    bool CounterStepCheck(const Counter& counter, HexPos from, HexPos to, int count, int stackValue, double factor,
                          bool riders);
    void ChargeStep(Node* node, HexPos from, HexPos to, int count, int stackValue);
    int StepCharge(const Node* node, HexPos from, HexPos to, int count, int stackValue);
    bool BreaksThroughHedge(const Counter& counter, HexPos from, HexPos to) const;

    // Cost pieces of a step.
    bool IsRoadStep(const Counter& counter, HexPos from, HexPos to, int count, int stackValue) const;
    // 0 when the table gives the road no cost for the counter's kind (the
    // step is refused); a cost the ground scales below 1 is 1.
    int RoadCost(const Counter& counter, HexPos from, HexPos to) const;
    int TerrainCost(const Counter& counter, HexPos from, HexPos to);
    int TrainCost(const Counter& counter, HexPos from, HexPos to, double factor);
    int EntryCost(const Counter& counter, HexPos hex, HexPos from, HexPos to) const;
    int MoveModifier(const Counter& counter) const;
    int HexsideCost(const Counter& counter, int feature, bool scalesCliff) const;
    bool ScalesCliff(HexPos from, HexPos to) const;
    // direction: the side of from that the step from from to to crosses.
    bool CrossesFeature(HexPos from, HexPos to, Direction direction, int feature) const;

    bool TurnSelection(Selection& selection, bool clockwise);
    void ChargeTurn(const Selection& selection);
    String RotateWrapper(Selection& selection, bool clockwise);
    bool CarrierTakes(const Node* carrier, int size, int loadSum) const;
    void DisplaceEnemy(HexPos hex, List<HexPos>& hexes);
    void SetHoveringUnderRule(Counter& counter) const;

    const char* m_message = "";
    List<HexPos> m_foundHexes;
};
