#pragma once

#include "AI.h"
#include "HexPos.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>

// The opponent's assaults: one at a time, an enemy hex that the side to move
// can assault from a neighbouring hex of its own with good enough odds. The
// assault is prepared in the assault layer, where it stays until it is
// resolved (ExecuteAssault) or the next search begins.
class AIAssault : public AI
{
public:
    AIAssault();
    ~AIAssault() override;
    AIAssault(AIAssault&&) noexcept;
    AIAssault& operator=(AIAssault&&) noexcept;

    // Scans on from the cursor for an enemy hex with an active unit that an
    // assault can be prepared on; true leaves that assault prepared, with
    // the hex in target, and starts a new scan. After the last hex the
    // assault layer is reset, a new scan started and the result is false.
    bool FindAssault(HexPos& target);
    // Resolves the prepared assault: its result text; target gets the hex.
    String ExecuteAssault(HexPos& target);
    // Whether the prepared assault has good enough odds: the attack value
    // above the loss ratio (attack loss values over defend loss values) times
    // the defence value; ten times the ratio beside an assaulting vehicle,
    // half beside a charging attacker, 1 for a collateral objective;
    // assaulting armour next to open ground always goes.
    bool SufficientOdds() const;

    HexPos AssaultTarget() const { return m_assaultTarget; }

    // --- Chain steps: no assault target survives into a new battle -----------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();
    void Clear() { Reset(); }
    // The assault layer's Reset(pin) stays reachable beside the chain step.
    using AI::Reset;

protected:
    // Tries the six neighbours of the hex in random order for a hex of the
    // side to move worth assaulting from, whose attackers give good enough
    // odds; true leaves that assault prepared.
    bool PrepareAssault(HexPos defender);
    // Whether the side to move would assault from its hex n into hex h.
    bool WorthAssaultingFrom(HexPos n, HexPos h) const;

private:
    // Offers every counter of the hex that does not crew a gun as an
    // attacker. A refused counter adds nothing: the preparation is rebuilt
    // from the counters accepted before it.
    void AddAttackers(HexPos from, HexPos defender);

    HexPos m_assaultTarget;
};
