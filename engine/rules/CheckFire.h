#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Move.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>

class UnitItem;

// The engine layer that decides whether weapons may fire: at a hex by direct
// or indirect fire, and with a load used for support. It checks the weapon's
// state, the fires and side allowances left, its crew, position and facing,
// caves and fortifications, ranges and sight. An allowed fire turns the crews
// towards the target; every refusal is the text the player sees, and a
// refused check changes nothing.
//
// The reporting checks leave the reason of their last refusal in the layer
// (FireReason); when sight stopped the fire, the blocking hex is the line of
// sight's.
class CheckFire : public Move
{
public:
    using Node = ListNode<Counter>;

    CheckFire();
    ~CheckFire() override;
    CheckFire(CheckFire&&) noexcept;
    CheckFire& operator=(CheckFire&&) noexcept;

    // --- Chain steps: the reason starts afresh with every battle -------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();

    // "" when at least one selected weapon may fire from the selection's hex
    // at the target (its crews then face the target), else the reason.
    String DirectFireText(const Selection& selection, HexPos target);
    // "" when load m (from 0) of weapon n (from 0) of the item may be used
    // for support, else the reason.
    String SupportFireText(const UnitItem* item, int weapon, int load);

    // The weapon test without report, for weapon counters only; the blocking
    // hex is reset afterwards.
    bool CanWeaponFireAt(const Node* counter, HexPos from, HexPos to);
    // The full test of one weapon counter in the stack of from.
    bool WeaponCanFire(const Node* counter, HexPos from, HexPos to, bool report);
    // The firer's side of the test: weapon state, allowances, position.
    bool LoadAllowed(const Node* counter, int x, int y, bool report);
    // The weapon's state: intact, crewed, fires left, not a passenger.
    bool WeaponReady(const Node* counter, bool report);
    // The weapon and its current load both fire indirectly.
    bool CanFireIndirect(const Counter& counter) const;

    bool InFacingArc(const Node* counter, HexPos from, HexPos to) const;
    bool CaveAllows(const UnitItem* item, HexPos from, HexPos to) const;
    bool FortificationArcAllows(const UnitItem* item, HexPos from, HexPos to) const;
    // Whether fire from from may enter a cave at to.
    bool CanFireIntoCave(const Counter& counter, HexPos from, HexPos to) const;
    // Turns the crews of the selected weapons towards the target.
    void FaceTarget(const Selection& selection, HexPos target);
    // A plain single-use weapon left without crew, in good condition, beside
    // an active unit of its side: it may go off where it lies.
    bool CanDetonateInPlace(const Node* counter, int x, int y) const;

    const String& FireReason() const { return m_reason; }

private:
    bool Fail(bool report, const char* text);
    bool FailWithSight(bool report);
    void ResetFireState() { m_reason = ""; }
    // The nearest vehicle before the counter in its stack (the one that
    // carries it), or null.
    static const Node* CarryingVehicle(const Node* node);
    int SideAllowanceLeft(std::uint32_t loadFlag, int side) const;

    String m_reason;
};
