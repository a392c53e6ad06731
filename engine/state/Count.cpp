/*
 * Works out figures about counters from their stacks: movement allowance, crew, load, stacking,
 * what is shown to a player, morale, distance to the enemy and the current load. The answers are
 * computed afresh on each call and rest on the order of the stack, since a weapon's crew is the
 * nearest unit counter before it. Stacking sums leave out carried counters, whose carrier stands
 * for them. Load has to run before the limits and allowances reflect a scenario's own parameter
 * file.
 */
#include "Count.h"

#include "CountStack.h"
#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <utility>

using namespace countstack;

Count::Count() = default;
Count::~Count() = default;
Count::Count(Count&&) noexcept = default;
Count& Count::operator=(Count&&) noexcept = default;

bool Count::Load()
{
    // The result is kept to the end: a good parameter file does not turn a failed load into a
    // success. Without a file name the present parameters stay in force.
    const bool result = Units::Load();
    const String& name = ParameterFileName();
    if (name.Length() == 0)
        return result;
    std::ifstream file;
    if (!OpenScenarioNamedFile("parameter", name, file))
        return false;
    // Read into a fresh block so that a failed read leaves the current one
    // and the program-wide capture factor as they were.
    const int captureFactor = ProgramCaptureFactor();
    Parameters fresh;
    std::string reason;
    if (!fresh.Read(file, &reason))
    {
        SetProgramCaptureFactor(captureFactor);
        // A reason already recorded is kept, so the first error is the one reported.
        if (ReadError().Length() == 0)
            SetReadError(std::string("parameter file \"") + name.c_str() + "\": " + reason + ", at or before line " +
                         std::to_string(OrderOfBattle::LineReached(file)));
        return false;
    }
    m_parameters = fresh;
    return result;
}

// --- Allowance, crew and carrying ---------------------------------------------

int Count::Allowance(const Counter& counter) const
{
    // A weapon's allowance depends on its type and current load alone; its condition and status
    // play no part.
    if (IsWeapon(counter))
    {
        const WeaponType* type = WeaponOf(counter);
        if (type && type->IsPlainSingleUse())
            return 1;
        const LoadType* load = CurrentLoad(counter);
        if (load && load->IsClearingOnly())
            return 1;
        return 3;
    }
    if (const VehicleType* type = VehicleOf(counter))
    {
        // Integer arithmetic: a vehicle at condition 50 keeps 75 per cent.
        const std::int64_t speed = type->speed;
        // Half the lost condition is taken off, rounded down: condition 75 loses 12 and keeps 88
        // per cent, so a speed of 10 gives 880 / 100 = 8.
        const std::int64_t share = 100 - (100 - static_cast<std::int64_t>(counter.Condition())) / 2;
        const std::int64_t allowance = speed * share / 100;
        return static_cast<int>(std::clamp<std::int64_t>(allowance, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    int allowance = Parameter(Parameters::InfantryAllowance);
    // Doubling comes before the halvings so that no odd point is lost: 5 becomes 10 and then 5
    // with a gas mask, where halving first would give 4. Gas mask and civilian both apply, 5 going
    // to 2 and then 1.
    if (counter.HasStatus(Counter::Charging))
        allowance *= 2;
    if (counter.HasStatus(Counter::GasMask))
        allowance /= 2;
    if (counter.HasStatus(Counter::Civilian))
        allowance /= 2;
    return allowance;
}

Count::Node* Count::CrewingUnit(const Node* node) const
{
    // The walk starts before the node, so a unit counter passed in gets the unit ahead of it,
    // never itself. Null when no unit stands before it.
    for (Node* n = Before(node); n; n = Before(n))
        if (IsUnitCounter(n->value))
            return n;
    return nullptr;
}

Direction Count::CrewingUnitSlot(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    return crew ? crew->value.Slot() : Direction(Direction::None);
}

Direction Count::OwnerFacing(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    return crew ? crew->value.Facing() : Direction(Direction::None);
}

int Count::CrewingUnitSide(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    // -1 means that no unit crews the node; callers must tell it apart from a real side.
    return crew ? SideOfNationality(NationalityOf(crew->value)) : -1;
}

bool Count::CrewingUnitIsHidden(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    return crew && crew->value.HasStatus(Counter::Hidden);
}

bool Count::CrewingUnitIsCharging(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    return crew && crew->value.HasStatus(Counter::Charging);
}

double Count::CrewConditionFactor(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    // Dividing by 100.0 keeps the fraction: condition 75 gives 0.75. Without a crew the neutral
    // 1.0 leaves a product unchanged.
    return crew ? crew->value.Condition() / 100.0 : 1.0;
}

double Count::CrewFireFactor(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    if (!crew)
        return 1.0;
    const Counter& c = crew->value;
    // The first matching state decides and the factors do not multiply: a crew both pinned and
    // demoralized gives 0.5.
    if (c.HasStatus(Counter::Disrupted) || c.HasStatus(Counter::Pinned))
        return 0.5;
    if (c.HasStatus(Counter::Demoralized))
        return 0.25;
    return 1.0;
}

double Count::CrewStateFactor(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    if (!crew)
        return 1.0;
    const Counter& c = crew->value;
    // Steeper than CrewFireFactor for the same states: pinned gives 0.25 here against 0.5 there,
    // demoralized 0.125 against 0.25. Disrupted is tested first and so hides the lower factors.
    if (c.HasStatus(Counter::Disrupted))
        return 0.5;
    if (c.HasStatus(Counter::Pinned))
        return 0.25;
    if (c.HasStatus(Counter::Demoralized))
        return 0.125;
    return 1.0;
}

int Count::CrewAvailable(const Counter& counter) const
{
    // A vehicle provides a fixed 10 whatever its condition; a team or leader provides its present
    // strength.
    if (IsVehicle(counter))
        return 10;
    if (IsTeamOrLeader(counter))
        return counter.Strength();
    return 0;
}

int Count::CrewingUnitCrewAvailable(const Node* node) const
{
    const Node* crew = CrewingUnit(node);
    return crew ? CrewAvailable(crew->value) : 0;
}

int Count::CarryingCapacity(const Counter& counter) const
{
    if (IsVehicle(counter))
    {
        const VehicleType* type = VehicleOf(counter);
        return type ? type->capacity : 0;
    }
    if (IsTeam(counter))
        return counter.Strength();
    if (IsLeader(counter))
        return 1;
    return 0;
}

int Count::CarriedLoad(const Node* node) const
{
    int load = 0;
    if (IsVehicle(node->value))
    {
        // In a vehicle only the strength of those aboard counts and weapons add nothing; on foot
        // the load is the crew that the carried weapons need. CarryingCapacity uses the same
        // measure in each case, which lets SpareCapacity subtract the two.
        ForVehicleCargo(node, [&](const Counter& c) {
            if (!IsWeapon(c))
                load += c.Strength();
        });
        return load;
    }
    return CarriedWeaponCrewNeed(node);
}

int Count::SpareCapacity(const Node* node) const
{
    // Goes negative for an overloaded carrier: a team of 4 with weapons needing 6 gives -2.
    return CarryingCapacity(node->value) - CarriedLoad(node);
}

int Count::CarriedWeaponCrewNeed(const Node* node) const
{
    // A crew value of the data files times pieces may pass int: summed wide,
    // the need is at most the largest int (more than any carrier provides).
    std::int64_t need = 0;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const WeaponType* type = WeaponOf(c);
        if (type && NeedsCrew(*type))
            need = std::min<std::int64_t>(need + static_cast<std::int64_t>(type->crew) * c.Strength(),
                                          std::numeric_limits<int>::max());
    });
    return static_cast<int>(need);
}

double Count::OverloadFactor(const Node* node) const
{
    if (IsVehicle(node->value))
        return 1.0;
    double need = 0.0;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const WeaponType* type = WeaponOf(c);
        if (!type || type->HasFlag(WeaponType::Skis))
            return;
        // A crew value of 0 counts as 1, so that such pieces still weigh something. Pieces that
        // need no crew weigh a third: six of them with crew 0 add 6 * 1 / 3 = 2.
        double term = static_cast<double>(c.Strength()) * (type->crew == 0 ? 1 : type->crew);
        if (!NeedsCrew(*type))
            term /= 3.0;
        need += term;
    });
    // A carrier of no capacity (a team whose men are all gone) carries its
    // weapons as if it had room for one.
    const double available = std::max(CarryingCapacity(node->value), 1);
    // The factor never drops below 1.0. A need of 6 on a team of 4 gives 1.5, and a need of 4 or
    // less gives 1.0.
    return need > available ? need / available : 1.0;
}

int Count::CarriedWeaponCount(const Node* node) const
{
    int count = 0;
    // Counts counters, not pieces: a counter of strength 3 adds 1 here but 3 in the two sums that
    // follow.
    ForCarriedWeapons(node, [&](const Counter&) { ++count; });
    return count;
}

int Count::CarriedPersonalWeapons(const Node* node) const
{
    int sum = 0;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const WeaponType* type = WeaponOf(c);
        if (type && !NeedsCrew(*type))
            sum += c.Strength();
    });
    return sum;
}

int Count::CarriedEquipmentCount(const Node* node) const
{
    int sum = 0;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const WeaponType* type = WeaponOf(c);
        // Skis are left out, as in OverloadFactor, even if their loads are all empty.
        if (type && !type->HasFlag(WeaponType::Skis) && type->HasOnlyEmptyLoads())
            sum += c.Strength();
    });
    return sum;
}

int Count::ClearingCapacity(const Node* node, bool ground) const
{
    const VehicleType* vehicle = IsVehicle(node->value) ? VehicleOf(node->value) : nullptr;
    // A vehicle multiplies each clearing piece by its own stacking value, so one piece on a
    // vehicle of stacking 6 clears 6; on foot a piece counts once.
    const int factor = vehicle ? vehicle->stacking : 1;
    int capacity = 0;
    ForCarriedWeapons(node, [&](const Counter& c) {
        const LoadType* load = CurrentLoad(c);
        // Only the currently selected load counts, and only at range 0. The ground flag must equal
        // the argument, so the two kinds of clearing are never added together.
        if (load && load->HasFlag(LoadType::Clearing) && load->effectiveRange == 0 &&
            load->HasFlag(LoadType::GroundTargetsOnly) == ground)
            capacity += c.Strength() * factor;
    });
    return capacity;
}

double Count::SkisFactor(const Node* node) const
{
    const int ground = Ground();
    // On other ground the skis are not even looked for, and the factor stays neutral.
    if (ground != GroundSnow && ground != GroundFrozen)
        return 1.0;
    return HasSkis(node) ? 0.33334 : 1.0;
}

// --- Stacking ----------------------------------------------------------------

int Count::StackingValue(const Counter& counter) const
{
    if (IsVehicle(counter))
    {
        const VehicleType* type = VehicleOf(counter);
        // An airborne vehicle takes up no room in the hex.
        if (!type || counter.IsAirborne())
            return 0;
        return type->stacking;
    }
    if (IsTeam(counter))
        return counter.Strength();
    if (IsLeader(counter))
        return 1;
    return 0;
}

int Count::StackValue(int x, int y) const
{
    int sum = 0;
    // Destroyed counters still take up room here; ActiveStackValue is the sum without them.
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (!IsCarried(x, y, n))
            sum += StackingValue(n->value);
    return sum;
}

int Count::ActiveStackValue(int x, int y) const
{
    int sum = 0;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (!IsCarried(x, y, n) && !n->value.HasStatus(Counter::Destroyed))
            sum += StackingValue(n->value);
    return sum;
}

int Count::PersonnelStackValue(int x, int y) const
{
    int sum = 0;
    for (const Node* n = StackAt(x, y).First(); n; n = n->next)
        if (IsTeamOrLeader(n->value) && !IsCarried(x, y, n))
            sum += StackingValue(n->value);
    return sum;
}

int Count::SelectedStackValue(int x, int y, const int* positions, int count) const
{
    int sum = 0;
    ForSelected(x, y, positions, count, [&](const Node* n) {
        // Being carried is judged by the hex, not by the selection: a selected rider adds nothing
        // even when its carrier is not selected.
        if (!IsCarried(x, y, n))
            sum += StackingValue(n->value);
    });
    return sum;
}

bool Count::ExceedsStackingLimit(int x, int y, int extra) const
{
    // Reaching the limit exactly is allowed: with a limit of 20, a stack of 15 takes 5 more but
    // not 6.
    return StackValue(x, y) + extra > Parameter(Parameters::MaximumStacking);
}

bool Count::IsWithinRoadStacking(int x, int y) const
{
    if (CurrentEffectiveTerrain(x, y) == TerrainWater)
        return true;
    const List<Counter>& stack = StackAt(x, y);
    // A lone counter passes whatever its size, so a vehicle bigger than the road limit is not
    // ruled out by itself.
    if (stack.First() && !stack.First()->next)
        return true;
    return StackValue(x, y) <= Parameter(Parameters::RoadStacking);
}

int Count::SelectedMineExposure(int x, int y, const int* positions, int count) const
{
    int sum = 0;
    ForSelected(x, y, positions, count, [&](const Node* n) {
        // A counter able to clear ground targets is not exposed, nor is a carried one, which
        // shares the fate of its carrier in this sum.
        if (IsCarried(x, y, n) || ClearingCapacity(n, true) > 0)
            return;
        int value = StackingValue(n->value);
        // Whole-number quarter: a vehicle of stacking 6 adds 1 and one of stacking 3 adds nothing.
        // Horse vehicles count in full, like men.
        if (IsVehicle(n->value) && !VehicleHas(n->value, VehicleType::Horse))
            value /= 4;
        sum += value;
    });
    return sum;
}

int Count::SelectedVehicleMineExposure(int x, int y, const int* positions, int count) const
{
    int sum = 0;
    ForSelected(x, y, positions, count, [&](const Node* n) {
        // Unlike SelectedMineExposure this adds the full stacking value, not a quarter. Carried
        // counters need no test of their own, as only vehicles are added.
        if (IsVehicle(n->value) && !VehicleHas(n->value, VehicleType::Horse) && ClearingCapacity(n, true) == 0)
            sum += StackingValue(n->value);
    });
    return sum;
}

// --- Seeing and showing --------------------------------------------------------

bool Count::IsCounterVisible(const Node* node, int x, int y) const
{
    const Counter& c = node->value;
    const int side = EffectiveSide(c.GetItem(), x, y);
    // True when the counter's own effective side plays automatically under fog; the viewer is then
    // its opponent, and the stricter tests below apply.
    const bool fog = IsAIFog(side);
    if (fog && IsUnattendedCharge(node))
        return false;
    if (fog)
    {
        if (c.HasStatus(Counter::Hidden))
            return false;
        // A counter riding in a vehicle gives itself away only when the carrier has riders or the
        // weapon is of the kind mounted on it.
        if (IsVehicleBorne(node) && !CarrierHasRiders(node) && !WeaponHas(c, WeaponType::OnVehicle))
            return false;
        return true;
    }
    // Under the other side's fog, only an intact counter in a hex without an active unit has to be
    // spotted; the rest are shown at once.
    if (!IsAIFog(OtherSide(side)) || HexHasActiveUnit(x, y) || c.HasStatus(Counter::Destroyed))
        return true;
    return Spotted(side, x, y) != 0;
}

namespace
{

// Hidden while the side of the hex plays automatically under fog of war.
struct Concealment
{
    bool fog;
    bool operator()(const Counter& c) const { return fog && c.HasStatus(Counter::Hidden); }
};

}  // namespace

int Count::ShownUnitCount(int x, int y) const
{
    if (IsAirborneHex(x, y))
        return 1;
    const Concealment concealed{IsAIFog(SideOfNationality(HexNationality(x, y)))};
    const Node* n = StackAt(x, y).First();
    bool standalone = false;
    // Weapons ahead of the first unit have no crew before them. An intact gun among them stands
    // for the whole hex, while others count only if nothing else is shown.
    for (; n && IsWeapon(n->value); n = n->next)
    {
        if (concealed(n->value))
            continue;
        if (!n->value.HasStatus(Counter::Destroyed) && IsGun(n))
            return 1;
        standalone = true;
    }
    int count = 0;
    for (; n; n = n->next)
    {
        const Counter& c = n->value;
        // All vehicles together are one shown unit, so the count ends at the first: two teams and
        // then three vehicles give 3.
        if (IsVehicle(c))
            return count + 1;
        if (IsTeamOrLeader(c))
        {
            // The crew of a gun is not counted, since the gun is shown in its place.
            if (!concealed(c) && !CrewsGun(n))
                ++count;
        }
        else if (IsWeapon(c) && !concealed(c) && !c.HasStatus(Counter::Destroyed) && IsGun(n))
        {
            return count + 1;
        }
    }
    if (count != 0)
        return count;
    return standalone ? 1 : 0;
}

// Must follow the same walk as ShownUnitCount, so that n from 1 to that count finds each shown
// unit. A change to one of the two has to be made in the other.
Count::Node* Count::ShownUnitAt(int x, int y, int n) const
{
    const Concealment concealed{IsAIFog(SideOfNationality(HexNationality(x, y)))};
    Node* node = StackAt(x, y).First();
    Node* fallback = nullptr;
    for (; node && IsWeapon(node->value); node = node->next)
    {
        if (concealed(node->value))
            continue;
        if (!node->value.HasStatus(Counter::Destroyed) && IsGun(node))
            return node;
        if (!fallback)
            fallback = node;
    }
    const bool airborne = IsAirborneHex(x, y);
    int count = 0;
    for (; node; node = node->next)
    {
        const Counter& c = node->value;
        if (IsVehicle(c))
        {
            // Every vehicle of the hex is drawn as one unit: an airborne one
            // stands for them, else the first.
            for (Node* v = node; v; v = v->next)
                if (IsVehicle(v->value) && v->value.IsAirborne())
                    return v;
            if (count + 1 == n)
                return node;
            break;
        }
        if (airborne)
            continue;
        if (IsTeamOrLeader(c))
        {
            if (!concealed(c) && !CrewsGun(node) && ++count == n)
                return node;
        }
        else if (IsWeapon(c) && !concealed(c) && !c.HasStatus(Counter::Destroyed) && IsGun(node))
        {
            // Reached only when n matched none of the units counted before, so the gun ends the
            // search without comparing n.
            return node;
        }
    }
    // The first loose weapon not concealed, or null when there is none; an n beyond the shown
    // units also ends here.
    return fallback;
}

int Count::EffectiveSide(const UnitItem* item, int x, int y) const
{
    // With an active unit present the hex decides the side, so an item lying there counts for the
    // holder, whatever its own nationality.
    if (HexHasActiveUnit(x, y))
        return SideOfNationality(HexNationality(x, y));
    return SideOfNationality(item ? item->Nationality() : -1);
}

int Count::EffectiveMorale(const Counter& counter) const
{
    if (counter.HasStatus(Counter::Destroyed) || !counter.GetItem())
        return 0;
    // Condition and state both lower the quality: quality 5 at condition 50 and pinned gives 5 - 2
    // - 2 = 1, and quality 3 would be raised from -1 to 0 at the end.
    int morale = counter.GetItem()->Quality();
    if (counter.Condition() <= 50)
        morale -= 2;
    else if (counter.Condition() <= 75)
        morale -= 1;
    // Only the first of these states counts.
    if (counter.HasStatus(Counter::Disrupted))
        morale -= 1;
    else if (counter.HasStatus(Counter::Pinned))
        morale -= 2;
    else if (counter.HasStatus(Counter::Demoralized))
        morale = 0;
    return std::max(morale, 0);
}

int Count::DistanceToEnemy(int x, int y, int side) const
{
    if (side < 0)
        side = Side();
    const int enemy = OtherSide(side);
    const int radius = std::min(Visibility(), 20);
    // One more than the radius means that no enemy was found: a visibility of 8 gives 9, and the
    // largest answer is 21.
    int best = radius + 1;
    int x0, x1, y0, y1;
    ClampSquare(x, y, radius, x0, x1, y0, y1);
    // Columns nearest first: a hex k columns away is at least k hexes away,
    // so the scan stops once k reaches the best distance found.
    const auto column = [&](int hx) {
        for (int hy = y0; hy <= y1; ++hy)
        {
            if (SideOfNationality(HexNationality(hx, hy)) != enemy)
                continue;
            // An active enemy stack of which nothing is shown is passed over, so the distance does
            // not give it away.
            if (!HexHasActiveUnit(hx, hy) || ShownUnitCount(hx, hy) <= 0)
                continue;
            best = std::min(best, HexDistance(x, y, hx, hy));
        }
    };
    // The bound is read anew each round: once a distance of 3 is found, column 2 is still scanned
    // and column 3 is not. The second condition ends the scan when both sides have left the
    // clamped square.
    for (int k = 0; k < best && (x - k >= x0 || x + k <= x1); ++k)
    {
        if (x - k >= x0)
            column(x - k);
        // At k = 0 both sides are the same column, which needs one scan only.
        if (k > 0 && x + k <= x1)
            column(x + k);
    }
    return best;
}

// --- Loads ----------------------------------------------------------------------

const WeaponType* Count::WeaponTypeOf(const UnitItem* item, int n) const
{
    if (!item)
        return nullptr;
    if (const VehicleType* vehicle = item->GetVehicleType())
    {
        if (n < 0)
            return nullptr;
        // n counts from 0 and FindNth from 1. For an item that is not a vehicle n is ignored, even
        // when negative.
        const ListNode<WeaponType>* weapon = vehicle->weapons.FindNth(n + 1);
        return weapon ? &weapon->value : nullptr;
    }
    return item->GetWeaponType();
}

const LoadType* Count::CurrentLoad(const Counter& counter) const
{
    const WeaponType* type = WeaponOf(counter);
    if (!type || type->loads.IsEmpty())
        return nullptr;
    // An index past the end falls back to the first load, so a type with loads always yields one.
    // LoadOf returns null in that case instead.
    const ListNode<LoadType>* load = type->loads.FindNth(counter.LoadIndex() + 1);
    if (!load)
        load = type->loads.First();
    return &load->value;
}

const LoadType* Count::LoadOf(const UnitItem* item, int n, int m) const
{
    const WeaponType* type = WeaponTypeOf(item, n);
    if (!type || m < 0)
        return nullptr;
    const ListNode<LoadType>* load = type->loads.FindNth(m + 1);
    return load ? &load->value : nullptr;
}

int Count::CurrentEffectiveTerrain(int x, int y) const
{
    return EffectiveTerrain(x, y, Ground());
}
