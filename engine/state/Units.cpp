/*
 * Carries a hex battle from its scenario read to its victory level. Loading sizes the per-hex
 * grids to the map, so ResetGrids has to follow a new map and come before the hexes are filled.
 * AdvanceTurn then passes the phase, after which the schedule checks compare their entries with
 * the new date and turn for the side to move. Losses and objectives feed running tables that
 * GetTallies and VictoryLevel weigh from the view of m_firstSide. Chances are settled by
 * RandomFraction, so the number and order of those calls affect what later draws decide.
 */
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "CompoundItem.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "NamedFile.h"
#include "Random.h"
#include "Team.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"
#include "WeaponUnit.h"

// The engine's core: construction, loading, reset, the turn, the virtual
// operations, the fog queries and the script waypoints. The stacks and
// payloads, the schedules and scoring, and the scenario file live in the
// other Units files.

namespace
{
// Points and counts summed over hexes and turns stop at their bound: a
// battle keeps what its file may hold, and reads back as it was written.
int Saturated(long long value, int bound)
{
    // Callers widen to long long before they add or multiply, so the sum cannot overflow before it
    // is cut. With a bound of 99999999, 99999990 + 20 gives 99999999, and the same holds below
    // zero. The bound must not be negative, because clamp needs its low end at or below its high
    // end.
    return static_cast<int>(std::clamp<long long>(value, -static_cast<long long>(bound), bound));
}
}  // namespace

// The base Map is already built here, so ResetGrids can ask it for its width and height.
// ResetScripts leaves one script, which CurrentScript needs because it indexes the vector without
// a check.
Units::Units()
{
    ResetScripts();
    ResetGrids();
}

Units::~Units() = default;

bool Units::OpenScenarioNamedFile(const char* role, const String& name, std::ifstream& file)
{
    std::string error;
    if (OpenNamedFile(GameFiles::Game(), role, name, file, error))
        return true;
    // The first reason is kept: a later failure in the same load does not replace it.
    if (m_readError.Length() == 0)
        SetReadError(error);
    return false;
}

// A failed map does not stop the order of battle from being tried; either failure makes the result
// false. The read error is not cleared here, so a reason already held when the load begins stays.
bool Units::Load()
{
    bool ok = true;
    if (m_mapFile.Length() > 0)
    {
        std::ifstream file;
        if (!OpenScenarioNamedFile("map", m_mapFile, file))
        {
            ok = false;
        }
        else
        {
            std::string error;
            if (!Map::Read(file, &error))
            {
                ok = false;
                if (m_readError.Length() == 0)
                    SetReadError(error + " (in \"" + m_mapFile.c_str() + "\")");
            }
        }
    }
    if (m_orderFile.Length() > 0)
    {
        std::ifstream file;
        if (!OpenScenarioNamedFile("order of battle", m_orderFile, file))
        {
            ok = false;
        }
        else if (std::string reason; !m_order.Read(file, &reason))
        {
            ok = false;
            // An item the order of battle names may be missing because a
            // data file was damaged before it: that file is named first.
            const std::string& dataError = m_order.DataFileError();
            if (m_readError.Length() == 0)
                SetReadError((dataError.empty() ? std::string() : dataError + "; ") + "order of battle file \"" +
                             m_orderFile.c_str() + "\": " + reason + ", at or before line " +
                             std::to_string(OrderOfBattle::LineReached(file)));
        }
    }
    // Runs after a failed read as well, so the grids match whatever size the map now has. It
    // empties the stacks and objectives, which therefore have to be filled after Load, not before.
    ResetGrids();
    return ok;
}

void Units::ResetGrids()
{
    const int w = Width();
    const int h = Height();
    m_stacks.Size(w, h, List<Counter>());
    m_objectives.Size(w, h, Objective());
    m_spotted[0].Size(w, h, 0);
    m_spotted[1].Size(w, h, 0);
    m_hexFlags.Size(w, h, 0);
    // In this grid and in the smoke grid -1 stands for no side, since 0 is a valid side.
    m_fortificationOwner.Size(w, h, -1);
    m_smoke.Size(w, h, -1);
    m_fortificationFacing.Size(w, h, Direction(Direction::None));
    m_works.Size(w, h, DirectionMask());
    // The listed changes are grid indices, which mean nothing once the grid has another width. The
    // list is dropped and the flag makes each hex count as changed instead.
    m_hexChanges.clear();
    m_allHexesChanged = true;
}

void Units::ResetScripts()
{
    // There is at least one script at any time after this, and the current index is set to it so
    // that it cannot point past the shortened list.
    m_scripts.assign(1, AIScript());
    m_scripts[0].name = "AI Script #1";
    m_currentScript = 0;
}

// The map, order and parameter file names and the leaders-on-top setting keep their values,
// besides the map and the order of battle. ResetGrids sizes to the map held at the time, so a new
// map still needs its own call.
void Units::Reset()
{
    m_version = CurrentVersion;
    m_title = "";
    m_ruleFlags = 0;
    m_firstSide = 0;
    m_ground = 0;
    m_visibility = 50;
    m_thresholds = {};
    m_exited.Clear();
    m_eliminated.Clear();
    m_reinforcements.Clear();
    m_releases.Clear();
    m_arrived[0].Clear();
    m_arrived[1].Clear();
    m_support.Clear();
    m_barrages.Clear();
    m_withdrawals.Clear();
    m_zones.Clear();
    m_lossCounts = {};
    m_lossPoints = {};
    m_scoredLossPoints = {};
    Turn::Reset();
    ResetGrids();
    m_soundSet = 0;
    m_smokeAllowance = {};
    m_mineAllowance = {};
    m_illuminationAllowance = {};
    m_chemicalAllowance = {};
    m_gasMasks = {};
    m_specialCharges = 0;
    m_scoringSide = -1;
    m_scoredPoints = 0;
    ResetScripts();
    m_readError = "";
}

bool Units::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    const bool ok = ReadScenarioFile(in, true);
    // Set after the read, so the caller's flags replace whatever the read left, and the test for
    // the variable ending below uses the caller's choice.
    m_ruleFlags = ruleFlags;
    m_exited.Clear();
    m_eliminated.Clear();
    if (ruleFlags & RuleVariableEnding)
    {
        const int nominal = LastTurn();
        const double r = RandomFraction();
        // Adds from 0 to a tenth of the nominal length plus 1, for a draw below 1. With 20 turns
        // the factor is 20 / 10 + 2 = 4, so a draw of 0.9 gives floor(3.6) = 3 and the battle ends
        // at turn 23. The cap keeps the result within kMaxTurn.
        SetActualLastTurn(std::min(nominal + static_cast<int>(std::floor(r * (nominal / 10 + 2))), kMaxTurn));
    }
    m_currentScript = 0;
    if (m_scripts.size() >= 2)
    {
        // A whole number from 0 to 99 is compared with the running sum of the script values. With
        // values 30 and 50 before the last script, a draw of 30 picks the first, 31 picks the
        // second (sum 80) and 81 falls through to the last.
        const int a = static_cast<int>(std::floor(RandomFraction() * 100.0));
        long long sum = 0;
        const int last = static_cast<int>(m_scripts.size()) - 1;
        // The last script is the fallback when the sum never reaches the draw, so its own value is
        // not looked at.
        m_currentScript = last;
        for (int i = 0; i < last; ++i)
        {
            sum += m_scripts[static_cast<std::size_t>(i)].value;
            if (sum >= a)
            {
                m_currentScript = i;
                break;
            }
        }
        // The scripts not chosen are emptied but stay in the vector: erasing them would shift the
        // positions and make m_currentScript point at another script.
        for (int i = 0; i <= last; ++i)
        {
            if (i != m_currentScript)
                m_scripts[static_cast<std::size_t>(i)].Clear();
        }
    }
    return ok;
}

// Turn::Advance comes first, so Side() and the turn number below are already those of the new
// phase. When it refuses, nothing here has been touched.
bool Units::AdvanceTurn(int minutesPerTurn)
{
    if (!Turn::Advance(m_firstSide, minutesPerTurn))
        return false;
    // The phase being back at the first side marks a new turn, so this scoring happens once a turn
    // and not once a phase.
    if (IsSide(m_scoringSide) && Side() == m_firstSide)
    {
        m_scoredPoints = Saturated(static_cast<long long>(m_scoredPoints) + ObjectivePoints(), MaxPoints);
        const std::size_t s = SideIndex(m_scoringSide);
        // The scoring side's losses count again at each new turn: a loss worth 10 points stands at
        // 10 when tallied and at 40 after three more turns have begun. m_scoredLossPoints holds
        // the plain sum that is added each time and is not changed here.
        for (std::size_t row = 0; row < LossRowCount; ++row)
            m_lossPoints[row][s] =
                Saturated(static_cast<long long>(m_lossPoints[row][s]) + m_scoredLossPoints[row][s], MaxPoints);
    }
    for (int i = 0; i < m_stacks.Cells(); ++i)
    {
        for (StackNode* node = m_stacks[i].First(); node; node = node->next)
        {
            Counter& counter = node->value;
            // The spent allowance of both sides goes back to 0, and Acted records that it had been
            // used. Destroyed counters keep their value and status.
            if (counter.Spent() != 0 && !counter.HasStatus(Counter::Destroyed))
            {
                counter.SetSpent(0);
                counter.SetStatus(Counter::Acted);
            }
            counter.ClearStatus(Counter::Hovering);
            // Hovering ends for both sides at each phase, but Vulnerable ends just for the side
            // now to move. A counter marked during its own phase thus stays vulnerable through the
            // opponent's.
            if (counter.GetItem() && SideOfNationality(counter.GetItem()->Nationality()) == Side())
                counter.ClearStatus(Counter::Vulnerable);
        }
    }
    return true;
}

bool Units::IsAIFog(int) const
{
    // No side plays under fog at this layer, so the fog queries below treat both sides as open
    // until a derived layer overrides this.
    return false;
}

bool Units::ShowsUnits(int x, int y) const
{
    return Contains(x, y) && !StackAt(x, y).IsEmpty();
}

int Units::AIControl(int) const
{
    return 0;
}

String Units::StatusText() const
{
    return Text() + ", " + GroundConditionsName(m_ground);
}

bool Units::ReadBattleTail(std::istream&)
{
    return true;
}

bool Units::WriteBattleTail(std::ostream& out) const
{
    return static_cast<bool>(out);
}

bool Units::ReadBattleFile(std::istream& in)
{
    // The tail is read only after the scenario part succeeded, since it follows that part in the
    // stream. ReadBattleTail is virtual, so a derived layer's version runs here although this
    // method is not virtual itself.
    return ReadScenarioFile(in, false) && ReadBattleTail(in);
}

bool Units::WriteBattleFile(std::ostream& out) const
{
    const bool written = WriteScenarioFile(out);
    // The tail call stands first in the condition so that it is made even when the scenario part
    // failed; the result needs both.
    return WriteBattleTail(out) && written;
}

int Units::Spotted(int side, int x, int y) const
{
    if (!IsSide(side))
        return 0;
    return m_spotted[static_cast<std::size_t>(side)](x, y);
}

void Units::SetSpotted(int side, int x, int y, int value)
{
    if (IsSide(side))
        m_spotted[static_cast<std::size_t>(side)](x, y) = value;
}

Direction Units::WindDirection() const
{
    // On a map 20 wide and 15 high, 35 % 6 = 5, so Up is turned five steps. The direction depends
    // on the map's size alone and stays the same for the whole battle.
    return Direction(Direction::Up).Rotate((Width() + Height()) % 6);
}

bool Units::HexHeldByHumanSide(int x, int y) const
{
    // The fortification owner is a side already, not a nationality.
    const int owner = FortificationOwner(x, y);
    if (IsSide(owner) && !IsAIFog(owner))
        return true;
    const int side = SideOfNationality(HexNationality(x, y));
    // An empty fortification can still count as held through its owner above; otherwise the units
    // in the hex decide, and a hex whose nationality belongs to no side is not held.
    return side != -1 && !IsAIFog(side);
}

int Units::EnemyValueAt(int x, int y) const
{
    const int side = SideOfNationality(HexNationality(x, y));
    if (side == -1)
        return 0;
    return Spotted(OtherSide(side), x, y);
}

// Three tests from narrow to wide: the hex shows units, its side is not under fog, or neither side
// is. A hex of no side without shown units is therefore revealed just when both sides play without
// fog.
bool Units::IsHexRevealed(int x, int y) const
{
    if (ShowsUnits(x, y))
        return true;
    const int side = SideOfNationality(HexNationality(x, y));
    if (side != -1 && !IsAIFog(side))
        return true;
    return !IsAIFog(0) && !IsAIFog(1);
}

const Waypoint* Units::FirstWaypoint(const Item* organisation) const
{
    const Waypoint* first = nullptr;
    for (const ListNode<Waypoint>* node = CurrentScript().waypoints.First(); node; node = node->next)
    {
        // The strict comparison keeps the waypoint listed first when two share the lowest step.
        // The list need not be sorted by step.
        if (node->value.organisation == organisation && (!first || node->value.step < first->step))
            first = &node->value;
    }
    return first;
}

// Takes the script as an argument so that DropPassedWaypoints can search scripts other than the
// current one. Waypoints with an equal step are not neighbours of each other: from step 5 among
// steps 2, 5, 5 and 9, higher gives 9 and lower gives 2.
const Waypoint* Units::NeighbourWaypoint(const AIScript& script, const Waypoint* waypoint, bool higher) const
{
    if (!waypoint)
        return nullptr;
    const Waypoint* best = nullptr;
    for (const ListNode<Waypoint>* node = script.waypoints.First(); node; node = node->next)
    {
        const Waypoint& w = node->value;
        if (w.organisation != waypoint->organisation)
            continue;
        if (higher ? (w.step > waypoint->step && (!best || w.step < best->step))
                   : (w.step < waypoint->step && (!best || w.step > best->step)))
            best = &w;
    }
    return best;
}

const Waypoint* Units::NextWaypoint(const Waypoint* waypoint) const
{
    return NeighbourWaypoint(CurrentScript(), waypoint, true);
}

const Waypoint* Units::PreviousWaypoint(const Waypoint* waypoint) const
{
    return NeighbourWaypoint(CurrentScript(), waypoint, false);
}

void Units::DropPassedWaypoints()
{
    for (AIScript& script : m_scripts)
    {
        // Removal waits until the whole script has been examined. Taking nodes out during the walk
        // would break the walk, and would also change which waypoint is the next one for those
        // still to be examined.
        std::vector<ListNode<Waypoint>*> passed;
        for (ListNode<Waypoint>* node = script.waypoints.First(); node; node = node->next)
        {
            const Waypoint* next = NeighbourWaypoint(script, &node->value, true);
            // With steps 2, 5 and 9 at turn 6, step 2 is passed because step 5 is due, step 5
            // stays because 9 is not, and step 9 stays because nothing follows it. An organisation
            // thus keeps its waypoint of the highest step.
            if (!next || next->step > TurnNumber())
                continue;
            const Waypoint& w = node->value;
            const int own = w.organisation ? SideOfNationality(w.organisation->Nationality()) : -1;
            // The bounds test comes before the hex is looked up, as a waypoint may lie off the
            // map. Without an organisation of a known side there is no enemy, so the waypoint
            // counts as not held.
            const bool heldByEnemy = Contains(w.hex.x, w.hex.y) && own != -1 &&
                                     SideOfNationality(HexNationality(w.hex.x, w.hex.y)) == OtherSide(own);
            if (!heldByEnemy)
                passed.push_back(node);
        }
        for (ListNode<Waypoint>* node : passed)
            script.waypoints.Remove(node);
    }
}

// --- Schedules ----------------------------------------------------------------

List<ReinforcementGroup>& Units::ArrivedList(int side)
{
    // SideIndex turns any value but 1 into 0, so with no side to move this gives side 0's list.
    // Callers for whom that matters test IsSide first, as HasArrivedUnits does.
    return m_arrived[SideIndex(side == -1 ? Side() : side)];
}

const List<ReinforcementGroup>& Units::ArrivedList(int side) const
{
    return m_arrived[SideIndex(side == -1 ? Side() : side)];
}

// The releases and withdrawals share one list of hexes, in which a hex touched by both stands
// once. Each check removes the entries it carries out, so the positions reported are those held at
// the moment of removal.
String Units::TurnEvents(List<ArrivalNotice>& arrivals, List<int>& releases, List<int>& withdrawals,
                         List<HexPos>& hexes)
{
    String text = CheckArrivals(arrivals);
    text += CheckReleases(releases, hexes);
    text += CheckWithdrawals(withdrawals, hexes);
    return text;
}

String Units::CheckArrivals(List<ArrivalNotice>& notices)
{
    bool arrived = false;
    int position = 1;
    ListIterator<Reinforcement> it(m_reinforcements);
    while (ListNode<Reinforcement>* node = it.Next())
    {
        const Reinforcement& reinforcement = node->value;
        // An entry that is not due is passed over before any draw, so it uses up no random number.
        if (!(reinforcement.date <= *this) || reinforcement.Side() != Side() || !IsSide(Side()))
        {
            ++position;
            continue;
        }
        const double r = RandomFraction();
        // The comparison is strict: a chance of 50 succeeds on a draw of 0.45 and fails on 0.5. An
        // entry that fails stays in the schedule and is tried again on the side's next check.
        if (!(reinforcement.chance / 100.0 > r))
        {
            ++position;
            continue;
        }
        // The entry hex takes a second draw, made just for those that arrive. It has to be chosen
        // before ArriveReinforcement, which removes the node the reference points into.
        const HexPos entry = reinforcement.ChooseEntry(RandomFraction());
        notices.Append(ArrivalNotice{position, entry.x, entry.y});
        ArriveReinforcement(node, entry.x, entry.y);
        arrived = true;
        // The next one now holds this position.
    }
    return arrived ? String("*** Reinforcements have arrived ***\n") : String();
}

void Units::ArriveReinforcement(ListNode<Reinforcement>* node, int x, int y)
{
    // The group part is copied out of the entry before the node is removed. A group of no side is
    // removed from the schedule without joining either arrived list.
    ReinforcementGroup group = node->value;
    if (!(x == -1 && y == -1))
        group.entry = HexPos(x, y);
    const int side = group.Side();
    if (IsSide(side))
        m_arrived[static_cast<std::size_t>(side)].Append(std::move(group));
    m_reinforcements.Remove(node);
}

bool Units::HasArrivedUnits() const
{
    return IsSide(Side()) && !m_arrived[SideIndex(Side())].IsEmpty();
}

// The organisation is used without a null check, so the caller must pass one. Any hex holding one
// of its counters is added, even where the counter was not fixed, and a hex is added once however
// many counters it has.
void Units::ApplyRelease(const Item* organisation, List<HexPos>& hexes)
{
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            for (StackNode* node = StackAt(x, y).First(); node; node = node->next)
            {
                Counter& counter = node->value;
                if (!counter.GetItem() || !organisation->Contains(counter.GetItem()))
                    continue;
                counter.ClearStatus(Counter::Fixed);
                hexes.AddUnique(HexPos(x, y));
            }
        }
    }
}

String Units::CheckReleases(List<int>& notices, List<HexPos>& hexes)
{
    // The organisations are gathered while the schedule is walked and freed afterwards, each in a
    // scan of the whole map. The pointer is taken before its node is removed.
    std::vector<const Item*> released;
    int position = 1;
    ListIterator<Release> it(m_releases);
    while (ListNode<Release>* node = it.Next())
    {
        const Release& release = node->value;
        const int side = release.organisation ? SideOfNationality(release.organisation->Nationality()) : -1;
        // The date has to be reached and the side has to be the one to move. A release that then
        // misses its chance keeps its place and is drawn for again on that side's next check.
        if (!(release.date <= *this) || side != Side())
        {
            ++position;
            continue;
        }
        if (!(release.chance / 100.0 > RandomFraction()))
        {
            ++position;
            continue;
        }
        released.push_back(release.organisation);
        notices.Append(position);
        m_releases.Remove(node);
    }
    for (const Item* organisation : released)
        ApplyRelease(organisation, hexes);
    return released.empty() ? String() : String("Units have been released\n");
}

// Frees organisations whose fixed units the enemy has spotted at value 2, whatever the release's
// date or chance. One such counter is enough to free its whole organisation across the map.
String Units::ReleaseTriggered(List<int>& notices, List<HexPos>& hexes)
{
    const int enemy = OtherSide(Side());
    if (enemy == -1)
        return String();
    String names;
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            if (SideOfNationality(HexNationality(x, y)) != Side() || Spotted(enemy, x, y) != 2)
                continue;
            for (StackNode* counterNode = StackAt(x, y).First(); counterNode; counterNode = counterNode->next)
            {
                const Counter& counter = counterNode->value;
                if (!counter.HasStatus(Counter::Fixed) || !counter.GetItem())
                    continue;
                int position = 1;
                // The position counts through the list as it stands now, so with entries 2 and 3
                // both triggered, the notices read 2 and 2: the later one has moved up.
                for (ListNode<Release>* node = m_releases.First(); node; node = node->next, ++position)
                {
                    const Release& release = node->value;
                    if (!release.triggered || !release.organisation ||
                        !release.organisation->Contains(counter.GetItem()))
                        continue;
                    // Copied before the removal because release refers into the node. The break is
                    // needed for the same reason: the loop must not step on from a removed node.
                    // ApplyRelease has cleared Fixed by then, so the organisation's other counters
                    // are passed over.
                    const Item* organisation = release.organisation;
                    notices.Append(position);
                    m_releases.Remove(node);
                    ApplyRelease(organisation, hexes);
                    names += "    ";
                    names += organisation->Name();
                    names += "\n";
                    break;
                }
            }
        }
    }
    if (names.Length() == 0)
        return names;
    return String("Units have been released\n") + names;
}

String Units::CheckWithdrawals(List<int>& notices, List<HexPos>& hexes)
{
    bool withdrawn = false;
    int position = 1;
    ListIterator<Withdrawal> it(m_withdrawals);
    while (ListNode<Withdrawal>* node = it.Next())
    {
        const Withdrawal& withdrawal = node->value;
        const Item* organisation = withdrawal.organisation;
        const int side = organisation ? SideOfNationality(organisation->Nationality()) : -1;
        // The tests run from left to right, so the random draw is made only for a withdrawal of
        // this side whose turn has come. A turn already passed still qualifies, which lets a
        // failed chance be tried again later.
        if (side != Side() || withdrawal.turn > TurnNumber() || !(withdrawal.chance / 100.0 > RandomFraction()))
        {
            ++position;
            continue;
        }
        for (int x = 0; x < Width(); ++x)
        {
            for (int y = 0; y < Height(); ++y)
            {
                Stack& stack = StackAt(x, y);
                StackNode* counterNode = stack.First();
                while (counterNode)
                {
                    StackNode* next = counterNode->next;
                    const Counter& counter = counterNode->value;
                    // Destroyed and immobile counters stay on the map even though their
                    // organisation leaves.
                    if (counter.GetItem() && organisation->Contains(counter.GetItem()) &&
                        !counter.HasStatus(Counter::Destroyed) && !counter.HasStatus(Counter::Immobile))
                    {
                        // The cargo goes with it: continue after what it carries.
                        next = counterNode->next;
                        // The place to go on from is found before the removal, while the nodes
                        // still exist. It lies after the run of counters directly behind the
                        // carrier that the carrier can carry, since those leave the stack with it.
                        while (next && next->value.GetItem() && counter.GetItem() &&
                               CanCarry(*counter.GetItem(), *next->value.GetItem()))
                            next = next->next;
                        HexStack::RemoveWithCargo(stack, counterNode);
                        hexes.AddUnique(HexPos(x, y));
                        withdrawn = true;
                    }
                    counterNode = next;
                }
            }
        }
        // The entry is reported and removed even when none of its counters were on the map; the
        // returned text appears only if something was taken off.
        notices.Append(position);
        m_withdrawals.Remove(node);
    }
    return withdrawn ? String("Units have been withdrawn\n") : String();
}

bool Units::SideHasSupport() const
{
    for (const ListNode<SupportEntry>* node = m_support.First(); node; node = node->next)
    {
        const SupportEntry& entry = node->value;
        // An entry at 0 shots does not count, while any other number does, negative ones included.
        if (entry.unit && entry.shots != 0 && SideOfNationality(entry.unit->Nationality()) == Side())
            return true;
    }
    return false;
}

bool Units::SideHasWithdrawals() const
{
    for (const ListNode<Withdrawal>* node = m_withdrawals.First(); node; node = node->next)
    {
        const Item* organisation = node->value.organisation;
        if (organisation && SideOfNationality(organisation->Nationality()) == Side())
            return true;
    }
    return false;
}

// Both ends of the window can be drawn. At turn 4 with delays 2 to 4 the width is 3, so a draw of
// 0.5 gives floor(1.5) = 1 and turn 4 + 2 + 1 = 7. The width is taken in double, so the
// subtraction cannot overflow int.
int Units::RandomTurnInWindow(const SupportEntry& entry) const
{
    const double r = RandomFraction();
    return TurnNumber() + entry.delayFrom +
           static_cast<int>(std::floor(r * (static_cast<double>(entry.delayTo) - entry.delayFrom + 1)));
}

void Units::AddZone(const Zone& zone)
{
    for (ListNode<Zone>* node = m_zones.First(); node; node = node->next)
    {
        Zone& old = node->value;
        if (old.side == zone.side && old.x == zone.x && old.y == zone.y)
        {
            // The whole zone is replaced, not just its radius. One of equal or smaller radius is
            // dropped, so a side adds no second zone at the same centre.
            if (zone.radius > old.radius)
                old = zone;
            return;
        }
    }
    m_zones.Append(zone);
}

bool Units::IsZoneCentre(int x, int y) const
{
    for (const ListNode<Zone>* node = m_zones.First(); node; node = node->next)
    {
        if (node->value.x == x && node->value.y == y)
            return true;
    }
    return false;
}

bool Units::InZone(int x, int y) const
{
    // The flag lookup needs a hex on the map, while the distance test below works for any
    // coordinates. Zones of both sides count.
    if (Contains(x, y) && HasHexFlags(x, y, HexLit))
        return true;
    for (const ListNode<Zone>* node = m_zones.First(); node; node = node->next)
    {
        const Zone& zone = node->value;
        if (HexDistance(x, y, zone.x, zone.y) <= zone.radius)
            return true;
    }
    return false;
}

// --- Objectives, losses and victory -------------------------------------------

void Units::TallyLoss(int row, int side, int count, int points)
{
    if (!IsSide(side))
        return;
    // The row is clamped to the table, while a loss of no side has already been left out. Points
    // go into two tables: m_lossPoints also grows at each new turn for the scoring side, and
    // m_scoredLossPoints keeps what was really lost.
    const std::size_t r = Row(row);
    const auto s = static_cast<std::size_t>(side);
    m_lossCounts[r][s] = Saturated(static_cast<long long>(m_lossCounts[r][s]) + count, MaxLossCount);
    m_lossPoints[r][s] = Saturated(static_cast<long long>(m_lossPoints[r][s]) + points, MaxPoints);
    m_scoredLossPoints[r][s] = Saturated(static_cast<long long>(m_scoredLossPoints[r][s]) + points, MaxPoints);
}

// Points are the crew times a factor: 2 for armor below 24, 3 from 24 to 47, 4 above 47 or for a
// helicopter. A crew of 5 behind armor 30 counts 15.
int Units::VehicleLossPoints(const UnitItem& vehicle) const
{
    const VehicleType* type = vehicle.GetVehicleType();
    if (!type)
        return 0;
    if (type->HasFlag(VehicleType::Helicopter) || type->armor > 47)
        return 4 * type->crew;
    if (type->armor < 24)
        return 2 * type->crew;
    return 3 * type->crew;
}

void Units::TallyWeaponLoss(Counter& counter, int& loss)
{
    const UnitItem* item = counter.GetItem();
    // The loss is limited to 0 up to the counter's strength before the item is tested, so the
    // caller gets a usable figure even without an item.
    loss = std::max(0, std::min(loss, counter.Strength()));
    if (!item)
        return;
    const WeaponType* type = item->GetWeaponType();
    // Other weapons are lost without a tally. A gun counter is tallied at its full strength:
    // strength 2 with a crew of 5 adds 2 guns and 2 * 5 * 3 = 30 points.
    if (type && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)))
        TallyLoss(LossGuns, SideOfNationality(item->Nationality()), counter.Strength(),
                  counter.Strength() * type->crew * 3);
}

// The strength is lowered here for teams and leaders alone; for vehicles and weapons the true
// result tells the caller that the counter is gone. Without an item, or for another kind, loss
// keeps the value passed in.
bool Units::ApplyLoss(Counter& counter, int& loss)
{
    const UnitItem* item = counter.GetItem();
    if (!item)
        return false;
    const int side = SideOfNationality(item->Nationality());
    switch (item->Kind())
    {
    case KindVehicle:
        loss = 1;
        TallyLoss(LossVehicles, side, 1, VehicleLossPoints(*item));
        return true;
    case KindTeam:
    {
        const int strength = counter.Strength();
        // A team of 6 asked to lose 8 loses 6 and is eliminated. Men count one point each, so the
        // same figure serves as count and as points.
        loss = std::max(0, std::min(loss, strength));
        counter.SetStrength(strength - loss);
        TallyLoss(LossMen, side, loss, loss);
        return loss == strength;
    }
    case KindLeader:
        loss = 1;
        counter.SetStrength(0);
        TallyLoss(LossLeaders, side, 1, 2);
        return true;
    case KindWeapon:
        TallyWeaponLoss(counter, loss);
        return true;
    default:
        return false;
    }
}

// Points are from the view of the first side: positive when the objectives favour it, negative
// when they favour the other.
int Units::ObjectivePoints() const
{
    long long total = 0;
    for (int x = 0; x < Width(); ++x)
    {
        for (int y = 0; y < Height(); ++y)
        {
            const Objective& objective = ObjectiveAt(x, y);
            const int p = objective.points;
            const int s = SideOfNationality(objective.owner);
            const bool own = s == m_firstSide;
            switch (objective.type)
            {
            // Held objectives pay the first side and cost it nothing when the other side owns
            // them.
            case Objective::Held:
                if (own)
                    total += p;
                break;
            case Objective::Exit:
                total += own ? p : -static_cast<long long>(p);
                break;
            // Points below zero mark an objective already captured, the sign being turned by
            // UpdateObjectiveOwner. A stored -5 gives 5 when the first side owns it and -5
            // otherwise; a positive value has not been taken yet and counts nothing.
            case Objective::Capture:
                if (p < 0)
                    total += own ? -static_cast<long long>(p) : p;
                break;
            // Positive points count at once. Zero or negative ones count only while the side
            // opposite the owner has its units in the hex.
            case Objective::Collateral:
                if (p > 0 || SideOfNationality(HexNationality(x, y)) == OtherSide(s))
                    total += own ? p : -static_cast<long long>(p);
                break;
            default:
                break;
            }
        }
    }
    return Saturated(total, MaxPoints);
}

int Units::VictoryPoints() const
{
    // Both terms are kept within MaxPoints, so their sum stays below 200 million and fits an int.
    return ObjectivePoints() + m_scoredPoints;
}

// Both arrays hold side 0 and side 1 next to each other: rows 0 to 3 fill entries 0 to 7 and the
// prisoners held fill 8 and 9. Guns lost by side 1 are at 1 + 2 * 3 = 7.
void Units::GetTallies(int counts[10], int points[10]) const
{
    for (int row = 0; row < LossRowCount; ++row)
    {
        for (int side = 0; side < 2; ++side)
        {
            const std::size_t r = Row(row);
            const auto s = static_cast<std::size_t>(side);
            counts[side + 2 * row] = m_lossCounts[r][s];
            // Loss points times the last turn may pass int: multiplied wide,
            // they stop at the largest int.
            long long p = m_lossPoints[r][s];
            // The scoring side's points have already grown turn by turn in AdvanceTurn. Those of
            // its opponent are weighted by the battle's length here instead: 30 points in a battle
            // of 20 turns count 600.
            if (IsSide(m_scoringSide) && side == OtherSide(m_scoringSide))
                p *= LastTurn();
            points[side + 2 * row] = Saturated(p, std::numeric_limits<int>::max());
        }
    }
    for (int side = 0; side < 2; ++side)
    {
        const int prisoners = PrisonersHeldBy(side);
        counts[8 + side] = prisoners;
        points[8 + side] =
            Saturated(static_cast<long long>(prisoners) * ProgramCaptureFactor(), std::numeric_limits<int>::max());
    }
}

// Prisoners are counters with men of the other side standing in a stack whose nationality belongs
// to this side. They are counted by strength, not by counter.
int Units::PrisonersHeldBy(int side) const
{
    const int other = OtherSide(side);
    int total = 0;
    for (int i = 0; i < m_stacks.Cells(); ++i)
    {
        const Stack& stack = m_stacks[i];
        if (stack.IsEmpty() || SideOfNationality(HexStack::Nationality(stack)) != side)
            continue;
        for (const StackNode* node = stack.First(); node; node = node->next)
        {
            const UnitItem* item = node->value.GetItem();
            if (item && item->HasMen() && SideOfNationality(item->Nationality()) == other)
                total += node->value.Strength();
        }
    }
    return total;
}

// Ground units are required, so a hex without any keeps its owner.
void Units::UpdateObjectiveOwner(int x, int y)
{
    if (!Contains(x, y) || !HasGroundUnits(x, y))
        return;
    Objective& objective = ObjectiveAt(x, y);
    const int nationality = HexNationality(x, y);
    const bool sidesDiffer = SideOfNationality(objective.owner) != SideOfNationality(nationality);
    if (objective.type == Objective::Held && sidesDiffer)
    {
        objective.owner = nationality;
    }
    else if (objective.type == Objective::Capture && sidesDiffer && objective.points >= 1)
    {
        objective.owner = nationality;
        objective.points = -objective.points;
    }
}

bool Units::IsObjectiveVisible(const Objective& objective, int x, int y) const
{
    if (objective.type == Objective::None)
        return false;
    // Only an objective with variant set can be hidden, and then only while its owner's side plays
    // under fog. It comes into view once the opposite side's units are in the hex.
    if (!objective.variant)
        return true;
    const int ownerSide = SideOfNationality(objective.owner);
    if (ownerSide == -1 || !IsAIFog(ownerSide))
        return true;
    return Contains(x, y) && SideOfNationality(HexNationality(x, y)) == OtherSide(ownerSide);
}

void Units::CountForces(std::vector<std::array<int, 4>>& table) const
{
    const int maxId = m_order.MaxId();
    // The table has a row for id 0 up to the largest id, so an id can be used as an index without
    // an offset.
    table.assign(static_cast<std::size_t>(maxId + 1), std::array<int, 4>{});
    auto count = [&](const Counter& counter) {
        const UnitItem* unit = counter.GetItem();
        if (!unit)
            return;
        const int kind = unit->Kind();
        // A vehicle or a leader counts as one whatever its strength; teams and weapons add their
        // strength.
        const int add = (kind == KindVehicle || kind == KindLeader) ? 1 : counter.Strength();
        // Columns: vehicles, men, leaders, weapons (the kind numbers).
        const auto column = static_cast<std::size_t>(kind);
        // The kind number is used directly as the column, so renumbering the kinds would change
        // the table. A negative kind becomes a very large unsigned value and is left out here too.
        if (column > 3)
            return;
        // Starts at the unit itself and climbs to the root, so a team of 8 adds 8 to its own row
        // and to each formation above it. An id outside the table is skipped without ending the
        // climb.
        for (const Item* item = unit; item; item = item->Parent())
        {
            const int id = item->Id();
            if (id >= 0 && id <= maxId)
                table[static_cast<std::size_t>(id)][column] += add;
        }
    };
    for (int i = 0; i < m_stacks.Cells(); ++i)
        for (const StackNode* node = m_stacks[i].First(); node; node = node->next)
            count(node->value);
    for (const ListNode<Reinforcement>* group = m_reinforcements.First(); group; group = group->next)
        for (const StackNode* node = group->value.counters.First(); node; node = node->next)
            count(node->value);
    // Groups that have arrived but are not yet placed are in neither the stacks nor the schedule,
    // so they need a pass of their own.
    for (const List<ReinforcementGroup>& arrived : m_arrived)
        for (const ListNode<ReinforcementGroup>* group = arrived.First(); group; group = group->next)
            for (const StackNode* node = group->value.counters.First(); node; node = node->next)
                count(node->value);
}

int Units::VictoryLevel() const
{
    int counts[10];
    int points[10];
    GetTallies(counts, points);
    // Wide because each side adds up four values that may each stand at the largest int.
    long long net[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
    {
        for (int row = 0; row < LossRowCount; ++row)
            net[side] += points[side + 2 * row];
        // The prisoners a side holds are set against its own losses.
        net[side] -= points[8 + side];
    }
    const int first = SideIndex(m_firstSide) == 1 ? 1 : 0;
    // The opponent's net losses speak for the first side and its own speak against it, matching
    // the view of VictoryPoints.
    const long long v = VictoryPoints() + net[1 - first] - net[first];
    const auto& t = m_thresholds;
    int level = 2;
    // The low thresholds are tested first and include their own value. With thresholds -50, -10,
    // 10 and 50, a result of 30 gives level 3, 10 gives 3 and 0 stays at 2.
    if (v <= t[0])
        level = 0;
    else if (v <= t[1])
        level = 1;
    else if (v >= t[3])
        level = 4;
    else if (v >= t[2])
        level = 3;
    // The level so far favours the first side, while callers expect 4 to favour side 0. When side
    // 1 moves first, a 3 therefore becomes 1 and a draw stays 2.
    return first == 0 ? level : 4 - level;
}
