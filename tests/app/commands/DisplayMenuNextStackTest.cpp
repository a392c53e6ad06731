// Next Stack: the walk over the moving side's stacks to "All units have been
// considered", with Alt the single counters in turn, and the refusals under
// remote control and under fog of war.

#include "DisplayMenuFixture.h"

#include "ModemMenu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace
{

class DisplayMenuNextStackTest : public DisplayMenuFixture
{
protected:
    // What the engine's own walk finds on a fresh copy of the demo battle,
    // in the move mode: each hex with its 0-based stack position (-1
    // without positions).
    std::vector<std::pair<HexPos, int>> Walk(bool positions)
    {
        Control copy;
        std::ifstream in(GameFolder() / "demo.scn", std::ios::binary);
        EXPECT_TRUE(ReadIntoFreshEngine(copy, [&](Control& fresh) { return fresh.StartScenario(in, 0); }));
        std::vector<std::pair<HexPos, int>> found;
        for (int guard = 0; guard < 10000; ++guard)
        {
            HexPos hex;
            int position = -1;
            bool any = false;
            copy.NextUnitHex(hex, 1, positions ? &position : nullptr, any);
            if (!copy.Contains(hex.x, hex.y))
                break;
            found.emplace_back(hex, position);
        }
        return found;
    }
};

} // namespace

TEST_F(DisplayMenuNextStackTest, EachStackInTurnThenAllUnitsHaveBeenConsidered)
{
    Make();
    ASSERT_EQ(frame->GetMoveFireMode(), 1);
    const auto expected = Walk(false);
    ASSERT_GE(expected.size(), 2u);
    for (const auto& [hex, position] : expected)
    {
        ASSERT_TRUE(frame->command(1503));
        ASSERT_EQ(View().HotSpot(), hex);
        EXPECT_EQ(frame->Panel().HexX(), hex.x);
        EXPECT_EQ(frame->Panel().HexY(), hex.y);
        EXPECT_EQ(Engine().UnitCursor(), hex);
    }
    const HexPos last = View().HotSpot();
    prompts->expectMessageBox("All units have been considered", IDOK, "Next Stack Dialog");
    frame->command(1503);
    EXPECT_EQ(prompts->unanswered(), 0);
    EXPECT_EQ(View().HotSpot(), last);
    // The walk starts again from the first stack.
    frame->command(1503);
    EXPECT_EQ(View().HotSpot(), expected.front().first);
}

TEST_F(DisplayMenuNextStackTest, WithAltEachCounterInTurnBecomesTheSelection)
{
    Make();
    const auto expected = Walk(true);
    ASSERT_GT(expected.size(), Walk(false).size());
    frame->HoldAlt(true);
    for (const auto& [hex, position] : expected)
    {
        ASSERT_TRUE(frame->command(1503));
        ASSERT_EQ(View().HotSpot(), hex);
        EXPECT_EQ(frame->Panel().HexX(), hex.x);
        EXPECT_EQ(frame->Panel().GetSelectedPositions(), std::vector<int>{position});
    }
    prompts->expectMessageBox("All units have been considered", IDOK, "Next Stack Dialog");
    frame->command(1503);
    EXPECT_EQ(prompts->unanswered(), 0);
    frame->HoldAlt(false);
}

TEST_F(DisplayMenuNextStackTest, RefusedWhileTheOtherSidesPlayerControlsThePhase)
{
    Make();
    frame->SetHotSpot(2, 3);
    frame->SetMode(ModemMenu::HotSeat);
    frame->SetLocalSideForTest(1 - Engine().Side());
    ASSERT_FALSE(frame->IsLocalControl());
    frame->command(1503);
    EXPECT_EQ(frame->StatusPaneText(), "Cannot advance to next stack under Remote Control");
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
    EXPECT_FALSE(Engine().UnitCursor().IsSet());
    frame->SetMode(ModemMenu::Normal);
}

TEST_F(DisplayMenuNextStackTest, RefusedWhenTheSideToMovePlaysUnderFog)
{
    Make();
    frame->SetHotSpot(2, 3);
    Engine().SetAIControl(Engine().Side(), true);
    frame->command(1503);
    EXPECT_EQ(frame->StatusPaneText(), "Next Stack may not be used when FOW is in effect");
    EXPECT_EQ(View().HotSpot(), HexPos(2, 3));
    EXPECT_FALSE(Engine().UnitCursor().IsSet());
}
