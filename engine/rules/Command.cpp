/*
 * Carries out what leaders do for their side: phase recovery, rally, the special charge, calling
 * support and the scatter of support targets. Recovery lists the side's leaders, tests their
 * command from the top level down and then uses the results when it restores the other counters.
 * The player's actions check hex, side and leader first, spend movement only after that, and leave
 * a refusal text in the shared message. Scatter moves a target hex by random steps, their number
 * set by leader quality, range or the caller's radio and sight.
 */
#include "Command.h"

#include "CompoundItem.h"
#include "GameNames.h"
#include "Hex.h"
#include "HexGeometry.h"
#include "HexStack.h"
#include "Item.h"
#include "LoadType.h"
#include "Parameters.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
#include <string>

namespace
{

// A counter without an item gets 0, the same value as an item of quality 0, which the code below
// treats as a special case.
int QualityOf(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->Quality() : 0;
}
const Item* ParentOf(const Counter& c)
{
    return c.GetItem() ? c.GetItem()->Parent() : nullptr;
}

// The order decides which neighbour each random draw belongs to, so reordering the sides changes
// the walks a given random sequence produces.
constexpr int kSides[6] = {Direction::Up, Direction::UpR, Direction::DnR, Direction::Dn, Direction::DnL, Direction::UpL};

// Whether the edition gives any nationality the special charge.
bool SpecialChargeEnabled()
{
    return !SpecialChargeNations().empty();
}

// The text with each "%s" replaced by the word.
std::string WithWord(const char* text, const String& word)
{
    std::string result;
    for (const char* p = text; *p; ++p)
    {
        // A "%" at the end of the text is compared with the terminating zero and copied like any
        // other character.
        if (p[0] == '%' && p[1] == 's')
        {
            result += word.c_str();
            ++p;
        }
        else
        {
            result += *p;
        }
    }
    return result;
}

} // namespace

// Walk and drift draw from separate streams, so draws for one do not shift the sequence of the
// other.
Command::Command()
    : m_walkGenerator(std::make_unique<StreamRandom>(StreamRandomWalk)),
      m_driftGenerator(std::make_unique<StreamRandom>(StreamSupportDrift))
{
}
Command::~Command() = default;
Command::Command(Command&&) noexcept = default;
Command& Command::operator=(Command&&) noexcept = default;

bool Command::Load()
{
    const bool loaded = TripFire::Load();
    // Cleared after the lower layer has loaded, and whether or not it succeeded.
    ClearCommandState();
    return loaded;
}

bool Command::StartScenario(std::istream& in, std::uint32_t ruleFlags)
{
    ClearCommandState();
    return TripFire::StartScenario(in, ruleFlags);
}

bool Command::ReadScenarioFile(std::istream& in, bool upgrade)
{
    ClearCommandState();
    return TripFire::ReadScenarioFile(in, upgrade);
}

bool Command::ReadBattleFile(std::istream& in)
{
    ClearCommandState();
    return TripFire::ReadBattleFile(in);
}

void Command::Reset()
{
    ClearCommandState();
    TripFire::Reset();
}

void Command::ClearCommandState()
{
    // The list holds pointers to stack nodes, so it has to be emptied before a new battle replaces
    // the stacks. The random generators are left running.
    m_leaders.Clear();
    m_restFlag = false;
    m_commandMessage = "";
}

bool Command::Refuse(const char* text)
{
    // Returning false lets a caller store the reason and leave in one statement.
    m_commandMessage = text;
    return false;
}

bool Command::RefuseCharge(const char* format)
{
    // A text without "%s" passes through unchanged, so every charge refusal can use this method.
    m_commandMessage = WithWord(format, SpecialChargeWord()).c_str();
    return false;
}

Random& Command::WalkGenerator()
{
    // Moving a Command away leaves its generator pointers null; they are made anew at the next
    // use.
    if (!m_walkGenerator)
        m_walkGenerator = std::make_unique<StreamRandom>(StreamRandomWalk);
    return *m_walkGenerator;
}

Random& Command::DriftGenerator()
{
    if (!m_driftGenerator)
        m_driftGenerator = std::make_unique<StreamRandom>(StreamSupportDrift);
    return *m_driftGenerator;
}

// --- Leaders ---------------------------------------------------------------------------

bool Command::InGasWithoutMasks(const Counter& counter, HexPos hex) const
{
    return HasHexFlags(hex.x, hex.y, HexGas) && !counter.HasStatus(Counter::GasMask);
}

bool Command::CanAct(const Node* node, HexPos hex) const
{
    const Counter& c = node->value;
    // A hex off the map skips the gas test, leaving just the movement test.
    if (Contains(hex.x, hex.y) && InGasWithoutMasks(c, hex))
        return false;
    // At most two thirds of the allowance may be spent, which leaves the third an action costs.
    // With an allowance of 10, 20 / 3 gives 6: a counter with 6 spent may act, one with 7 may not.
    return 2LL * Allowance(c) / 3 >= c.Spent();
}

// The radius in hexes depends on the level of the leader's own formation and shrinks as the level
// number grows. A leader without a formation gets 1, as do levels above 4.
int Command::CommandRadius(const Counter& counter) const
{
    const Item* parent = ParentOf(counter);
    if (!parent)
        return 1;
    switch (parent->Level())
    {
    case 0: return 71;
    case 1: return 54;
    case 2: return 27;
    case 3: return 9;
    case 4: return 3;
    default: return 1;
    }
}

// A lower rating means less scatter. A missing item and qualities outside 2 to 7 get the worst
// rating, 5.
int Command::LeaderRating(const UnitItem* item)
{
    switch (item ? item->Quality() : -1)
    {
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    case 5: return 1;
    case 6:
    case 7: return 0;
    default: return 5;
    }
}

int Command::LeaderScatter(const UnitItem* item)
{
    const VehicleType* type = item ? item->GetVehicleType() : nullptr;
    // Leaders in aircraft scatter two steps less: quality 4 gives 2 in an aircraft and 4
    // elsewhere, and a null item gives 7.
    const int base = type && type->HasFlag(VehicleType::Aircraft) ? 0 : 2;
    return base + LeaderRating(item);
}

int Command::LeaderRatingAt(HexPos hex, int position) const
{
    if (!Contains(hex.x, hex.y))
        return LeaderRating(nullptr);
    const Node* node = HexStack::NodeAt(StackAt(hex.x, hex.y), position);
    return LeaderRating(node ? node->value.GetItem() : nullptr);
}

// Takes the first fit leader in the order of the selection. Rally, the support call and the rating
// of the rallying leader share this choice, so they agree on who acts.
Command::Node* Command::FirstActingLeader(const Selection& selection) const
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y))
        return nullptr;
    for (Node* n : selection.Nodes(StackAt(hex.x, hex.y)))
        if (IsLeader(n->value) && CanAct(n, hex))
            return n;
    return nullptr;
}

const UnitItem* Command::RallyingLeader(const Selection& selection) const
{
    const Node* leader = FirstActingLeader(selection);
    return leader ? leader->value.GetItem() : nullptr;
}

// --- Phase recovery -----------------------------------------------------------------------

void Command::BuildLeaderList()
{
    // The entries point into the stacks and are valid only while no counter moves or is removed.
    // Leaders of quality 0 are left out, so their formations count as leaderless in recovery.
    m_leaders.Clear();
    for (int x = 0; x < Width(); ++x)
        for (int y = 0; y < Height(); ++y)
        {
            if (SideOfNationality(HexNationality(x, y)) != Side())
                continue;
            for (Node* n = StackAt(x, y).First(); n; n = n->next)
                if (IsLeader(n->value) && QualityOf(n->value) != 0)
                    m_leaders.Append(ListedLeader{n, x, y});
        }
}

const Command::ListedLeader* Command::FirstLeaderOf(const Item* formation) const
{
    if (!formation)
        return nullptr;
    // When a formation has several leaders, the first in scan order stands for it: lowest x, then
    // lowest y, then stack order.
    for (const ListNode<ListedLeader>* e = m_leaders.First(); e; e = e->next)
        if (ParentOf(e->value.leader->value) == formation)
            return &e->value;
    return nullptr;
}

// Rolls anew whether a leader is in command and returns true only when the status differs from
// before, so that unchanged hexes are not reported.
bool Command::CommandTest(const ListedLeader& entry)
{
    Counter& leader = entry.leader->value;
    int quality = QualityOf(leader);
    if (quality == 0)
        return false;
    const bool wasOutOfCommand = leader.HasStatus(Counter::OutOfCommand);
    const Item* formation = ParentOf(leader);
    if (formation && formation->Parent())
    {
        const ListedLeader* superior = FirstLeaderOf(formation->Parent());
        // A superior that is itself out of command gives no help, so the superior's own test has
        // to come first.
        if (superior && !superior->leader->value.HasStatus(Counter::OutOfCommand))
        {
            const int radius = CommandRadius(superior->leader->value);
            const int d = HexDistance(superior->x, superior->y, entry.x, entry.y);
            // The chance of help falls with distance: radius 9 at distance 3 compares 9 / 12 =
            // 0.75 with the draw, and distance 0 compares 1.0.
            if (static_cast<double>(radius) / (d + radius) > RandomFraction())
                ++quality;
        }
    }
    // The roll has to be below the quality: 4 passes on 1 to 3, and with the superior's help on 1
    // to 4.
    if (RollDie(6) < quality)
        leader.ClearStatus(Counter::OutOfCommand);
    else
        leader.SetStatus(Counter::OutOfCommand);
    return leader.HasStatus(Counter::OutOfCommand) != wasOutOfCommand;
}

bool Command::RecoveryPasses(const Node* node, HexPos hex)
{
    const Counter& c = node->value;
    if (InGasWithoutMasks(c, hex))
        return false;
    const ListedLeader* leader = FirstLeaderOf(ParentOf(c));
    // Without a listed leader of its own formation a counter recovers on a roll of 1.
    if (!leader)
        return RollDie(6) == 1;
    const Counter& s = leader->leader->value;
    int quality = QualityOf(s);
    if (quality == 0)
        return false;
    // Halving comes before the mask's penalty, and both use whole numbers: quality 5 becomes 2,
    // then 1.
    if (s.HasStatus(Counter::OutOfCommand))
        quality /= 2;
    if (s.HasStatus(Counter::GasMask))
        quality -= 1;
    const int d = HexDistance(leader->x, leader->y, hex.x, hex.y);
    // The leader's influence fades with distance. Quality 5 in the same hex gives 6 and cannot
    // fail; one hex away 5 / 2 + 1 = 3, so a roll of 1 to 3 recovers.
    return quality / (d + 1) + 1 >= RollDie(6);
}

// Lets one counter recover by at most a few steps and returns whether it changed. It depends on
// being called in stack order, because m_restFlag carries a team's rest on to the weapons that
// follow it.
bool Command::RecoverCounter(Node* node, HexPos hex)
{
    Counter& c = node->value;
    bool changed = false;
    if (c.HasStatus(Counter::Charging))
    {
        c.ClearStatus(Counter::Charging);
        changed = true;
        if (IsLeader(c))
            return true;
        // A charge ends in disruption for all but leaders, and the test just below may lift it in
        // the same phase.
        c.SetStatus(Counter::Disrupted);
    }
    if (c.HasStatus(Counter::Disrupted) && RecoveryPasses(node, hex))
    {
        c.ClearStatus(Counter::Disrupted);
        changed = true;
    }
    const bool firedUpon = c.HasStatus(Counter::UnderFire);
    // Pinned is handled after the disruption test, so the counter stays Disrupted at least until
    // the next recovery. Being under fire blocks this step and the demoralized one.
    if (c.HasStatus(Counter::Pinned) && !firedUpon)
    {
        c.ClearStatus(Counter::Pinned);
        c.SetStatus(Counter::Disrupted);
        return true;
    }
    if (c.HasStatus(Counter::Demoralized) && !firedUpon)
    {
        if (RollDie(6) == 1)
        {
            c.ClearStatus(Counter::Demoralized);
            c.SetStatus(Counter::Disrupted);
            changed = true;
        }
        // A demoralized counter not under fire leaves here whatever it rolled and gains no rest.
        return changed;
    }

    // Rest: a team or leader left alone rests, and the weapons behind it
    // with it; vehicles never do.
    bool rests = false;
    if (c.IsVehicle())
    {
        m_restFlag = false;
    }
    else if (IsTeamOrLeader(c))
    {
        if (c.HasStatus(Counter::Acted) || firedUpon)
            m_restFlag = false;
        else
            m_restFlag = rests = true;
    }
    else if (c.IsWeapon())
    {
        rests = m_restFlag;
    }
    if (rests && c.Condition() < 100)
    {
        const double rest = Parameter(Parameters::Rest + (Side() == 1 ? 1 : 0));
        // The draw scales the side's parameter by up to about two, so the gain averages near the
        // parameter itself. With a parameter of 5 a draw of 0.5 gives 5 points; fractions are cut
        // off.
        const int gain = static_cast<int>(2.0 * RandomFraction() * rest);
        if (gain > 0 && !c.HasStatus(Counter::GasMask) && !HasHexFlags(hex.x, hex.y, HexGas))
        {
            c.SetCondition(std::min(c.Condition() + gain, 100));
            changed = true;
        }
    }
    return changed;
}

// Tests command first and then, if recover is set, restores the side's counters. Changed hexes are
// added to the caller's list, which is not emptied here.
void Command::PhaseRecovery(List<HexPos>& hexes, bool recover)
{
    BuildLeaderList();
    // Levels run upwards so that a superior with a lower level number has its status settled
    // before its subordinates are tested. Leaders without a formation keep their status.
    for (int level = 0; level <= 5; ++level)
        for (const ListNode<ListedLeader>* e = m_leaders.First(); e; e = e->next)
        {
            const Item* formation = ParentOf(e->value.leader->value);
            // A leader that comes into or falls out of command changes its
            // hex for every other machine, which learns it from the list.
            if (formation && formation->Level() == level && CommandTest(e->value))
                hexes.AddUnique(HexPos(e->value.x, e->value.y));
        }
    if (recover)
    {
        for (int x = 0; x < Width(); ++x)
            for (int y = 0; y < Height(); ++y)
            {
                if (SideOfNationality(HexNationality(x, y)) != Side())
                    continue;
                // Rest must not carry over from the stack of the hex before.
                m_restFlag = false;
                bool changed = false;
                for (Node* n = StackAt(x, y).First(); n; n = n->next)
                {
                    // Has to run before the marks are cleared, since it reads both of them to
                    // decide on recovery and rest.
                    if (RecoverCounter(n, HexPos(x, y)))
                        changed = true;
                    // The acted and fired-upon marks last one phase; clearing
                    // a mark that was set changes the hex as much as recovery.
                    if (n->value.HasStatus(Counter::Acted | Counter::UnderFire))
                    {
                        n->value.ClearStatus(Counter::Acted | Counter::UnderFire);
                        changed = true;
                    }
                }
                if (changed)
                    hexes.AddUnique(HexPos(x, y));
            }
    }
    // The node pointers would go stale once counters move, so the list does not outlive the call.
    m_leaders.Clear();
}

// --- Rally -----------------------------------------------------------------------------------

bool Command::Rally(const Selection& selection, int& rallied)
{
    // Set before the checks, so a refused rally reports 0.
    rallied = 0;
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y) || SideOfNationality(HexNationality(hex.x, hex.y)) != Side())
        return Refuse("Selected hex does not contain valid units to rally");
    if (!HexHasPinnedOrDemoralized(hex.x, hex.y))
        return Refuse("There are no Demoralized or Pinned units in current hex");
    List<Counter>& stack = StackAt(hex.x, hex.y);
    bool anyLeader = false;
    for (const Node* n : selection.Nodes(stack))
        anyLeader = anyLeader || IsLeader(n->value);
    if (selection.IsEmpty() || !anyLeader)
        return Refuse("No leaders have been selected to rally");
    Node* leaderNode = FirstActingLeader(selection);
    if (!leaderNode)
        return Refuse("Leader has insufficient movement points to rally");

    Counter& leader = leaderNode->value;
    const int quality = QualityOf(leader);
    const Item* formation = ParentOf(leader);
    const bool motivator = HasMotivator(leaderNode);
    const bool masks = leader.HasStatus(Counter::GasMask);
    const bool gas = HasHexFlags(hex.x, hex.y, HexGas);
    for (Node* n = stack.First(); n; n = n->next)
    {
        Counter& c = n->value;
        // Example: a quality 4 leader with a counter of his own formation starts at 3, loses 1
        // without a motivator and gains 1 when he wears no mask, so 3 succeeds on a roll of 1 to
        // 3. Counters outside the formation start at 1, and a quality 0 leader's own start at 3.
        int value = formation && formation->Contains(c.GetItem()) ? (quality == 0 ? 3 : quality - 1) : 1;
        if (!motivator)
            --value;
        if (!masks)
            ++value;
        bool changed = false;
        // Demoralized counters can be rallied only without a mask, outside gas and by a leader of
        // quality above 0.
        if (c.HasStatus(Counter::Demoralized) && !c.HasStatus(Counter::GasMask) && !gas && quality > 0)
        {
            if (value >= RollDie(6))
            {
                c.ClearStatus(Counter::Demoralized);
                c.SetStatus(Counter::Disrupted);
                changed = true;
            }
        }
        else if (c.HasStatus(Counter::Pinned))
        {
            if (value >= RollDie(6))
            {
                c.ClearStatus(Counter::Pinned);
                c.SetStatus(Counter::Disrupted);
                changed = true;
            }
            else if (quality == 0)
            {
                c.ClearStatus(Counter::Pinned);
                c.SetStatus(Counter::Demoralized);
                changed = true;
            }
        }
        if (changed)
        {
            // Only changed counters pay and are counted, in whichever direction they changed.
            c.AddSpent(Allowance(c) / 3);
            ++rallied;
        }
    }
    // The leader pays his third and loses Hidden even when nobody responded. The cost is added
    // before it is shared, so that the cargo receives the new amount.
    leader.AddSpent(Allowance(leader) / 3);
    leader.ClearStatus(Counter::Hidden);
    ShareSpentWithCargo(leaderNode);
    return true;
}

String Command::RallyText(const Selection& selection, int& rallied)
{
    // The message is read only after a refusal, because success does not clear an older text.
    return Rally(selection, rallied) ? String("") : m_commandMessage;
}

// --- Special charge ---------------------------------------------------------------------------

void Command::ChargeArea(const Node* leaderNode, HexPos hex, bool success, List<HexPos>& hexes)
{
    const Item* formation = ParentOf(leaderNode->value);
    if (!formation)
        return;
    const int radius = CommandRadius(leaderNode->value);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ClampSquare(hex.x, hex.y, radius, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            // The clamped square is only a bound; its corners lie outside the radius and are
            // dropped here.
            if (HexDistance(hex.x, hex.y, x, y) > radius)
                continue;
            bool any = false;
            for (Node* n = StackAt(x, y).First(); n; n = n->next)
            {
                Counter& c = n->value;
                if (!IsTeamOrLeader(c) || !formation->Contains(c.GetItem()))
                    continue;
                // Units carried by vehicles and those tied to crewed weapons or guns neither
                // charge nor suffer from a failed attempt.
                if (IsVehicleBorne(n) || CarriesCrewServedWeapon(n) || CrewsGun(n))
                    continue;
                any = true;
                if (success)
                {
                    c.SetStatus(Counter::Charging);
                    c.ClearStatus(Counter::OnGround | Counter::Pinned | Counter::Demoralized | Counter::Disrupted);
                }
                else if (IsTeam(c))
                {
                    c.ClearStatus(Counter::Pinned | Counter::Disrupted);
                    c.SetStatus(Counter::Demoralized);
                }
            }
            if (any)
                hexes.AddUnique(HexPos(x, y));
        }
}

// The checks up to the choice of leader cost nothing. From there on the attempt is used up,
// whether or not the morale test succeeds.
bool Command::AttemptCharge(const Selection& selection, List<HexPos>& hexes)
{
    const HexPos hex = selection.Hex();
    if (!SpecialChargeEnabled())
        return RefuseCharge("Berserk attacks have not been enabled for this game");
    if (!Contains(hex.x, hex.y) || SideOfNationality(HexNationality(hex.x, hex.y)) != Side())
        return RefuseCharge("Cannot conduct %s Charge of other side");
    if (!HasBerserkAbility(HexNationality(hex.x, hex.y)))
        return RefuseCharge("Only specified leaders can %s Charge");
    if (SpecialChargeAllowance() <= 0)
        return RefuseCharge("Limit to number of %s Charge attempts has been reached");
    Node* leaderNode = nullptr;
    for (Node* n : selection.Nodes(StackAt(hex.x, hex.y)))
        if (IsLeader(n->value) && n->value.Spent() == 0 && !n->value.HasStatus(Counter::Charging))
        {
            leaderNode = n;
            break;
        }
    if (!leaderNode)
        return RefuseCharge("No valid leaders have been selected to %s Charge");

    SetSpecialChargeAllowance(SpecialChargeAllowance() - 1);
    Counter& leader = leaderNode->value;
    const int quality = QualityOf(leader);
    // The roll may not exceed this value: quality 4 passes on 1 to 4, with a motivator on 1 to 5,
    // and a mask takes one off. Quality 0 counts as 4.
    int test = HasMotivator(leaderNode) ? (quality == 0 ? 5 : quality + 1) : (quality == 0 ? 4 : quality);
    if (leader.HasStatus(Counter::GasMask))
        --test;
    if (RollDie(6) > test)
    {
        // Only a leader of quality 0 drags his formation down with him when he fails.
        if (quality == 0)
            ChargeArea(leaderNode, hex, false, hexes);
        // Using up the whole allowance also keeps him from a second attempt, which requires
        // nothing spent.
        leader.SetSpent(Allowance(leader));
        return RefuseCharge("Leader has failed morale test for %s Charge");
    }
    ChargeArea(leaderNode, hex, true, hexes);
    return true;
}

String Command::ChargeText(const Selection& selection, List<HexPos>& hexes)
{
    return AttemptCharge(selection, hexes) ? String("") : m_commandMessage;
}

// --- Support -------------------------------------------------------------------------------------

bool Command::IsSupportCaller(const Node* node, HexPos hex) const
{
    if (SideOfNationality(HexNationality(hex.x, hex.y)) != Side())
        return false;
    const Counter& c = node->value;
    if (IsLeader(c))
        return CanAct(node, hex) && HexHasRadio(hex.x, hex.y);
    return c.IsVehicle() && VehicleHasRadio(node);
}

String Command::CallSupportText(const Selection& selection)
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y) || SideOfNationality(HexNationality(hex.x, hex.y)) != Side())
    {
        Refuse("Selected hex does not contain valid units to call support");
        return m_commandMessage;
    }
    bool caller = false;
    for (const Node* n : selection.Nodes(StackAt(hex.x, hex.y)))
        caller = caller || IsSupportCaller(n, hex);
    if (!caller)
    {
        Refuse("No valid leader or vehicle has been selected to call support");
        return m_commandMessage;
    }
    // The first fit leader selected pays a third of his allowance, even beside a calling vehicle;
    // a vehicle calling alone pays nothing.
    if (Node* leader = FirstActingLeader(selection))
        leader->value.AddSpent(Allowance(leader->value) / 3);
    return "";
}

bool Command::FindSupportCaller(HexPos& start, Selection& caller)
{
    // The loop ends on coming back to start, so start has to be a hex the scan can reach.
    if (!Contains(start.x, start.y))
        start = HexPos(0, 0);
    // Scans row by row, beginning with start itself and wrapping at the end. On a map 3 wide and 2
    // high, from (2, 0), the order is (2, 0), (0, 1), (1, 1), (2, 1), (0, 0), (1, 0).
    HexPos hex = start;
    do
    {
        int position = 1;
        for (const Node* n = StackAt(hex.x, hex.y).First(); n; n = n->next, ++position)
            if (IsSupportCaller(n, hex))
            {
                start = hex;
                caller = Selection(hex, {position});
                return true;
            }
        if (++hex.x >= Width())
        {
            hex.x = 0;
            if (++hex.y >= Height())
                hex.y = 0;
        }
    } while (!(hex == start));
    // Without a caller the selection is empty but still names the start hex.
    caller = Selection(start);
    return false;
}

bool Command::IsSupportCallerLeader(const Selection& selection, int itemId) const
{
    const HexPos hex = selection.Hex();
    if (!Contains(hex.x, hex.y) || !HexHasRadio(hex.x, hex.y))
        return false;
    // Only the first fit leader is compared, so a second one in the selection does not match even
    // with the right id.
    const Node* leader = FirstActingLeader(selection);
    return leader && leader->value.GetItem() && leader->value.GetItem()->Id() == itemId;
}

// --- Scatter --------------------------------------------------------------------------------------

int Command::RangeScatter(HexPos from, HexPos to)
{
    const int d = HexDistance(from.x, from.y, to.x, to.y);
    // One step for each ten hexes begun: distances 1 to 10 give 1, 11 gives 2.
    return d <= 0 ? 0 : (d + 9) / 10;
}

void Command::RandomWalk(HexPos& hex, int steps)
{
    if (!Contains(hex.x, hex.y))
        return;
    steps = std::min(steps, MaxWalkSteps);
    RandomChoice choice(&WalkGenerator());
    for (int i = 0; i < steps; ++i)
    {
        // Each step chooses afresh among staying and the neighbours on the map. The first offer
        // stands for staying; its result is not needed because next already holds the hex.
        choice.Reset(1);
        HexPos next = hex;
        choice.Offer();
        for (int side : kSides)
        {
            int nx = 0, ny = 0;
            if (Neighbour(Direction(side), hex.x, hex.y, nx, ny) && choice.Offer())
                next = HexPos(nx, ny);
        }
        hex = next;
    }
}

void Command::ScatterByLeader(HexPos& target, const UnitItem* item)
{
    RandomWalk(target, LeaderScatter(item));
}

void Command::ScatterFromCaller(HexPos& target, HexPos caller)
{
    // Five steps when the caller's hex is off the map, ten when it is on the map but holds no
    // valid caller.
    int steps = 5;
    if (Contains(caller.x, caller.y))
    {
        steps = 10;
        for (const Node* n = StackAt(caller.x, caller.y).First(); n; n = n->next)
        {
            if (!IsSupportCaller(n, caller))
                continue;
            // The first caller in the stack sets the steps: quality 4 gives 2, or 7 when the hex
            // has no set-up radio and the target is out of his sight.
            steps = LeaderRating(n->value.GetItem());
            const int mode = IsAirborneVehicleOrRider(n) ? 1 : 0;
            if (!HexHasSetUpRadio(caller.x, caller.y) && !CanSee(caller.x, caller.y, target.x, target.y, mode))
                steps += 5;
            break;
        }
    }
    RandomWalk(target, steps);
}

// Lets a target out of sight drift and returns true only when it ends in another hex; in all other
// cases the target keeps its value.
bool Command::CheckSupportTarget(HexPos& target, const Selection& firers)
{
    const HexPos firer = firers.Hex();
    if (!Contains(firer.x, firer.y) || !Contains(target.x, target.y))
        return false;
    int minimumRange = 0;
    bool airborneFirer = false;
    bool illumination = false;
    for (const Node* n : firers.Nodes(StackAt(firer.x, firer.y)))
    {
        // Weapons that cannot fire at the target have no say in the minimum range or the
        // illumination exception.
        if (!CanWeaponFireAt(n, firer, target))
            continue;
        if (const LoadType* load = CurrentLoad(n->value))
        {
            // The largest minimum range counts, so the drifted target stays usable for each of the
            // loads.
            minimumRange = std::max(minimumRange, load->minimumRange);
            illumination = illumination || load->HasFlag(LoadType::Illumination);
        }
        airborneFirer = airborneFirer || IsCarriedByAirborne(firer.x, firer.y, n);
    }
    // One illumination load among the firing weapons is enough to lift this bar and the one on
    // visible targets.
    if ((IsAirborneHex(target.x, target.y) || airborneFirer) && !illumination)
        return false;
    if (CanSee(firer.x, firer.y, target.x, target.y, 0) && !illumination)
        return false;

    // The target drifts among the hexes the firer cannot see, no farther
    // than it was and no nearer than the loads' minimum range.
    const int start = HexDistance(firer.x, firer.y, target.x, target.y);
    const int steps = std::min(RangeScatter(firer, target), MaxWalkSteps);
    RandomChoice choice(&DriftGenerator());
    HexPos drifted = target;
    for (int i = 0; i < steps; ++i)
    {
        choice.Reset(1);
        HexPos next = drifted;
        choice.Offer();
        for (int side : kSides)
        {
            int nx = 0, ny = 0;
            if (!Neighbour(Direction(side), drifted.x, drifted.y, nx, ny))
                continue;
            const int d = HexDistance(firer.x, firer.y, nx, ny);
            // The limit is the original distance, not that of the previous step, so several steps
            // cannot add up to a longer range. If no neighbour qualifies, the target stays where
            // it is for that step.
            if (d > start || d < minimumRange || CanSee(firer.x, firer.y, nx, ny, 0))
                continue;
            if (choice.Offer())
                next = HexPos(nx, ny);
        }
        drifted = next;
    }
    // Compared before target is overwritten; a drift that returns to its first hex counts as no
    // move.
    const bool moved = !(drifted == target);
    target = drifted;
    return moved;
}
