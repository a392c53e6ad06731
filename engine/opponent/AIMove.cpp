/*
 * Chooses and carries out the opponent's moves one at a time: each NextMove call changes the map
 * for at most one move and describes it in an AIMoveResult. A call tries the special charge, then
 * one arrived group, then scans the side's hexes in several passes, where DecideCounter picks the
 * one kind of action a counter's status allows. The pass, the scan hex and the resume hex stay in
 * members between calls, so a move broken off by pending fire is taken up again where it stopped.
 * MovedMark on the counters keeps a scan that starts over from moving them twice. Walking goes
 * through StepTo, which looks for mines and opportunity fire at every entered hex.
 */
#include "AIMove.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "Item.h"
#include "Logging.h"
#include "Objective.h"
#include "ReinforcementGroup.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "Waypoint.h"

#include <vector>

namespace
{

// Clockwise from the top. StepAwayFromEnemy offers hexes to its chooser in this order, so another
// order would give other picks from the same random numbers.
constexpr Direction kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR,
                                 Direction::Dn, Direction::DnL, Direction::UpL};

} // namespace

// NextMove calls this before it decides anything, so that nothing of the previous move is left in
// the new result.
void AIMoveResult::Clear()
{
    path.Clear();
    counters = Selection();
    charge = false;
    chargeResult = false;
    groupAssault = false;
    arrivedRemoved = 0;
    tunnel = false;
    rallyNationality = -1;
    changedHexes.Clear();
}

// The chooser gets a plain pointer to the generator. Members are built in the order of their
// declaration, so the generator has to be declared before the chooser.
AIMove::AIMove()
    : m_stepAwayRandom(std::make_unique<StreamRandom>(StreamOpponentStepAway)),
      m_stepAwayChooser(std::make_unique<RandomChoice>(m_stepAwayRandom.get()))
{
}

AIMove::~AIMove() = default;
// Moving hands over the heap objects without relocating them, so the chooser's pointer to its
// generator stays good in the new owner.
AIMove::AIMove(AIMove&&) noexcept = default;
AIMove& AIMove::operator=(AIMove&&) noexcept = default;

// --- Chain steps ---------------------------------------------------------------------

void AIMove::ResetMoveState()
{
    m_resume = HexPos();
    m_pass = 0;
    // Nothing else allows the charge again, which is what limits it to one try per phase.
    m_chargeAllowed = true;
    m_chargeResult = false;
    m_tunnelMove = false;
    m_rallyNationality = -1;
    m_offMapLogged = false;
    // The list holds node addresses, which mean nothing once the stacks have been rebuilt.
    m_freeActs.clear();
}

bool AIMove::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ResetMoveState();
    return AIFire::StartScenario(in, ruleFlags);
}

bool AIMove::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ResetMoveState();
    return AIFire::ReadScenarioFile(in, upgrade);
}

bool AIMove::ReadBattleFile(std::istream& in)
{
    ResetMoveState();
    return AIFire::ReadBattleFile(in);
}

String AIMove::BeginPhase(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                          List<HexPos>& hexes)
{
    const String text = AIFire::BeginPhase(arrivals, releases, withdrawals, hexes);
    // A phase that was left before its last pass leaves no pass, resume or
    // moved mark behind: every counter of the new side moves afresh.
    ResetMoveState();
    ClearMovedMarks();
    return text;
}

void AIMove::Reset()
{
    ResetMoveState();
    AIFire::Reset();
}

// Covers the counters of both sides in every hex of the map, not just those of the side to move.
void AIMove::ClearMovedMarks()
{
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
            for (Node* n = StackAt(x, y).First(); n; n = n->next)
                n->value.ClearStatus(MovedMark);
}

// --- One move ----------------------------------------------------------------------------

bool AIMove::NextMove(AIMoveResult& result)
{
    Undo::Clear();
    result.Clear();
    m_tunnelMove = false;
    m_rallyNationality = -1;
    const int side = Side();
    if (!IsSide(side))
        return false;

    // The special charge, tried once per phase.
    if (m_chargeAllowed)
    {
        // Cleared before the scan, so a scan in which no leader charges uses up the phase's try as
        // well.
        m_chargeAllowed = false;
        const std::vector<int>& nations = SpecialChargeNations();
        // Only the first nation of the list decides which side may charge.
        if (!nations.empty() && SideOfNationality(nations.front()) == side && SpecialChargeAllowance() != 0)
        {
            for (int x = 0; x < Width(); ++x)
                for (int y = 0; y < Height(); ++y)
                {
                    if (HexSide(x, y) != side)
                        continue;
                    for (int p = 1; p <= StackAt(x, y).Count(); ++p)
                        if (TryCharge(HexPos(x, y), p, result))
                            return true;
                }
        }
    }

    // At most one group is placed per call. The passes start only when no arrived group can be
    // placed.
    if (PlaceArrivals(result))
        return true;

    for (; m_pass < PassCount; ++m_pass)
    {
        // Without a resume hex the pass starts over at its first hex on each call, and the marks
        // and states of the counters keep finished ones from acting again. With one set, m_scan
        // already holds the hex that ResumeAt chose, and a restart would lose it.
        if (!m_resume.IsSet())
            StartScanInOrder(m_pass);
        while (m_scan.IsSet())
        {
            const HexPos hex = m_scan;
            if (HexSide(hex.x, hex.y) == side)
            {
                // The stack may change under a decision that does not move
                // (a unit standing up, a turn): count it anew each time.
                for (int p = 1; p <= StackAt(hex.x, hex.y).Count(); ++p)
                    if (DecideCounter(hex, p, result))
                        return true;
            }
            if (m_resume.IsSet())
            {
                // The detour is done. The scan goes back to the hex it was taken from, not to the
                // one after it, because the rest of that stack has not been looked at yet.
                m_scan = m_resume;
                m_resume = HexPos();
            }
            else
                NextScanHex();
        }
    }

    // False ends the side's movement. With the pass back at 0 and the marks gone, another call in
    // the same phase would move the counters a second time.
    m_pass = 0;
    StartScan();
    ClearMovedMarks();
    m_freeActs.clear();
    return false;
}

bool AIMove::TryCharge(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node)
        return false;
    const Counter& c = node->value;
    const UnitItem* item = c.GetItem();
    // Only an unspent leader on foot with an enemy at most 2 hexes away can charge, and never one
    // that is charging already.
    if (!item || !IsLeader(c) || !HasBerserkAbility(item->Nationality()) || c.Spent() != 0 ||
        c.HasStatus(Counter::Charging) || IsVehicleBorne(node) || EnemyDistance(hex) > 2)
        return false;
    // A battle without a last turn gives no chance to charge.
    if (LastTurn() <= 0)
        return false;
    // The chance grows with the turns: an allowance of 1 in turn 3 of 12 gives 0.25. The cast
    // makes the whole product floating point; in integers 3 / 12 would be 0.
    const double chance = static_cast<double>(SpecialChargeAllowance()) * TurnNumber() / LastTurn();
    if (!(RandomFraction() < chance))
        return false;
    result.path.Append(hex);
    result.charge = true;
    const Selection charger(hex, {position});
    result.counters = charger;
    // The attempt counts as the move whether it succeeds or not; chargeResult carries the outcome.
    m_chargeResult = AttemptCharge(charger, result.changedHexes);
    result.chargeResult = m_chargeResult;
    return true;
}

// Places the first group that can enter. Groups that cannot are passed over and stay in the list
// for a later call.
bool AIMove::PlaceArrivals(AIMoveResult& result)
{
    List<ReinforcementGroup>& arrived = ArrivedList(Side());
    int position = 0;
    for (ListNode<ReinforcementGroup>* node = arrived.First(); node; node = node->next)
    {
        // Counts the skipped groups too, so that arrivedRemoved is the group's 1-based place in
        // the list before the removal.
        ++position;
        ReinforcementGroup& group = node->value;
        if (!Contains(group.entry.x, group.entry.y))
        {
            // The group stays in the list and every later call meets it again, so the message is
            // written once until the next reset.
            if (!m_offMapLogged)
                LogMessage(LOG_TO_ERROR, false, LOG_ERROR, ID_DATA_ERROR, __FILE__, __LINE__, "AIMove::NextMove",
                           "Arrived group entering at (%d %d) off the map is not placed\n", group.entry.x,
                           group.entry.y);
            m_offMapLogged = true;
            continue;
        }
        Selection placed;
        bool displaced = false;
        if (!PlaceGroup(group, placed, displaced, result.changedHexes))
            continue;
        const HexPos hex = placed.Hex();
        result.path.Append(hex);
        result.counters = placed;
        result.groupAssault = displaced;
        // A group may enter in parts. While counters are left it keeps its place in the list,
        // arrivedRemoved stays 0 and a later call goes on with it.
        if (group.counters.IsEmpty())
        {
            // The node is gone after this, which is harmless to the loop only because the method
            // returns before it would read node->next.
            arrived.Remove(node);
            result.arrivedRemoved = position;
        }
        SpotHex(hex.x, hex.y, -1);
        FindTripFire(hex);
        return true;
    }
    return false;
}

// The tests form a chain in which the first matching state decides, so each later test can rely on
// the earlier ones having failed. Moving a test changes behaviour: a counter on a hold hex, for
// example, stays there even when pinned or demoralized.
bool AIMove::DecideCounter(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    const Counter& c = node->value;
    const bool firstPass = m_pass == 0;

    // Weapons and carried counters get no decision of their own; they go along in the selection of
    // another counter.
    if (c.IsWeapon() || c.HasStatus(Counter::Fixed) || c.HasStatus(Counter::Destroyed) || IsVehicleBorne(node))
        return false;
    if (c.HasStatus(TransportDoneMark))
        return firstPass && TransportWithdraws(hex, position, result);
    if (c.HasStatus(Counter::Charging) && !IsLeader(c))
        return ChargesForward(hex, position, result);
    // Asked before any test of MovedMark, so a counter whose walk ended on the exit hex can still
    // leave the map in the same phase.
    if (IsExitOfSideToMove(hex))
        return ExitMap(hex, position, result);
    if (c.HasStatus(Counter::Immobile))
        return firstPass && UnloadIfDue(hex, position, result);
    if (VehicleHas(c, VehicleType::Helicopter))
    {
        if (c.HasStatus(MovedMark))
            return false;
        if (AirTransportMove(hex, position, result))
            return true;
        // Looked up again because the failed attempt may have changed the stack; node and c are
        // not used from here on.
        const Node* heli = NodeAt(hex, position);
        if (!heli || VehicleHasCargo(heli) || VehicleHasRadio(heli))
            return false;
        return firstPass && HelicopterMove(hex, position, result);
    }
    if (VehicleHas(c, VehicleType::Glider))
        return !c.HasStatus(MovedMark) && AirTransportMove(hex, position, result);
    if (IsHoldHex(hex))
        return false;
    if (c.HasStatus(Counter::Pinned))
        return firstPass && CrawlsToCover(hex, position, result);
    if (c.HasStatus(Counter::Demoralized))
        return firstPass && Flees(hex, position, result);
    // This asks for the leader's own waypoint, whereas ScriptMove also accepts one from a
    // formation above it.
    if (IsLeader(c) && !FirstWaypoint(c.GetItem()))
        return firstPass && JoinsOrRallies(hex, position, result);
    // Tried in every pass, since the scan order test in ScriptMove can refuse a counter in one
    // pass and accept it in another.
    if (!c.HasStatus(MovedMark) && ScriptMove(hex, position, result))
        return true;

    if (firstPass)
        return UnloadIfDue(hex, position, result) || StepsOntoObjective(hex, position, result);
    // Turning armour and going to ground wait for the last pass, when the script has had all its
    // chances to move the counter.
    if (m_pass == PassCount - 1)
    {
        if (FacesArmourToEnemy(hex, position, result))
            return true;
        Selection ground(hex, {position});
        if (GoesToGround(ground))
        {
            result.path.Append(hex);
            result.counters = ground;
            return true;
        }
    }
    return false;
}

bool AIMove::ScriptMove(HexPos hex, int position, AIMoveResult& result)
{
    const Node* node = NodeAt(hex, position);
    if (!node || !node->value.GetItem())
        return false;
    const Counter& c = node->value;
    const Waypoint* waypoint = FirstWaypointOfFormation(c.GetItem());
    // A waypoint gives no move before its turn has come, nor when its lowest flag bit is set.
    if (!waypoint || waypoint->step > TurnNumber() || (waypoint->flags & 1u) != 0)
        return false;
    HexPos destination = waypoint->hex;
    if (!Contains(destination.x, destination.y))
        return false;
    const Objective& objective = ObjectiveAt(destination.x, destination.y);
    if (objective.type != Objective::None && objective.variant)
    {
        // The target wanders less as the waypoint ages: with step 4 it walks 8 steps in turn 6 and
        // none from turn 14 on. In the last five turns it does not wander at all.
        const int steps = waypoint->step + 10 - TurnNumber();
        if (steps > 0 && LastTurn() - TurnNumber() > 5)
            RandomWalk(destination, steps);
    }
    // The counter moves only if its destination comes no later than its own hex in the scan order
    // of this pass. A counter taken up again skips the test, as ResumeAt and not the scan order
    // brought it here.
    if (!IsScanAtOrBefore(destination.x, destination.y, hex.x, hex.y, ScanOrder()) && !m_resume.IsSet())
        return false;

    Selection movers = Followers(hex, position, waypoint->organisation, true, true, true);

    // A copy, so that movers still describes the start hex when there is no tunnel move.
    Selection tunnel = movers;
    if (TunnelMove(destination, tunnel))
    {
        SpotHex(destination.x, destination.y, -1);
        result.path.Clear();
        result.path.Append(hex);
        result.path.Append(destination);
        result.counters = tunnel;
        result.tunnel = true;
        m_tunnelMove = true;
        // A tunnel move does not go through StepTo, so mines and opportunity fire are asked for
        // here. FinishMove has to come after both, because it checks whether something is pending.
        CheckMineAttack(tunnel);
        FindTripFire(destination);
        FinishMove(result);
        return true;
    }

    const HexPos adjusted = AdjustDestination(c, hex, destination, DestinationTest::Scripted);
    if (adjusted == hex || !MoveAlongPath(hex, adjusted, movers, result))
    {
        result.path.Clear();
        // Marked although nobody moved, so that later passes do not try the same script move
        // again.
        MarkMoved(movers);
        Selection ground = movers;
        // With no way forward the counters may still act in place, and that can draw fire on their
        // own hex.
        if (GoesToGround(ground) || FacesArmourToEnemy(hex, position, result))
        {
            result.path.Clear();
            result.path.Append(hex);
            result.counters = ground;
            FindTripFire(hex);
            return true;
        }
        result.path.Clear();
        return false;
    }
    FinishMove(result);
    return true;
}

// --- Moving along a path -------------------------------------------------------------------

bool AIMove::SeekPath(HexPos start, HexPos target, const Selection& movers, List<HexPos>& path)
{
    // A result other than 0, or a path without a step, falls back to the limited search, which
    // fills the same list. The start hex is part of the path, so two entries make one step.
    const int left = FindPath(start, target, movers, path);
    if (left != 0 || path.Count() < 2)
        FindPathLimited(start, target, movers, path);
    return path.Count() >= 2;
}

bool AIMove::MoveAlongPath(HexPos hex, HexPos destination, Selection& movers, AIMoveResult& result)
{
    List<HexPos> path;
    if (!SeekPath(hex, destination, movers, path))
        return false;
    return WalkPath(path, movers, result);
}

// Walks until a step fails, a hex may not be entered or something stops the movers. True does not
// prove a step: if they only stood up or put on masks, the path holds just the start hex.
bool AIMove::WalkPath(List<HexPos>& path, Selection& movers, AIMoveResult& result)
{
    if (path.IsEmpty())
        return false;
    const HexPos start = path.First()->value;
    // Standing up or putting on masks changes the movers even where no
    // step follows.
    bool changedInPlace = false;
    // The movers stay down when the start hex has an enemy value and an enemy is nearer than 9
    // hexes.
    if (!(EnemyValueAt(start.x, start.y) != 0 && EnemyDistance(start) < 9))
        changedInPlace = StandUp(movers);

    result.path.Clear();
    result.path.Append(start);
    HexPos current = start;
    bool moved = false;
    for (const ListNode<HexPos>* step = path.First()->next; step; step = step->next)
    {
        const HexPos next = step->value;
        // A hex with a counter that has already walked is not entered, unless the enemy is within
        // 1 hex of it or the movers are in water.
        const bool mayEnter = !HoldsMovedCounterWithSpent(next) || EnemyDistance(next) < 2 ||
                              EffectiveTerrain(current.x, current.y) == TerrainWater;
        // The hold test is on the hex being left, so movers that reach a hold hex stay there.
        if (!mayEnter || IsHoldHex(current))
            break;
        // Shallow water and road bridges are crossed upright, even when the movers stayed down at
        // the start. StandUp stands left of the || because it would be skipped on the right once
        // the flag is true.
        if (EffectiveTerrain(next.x, next.y) == TerrainShallow || IsRoadBridge(next.x, next.y) ||
            IsRoadBridge(current.x, current.y))
            changedInPlace = StandUp(movers) || changedInPlace;
        // Put on before the step, so that the movers enter the gas masked.
        if (HasHexFlags(next.x, next.y, HexGas))
            changedInPlace = PutOnGasMasks(movers) || changedInPlace;
        bool stop = false;
        if (!StepTo(next, movers, stop))
            break;
        moved = true;
        result.path.Append(next);
        current = next;
        if (stop)
            break;
    }
    if (!moved && !changedInPlace)
    {
        result.path.Clear();
        return false;
    }
    result.counters = movers;
    SpotHex(current.x, current.y, -1);
    // Unloading waits while fire or mines have to be resolved. One vehicle is enough: unloading
    // can shift the positions the loop runs over.
    if (!IsPending() && !IsMinePending())
    {
        // The movers unload at the end of their walk when that is due.
        for (int position : movers)
        {
            const Node* node = NodeAt(current, position);
            if (node && node->value.IsVehicle() && VehicleHasCargo(node) && IsUnloadDue(current, node))
            {
                UnloadIfDue(current, position, result, false);
                break;
            }
        }
    }
    // Makes the next call look at this hex first, to leave by the exit or to go on after the fire.
    if (IsExitOfSideToMove(result.LastHex()) || IsPending())
        ResumeAt(result.LastHex());
    return true;
}

// The bare walk: no standing up, masks, hold or crowding tests. Spotting and FinishMove are left
// to the caller, and unlike WalkPath it gives true only after a real step.
bool AIMove::FollowPath(const List<HexPos>& path, Selection& movers, AIMoveResult& result)
{
    if (path.IsEmpty())
        return false;
    result.path.Clear();
    result.path.Append(path.First()->value);
    bool moved = false;
    for (const ListNode<HexPos>* step = path.First()->next; step; step = step->next)
    {
        bool stop = false;
        if (!StepTo(step->value, movers, stop))
            break;
        moved = true;
        result.path.Append(step->value);
        if (stop)
            break;
    }
    result.counters = movers;
    return moved;
}

// A complete move of one hex, with spotting and marking included. When the step fails, result is
// left as it was.
bool AIMove::StepOnce(HexPos hex, HexPos next, Selection& movers, AIMoveResult& result)
{
    bool stop = false;
    if (!StepTo(next, movers, stop))
        return false;
    result.path.Clear();
    result.path.Append(hex);
    result.path.Append(next);
    result.counters = movers;
    SpotHex(next.x, next.y, -1);
    FinishMove(result);
    return true;
}

// False means the movers did not move. After true, movers applies to the entered hex, and stop
// tells the caller to end the walk there.
bool AIMove::StepTo(HexPos next, Selection& movers, bool& stop)
{
    stop = false;
    if (!MoveSelectedUnits(next, movers))
        return false;
    // Both are asked at every entered hex: the playback resolves the mines
    // first, then the opportunity fire.
    const bool mines = CheckMineAttack(movers);
    // Kept in a variable of its own, because joining the two calls with || would skip the fire
    // whenever mines were found.
    const bool fire = FindTripFire(next);
    stop = mines || fire;
    return true;
}

bool AIMove::HoldsMovedCounterWithSpent(HexPos hex) const
{
    // Both conditions count: ScriptMove also marks counters that never left their hex, and those
    // do not block it.
    for (const Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (n->value.HasStatus(MovedMark) && n->value.Spent() > 0)
            return true;
    return false;
}

bool AIMove::PutOnGasMasks(const Selection& movers)
{
    const HexPos hex = movers.Hex();
    // The counters that step, as the move takes them: the weapons of the
    // stack that nobody crews stay behind, without masks.
    Selection stepping = movers;
    CompleteSelection(stepping, false);
    bool saved = false;
    for (Node* node : stepping.Nodes(StackAt(hex.x, hex.y)))
    {
        if (node->value.HasStatus(Counter::GasMask) || !HasGasMasks(node))
            continue;
        if (!saved)
        {
            // The hex is saved once, before its first change. The same flag then tells the caller
            // that masks went on.
            SaveHex(hex.x, hex.y);
            saved = true;
        }
        node->value.SetStatus(Counter::GasMask);
    }
    return saved;
}

// Expects result.counters to describe the last hex of the path. Pending movers stay unmarked, so
// they can go on with their move once the fire is resolved.
void AIMove::FinishMove(AIMoveResult& result)
{
    if (IsPending())
        ResumeAt(result.LastHex());
    else
        MarkMoved(result.counters);
}

void AIMove::ResumeAt(HexPos hex)
{
    if (!hex.IsSet())
        return;
    // Only the first interruption stores the scan hex. If the scan stood at A and a move stops at
    // B and later at C, the resume hex is still A, and the scan returns there after C.
    if (!m_resume.IsSet())
        m_resume = m_scan;
    m_scan = hex;
}

bool AIMove::StandUp(Selection& movers)
{
    const HexPos hex = movers.Hex();
    if (!Contains(hex.x, hex.y))
        return false;
    bool any = false;
    // One at a time: a counter that may not stand up keeps the others from
    // nothing.
    for (int position : std::vector<int>(movers.Positions()))
    {
        const Node* node = NodeAt(hex, position);
        // ToggleOnGround works both ways, so only counters that are down may reach it; an upright
        // one would be put to the ground.
        if (!node || !node->value.HasStatus(Counter::OnGround) || !node->value.IsTeamLeaderOrFlyer() ||
            IsVehicleBorne(node))
            continue;
        Selection one(hex, {position});
        bool redraw = false;
        if (ToggleOnGround(one, redraw))
            any = true;
    }
    return any;
}

// Each act adds one entry for its node, so the number of equal entries is the number of acts used
// up.
bool AIMove::MayActFree(const Node* node) const
{
    int acts = 0;
    for (const Node* n : m_freeActs)
        if (n == node)
            ++acts;
    return acts < FreeActsPerPhase;
}

void AIMove::CountFreeAct(const Node* node)
{
    m_freeActs.push_back(node);
}

void AIMove::MarkMoved(const Selection& movers)
{
    const HexPos hex = movers.Hex();
    if (!Contains(hex.x, hex.y))
        return;
    for (Node* node : movers.Nodes(StackAt(hex.x, hex.y)))
        node->value.SetStatus(MovedMark);
}

// --- Destinations ------------------------------------------------------------------------

HexPos AIMove::AdjustDestination(const Counter& counter, HexPos from, HexPos destination, DestinationTest test)
{
    // A destination off the map comes back unchanged, like one that already passes.
    if (!Contains(destination.x, destination.y) || PassesTest(counter, from, destination, destination, test))
        return destination;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(destination.x, destination.y, AdjustRadius, x0, x1, y0, y1);
    RandomChoice ties(&ProgramRandom());
    bool found = false;
    HexPos best = destination;
    int bestScore = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            // The clamped square has corners farther away than the radius; they are left out.
            if (HexDistance(destination.x, destination.y, x, y) > AdjustRadius)
                continue;
            const HexPos h(x, y);
            if (!PassesTest(counter, from, destination, h, test))
                continue;
            // Distance from the destination weighs double: 4 hexes from the start and 1 from the
            // destination scores 6, while 3 and 2 scores 7 and loses.
            const int score =
                HexDistance(from.x, from.y, x, y) + 2 * HexDistance(x, y, destination.x, destination.y);
            if (!found || score < bestScore)
            {
                found = true;
                best = h;
                bestScore = score;
                // The hex just taken is the first candidate, so the next one with the same score
                // is offered as the second.
                ties.Reset(2);
            }
            else if (score == bestScore && ties.Offer())
                best = h;
        }
    // This is still the original destination when no hex in the radius fits, so the result need
    // not pass the test.
    return best;
}

bool AIMove::PassesTest(const Counter& counter, HexPos from, HexPos destination, HexPos hex,
                        DestinationTest test) const
{
    if (HasHexFlags(hex.x, hex.y, HexImpassable))
        return false;
    // The counter's own hex is exempt from the tests for occupants, which the counter itself could
    // fail.
    const bool ownHex = hex == from;
    const bool water = EffectiveTerrain(hex.x, hex.y) == TerrainWater;
    switch (test)
    {
    case DestinationTest::Destination:
    case DestinationTest::Scripted:
        if (water && !VehicleHas(counter, VehicleType::Amphibious | VehicleType::Naval))
            return false;
        if (!ownHex && HexSide(hex.x, hex.y) == Side() && ActiveStackValue(hex.x, hex.y) >= 6)
            return false;
        // A scripted move accepts a substitute only at the same DistanceAt value as the
        // destination: for a destination at 4, only hexes at 4.
        return test == DestinationTest::Destination ||
               DistanceAt(hex.x, hex.y) == DistanceAt(destination.x, destination.y);
    case DestinationTest::Landing:
        return ownHex || !IsAirborneHex(hex.x, hex.y);
    case DestinationTest::DropZone:
        if (!ownHex && IsAirborneHex(hex.x, hex.y))
            return false;
        return !IsHighTerrain(hex.x, hex.y) && !water && (ownHex || !HexHasIntactFlyer(hex.x, hex.y)) &&
               StackValue(hex.x, hex.y) <= 19;
    }
    return false;
}

// An unset position means no step: the hex is off the map, has a blocked neighbour, or finds no
// fitting neighbour and has none above it.
HexPos AIMove::StepAwayFromEnemy(HexPos hex)
{
    if (!Contains(hex.x, hex.y) || HasBlockedNeighbour(hex.x, hex.y))
        return HexPos();
    int nx = -1, ny = -1;
    const HexPos up = Neighbour(Direction::Up, hex.x, hex.y, nx, ny) ? HexPos(nx, ny) : HexPos();
    const int here = DistanceAt(hex.x, hex.y);
    if (here == Unreached)
        return up;
    HexPos chosen;
    for (int pass = 0; pass < 2 && !chosen.IsSet(); ++pass)
    {
        m_stepAwayChooser->Reset(1);
        for (Direction d : kSides)
        {
            if (!Neighbour(d, hex.x, hex.y, nx, ny))
                continue;
            const int there = DistanceAt(nx, ny);
            // The first round wants a greater distance, the second also takes an equal one. From
            // 5, a neighbour at 6 is preferred, one at 5 is second choice and one at 4 is never
            // chosen here.
            const bool fits = pass == 0 ? there > here : there >= here;
            if (fits && m_stepAwayChooser->Offer())
                chosen = HexPos(nx, ny);
        }
    }
    return chosen.IsSet() ? chosen : up;
}

bool AIMove::TurnTowards(Selection& movers, Direction facing, Direction towards)
{
    if (!facing.IsSide() || !towards.IsSide())
        return false;
    // Clockwise sides between the two, 0 to 5. From index 5 to 1 it is 2, so the turn is
    // clockwise; from 1 to 5 it is 4, so it is counterclockwise. Each call makes one turn, and
    // only the opposite side draws a random number.
    const int steps = (DirectionIndex(towards) - DirectionIndex(facing) + 6) % 6;
    if (steps == 0)
        return false;
    bool clockwise = steps <= 2;
    if (steps == 3)
        clockwise = RandomFraction() < 0.5;
    return clockwise ? TurnClockwise(movers) : TurnCounterclockwise(movers);
}

// --- Shared predicates ----------------------------------------------------------------------

bool AIMove::IsHoldHex(HexPos hex) const
{
    if (!Contains(hex.x, hex.y))
        return false;
    // A captured unit makes the hex a hold hex whatever the tests below would say.
    if (HexHasCapturedUnit(hex.x, hex.y))
        return true;
    // Exactly one team holds the objective. With two, neither is held, so one can leave, and the
    // one left behind is then bound to the hex.
    if (HexHasChargingUnit(hex.x, hex.y) || ObjectiveAt(hex.x, hex.y).type != Objective::Held ||
        TeamCount(hex.x, hex.y, nullptr) != 1 || !(DistanceAt(hex.x, hex.y) < 5) || IsRoadBridge(hex.x, hex.y))
        return false;
    for (Direction d : kSides)
    {
        int nx = -1, ny = -1;
        if (Neighbour(d, hex.x, hex.y, nx, ny) && IsRoadBridge(nx, ny))
            return false;
    }
    return true;
}

bool AIMove::IsExitOfSideToMove(HexPos hex) const
{
    if (!Contains(hex.x, hex.y))
        return false;
    const Objective& objective = ObjectiveAt(hex.x, hex.y);
    // The IsSide test rules out a match while there is no valid side to move.
    return objective.type == Objective::Exit && IsSide(Side()) && SideOfNationality(objective.owner) == Side();
}

bool AIMove::IsOwnFortification(HexPos hex) const
{
    return Contains(hex.x, hex.y) && HasHexFlags(hex.x, hex.y, HexCave) && FortificationOwner(hex.x, hex.y) == Side();
}

int AIMove::PositionIn(HexPos hex, const Node* node) const
{
    if (!Contains(hex.x, hex.y))
        return 0;
    return HexStack::PositionOf(StackAt(hex.x, hex.y), node);
}

AIMove::Node* AIMove::NodeAt(HexPos hex, int position) const
{
    if (!Contains(hex.x, hex.y) || position < 1)
        return nullptr;
    return HexStack::NodeAt(StackAt(hex.x, hex.y), position);
}

// The counter at the given position is in the list without any test. The others are filtered by
// side first: those not of the hex's side join as captives, whatever their rank or marks.
Selection AIMove::Followers(HexPos hex, int position, const Item* formation, bool leadersOnly, bool unmovedOnly,
                            bool captives) const
{
    Selection list(hex, {position});
    if (!Contains(hex.x, hex.y))
        return list;
    const int occupant = HexSide(hex.x, hex.y);
    int p = 1;
    for (const Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next, ++p)
    {
        if (p == position)
            continue;
        const Counter& c = n->value;
        const UnitItem* item = c.GetItem();
        if (!item)
            continue;
        if (SideOfNationality(item->Nationality()) != occupant)
        {
            if (captives)
                list.Add(p);
            continue;
        }
        if (leadersOnly && !IsLeader(c))
            continue;
        if (unmovedOnly && c.HasStatus(MovedMark))
            continue;
        // A counter follows when its parent contains the given formation. With a null formation
        // only the counter itself and the captives are listed.
        const Item* parent = item->Parent();
        if (formation && parent && parent->Contains(formation))
            list.Add(p);
    }
    return list;
}

Selection AIMove::VehicleWithCargo(HexPos hex, int position)
{
    Selection list(hex, {position});
    // Widens the one-counter list in place, so the result can hold more positions than the one
    // passed in.
    CompleteSelection(list, true);
    return list;
}
