/*
 * Exercises the turn record: the clock, the side to move, the turn number, the announced last turn
 * and the actual last turn. Advance first passes the move to the second side, then moves the clock
 * and the turn number on for the first side, and refuses once the second side has finished the
 * actual last turn. The cases compare the whole record through the text that Write produces, so an
 * unexpected change in one field shows up too. Read takes that text back, or a shorter form
 * without the actual last turn.
 */
#include "Turn.h"

#include "GameNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// The nine numbers are year, month, day, hour, minute, side, turn, last turn and actual last turn.
std::string Fields(const Turn& t)
{
    std::ostringstream out;
    t.Write(out);
    return out.str();
}

Turn Make(int side, int turn, int last, int actual)
{
    Turn t(side, Date(1950, 6, 3, 7, 5));
    t.SetTurnNumber(turn);
    t.SetLastTurn(last);
    t.SetActualLastTurn(actual);
    return t;
}

}  // namespace

TEST(Turn, DefaultsAndReset)
{
    EXPECT_EQ(Fields(Turn()), "0 1 1 0 0 0 1 1 1");
    Turn t = Make(1, 5, 12, 14);
    EXPECT_EQ(Fields(t), "1950 6 3 7 5 1 5 12 14");
    t.Reset();
    EXPECT_EQ(Fields(t), Fields(Turn()));
    EXPECT_EQ(Fields(Turn(1, Date(1950, 6, 3, 7, 5))), "1950 6 3 7 5 1 1 1 1");
}

TEST(Turn, AdvancePassesThePhaseThenStartsTheNextTurn)
{
    // The first argument of Advance is the side that moves first, the second the minutes a full
    // turn takes. Passing from side 0 to side 1 leaves clock and number alone; the next pass makes
    // 7:05 into 7:10 and turn 3 into 4.
    Turn t = Make(0, 3, 12, 12);
    ASSERT_TRUE(t.Advance(0, 5));
    EXPECT_EQ(Fields(t), "1950 6 3 7 5 1 3 12 12");
    ASSERT_TRUE(t.Advance(0, 5));
    EXPECT_EQ(Fields(t), "1950 6 3 7 10 0 4 12 12");
}

TEST(Turn, AdvanceWithSideOneMovingFirst)
{
    Turn t = Make(1, 3, 12, 12);
    ASSERT_TRUE(t.Advance(1, 15));
    EXPECT_EQ(Fields(t), "1950 6 3 7 5 0 3 12 12");
    ASSERT_TRUE(t.Advance(1, 15));
    EXPECT_EQ(Fields(t), "1950 6 3 7 20 1 4 12 12");
}

TEST(Turn, AdvanceOfLongTurnsKeepsTheClockValid)
{
    Turn t = Make(1, 3, 12, 12);
    // 23:30 plus 90 minutes is 1:00 on the next day, which here carries over into day, month and
    // year.
    t.SetDate(Date(1950, 12, 31, 23, 30));
    ASSERT_TRUE(t.Advance(0, 90));
    EXPECT_EQ(Fields(t), "1951 1 1 1 0 0 4 12 12");
}

TEST(Turn, BattleEndsAfterTheSecondSideOfTheActualLastTurn)
{
    struct Row
    {
        const char* name;
        int side, turn, last, actual;
        bool advances;
    };
    // Two conditions must meet for a refusal: the second side has just moved, and the turn number
    // has reached the actual last turn. The final row goes on at turn 12 because the actual end is
    // 14, although 12 is the announced one.
    const Row rows[] = {
        {"last turn, first side", 0, 12, 12, 12, true},
        {"last turn, second side", 1, 12, 12, 12, false},
        {"before the last turn", 1, 11, 12, 12, true},
        {"past the last turn, second side", 1, 15, 12, 12, false},
        {"past the last turn, first side", 0, 15, 12, 12, true},
        {"drawn later end", 1, 12, 12, 14, true},
    };
    for (const Row& row : rows)
    {
        Turn t = Make(row.side, row.turn, row.last, row.actual);
        const std::string before = Fields(t);
        EXPECT_EQ(t.Advance(0, 5), row.advances) << row.name;
        if (!row.advances)
        {
            EXPECT_EQ(Fields(t), before) << row.name;
        }
    }
    // A turn read past its end stops at the next pass to the second side.
    Turn t = Make(0, 15, 12, 12);
    // The first pass only hands turn 15 to side 1. From there the refusal repeats, and the turn
    // number stays.
    EXPECT_TRUE(t.Advance(0, 5));
    EXPECT_FALSE(t.Advance(0, 5));
    EXPECT_FALSE(t.Advance(0, 5));
    EXPECT_EQ(t.TurnNumber(), 15);
}

TEST(Turn, LaterActualEndRaisesTheAnnouncedLastTurn)
{
    // Turn 13 exceeds the announced 12, so the announced value rises with it, one turn at a time.
    // The text thus says "13 of 13" and does not give away that the battle runs to 14.
    Turn t = Make(1, 12, 12, 14);
    ASSERT_TRUE(t.Advance(0, 5));
    EXPECT_EQ(t.TurnNumber(), 13);
    EXPECT_EQ(t.LastTurn(), 13);
    EXPECT_STREQ(t.Text(), "07:10 3 June 1950 Allied Turn, Turn 13 of 13");
    ASSERT_TRUE(t.Advance(0, 5));
    ASSERT_TRUE(t.Advance(0, 5));
    EXPECT_STREQ(t.Text(), "07:15 3 June 1950 Allied Turn, Turn 14 of 14");
    ASSERT_TRUE(t.Advance(0, 5));
    EXPECT_FALSE(t.Advance(0, 5));
}

TEST(Turn, TextNamesTheSideToMove)
{
    EXPECT_STREQ(Make(0, 3, 12, 12).Text(), "07:05 3 June 1950 Allied Turn, Turn 3 of 12");
    EXPECT_STREQ(Make(1, 3, 12, 12).Text(), "07:05 3 June 1950 Axis Turn, Turn 3 of 12");
}

TEST(Turn, ReadOfBothForms)
{
    struct Row
    {
        const char* text;
        bool extended;
        const char* fields;
    };
    // The short form has eight numbers, and its last turn also serves as the actual one. A
    // negative turn number is read as 0 and is no error.
    const Row rows[] = {
        {"1950 6 3 7 5 1 3 12", false, "1950 6 3 7 5 1 3 12 12"},
        {"1950 6 3 7 5 1 3 12 14", true, "1950 6 3 7 5 1 3 12 14"},
        {"1950 6 3 7 5 0 -3 12 12", true, "1950 6 3 7 5 0 0 12 12"},
    };
    for (const Row& row : rows)
    {
        std::istringstream in(row.text);
        Turn t;
        ASSERT_TRUE(t.Read(in, row.extended)) << row.text;
        EXPECT_EQ(Fields(t), row.fields);
    }
    // The short form leaves what follows for the next reader.
    std::istringstream in("1950 6 3 7 5 1 3 12 99");
    Turn t;
    ASSERT_TRUE(t.Read(in, false));
    int next = 0;
    in >> next;
    EXPECT_EQ(next, 99);
}

TEST(Turn, WriteThenExtendedReadGivesTheSameTurn)
{
    const Turn t = Make(1, 7, 12, 13);
    std::stringstream io;
    t.Write(io);
    Turn read;
    ASSERT_TRUE(read.Read(io, true));
    EXPECT_EQ(Fields(read), Fields(t));
}

TEST(Turn, MalformedTurnFailsAndKeepsTheTurn)
{
    // Sides other than 0 and 1, a thirteenth month, a word in place of a number and missing fields
    // fail. The row with eight numbers would do for the short form, but the extended read needs
    // the ninth.
    const char* rows[] = {
        "1950 6 3 7 5 2 3 12 12", "1950 6 3 7 5 -1 3 12 12", "1950 13 3 7 5 0 3 12 12", "1950 6 3 7 5 0 3",
        "1950 6 3 7 5 0 3 12",    "1950 6 3 7 5 0 x 12 12",  "",
    };
    for (const char* text : rows)
    {
        std::istringstream in(text);
        Turn t = Make(1, 4, 10, 11);
        const std::string before = Fields(t);
        EXPECT_FALSE(t.Read(in, true)) << text;
        EXPECT_EQ(Fields(t), before) << text;
    }
}
