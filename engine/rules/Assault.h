#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Selection.h"
#include "String.h"
#include "Target.h"

#include <cstdint>
#include <iosfwd>

// The engine layer of close assaults: the moving side's units in hexes next
// to an enemy hex attack it together. An assault is prepared in steps (the
// defending hex is set, then each group of attackers is checked and added)
// and then resolved at once: both sides take losses, the defenders hold,
// retreat, surrender or die, and the attackers advance into a cleared hex.
//
// The preparation lives in the layer between SetDefenders and the resolution
// (or Reset): the automatic opponent reads the prepared totals to judge its
// odds before it resolves or gives up. One preparation holds the attackers
// of the hexes checked since SetDefenders; the resolution acts on every
// assaulting counter of the six neighbouring hexes.
class Assault : public Target
{
public:
    using Node = ListNode<Counter>;

    Assault();
    ~Assault() override;
    Assault(Assault&&) noexcept;
    Assault& operator=(Assault&&) noexcept;

    // The target layer's read, then no assault prepared.
    bool Load() override;

    // --- Chain steps: no assault survives into a new battle -----------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    // The battle's reset (the chain step), with the assault forgotten. Not
    // to be confused with Reset(pin), which ends an assault in play.
    void Reset();

    // --- The assault ----------------------------------------------------------

    // Prepares the defenders of the defending hex and adds the selected
    // counters (of the selection's hex) as attackers: "" on success, else the
    // reason. After any refusal nothing stays prepared and no unit keeps the
    // assaulting mark.
    String AssaultText(const Selection& attackers, HexPos defender);
    // Ends any assault in preparation (Reset(false)), then collects the
    // defenders of the hex. False, with the reason in AssaultMessage, when
    // the hex holds no enemy of the side to move or nothing that can defend;
    // nothing is prepared then.
    bool SetDefenders(HexPos defender);
    // Checks the selected counters of one hex next to the defending hex and
    // adds them to the attack. False with the reason on the first refusal;
    // what was added before it stays (the caller resets).
    bool Check(const Selection& attackers);
    // Resolves the prepared assault: the attackers' men lost, "/", the
    // defenders' men lost; "X" when the attack did not go in. The layer is
    // reset afterwards. "" when no assault is prepared or no attacker was
    // added to it.
    String ResolveText();
    // Ends the assault: the assaulting marks in and around the defending hex
    // are cleared and, with pin, the assaulting teams and leaders that are
    // not charging are pinned and go to ground; then every total returns to
    // its reset value.
    void Reset(bool pin);

    // The reason of the last refusal of SetDefenders or Check.
    const String& AssaultMessage() const { return m_assaultMessage; }

    // --- The prepared totals ----------------------------------------------------

    HexPos DefenderHex() const { return m_defenderHex; }
    bool IsPrepared() const { return m_defenderHex.IsSet(); }
    int AttackStrength() const { return m_attackStrength; }
    int DefenceStrength() const { return m_defenceStrength; }
    int Captives() const { return m_captives; }
    int AttackerMen() const { return m_attackerMen; }
    int DefenderMen() const { return m_defenderMen; }
    double AttackValue() const { return m_attackValue; }
    double DefenceValue() const { return m_defenceValue; }
    int AttackerMorale() const { return m_attackerMorale; }
    int AttackerLowestMorale() const { return m_attackerLowestMorale; }
    int DefenderMorale() const { return m_defenderMorale; }
    int ArmourShock() const { return m_armourShock; }

    // The assault value of a vehicle: 0 without a vehicle type or when
    // immobile; for a horse 4 x the strength of the non-weapon counters it
    // carries; else VIV x IAV x (armour - 4) / HVAV from armour 5 up, 0 below.
    int VehicleAssaultValue(const Node* vehicle) const;
    // A counter's weight in its side's strength: a team its men, a leader 1,
    // a vehicle armour x VIV / HVAV (0 without a hard armour value); 0 for
    // anything else.
    int AssaultStrength(const Counter& counter) const;

protected:
    // Whether the counter takes part in an assault: not destroyed, and an
    // on-vehicle weapon or not vehicle-borne.
    bool TakesPart(const Node* node) const;
    // Whether the counter can take assault losses: not destroyed, not
    // vehicle-borne, no weapon; a vehicle only when the other side has men
    // in the assault.
    bool CanLose(const Node* node, bool otherSideHasMen) const;

private:
    void ClearAssaultState();
    bool Refuse(const char* text);
    void AddValue(const Node* node, HexPos hex, bool attacker, int& leaderMorale);
    bool CheckAttacker(const Node* node, HexPos hex);
    int OccupantSide(HexPos hex) const;

    // Resolution pieces; each adds the men its side lost.
    void AttackerLosses(int loss, int hit, int& menLost);
    void DefenderLosses(int loss, int hit, int& menLost);
    // Assigns a share of a loss to one counter. True when the node left the
    // stack; a destroyed vehicle's copy goes to the wrecks and sets
    // vehicleDestroyed.
    bool AssignLoss(Node* node, HexPos hex, int loss, int hit, int total, double close, int& menLost,
                    List<Counter>& wrecks, bool& vehicleDestroyed);
    void EliminateEmpty(HexPos hex, Node* node);
    void RemoveEmptyWeapons(HexPos hex);
    bool Retreat();
    bool DefenderHexClear() const;
    void Advance();

    HexPos m_defenderHex;
    int m_attackStrength = 0;
    int m_defenceStrength = 0;
    int m_captives = 0;
    int m_attackerMen = 0;
    int m_defenderMen = 0;
    double m_attackValue = 0.0;
    double m_defenceValue = 0.0;
    int m_attackerMorale = 0;
    int m_attackerLowestMorale = 0;
    int m_defenderMorale = 0;
    int m_armourShock = 0;
    String m_assaultMessage;
};
