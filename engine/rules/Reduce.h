#pragma once

#include <cstdint>
#include <iosfwd>

#include "Counter.h"
#include "List.h"
#include "Selection.h"
#include "Spotted.h"

// The engine layer above Spotted that works out what happens to the counters
// of a stack when their carrier is lost or lands badly, when a crew can no
// longer serve the weapons it carries, and when weapons are abandoned:
// wrecks, passenger losses, weapons dropped or lost, and the sharing of
// spent movement between a carrier and its cargo. Fire, assault,
// opportunity fire and movement call it after applying their own losses.
//
// Operations that change a stack take node handles of that stack; a handle
// passed in may be gone afterwards (eliminated or moved), so callers resolve
// the handles they need first.
class Reduce : public Spotted
{
public:
    using Node = ListNode<Counter>;

    Reduce();
    ~Reduce() override;
    Reduce(Reduce&&) noexcept;
    Reduce& operator=(Reduce&&) noexcept;

    // The spotting layer's read, then the sound flags cleared.
    bool Load() override;

    // Chain steps: the sound flags cleared, then the base's step.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    void Reset();
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);

    // Landing of the selected gliders and parachute vehicles of the
    // selection's hex: a glider may crash, a parachute drop may fail; the
    // cargo of either then suffers, and the selection is emptied. menLost
    // gives the men lost.
    void LandAirborne(Selection& selected, int& menLost);
    // The fate of one counter whose carrier was destroyed (all lost: every
    // man dies): vehicles and vehicle weapons are destroyed (vehicles copied
    // to the wrecks); other cargo is destroyed in water or with all lost,
    // else loses a random part of its men and steps out of the wreck. Men
    // lost are added to menLost. The counter's node may be gone afterwards.
    void ReduceCounter(Node* counter, int x, int y, bool allLost, int& menLost, List<Counter>& wrecks);
    // Drops (split: as abandoned counters) or loses carried weapons until
    // the crew can serve them.
    void ApplyLosses(Node* crew, int x, int y, bool split);
    // Moves pieces of a weapon counter out as an abandoned counter with the
    // given condition (merged into an abandoned counter of its kind when one
    // stands before any carrier); returns the pieces moved.
    int SplitOff(Node* weapon, int x, int y, int condition);
    // Moves a counter out of its carrier's cargo: just behind the nearest
    // counter before it that is neither a vehicle nor vehicle-borne, or to
    // the top. Returns the counter's node afterwards.
    Node* UnloadFromCarrier(int x, int y, Node* counter);
    // Raises the cargo's spent movement to the share of its allowance the
    // carrier has used; returns the cargo's spent afterwards.
    int ShareSpent(const Counter& carrier, Counter& cargo) const;
    // ShareSpent for everything the carrier carries; carried weapons lose
    // hidden, everything loses set up.
    void ShareSpentWithCargo(Node* carrier);
    // Every counter of the list made a wreck and put at the bottom of the
    // stack; the list is emptied.
    void PlaceWrecks(List<Counter>& wrecks, int x, int y);
    // Turns the counter into a wreck.
    void MakeWreck(Counter& counter) const;

    // Sound flags of the last action: impact (a crash, a destroyed vehicle)
    // and hit; the frame window reads and clears them.
    bool ImpactFlag() const { return m_impact; }
    void SetImpactFlag(bool on) { m_impact = on; }
    bool HitFlag() const { return m_hit; }
    void SetHitFlag(bool on) { m_hit = on; }

private:
    enum class WeaponClass
    {
        Personal,     // crew at most 1, a load with lethality
        CrewServed,   // crew 2 or more, a load with lethality
        EmptyLoads,   // needs no crew
    };
    // Takes one piece of the crew's carried weapons of the class; false when
    // the class has none.
    bool TakePiece(Node* crew, int x, int y, bool split, WeaponClass kind, bool& taken);
    bool ParachuteTestFails(const Node* vehicle, int x, int y);
    void ClearFlags();

    bool m_impact = false;
    bool m_hit = false;
};
