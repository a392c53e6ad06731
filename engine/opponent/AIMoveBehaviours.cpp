// The behaviours of the opponent's movement: what each kind of counter does
// when its turn in a pass comes.

#include "AIMove.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "Objective.h"
#include "Parameters.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "Waypoint.h"

#include <array>
#include <vector>

namespace
{

// The order matters where a loop keeps the first or the strictly better side: StepsOntoObjective
// takes the first suitable side, and ObservationHex keeps the earlier of two equally near
// candidates. Elsewhere the sides feed a random choice.
constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

// The facings a boat tries for land, relative to its own, in this order.
constexpr std::array<int, 6> kLandOffsets = {0, -1, +1, -2, +2, +3};

// Hex flags of fortified ground: improved positions, trenches, bunkers,
// pillboxes and caves.
constexpr std::uint32_t kFortificationFlags = 0x11E0;

} // namespace

// --- Exits and withdrawal ----------------------------------------------------------------

bool AIMove::ExitMap(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    // The flags ask for leaders only, moved or not, and for captives. A counter that exits
    // therefore takes along the leaders under its parent formation and the prisoners in the hex,
    // even those that already carry the moved mark.
    Selection leaving = Followers(hex, position, node->value.GetItem()->Parent(), true, false, true);
    // A counter that may not leave (fixed, immobile) makes no move.
    if (!RemoveUnits(leaving))
        return false;
    result.path.Clear();
    result.path.Append(hex);
    // The selection stays empty on purpose: the counters are off the map, so no position in the
    // hex can name them any more.
    result.counters = Selection(hex);
    return true;
}

// Three attempts in order: leave the map from this hex, take off if on the ground, then step away
// from the enemy until something stops the walk. Taking off and walking may happen in one call;
// either alone is enough for the call to count as a move.
bool AIMove::TransportWithdraws(HexPos hex, int position, AIMoveResult& result)
{
    Selection transport(hex, {position});
    // Wherever it may leave the map, it leaves.
    Selection leaving = transport;
    // The removal works on a copy, so transport still names the vehicle for the take-off and the
    // walk when leaving is refused.
    if (RemoveUnits(leaving))
    {
        result.path.Clear();
        result.path.Append(hex);
        result.counters = Selection(hex);
        return true;
    }

    result.path.Clear();
    result.path.Append(hex);
    bool tookOff = false;
    const Node* node = NodeAt(hex, position);
    if (node && node->value.HasStatus(Counter::OnGround))
    {
        Selection up = transport;
        bool redraw = false;
        if (ToggleOnGround(up, redraw))
        {
            tookOff = true;
            // From here on the selection as the toggle left it is used, since counters are known
            // only by their position in the stack.
            transport = up;
            result.counters = transport;
            // Fire drawn by the take-off ends the move before any step. The hex becomes the resume
            // point and the transport is not marked moved, so the scan can come back to it.
            if (FindTripFire(hex))
            {
                ResumeAt(hex);
                return true;
            }
        }
    }

    HexPos current = hex;
    bool moved = false;
    // The guard bounds the walk by the number of hexes on the map, for example 600 steps on a map
    // of 20 by 30. Normally the walk ends earlier, when no step away exists, a step is refused, or
    // mines or fire are triggered.
    for (int guard = Width() * Height(); guard > 0; --guard)
    {
        const HexPos next = StepAwayFromEnemy(current);
        if (!next.IsSet())
            break;
        bool stop = false;
        if (!StepTo(next, transport, stop))
            break;
        moved = true;
        current = next;
        result.path.Append(next);
        if (stop)
            break;
    }
    // A take-off without a step is still a move, with a path of one hex. If neither happened, the
    // path is emptied so that a behaviour tried afterwards does not inherit it.
    if (!moved && !tookOff)
    {
        result.path.Clear();
        return false;
    }
    result.counters = transport;
    SpotHex(current.x, current.y, -1);
    // Opportunity fire, or an edge it may leave by at its next turn.
    if (IsPending() || (moved && HasBlockedNeighbour(current.x, current.y)))
        ResumeAt(current);
    else
        MarkMoved(transport);
    return true;
}

// --- Charging ----------------------------------------------------------------------------------

bool AIMove::ChargesForward(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    // The target is found by walking downhill on the enemy distance, not by picking an enemy. With
    // neighbours one lower each time, a start at distance 4 goes through 3 and 2 and stops at 1,
    // because the loop needs at least 2 to go on.
    HexPos destination = hex;
    // The distance falls at every step, so the descent ends.
    while (DistanceAt(destination.x, destination.y) >= 2)
    {
        const int here = DistanceAt(destination.x, destination.y);
        // Each step gets its own chooser, so the draw is only among the nearer neighbours of the
        // present hex. A later accepted offer overwrites next, and the last one accepted stands.
        RandomChoice chooser(&ProgramRandom());
        HexPos next;
        for (Direction d : kSides)
        {
            int nx = -1, ny = -1;
            if (Neighbour(d, destination.x, destination.y, nx, ny) && DistanceAt(nx, ny) < here && chooser.Offer())
                next = HexPos(nx, ny);
        }
        if (!next.IsSet())
            break;
        destination = next;
    }
    // Nothing to do when the group is already at distance 1 or less, or when no neighbour is
    // nearer to the enemy.
    if (destination == hex)
        return false;
    // Teams and leaders under the same parent formation charge together. Those marked moved are
    // left out, so a group that was split earlier in the phase does not move twice, and captives
    // stay behind.
    Selection movers = Followers(hex, position, node->value.GetItem()->Parent(), false, true, false);
    if (!MoveAlongPath(hex, destination, movers, result))
        return false;
    FinishMove(result);
    return true;
}

// --- Unloading --------------------------------------------------------------------------------

bool AIMove::IsUnloadDue(HexPos hex, const Node* vehicle) const
{
    // The order of the tests decides. An immobile vehicle can bring its cargo no farther and
    // unloads at once, then the waypoint is looked at, and only then the distance to the enemy.
    const Counter& c = vehicle->value;
    if (c.HasStatus(Counter::Immobile))
        return true;
    const UnitItem* item = c.GetItem();
    const Waypoint* waypoint = item ? FirstWaypointOfFormation(item) : nullptr;
    if (waypoint && Contains(waypoint->hex.x, waypoint->hex.y))
    {
        const Objective& objective = ObjectiveAt(waypoint->hex.x, waypoint->hex.y);
        // A vehicle bound for an exit of its own side keeps its cargo aboard. This returns before
        // the enemy distance is tested, so even a near enemy does not make it unload.
        if (objective.type == Objective::Exit &&
            SideOfNationality(objective.owner) == SideOfNationality(item->Nationality()))
            return false;
        // Only the last waypoint counts as the place to unload, and within 4 hexes is close
        // enough. At distance 5, or with another waypoint to follow, the enemy distance below
        // decides.
        if (!NextWaypoint(waypoint) && HexDistance(hex.x, hex.y, waypoint->hex.x, waypoint->hex.y) <= 4)
            return true;
    }
    if (DistanceAt(hex.x, hex.y) > 4)
        return false;
    // Near the enemy, an amphibious vehicle still in water or shallows holds its cargo until it is
    // ashore. Other vessels are due there, and UnloadIfDue then looks for land they can face.
    const int terrain = EffectiveTerrain(hex.x, hex.y);
    return !(VehicleHas(c, VehicleType::Amphibious) && (terrain == TerrainWater || terrain == TerrainShallow));
}

bool AIMove::UnloadIfDue(HexPos hex, int position, AIMoveResult& result, bool mayTurn)
{
    Node* vehicle = NodeAt(hex, position);
    if (!vehicle || !vehicle->value.IsVehicle() || !VehicleHasCargo(vehicle) || !IsUnloadDue(hex, vehicle))
        return false;
    // The positions of vehicle and cargo are gathered before anything turns or unloads; both the
    // turn and the unloading work on copies of this selection.
    Selection movers = VehicleWithCargo(hex, position);

    if (EffectiveTerrain(hex.x, hex.y) == TerrainWater)
    {
        // A boat unloads only facing land that leads its cargo on.
        const UnitItem* cargo = nullptr;
        const Waypoint* cargoWaypoint = nullptr;
        // Cargo lies directly behind its vehicle in the stack, so the search ends at the first
        // node that is not carried. The first passenger with a waypoint speaks for the whole load.
        for (const Node* n = vehicle->next; n && !cargoWaypoint; n = n->next)
        {
            if (!n->value.GetItem() || !IsVehicleBorne(n))
                break;
            if (const Waypoint* w = FirstWaypointOfFormation(n->value.GetItem()))
            {
                cargo = n->value.GetItem();
                cargoWaypoint = w;
            }
        }
        const Direction facing = vehicle->value.Facing();
        Direction land;
        // The side ahead is tried first, then one step to either side, then two, then astern, so
        // the boat settles for the land that needs the least turning.
        for (int offset : kLandOffsets)
        {
            const Direction d = facing.Rotate(offset);
            int nx = -1, ny = -1;
            // Only TerrainWater is ruled out, so a shallow hex also counts as land to unload on.
            if (!d.IsSide() || !Neighbour(d, hex.x, hex.y, nx, ny) || EffectiveTerrain(nx, ny) == TerrainWater)
                continue;
            if (cargoWaypoint)
            {
                List<HexPos> path;
                // The landing side must offer a route for the cargo's own kind to its waypoint; a
                // result of 0 means a path was found. Without a waypoint among the cargo, the
                // first side that is not water will do.
                if (!Contains(cargoWaypoint->hex.x, cargoWaypoint->hex.y) ||
                    FindPathForKind(HexPos(nx, ny), cargoWaypoint->hex, cargo, path) != 0)
                    continue;
            }
            land = d;
            break;
        }
        if (!land.IsSide())
            return false;
        if (!(land == facing))
        {
            // After a walk the boat may not also turn, because the walk was already the move. It
            // gives up here and can turn at a later call.
            if (!mayTurn)
                return false;
            Selection turning = movers;
            // One call turns one step only. Land two sides away takes two calls, and each call
            // searches again from the new facing, so the land ahead is then preferred.
            if (!TurnTowards(turning, facing, land))
                return false;
            result.path.Clear();
            result.path.Append(hex);
            result.counters = turning;
            return true;
        }
    }

    const bool naval = VehicleHas(vehicle->value, VehicleType::Naval) &&
                       !VehicleHas(vehicle->value, VehicleType::Glider | VehicleType::Amphibious);
    Selection unloading = movers;
    HexPos destination;
    if (!UnloadUnits(unloading, destination))
        return false;
    // After a walk the path already holds the hexes passed, and the unloading extends it. The hex
    // is added only when the unloading is the whole move, and the destination only when it differs
    // from the last hex.
    if (result.path.IsEmpty())
        result.path.Append(hex);
    if (!(destination == result.LastHex()))
        result.path.Append(destination);
    SpotHex(destination.x, destination.y, -1);
    result.counters = unloading;
    // The vehicle stays where it was: its node is unchanged by the unloading.
    if (naval)
        vehicle->value.SetStatus(TransportDoneMark);
    FindTripFire(destination);
    return true;
}

// --- Air transport ---------------------------------------------------------------------------

bool AIMove::AirTransportMove(HexPos hex, int position, AIMoveResult& result)
{
    Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    // This is a copy, so the tests below go by the status the transport had on entry. Changes to
    // the counter itself have to go through node.
    const Counter c = node->value;
    const Waypoint* waypoint = FirstWaypointOfFormation(c.GetItem());
    // A waypoint is due from its step onward, so one with step 3 is ignored on turn 2 and used on
    // turn 3 and later. The lowest flag bit must be clear and the hex must lie on the map, as it
    // is used as a destination.
    const bool due = waypoint && waypoint->step <= TurnNumber() && (waypoint->flags & 1u) == 0 &&
                     Contains(waypoint->hex.x, waypoint->hex.y);
    const bool cargo = VehicleHasCargo(node);
    const bool last = due && !NextWaypoint(waypoint);

    // Fly on to the waypoint (a loaded transport only to one before its last).
    if (due && !c.HasStatus(Counter::OnGround) && (!cargo || !last) &&
        (IsScanAtOrBefore(waypoint->hex.x, waypoint->hex.y, hex.x, hex.y, ScanOrder()) || m_resume.IsSet()))
    {
        const HexPos destination = AdjustDestination(c, hex, waypoint->hex, DestinationTest::Landing);
        Selection movers = VehicleWithCargo(hex, position);
        List<HexPos> path;
        if (!(destination == hex) && SeekPath(hex, destination, movers, path))
        {
            // Never through a hex where another flyer is.
            List<HexPos> clear;
            // The path is cut before the first hex that holds another flyer. The start is exempt,
            // since the transport itself is a flyer there and would otherwise block its own path.
            for (const ListNode<HexPos>* p = path.First(); p; p = p->next)
            {
                if (p != path.First() && HexHasIntactFlyer(p->value.x, p->value.y))
                    break;
                clear.Append(p->value);
            }
            // A path cut down to the start hex alone is no move. The code then falls through to
            // the landing and unloading branches with an empty path.
            if (clear.Count() >= 2 && FollowPath(clear, movers, result))
            {
                SpotHex(result.LastHex().x, result.LastHex().y, -1);
                FinishMove(result);
                return true;
            }
        }
        result.path.Clear();
    }

    // Land at the drop zone of the last waypoint.
    if (due && cargo && last && !c.HasStatus(Counter::OnGround))
    {
        const HexPos zone = AdjustDestination(c, hex, waypoint->hex, DestinationTest::DropZone);
        Selection movers = VehicleWithCargo(hex, position);
        bool flew = false;
        if (!(zone == hex))
        {
            List<HexPos> path;
            if (!SeekPath(hex, zone, movers, path) || !FollowPath(path, movers, result))
            {
                result.path.Clear();
                return false;
            }
            flew = true;
            SpotHex(result.LastHex().x, result.LastHex().y, -1);
        }
        // The landing is judged at the hex actually reached, which can lie short of the zone if a
        // step was refused or fire was triggered.
        const HexPos at = flew ? result.LastHex() : hex;
        if (at == zone && !IsPending() && !IsMinePending())
        {
            // The transport lands; its node is the first mover that is a flyer.
            Selection landing(at);
            // The walk has updated movers to the positions in the hex reached. Only the flying
            // vehicle goes into the landing selection; its passengers are in movers too and must
            // not be toggled with it.
            for (int p : movers)
            {
                const Node* n = NodeAt(at, p);
                if (n && n->value.IsVehicle() && n->value.IsAirborne())
                {
                    landing.Add(p);
                    break;
                }
            }
            bool redraw = false;
            if (!landing.IsEmpty() && ToggleOnGround(landing, redraw))
            {
                if (result.path.IsEmpty())
                    result.path.Append(at);
                result.counters = landing;
                // The selection is tested again because the landing call may have changed it, and
                // mines are checked only for a counter that is still listed.
                if (!landing.IsEmpty())
                    CheckMineAttack(landing);
                FindTripFire(at);
                // FinishMove is not called after a landing, so the transport gets no moved mark
                // here. That leaves it free to reach the unloading branch below at a later call.
                if (IsPending())
                    ResumeAt(at);
                return true;
            }
        }
        if (!flew)
            return false;
        FinishMove(result);
        return true;
    }

    // Drop the cargo once landed.
    if (cargo && c.HasStatus(Counter::OnGround))
    {
        Selection unloading = VehicleWithCargo(hex, position);
        HexPos destination;
        if (!UnloadUnits(unloading, destination))
            return false;
        result.path.Clear();
        result.path.Append(hex);
        if (!(destination == hex))
            result.path.Append(destination);
        SpotHex(destination.x, destination.y, -1);
        result.counters = unloading;
        // Gliders are left without the done mark; other transports get it and from then on only
        // withdraw. The moved mark below goes on the transport alone, not on the troops it
        // dropped.
        if (!VehicleHas(c, VehicleType::Glider))
            node->value.SetStatus(TransportDoneMark);
        node->value.SetStatus(MovedMark);
        FindTripFire(destination);
        return true;
    }
    return false;
}

// --- Helicopters ------------------------------------------------------------------------------

bool AIMove::SpottedEnemyInFacingLine(HexPos hex, Direction facing, int reach) const
{
    // The line starts at the neighbour, so the hex itself is not tested, and it ends at the map
    // edge. It asks only whether this side has spotted the enemy there, not whether the view along
    // the line is open.
    if (!facing.IsSide())
        return false;
    const int enemy = OtherSide(Side());
    HexPos at = hex;
    for (int step = 0; step < reach; ++step)
    {
        int nx = -1, ny = -1;
        if (!Neighbour(facing, at.x, at.y, nx, ny))
            return false;
        at = HexPos(nx, ny);
        if (HexSide(nx, ny) == enemy && HexHasActiveUnit(nx, ny) && SpottedValue(Side(), nx, ny) != 0)
            return true;
    }
    return false;
}

// Works backwards from the enemy: it takes the nearest spotted enemy hex, follows the six
// directions outward while that hex can see a flyer, and keeps the end point nearest to the
// helicopter. On false the two output arguments are left untouched.
bool AIMove::ObservationHex(HexPos hex, HexPos& destination, Direction& facing)
{
    const int enemy = OtherSide(Side());
    if (!IsSide(enemy))
        return false;
    // The nearest spotted enemy.
    RandomChoice ties(&ProgramRandom());
    bool found = false;
    HexPos target;
    int nearest = 0;
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (HexSide(x, y) != enemy || !HexHasActiveUnit(x, y) || SpottedValue(Side(), x, y) == 0)
                continue;
            const int d = HexDistance(hex.x, hex.y, x, y);
            if (!found || d < nearest)
            {
                found = true;
                target = HexPos(x, y);
                nearest = d;
                // A nearer enemy makes the earlier ties worthless, so the tie draw starts over
                // with it.
                ties.Reset(2);
            }
            else if (d == nearest && ties.Offer())
                target = HexPos(x, y);
        }
    if (!found)
        return false;

    // Along each direction from it, as far as it sees a flyer.
    const bool standingOnly = (RuleFlags() & RuleVehicleFireOver) != 0;
    bool candidate = false;
    int best = 0;
    for (Direction d : kSides)
    {
        // Each line stops at the first hex out of sight, so its end is the farthest hex with
        // unbroken view. A visible hex beyond a gap is not considered.
        HexPos at = target;
        bool stepped = false;
        for (int step = 0; step < HelicopterSightLine; ++step)
        {
            int nx = -1, ny = -1;
            if (!Neighbour(d, at.x, at.y, nx, ny) ||
                HexDistance(target.x, target.y, nx, ny) > HelicopterSightLine ||
                !CanSeeFromSide(target.x, target.y, nx, ny, Sight::TargetAirborne, standingOnly))
                break;
            at = HexPos(nx, ny);
            stepped = true;
        }
        if (!stepped)
            continue;
        const int distance = HexDistance(hex.x, hex.y, at.x, at.y);
        if (!candidate || distance < best)
        {
            candidate = true;
            best = distance;
            destination = at;
            // The helicopter must look back along the line it was found on. A hex reached by going
            // Up from the enemy is therefore faced Dn.
            facing = d.Opposite();
        }
    }
    return candidate;
}

// Does nothing when a spotted enemy is already in the facing line; that case is left to Approach
// and KeepDistance. The helicopter must be the first entry of movers, as it is looked up by At(0).
bool AIMove::Scout(HexPos hex, Selection& movers, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, movers.At(0));
    if (!node || node->value.HasStatus(Counter::OnGround) || node->value.HasStatus(MovedMark))
        return false;
    if (SpottedEnemyInFacingLine(hex, node->value.Facing(), HelicopterSightLine))
        return false;
    HexPos destination;
    Direction facing;
    if (!ObservationHex(hex, destination, facing))
        return false;

    result.path.Clear();
    result.path.Append(hex);
    bool moved = false;
    if (!(destination == hex))
    {
        List<HexPos> path;
        // A missing path does not end the scouting, because turning on the spot towards the wanted
        // facing can still be the move.
        if (FindPath(hex, destination, movers, path) == 0 && path.Count() >= 2)
            moved = FollowPath(path, movers, result);
    }
    const HexPos at = result.LastHex();
    bool turned = false;
    if (!IsPending() && !IsMinePending())
    {
        // The node is looked up again at the hex reached, since the walk changes the position held
        // in movers. The turn is one step, so a large change of facing takes several moves.
        const Node* heli = NodeAt(at, movers.At(0));
        Selection turning = movers;
        if (heli && TurnTowards(turning, heli->value.Facing(), facing))
        {
            turned = true;
            movers = turning;
            FindTripFire(at);
        }
    }
    if (!moved && !turned)
    {
        result.path.Clear();
        return false;
    }
    result.counters = movers;
    SpotHex(at.x, at.y, -1);
    FinishMove(result);
    return true;
}

bool AIMove::Approach(HexPos hex, Selection& movers, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, movers.At(0));
    if (!node)
        return false;
    const Direction facing = node->value.Facing();
    // Closing in needs a spotted enemy straight ahead and more than 12 hexes to the nearest one.
    // At 12 or less, KeepDistance takes over.
    if (!SpottedEnemyInFacingLine(hex, facing, HelicopterSightLine) || !(EnemyDistance(hex) > HelicopterStandOff))
        return false;
    result.path.Clear();
    result.path.Append(hex);
    HexPos current = hex;
    bool moved = false;
    // The helicopter flies straight along its facing and measures the distance again before each
    // step. From 15, gaining one hex per step, it makes three steps and stops at 12.
    for (int guard = Width() * Height(); guard > 0 && EnemyDistance(current) > HelicopterStandOff; --guard)
    {
        int nx = -1, ny = -1;
        if (!Neighbour(facing, current.x, current.y, nx, ny))
            break;
        bool stop = false;
        if (!StepTo(HexPos(nx, ny), movers, stop))
            break;
        moved = true;
        current = HexPos(nx, ny);
        result.path.Append(current);
        if (stop)
            break;
    }
    if (!moved)
    {
        result.path.Clear();
        return false;
    }
    result.counters = movers;
    SpotHex(current.x, current.y, -1);
    FinishMove(result);
    return true;
}

bool AIMove::KeepDistance(HexPos hex, Selection& movers, AIMoveResult& result)
{
    const int distance = EnemyDistance(hex);
    // The retreat starts at 12 hexes or less but runs until 24 are reached. The gap between the
    // two limits keeps a helicopter at 13 to 23 hexes from being driven back again.
    if (!(distance <= HelicopterStandOff && distance < HelicopterSightLine))
        return false;
    result.path.Clear();
    result.path.Append(hex);
    HexPos current = hex;
    bool moved = false;
    for (int guard = Width() * Height(); guard > 0 && EnemyDistance(current) <= HelicopterSightLine - 1; --guard)
    {
        const HexPos next = StepAwayFromEnemy(current);
        if (!next.IsSet())
            break;
        bool stop = false;
        if (!StepTo(next, movers, stop))
            break;
        moved = true;
        current = next;
        result.path.Append(current);
        if (stop)
            break;
    }
    if (!moved)
    {
        result.path.Clear();
        return false;
    }
    result.counters = movers;
    SpotHex(current.x, current.y, -1);
    FinishMove(result);
    return true;
}

bool AIMove::HelicopterMove(HexPos hex, int position, AIMoveResult& result)
{
    Selection heli(hex, {position});
    const Node* node = NodeAt(hex, position);
    if (!node)
        return false;
    // Each part is a move of its own: taking off, scouting, closing in or
    // keeping away; the helicopter is then done for the phase.
    if (node->value.HasStatus(Counter::OnGround))
    {
        Selection up = heli;
        bool redraw = false;
        if (!ToggleOnGround(up, redraw))
            return false;
        result.path.Clear();
        result.path.Append(hex);
        result.counters = up;
        FindTripFire(hex);
        FinishMove(result);
        return true;
    }
    // The first part that makes a move ends the chain, so a call yields one of them at most. A
    // part that fails empties any path it began, which lets the next one start afresh.
    return Scout(hex, heli, result) || Approach(hex, heli, result) || KeepDistance(hex, heli, result);
}

// --- Broken units -------------------------------------------------------------------------------

bool AIMove::CrawlsToCover(HexPos hex, int position, AIMoveResult& result)
{
    // Crawling is for a unit on unprotected ground right beside the enemy. One already in cover,
    // or in its own cave, stays.
    if (IsOwnFortification(hex) || TerrainProtection(hex.x, hex.y) != 0 || EnemyDistance(hex) != 1)
        return false;
    Selection movers(hex, {position});
    RandomChoice chooser(&ProgramRandom());
    HexPos chosen;
    for (Direction d : kSides)
    {
        int nx = -1, ny = -1;
        // The cover must also lie more than one hex from the enemy, otherwise the unit would only
        // swap one adjacent position for another.
        if (!Neighbour(d, hex.x, hex.y, nx, ny) || TerrainProtection(nx, ny) == 0 || !(DistanceAt(nx, ny) > 1))
            continue;
        // The movement test comes before the offer, so a hex the unit cannot enter never takes
        // part in the draw.
        if (CanMoveUnits(HexPos(nx, ny), movers) && chooser.Offer())
            chosen = HexPos(nx, ny);
    }
    if (!chosen.IsSet())
        return false;
    return StepOnce(hex, chosen, movers, result);
}

bool AIMove::Flees(HexPos hex, int position, AIMoveResult& result)
{
    // A unit that no enemy bears on, by EnemyValueAt, has no cause to flee, and one in its own
    // cave holds out there.
    if (IsOwnFortification(hex) || EnemyValueAt(hex.x, hex.y) == 0)
        return false;
    const int enemy = OtherSide(Side());
    Selection movers(hex, {position});
    const int here = DistanceAt(hex.x, hex.y);
    HexPos chosen;
    // A hex the enemy does not see; else one farther from it.
    for (int pass = 0; pass < 2 && !chosen.IsSet(); ++pass)
    {
        RandomChoice chooser(&ProgramRandom());
        for (Direction d : kSides)
        {
            int nx = -1, ny = -1;
            if (!Neighbour(d, hex.x, hex.y, nx, ny) || !CanMoveUnits(HexPos(nx, ny), movers))
                continue;
            // An unseen hex is good enough on the first pass even if it is no farther from the
            // enemy. Only when there is none does the second pass look for a greater distance.
            const bool fits = pass == 0 ? SpotValue(nx, ny, enemy) == 0 : DistanceAt(nx, ny) > here;
            if (fits && chooser.Offer())
                chosen = HexPos(nx, ny);
        }
    }
    if (!chosen.IsSet())
        return false;
    return StepOnce(hex, chosen, movers, result);
}

// --- Leaders ---------------------------------------------------------------------------------------

bool AIMove::JoinsOrRallies(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    const UnitItem* leader = node->value.GetItem();
    const Item* formation = leader->Parent();

    // The leader goes looking for a team only when none of its formation shares its hex and the
    // enemy is within 5 hexes. Otherwise it goes straight to the rally.
    if (formation && TeamCount(hex.x, hex.y, formation) == 0 && EnemyDistance(hex) < 6)
    {
        constexpr int reach = 10;
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ClampSquare(hex.x, hex.y, reach, x0, x1, y0, y1);
        RandomChoice ties(&ProgramRandom());
        bool found = false;
        HexPos target;
        int nearest = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
            {
                const int d = HexDistance(hex.x, hex.y, x, y);
                // The square scanned reaches past the hex radius at its corners, so the distance
                // is tested as well. Distance 0 is the leader's own hex, already known to hold no
                // team of the formation.
                if (d == 0 || d > reach || HexSide(x, y) != Side() || TeamCount(x, y, formation) == 0)
                    continue;
                if (!found || d < nearest)
                {
                    found = true;
                    target = HexPos(x, y);
                    nearest = d;
                    ties.Reset(2);
                }
                else if (d == nearest && ties.Offer())
                    target = HexPos(x, y);
            }
        if (found)
        {
            Selection movers(hex, {position});
            // When a team was found but the way to it fails, the turn ends here without a rally.
            // The rally is reached only when no team lies within 10 hexes or none was sought.
            if (!MoveAlongPath(hex, target, movers, result))
                return false;
            FinishMove(result);
            return true;
        }
    }

    const int nationality = leader->Nationality();
    // A rally that costs the leader nothing could be made by every call of
    // the phase: over a team that cannot rally (in gas, demoralised under a
    // leader of no quality) it succeeds each time, changes nothing and draws
    // nothing. Such rallies are counted.
    const bool free = Allowance(node->value) / 3 == 0;
    // The division drops the remainder, so an allowance of 2 gives 0 and counts as free, while 3
    // gives 1 and does not. A leader that has used up its free acts is refused before Rally is
    // called.
    if (free && !MayActFree(node))
        return false;
    Selection rallying(hex, {position});
    int rallied = 0;
    if (!Rally(rallying, rallied))
        return false;
    // Only a rally that succeeded is counted, so failed attempts do not use up the leader's limit.
    if (free)
        CountFreeAct(node);
    result.path.Clear();
    result.path.Append(hex);
    result.counters = rallying;
    result.rallyNationality = nationality;
    m_rallyNationality = nationality;
    return true;
}

// --- In place ----------------------------------------------------------------------------------------

bool AIMove::FacesArmourToEnemy(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.IsVehicle() || node->value.HasStatus(Counter::OnGround) || !node->value.GetItem())
        return false;
    const VehicleType* type = VehicleOf(node->value);
    if (!type || type->armor < Parameter(Parameters::HardVehicleArmorValue))
        return false;
    // A turn costs nothing and may face a worse neighbour than before; the
    // nearest neighbour is always among the choices, so the turns end once
    // the vehicle faces it.
    const Direction facing = node->value.Facing();
    if (!facing.IsSide())
        return false;
    int fx = -1, fy = -1;
    // When the vehicle faces off the map the comparison starts from Unreached, so a neighbour with
    // a known enemy distance beats it.
    const int faced = Neighbour(facing, hex.x, hex.y, fx, fy) ? DistanceAt(fx, fy) : Unreached;
    RandomChoice chooser(&ProgramRandom());
    Direction chosen;
    for (Direction d : kSides)
    {
        int nx = -1, ny = -1;
        // Only sides strictly nearer than the faced one qualify. Facing a hex at distance 4 with
        // neighbours at 3 and 2, either may be drawn; once 2 is faced and nothing is lower, no
        // turn follows.
        if (Neighbour(d, hex.x, hex.y, nx, ny) && DistanceAt(nx, ny) < faced && chooser.Offer())
            chosen = d;
    }
    if (!chosen.IsSide())
        return false;
    Selection turning(hex, {position});
    if (!TurnTowards(turning, facing, chosen))
        return false;
    result.path.Clear();
    result.path.Append(hex);
    result.counters = turning;
    return true;
}

// On success movers is replaced by the counters that went down, so the caller sees who acted. On
// failure it is left as it was.
bool AIMove::GoesToGround(Selection& movers)
{
    const HexPos hex = movers.Hex();
    if (!Contains(hex.x, hex.y) || EnemyValueAt(hex.x, hex.y) == 0)
        return false;
    Selection going(hex);
    int p = 1;
    for (const Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
    {
        if (!movers.Contains(p))
            continue;
        const Counter& c = n->value;
        // Counters already on the ground must be left out, because the call below toggles and
        // would stand them up. Carried and charging ones are passed over too.
        if ((IsTeam(c) || IsLeader(c)) && !IsCarried(hex.x, hex.y, n) && !c.HasStatus(Counter::Charging) &&
            !c.HasStatus(Counter::OnGround))
            going.Add(p);
    }
    if (going.IsEmpty())
        return false;
    bool redraw = false;
    if (!ToggleOnGround(going, redraw))
        return false;
    movers = going;
    return true;
}

bool AIMove::StepsOntoObjective(HexPos hex, int position, AIMoveResult& result)
{
    // A counter that has made its move may still take an empty objective
    // beside it. Every step costs movement, so steps between objectives end
    // with the allowance.
    const Node* node = NodeAt(hex, position);
    if (!node)
        return false;
    for (Direction d : kSides)
    {
        int nx = -1, ny = -1;
        if (!Neighbour(d, hex.x, hex.y, nx, ny))
            continue;
        const Objective& objective = ObjectiveAt(nx, ny);
        // The target must be quite empty: a single counter of either side in the hex rules it out.
        // Exits are not for taking and are skipped.
        if (objective.type == Objective::None || objective.type == Objective::Exit || !StackAt(nx, ny).IsEmpty())
            continue;
        if (IsSide(Side()) && SideOfNationality(objective.owner) == Side())
        {
            // An objective the side already owns is entered only if the counter loses nothing by
            // it. Leaving a trench for an open hex is refused even at equal terrain protection,
            // while an objective of another owner is taken whatever the ground.
            const bool givesUpWorks =
                HasHexFlags(hex.x, hex.y, kFortificationFlags) && !HasHexFlags(nx, ny, kFortificationFlags);
            if (TerrainProtection(nx, ny) < TerrainProtection(hex.x, hex.y) || givesUpWorks)
                continue;
        }
        Selection movers(hex, {position});
        // The first suitable side in the order of kSides settles the matter: if that step is
        // refused, the remaining sides are not tried.
        return StepOnce(hex, HexPos(nx, ny), movers, result);
    }
    return false;
}
