#pragma once

#include "Command.h"
#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "String.h"
#include "Units.h"

#include <cstdint>
#include <iosfwd>

class Item;
class UnitItem;

// The top of the rule layers: the rules' part of starting a scenario,
// beginning a phase, advancing the phase, clearing and reading a battle. It
// keeps the cursor of the "Next Stack" walk, builds the command report of the
// side to move, finds formation centres and units by id for the view, and
// tells whether parachute reinforcements have arrived.
//
// The phase-start work runs only on the machine that commands the side to
// move: it returns the phase's event text and fills the lists the phase layer
// sends to the other machines (arrived reinforcements, used-up releases and
// withdrawals, changed hexes).
class Scenario : public Command
{
public:
    using Node = ListNode<Counter>;

    // What the "Next Stack" walk looks for.
    enum NextUnitMode
    {
        NextUnitCanFire = 0,
        NextUnitCanMove = 1,
    };

    Scenario();
    ~Scenario() override;
    Scenario(Scenario&&) noexcept;
    Scenario& operator=(Scenario&&) noexcept;

    // --- Chain steps ----------------------------------------------------------

    // Reads a new scenario and prepares its first phase: arrivals and dated
    // releases of the side to move, lit hexes, smoke and zones cleared,
    // spotting rebuilt from scratch after hiding every unit that may hide,
    // command tests (no recovery), triggered releases, timers. Texts and
    // changed hexes of this start are dropped.
    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    // The phase-start work of the side to move; the event text of the phase.
    String BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                      List<HexPos>& hexes);
    // The phase passes to the other side, whose illumination zones expire;
    // false past the last turn.
    bool AdvancePhase();
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    using Command::Reset;
    // The battle back to its defaults (the cursor with it).
    void Clear() { Reset(); }

    // --- Reports ----------------------------------------------------------------

    String StatusText() const override;
    // The command report of the side to move; with showAll (always on turn
    // 1) the scenario's limits too.
    String StatusReport(bool showAll) const;

    // --- Finding units for the view -------------------------------------------

    // The next own hex with a unit that can fire (mode 0) or move (mode 1).
    // With a position argument the walk goes on in the cursor's hex and the
    // found counter's 0-based stack position comes back in it; without one
    // the cursor advances first. The hex is (-1, -1) after the last one.
    void NextUnitHex(HexPos& hex, int mode, int* position, bool& found);
    // The centre of the visible counters of a formation (none: of every
    // visible counter).
    void FormationCentre(HexPos& hex, const Item* formation) const;
    // The hex of the counter of an item id; without one, the centre of every
    // visible counter.
    void FindUnitHex(HexPos& hex, int id) const;
    bool HasParachuteArrivals() const;

    HexPos UnitCursor() const { return m_cursor; }

protected:
    // Lit hexes of both sides lose their light; the smoke of the side to
    // move clears; its illumination zones expire.
    void PhaseCleanup(List<HexPos>& hexes);
    void ExpireZones();
    // Gas clears and spreads (the draws in hex order, then direction order).
    void GasPhase(List<HexPos>& hexes);
    // Timed weapons of the side to move count down.
    void TimerTick(List<HexPos>& hexes);

private:
    void ResetCursor();
    void AdvanceCursor();
    // Searches the cursor's hex; the found counter's 0-based position.
    int SearchCursorHex(int mode);
    bool CanFireFromHere(const Node* weapon, int x, int y);
    bool SupportAvailable() const;

    HexPos m_cursor;
    List<const Item*> m_visited;
};
