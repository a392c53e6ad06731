/*
 * Drives a sight engine through a long series of battlefield changes and, after each one, checks
 * its layer against a plain form of the same rules. A table pairs a name with a function that
 * alters the engine, and one test applies the entries in table order to a single battlefield, so
 * an entry works on whatever the earlier ones left behind. Because lines are tested between the
 * changes, each change meets a layer already in use. A second test loads another battlefield into
 * a used engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Hex.h"
#include "Map.h"
#include "Parameters.h"
#include "ReferenceSight.h"
#include "RulesFixture.h"
#include "Sight.h"
#include "SightMaps.h"
#include "Units.h"

namespace
{

using SightEngine = rulestest::Engine<Sight>;

// The changes below name fixed places, such as row 5 and hex (12, 12), so the map must not shrink
// below them.
constexpr int Width = 30;
constexpr int Height = 24;

// Every line from observers spread over the map to every hex within 14 of
// them, in every height mode, plain with report and side-aware: the layer
// and the plain form give the same result, blocking hex and reason (a
// reason stays from the last blocked line, so each test keeps one plain form).
::testing::AssertionResult AgreesEverywhere(SightEngine& engine, ReferenceSight& reference)
{
    // The window is 14 columns and 14 rows to each side, cut off at the map edge: an observer in
    // column 1 looks at columns 0 to 15, one in column 13 at columns 0 to 27.
    for (int x1 = 1; x1 < Width; x1 += 4)
        for (int y1 = 1; y1 < Height; y1 += 3)
            for (int x2 = std::max(0, x1 - 14); x2 <= std::min(Width - 1, x1 + 14); ++x2)
                for (int y2 = std::max(0, y1 - 14); y2 <= std::min(Height - 1, y1 + 14); ++y2)
                    for (int mode = 0; mode < 3; ++mode)
                    {
                        // Both forms keep a reason and a blocking hex between calls, and the
                        // comparison reads what is left after all four calls. The engine and the
                        // plain form must therefore get the same calls in the same order.
                        const bool fast = engine.Visible(x1, y1, x2, y2, mode, true);
                        const bool plain = reference.Visible(x1, y1, x2, y2, mode, true);
                        const bool fromSide = engine.CanSeeFromSide(x1, y1, x2, y2, mode, false);
                        const bool plainFromSide = reference.CanSeeFromSide(x1, y1, x2, y2, mode, false);
                        if (fast != plain || engine.BlockingHex() != reference.blockingHex ||
                            engine.ReasonText() != reference.reason || fromSide != plainFromSide)
                            return ::testing::AssertionFailure()
                                   << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ") mode " << mode
                                   << ": layer " << fast << " \"" << engine.ReasonText().c_str() << "\" side-aware "
                                   << fromSide << ", plain form " << plain << " \"" << reference.reason.c_str()
                                   << "\" side-aware " << plainFromSide;
                    }
    return ::testing::AssertionSuccess();
}

// The hexes of a band across the middle of the map.
template <class F>
void OverBand(F&& f)
{
    // With a height of 24 the band is rows 10 to 13, which makes 120 hexes.
    for (int x = 0; x < Width; ++x)
        for (int y = Height / 2 - 2; y <= Height / 2 + 1; ++y)
            f(x, y);
}

struct StateChange
{
    // Goes into the failure message, so it tells which step of the series broke the agreement.
    const char* name;
    // The engine being tested, and a second one built alike (a peer).
    std::function<void(SightEngine&, SightEngine&)> apply;
};

// The order matters: entries build on the state left by those above, so moving or removing one can
// change what a later one tests.
const std::vector<StateChange> Changes = {
    {"smoke laid across the map",
     [](SightEngine& e, SightEngine&) { OverBand([&](int x, int y) { e.SetSmoke(x, y, (x + y) % 2); }); }},
    {"smoke of one side turning into the other's",
     [](SightEngine& e, SightEngine&) { OverBand([&](int x, int y) { e.SetSmoke(x, y, 1 - e.Smoke(x, y)); }); }},
    {"smoke lifting from every other hex",
     [](SightEngine& e, SightEngine&) {
         // Hexes with an even sum went from smoke 0 to 1 in the two entries above and now lose it.
         // Those with an odd sum keep the 0 they were turned to.
         OverBand([&](int x, int y) {
             if ((x + y) % 2 == 0)
                 e.SetSmoke(x, y, -1);
         });
     }},
    {"terrain destroyed",
     [](SightEngine& e, SightEngine&) {
         // As 7 leaves 1 when divided by 3, this picks the hexes whose x + y is a multiple of 3:
         // eight in each column, 240 in all.
         for (int x = 0; x < Width; ++x)
             for (int y = 0; y < Height; ++y)
                 if ((x * 7 + y) % 3 == 0)
                     e.SetHexFlags(x, y, HexDestroyedTerrain | HexCratered);
     }},
    {"destroyed flags cleared with other flags",
     [](SightEngine& e, SightEngine&) {
         // Clears the flag in one mask with another one, so the change must be noticed even when
         // it is not the sole bit passed.
         for (int x = 0; x < Width; x += 2)
             for (int y = 0; y < Height; ++y)
                 e.ClearHexFlags(x, y, HexDestroyedTerrain | HexLit);
     }},
    {"other hex flags set and cleared",
     [](SightEngine& e, SightEngine&) {
         for (int x = 0; x < Width; ++x)
             for (int y = 0; y < Height; y += 2)
             {
                 // The craters came together with destroyed terrain above. Here they go alone, so
                 // the destroyed flag has to survive.
                 e.SetHexFlags(x, y, HexLit | HexGas);
                 e.ClearHexFlags(x, y, HexCratered);
             }
     }},
    {"hexes overwritten from a peer's record (smoke and flags)",
     [](SightEngine& e, SightEngine& peer) {
         // The peer has had none of the changes above, so its records differ from the hexes they
         // overwrite. With x a multiple of 3, rows 6, 12 and 18 get no smoke; with y even, the
         // even columns become destroyed and the odd ones do not.
         for (int x = 3; x < Width; x += 3)
             for (int y = 2; y < Height; y += 2)
             {
                 peer.SetSmoke(x, y, (x + y) % 3 == 0 ? -1 : 0);
                 if ((x + y) % 2 == 0)
                     peer.SetHexFlags(x, y, HexDestroyedTerrain);
                 else
                     peer.ClearHexFlags(x, y, HexDestroyedTerrain);
                 std::ostringstream out;
                 // A failure here returns from the lambda alone; the test body still goes on to
                 // its comparison.
                 ASSERT_TRUE(peer.WriteHexContents(out, x, y));
                 std::istringstream in(out.str());
                 ASSERT_TRUE(e.ReadHexContents(in, x, y, true));
             }
     }},
    {"units arriving, bunkers dug, units leaving",
     [](SightEngine& e, SightEngine&) {
         // Rows here are odd, so the even columns get a team in a bunker and the odd columns a
         // prone enemy team.
         for (int x = 1; x < Width; x += 3)
             for (int y = 1; y < Height; y += 4)
             {
                 e.Put(x, y, (x + y) % 2 ? "team" : "eteam.g");
                 if (x % 2 == 0)
                     e.SetHexFlags(x, y, HexBunker);
             }
         // Columns 1, 7, 13, 19 and 25 received an enemy team in row 5 just above. Clearing works
         // on the stack itself, not through a setter of the engine.
         for (int x = 1; x < Width; x += 6)
             e.StackAt(x, 5).Clear();
     }},
    {"the ground turning to snow", [](SightEngine& e, SightEngine&) { e.SetGround(GroundSnow); }},
    {"terrain and levels edited in place",
     [](SightEngine& e, SightEngine&) {
         for (int x = 0; x < Width; x += 5)
             for (int y = 0; y < Height; ++y)
             {
                 e.HexAt(x, y).terrain = y % 2 ? TerrainTrees : TerrainClear;
                 e.HexAt(x, y).level = (x + y) % 4;
             }
         // The fields were written directly, so the layer has to be told; one call after the last
         // edit covers them all.
         e.TerrainChanged();
     }},
    {"smoke rising higher", [](SightEngine& e, SightEngine&) { e.SetParameter(Parameters::SmokeHeight, 45); }},
    // Heights beyond what the layer packs per hex, then back within it.
    {"levels thousands of metres apart",
     [](SightEngine& e, SightEngine&) {
         // Level 0 lies at -2000, level 1 at -500 and level 3 at 2500.
         for (int level = 0; level < Map::LevelCount; ++level)
             e.SetMetresPerLevel(level, 1500 * level - 2000);
         e.TerrainChanged();
     }},
    {"levels close together again",
     [](SightEngine& e, SightEngine&) {
         // Level 0 is now at -20 and level 3 at 1, so heights below zero stay in play.
         for (int level = 0; level < Map::LevelCount; ++level)
             e.SetMetresPerLevel(level, 7 * level - 20);
         e.TerrainChanged();
     }},
    {"trees taller than the packed obstacles",
     [](SightEngine& e, SightEngine&) { e.SetParameter(rulestest::TerrainHeightIndex(TerrainTrees), 700); }},
    {"smoke taller than the packed tops",
     [](SightEngine& e, SightEngine&) {
         // The trees return to a small height first, which leaves the smoke as the one value out
         // of bounds.
         e.SetParameter(rulestest::TerrainHeightIndex(TerrainTrees), 20);
         e.SetParameter(Parameters::SmokeHeight, 5000);
     }},
    {"a negative obstacle",
     [](SightEngine& e, SightEngine&) {
         e.SetParameter(Parameters::SmokeHeight, 30);
         e.SetParameter(rulestest::TerrainHeightIndex(TerrainBrush), -3);
     }},
    {"obstacles within the records again",
     [](SightEngine& e, SightEngine&) { e.SetParameter(rulestest::TerrainHeightIndex(TerrainBrush), 4); }},
    {"more hexes changed than are listed one by one",
     [](SightEngine& e, SightEngine&) {
         // Touches all 720 hexes, then takes the change back on three quarters of them. A hex
         // changed twice between two comparisons must end with its last value, and 180 hexes keep
         // both smoke and destroyed terrain.
         for (int x = 0; x < Width; ++x)
             for (int y = 0; y < Height; ++y)
             {
                 e.SetSmoke(x, y, 0);
                 e.SetHexFlags(x, y, HexDestroyedTerrain);
             }
         for (int x = 0; x < Width; ++x)
             for (int y = 0; y < Height; ++y)
                 if ((x * 5 + y * 3) % 4 != 0)
                 {
                     e.SetSmoke(x, y, -1);
                     e.ClearHexFlags(x, y, HexDestroyedTerrain);
                 }
     }},
    {"a few hexes changed after the full refresh",
     [](SightEngine& e, SightEngine&) {
         // The pattern above left smoke at (10, 10), where 50 + 30 divides by 4, and none at (11,
         // 12), where 55 + 36 leaves 3, so both smoke calls change their hex.
         e.SetSmoke(10, 10, -1);
         e.SetSmoke(11, 12, 1);
         e.SetHexFlags(12, 12, HexDestroyedTerrain);
         e.ClearHexFlags(9, 11, HexDestroyedTerrain);
     }},
};

// Each kind of change the battle makes to what sight reads, one after the
// other on the same battlefield, each after lines were tested before it:
// the layer follows every one.
TEST(SightStateChange, TheLayerFollowsEveryChangeToWhatSightReads)
{
    SightEngine engine;
    SightEngine peer;
    engine.Build(sightmaps::RandomMapText(Width, Height, 41));
    peer.Build(sightmaps::RandomMapText(Width, Height, 41));
    // Only the engine gets the scattered state; the peer stays on the bare map.
    sightmaps::ScatterBattleState(engine, 42, 8);
    engine.SetVisibility(100);
    ReferenceSight reference(engine);
    // A failure here means the two forms differ from the start, whatever the changes do.
    ASSERT_TRUE(AgreesEverywhere(engine, reference)) << "before any change";
    for (const StateChange& change : Changes)
    {
        // The plain form is not rebuilt between changes, so its kept reason runs on in step with
        // the engine's.
        change.apply(engine, peer);
        ASSERT_TRUE(AgreesEverywhere(engine, reference)) << "after " << change.name;
    }
}

// A new battlefield read into the engine replaces what the layer kept of
// the old one, smoke and flags included.
TEST(SightStateChange, ANewBattlefieldReplacesTheOld)
{
    SightEngine engine;
    engine.Build(sightmaps::RandomMapText(Width, Height, 43));
    sightmaps::ScatterBattleState(engine, 44, 8);
    engine.SetVisibility(100);
    ReferenceSight reference(engine);
    // Lines must be tested on the old battlefield first, or the layer would hold nothing to
    // replace.
    ASSERT_TRUE(AgreesEverywhere(engine, reference));
    engine.Build(sightmaps::RandomMapText(Width, Height, 45));
    sightmaps::ScatterBattleState(engine, 46, 8);
    engine.SetVisibility(100);
    // The read starts the test state afresh, the reason included.
    ReferenceSight fresh(engine);
    EXPECT_TRUE(AgreesEverywhere(engine, fresh));
}

}  // namespace
