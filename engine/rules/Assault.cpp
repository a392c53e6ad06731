/*
 * Prepares and resolves the assault of the moving side's units on one adjacent hex. SetDefenders
 * sums the defence, Check tests and sums the attackers and marks each with the Assaulting status,
 * and ResolveText then turns both sums into losses, a retreat and an advance. The sums, moralities
 * and the defending hex are members shared by these steps, so the steps must run in that order,
 * and AssaultText does the first two together. The marks on the counters, not a stored selection,
 * tell the resolution who attacks. Reset(bool) ends an assault by taking the marks off and
 * clearing the shared state.
 */
#include "Assault.h"

#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "Item.h"
#include "Parameters.h"
#include "Random.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{

int SideOfCounter(const Counter& c)
{
    return SideOfNationality(c.GetItem() ? c.GetItem()->Nationality() : NoNationality);
}

// The six sides in the fixed order of every walk round a hex.
constexpr int kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR, Direction::Dn, Direction::DnL, Direction::UpL};

// A unit's own state: disrupted 0.5, pinned 0.25, demoralised 0.125.
double OwnStateFactor(const Counter& c)
{
    // The first status that matches decides and the factors are not multiplied: a unit both
    // disrupted and pinned counts 0.5, not 0.125.
    if (c.HasStatus(Counter::Disrupted))
        return 0.5;
    if (c.HasStatus(Counter::Pinned))
        return 0.25;
    if (c.HasStatus(Counter::Demoralized))
        return 0.125;
    return 1.0;
}

// The integer part of a non-negative value, plus 1 when its fraction exceeds
// a fresh random fraction (always drawn).
int RandomlyRounded(double v)
{
    // Written as a negated test so that a NaN becomes 0 as well as a negative value.
    if (!(v > 0.0))
        v = 0.0;
    const double whole = std::floor(v);
    const double fraction = v - whole;
    // The cap lies one below the largest int, which leaves room for the increment below.
    int n = whole >= static_cast<double>(std::numeric_limits<int>::max() - 1) ? std::numeric_limits<int>::max() - 1
                                                                               : static_cast<int>(whole);
    // With v = 2.3 the result is 3 when the draw is below 0.3 and 2 otherwise, so the average over
    // many draws stays 2.3.
    if (fraction > RandomFraction())
        ++n;
    return n;
}

// The side's best morale takes the leader's: it becomes the leader's when
// there was none, and rises by one when the leader's is better.
void RaiseByLeader(int& morale, int leaderMorale)
{
    // The gain is one however good the leader is: a best of 3 with a leader of 6 gives 4. A leader
    // value of -1 means no leader and changes nothing.
    if (morale == -1)
        morale = leaderMorale;
    else if (leaderMorale > morale)
        ++morale;
}

} // namespace

Assault::Assault() = default;
Assault::~Assault() = default;
Assault::Assault(Assault&&) noexcept = default;
Assault& Assault::operator=(Assault&&) noexcept = default;

// The state is cleared whether or not the base class succeeds, so no defending hex is left over
// from before the load.
bool Assault::Load()
{
    const bool loaded = Target::Load();
    ClearAssaultState();
    return loaded;
}

// Clears before the base class reads, so a failed start also leaves no assault prepared. The two
// readers below follow the same order.
bool Assault::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ClearAssaultState();
    return Target::StartScenario(in, ruleFlags);
}

bool Assault::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ClearAssaultState();
    return Target::ReadScenarioFile(in, upgrade);
}

bool Assault::ReadBattleFile(std::istream& in)
{
    ClearAssaultState();
    return Target::ReadBattleFile(in);
}

// Clears the state without touching the counters. The overload with a pin flag is the one that
// takes the Assaulting marks off the map.
void Assault::Reset()
{
    ClearAssaultState();
    Target::Reset();
}

// Leaves the defending hex unset, which is how Check and ResolveText know that nothing is
// prepared. The message goes too, so a refusal must be recorded after this call or copied before
// it.
void Assault::ClearAssaultState()
{
    m_defenderHex = HexPos();
    m_attackStrength = 0;
    m_defenceStrength = 0;
    m_captives = 0;
    m_attackerMen = 0;
    m_defenderMen = 0;
    m_attackValue = 0.0;
    m_defenceValue = 0.0;
    m_attackerMorale = 0;
    m_attackerLowestMorale = 0;
    m_defenderMorale = 0;
    m_armourShock = 0;
    m_assaultMessage = "";
}

// Returns false so that a check can record its reason and fail in one statement.
bool Assault::Refuse(const char* text)
{
    m_assaultMessage = text;
    return false;
}

// Gives -1 for a hex off the map, so callers may pass an unchecked hex.
int Assault::OccupantSide(HexPos hex) const
{
    if (!Contains(hex.x, hex.y))
        return -1;
    return SideOfNationality(HexNationality(hex.x, hex.y));
}

// --- Values ------------------------------------------------------------------------

bool Assault::TakesPart(const Node* node) const
{
    const Counter& c = node->value;
    if (!c.GetItem() || c.HasStatus(Counter::Destroyed))
        return false;
    // What a vehicle carries stays out of the fight, except the weapons mounted on the vehicle
    // itself.
    return (c.IsWeapon() && WeaponHas(c, WeaponType::OnVehicle)) || !IsVehicleBorne(node);
}

// Tells who draws a loss of its own. Passengers are left out because they suffer through their
// vehicle, and weapons because they go when their strength is used up. A vehicle can be hurt only
// if the other side brought men.
bool Assault::CanLose(const Node* node, bool otherSideHasMen) const
{
    const Counter& c = node->value;
    if (!c.GetItem() || c.HasStatus(Counter::Destroyed) || IsVehicleBorne(node) || c.IsWeapon())
        return false;
    return !c.IsVehicle() || otherSideHasMen;
}

// The strength is the weight by which losses are shared out, not the fighting value. A team weighs
// its men, a leader 1, and a vehicle its armour scaled against the hard armour value: armour 30
// with an infantry value of 4 and hard armour of 60 gives 30 * 4 / 60 = 2. The division drops the
// fraction, and weapons weigh nothing.
int Assault::AssaultStrength(const Counter& c) const
{
    if (IsTeam(c))
        return c.Strength();
    if (IsLeader(c))
        return 1;
    if (c.IsVehicle())
    {
        const VehicleType* type = VehicleOf(c);
        const int hardArmour = Parameter(Parameters::HardVehicleArmorValue);
        if (!type || hardArmour == 0)
            return 0;
        const long long strength = static_cast<long long>(type->armor) *
                                   Parameter(Parameters::VehicleInfantryValue) / hardArmour;
        return static_cast<int>(std::clamp<long long>(strength, 0, std::numeric_limits<int>::max()));
    }
    return 0;
}

// The fighting value of the vehicle alone; its mounted weapons are added apart, each by its own
// AddValue call. An immobile vehicle has none.
int Assault::VehicleAssaultValue(const Node* vehicle) const
{
    const Counter& c = vehicle->value;
    const VehicleType* type = VehicleOf(c);
    if (!type || c.HasStatus(Counter::Immobile))
        return 0;
    if (type->HasFlag(VehicleType::Horse))
    {
        // The riders are the counters behind the horse up to the next vehicle, each point of
        // strength worth 4, so 5 riders give 20.
        long long riders = 0;
        for (const Node* n = vehicle->next; n && !n->value.IsVehicle(); n = n->next)
            if (!n->value.IsWeapon())
                riders += std::max(0, n->value.Strength());
        return static_cast<int>(std::min<long long>(4 * riders, std::numeric_limits<int>::max()));
    }
    const int hardArmour = Parameter(Parameters::HardVehicleArmorValue);
    // Armour counts from 5 upward, less 4. With armour 16, an infantry value of 10, an assault
    // value of 2 and hard armour of 60 the result is 10 * 2 * 12 / 60 = 4.
    if (type->armor < 5 || hardArmour == 0)
        return 0;
    const long long value = static_cast<long long>(Parameter(Parameters::VehicleInfantryValue)) *
                            Parameter(Parameters::InfantryAssaultValue) * (type->armor - 4) / hardArmour;
    return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

// Adds one counter to its side's totals: strength, by which losses are shared, and value, from
// which the loss tables are read. A leader's morale goes to the caller's variable instead of the
// side's, because RaiseByLeader can apply it only once the best morale of the other units is
// known.
void Assault::AddValue(const Node* node, HexPos hex, bool attacker, int& leaderMorale)
{
    const Counter& c = node->value;
    int& strength = attacker ? m_attackStrength : m_defenceStrength;
    int& men = attacker ? m_attackerMen : m_defenderMen;
    double& total = attacker ? m_attackValue : m_defenceValue;
    int& morale = attacker ? m_attackerMorale : m_defenderMorale;
    const double infantryValue = Parameter(Parameters::InfantryAssaultValue);

    double value = 0.0;
    double state = OwnStateFactor(c);
    bool charging = c.HasStatus(Counter::Charging);
    switch (KindOf(c))
    {
    case KindVehicle:
    {
        const VehicleType* type = VehicleOf(c);
        // A vehicle with neither crew nor passengers adds nothing at all, not even strength or
        // morale.
        if (!(type && type->crew > 0) && !HasPassengers(node))
            return;
        value = VehicleAssaultValue(node);
        strength += AssaultStrength(c);
        morale = std::max(morale, EffectiveMorale(c));
        break;
    }
    case KindTeam:
        men += c.Strength();
        strength += c.Strength();
        value = c.Strength() * infantryValue;
        morale = std::max(morale, EffectiveMorale(c));
        break;
    case KindLeader:
        men += 1;
        strength += 1;
        value = infantryValue;
        leaderMorale = std::max(leaderMorale, EffectiveMorale(c));
        break;
    case KindWeapon:
    {
        const WeaponType* type = WeaponOf(c);
        // A weapon nobody serves is worth 0. Weapons add value but no strength, so they never
        // enlarge the total over which losses are shared.
        value = type && IsCrewed(node) ? static_cast<double>(type->assault) * c.Strength() : 0.0;
        // A weapon fights in the state of the unit that serves it.
        state = CrewStateFactor(node);
        charging = CrewingUnitIsCharging(node);
        break;
    }
    default:
        return;
    }
    value *= state;
    // The factors multiply. A disrupted, charging team of 6 with an infantry value of 2, attacking
    // uphill, gives 12 * 0.5 * 2 * 0.5 = 6.
    if (charging)
        value *= 2.0;
    // The height is compared with the defending hex, which must therefore be set before any value
    // is added. For defenders both levels are the same, so only attackers gain or lose by it.
    if (Contains(hex.x, hex.y) && Contains(m_defenderHex.x, m_defenderHex.y))
    {
        const int level = ElevationLevel(hex.x, hex.y);
        const int defenderLevel = ElevationLevel(m_defenderHex.x, m_defenderHex.y);
        if (level < defenderLevel)
            value *= 0.5;
        else if (level > defenderLevel)
            value *= 2.0;
    }
    total += value;
}

// --- Preparation ------------------------------------------------------------------

bool Assault::SetDefenders(HexPos defender)
{
    // Takes the marks of an earlier preparation off first, while the member still names the hex
    // around which they lie.
    Reset(false);
    if (!Contains(defender.x, defender.y) || OccupantSide(defender) != OtherSide(Side()))
        return Refuse("No enemy units in target hex");

    const int occupant = OccupantSide(defender);
    m_defenderHex = defender;
    // A morale of -1 means that no unit has given one yet. The lowest morale starts at 6 so that
    // the minimum taken in Check can bring it down.
    m_attackerMorale = -1;
    m_attackerLowestMorale = 6;
    m_armourShock = 0;
    m_defenderMorale = -1;

    int leaderMorale = -1;
    for (const Node* n = StackAt(defender.x, defender.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        // Men in the hex who are not of the occupying side are its captives. They add nothing to
        // the defence and are counted apart, because DefenderLosses shares their losses over their
        // own number.
        if (IsTeamOrLeader(c) && SideOfCounter(c) != occupant)
        {
            m_captives += IsLeader(c) ? 1 : std::max(0, c.Strength());
            continue;
        }
        if (!c.IsAirborne() && TakesPart(n))
            AddValue(n, defender, false, leaderMorale);
    }
    if (m_defenceStrength == 0)
    {
        // The state is cleared before the refusal, since clearing afterwards would wipe the
        // message.
        ClearAssaultState();
        return Refuse("No valid defending units in target hex");
    }
    RaiseByLeader(m_defenderMorale, leaderMorale);
    return true;
}

// Names the first reason why a counter may not attack. A weapon has just its gun type tested,
// because Check passes it here only when the unit that serves it has already been accepted.
bool Assault::CheckAttacker(const Node* node, HexPos hex)
{
    const Counter& c = node->value;
    if (c.IsWeapon())
    {
        if (WeaponHas(c, WeaponType::TowedGun))
            return Refuse("Towed guns cannot be used in assault");
        if (WeaponHas(c, WeaponType::FixedGun))
            return Refuse("Fixed weapons cannot be used in assault");
        return true;
    }
    if (c.HasStatus(Counter::Civilian))
        return Refuse("Civilians cannot assault");
    // A unit whose side differs from that of its hex's occupant is a prisoner there.
    if (SideOfCounter(c) != OccupantSide(hex))
        return Refuse("Captured units cannot assault");
    if (c.HasStatus(Counter::Fixed))
        return Refuse("Fixed unit cannot assault");
    if (c.HasStatus(Counter::Pinned))
        return Refuse("Pinned units cannot assault");
    if (c.HasStatus(Counter::Demoralized))
        return Refuse("Demoralized units cannot assault");
    if (c.IsAirborne())
        return Refuse("Flying vehicles cannot overfly or assault enemy units");
    if (c.IsVehicle() && HasRiders(node))
        return Refuse("Vehicles with external riders cannot assault");
    if (CheckMoveInto(c, hex, m_defenderHex, 1, 0, 1.0, false) == 0)
        return Refuse("Units cannot make move into defending hex");
    // Two thirds of the allowance may be spent at most, which leaves the third that ResolveText
    // charges. With an allowance of 9, a unit that has spent 6 may attack and one that has spent 7
    // may not.
    if (static_cast<long long>(c.Spent()) > 2LL * Allowance(c) / 3)
        return Refuse("Unit does not have enough Movement Points to assault");
    return true;
}

// Needs SetDefenders before it each time, since the sums are added to and never started afresh
// here. Units are marked as they pass, so a refusal further on leaves earlier ones marked; the
// caller must then call Reset(false), as AssaultText does.
bool Assault::Check(const Selection& attackers)
{
    if (!m_defenderHex.IsSet())
        return Refuse("No defending hex has been specified");
    const HexPos hex = attackers.Hex();
    if (!Contains(hex.x, hex.y) || OccupantSide(hex) != Side())
        return Refuse("Cannot assault using units from other side");
    if (attackers.IsEmpty())
        return Refuse("No attacking units have been selected");
    if (HexDistance(hex.x, hex.y, m_defenderHex.x, m_defenderHex.y) != 1)
        return Refuse("Cannot assault from non-adjacent hex");

    int leaderMorale = -1;
    for (Node* n : attackers.Nodes(StackAt(hex.x, hex.y)))
    {
        Counter& c = n->value;
        if (!TakesPart(n))
            continue;
        if (c.IsWeapon())
        {
            // A selected weapon whose unit is not marked as assaulting is passed over without a
            // refusal. The unit must come earlier in the walk for its mark to be seen here.
            const Node* crew = CrewingUnit(n);
            if (!crew || !crew->value.HasStatus(Counter::Assaulting))
                continue;
            // A vehicle's own weapons were counted with the vehicle.
            if (WeaponHas(c, WeaponType::OnVehicle) && crew->value.IsVehicle())
                continue;
        }
        if (!CheckAttacker(n, hex))
            return false;
        AddValue(n, hex, true, leaderMorale);
        // Leaders do not lower this value, though a good one may raise it at the end.
        if (IsTeam(c) || c.IsVehicle())
            m_attackerLowestMorale = std::min(m_attackerLowestMorale, MoraleValue(n->value, hex.x, hex.y));
        c.SetStatus(Counter::Assaulting);
        if (c.IsVehicle())
        {
            // Mounted weapons join with their vehicle whether or not they were selected. The run
            // ends at the first counter that is not a weapon.
            for (Node* w = n->next; w && w->value.IsWeapon(); w = w->next)
                if (WeaponHas(w->value, WeaponType::OnVehicle) && !w->value.HasStatus(Counter::Destroyed))
                {
                    // The weapon branch of AddValue never touches the leader's morale, so this
                    // variable merely fills the parameter.
                    int ignored = -1;
                    AddValue(w, hex, true, ignored);
                }
            if (const VehicleType* type = VehicleOf(c))
                m_armourShock = std::max(m_armourShock, type->armor / 12);
        }
    }
    if (m_attackStrength == 0)
        return Refuse("No attacking units have been selected");
    if (m_attackerMen == 0 && m_defenderMen == 0)
    {
        // Even the refused attempt tells the player that something is there, so an unspotted hex
        // is raised to 1.
        if (SpottedValue(Side(), m_defenderHex.x, m_defenderHex.y) == 0)
            SetSpottedValue(m_defenderHex.x, m_defenderHex.y, Side(), 1);
        return Refuse("Vehicles cannot assault other vehicles");
    }
    const int lowestBefore = m_attackerLowestMorale;
    RaiseByLeader(m_attackerMorale, leaderMorale);
    // The weakest unit also gains at most one point: a lowest morale of 3 with a leader of 5
    // becomes 4.
    if (leaderMorale > lowestBefore)
        ++m_attackerLowestMorale;
    return true;
}

// An empty text means the assault may go ahead, with the values and marks left in place for
// ResolveText. Any other text is the refusal, and nothing stays prepared.
String Assault::AssaultText(const Selection& attackers, HexPos defender)
{
    if (!SetDefenders(defender))
        return m_assaultMessage;
    if (!Check(attackers))
    {
        // Reset wipes the message, so the reason is copied first and put back afterwards.
        const String reason = m_assaultMessage;
        Reset(false);
        m_assaultMessage = reason;
        return reason;
    }
    return "";
}

// --- Resolution -----------------------------------------------------------------------

String Assault::ResolveText()
{
    // Without a prepared assault the result is an empty text and nothing on the map is fought
    // over.
    if (!m_defenderHex.IsSet() || !Contains(m_defenderHex.x, m_defenderHex.y) || m_attackStrength == 0)
    {
        Reset(false);
        return "";
    }
    const HexPos defender = m_defenderHex;

    // The defenders are revealed; the attackers spend a third of their
    // movement, their cargo with them.
    RevealHex(defender.x, defender.y);
    // The attackers are found again by their marks in the six hexes round the defender.
    for (int side : kSides)
    {
        int nx = 0, ny = 0;
        if (!Neighbour(Direction(side), defender.x, defender.y, nx, ny))
            continue;
        for (Node* n = StackAt(nx, ny).First(); n; n = n->next)
        {
            if (!n->value.HasStatus(Counter::Assaulting))
                continue;
            // The cost is a whole-number third of the allowance: 3 of 9, and also 3 of 10.
            n->value.AddSpent(Allowance(n->value) / 3);
            ShareSpentWithCargo(n);
        }
    }

    // Shock: against heavy armour the attack goes in only with the nerve.
    const int hardArmour = Parameter(Parameters::HardVehicleArmorValue);
    bool heavyArmour = false;
    for (const Node* n = StackAt(defender.x, defender.y).First(); n && !heavyArmour; n = n->next)
    {
        const VehicleType* type = n->value.IsVehicle() ? VehicleOf(n->value) : nullptr;
        heavyArmour = type && !n->value.HasStatus(Counter::Destroyed) && type->armor >= hardArmour;
    }
    // Half the weakest attacker's morale, rounded down, must reach the roll: a morale of 5 gives
    // 2, so the attack goes in on a roll of 1 or 2. On failure nobody is lost, the attackers are
    // pinned and the result reads X.
    if (heavyArmour && !(m_attackerLowestMorale / 2 >= RollDie(6)))
    {
        Reset(true);
        return "X";
    }

    int attackersLost = 0;
    int defendersLost = 0;
    // Each side's losses come from the other side's value as summed in the preparation. Resolving
    // the attackers first therefore does not weaken the blow to the defenders.
    const int attackLoss = Params().AttackLoss(m_defenceValue);
    const int attackHit = Params().FireLossFivefold(m_defenceValue);
    AttackerLosses(attackLoss, attackHit, attackersLost);

    int defendLoss = Params().DefendLoss(m_attackValue);
    // Under this rule the table is asked twice for the same value and the two results are
    // averaged.
    if (RuleFlags() & RuleOptionalAssaultResults)
    {
        const int second = Params().DefendLoss(m_attackValue);
        defendLoss = RandomRoundedAverage(defendLoss, second);
    }
    const int defendHit = Params().FireLossFivefold(m_attackValue);
    DefenderLosses(defendLoss, defendHit, defendersLost);

    // Retreat is tried only when the table gave the defenders a loss. Advance must come before
    // Reset, because it finds the units to move by the marks that Reset removes.
    if (defendLoss > 0 && Retreat())
    {
        Advance();
        Reset(false);
    }
    else
    {
        // Attackers that did not take the hex are pinned, unless the defence had no fighting
        // value.
        Reset(m_defenceValue != 0.0);
    }

    // Two ints of up to 11 characters each, the slash and the closing zero need 24, so 32 is
    // enough.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", attackersLost, defendersLost);
    return text;
}

// Shares a side's loss out to one counter and applies it. Returns true when the counter has been
// removed, after which the caller must not use the node. A destroyed vehicle also sets
// vehicleDestroyed, which is never set to false here, so the caller must start it so.
bool Assault::AssignLoss(Node* node, HexPos hex, int loss, int hit, int total, double close, int& menLost,
                         List<Counter>& wrecks, bool& vehicleDestroyed)
{
    Counter& c = node->value;
    // Guards the divisions below when the group has no strength to share a loss over.
    if (total <= 0)
        return false;

    int weight = 1;
    if (IsTeam(c))
        weight = std::max(0, c.Strength());
    else if (c.IsVehicle())
        weight = AssaultStrength(c);
    // Twice the fair share, because the random fraction that follows halves it on average. A team
    // of 4 in a total of 12 facing a loss of 3 gets 2 * 3 * 4 / 12 = 2, thus about 1 man.
    const double share = 2.0 * loss * weight / total;

    double s = RandomFraction() * share;
    if (c.IsVehicle())
    {
        s *= Parameter(Parameters::VehicleFireFactor) * 0.5 / 100.0;
        const VehicleType* type = VehicleOf(c);
        if (type && type->armor != 0)
            s *= Parameter(Parameters::HardVehicleArmorValue) / type->armor;
    }
    const double quality = QualityLossFactor(c.GetItem());
    // Capped at the weight, so a counter cannot lose more than it brought to the total.
    int n = std::min(RandomlyRounded(s * quality), weight);
    // The effect on the unit's condition is shared in the same way as the loss but drawn
    // separately, so a unit may be shaken without losing a man.
    const double hitShare = 2.0 * hit * weight / total;
    const int conditionLoss = RandomlyRounded(quality * (hitShare * RandomFraction()));

    const bool destroyed = ApplyHitEffects(node, hex.x, hex.y, n, conditionLoss, false, close);

    if (IsTeamOrLeader(c))
    {
        menLost += std::max(0, n);
        ApplyLosses(node, hex.x, hex.y, true);
        if (destroyed)
        {
            EliminateCounter(hex.x, hex.y, node);
            return true;
        }
        return false;
    }
    if (c.IsVehicle() && destroyed)
    {
        // The wreck is noted before the counter is eliminated and placed by the caller after its
        // walk, so the walk does not meet it. The crew counts among the men lost.
        wrecks.Append(c);
        if (const VehicleType* type = VehicleOf(c))
            menLost += type->crew;
        EliminateCounter(hex.x, hex.y, node);
        vehicleDestroyed = true;
        return true;
    }
    if (destroyed)
    {
        EliminateCounter(hex.x, hex.y, node);
        return true;
    }
    return false;
}

// Takes off a unit worn down to no strength without having been marked destroyed. Weapons are left
// to RemoveEmptyWeapons, which runs when the whole hex is done.
void Assault::EliminateEmpty(HexPos hex, Node* node)
{
    const Counter& c = node->value;
    if (!c.IsWeapon() && c.Strength() <= 0 && !c.HasStatus(Counter::Destroyed))
        EliminateCounter(hex.x, hex.y, node);
}

void Assault::RemoveEmptyWeapons(HexPos hex)
{
    List<Counter>& stack = StackAt(hex.x, hex.y);
    for (Node* n = stack.First(); n;)
    {
        // The next node is read first because eliminating a counter takes its node out of the
        // stack.
        Node* next = n->next;
        if (n->value.IsWeapon() && n->value.Strength() <= 0 && !n->value.HasStatus(Counter::Destroyed))
            EliminateCounter(hex.x, hex.y, n);
        n = next;
    }
}

// Walks the six hexes round the defender and lets each marked counter that can lose draw its loss.
void Assault::AttackerLosses(int loss, int hit, int& menLost)
{
    const HexPos defender = m_defenderHex;
    // The terrain that matters is the defenders', since the attackers close in there. It is handed
    // on for vehicles alone; men get 0.
    const double close = IsCloseTerrain(EffectiveTerrain(defender.x, defender.y, Ground())) ? 1.0 : 0.0;
    const bool defendersHaveMen = m_defenderMen > 0;
    for (int side : kSides)
    {
        int nx = 0, ny = 0;
        if (!Neighbour(Direction(side), defender.x, defender.y, nx, ny))
            continue;
        const HexPos hex(nx, ny);
        // Wrecks are gathered hex by hex, so each one is placed where its vehicle stood.
        List<Counter> wrecks;
        // Set behind a vehicle destroyed here: its cargo (up to the next
        // vehicle) shares its fate.
        bool cargo = false;
        for (Node* n = StackAt(nx, ny).First(); n;)
        {
            Node* next = n->next;
            Counter& c = n->value;
            if (c.IsVehicle())
                cargo = false;
            if (cargo)
            {
                int lost = 0;
                ReduceCounter(n, nx, ny, false, lost, wrecks);
                menLost += lost;
                n = next;
                continue;
            }
            if (c.HasStatus(Counter::Assaulting))
            {
                bool removed = false;
                if (CanLose(n, defendersHaveMen))
                {
                    bool vehicleDestroyed = false;
                    removed = AssignLoss(n, hex, loss, hit, m_attackStrength, c.IsVehicle() ? close : 0.0, menLost,
                                         wrecks, vehicleDestroyed);
                    // Set from this counter's own result, so cargo is reduced only directly behind
                    // a vehicle lost just now.
                    cargo = vehicleDestroyed;
                }
                // A removed node may no longer be read, hence the test.
                if (!removed)
                    EliminateEmpty(hex, n);
            }
            n = next;
        }
        PlaceWrecks(wrecks, nx, ny);
        RemoveEmptyWeapons(hex);
    }
}

// Walks the defending hex once, and unlike AttackerLosses looks at each counter, marked or not,
// captives included.
void Assault::DefenderLosses(int loss, int hit, int& menLost)
{
    const HexPos defender = m_defenderHex;
    const int occupant = OccupantSide(defender);
    const bool attackersHaveMen = m_attackerMen > 0;
    List<Counter> wrecks;
    // Behind a destroyed vehicle its cargo is reduced; behind a vehicle that
    // carried riders outside, the riders die. Either run ends at the next
    // vehicle.
    bool cargo = false;
    bool riders = false;
    for (Node* n = StackAt(defender.x, defender.y).First(); n;)
    {
        Node* next = n->next;
        Counter& c = n->value;
        // Being assaulted ends the fixed state of each counter in the hex, whether or not it is
        // hurt.
        c.ClearStatus(Counter::Fixed);
        if (IsTeam(c))
            c.SetStatus(Counter::UnderFire);
        if (c.IsVehicle())
        {
            cargo = false;
            riders = false;
        }
        if (riders)
        {
            // A mounted weapon belongs to the vehicle and is not a rider, so it is spared here.
            if (!(c.IsWeapon() && WeaponHas(c, WeaponType::OnVehicle)))
            {
                if (IsTeamOrLeader(c))
                    menLost += IsLeader(c) ? 1 : std::max(0, c.Strength());
                DestroyCounter(defender.x, defender.y, n);
            }
            n = next;
            continue;
        }
        if (cargo)
        {
            int lost = 0;
            ReduceCounter(n, defender.x, defender.y, false, lost, wrecks);
            menLost += lost;
            n = next;
            continue;
        }
        // Asked before the loss is applied, because the vehicle may be gone afterwards.
        const bool carriesRiders = c.IsVehicle() && HasRiders(n);
        bool removed = false;
        if (CanLose(n, attackersHaveMen))
        {
            // Captives did not add to the defence strength, so their weights are set against their
            // own total. Otherwise the shares would not add up to the loss.
            const int total = IsCapturedIn(n, occupant) ? m_captives : m_defenceStrength;
            bool vehicleDestroyed = false;
            removed = AssignLoss(n, defender, loss, hit, total, 0.0, menLost, wrecks, vehicleDestroyed);
            cargo = vehicleDestroyed;
        }
        if (!removed)
            EliminateEmpty(defender, n);
        // The riders die whether or not their vehicle survives. When it is destroyed as well, both
        // flags are set and the riders' branch, tested first, decides.
        riders = carriesRiders;
        n = next;
    }
    PlaceWrecks(wrecks, defender.x, defender.y);
    RemoveEmptyWeapons(defender);
}

// The attackers may enter when no active unit is left or when the hex now counts as held by their
// own side.
bool Assault::DefenderHexClear() const
{
    const HexPos d = m_defenderHex;
    return !HexHasActiveUnit(d.x, d.y) || OccupantSide(d) == Side();
}

// Decides whether the defenders hold, and if not moves them out or breaks them. Returns true when
// the hex is open for Advance.
bool Assault::Retreat()
{
    const HexPos defender = m_defenderHex;
    if (DefenderHexClear())
        return true;
    const int occupant = OccupantSide(defender);
    List<Counter>& stack = StackAt(defender.x, defender.y);

    // Defenders without fighting value skip the tests below and cannot hold.
    if (m_defenceValue != 0.0)
    {
        // An intact vehicle, or a cave fortified by the occupying side, holds the hex without a
        // roll.
        bool hold = HexHasIntactVehicle(defender.x, defender.y) ||
                    (HasHexFlags(defender.x, defender.y, HexCave) &&
                     FortificationOwner(defender.x, defender.y) == occupant);
        if (!hold)
        {
            int morale = m_defenderMorale;
            // Armour shock tells on clear ground alone. A morale of 4 less a shock of 2 holds on a
            // roll of 2 or less, while in other terrain it would hold on 4 or less.
            if (EffectiveTerrain(defender.x, defender.y, Ground()) == TerrainClear)
                morale -= m_armourShock;
            hold = morale >= RollDie(6);
        }
        if (!hold)
            hold = m_attackerMorale < RollDie(6);
        if (hold)
            return false;
    }

    // Who can leave: neither civilians nor charging units, no wreck, and of
    // the weapons only those one man carries whose unit is not charging.
    std::vector<Node*> listed;
    for (Node* n = stack.First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (!c.GetItem() || c.HasStatus(Counter::Destroyed) || c.HasStatus(Counter::Civilian) ||
            c.HasStatus(Counter::Charging))
            continue;
        if (c.IsWeapon())
        {
            const WeaponType* type = WeaponOf(c);
            // A weapon needing more than one man is left behind, and so is one served by a
            // charging unit.
            if (!type || type->crew > 1 || CrewingUnitIsCharging(n))
                continue;
        }
        listed.push_back(n);
    }
    if (listed.empty())
        return DefenderHexClear();

    const Selection leaving = Selection::FromNodes(defender, stack, listed);
    HexPos retreat;
    int best = 0;
    // Equal distances are settled by chance, so the fixed order of the sides does not favour the
    // first one.
    RandomChoice ties(&ProgramRandom());
    for (int side : kSides)
    {
        int nx = 0, ny = 0;
        if (!Neighbour(Direction(side), defender.x, defender.y, nx, ny))
            continue;
        if (!CanMoveUnits(HexPos(nx, ny), leaving))
            continue;
        const int distance = DistanceToEnemy(nx, ny, occupant);
        // The first passable hex is taken even at distance 0; after that only a greater distance
        // to the enemy replaces it.
        if (!retreat.IsSet() || distance > best)
        {
            retreat = HexPos(nx, ny);
            best = distance;
            ties.Reset(2);
        }
        else if (distance == best && ties.Offer())
        {
            retreat = HexPos(nx, ny);
        }
    }

    if (retreat.IsSet())
    {
        for (Node* n : listed)
        {
            Counter& c = n->value;
            if (IsTeam(c) && !c.HasStatus(Counter::Charging))
            {
                // Demoralised takes the place of the milder states. This is done before the move,
                // while the listed nodes are still in this stack.
                c.ClearStatus(Counter::Pinned | Counter::Disrupted);
                c.SetStatus(Counter::Demoralized);
            }
        }
        std::vector<int> positions = leaving.Positions();
        MoveCounters(defender, retreat, positions, true);
        ApplyGas(retreat.x, retreat.y);
        SetSpotted(Side(), retreat.x, retreat.y, 2);
    }
    else
    {
        for (Node* n : listed)
        {
            Counter& c = n->value;
            // Nowhere to go: units already demoralised whose nationality has the berserk ability
            // die here, unless they are captives. The test precedes the change below, so a team
            // demoralised by this very failure survives.
            if (c.HasStatus(Counter::Demoralized) && !IsCapturedIn(n, occupant) &&
                HasBerserkAbility(c.GetItem()->Nationality()))
            {
                EliminateCounter(defender.x, defender.y, n);
                continue;
            }
            if (IsTeam(c))
            {
                c.ClearStatus(Counter::Pinned | Counter::Disrupted);
                c.SetStatus(Counter::Demoralized);
            }
        }
    }
    // Units that found no way out, or could not be listed, still bar the advance while they are
    // active.
    return !HexHasActiveUnit(defender.x, defender.y);
}

// Moves the marked survivors of the surrounding hexes into the hex Retreat has opened.
void Assault::Advance()
{
    const HexPos defender = m_defenderHex;
    for (int side : kSides)
    {
        int nx = 0, ny = 0;
        if (!Neighbour(Direction(side), defender.x, defender.y, nx, ny))
            continue;
        List<Counter>& stack = StackAt(nx, ny);
        // Each assaulting counter goes with what it carries: the counters
        // behind it that it can carry.
        std::vector<Node*> movers;
        for (Node* n = stack.First(); n;)
        {
            if (!n->value.HasStatus(Counter::Assaulting) || n->value.HasStatus(Counter::Destroyed) ||
                !n->value.GetItem())
            {
                n = n->next;
                continue;
            }
            movers.push_back(n);
            const UnitItem& carrier = *n->value.GetItem();
            Node* cargo = n->next;
            while (cargo && cargo->value.GetItem() && CanCarry(carrier, *cargo->value.GetItem()))
            {
                movers.push_back(cargo);
                cargo = cargo->next;
            }
            // The walk goes on behind the cargo, so a carried counter with a mark of its own is
            // not listed twice.
            n = cargo;
        }
        if (movers.empty())
            continue;
        std::vector<int> positions = Selection::FromNodes(HexPos(nx, ny), stack, movers).Positions();
        MoveCounters(HexPos(nx, ny), defender, positions, true);
    }
    // Gas and abandoned guns are dealt with once, after the units of all six hexes have come in.
    ApplyGas(defender.x, defender.y);
    DestroyAbandonedGuns(defender.x, defender.y);
}

// Ends the assault and, when asked, pins the attackers. Vehicles and weapons merely lose their
// mark.
void Assault::Reset(bool pin)
{
    const HexPos defender = m_defenderHex;
    if (Contains(defender.x, defender.y))
    {
        // The step -1 stands for the defending hex itself, where attackers that have advanced
        // still carry their marks.
        for (int i = -1; i < 6; ++i)
        {
            int x = defender.x, y = defender.y;
            if (i >= 0 && !Neighbour(Direction(kSides[i]), defender.x, defender.y, x, y))
                continue;
            const bool shallow = EffectiveTerrain(x, y, Ground()) == TerrainShallow;
            for (Node* n = StackAt(x, y).First(); n; n = n->next)
            {
                Counter& c = n->value;
                if (!c.HasStatus(Counter::Assaulting))
                    continue;
                c.ClearStatus(Counter::Assaulting);
                if (!pin || c.HasStatus(Counter::Charging))
                    continue;
                // A demoralised team keeps its state, since pinning it would replace a worse
                // condition with a milder one.
                const bool demoralisedTeam = IsTeam(c) && c.HasStatus(Counter::Demoralized);
                if (IsTeam(c) && !demoralisedTeam)
                {
                    c.ClearStatus(Counter::Disrupted);
                    c.SetStatus(Counter::Pinned);
                }
                // Leaders go to ground with the teams though they are not pinned. In shallow water
                // nobody does.
                if (IsTeamOrLeader(c) && !demoralisedTeam && !shallow)
                    c.SetStatus(Counter::OnGround);
            }
        }
    }
    // Cleared last, because the walk above needs the defending hex.
    ClearAssaultState();
}
