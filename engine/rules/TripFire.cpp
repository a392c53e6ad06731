/*
 * Decides when the waiting side fires at a unit that has just moved, and resolves mines set off by
 * movers. FindTripFire picks a hex near the target and then a counter in it, and stores both as
 * the pending fire, which ExecutePending consumes. Between them the trigger count makes further
 * fires less likely, and a limit per target stops endless repetition. Mines follow the same two
 * steps: CheckMineAttack draws whether they go off, and MineAttackText applies the result and
 * removes them. CheckEnemyVehicles must have run for the weapon tests to know whether
 * armour-piercing loads are worth holding back.
 */
#include "TripFire.h"

#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "Item.h"
#include "LoadType.h"
#include "Logging.h"
#include "Objective.h"
#include "Parameters.h"
#include "Random.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A counter without an item is looked up as having no nationality, so callers need no null test.
int SideOfCounter(const Counter& c)
{
    return SideOfNationality(c.GetItem() ? c.GetItem()->Nationality() : NoNationality);
}

constexpr std::uint32_t kMineMask = HexBoobyTrap | HexApMine | HexTankMine | HexTellerMine | HexFlameMine;

// Both halves must match: a detection weapon and a load with at least one detection bit. A missing
// type or load gives false.
bool IsDetectionLoad(const WeaponType* type, const LoadType* load)
{
    return type && type->HasFlag(WeaponType::Detection) && load && (load->flags & LoadType::DetectionLoads) != 0;
}

} // namespace

TripFire::TripFire() = default;
TripFire::~TripFire() = default;
TripFire::TripFire(TripFire&&) noexcept = default;
TripFire& TripFire::operator=(TripFire&&) noexcept = default;

// The state is cleared whether or not the base class loaded, and the base result is passed on
// unchanged.
bool TripFire::Load()
{
    const bool loaded = Assault::Load();
    ClearTripFireState();
    return loaded;
}

// Clearing comes before the base class reads, so a failed read leaves no pending fire from the
// game before. The two readers below do the same.
bool TripFire::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ClearTripFireState();
    return Assault::StartScenario(in, ruleFlags);
}

bool TripFire::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ClearTripFireState();
    return Assault::ReadScenarioFile(in, upgrade);
}

bool TripFire::ReadBattleFile(std::istream& in)
{
    ClearTripFireState();
    return Assault::ReadBattleFile(in);
}

void TripFire::Reset()
{
    ClearTripFireState();
    Assault::Reset();
}

// The trigger count starts at 1, not 0, because FindTripFire divides by it.
void TripFire::ClearTripFireState()
{
    ClearPending();
    m_tripTarget = HexPos();
    m_triggerCount = 1;
    m_minePending = false;
    m_enemyVehicle = {false, false};
    m_countedTarget = HexPos();
    m_firesAtTarget = 0;
}

// Stack positions count from 1, so position 0 stands for no firer.
void TripFire::ClearPending()
{
    m_firingHex = HexPos();
    m_firingPosition = 0;
}

// --- Opportunity fire ----------------------------------------------------------------

bool TripFire::FindTripFire(HexPos target)
{
    // An earlier pending fire is dropped before any test, so a false result leaves nothing for
    // ExecutePending.
    ClearPending();
    m_tripTarget = target;
    if (!Contains(target.x, target.y))
        return false;
    // Just moves by the side whose turn it is draw fire; the mover's side is read from who holds
    // the target hex.
    const int moverSide = SideOfNationality(HexNationality(target.x, target.y));
    if (!IsSide(moverSide) || moverSide != Side())
        return false;

    // One step's searches at one target: consecutive fires found there.
    if (!(m_countedTarget == target))
    {
        m_countedTarget = target;
        m_firesAtTarget = 0;
    }
    if (m_firesAtTarget >= MaxTripFiresPerStep)
    {
        LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "TripFire::FindTripFire",
                   "Opportunity fire at (%d %d) stopped after %d fires in one step\n", target.x, target.y,
                   m_firesAtTarget);
        // The counters start afresh after the stop, so the next search at this hex is not refused
        // at once.
        m_triggerCount = 1;
        m_firesAtTarget = 0;
        m_countedTarget = HexPos();
        return false;
    }

    // Every hex of the square draws once; a hex may fire with chance
    // 1 / (d + 1) / k (always from the target hex itself) when one of its
    // counters would.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(target.x, target.y, SearchRadius, x0, x1, y0, y1);
    RandomChoice hexes(&ProgramRandom());
    HexPos chosen;
    for (int x = x0; x <= x1; ++x)
    {
        for (int y = y0; y <= y1; ++y)
        {
            const int d = HexDistance(x, y, target.x, target.y);
            const double u = RandomFraction();
            // With trigger count 1 a hex at distance 2 passes with chance 1/3, and after one fire
            // has been found with 1/6. This cheap draw comes before the stack is searched, so most
            // distant hexes cost little.
            if (!(1.0 / (d + 1) / m_triggerCount > u || d == 0))
                continue;
            bool passes = false;
            for (Node* n = StackAt(x, y).First(); n && !passes; n = n->next)
                passes = TestTripWire(n, HexPos(x, y), target);
            // Hexes are offered one by one and a later accepted offer replaces the earlier choice,
            // so no list of candidates is kept.
            if (passes && hexes.Offer())
                chosen = HexPos(x, y);
        }
    }
    if (!chosen.IsSet())
    {
        m_triggerCount = 1;
        m_firesAtTarget = 0;
        return false;
    }
    // Each fire found makes distant hexes less likely to join in, until a search finds none and
    // the count returns to 1.
    ++m_triggerCount;

    // The firer: any counter of the hex that would fire, uniformly.
    RandomChoice firers(&ProgramRandom());
    int position = 0;
    int at = 1;
    for (Node* n = StackAt(chosen.x, chosen.y).First(); n; n = n->next, ++at)
        if (TestTripWire(n, chosen, target) && firers.Offer())
            position = at;
    // The counters are tested a second time and some tests draw at random, so a hex that passed
    // above may now have no firer. That ends the series just as an empty search does.
    if (position == 0)
    {
        ClearPending();
        m_triggerCount = 1;
        m_firesAtTarget = 0;
        return false;
    }
    Node* firer = HexStack::NodeAt(StackAt(chosen.x, chosen.y), position);
    // TestTripWire put the load back after its trial, so the armour-piercing load has to be chosen
    // again for the real fire.
    if (HoldsEnemyHardTarget(target, SideOfCounter(firer->value)))
        SelectAPLoad(firer->value);
    SpotHex(chosen.x, chosen.y, -1);
    FaceTarget(Selection(chosen, {position}), target);
    m_firingHex = chosen;
    m_firingPosition = position;
    ++m_firesAtTarget;
    return true;
}

// Carries out the stored fire and returns its text, or an empty one with spread 0 when nothing is
// pending or the firer or target can no longer be used.
String TripFire::ExecutePending(int& spread)
{
    spread = 0;
    if (!IsPending())
        return "";
    const HexPos firer = m_firingHex;
    const HexPos target = m_tripTarget;
    const int position = m_firingPosition;
    // The values are copied and the pending fire cleared before anything is resolved, so one
    // search leads to at most one fire.
    ClearPending();
    if (!Contains(firer.x, firer.y) || !Contains(target.x, target.y))
        return "";
    // The stack may have changed since the search, so the position has to be looked up again and
    // may hold nothing.
    Node* weapon = HexStack::NodeAt(StackAt(firer.x, firer.y), position);
    if (!weapon)
        return "";
    const Selection alone(firer, {position});
    spread = MaxLoadSpread(alone, target);
    if (HoldsEnemyHardTarget(target, SideOfCounter(weapon->value)))
        SelectAPLoad(weapon->value);
    return FireText(alone, target);
}

// Asks whether the counter would fire without leaving a trace on its load. TripWire may switch to
// an armour-piercing load, so a weapon's load index is saved and restored; other counters need no
// such care, because SelectAPLoad refuses them.
bool TripFire::TestTripWire(Node* weapon, HexPos firer, HexPos target)
{
    Counter& c = weapon->value;
    // Nothing after the draw-free tests can make a unit that is not hidden
    // fire, or draw for it: such a unit is answered at once.
    if (!c.IsWeapon() && !c.HasStatus(Counter::Hidden))
        return false;
    if (!c.IsWeapon())
        return TripWire(weapon, firer, target);
    const int load = c.LoadIndex();
    const bool fires = TripWire(weapon, firer, target);
    c.SetLoadIndex(load);
    return fires;
}

bool TripFire::TripWire(Node* weapon, HexPos firer, HexPos target)
{
    ++m_tripWireTests;
    if (!Contains(firer.x, firer.y) || !Contains(target.x, target.y))
        return false;
    Counter& w = weapon->value;
    const int d = HexDistance(firer.x, firer.y, target.x, target.y);
    const int side = SideOfCounter(w);
    if (IsSide(side) && AIControl(side) != 0)
    {
        // Computer-controlled sides hold fire beyond a set range. A range of 5 refuses distance 6,
        // and 0 sets no limit.
        const int range = w.AIFireRange();
        if (range > 0 && range < d)
            return false;
    }
    const int firingSide = OtherSide(SideOfNationality(HexNationality(target.x, target.y)));
    if (!CanTripFire(weapon, firer, target, firingSide))
        return false;
    // The switch has to come before type and load are read, so the tests below judge the load that
    // would really be used.
    if (HoldsEnemyHardTarget(target, side))
        SelectAPLoad(w);

    const WeaponType* type = WeaponOf(w);
    const LoadType* load = CurrentLoad(w);
    // Detection weapons are settled entirely in this block. They skip the random tests for hidden
    // and single-use weapons and need allowance left, a target within range and, where the type
    // asks for one, a crew.
    if (IsDetectionLoad(type, load))
    {
        if (Allowance(w) - w.Spent() <= 0)
            return false;
        if (d < load->minimumRange || d > load->effectiveRange)
            return false;
        const bool crewed = IsCrewed(weapon);
        if (d == 0 && crewed)
            return false;
        if (type->crew > 0 && !crewed)
            return false;
        if (load->HasFlag(LoadType::NeedsVisibleTarget))
            return false;
        return LineOfSight(firer.x, firer.y, target.x, target.y, AirborneEnd(firer.x, firer.y, target.x, target.y));
    }

    // A hidden weapon gives itself away only now and then: always in the
    // target hex itself, else with chance 1 / d.
    if (w.HasStatus(Counter::Hidden))
    {
        const double u = RandomFraction();
        // At distance 2 a hidden weapon passes half the time, at distance 4 a quarter.
        if (d != 0 && !(u <= 1.0 / d))
            return false;
    }
    // A charge that friends next door can set off (it detonates in place)
    // always goes off; any other single-use or suicide weapon holds its one
    // shot back three times in four.
    if (type && type->HasFlag(WeaponType::SingleUse | WeaponType::Suicide) &&
        !CanDetonateInPlace(weapon, firer.x, firer.y))
    {
        if (!(RandomFraction() < 0.25))
            return false;
    }
    // While enemy vehicles are known anywhere on the map, loads with penetration of 40 or more are
    // kept for them and not spent on a hex without one. The flag is as old as the last
    // CheckEnemyVehicles call.
    if (IsSide(firingSide) && m_enemyVehicle[static_cast<std::size_t>(firingSide)] && load &&
        load->penetration > 39 && !HexHasEnemyVehicle(firingSide, target.x, target.y))
        return false;
    return CanFireAtUnitsInHex(weapon, firer, target);
}

// The tests here draw nothing at random: hold fire, ownership, sight and the danger to friends or
// collateral hexes.
bool TripFire::CanTripFire(const Node* weapon, HexPos firer, HexPos target, int firingSide)
{
    const Counter& w = weapon->value;
    if (IsHoldFire(weapon))
        return false;
    // A charge that detonates in place cannot reach out, so it needs the enemy in its own hex;
    // sight and spread do not matter for it.
    if (CanDetonateInPlace(weapon, firer.x, firer.y))
        return SideOfCounter(w) == firingSide && firer == target;
    if (IsCrewed(weapon) && EffectiveSide(w.GetItem(), firer.x, firer.y) != firingSide)
        return false;
    const int mode = AirborneEnd(firer.x, firer.y, target.x, target.y);
    const WeaponType* type = WeaponOf(w);
    const LoadType* load = CurrentLoad(w);
    // Detection is worthwhile where the target cannot be seen yet, or in the target hex itself.
    if (IsDetectionLoad(type, load))
        return firer == target || !CanSee(firer.x, firer.y, target.x, target.y, mode);
    if (!CanSeeFromSide(firer.x, firer.y, target.x, target.y, mode, VehicleFireOverApplies(weapon)))
        return false;
    if (!load)
        return true;
    if (load->HasFlag(LoadType::Beam))
    {
        std::vector<HexPos> beam;
        BeamHexes(beam, *load, firer, target);
        // A beam endangers its whole path and not just the surroundings of the target, so one
        // friendly or collateral hex along it forbids the fire.
        for (const HexPos& hex : beam)
            if (IsFriendlyOrCollateralHex(firingSide, hex.x, hex.y))
                return false;
        return true;
    }
    // A spread of 2 forbids fire when such a hex lies within two hexes of the target.
    const int spread = Target::LoadSpread(*this, Ground(), *load, target);
    return !FriendlyOrCollateralHexWithin(firingSide, target.x, target.y, spread);
}

// Draws the loads in random order and takes the first that suits, so several suitable loads are
// equally likely. When none suits, it returns false and the current load stays.
bool TripFire::SelectAPLoad(Counter& weapon)
{
    const WeaponType* type = WeaponOf(weapon);
    if (!weapon.IsWeapon() || !type)
        return false;
    RandomDeck deck(type->loads.Count(), &ProgramRandom());
    for (int i = deck.Draw(); i >= 0; i = deck.Draw())
    {
        // The deck counts from 0 and FindNth from 1; the load index set below is again the one
        // from 0.
        const ListNode<LoadType>* node = type->loads.FindNth(i + 1);
        if (!node)
            continue;
        const LoadType& load = node->value;
        if (load.HasFlag(LoadType::Smoke) || load.HasFlag(LoadType::Illumination))
            continue;
        // Penetration must be at least 40. The pair of lethality 200 or more with penetration of
        // exactly 64 is passed over, while 64 with lethality 100 is accepted.
        if (load.penetration <= 39 || (load.lethality >= 200 && load.penetration == 64))
            continue;
        weapon.SetLoadIndex(i);
        return true;
    }
    return false;
}

// A destroyed counter no longer counts as a target, and whether an item is hard can depend on the
// hex it stands in.
bool TripFire::HoldsEnemyHardTarget(HexPos hex, int side) const
{
    for (const Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (c.GetItem() && !c.HasStatus(Counter::Destroyed) && SideOfCounter(c) != side &&
            IsHardTarget(c.GetItem(), hex.x, hex.y))
            return true;
    }
    return false;
}

// --- Mines ------------------------------------------------------------------------------

long long TripFire::MineExposure(const Selection& movers)
{
    // The result -1 means there are no mines that could act, which CheckMineAttack must tell apart
    // from an exposure of 0.
    const HexPos hex = movers.Hex();
    if (!Contains(hex.x, hex.y) || !HasHexFlags(hex.x, hex.y, kMineMask))
        return -1;
    const int terrain = EffectiveTerrain(hex.x, hex.y, Ground());
    if (HasHexFlags(hex.x, hex.y, HexTellerMine) && terrain != TerrainWater && terrain != TerrainShallow)
        return -1;
    const long long vehicles = SelectedVehicleMineExposure(hex.x, hex.y, movers.Data(), movers.Count());
    const long long personnel = SelectedMineExposure(hex.x, hex.y, movers.Data(), movers.Count());
    // Tank mines count vehicles and other mines personnel; flame mines add the vehicles on top.
    // With vehicles 4 and personnel 6, tank mines give 4, anti-personnel mines 6, and
    // anti-personnel with flame mines 10.
    long long exposure = HasHexFlags(hex.x, hex.y, HexTankMine | HexTellerMine) ? vehicles : personnel;
    if (HasHexFlags(hex.x, hex.y, HexFlameMine))
        exposure += vehicles;
    return exposure;
}

bool TripFire::CheckMineAttack(const Selection& movers)
{
    m_minePending = false;
    const long long exposure = MineExposure(movers);
    if (exposure < 0)
        return false;
    // The chance is twice the exposure divided by the stacking maximum: exposure 3 with a maximum
    // of 12 gives one half. Exposure 0 cannot trigger, because the comparison is strict.
    const bool triggered = RandomFraction() * Parameter(Parameters::MaximumStacking) < 2.0 * static_cast<double>(exposure);
    m_minePending = triggered;
    return triggered;
}

String TripFire::MineAttackText(const Selection& movers)
{
    m_minePending = false;
    const HexPos hex = movers.Hex();
    if (!Contains(hex.x, hex.y))
        return "";
    List<Counter>& stack = StackAt(hex.x, hex.y);
    const std::vector<Node*> selected = movers.Nodes(stack);
    if (selected.empty())
        return "";

    // The kinds of mine are read now because the flags are wiped at the end, and they decide both
    // who can be hit and how.
    const bool flame = HasHexFlags(hex.x, hex.y, HexFlameMine);
    const bool antiTank = HasHexFlags(hex.x, hex.y, HexTankMine | HexTellerMine);
    const bool heavyMines = flame || antiTank;
    const bool antiPersonnel = HasHexFlags(hex.x, hex.y, HexApMine);

    // The victim: uniformly among the counters the mines can reach.
    RandomChoice choice(&ProgramRandom());
    Node* victim = nullptr;
    for (Node* n : selected)
    {
        const Counter& c = n->value;
        // Counters able to clear mines are not offered as victims.
        if (ClearingCapacity(n, true) > 0)
            continue;
        bool reachable = false;
        // Flame mines take precedence over tank mines, and those over the rest, when a hex holds
        // several kinds.
        if (flame)
            reachable = !c.IsAirborne() && !IsCarried(hex.x, hex.y, n);
        else if (antiTank)
            reachable = c.IsVehicle() && !(VehicleOf(c) && VehicleOf(c)->HasFlag(VehicleType::Horse)) && !c.IsAirborne();
        else
            reachable = !c.IsWeapon() && !IsCarried(hex.x, hex.y, n);
        if (reachable && choice.Offer())
            victim = n;
    }
    // If the mines can reach nobody, the first selected counter is hit, so an attack has a victim
    // in any case.
    if (!victim)
        victim = selected.front();

    int loss = 0;
    Counter& c = victim->value;
    if (c.IsVehicle())
    {
        const VehicleType* type = VehicleOf(c);
        const int armour = type ? type->armor : 0;
        // Armour at or above the parameter is never destroyed: heavy mines just immobilise the
        // vehicle, and the reported loss stays 0.
        if (armour >= Parameter(Parameters::HardVehicleArmorValue))
        {
            if (heavyMines)
                c.SetStatus(Counter::Immobile);
        }
        else if (heavyMines)
        {
            int hit = 1;
            ApplyLoss(c, hit);
            loss = type ? type->crew : 0;
            // Its cargo is known before the wreck moves away from it.
            std::vector<Node*> cargo;
            // What a vehicle carries follows it in the stack, so the cargo ends at the next
            // vehicle.
            for (Node* n = victim->next; n && !n->value.IsVehicle(); n = n->next)
                cargo.push_back(n);
            List<Counter> wreck;
            // The counter goes into the wreck list before its node is removed, as c refers into
            // that node. Type was fetched earlier and c is not used afterwards.
            wreck.Append(c);
            stack.Remove(victim);
            PlaceWrecks(wreck, hex.x, hex.y);
            List<Counter> wrecks;
            for (Node* n : cargo)
            {
                int lost = 0;
                ReduceCounter(n, hex.x, hex.y, false, lost, wrecks);
            }
            PlaceWrecks(wrecks, hex.x, hex.y);
        }
        else if (antiPersonnel)
        {
            // Lighter mines stop a soft vehicle without destroying it.
            c.SetStatus(Counter::Immobile);
        }
    }
    else
    {
        int n = 1;
        // Men not on the ground lose 1 to 5: a fraction of 0.5 gives 1 + 2 = 3. Those on the
        // ground, or hit by other kinds of mine, lose 1.
        if ((flame || antiPersonnel) && !c.HasStatus(Counter::OnGround))
            n = 1 + static_cast<int>(5.0 * RandomFraction());
        // The loss cannot exceed the strength left, and a negative strength counts as 0.
        n = std::min(n, std::max(0, c.Strength()));
        const bool eliminated = ApplyLoss(c, n);
        loss = n;
        if (!IsLeader(c))
            c.SetStatus(Counter::Disrupted);
        ApplyLosses(victim, hex.x, hex.y, true);
        if (eliminated)
        {
            // The next node is taken before the victim is eliminated, because its own link cannot
            // be read afterwards.
            Node* after = victim->next;
            EliminateCounter(hex.x, hex.y, victim);
            // What the victim left empty goes with it; wrecks stay.
            for (Node* n2 = after; n2;)
            {
                Node* next = n2->next;
                if (n2->value.Strength() <= 0 && !n2->value.HasStatus(Counter::Destroyed))
                    EliminateCounter(hex.x, hex.y, n2);
                n2 = next;
            }
        }
    }

    // One attack uses up the whole field, whatever kinds it held. The owner goes back to -1, the
    // value LastingEffects requires before it lays new mines.
    ClearHexFlags(hex.x, hex.y, kMineMask);
    SetFortificationOwner(hex.x, hex.y, -1);
    return std::to_string(loss).c_str();
}

// --- Target questions -----------------------------------------------------------------------

void TripFire::CheckEnemyVehicles()
{
    // Both sides start from false, so vehicles destroyed since the last scan drop out. A side's
    // entry is not searched again once it is true.
    m_enemyVehicle = {false, false};
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (int side = 0; side < 2; ++side)
                if (!m_enemyVehicle[static_cast<std::size_t>(side)] && HexHasEnemyVehicle(side, x, y))
                    m_enemyVehicle[static_cast<std::size_t>(side)] = true;
}

// An invalid side gives false before it can be used as an index.
bool TripFire::EnemyVehiclePresent(int side) const
{
    return IsSide(side) && m_enemyVehicle[static_cast<std::size_t>(side)];
}

// A wreck does not count, and neither do the given side's own vehicles.
bool TripFire::HexHasEnemyVehicle(int side, int x, int y) const
{
    if (!Contains(x, y))
        return false;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (n->value.IsVehicle() && !n->value.HasStatus(Counter::Destroyed) && SideOfCounter(n->value) != side)
            return true;
    return false;
}

// True for two kinds of hex that a side must not hit: one it holds with an active unit, and a
// collateral objective owned by its opponent whose variant is not set.
bool TripFire::IsFriendlyOrCollateralHex(int side, int x, int y) const
{
    if (!Contains(x, y))
        return false;
    if (IsSide(side) && SideOfNationality(HexNationality(x, y)) == side && HexHasActiveUnit(x, y))
        return true;
    const Objective& objective = ObjectiveAt(x, y);
    return objective.type == Objective::Collateral && !objective.variant && IsSide(side) &&
           SideOfNationality(objective.owner) == OtherSide(side);
}

bool TripFire::FriendlyOrCollateralHexWithin(int side, int x, int y, int radius) const
{
    if (!Contains(x, y))
        return false;
    // A negative radius is raised to 0, so the target hex itself is still tested.
    radius = std::max(radius, 0);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(x, y, radius, x0, x1, y0, y1);
    for (int i = x0; i <= x1; ++i)
        for (int j = y0; j <= y1; ++j)
            if (HexDistance(x, y, i, j) <= radius && IsFriendlyOrCollateralHex(side, i, j))
                return true;
    return false;
}

// One enemy team that is not yet demoralized is enough, even if it is pinned or disrupted.
bool TripFire::HexHasEnemyTeamToDemoralize(int side, int x, int y) const
{
    if (!Contains(x, y))
        return false;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (IsTeam(c) && SideOfCounter(c) != side && !c.HasStatus(Counter::Demoralized))
            return true;
    }
    return false;
}

// Stricter than the test above: pinned and disrupted teams do not count as steady either.
bool TripFire::HexHasSteadyEnemyTeam(int side, int x, int y) const
{
    if (!Contains(x, y))
        return false;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
    {
        const Counter& c = n->value;
        if (IsTeam(c) && SideOfCounter(c) != side &&
            !c.HasStatus(Counter::Pinned | Counter::Demoralized | Counter::Disrupted))
            return true;
    }
    return false;
}
