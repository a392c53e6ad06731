// The demo battle played to its end without a window: the scenario start,
// every phase start and turn advance of the engine, and for both sides in
// every phase scripted support calls, fires, moves and assaults chosen by a
// fixed policy. The test keeps its own ledger of what happened (the men,
// leaders, vehicles and guns each action cost, the objectives units moved
// into) and works the victory points out from it by the scoring rules; they
// must equal the engine's. Two runs with the same seeds give the same state
// after every phase.

#include "Column.h"
#include "DemoFolder.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Item.h"
#include "LoadType.h"
#include "Objective.h"
#include "Parameters.h"
#include "Random.h"
#include "Sha256.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using demo_fixture::DemoSetting;
using demo_fixture::FileText;
using demo_fixture::kDemo;

using Engine = Column;
using Node = ListNode<Counter>;

// What the ledger knows of one unit of the order of battle on the map.
struct UnitState
{
    // No case in Account matches -1, so a default state stands for a unit that is no longer on the
    // map.
    int kind = -1;
    int side = -1;
    int strength = 0;  // men of a team, pieces of a weapon: its intact counters summed
    // True once one counter of the unit is found without the Destroyed status. A weapon with three
    // counters, two of them destroyed, is still intact.
    bool intact = false;
};

// Every unit on the map by item id, and the ids in each hex.
struct Snapshot
{
    std::map<int, UnitState> units;
    // Holds destroyed units too. A hex with no units has no entry, so lookups must test for end().
    std::map<std::pair<int, int>, std::set<int>> hexes;
    // Borrowed pointers into the engine. Account reads them from the earlier snapshot after the
    // action has run, so the items must outlive the action.
    std::map<int, const UnitItem*> items;
};

// Folds the counters on the map into one entry per item id. Two intact counters of one team with
// strengths 4 and 3 become a single unit of strength 7.
Snapshot Take(const Engine& e)
{
    Snapshot s;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
            for (const Node* n = e.StackAt(x, y).First(); n; n = n->next)
            {
                const UnitItem* item = n->value.GetItem();
                if (!item)
                    continue;
                UnitState& u = s.units[item->Id()];
                u.kind = item->Kind();
                u.side = SideOfNationality(item->Nationality());
                // A destroyed counter adds no strength, but its id still goes into units and
                // hexes. That way a wreck lying in a hex is not later taken for a unit that has
                // just entered.
                const bool destroyed = n->value.HasStatus(Counter::Destroyed);
                if (!destroyed)
                {
                    u.strength += n->value.Strength();
                    u.intact = true;
                }
                s.items[item->Id()] = item;
                s.hexes[{x, y}].insert(item->Id());
            }
    return s;
}

// The points a lost vehicle costs its side: 4 per crew man for a
// helicopter or heavy armour (above 47), 2 for light armour (below 24),
// else 3.
int VehiclePoints(const UnitItem& item)
{
    // The helicopter test comes first, so a lightly armoured helicopter still costs 4 per man.
    // With a crew of 5, armour 23 costs 10, armour 24 to 47 costs 15 and armour 48 costs 20.
    const VehicleType* type = item.GetVehicleType();
    if (!type)
        return 0;
    const int crew = type->crew;
    if (type->HasFlag(VehicleType::Helicopter) || type->armor > 47)
        return 4 * crew;
    if (type->armor < 24)
        return 2 * crew;
    return 3 * crew;
}

// Play fills the starting totals from the engine, Account adds what each action did, and
// ObjectivePoints is read once at the end. The objectives are the ledger's own copies, so a change
// of owner is worked out here and not read back from the engine.
struct Ledger
{
    // Loss points by row (vehicles, men, leaders, guns) and side.
    std::array<std::array<long long, 2>, 4> points{};
    // Objectives: hex, type, points, owner nationality.
    struct Held
    {
        HexPos hex;
        int type = -1;
        int points = 0;
        int owner = -1;
    };
    std::vector<Held> objectives;
    // Points the scenario scored before it opens (no side scores turn by
    // turn here, so they stay).
    long long scored = 0;
    int lossEvents = 0;
    int objectivesTaken = 0;

    void Charge(int row, int side, long long value)
    {
        // A side other than 0 or 1 has no column and gets no points, yet the event is still
        // counted.
        if (side == 0 || side == 1)
            points[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] += value;
        ++lossEvents;
    }

    // What one action did: the units that lost men, died or were destroyed,
    // and the objectives units moved into.
    void Account(const Engine& e, const Snapshot& before, const Snapshot& after)
    {
        for (const auto& [id, was] : before.units)
        {
            // A unit already lost before the action is passed over, so its loss is not charged a
            // second time by later actions.
            if (!was.intact)
                continue;
            const auto found = after.units.find(id);
            // A unit missing from the later snapshot gets the default state, with strength 0 and
            // not intact, and so counts as wholly lost.
            const UnitState now = found == after.units.end() ? UnitState() : found->second;
            const UnitItem& item = *before.items.at(id);
            switch (was.kind)
            {
            case KindTeam:
                // Only a drop is charged, one point per man: from 10 to 7 costs the side 3, and
                // from 10 to gone costs 10.
                if (now.strength < was.strength)
                    Charge(1, was.side, was.strength - now.strength);
                break;
            case KindLeader:
                // A leader is worth a flat 2 points, whatever his strength was.
                if (!now.intact || now.strength <= 0)
                    Charge(2, was.side, 2);
                break;
            case KindVehicle:
                // Vehicles are all or nothing: the points fall due when the last intact counter is
                // gone, not while the strength drops.
                if (!now.intact)
                    Charge(0, was.side, VehiclePoints(item));
                break;
            case KindWeapon:
            {
                const WeaponType* type = item.GetWeaponType();
                // Only towed and fixed guns cost points; other weapons can be lost free of charge.
                // Each lost piece costs three times its crew, so going from 3 pieces to 1 with a
                // crew of 4 charges 2 * 4 * 3 = 24.
                if (type && (type->HasFlag(WeaponType::TowedGun) || type->HasFlag(WeaponType::FixedGun)) &&
                    now.strength < was.strength)
                    Charge(3, was.side, static_cast<long long>(was.strength - now.strength) * type->crew * 3);
                break;
            }
            default:
                break;
            }
        }
        // A hex that a unit entered takes the side of its units when they
        // stand on the ground: an objective goes over to them, a capture
        // objective is taken once.
        for (Held& o : objectives)
        {
            const auto was = before.hexes.find({o.hex.x, o.hex.y});
            const auto now = after.hexes.find({o.hex.x, o.hex.y});
            if (now == after.hexes.end())
                continue;
            bool entered = false;
            // A unit has entered if its id is in the hex now and was not there before. With {4}
            // before and {4, 9} after, unit 9 entered; units that merely stayed change nothing.
            for (int id : now->second)
                if (was == before.hexes.end() || was->second.count(id) == 0)
                    entered = true;
            // This asks the live engine and not the snapshot, so Account must run straight after
            // the action, while the engine still matches the later snapshot.
            if (!entered || !e.HasGroundUnits(o.hex.x, o.hex.y))
                continue;
            const int nationality = e.HexNationality(o.hex.x, o.hex.y);
            // Sides are compared, not nationalities: a unit of another nationality on the owner's
            // side leaves the owner as it was.
            if (SideOfNationality(o.owner) == SideOfNationality(nationality))
                continue;
            // A held objective keeps its points and may change hands any number of times.
            if (o.type == Objective::Held)
            {
                o.owner = nationality;
                ++objectivesTaken;
            }
            else if (o.type == Objective::Capture && o.points >= 1)
            {
                o.owner = nationality;
                // The negative sign marks the objective as taken. It makes the test for at least 1
                // point fail from then on, and ObjectivePoints recognises a completed capture by
                // it.
                o.points = -o.points;
                ++objectivesTaken;
            }
        }
    }

    // Totals the objectives as seen by the first side: a positive result favours it, a negative
    // one the other side.
    long long ObjectivePoints(const Engine& e) const
    {
        const int first = e.FirstSide();
        long long total = 0;
        for (const Held& o : objectives)
        {
            const int s = SideOfNationality(o.owner);
            const long long p = o.points;
            const long long signedP = s == first ? p : -p;
            switch (o.type)
            {
            case Objective::Held:
                // Counts only while the first side owns it; in the other side's hands it adds
                // nothing and does not subtract.
                total += s == first ? p : 0;
                break;
            case Objective::Exit:
                total += signedP;
                break;
            case Objective::Capture:
                // An untaken capture objective still has positive points and scores nothing. One
                // worth 20 is stored as -20 once taken, and adds 20 if the first side took it or
                // -20 if the other did.
                if (p < 0)
                    total += s == first ? -p : p;
                break;
            case Objective::Collateral:
                // Positive points count at once, signed by the owner's side. Otherwise they count
                // only if the hex now belongs to the side opposing the owner.
                if (p > 0 || SideOfNationality(e.HexNationality(o.hex.x, o.hex.y)) == OtherSide(s))
                    total += signedP;
                break;
            default:
                break;
            }
        }
        return total;
    }
};

// Men of the other side standing in a side's hexes.
long long Prisoners(const Engine& e, int side)
{
    // Worked out from the position on the map at the time of the call, by the nationality of the
    // hex a counter stands in, so nothing has to be booked during play.
    long long men = 0;
    for (int x = 0; x < e.Width(); ++x)
        for (int y = 0; y < e.Height(); ++y)
        {
            if (SideOfNationality(e.HexNationality(x, y)) != side)
                continue;
            for (const Node* n = e.StackAt(x, y).First(); n; n = n->next)
            {
                const UnitItem* item = n->value.GetItem();
                if (item && item->HasMen() && SideOfNationality(item->Nationality()) == OtherSide(side))
                    men += n->value.Strength();
            }
        }
    return men;
}

// The text that Play hashes after each phase. Besides the battle file it holds the spotting values
// of both sides, so two runs that differ only in what a side has spotted give different hashes.
std::string StateText(const Engine& e)
{
    std::ostringstream out;
    e.WriteBattleFile(out);
    for (int side = 0; side < 2; ++side)
        for (int y = 0; y < e.Height(); ++y)
        {
            for (int x = 0; x < e.Width(); ++x)
                out << e.SpottedValue(side, x, y);
            out << '\n';
        }
    return out.str();
}

// The results of one run, held by value so that they outlast the engine, which is gone when Play
// returns.
struct Battle
{
    std::vector<std::string> hashes;  // after every phase
    std::string log;
    int phases = 0;
    int supportCalls = 0;
    int supportShots = 0;
    int fires = 0;
    // Fires whose result text was neither empty nor "0".
    int effectiveFires = 0;
    int steps = 0;
    int assaults = 0;
    long long engineVictory = 0;
    long long ledgerVictory = 0;
    int engineLevel = -1;
    int ledgerLevel = -1;
    int objectivesTaken = 0;
    std::array<std::array<long long, 2>, 4> engineRows{};
    std::array<std::array<long long, 2>, 4> ledgerRows{};
    int ledgerEvents = 0;
};

// Plays whichever side the engine says is to move, and books the outcome in the ledger. It must be
// built after StartScenario, since the constructor copies the objectives from the map.
class Player
{
public:
    explicit Player(Engine& engine) : e(engine)
    {
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
            {
                const Objective& o = e.ObjectiveAt(x, y);
                if (o.type == Objective::None)
                    continue;
                ledger.objectives.push_back(Ledger::Held{HexPos(x, y), o.type, o.points, o.owner});
                if (o.type == Objective::Collateral)
                    collateral.push_back(HexPos(x, y));
            }
    }

    // Runs one action and books what it did.
    template <class Action>
    void Act(Action action)
    {
        // Whatever changes men or positions has to go through here, or the ledger misses it. The
        // second snapshot is taken only after the action has returned.
        const Snapshot before = Take(e);
        action();
        ledger.Account(e, before, Take(e));
    }

    void Log(const std::string& line) { battle.log += line + "\n"; }

    int Enemy() const { return OtherSide(e.Side()); }

    bool IsEnemyTarget(HexPos h) const
    {
        // Follows e.Side(), so the same test serves both players. The hex must belong to the enemy
        // and hold both an active and a visible unit.
        return SideOfNationality(e.HexNationality(h.x, h.y)) == Enemy() && e.HexHasActiveUnit(h.x, h.y) &&
               e.HexHasVisibleUnit(h.x, h.y);
    }

    // No collateral objective within the given distance: the script keeps
    // its shots clear of them, whose points grow by a roll of the fire.
    bool ClearOfCollateral(HexPos target, int distance) const
    {
        // The limit itself is too close: with a distance of 13, a target exactly 13 hexes from a
        // collateral objective is refused.
        for (const HexPos& c : collateral)
            if (HexDistance(c.x, c.y, target.x, target.y) <= distance)
                return false;
        return true;
    }

    // The nearest hex (first in hex order on a tie) that qualifies.
    template <class Test>
    HexPos Nearest(HexPos from, Test test) const
    {
        // If no hex qualifies, this default position is returned, and callers detect that with
        // e.Contains. They must make that check before using the result.
        HexPos best;
        int bestDistance = INT_MAX;
        for (int x = 0; x < e.Width(); ++x)
            for (int y = 0; y < e.Height(); ++y)
            {
                const int d = HexDistance(from.x, from.y, x, y);
                // The strict comparison keeps the first hex on a tie. The distance is tested
                // first, so the caller's costlier test runs only for hexes that would improve the
                // result.
                if (d < bestDistance && test(HexPos(x, y)))
                {
                    best = HexPos(x, y);
                    bestDistance = d;
                }
            }
        return best;
    }

    // An entry goes through two stages. With callState -1 a successful call only sets the turn of
    // arrival; in a later phase of the same side, when callState equals the turn number, a second
    // call brings the fire.
    void Support()
    {
        for (ListNode<SupportEntry>* node = e.Support().First(); node; node = node->next)
        {
            SupportEntry& entry = node->value;
            if (!entry.unit || SideOfNationality(entry.unit->Nationality()) != e.Side() || entry.callsLeft <= 0 ||
                entry.callState == 0)
                continue;
            // Any other value is a turn that is not the current one, so the entry is left alone.
            const bool available = entry.callState == e.TurnNumber();
            if (!available && entry.callState != -1)
                continue;
            HexPos start(0, 0);
            Selection caller;
            if (!e.FindSupportCaller(start, caller))
                continue;
            String refusal;
            Act([&] { refusal = e.CallSupportText(caller); });
            // An empty text means the call was accepted.
            if (refusal.Length() != 0)
                continue;
            ++battle.supportCalls;
            if (!available)
            {
                entry.callState = e.RandomTurnInWindow(entry);
                Log("support called for turn " + std::to_string(entry.callState));
                continue;
            }
            const HexPos callerHex = caller.Hex();
            HexPos target = Nearest(callerHex, [&](HexPos h) {
                // The margin is the spread of the load plus 10 hexes: a spread of 3 keeps the
                // target more than 13 hexes from each collateral objective.
                return IsEnemyTarget(h) && ClearOfCollateral(h, e.LoadSpread(entry.unit, 0, 0, h) + 10);
            });
            // Without a target the entry is left before CountDown, although the call itself has
            // been made.
            if (!e.Contains(target.x, target.y))
                continue;
            // Done once before the loop, so the shots of this call share one aiming hex.
            e.ScatterFromCaller(target, callerHex);
            for (int shot = 0; shot < entry.shots; ++shot)
            {
                String text;
                // Each shot is booked on its own, so the losses of one shot are measured from the
                // state the previous one left.
                Act([&] { text = e.SupportFireText(entry.unit, 0, 0, target); });
                ++battle.supportShots;
                Log("support at " + std::to_string(target.x) + "," + std::to_string(target.y) + ": " + text.c_str());
            }
            // Once per call, after its last shot, and not once per shot.
            entry.CountDown();
        }
    }

    void Fires(int limit)
    {
        // hex, position and found form the cursor of NextUnitHex and must keep their values
        // between rounds; resetting them inside the loop would start the search over.
        HexPos hex;
        bool found = false;
        int position = -1;
        // Only a shot actually fired counts towards the limit. Weapons without a load or a target
        // are passed over, and the loop then ends when NextUnitHex finds no further unit.
        for (int fired = 0; fired < limit;)
        {
            e.NextUnitHex(hex, Scenario::NextUnitCanFire, &position, found);
            if (!found)
                break;
            // NextUnitHex counts positions from one lower than FindNth and Selection do, hence the
            // + 1 here and in the firer below.
            const Node* weapon = e.StackAt(hex.x, hex.y).FindNth(position + 1);
            const LoadType* load = weapon ? e.CurrentLoad(weapon->value) : nullptr;
            if (!load)
                continue;
            const Selection firer(hex, {position + 1});
            // The cheap range test comes first and CanFireAtUnitsInHex last, so the engine is
            // asked for a line of fire only for hexes that pass the rest.
            const HexPos target = Nearest(hex, [&](HexPos h) {
                return HexDistance(hex.x, hex.y, h.x, h.y) <= load->effectiveRange && IsEnemyTarget(h) &&
                       ClearOfCollateral(h, e.MaxLoadSpread(firer, h)) && e.CanFireAtUnitsInHex(weapon, hex, h);
            });
            if (!e.Contains(target.x, target.y))
                continue;
            String text;
            Act([&] { text = e.FireText(firer, target); });
            ++fired;
            ++battle.fires;
            if (text.Length() != 0 && text != "0")
                ++battle.effectiveFires;
            Log("fire " + std::to_string(hex.x) + "," + std::to_string(hex.y) + " at " + std::to_string(target.x) +
                "," + std::to_string(target.y) + ": " + text.c_str());
        }
    }

    // Sends up to limit stacks towards an enemy or an objective, each for at most six hexes. A
    // stack counts towards the limit even if its path is empty or its first step is refused.
    void Moves(int limit)
    {
        // Ids of units already dealt with. The scan runs by rising x and y, so a unit that moved
        // to a hex further on would otherwise be met again and moved twice.
        std::set<int> moved;
        int stacks = 0;
        for (int x = 0; x < e.Width() && stacks < limit; ++x)
            for (int y = 0; y < e.Height() && stacks < limit; ++y)
            {
                const HexPos from(x, y);
                if (SideOfNationality(e.HexNationality(x, y)) != e.Side() || !e.HexHasActiveUnit(x, y))
                    continue;
                const Node* lead = e.FirstNonWeaponCounter(x, y);
                if (!lead || !lead->value.GetItem() || moved.count(lead->value.GetItem()->Id()) ||
                    lead->value.Spent() != 0)
                    continue;
                const HexPos enemy = Nearest(from, [&](HexPos h) { return IsEnemyTarget(h); });
                // With no visible enemy on the map, or one already adjacent, the stack stays where
                // it is.
                if (!e.Contains(enemy.x, enemy.y) || HexDistance(x, y, enemy.x, enemy.y) <= 1)
                    continue;
                // Every other stack makes for the nearest objective the side
                // does not hold, when there is one within twelve hexes.
                HexPos goal = enemy;
                if (stacks % 2 == 1)
                {
                    const HexPos objective = Nearest(from, [&](HexPos h) {
                        const Objective& o = e.ObjectiveAt(h.x, h.y);
                        return (o.type == Objective::Held || o.type == Objective::Capture) &&
                               SideOfNationality(o.owner) != e.Side() && !(h == from);
                    });
                    if (e.Contains(objective.x, objective.y) &&
                        HexDistance(x, y, objective.x, objective.y) <= 30)
                        goal = objective;
                }
                // The whole hex is marked, including units that do not go along with the lead.
                for (const Node* n = e.StackAt(x, y).First(); n; n = n->next)
                    if (n->value.GetItem())
                        moved.insert(n->value.GetItem()->Id());
                // The first unit of the hex with what it carries.
                Selection selection(from, {e.StackAt(x, y).IndexOf(lead)});
                List<HexPos> path;
                // As the automatic opponent does: the limited search when the
                // plain one falls short.
                if (e.FindPath(from, goal, selection, path) != 0)
                    e.FindPathLimited(from, goal, selection, path);
                ++stacks;
                int steps = 0;
                // The path begins with the hex the unit stands in, so the walk starts at its
                // second entry: a path of 4 hexes gives 3 steps. An empty path gives none.
                for (const ListNode<HexPos>* p = path.First() ? path.First()->next : nullptr; p && steps < 6;
                     p = p->next, ++steps)
                {
                    // Tested again before each step, because moving can bring an enemy into view
                    // that was unseen when the path was found.
                    if (IsEnemyTarget(p->value))
                        break;
                    String text;
                    // Booking step by step matters: one snapshot pair around the whole move would
                    // miss an objective that the unit only passed through.
                    Act([&] { text = e.MoveUnits(p->value, selection); });
                    if (text.Length() != 0)
                    {
                        Log(std::string("move refused: ") + text.c_str());
                        break;
                    }
                    ++battle.steps;
                }
            }
    }

    // For each enemy hex, tries the neighbouring hexes of the side to move until one assault is
    // accepted. Refused attempts count towards the limit as well.
    void Assaults(int limit)
    {
        int tried = 0;
        for (int x = 0; x < e.Width() && tried < limit; ++x)
            for (int y = 0; y < e.Height() && tried < limit; ++y)
            {
                const HexPos defender(x, y);
                if (!IsEnemyTarget(defender))
                    continue;
                for (Direction d = Direction::Up; d.IsValid() && tried < limit; d = d.Next())
                {
                    int ax = 0, ay = 0;
                    // Neighbour returns false where there is no hex in that direction, and ax and
                    // ay are then not used.
                    if (!e.Neighbour(d, x, y, ax, ay) || SideOfNationality(e.HexNationality(ax, ay)) != e.Side() ||
                        !e.HexHasActiveUnit(ax, ay))
                        continue;
                    const Selection attackers = Selection::All(HexPos(ax, ay), e.StackAt(ax, ay).Count());
                    // This declares the assault and runs outside Act; what it costs is booked when
                    // ResolveText plays it out. An empty text means it was accepted and has to be
                    // resolved.
                    String refusal = e.AssaultText(attackers, defender);
                    ++tried;
                    if (refusal.Length() != 0)
                    {
                        Log(std::string("assault refused: ") + refusal.c_str());
                        continue;
                    }
                    String result;
                    Act([&] { result = e.ResolveText(); });
                    ++battle.assaults;
                    Log("assault on " + std::to_string(x) + "," + std::to_string(y) + ": " + result.c_str());
                    // The defending hex may have changed hands by now and is not tested again in
                    // this loop, so the remaining directions are dropped.
                    break;
                }
            }
    }

    // Not owned: the engine must outlive the player.
    Engine& e;
    Ledger ledger;
    Battle battle;
    std::vector<HexPos> collateral;
};

// Uses the same layout as Ledger::points, row first and then side, so the two can be assigned and
// compared directly.
std::array<std::array<long long, 2>, 4> EngineRows(const Engine& e)
{
    std::array<std::array<long long, 2>, 4> rows{};
    for (int row = 0; row < 4; ++row)
        for (int side = 0; side < 2; ++side)
            rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)] = e.LossPoints(row, side);
    return rows;
}

Battle Play(std::uint32_t seed)
{
    // The two seeds differ only in their upper 16 bits: 777 is 0x309, which gives 0xa5a50309 and
    // 0x309. The setting is made before the engine and stays in scope for the whole battle.
    DemoSetting setting(seed ^ 0xa5a50000u, seed);
    Engine e;
    std::istringstream demo(FileText(kDemo + "/demo.scn"));
    EXPECT_TRUE(e.StartScenario(demo, 0)) << e.ReadError().c_str();
    EXPECT_EQ(e.ScoringSide(), -1);  // no losses scored turn by turn: the ledger need not
    Player player(e);
    // The scenario's own tallies of the fighting before it opens.
    player.ledger.points = EngineRows(e);
    player.ledger.scored = e.ScoredPoints();
    // 200 is only a stop against a battle that never ends; normally AdvancePhase ends the loop by
    // returning false.
    for (int phase = 0; phase < 200; ++phase)
    {
        // BeginPhase is not run through Act, so a loss in it would go unbooked. Comparing the rows
        // before and after shows that there was none.
        const auto rowsBefore = EngineRows(e);
        List<ArrivalNotice> arrivals;
        List<int> releases, withdrawals;
        List<HexPos> hexes;
        const String events = e.BeginPhase(arrivals, releases, withdrawals, hexes);
        // The phase start costs no one anything.
        EXPECT_EQ(EngineRows(e), rowsBefore) << "phase " << phase;
        player.Log("phase " + std::to_string(phase) + " side " + std::to_string(e.Side()) + " turn " +
                   std::to_string(e.TurnNumber()) + ": " + events.c_str());

        player.Support();
        player.Fires(10);
        player.Moves(12);
        player.Assaults(4);
        ++player.battle.phases;
        // Hashed after the side's actions but before AdvancePhase, whose effects therefore show up
        // only in the next phase's hash.
        player.battle.hashes.push_back(sha256::Hex(StateText(e)));

        const auto rowsAtEnd = EngineRows(e);
        // Also runs outside Act, hence the second comparison of the loss rows around it.
        const bool more = e.AdvancePhase();
        EXPECT_EQ(EngineRows(e), rowsAtEnd);
        if (!more)
            break;
    }

    Battle& b = player.battle;
    int counts[10];
    int points[10];
    // The first eight entries are the four loss rows with the two sides interleaved: row 2 of side
    // 1 is at 2 * 2 + 1 = 5. Entries 8 and 9 hold one figure per side that is taken off its
    // losses.
    e.GetTallies(counts, points);
    long long net[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
    {
        for (int row = 0; row < 4; ++row)
            net[side] += points[side + 2 * row];
        net[side] -= points[8 + side];
    }
    const int first = e.FirstSide();
    // The first side gains what the other side lost and pays for its own losses. With net losses
    // of 30 for the first side and 50 for the other, 20 is added.
    b.engineVictory = e.VictoryPoints() + net[1 - first] - net[first];

    long long ledgerNet[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
    {
        for (int row = 0; row < 4; ++row)
            ledgerNet[side] += player.ledger.points[static_cast<std::size_t>(row)][static_cast<std::size_t>(side)];
        // The ledger's counterpart of entries 8 and 9: men of the other side in this side's hexes,
        // times the capture factor, reduce what its losses cost.
        ledgerNet[side] -= Prisoners(e, side) * e.Parameter(Parameters::CaptureFactor);
    }
    b.ledgerVictory =
        player.ledger.ObjectivePoints(e) + player.ledger.scored + ledgerNet[1 - first] - ledgerNet[first];
    b.engineRows = EngineRows(e);
    b.ledgerRows = player.ledger.points;
    b.ledgerEvents = player.ledger.lossEvents;
    b.objectivesTaken = player.ledger.objectivesTaken;
    // The victory level of the ledger's points by the scenario's thresholds.
    const long long v = b.ledgerVictory;
    // The outer thresholds are tested before the inner ones, as a value beyond the outer one also
    // passes the inner. With thresholds 10, 20, 30 and 40, 5 gives level 0, 20 gives 1, 25 gives
    // 2, 35 gives 3 and 40 gives 4.
    int level = 2;
    if (v <= e.VictoryThreshold(0))
        level = 0;
    else if (v <= e.VictoryThreshold(1))
        level = 1;
    else if (v >= e.VictoryThreshold(3))
        level = 4;
    else if (v >= e.VictoryThreshold(2))
        level = 3;
    // The points are the first side's, while the level is counted from side 0. If side 1 is first
    // the scale is turned round: 4 becomes 0, 1 becomes 3, and 2 stays.
    b.ledgerLevel = first == 0 ? level : 4 - level;
    b.engineLevel = e.VictoryLevel();
    return b;
}

}  // namespace

// The counts above zero make sure that support, fire, movement, assaults, losses and objectives
// all occurred, since ledger and engine would agree trivially in a battle where nothing happened.
// The rows are compared before the totals, so a failure shows which kind of loss differs.
TEST(HeadlessBattle, DemoBattlePlaysToItsEndWithTheVictoryPointsOfItsEvents)
{
    const Battle b = Play(20261215u);
    EXPECT_EQ(b.phases, 24) << b.log;
    EXPECT_GT(b.supportCalls, 0) << b.log;
    EXPECT_GT(b.supportShots, 0) << b.log;
    EXPECT_GT(b.effectiveFires, 0) << b.log;
    EXPECT_GT(b.steps, 20) << b.log;
    EXPECT_GT(b.assaults, 0) << b.log;
    EXPECT_GT(b.ledgerEvents, 0) << b.log;
    EXPECT_GT(b.objectivesTaken, 0) << b.log;
    EXPECT_EQ(b.ledgerRows, b.engineRows) << b.log;
    EXPECT_EQ(b.ledgerVictory, b.engineVictory) << b.log;
    EXPECT_EQ(b.ledgerLevel, b.engineLevel) << b.log;
}

TEST(HeadlessBattle, TwoRunsWithTheSameSeedsGiveTheSameStateAfterEveryPhase)
{
    const Battle first = Play(777u);
    const Battle second = Play(777u);
    // An assertion and not an expectation, because the loop indexes both lists by the length of
    // the first.
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (std::size_t i = 0; i < first.hashes.size(); ++i)
        EXPECT_EQ(first.hashes[i], second.hashes[i]) << "phase " << i;
    EXPECT_EQ(first.log, second.log);
    // Another seed plays another battle.
    const Battle other = Play(778u);
    // Only the final states are compared. back() is valid because Play stores a hash in the first
    // round of its loop, before it can leave it.
    EXPECT_NE(first.hashes.back(), other.hashes.back());
}
