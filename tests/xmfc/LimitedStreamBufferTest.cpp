/*
 * Puts a LimitedStreamBuffer between a text and an istream and checks where reading stops. Beyond
 * the longest line or the largest total the reader simply sees the end of the stream, and
 * LimitPassed tells such a stop from a real end. The remaining tests step back, seek, and stack
 * the limit on a counting buffer.
 */
#include "CountingStreamBuffer.h"
#include "LimitedStreamBuffer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using Passed = LimitedStreamBuffer::Passed;

// A stream over the text through a limited buffer.
struct Limited
{
    Limited(const std::string& text, std::int64_t maxLine, std::int64_t maxTotal)
        : source(text), limited(source.rdbuf(), maxLine, maxTotal), in(&limited)
    {
    }
    // Declared in the order in which they depend on each other, as limited needs the buffer of
    // source and in needs limited.
    std::istringstream source;
    LimitedStreamBuffer limited;
    std::istream in;
};

std::vector<std::string> Lines(std::istream& in)
{
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace

TEST(LimitedStreamBufferTest, AStreamEndsWhereItWouldPassALimit)
{
    struct Row
    {
        const char* name;
        std::string text;
        std::int64_t maxLine;
        std::int64_t maxTotal;
        std::vector<std::string> lines;
        Passed passed;
    };
    // The line limit leaves out the line feed, so "abcd" fits a limit of 4, but the total includes
    // it: "ab\ncd\n" is exactly 6. A limit counts as passed only when a further character is there
    // to be refused.
    const Row rows[] = {
        {"within both", "abc\nde\n", 3, 100, {"abc", "de"}, Passed::None},
        {"a line of the longest length", "abcd\nx", 4, 100, {"abcd", "x"}, Passed::None},
        {"a line one too long", "abcde\nx", 4, 100, {"abcd"}, Passed::Line},
        {"a long last line without a line feed", "ab\nabcdefgh", 4, 100, {"ab", "abcd"}, Passed::Line},
        {"empty lines never pass the line limit", std::string(50, '\n'), 0, 100, std::vector<std::string>(50),
         Passed::None},
        {"the whole of the most", "ab\ncd\n", 5, 6, {"ab", "cd"}, Passed::None},
        {"one more than the most", "ab\ncd\ne", 5, 6, {"ab", "cd"}, Passed::Total},
        {"zeros without a line feed", std::string(1000, '\0'), 16, 1 << 20, {std::string(16, '\0')}, Passed::Line},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Limited stream(row.text, row.maxLine, row.maxTotal);
        EXPECT_EQ(Lines(stream.in), row.lines);
        EXPECT_EQ(stream.limited.LimitPassed(), row.passed);
    }
}

TEST(LimitedStreamBufferTest, NumbersStopAtTheLimitToo)
{
    Limited stream(std::string(5000, '7'), 100, 1 << 20);
    long long n = 0;
    // The hundred sevens that get through overflow a long long, so the extraction fails.
    EXPECT_FALSE(stream.in >> n) << "a hundred digits are far too many";
    EXPECT_EQ(stream.limited.LimitPassed(), Passed::Line);
    EXPECT_EQ(stream.source.tellg(), 100) << "nothing beyond the limit was taken";
}

TEST(LimitedStreamBufferTest, UngetGoesBackOverALineFeedAndTheLimitsStillHold)
{
    Limited stream("abc\nxyz\n", 3, 100);
    std::string line;
    ASSERT_TRUE(std::getline(stream.in, line));
    // getline has taken the line feed, so this steps back from the empty second line to the full
    // first one.
    ASSERT_TRUE(stream.in.unget());
    EXPECT_EQ(stream.in.get(), '\n');
    EXPECT_TRUE(std::getline(stream.in, line));
    EXPECT_EQ(line, "xyz");
    EXPECT_EQ(stream.limited.LimitPassed(), Passed::None);

    // Back over a character of a full line: the line is full again after it.
    Limited full("abcd", 3, 100);
    EXPECT_EQ(full.in.get(), 'a');
    EXPECT_EQ(full.in.get(), 'b');
    EXPECT_EQ(full.in.get(), 'c');
    // Giving back c lowers the line to 2 characters; c makes it 3 again and d is refused. Without
    // that step back in the count, c itself would be refused.
    ASSERT_TRUE(full.in.unget());
    EXPECT_EQ(full.in.get(), 'c');
    EXPECT_EQ(full.in.get(), std::char_traits<char>::eof());
    EXPECT_EQ(full.limited.LimitPassed(), Passed::Line);
}

TEST(LimitedStreamBufferTest, AboveACountingBufferTheLinesAreCountedAsRead)
{
    std::istringstream source("one\ntwo\n" + std::string(40, 'x') + "\nfour\n");
    CountingStreamBuffer counting(source.rdbuf());
    LimitedStreamBuffer limited(&counting, 10, 1000);
    std::istream in(&limited);
    EXPECT_EQ(Lines(in), (std::vector<std::string>{"one", "two", std::string(10, 'x')}));
    // The limit sits on top, so the counting buffer never passes the line feed after the forty x,
    // and its line number still points at the offending line.
    EXPECT_EQ(counting.LineNumber(), 3) << "the line that is too long";
}

TEST(LimitedStreamBufferTest, OnlyASeekToTheBeginningWorksAndItStartsTheLimitsAgain)
{
    Limited stream("abcdef\n", 3, 100);
    std::string line;
    std::getline(stream.in, line);
    EXPECT_EQ(stream.limited.LimitPassed(), Passed::Line);
    stream.in.clear();
    EXPECT_FALSE(stream.in.seekg(2));
    // The refused seek has set the fail state, which would make the next seek fail too.
    stream.in.clear();
    EXPECT_TRUE(stream.in.seekg(0));
    // Returning to the start also forgets the limit that was passed, so the text can be read again
    // from its first character.
    EXPECT_EQ(stream.limited.LimitPassed(), Passed::None);
    EXPECT_EQ(stream.in.get(), 'a');
}
