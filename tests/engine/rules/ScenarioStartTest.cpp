// The scenario layer's chain steps on the demo battle: the start of a
// scenario (spotting rebuilt from scratch, no recovery), the first phase
// start, a reused engine that replays a battle exactly as a fresh one does,
// a block of zero parameters, tracing reachable hexes, and the column and
// search state forgotten by every read.

#include "Column.h"
#include "DemoFolder.h"

#include "GameFiles.h"
#include "Item.h"
#include "Parameters.h"
#include "Random.h"
#include "UnitItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using demo_fixture::FileText;
using demo_fixture::kDemo;

// The demo battle's folder is the game folder, and every generator of the
// rules takes a fixed seed, while the object lives.
class DemoSetting : public demo_fixture::DemoSetting
{
public:
    DemoSetting() : demo_fixture::DemoSetting(0x5eed0000u, 4242u) {}
};

class DemoEngine : public Column
{
public:
    void SetParameter(int index, int value)
    {
        m_parameters.SetValue(index, value);
        TerrainChanged();
    }

    // The first counter, in hex order and stack order, of the given kind
    // and side that moves itself (not carried).
    bool FindUnit(int kind, int side, HexPos& hex, int& position) const
    {
        for (int x = 0; x < Width(); ++x)
            for (int y = 0; y < Height(); ++y)
            {
                int at = 1;
                for (const ListNode<Counter>* n = StackAt(x, y).First(); n; n = n->next, ++at)
                {
                    const UnitItem* item = n->value.GetItem();
                    if (item && item->Kind() == kind && SideOfNationality(item->Nationality()) == side &&
                        !IsVehicleBorne(n) && !n->value.HasStatus(Counter::Destroyed))
                    {
                        hex = HexPos(x, y);
                        position = at;
                        return true;
                    }
                }
            }
        return false;
    }

    std::string BattleText() const
    {
        std::ostringstream out;
        EXPECT_TRUE(WriteBattleFile(out));
        return out.str();
    }
};

std::string Hexes(const List<HexPos>& path)
{
    std::ostringstream text;
    for (const ListNode<HexPos>* n = path.First(); n; n = n->next)
        text << '(' << n->value.x << ',' << n->value.y << ')';
    return text.str();
}

std::string Begin(DemoEngine& e)
{
    List<ArrivalNotice> arrivals;
    List<int> releases, withdrawals;
    List<HexPos> hexes;
    std::ostringstream out;
    out << e.BeginPhase(arrivals, releases, withdrawals, hexes).c_str() << '|' << arrivals.Count() << ' '
        << releases.Count() << ' ' << withdrawals.Count() << ' ' << Hexes(hexes);
    return out.str();
}

// A run of the flow layers' operations for the side to move: the phase
// start, the "Next Stack" walks, reachable hexes and paths of the first
// unit found, a column step, the report; then the same for the other side.
std::string Replay(DemoEngine& e)
{
    std::ostringstream out;
    for (int phase = 0; phase < 2; ++phase)
    {
        out << Begin(e) << '\n';
        HexPos hex;
        bool found = false;
        int position = -1;
        e.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
        out << "move " << found << ' ' << hex.x << ',' << hex.y << ' ' << position << '\n';
        e.NextUnitHex(hex, Scenario::NextUnitCanFire, nullptr, found);
        out << "fire " << found << ' ' << hex.x << ',' << hex.y << '\n';
        HexPos unit;
        int at = 0;
        if (e.FindUnit(KindTeam, e.Side(), unit, at))
        {
            const Selection selection(unit, {at});
            List<PathNode> nodes;
            e.ReachableHexes(unit, selection, nodes);
            int costs = 0;
            for (const ListNode<PathNode>* n = nodes.First(); n; n = n->next)
                costs += n->value.cost;
            out << "reach " << nodes.Count() << ' ' << costs << '\n';
            const HexPos target(std::min(e.Width() - 1, unit.x + 7), std::max(0, unit.y - 5));
            List<HexPos> path;
            out << "path " << e.FindPath(unit, target, selection, path) << ' ' << Hexes(path) << '\n';
            out << "limited " << e.FindPathLimited(unit, target, selection, path) << ' ' << Hexes(path) << '\n';
            if (path.First() && path.First()->next)
            {
                Selection moving = selection;
                out << "column " << e.StartColumn(unit, path.First()->next->value, moving).c_str() << '\n';
                HexPos next, from;
                Selection moved;
                out << "next " << e.NextColumnUnit(next, from, moved).c_str() << ' ' << next.x << ',' << next.y
                    << '\n';
            }
        }
        out << e.StatusReport(false).c_str() << '\n';
        e.AdvancePhase();
    }
    out << e.BattleText();
    return out.str();
}

}  // namespace

TEST(ScenarioStart, RebuildsSpottingFromScratchAndRecoversNothing)
{
    DemoSetting setting;
    DemoEngine plain;
    std::istringstream demo(FileText(kDemo + "/demo.scn"));
    ASSERT_TRUE(plain.ReadScenarioFile(demo, true)) << plain.ReadError().c_str();
    HexPos hex;
    int position = 0;
    ASSERT_TRUE(plain.FindUnit(KindTeam, plain.Side(), hex, position));
    Counter& team = plain.StackAt(hex.x, hex.y).FindNth(position)->value;
    const UnitItem* item = team.GetItem();
    team.SetStatus(Counter::Pinned | Counter::Disrupted);
    // A spotted value the rebuild must not keep.
    plain.SetSpotted(0, plain.Width() - 1, plain.Height() - 1, 2);
    std::ostringstream text;
    ASSERT_TRUE(plain.WriteScenarioFile(text));

    DemoEngine e;
    std::istringstream in(text.str());
    ASSERT_TRUE(e.StartScenario(in, 0)) << e.ReadError().c_str();
    const Item* same = e.Order().FindById(item->Id());
    int x = -1, y = -1;
    const int at = e.FindCounter(same, x, y);
    ASSERT_GT(at, 0);
    const Counter& started = e.StackAt(x, y).FindNth(at)->value;
    EXPECT_TRUE(started.HasStatus(Counter::Pinned));
    EXPECT_TRUE(started.HasStatus(Counter::Disrupted));

    // The grids are what a rebuild gives, and every counter that may hide
    // is hidden.
    std::vector<int> grids;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < e.Width(); ++i)
            for (int j = 0; j < e.Height(); ++j)
                grids.push_back(e.SpottedValue(side, i, j));
    e.RecomputeSpotting();
    std::vector<int> again;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < e.Width(); ++i)
            for (int j = 0; j < e.Height(); ++j)
                again.push_back(e.SpottedValue(side, i, j));
    EXPECT_EQ(grids, again);
    for (int i = 0; i < e.Width(); ++i)
        for (int j = 0; j < e.Height(); ++j)
            for (const ListNode<Counter>* n = e.StackAt(i, j).First(); n; n = n->next)
            {
                if (!e.IsExposed(n, i, j))
                {
                    EXPECT_TRUE(n->value.HasStatus(Counter::Hidden)) << i << "," << j;
                }
            }

    // The first phase start recovers: pinning wears off.
    Begin(e);
    const Counter& recovered = e.StackAt(x, y).FindNth(e.FindCounter(same, x, y))->value;
    EXPECT_FALSE(recovered.HasStatus(Counter::Pinned));
}

TEST(ScenarioStart, ReusedEngineReplaysABattleExactlyAsAFreshOne)
{
    DemoSetting setting;
    DemoEngine first;
    std::istringstream demo(FileText(kDemo + "/demo.scn"));
    ASSERT_TRUE(first.StartScenario(demo, 0x7f)) << first.ReadError().c_str();
    const std::string battle = first.BattleText();

    // Leave state behind in every flow layer and below: a walk cursor, a
    // column under way, chooser draws, refusals.
    HexPos hex;
    bool found = false;
    int position = -1;
    first.NextUnitHex(hex, Scenario::NextUnitCanMove, &position, found);
    HexPos unit;
    int at = 0;
    ASSERT_TRUE(first.FindUnit(KindTeam, first.Side(), unit, at));
    Selection selection(unit, {at});
    List<HexPos> path;
    for (int k = 0; k < 5; ++k)
        first.FindPath(unit, HexPos(first.Width() - 1 - k, 0), selection, path);
    if (path.First() && path.First()->next)
        first.StartColumn(unit, path.First()->next->value, selection);
    Selection nothing(HexPos(0, 0));
    first.MoveUnits(HexPos(5, 5), nothing);
    int rallied = 0;
    first.RallyText(Selection(unit, {at}), rallied);
    first.AdvancePhase();

    std::istringstream reread(battle);
    ASSERT_TRUE(first.ReadBattleFile(reread)) << first.ReadError().c_str();
    EXPECT_EQ(first.UnitCursor(), HexPos());
    EXPECT_EQ(first.March().Current(), HexPos());
    SeedRandom(99u);
    const std::string reused = Replay(first);

    DemoEngine fresh;
    std::istringstream read(battle);
    ASSERT_TRUE(fresh.ReadBattleFile(read)) << fresh.ReadError().c_str();
    SeedRandom(99u);
    EXPECT_EQ(reused, Replay(fresh));

}

TEST(ScenarioStart, ZeroParametersNeitherCrashNorHangTheFlowLayers)
{
    DemoSetting setting;
    DemoEngine e;
    std::istringstream demo(FileText(kDemo + "/demo.scn"));
    ASSERT_TRUE(e.StartScenario(demo, 0x7f)) << e.ReadError().c_str();
    for (int i = 1; i < Parameters::ValueCount; ++i)
        e.SetParameter(i, 0);
    for (int turn = 0; turn < 3; ++turn)
    {
        const std::string played = Replay(e);
        EXPECT_FALSE(played.empty());
    }
    HexPos centre;
    e.FormationCentre(centre, nullptr);
    EXPECT_TRUE(e.Contains(centre.x, centre.y));
}

TEST(ScenarioStart, ReachableHexesTraceBackToTheirStart)
{
    DemoSetting setting;
    DemoEngine e;
    std::istringstream demo(FileText(kDemo + "/demo.scn"));
    ASSERT_TRUE(e.StartScenario(demo, 0)) << e.ReadError().c_str();
    HexPos unit;
    int at = 0;
    ASSERT_TRUE(e.FindUnit(KindTeam, e.Side(), unit, at));
    List<PathNode> nodes;
    e.ReachableHexes(unit, Selection(unit, {at}), nodes);
    ASSERT_GT(nodes.Count(), 1);
    const PathNode last = nodes.Last()->value;
    List<HexPos> path;
    MinPath::TracePath(path, nodes, unit, HexPos(last.x, last.y));
    ASSERT_GE(path.Count(), 2);
    EXPECT_EQ(path.First()->value, unit);
    EXPECT_EQ(path.Last()->value, HexPos(last.x, last.y));
    for (const ListNode<HexPos>* n = path.First(); n && n->next; n = n->next)
        EXPECT_TRUE(Direction(n->value.x, n->value.y, n->next->value.x, n->next->value.y).IsSide());

    // A hex the list does not hold, or a start its chain never reaches.
    MinPath::TracePath(path, nodes, unit, HexPos(-3, -3));
    EXPECT_TRUE(path.IsEmpty());
    MinPath::TracePath(path, nodes, HexPos(0, 0) == unit ? HexPos(1, 1) : HexPos(0, 0), HexPos(last.x, last.y));
    EXPECT_TRUE(path.IsEmpty());
}
