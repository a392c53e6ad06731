/*
 * Compares the engine's sight answers with those of ReferenceSight, a second form of the same
 * rules built on that engine. Each test sets up a battlefield, puts the same questions to both and
 * stops at the first difference. Visible and CounterVisible must agree on the answer, the blocking
 * hex and the reason text, CanSeeFromSide on the answer alone. The tests cover a small map in
 * full, a large one by random sampling and an open one with obstacles placed in turn. Tallies at
 * the end guard against a map on which agreement would prove little.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Direction.h"
#include "Hex.h"
#include "HexGeometry.h"

#include "ReferenceSight.h"
#include "RulesFixture.h"
#include "Sight.h"
#include "SightMaps.h"

namespace
{

using SightEngine = rulestest::Engine<Sight>;

::testing::AssertionResult SameAnswer(bool fast, bool plain, const SightEngine& engine, const ReferenceSight& reference,
                                      int x1, int y1, int x2, int y2, int mode, const char* form)
{
    // The blocking hex and reason are what the latest query left in each object, so call this
    // right after the two queries it judges. Two blocked answers still differ when they name
    // different hexes.
    if (fast == plain && engine.BlockingHex() == reference.blockingHex &&
        engine.ReasonText() == reference.reason)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << form << " (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ") mode " << mode << ": layer "
           << fast << " at (" << engine.BlockingHex().x << ", " << engine.BlockingHex().y << ") \""
           << engine.ReasonText().c_str() << "\", plain form " << plain << " at (" << reference.blockingHex.x << ", "
           << reference.blockingHex.y << ") \"" << reference.reason.c_str() << "\"";
}

// Every ordered pair of hexes of a small broken battlefield, in every height
// mode, plain, side-aware (standing and not) and from each observing counter.
TEST(SightDifferential, EveryPairOfASmallBattlefieldAgreesWithThePlainForm)
{
    SightEngine engine;
    // A 14 by 12 map has 168 hexes, so the loops below run 168 * 168 * 3 = 84672 times. The cost
    // grows with the square of the hex count.
    engine.Build(sightmaps::RandomMapText(14, 12, 7));
    sightmaps::ScatterBattleState(engine, 8, 6);
    engine.SetOptionFlags(RuleVehicleFireOver);
    engine.SetVisibility(9);
    ReferenceSight reference(engine);
    long long checked = 0;
    long long blocked = 0;
    for (int x1 = 0; x1 < engine.Width(); ++x1)
        for (int y1 = 0; y1 < engine.Height(); ++y1)
            for (int x2 = 0; x2 < engine.Width(); ++x2)
                for (int y2 = 0; y2 < engine.Height(); ++y2)
                    for (int mode = 0; mode < 3; ++mode)
                    {
                        const bool fast = engine.Visible(x1, y1, x2, y2, mode, true);
                        const bool plain = reference.Visible(x1, y1, x2, y2, mode, true);
                        ASSERT_TRUE(SameAnswer(fast, plain, engine, reference, x1, y1, x2, y2, mode, "Visible"));
                        blocked += fast ? 0 : 1;
                        // Targets alternate like a chequerboard: (2, 2) is asked standing, (2, 3)
                        // not. Both values are covered without a further loop.
                        const bool standing = (x2 + y2) % 2 == 0;
                        ASSERT_EQ(engine.CanSeeFromSide(x1, y1, x2, y2, mode, standing),
                                  reference.CanSeeFromSide(x1, y1, x2, y2, mode, standing))
                            << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ") mode " << mode;
                        for (const ListNode<Counter>* n = engine.StackAt(x1, y1).First(); n; n = n->next)
                        {
                            const bool f = engine.CounterVisible(n, x1, y1, x2, y2, mode, true);
                            const bool p = reference.CounterVisible(n, x1, y1, x2, y2, mode, true);
                            ASSERT_TRUE(SameAnswer(f, p, engine, reference, x1, y1, x2, y2, mode, "CounterVisible"));
                        }
                        ++checked;
                    }
    // The battlefield shows both outcomes in quantity.
    EXPECT_GT(blocked, checked / 5);
    // With 84672 rounds the blocked count must lie above 16934 and below 67737. Near either end,
    // two forms that gave one fixed answer could agree almost everywhere.
    EXPECT_LT(blocked, checked * 4 / 5);
}

// A million random pairs on a large random battlefield, most within the
// tabled distances, the rest anywhere.
TEST(SightDifferential, AMillionRandomPairsOfALargeBattlefieldAgreeWithThePlainForm)
{
    SightEngine engine;
    engine.Build(sightmaps::RandomMapText(200, 200, 11));
    sightmaps::ScatterBattleState(engine, 12);
    engine.SetVisibility(300);
    ReferenceSight reference(engine);
    // The seed is fixed and numbers are reduced with % instead of a library distribution, whose
    // results may vary between standard libraries, so a failing pair turns up again in every run.
    // Adding or reordering a draw changes the pairs after it.
    std::mt19937 rng(13);
    long long seen = 0;
    const int pairs = 1000000;
    for (int i = 0; i < pairs; ++i)
    {
        const int x1 = static_cast<int>(rng() % 200);
        const int y1 = static_cast<int>(rng() % 200);
        int x2 = 0;
        int y2 = 0;
        if (i % 4 != 0)
        {
            const int reach = 2 + static_cast<int>(rng() % 50);
            // The draw spans 2 * reach + 1 values, giving an offset from -reach to +reach.
            // Clamping pulls targets beyond the edge back onto it: x1 = 3 with reach 10 and a draw
            // of 0 gives -7, which becomes 0. The target may also be the observer's own hex.
            x2 = std::clamp(x1 - reach + static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)), 0, 199);
            y2 = std::clamp(y1 - reach + static_cast<int>(rng() % static_cast<unsigned>(2 * reach + 1)), 0, 199);
        }
        else
        {
            x2 = static_cast<int>(rng() % 200);
            y2 = static_cast<int>(rng() % 200);
        }
        const int mode = static_cast<int>(rng() % 3);
        if (i % 5 == 0)
        {
            const bool standing = rng() % 2 == 0;
            ASSERT_EQ(engine.CanSeeFromSide(x1, y1, x2, y2, mode, standing),
                      reference.CanSeeFromSide(x1, y1, x2, y2, mode, standing))
                << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ") mode " << mode;
            continue;
        }
        // The last argument is false here and true in the other tests, so both settings are
        // compared.
        const bool fast = engine.Visible(x1, y1, x2, y2, mode, false);
        const bool plain = reference.Visible(x1, y1, x2, y2, mode, false);
        ASSERT_TRUE(SameAnswer(fast, plain, engine, reference, x1, y1, x2, y2, mode, "Visible"));
        seen += fast ? 1 : 0;
    }
    EXPECT_GT(seen, pairs / 20);
}

// Lines within a column or along a spine are known clear when they pass
// high over every hex their walks read; a hex left out would let a blocked
// line through. On open level ground (where every line runs at ground
// height) a lone obstacle on each hex in turn, and one on each pair of
// neighbouring hexes (a line along a spine is blocked only where both hexes
// beside it block), as trees, as sight-blocking sides all round or as
// units of the observer's side: every such line from an observer of either
// column parity agrees with the plain form.
TEST(SightDifferential, ColumnAndSpineLinesPastEveryLoneOrPairedObstacleAgreeWithThePlainForm)
{
    // With observers in columns 10 and 11 of row 10, a reach of 8 touches columns 2 to 19 and rows
    // 2 to 18, all on the map. From a Reach of 10 on, the edge would cut targets off.
    constexpr int Size = 21;
    constexpr int Reach = 8;
    SightEngine engine;
    engine.Build(rulestest::MapText(std::vector<std::string>(Size, std::string(Size, ' ')),
                                    std::vector<std::string>(Size, rulestest::Flat(Size))));
    engine.SetVisibility(100);
    ReferenceSight reference(engine);
    const HexPos observers[] = {HexPos(10, 10), HexPos(11, 10)};
    // The observers' own teams give the side-aware tests their side.
    for (const HexPos& o : observers)
        engine.Put(o.x, o.y, "team");
    const auto isObserver = [&](const HexPos& h) { return h == observers[0] || h == observers[1]; };
    // The targets whose lines run within the observer's column or along a spine.
    std::vector<std::vector<HexPos>> targets;
    for (const HexPos& o : observers)
    {
        targets.emplace_back();
        for (int x = 0; x < Size; ++x)
            for (int y = 0; y < Size; ++y)
            {
                const int d = HexDistance(o.x, o.y, x, y);
                if (d < 2 || d > Reach)
                    continue;
                Direction first;
                Direction second;
                DirectionsToward(o.x, o.y, x, y, first, second);
                if (x == o.x || !(first == second))
                    targets.back().push_back(HexPos(x, y));
            }
        // The observer's own column supplies only 14 targets, distances 2 to 8 up and down, so
        // passing this also proves that lines outside the column were found.
        ASSERT_GT(targets.back().size(), 30u);
    }
    // The loop over kinds counts from Trees to Units, so the values must stay consecutive with
    // Units last. A new kind also needs its own branch where obstacles are placed and its own
    // undoing in the cleanup.
    enum Kind
    {
        Trees,
        Sides,
        Units
    };
    // The default Direction is not valid and marks a lone obstacle. The other three, one of each
    // opposite pair, are enough for neighbours: a hex and the one above it are paired from the
    // upper hex through Dn.
    const Direction pairs[] = {Direction(), Direction(Direction::Dn), Direction(Direction::DnR),
                               Direction(Direction::UpR)};
    long long blocked = 0;
    for (int kind = Trees; kind <= Units; ++kind)
        for (int x = 0; x < Size; ++x)
            for (int y = 0; y < Size; ++y)
                for (const Direction& pair : pairs)
                {
                    std::vector<HexPos> hexes{HexPos(x, y)};
                    if (pair.IsValid())
                    {
                        const HexPos next = NeighbourHex(x, y, pair);
                        if (!engine.Contains(next.x, next.y))
                            continue;
                        hexes.push_back(next);
                    }
                    // The cleanup empties whole stacks, which on an observer's hex would take away
                    // its own team and with it the side for later rounds.
                    if (kind == Units && (isObserver(hexes.front()) || isObserver(hexes.back())))
                        continue;
                    for (const HexPos& h : hexes)
                    {
                        if (kind == Trees)
                            engine.HexAt(h.x, h.y).terrain = TerrainTrees;
                        else if (kind == Sides)
                            engine.HexAt(h.x, h.y).SetFeature(DirectionMask(63), FeatureHedgeRow);
                        else
                            engine.Put(h.x, h.y, "team");
                    }
                    // The terrain was written straight into the hexes, so the engine has to be
                    // told before it is asked about sight.
                    engine.TerrainChanged();
                    for (std::size_t o = 0; o < 2; ++o)
                        for (const HexPos& t : targets[o])
                        {
                            const HexPos& from = observers[o];
                            const bool fast = kind == Units
                                                  ? engine.CanSeeFromSide(from.x, from.y, t.x, t.y, 0, false)
                                                  : engine.Visible(from.x, from.y, t.x, t.y, 0, true);
                            const bool plain = kind == Units
                                                   ? reference.CanSeeFromSide(from.x, from.y, t.x, t.y, 0, false)
                                                   : reference.Visible(from.x, from.y, t.x, t.y, 0, true);
                            if (kind == Units)
                                ASSERT_EQ(fast, plain) << "units at (" << x << ", " << y << ") pair " << pair.Value()
                                                       << ": (" << from.x << ", " << from.y << ") to (" << t.x
                                                       << ", " << t.y << ")";
                            else
                                ASSERT_TRUE(SameAnswer(fast, plain, engine, reference, from.x, from.y, t.x, t.y, 0,
                                                       kind == Trees ? "trees" : "sides"))
                                    << " with the obstacle at (" << x << ", " << y << ") pair " << pair.Value();
                            blocked += fast ? 0 : 1;
                        }
                    // Each round must leave the map as open as it found it, or obstacles would
                    // pile up and no longer be lone or paired. Terrain and sides are reset
                    // whatever the kind, which works only because the map has none of its own.
                    for (const HexPos& h : hexes)
                    {
                        engine.HexAt(h.x, h.y).terrain = TerrainClear;
                        engine.HexAt(h.x, h.y).ClearFeature(DirectionMask(63), FeatureHedgeRow);
                        if (kind == Units)
                            engine.StackAt(h.x, h.y).Clear();
                    }
                    engine.TerrainChanged();
                }
    // Obstacles on the lines block them often enough to show a gap.
    EXPECT_GT(blocked, 1000);
}

}  // namespace
