/*
 * Checks the String class at its edges: reading lines and words from a stream, null and self
 * arguments, deep copies, comparison and trimming. The readers put their result in the String and
 * report through the stream's state, so these tests look at both. Reaching the end of the input
 * while text was read counts as success; only a read that finds nothing or a line that is too long
 * sets the fail state.
 */
#include "String.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
struct LineCase
{
    const char* name;
    std::string input;
    std::string expected;
    bool good; // the stream's state after the read
};

TEST(StringReadLine, ReadsOneLineAndReportsThroughTheStream)
{
    // A line may hold 10239 characters. One more sets the fail state, yet the first 10239 are
    // kept. Of several carriage returns before the line feed only the last is dropped.
    const LineCase cases[] = {
        {"EmptyLine", "\nnext", "", true},
        {"CarriageReturnDropped", "abc\r\n", "abc", true},
        {"OnlyOneCarriageReturnDropped", "abc\r\r\n", "abc\r", true},
        {"LastLineWithoutLineFeed", "abc", "abc", true},
        {"EndOfFileGivesEmptyAndFails", "", "", false},
        {"LongestLineAccepted", std::string(10239, 'x') + "\n", std::string(10239, 'x'), true},
        {"LineAtTheLimitFails", std::string(10240, 'x') + "\n", std::string(10239, 'x'), false},
        {"OverlongLineFails", std::string(20000, 'y') + "\n", std::string(10239, 'y'), false},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        // Text from before shows that a read replaces the old content, also when it fails and
        // leaves the String empty.
        String s("previous");
        s.ReadLine(in, '\n');
        EXPECT_EQ(std::string(s.c_str()), c.expected);
        // Tests fail() and not good(), because a last line without a line feed also sets the
        // end-of-file state although it was read well.
        EXPECT_EQ(!in.fail(), c.good);
    }
}

TEST(StringReadLine, NextLineFollowsTheLongestLine)
{
    // The line feed after a line of full length must be consumed with it, or the second read would
    // return an empty line.
    std::istringstream in(std::string(10239, 'x') + "\nsecond\n");
    String a, b;
    a.ReadLine(in);
    b.ReadLine(in);
    EXPECT_STREQ(b, "second");
}

TEST(StringReadWord, LeavesTheRestUnread)
{
    std::istringstream in("  w1 w2");
    String word;
    word.ReadWord(in);
    EXPECT_STREQ(word, "w1");
    std::string rest;
    std::getline(in, rest);
    // The blank that ends a word is left in the stream; only blanks before a word are skipped.
    EXPECT_EQ(rest, " w2");
}

TEST(StringReadWord, SplitsWordsLongerThan1023)
{
    std::istringstream in(std::string(1500, 'a') + " b");
    String first, second, third;
    first.ReadWord(in);
    second.ReadWord(in);
    third.ReadWord(in);
    // A word is read in pieces of at most 1023 characters, so 1500 gives 1023 and then 477. A
    // split is no failure, and the caller cannot tell it from two words.
    EXPECT_EQ(first.Length(), 1023);
    EXPECT_EQ(second.Length(), 477);
    EXPECT_STREQ(third, "b");
    EXPECT_FALSE(in.fail());
}

TEST(StringReadWord, FailsAtEndWithEmptyText)
{
    std::istringstream in("  \n\t ");
    String word("x");
    word.ReadWord(in);
    EXPECT_STREQ(word, "");
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
}

TEST(StringReadWord, ChainsAndStopsAtEndOfWordAtEndOfFile)
{
    std::istringstream in("12 abc");
    String a, b;
    // ReadWord returns the stream, so calls can be chained; ignore(0) takes nothing from it.
    a.ReadWord(in).ignore(0);
    b.ReadWord(in);
    EXPECT_STREQ(a, "12");
    EXPECT_STREQ(b, "abc");
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(in.eof());
}

TEST(StringReadWord, HighBytesAreNotWhiteSpace)
{
    // As signed chars these bytes are negative, and 0xA0 is a no-break space in Latin-1. Both must
    // count as letters of the word.
    std::istringstream in("\xA0word\xC8 next");
    String w;
    w.ReadWord(in);
    EXPECT_STREQ(w, "\xA0word\xC8");
}

TEST(StringReadWord, NothingWhenTheStreamIsNotGood)
{
    std::istringstream in("word");
    in.setstate(std::ios::failbit);
    String w("keep");
    w.ReadWord(in);
    EXPECT_STREQ(w, "");
    std::string rest;
    // The fail state has to be cleared before getline can read; the whole word is still there, so
    // ReadWord took nothing.
    in.clear();
    std::getline(in, rest);
    EXPECT_EQ(rest, "word");
}

TEST(String, NullTextGivesEmpty)
{
    String a(nullptr);
    EXPECT_STREQ(a, "");
    String b("x");
    b = static_cast<const char*>(nullptr);
    EXPECT_STREQ(b, "");
    String c("abc");
    c += static_cast<const char*>(nullptr);
    EXPECT_STREQ(c, "abc");
    EXPECT_STREQ(String("q") + static_cast<const char*>(nullptr), "q");
    // With the pointer on the left the operator cannot be a member of String, so this tests a
    // separate overload.
    EXPECT_STREQ(static_cast<const char*>(nullptr) + String("q"), "q");
}

TEST(String, SelfAssignmentAndSelfConcatenation)
{
    String s("ab");
    const String& alias = s;
    s = alias;
    EXPECT_STREQ(s, "ab");
    // Source and target are one buffer here, so the text must be copied before the old buffer is
    // given up.
    s += s;
    EXPECT_STREQ(s, "abab");
    s = s + s;
    EXPECT_STREQ(s, "abababab");
    // The pointer leads into the buffer that the assignment replaces; releasing it before copying
    // would read freed memory.
    s = s.c_str(); // assigning its own buffer
    EXPECT_STREQ(s, "abababab");
}

TEST(String, CopiesAreDeep)
{
    String a("one");
    String b(a);
    a += "two";
    EXPECT_STREQ(b, "one");
    // Equal text would not prove a deep copy, so the buffer addresses are compared too.
    EXPECT_NE(static_cast<const char*>(a), static_cast<const char*>(b));
    String moved(std::move(a));
    EXPECT_STREQ(moved, "onetwo");
    EXPECT_STREQ(a, ""); // a moved-from text stays valid
}

TEST(String, FromOutputStream)
{
    std::ostringstream out;
    out << "turn " << 3;
    EXPECT_STREQ(String(out), "turn 3");
}

struct CompareCase
{
    const char* a;
    const char* b;
    int sign;
};

TEST(StringCompare, ByteOrderWithUnsignedBytesAndPrefixFirst)
{
    // Bytes compare as unsigned: 0xC8 is 200 and comes after 65, while as a signed char it would
    // be -56 and come before. A text that is the beginning of another comes first.
    const CompareCase cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1}, {"abc", "abc", 0}, {"ab", "abc", -1}, {"", "a", -1},
        {"\xC8", "A", 1}, // 200 after 65
        {"a\xC8", "a\x7F", 1},
    };
    for (const auto& c : cases)
    {
        const String a(c.a), b(c.b);
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(a == b, c.sign == 0);
        // The checks mix String and plain text on either side, so that the overloads for both are
        // run and must agree.
        EXPECT_EQ(a != c.b, c.sign != 0);
        EXPECT_EQ(c.a == b, c.sign == 0);
        EXPECT_EQ(a < b, c.sign < 0);
        EXPECT_EQ(a < c.b, c.sign < 0);
        EXPECT_EQ(c.a < b, c.sign < 0);
        EXPECT_EQ(a <= b, c.sign <= 0);
        EXPECT_EQ(a > b, c.sign > 0);
        EXPECT_EQ(a >= c.b, c.sign >= 0);
    }
}

TEST(String, BlankAndStripTrailing)
{
    EXPECT_TRUE(String("").IsBlank());
    EXPECT_TRUE(String(" \t\n\v\f\r").IsBlank());
    EXPECT_FALSE(String(" x ").IsBlank());
    EXPECT_FALSE(String("\xA0").IsBlank());
    String s("abc|");
    s.StripTrailing('|');
    EXPECT_STREQ(s, "abc");
    // Only one character goes per call, and only if it matches; here the text ends in "c" and
    // stays as it is.
    s.StripTrailing('|');
    EXPECT_STREQ(s, "abc");
    String e;
    e.StripTrailing('x');
    EXPECT_STREQ(e, "");
}

TEST(String, WriteAndWriteWithChar)
{
    std::ostringstream out;
    String("line").WriteWithChar(out, '\n');
    String("tail").Write(out);
    EXPECT_EQ(out.str(), "line\ntail");
}
} // namespace
