/*
 * Reads text through a CountingStreamBuffer by each of the usual istream routes and compares the
 * line, column and character counts with values worked out by hand. It then steps back, has
 * put-backs refused and seeks, to show that the counts follow what was really taken from the
 * source. Lines start at 1, columns at 0, and a line feed ends its line as soon as it is taken.
 */
#include "CountingStreamBuffer.h"

#include "String.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace
{
// A stream over the text through a counting buffer.
struct Counted
{
    explicit Counted(const std::string& text) : source(text), counting(source.rdbuf()), in(&counting) {}
    // The order of these members matters: counting takes its buffer from source and in reads from
    // counting, and members are initialised in the order they are declared.
    std::istringstream source;
    CountingStreamBuffer counting;
    std::istream in;
};
} // namespace

TEST(CountingStreamBufferTest, EveryWayOfReadingCountsLinesAndCharacters)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::function<void(std::istream&)> read;
        int line;
        int column;
        long long characters;
    };
    const Row rows[] = {
        {"getline of three lines", "one\ntwo\nthree\nfour\n",
         [](std::istream& in)
         {
             std::string s;
             for (int i = 0; i < 3; ++i)
                 std::getline(in, s);
         },
         4, 0, 14},
        {"String line reader", "one\r\ntwo\r\nthree",
         [](std::istream& in)
         {
             // The carriage returns count as characters as well: 5 + 5 = 10.
             String s;
             s.ReadLine(in);
             s.ReadLine(in);
         },
         3, 0, 10},
        {">> of numbers up to the first bad one", "10 20\n30\n40\n50 x\n",
         [](std::istream& in)
         {
             int n = 0;
             while (in >> n)
             {
             }
         },
         4, 3, 15},
        {"get of single characters", "ab\ncd",
         [](std::istream& in)
         {
             char c;
             for (int i = 0; i < 4; ++i)
                 in.get(c);
         },
         2, 1, 4},
        {"read of a block", "a\nb\nc\nd",
         [](std::istream& in)
         {
             // read asks the buffer for a whole block instead of single characters, and the two
             // line feeds within the block must still be seen.
             char block[5];
             in.read(block, 5);
         },
         3, 1, 5},
        {"peek counts nothing", "\nx",
         [](std::istream& in)
         {
             in.peek();
             in.peek();
         },
         1, 0, 0},
    };
    for (const Row& row : rows)
    {
        Counted c(row.text);
        row.read(c.in);
        EXPECT_EQ(c.counting.LineNumber(), row.line) << row.name;
        EXPECT_EQ(c.counting.Column(), row.column) << row.name;
        EXPECT_EQ(c.counting.CharacterCount(), row.characters) << row.name;
    }
}

TEST(CountingStreamBufferTest, UngetOfALineFeedGoesBackToTheLineBefore)
{
    Counted c("ab\ncd");
    char ch;
    c.in.get(ch).get(ch).get(ch);
    ASSERT_EQ(ch, '\n');
    EXPECT_EQ(c.counting.LineNumber(), 2);
    EXPECT_EQ(c.counting.PreviousLineNumber(), 1);
    EXPECT_EQ(c.counting.Column(), 0);
    // The line feed counts as a column of the line it ends: a, b and the line feed make 3.
    EXPECT_EQ(c.counting.ColumnBeforeLineFeed(), 3);

    // Stepping back over a line feed has to bring back the column of the earlier line, here 2,
    // which cannot be worked out from the current column 0.
    ASSERT_TRUE(c.in.unget());
    EXPECT_EQ(c.counting.LineNumber(), 1);
    EXPECT_EQ(c.counting.PreviousLineNumber(), 0);
    EXPECT_EQ(c.counting.Column(), 2);
    EXPECT_EQ(c.counting.ColumnBeforeLineFeed(), 0);
    EXPECT_EQ(c.counting.CharacterCount(), 2);

    c.in.get(ch);
    EXPECT_EQ(ch, '\n') << "the line feed is read again";
    EXPECT_EQ(c.counting.LineNumber(), 2);
    c.in.get(ch);
    EXPECT_EQ(ch, 'c');
    ASSERT_TRUE(c.in.putback('c'));
    EXPECT_EQ(c.counting.Column(), 0);
    EXPECT_EQ(c.counting.CharacterCount(), 3);
}

TEST(CountingStreamBufferTest, APutBackThatTheFileRefusesChangesNoCount)
{
    Counted c("ab");
    char ch;
    c.in.get(ch).get(ch);
    // The last character taken was b. A string stream opened for reading only refuses to put back
    // a different one, so the counts must not move before the source has agreed.
    EXPECT_FALSE(c.in.putback('x'));
    EXPECT_EQ(c.counting.Column(), 2);
    EXPECT_EQ(c.counting.CharacterCount(), 2);

    Counted fresh("ab");
    EXPECT_FALSE(fresh.in.unget()) << "nothing was taken";
    EXPECT_EQ(fresh.counting.Column(), 0);
    EXPECT_EQ(fresh.counting.CharacterCount(), 0);
}

TEST(CountingStreamBufferTest, OnlyASeekToTheBeginningWorksAndItStartsTheCountsAgain)
{
    Counted c("one\ntwo\n");
    std::string s;
    std::getline(c.in, s);
    EXPECT_EQ(c.in.tellg(), std::streampos(-1)) << "no seek to the current position";
    c.in.clear();
    c.in.seekg(2);
    EXPECT_TRUE(c.in.fail());
    // A failed seek leaves the stream failed, and later calls would then fail whatever the buffer
    // did.
    c.in.clear();
    c.in.seekg(0, std::ios::end);
    EXPECT_TRUE(c.in.fail());
    c.in.clear();
    EXPECT_EQ(c.counting.LineNumber(), 2) << "a failed seek changes nothing";

    c.in.seekg(0);
    ASSERT_FALSE(c.in.fail());
    EXPECT_EQ(c.counting.LineNumber(), 1);
    EXPECT_EQ(c.counting.ColumnBeforeLineFeed(), -1);
    EXPECT_EQ(c.counting.CharacterCount(), 0);
    std::getline(c.in, s);
    EXPECT_EQ(s, "one");

    // seekg with a direction reaches the buffer through seekoff, seekg with a position through
    // seekpos; both have to reset the counts.
    c.in.seekg(0, std::ios::beg);
    ASSERT_FALSE(c.in.fail());
    EXPECT_EQ(c.counting.CharacterCount(), 0);
    std::getline(c.in, s);
    EXPECT_EQ(s, "one");
    EXPECT_EQ(c.counting.LineNumber(), 2);
}
