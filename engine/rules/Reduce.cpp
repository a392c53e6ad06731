/*
 * Passes losses on from a carrier to its cargo and from a crew to its weapons by editing the
 * ordered stack of a hex. Position carries meaning: what stands behind a carrier belongs to it, so
 * a counter leaves its carrier by moving in front of it. LandAirborne tests each landing, shares
 * spent movement, hands the cargo to ReduceCounter and places the wrecks last. ReduceCounter
 * strips weapons from a shrunken crew through ApplyLosses, which calls TakePiece until the men
 * left suffice or nothing more has to go. Removing or moving a counter ends its node handle, so
 * cargo is collected before its carrier is destroyed.
 */
#include "Reduce.h"

#include <algorithm>
#include <vector>

#include "GameNames.h"
#include "Hex.h"
#include "Item.h"
#include "LoadType.h"
#include "Parameters.h"
#include "Random.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

namespace
{

using Node = ListNode<Counter>;

int KindOf(const Counter& c)
{
    // A counter without an item counts as a formation, so the kind tests that follow need no null
    // check of their own.
    return c.GetItem() ? c.GetItem()->Kind() : KindFormation;
}

bool IsTeamOrLeader(const Counter& c)
{
    return KindOf(c) == KindTeam || KindOf(c) == KindLeader;
}

const WeaponType* WeaponOf(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->GetWeaponType() : nullptr;
}

const VehicleType* VehicleOf(const Counter& c)
{
    // The kind test also proves that there is an item, since a counter without one is taken for a
    // formation.
    return KindOf(c) == KindVehicle ? c.GetItem()->GetVehicleType() : nullptr;
}

bool HasLethalLoad(const WeaponType& type)
{
    for (const ListNode<LoadType>* n = type.loads.First(); n; n = n->next)
        if (n->value.lethality != 0)
            return true;
    return false;
}

// The node before this one in its stack, null at the top.
Node* Before(const List<Counter>& stack, const Node* node)
{
    // The first node is recognised by comparison, so its prev pointer is not relied on to be null.
    return node == stack.First() ? nullptr : node->prev;
}

// What a vehicle carries: the counters behind it up to the next vehicle.
std::vector<Node*> CargoOf(Node* vehicle)
{
    // The handles are gathered up front, so a caller can remove or move one cargo counter without
    // losing its way to the next.
    std::vector<Node*> cargo;
    for (Node* n = vehicle->next; n && KindOf(n->value) != KindVehicle; n = n->next)
        cargo.push_back(n);
    return cargo;
}

}  // namespace

Reduce::Reduce() = default;
Reduce::~Reduce() = default;
Reduce::Reduce(Reduce&&) noexcept = default;
Reduce& Reduce::operator=(Reduce&&) noexcept = default;

void Reduce::ClearFlags()
{
    m_impact = false;
    m_hit = false;
}

bool Reduce::Load()
{
    const bool result = Spotted::Load();
    // The flags go down even when the read failed, and its result is handed on unchanged.
    ClearFlags();
    return result;
}

bool Reduce::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ClearFlags();
    return Spotted::StartScenario(in, ruleFlags);
}

void Reduce::Reset()
{
    ClearFlags();
    Spotted::Reset();
}

bool Reduce::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ClearFlags();
    return Spotted::ReadScenarioFile(in, upgrade);
}

bool Reduce::ReadBattleFile(std::istream& in)
{
    ClearFlags();
    return Spotted::ReadBattleFile(in);
}

// --- Spent movement --------------------------------------------------------------

int Reduce::ShareSpent(const Counter& carrier, Counter& cargo) const
{
    // Works out carrier spent / carrier allowance * cargo allowance in whole numbers. A carrier
    // with 3 of 8 spent and a cargo allowance of 5 gives a share of 15; 15 / 8 rounds up to 2, so
    // cargo that had spent 1 now has 2.
    const long long allowance = Allowance(carrier);
    // A carrier without allowance has used no share of it.
    if (allowance <= 0)
        return cargo.Spent();
    // A carrier that has spent more than its allowance counts as fully used, so it cannot push the
    // cargo past the cargo's own allowance.
    const long long share = std::min(allowance, static_cast<long long>(carrier.Spent())) * Allowance(cargo);
    // Both sides are scaled by the carrier's allowance, which avoids rounding before the
    // comparison. Cargo that has already spent as much or more keeps its value: sharing raises it
    // and never lowers it.
    if (allowance * cargo.Spent() >= share)
        return cargo.Spent();
    // share > allowance * spent here; rounded up.
    const long long spent = share > 0 ? (share + allowance - 1) / allowance : -((-share) / allowance);
    cargo.SetSpent(static_cast<int>(spent));
    return cargo.Spent();
}

void Reduce::ShareSpentWithCargo(Node* carrier)
{
    if (!carrier || !carrier->value.GetItem())
        return;
    const UnitItem& item = *carrier->value.GetItem();
    // The cargo ends at a counter of the carrier's own class or at one that could itself carry
    // this carrier. Counters in between that it cannot carry are skipped without ending the walk.
    for (Node* q = carrier->next; q; q = q->next)
    {
        const UnitItem* cargo = q->value.GetItem();
        if (!cargo || SameUnitClass(item, *cargo) || CanCarry(*cargo, item))
            break;
        if (!CanCarry(item, *cargo))
            continue;
        if (KindOf(q->value) == KindWeapon)
            q->value.ClearStatus(Counter::Hidden);
        q->value.ClearStatus(Counter::SetUp);
        ShareSpent(carrier->value, q->value);
    }
}

// --- Wrecks ----------------------------------------------------------------------

void Reduce::MakeWreck(Counter& counter) const
{
    // Read before any status bit changes, so that OnGround follows from the state the counter had
    // before it became a wreck.
    const bool airborne = counter.IsAirborne();
    counter.SetStatus(Counter::Destroyed);
    if (airborne)
        counter.SetStatus(Counter::OnGround);
    counter.ClearStatus(Counter::Immobile | Counter::Hidden | Counter::HullDown);
    // Fixed lies in a weapon's load byte: only units lose it.
    counter.ClearStatus(Counter::Fixed);
    counter.SetStrength(0);
    counter.SetCondition(0);
    counter.SetSpent(Allowance(counter));
}

void Reduce::PlaceWrecks(List<Counter>& wrecks, int x, int y)
{
    if (!Contains(x, y))
        return;
    for (Node* n = wrecks.First(); n; n = n->next)
    {
        Counter wreck = n->value;
        MakeWreck(wreck);
        StackAt(x, y).Append(wreck);
    }
    wrecks.Clear();
}

// --- Leaving a carrier --------------------------------------------------------------

Reduce::Node* Reduce::UnloadFromCarrier(int x, int y, Node* counter)
{
    if (!counter || !Contains(x, y))
        return counter;
    List<Counter>& stack = StackAt(x, y);
    // Walks up past vehicles and whatever they carry. In a stack of leader, truck, gun, team, with
    // gun and team on the truck, unloading the team stops at the leader and gives leader, team,
    // truck, gun.
    Node* previous = Before(stack, counter);
    Node* place = previous;
    while (place && (KindOf(place->value) == KindVehicle || IsVehicleBorne(place)))
        place = Before(stack, place);
    // The neighbour above is neither a vehicle nor borne by one, or the counter is at the top
    // already: there is nothing to step out of and the handle stays good.
    if (place == previous)
        return counter;
    // Copied out first, because Remove takes the node away; the caller must go on with the
    // returned node and not with the old one.
    const Counter moving = counter->value;
    stack.Remove(counter);
    return place ? stack.InsertAfter(place, moving) : stack.Prepend(moving);
}

void Reduce::ReduceCounter(Node* counter, int x, int y, bool allLost, int& menLost, List<Counter>& wrecks)
{
    if (!counter || !Contains(x, y))
        return;
    Counter& c = counter->value;
    const int kind = KindOf(c);
    if (kind == KindVehicle)
    {
        // The copy for the wreck list has to be taken before DestroyCounter ends the node.
        wrecks.Append(c);
        DestroyCounter(x, y, counter);
        return;
    }
    const WeaponType* weapon = WeaponOf(c);
    if (kind == KindWeapon && weapon && weapon->HasFlag(WeaponType::OnVehicle))
    {
        DestroyCounter(x, y, counter);
        return;
    }
    if (allLost || EffectiveTerrain(x, y, Ground()) == TerrainWater)
    {
        if (IsTeamOrLeader(c))
            menLost += c.Strength();
        DestroyCounter(x, y, counter);
        return;
    }
    if (kind == KindWeapon)
    {
        // A weapon with pieces left, or one already marked Destroyed, steps out of the cargo; one
        // with no pieces and no such mark is eliminated.
        if (c.Strength() > 0 || c.HasStatus(Counter::Destroyed))
            UnloadFromCarrier(x, y, counter);
        else
            EliminateCounter(x, y, counter);
        return;
    }
    if (!IsTeamOrLeader(c))
        return;
    // 0 to strength men, all equally likely.
    const int n = static_cast<int>(RandomFraction() * (c.Strength() + 1));
    // With a strength of 3, a fraction of 0.8 gives 3.2 and so 3 men. A draw of 0 leaves the
    // counter untouched and in its place.
    if (n == 0)
        return;
    // ApplyLoss gets its own variable, so menLost below still counts the number drawn.
    int loss = n;
    const bool eliminated = ApplyLoss(c, loss);
    c.ClearStatus(Counter::Pinned | Counter::Disrupted);
    if (kind == KindTeam)
        c.SetStatus(Counter::Demoralized);
    // Must come before the crew is eliminated or unloaded: its weapons are found as the nodes
    // right behind it. With split false, weapons it can no longer serve are lost and leave no
    // abandoned counter.
    ApplyLosses(counter, x, y, false);
    if (eliminated)
        EliminateCounter(x, y, counter);
    else
        UnloadFromCarrier(x, y, counter);
    menLost += n;
}

// --- Weapons the crew cannot serve ---------------------------------------------------

bool Reduce::TakePiece(Node* crew, int x, int y, bool split, WeaponClass kind, bool& taken)
{
    // The return value says whether the class has a candidate, taken whether a piece went. Two men
    // with a single piece of crew 3, not on a vehicle and first of its sort, get true with taken
    // false: they keep the weapon although they are too few for it.
    taken = false;
    RandomChoice choice(&ProgramRandom());
    Node* chosen = nullptr;
    bool any = false;
    // A piece is taken only when one is required: the crew has no men, or a
    // candidate has several pieces, a crew below 2, sits on a vehicle, or
    // follows a crew-served weapon that does not.
    bool required = crew->value.Strength() <= 0;
    bool afterCrewServed = false;
    for (Node* n = crew->next; n && KindOf(n->value) == KindWeapon; n = n->next)
    {
        const WeaponType* type = WeaponOf(n->value);
        if (!type || n->value.Strength() <= 0)
            continue;
        bool member = false;
        switch (kind)
        {
        case WeaponClass::Personal:
            member = type->crew <= 1 && HasLethalLoad(*type);
            break;
        case WeaponClass::CrewServed:
            member = type->crew >= 2 && HasLethalLoad(*type);
            break;
        case WeaponClass::EmptyLoads:
            member = type->HasOnlyEmptyLoads();
            break;
        }
        if (member)
        {
            any = true;
            if (n->value.Strength() > 1 || type->crew < 2 || type->HasFlag(WeaponType::OnVehicle) || afterCrewServed)
                required = true;
            // Each piece makes its own offer and the last accepted one wins, so a counter of three
            // pieces enters the choice three times.
            for (int piece = 0; piece < n->value.Strength(); ++piece)
                if (choice.Offer())
                    chosen = n;
        }
        // Set after the member test, so a weapon does not count as following itself.
        if (type->crew >= 2 && HasLethalLoad(*type) && !type->HasFlag(WeaponType::OnVehicle))
            afterCrewServed = true;
    }
    if (!any)
        return false;
    if (!required || !chosen)
        return true;
    const WeaponType* type = WeaponOf(chosen->value);
    const int condition = chosen->value.Condition();
    // An abandoned piece keeps half its condition, or three quarters if it has only empty loads,
    // but no less than 25: from 80 it gets 40 or 60, from 40 it gets 25 or 30.
    const int left = std::max(25, type->HasOnlyEmptyLoads() ? condition * 3 / 4 : condition / 2);
    if (split)
        SplitOff(chosen, x, y, left);
    else
        chosen->value.SetStrength(chosen->value.Strength() - 1);
    taken = true;
    return true;
}

void Reduce::ApplyLosses(Node* crew, int x, int y, bool split)
{
    if (!crew || !Contains(x, y))
        return;
    // Every pass but the last takes a piece, so the pieces bound the passes.
    for (;;)
    {
        // Both numbers are worked out afresh in each pass, since the piece taken in the pass
        // before has changed the need.
        const int provided = CrewAvailable(crew->value);
        if (provided >= CarriedWeaponCrewNeed(crew))
            return;
        bool taken = false;
        if (!TakePiece(crew, x, y, split, WeaponClass::Personal, taken) &&
            !TakePiece(crew, x, y, split, WeaponClass::CrewServed, taken))
            return;
        // The more personal weapons are still carried, the likelier an empty-load piece goes too:
        // with 2 men provided and 1 such weapon the test is 3 * u < 1, one chance in three. This
        // extra piece does not keep the loop going; only taken does.
        if (RandomFraction() * (provided + 1) < CarriedPersonalWeapons(crew))
        {
            bool dropped = false;
            TakePiece(crew, x, y, split, WeaponClass::EmptyLoads, dropped);
        }
        // A crew that must keep what it has (nothing was required) keeps it.
        if (!taken)
            return;
    }
}

int Reduce::SplitOff(Node* weapon, int x, int y, int condition)
{
    if (!weapon || !weapon->value.GetItem() || !Contains(x, y) || weapon->value.Strength() <= 0)
        return 0;
    List<Counter>& stack = StackAt(x, y);
    Counter& w = weapon->value;
    UnitItem* item = w.GetItem();
    const WeaponType* type = WeaponOf(w);
    // A weapon that may not be divided goes as a whole: strength 3 moves 3 pieces and leaves 0,
    // where another weapon moves 1 and leaves 2. The emptied counter stays in the stack, so the
    // caller's handle remains valid.
    const int pieces = type && type->HasFlag(WeaponType::NeverDivided) ? w.Strength() : 1;
    w.SetStrength(w.Strength() - pieces);

    // From the top down to the weapon: an abandoned counter of its kind
    // before any carrier takes the pieces.
    Node* stop = weapon;
    // The search ends at the first counter able to carry the weapon, because a match beyond it
    // could be cargo. Pieces that merge take on the condition and load of the counter they join.
    for (Node* n = stack.First(); n && n != weapon; n = n->next)
    {
        const UnitItem* other = n->value.GetItem();
        if (other && CanCarry(*other, *item))
        {
            stop = n;
            break;
        }
        const bool sameKind = type ? WeaponOf(n->value) == type : other == item;
        // Never past the most a counter may hold: a file holds what it reads.
        if (sameKind && n->value.Strength() <= Counter::kMaxStrength - pieces)
        {
            n->value.SetStrength(n->value.Strength() + pieces);
            return pieces;
        }
    }
    Counter abandoned(item);
    abandoned.SetStrength(pieces);
    abandoned.SetSpent(w.Spent());
    abandoned.SetCondition(condition);
    abandoned.SetLoadIndex(w.LoadIndex());
    const int side = SideOfNationality(item->Nationality());
    if ((IsObstructingTerrain(x, y) || IsInOwnCave(item, x, y)) && (IsAIFog(side) || IsAIFog(OtherSide(side))))
        abandoned.SetStatus(Counter::Hidden);
    // Placed directly in front of the first possible carrier, the new counter has nobody above it
    // who could carry it, and so belongs to no one.
    Node* previous = Before(stack, stop);
    if (previous)
        stack.InsertAfter(previous, abandoned);
    else
        stack.Prepend(abandoned);
    return pieces;
}

// --- Landing ---------------------------------------------------------------------------

bool Reduce::ParachuteTestFails(const Node* vehicle, int x, int y)
{
    // High ground and the wet terrains below fail outright, before any random number is drawn.
    if (IsHighTerrain(x, y))
        return true;
    const int terrain = EffectiveTerrain(x, y, Ground());
    if (terrain == TerrainWater || terrain == TerrainMarsh || terrain == TerrainSwamp || terrain == TerrainShallow)
        return true;
    // The vehicle's own stacking value is taken out, leaving what the others occupy. With 6
    // occupied and a maximum of 12 the test is 6 > 12 * u, an even chance; with nothing else there
    // it cannot fail.
    return StackValue(x, y) - StackingValue(vehicle->value) >
           RandomFraction() * Parameter(Parameters::MaximumStacking);
}

void Reduce::LandAirborne(Selection& selected, int& menLost)
{
    menLost = 0;
    const int x = selected.Hex().x;
    const int y = selected.Hex().y;
    if (!Contains(x, y))
        return;
    // The selected gliders and parachute vehicles, in stack order, taken
    // before anything moves.
    std::vector<Node*> landing;
    for (Node* n : selected.Nodes(StackAt(x, y)))
    {
        const VehicleType* type = VehicleOf(n->value);
        if (type && (type->HasFlag(VehicleType::Glider) || type->HasFlag(VehicleType::Parachute)))
            landing.push_back(n);
    }
    List<Counter> wrecks;
    for (Node* node : landing)
    {
        Counter& vehicle = node->value;
        const int allowance = Allowance(vehicle);
        if (VehicleOf(vehicle)->HasFlag(VehicleType::Glider))
        {
            bool crash = ParachuteTestFails(node, x, y);
            // Unspent movement is the risk: with 4 of 10 spent the test is 6 > 10 * u, a 60
            // percent chance of a crash, while a glider that has spent everything passes. Later
            // tests draw only if the earlier ones passed.
            if (!crash)
                crash = allowance - vehicle.Spent() > RandomFraction() * allowance;
            if (!crash && HexsideMask(x, y, FeatureHedgeRow).Has(vehicle.Facing()))
                crash = RandomFraction() < 0.5;
            vehicle.SetSpent(allowance);
            // Done while the glider still stands in front of its cargo; after a crash there is no
            // carrier left to share from.
            ShareSpentWithCargo(node);
            if (crash)
            {
                m_impact = true;
                wrecks.Append(vehicle);
                const std::vector<Node*> cargo = CargoOf(node);
                DestroyCounter(x, y, node);
                for (Node* c : cargo)
                    ReduceCounter(c, x, y, false, menLost, wrecks);
                // The selection may hold nodes that are now gone. The loop is not disturbed, as it
                // runs over the handles gathered in landing.
                selected.Clear();
            }
        }
        else
        {
            vehicle.SetSpent(allowance);
            if (ParachuteTestFails(node, x, y))
            {
                for (Node* c : CargoOf(node))
                    ReduceCounter(c, x, y, false, menLost, wrecks);
                selected.Clear();
            }
            ShareSpentWithCargo(node);
        }
    }
    // Wrecks wait until the last landing is settled, so none is added to the stack while its load
    // is still being tested.
    PlaceWrecks(wrecks, x, y);
}
