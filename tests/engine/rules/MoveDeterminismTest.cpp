// A scripted sequence of moves and unit actions on the demo battle with a
// fixed seed: the resulting state (the written battle and both sides'
// spotted grids) is the same on every run, and its SHA-256 is printed so
// that builds can be compared with each other (scripts/ci.d/determinism-hash
// compares the release and sanitizer builds).

#include "CheckFire.h"
#include "DemoFolder.h"

#include "GameFiles.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "Parameters.h"
#include "Random.h"
#include "Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using demo_fixture::DemoFolder;
using demo_fixture::FileText;
using demo_fixture::kDemo;

constexpr std::uint32_t kSeed = 20260517;

struct Play
{
    std::string state;   // the written battle and the spotted grids
    int moves = 0;       // steps that were made
    int refusals = 0;    // actions refused
    std::string log;     // every action's text, for a failure message
};

std::string StateText(const CheckFire& engine)
{
    std::ostringstream out;
    engine.WriteBattleFile(out);
    for (int side = 0; side < SideCount; ++side)
    {
        out << "spotted " << side << '\n';
        for (int y = 0; y < engine.Height(); ++y)
        {
            for (int x = 0; x < engine.Width(); ++x)
                out << engine.Units::Spotted(side, x, y);
            out << '\n';
        }
    }
    return out.str();
}

// Spotting rebuilt at the start, then four phases: every stack of the side
// to move, in column order, tries two steps towards the other side's half of
// the map (turning when a step is refused), its teams go to ground and stand
// up again, some stacks load and unload, every third stack fires at the
// first enemy hex within three hexes; each phase ends with the spotting
// update of the next.
Play ScriptedPlay(std::uint32_t seed)
{
    Play play;
    DemoFolder folder;
    CheckFire engine;
    SeedRandom(seed);
    std::istringstream scenario(FileText(kDemo + "/demo.scn"));
    if (!engine.StartScenario(scenario, 0))
    {
        play.log = std::string("the demo scenario was not read: ") + engine.ReadError().c_str();
        return play;
    }
    engine.HideAllUnits();
    engine.RecomputeSpotting();
    const auto note = [&play](const String& text) {
        play.log += text.c_str();
        play.log += '\n';
        if (text.Length() != 0)
            ++play.refusals;
    };

    for (int phase = 0; phase < 4; ++phase)
    {
        const int side = engine.Side();
        const Direction forward = side == 0 ? Direction::Dn : Direction::Up;
        std::vector<HexPos> hexes;
        for (int x = 0; x < engine.Width(); ++x)
            for (int y = 0; y < engine.Height(); ++y)
                if (!engine.StackAt(x, y).IsEmpty() && SideOfNationality(engine.HexNationality(x, y)) == side)
                    hexes.emplace_back(x, y);

        int n = 0;
        for (const HexPos hex : hexes)
        {
            Selection selection = Selection::All(hex, engine.StackAt(hex.x, hex.y).Count());
            for (int step = 0; step < 2 && !selection.IsEmpty(); ++step)
            {
                const Direction d = step == 0 ? forward : (phase % 2 == 0 ? forward.Clockwise() : forward.CounterClockwise());
                const HexPos to = NeighbourHex(selection.Hex().x, selection.Hex().y, d);
                const String text = engine.MoveUnits(to, selection);
                note(text);
                if (text.Length() == 0)
                    ++play.moves;
                else
                {
                    Selection turning = selection;
                    note(engine.RotateClockwise(turning));
                }
            }
            if (selection.IsEmpty())
                continue;
            bool out = false;
            Selection ground = selection;
            note(engine.ToggleGround(ground, out));
            Selection up = ground.IsEmpty() ? selection : ground;
            note(engine.ToggleGround(up, out));
            if (n % 4 == 1 && selection.Count() > 1)
            {
                // Load what can be loaded, then unload the second counter.
                Selection load = selection;
                note(engine.LoadSelection(load));
                Selection unload(selection.Hex(), {2});
                HexPos destination;
                note(engine.Unload(unload, destination));
            }
            if (++n % 3 == 0)
            {
                const HexPos at = selection.Hex();
                for (int x = 0; x < engine.Width(); ++x)
                    for (int y = 0; y < engine.Height(); ++y)
                        if (HexDistance(at.x, at.y, x, y) <= 3 &&
                            SideOfNationality(engine.HexNationality(x, y)) == OtherSide(side))
                        {
                            const Selection firers = Selection::All(at, engine.StackAt(at.x, at.y).Count());
                            note(engine.DirectFireText(firers, HexPos(x, y)));
                            x = engine.Width();
                            break;
                        }
            }
        }
        engine.Clear();
        engine.AdvanceTurn(engine.Parameter(Parameters::TurnDelta));
        List<HexPos> changed;
        engine.UpdateSpotting(changed);
    }
    play.state = StateText(engine);
    return play;
}

} // namespace

TEST(MoveDeterminism, ScriptedMovesOnTheDemoBattleEndInTheSameState)
{
    const Play first = ScriptedPlay(kSeed);
    ASSERT_FALSE(first.state.empty()) << first.log;
    EXPECT_GT(first.moves, 20) << "the script must move units to show anything\n" << first.log;
    EXPECT_GT(first.refusals, 0) << "and meet refusals";

    const Play second = ScriptedPlay(kSeed);
    EXPECT_EQ(first.state, second.state) << "the same seed and script give the same battle";
    EXPECT_EQ(first.log, second.log);

    std::printf("determinism-hash: %s\n", sha256::Hex(first.state).c_str());
    std::fflush(stdout);
}

TEST(MoveDeterminism, HashOfKnownTexts)
{
    EXPECT_EQ(sha256::Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256::Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256::Hex(std::string(1000, 'a')).size(), 64u);
    EXPECT_EQ(sha256::Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(MoveDeterminism, RuleLayerStateStartsAfreshWithEveryBattle)
{
    DemoFolder folder;
    CheckFire engine;
    const std::string text = FileText(kDemo + "/demo.scn");
    const auto leaveRefusals = [&engine] {
        bool out = false;
        Selection none(HexPos(-1, -1));
        EXPECT_FALSE(engine.ToggleOnGround(none, out));
        EXPECT_FALSE(engine.WeaponCanFire(nullptr, HexPos(0, 0), HexPos(1, 1), true));
        ASSERT_STRNE(engine.MoveMessage(), "");
        ASSERT_NE(engine.FireReason(), String(""));
    };
    leaveRefusals();
    std::istringstream first(text);
    ASSERT_TRUE(engine.StartScenario(first, 0)) << engine.ReadError().c_str();
    EXPECT_STREQ(engine.MoveMessage(), "");
    EXPECT_EQ(engine.FireReason(), String(""));

    leaveRefusals();
    std::istringstream again(text);
    ASSERT_TRUE(engine.ReadScenarioFile(again, true));
    EXPECT_STREQ(engine.MoveMessage(), "");
    EXPECT_EQ(engine.FireReason(), String(""));

    leaveRefusals();
    std::ostringstream battle;
    ASSERT_TRUE(engine.WriteBattleFile(battle));
    std::istringstream saved(battle.str());
    ASSERT_TRUE(engine.ReadBattleFile(saved));
    EXPECT_STREQ(engine.MoveMessage(), "");
    EXPECT_EQ(engine.FireReason(), String(""));
}
