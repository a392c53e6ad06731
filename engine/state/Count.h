#pragma once

#include "Counter.h"
#include "List.h"
#include "Parameters.h"
#include "Units.h"

class Item;
class LoadType;
class UnitItem;
class WeaponType;

// The engine layer above Units: it owns the scenario's parameter block and
// answers the counting and measuring questions the rule layers ask about a
// counter in its stack or about a hex: allowances, crews, what a counter
// carries and can carry, stacking, what the viewer sees, and the many small
// yes/no questions about stacks and hexes.
//
// A stack is the hex's list of counters, the first node its top; a carrier is
// followed by what it carries. "Before" a node means nearer the top, "behind"
// nearer the bottom. The crewing unit of a counter is the nearest counter
// before it that is a vehicle, team or leader; its carried weapons are the
// weapon counters directly behind it, up to the first counter that is not a
// weapon. Positions in a stack are 1-based.
class Count : public Units
{
public:
    using Node = ListNode<Counter>;

    Count();
    ~Count() override;
    Count(Count&&) noexcept;
    Count& operator=(Count&&) noexcept;

    // The units layer's read of the map and order-of-battle files, then the
    // parameter file named by the scenario, when there is one. False when
    // any of them fails: a failed parameter read leaves the block as it was.
    bool Load() override;

    const Parameters& Params() const { return m_parameters; }
    int Parameter(int index) const { return m_parameters.Value(index); }

    // --- Allowance, crew and carrying ---

    // The allowance the counter's spent value is measured against: fires per
    // turn for a weapon, movement points for anything else.
    int Allowance(const Counter& counter) const;

    Node* CrewingUnit(const Node* node) const;
    Direction CrewingUnitSlot(const Node* node) const;
    Direction OwnerFacing(const Node* node) const;
    int CrewingUnitSide(const Node* node) const;
    bool CrewingUnitIsHidden(const Node* node) const;
    bool CrewingUnitIsCharging(const Node* node) const;
    double CrewConditionFactor(const Node* node) const;
    double CrewFireFactor(const Node* node) const;
    double CrewStateFactor(const Node* node) const;
    int CrewAvailable(const Counter& counter) const;
    int CrewingUnitCrewAvailable(const Node* node) const;

    int CarryingCapacity(const Counter& counter) const;
    int CarriedLoad(const Node* node) const;
    int SpareCapacity(const Node* node) const;
    int CarriedWeaponCrewNeed(const Node* node) const;
    // How much more slowly a counter moves under the weapons it carries:
    // 1.0 for a vehicle or when the need is within the carrying capacity.
    double OverloadFactor(const Node* node) const;
    int CarriedWeaponCount(const Node* node) const;
    int CarriedPersonalWeapons(const Node* node) const;
    int CarriedEquipmentCount(const Node* node) const;
    // Strength of the carried clearing weapons (range 0) whose load's
    // ground-targets-only flag equals ground, times the vehicle's stacking.
    int ClearingCapacity(const Node* node, bool ground) const;
    // 0.33334 for a team or leader on skis on Snow or Frozen ground, else 1.
    double SkisFactor(const Node* node) const;

    // --- Stacking ---

    int StackingValue(const Counter& counter) const;
    int StackValue(int x, int y) const;
    int ActiveStackValue(int x, int y) const;
    int PersonnelStackValue(int x, int y) const;
    int SelectedStackValue(int x, int y, const int* positions, int count) const;
    bool ExceedsStackingLimit(int x, int y, int extra) const;
    bool IsWithinRoadStacking(int x, int y) const;
    int SelectedMineExposure(int x, int y, const int* positions, int count) const;
    int SelectedVehicleMineExposure(int x, int y, const int* positions, int count) const;

    // --- Seeing and showing ---

    // Whether the counter is shown to the human viewer.
    bool IsCounterVisible(const Node* node, int x, int y) const;
    // The number of separately drawn units of the hex, and the n-th of them
    // (from 1; null when none matches).
    int ShownUnitCount(int x, int y) const;
    Node* ShownUnitAt(int x, int y, int n) const;
    int EffectiveSide(const UnitItem* item, int x, int y) const;
    int EffectiveMorale(const Counter& counter) const;
    // The hex distance to the nearest shown active unit of the side opposite
    // side (-1: the side to move) within min(visibility, 20) hexes; that
    // radius + 1 when there is none.
    int DistanceToEnemy(int x, int y, int side) const;

    // --- Loads ---

    // For a vehicle weapon n (from 0) of its type, else the item's own type.
    const WeaponType* WeaponTypeOf(const UnitItem* item, int n) const;
    // The load the weapon counter has selected (its status low byte + 1,
    // 1-based), the first when there is no such load; null without loads.
    const LoadType* CurrentLoad(const Counter& counter) const;
    const LoadType* LoadOf(const UnitItem* item, int n, int m) const;

    // --- Counter in its stack ---

    bool IsCrewed(const Node* node) const;
    bool IsGun(const Node* node) const;
    bool CrewsGun(const Node* node) const;
    bool IsReadySniper(const Node* node) const;
    bool IsUnattendedCharge(const Node* node) const;
    bool HasClearingLoad(const Node* node) const;
    bool CarriesCrewServedWeapon(const Node* node) const;
    bool HasPassengers(const Node* node) const;
    bool VehicleHasCargo(const Node* node) const;
    bool HasRiders(const Node* node) const;
    bool CarrierHasRiders(const Node* node) const;
    bool VehicleHasRadio(const Node* node) const;
    bool HasVehicleLadder(const Node* node) const;
    bool HasVehicleRope(const Node* node) const;
    bool HasGasMasks(const Node* node) const;
    bool HasSkis(const Node* node) const;
    bool HasMotivator(const Node* node) const;
    int MotivatorValue(const Node* node) const;
    bool CrewHasDetection(const Node* node) const;
    bool IsAirborneVehicleOrRider(const Node* node) const;
    bool CarrierIsDiving(const Node* node) const;
    bool IsShipborne(const Node* node) const;
    bool CarrierIsShipborne(const Node* node) const;
    bool IsVehicleBorne(const Node* node) const;
    bool VehicleFireOverApplies(const Node* node) const;
    bool MovesUnderOwnPower(const Node* node) const;
    bool IsHovering(const Node* node) const;
    bool IsConcealed(const Node* node, int x, int y) const;
    bool IsHoldFire(const Node* node) const;
    bool IsCapturedIn(const Node* node, int side) const;
    Node* CarrierOf(const Node* node) const;
    Direction CarryingBoatFacing(const Node* node) const;
    Direction SelectionBoatFacing(int x, int y, const int* positions, int count) const;
    int AirFireClass(const Node* node, int x, int y) const;
    bool IsDetectionFire(int x, int y, const int* positions, int count) const;
    bool IsFortificationProtected(const UnitItem* item, int x, int y) const;
    bool IsInOwnCave(const UnitItem* item, int x, int y) const;
    bool IsHardTarget(const UnitItem* item, int x, int y) const;

    // --- Hex ---

    bool HexHasActiveUnit(int x, int y) const;
    bool HexHasIntactVehicle(int x, int y) const;
    bool HexHasDestroyedUnit(int x, int y) const;
    bool HexHasChargingUnit(int x, int y) const;
    bool HexHasPinnedOrDemoralized(int x, int y) const;
    bool HexHasIntactFlyer(int x, int y) const;
    bool IsAirborneHex(int x, int y) const;
    int AirborneEnd(int x1, int y1, int x2, int y2) const;
    bool HasGroundUnit(int x, int y) const;
    bool HexHasStandingUnit(int x, int y) const;
    bool HexHasVehicleOrGun(int x, int y) const;
    bool HexHasClearingEquipment(int x, int y) const;
    bool HexHasRadio(int x, int y) const;
    bool HexHasSetUpRadio(int x, int y) const;
    bool HexHasVisibleUnit(int x, int y) const;
    bool HexHasCapturedUnit(int x, int y) const;
    bool HexHasFormationUnit(int x, int y, const Item* formation) const;
    int TeamCount(int x, int y, const Item* formation) const;
    int BestMotivatorValue(int x, int y) const;
    bool IsOwnExitHex(int x, int y) const;
    bool IsTrenchConnected(int x1, int y1, int x2, int y2) const;
    bool IsRoadOrRailHexside(int x1, int y1, int x2, int y2) const;
    bool IsBridgedByVehicle(int x1, int y1, int x2, int y2) const;
    bool AdjacentChargingUnit(int x, int y) const;
    bool AdjacentAssaultingVehicle(int x, int y) const;
    bool AdjacentAssaultingArmour(int x, int y) const;
    bool HasBlockedNeighbour(int x, int y) const;
    int TerrainProtection(int x, int y) const;
    int HexsideProtection(int x, int y) const;
    int TerrainHeight(int x, int y) const;
    bool IsObstructingTerrain(int x, int y) const;
    bool IsHighTerrain(int x, int y) const;
    bool IndirectFireAllowed(int x, int y) const;
    bool IsConcealingHex(int x, int y) const;
    bool IsHexResultVisible(int x, int y) const;

protected:
    Parameters m_parameters;

private:
    // The listed counters of a stack, looked up by their 1-based positions;
    // positions off the stack are skipped.
    template <class F>
    void ForSelected(int x, int y, const int* positions, int count, F&& f) const;
    int CurrentEffectiveTerrain(int x, int y) const;
};

template <class F>
void Count::ForSelected(int x, int y, const int* positions, int count, F&& f) const
{
    if (!positions)
        return;
    const List<Counter>& stack = StackAt(x, y);
    // Positions are ascending: walk the stack once (any other order still
    // finds each position).
    const Node* n = stack.First();
    int at = 1;
    for (int i = 0; i < count; ++i)
    {
        const int wanted = positions[i];
        if (wanted < at)
        {
            n = stack.First();
            at = 1;
        }
        if (wanted < 1)
            continue;
        while (n && at < wanted)
        {
            n = n->next;
            ++at;
        }
        if (n)
            f(n);
    }
}
