#include <gtest/gtest.h>

#include <random>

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
        const bool fast = engine.Visible(x1, y1, x2, y2, mode, false);
        const bool plain = reference.Visible(x1, y1, x2, y2, mode, false);
        ASSERT_TRUE(SameAnswer(fast, plain, engine, reference, x1, y1, x2, y2, mode, "Visible"));
        seen += fast ? 1 : 0;
    }
    EXPECT_GT(seen, pairs / 20);
}

}  // namespace
