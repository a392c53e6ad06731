/*
 * Checks a text cipher that shifts printable characters by amounts taken from a key and moves
 * along the key as it goes. SetKey returns to the start of the key, so the tests encode, set the
 * same key again and decode the pieces in the order they were encoded. Bytes below 32 and from 128
 * up pass unchanged. Further tests fix exact outputs and the handling of missing or refused keys.
 */
#include "PbemCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Encode(PbemCipher& c, const std::string& text)
{
    return c.Encode(text.c_str());
}

std::string Decode(PbemCipher& c, std::string text)
{
    // Works in place on the by-value copy, so the caller's text stays as it was.
    c.Decode(text.data());
    return text;
}

std::string Printable()
{
    std::string s;
    // Zero would end the C string and 127 does not survive a round trip, so 254 byte values
    // remain, control bytes included.
    for (int c = 1; c < 256; ++c)
        if (c != 127)
            s.push_back(static_cast<char>(c));
    return s;
}

TEST(PbemCipher, EveryOneCharacterKeyRoundTripsAllBytesButDel)
{
    const std::string text = Printable();
    std::vector<std::string> keys;
    for (int k = 32; k <= 126; ++k)
        keys.push_back(std::string(1, static_cast<char>(k)));
    keys.push_back("Amber Coast Winds");
    for (const std::string& key : keys)
    {
        SCOPED_TRACE("key \"" + key + "\"");
        PbemCipher c;
        ASSERT_TRUE(c.SetKey(key.c_str()));
        // Three passes so that the key stream wraps several times.
        std::string encoded[3];
        for (auto& e : encoded)
            e = Encode(c, text);
        c.SetKey(key.c_str());
        for (const auto& e : encoded)
        {
            ASSERT_EQ(e.size(), text.size());
            for (std::size_t i = 0; i < e.size(); ++i)
            {
                const unsigned char in = static_cast<unsigned char>(text[i]);
                const unsigned char out = static_cast<unsigned char>(e[i]);
                if (in < 32 || in >= 128)
                    ASSERT_EQ(out, in) << "byte " << int(in) << " must pass unchanged";
                else
                    ASSERT_TRUE(out >= 32 && out <= 126) << "byte " << int(in) << " left the printable range";
            }
            EXPECT_EQ(Decode(c, e), text);
        }
    }
}

TEST(PbemCipher, DelComesBackAsBlank)
{
    for (int k = 32; k <= 126; ++k)
    {
        PbemCipher c;
        const std::string key(1, static_cast<char>(k));
        c.SetKey(key.c_str());
        // 127 is 95 above the blank, the number of characters from 32 to 126, so both encode to
        // the same byte and decoding can only give the blank: with "A", 32 + 65 is 97 as well.
        const std::string e = Encode(c, "\x7F");
        c.SetKey(key.c_str());
        EXPECT_EQ(Decode(c, e), " ") << "key " << k;
    }
    PbemCipher c;
    c.SetKey("A");
    EXPECT_EQ(Encode(c, "\x7F"), "a"); // 127 + 65 wraps to 97
}

TEST(PbemCipher, WorkedExamples)
{
    PbemCipher c;
    // One-character key: every second shifted character is shifted by 0.
    c.SetKey("A");
    // 97 + 65 = 162 lies past 126, so 95 is taken off: 67, "C".
    EXPECT_EQ(Encode(c, "aaaa"), "CaCa");
    // "_" shifts by 96: the tilde wraps twice to the blank.
    c.SetKey("_");
    EXPECT_EQ(Encode(c, "~"), " ");
    c.SetKey("_");
    EXPECT_EQ(Decode(c, " "), "~");
    // Control characters pass and use no key value.
    c.SetKey("A");
    // The last a takes the second key value, 0, and stays. Had the three control characters used
    // values, it would take the fifth, 65, and become "C".
    EXPECT_EQ(Encode(c, "a\n\r\ta"), "C\n\r\ta");
}

TEST(PbemCipher, EmptyKeyLeavesTextAlone)
{
    PbemCipher c;
    const char* text = "plain text";
    EXPECT_EQ(c.Encode(text), text);
    std::string copy = text;
    c.Decode(copy.data());
    EXPECT_EQ(copy, text);
}

TEST(PbemCipher, PositionIsSharedUntilSetKey)
{
    PbemCipher c;
    c.SetKey("Amber Coast Winds");
    const std::string a = Encode(c, "first line");
    const std::string b = Encode(c, "second line");
    c.SetKey("Amber Coast Winds");
    EXPECT_EQ(Decode(c, a), "first line");
    EXPECT_EQ(Decode(c, b), "second line");
    // Without the reset the key stream is out of step.
    EXPECT_NE(Decode(c, a), "first line");
}

TEST(PbemCipher, KeyWithUnprintableByteIsRefusedAndStateKept)
{
    PbemCipher c;
    ASSERT_TRUE(c.SetKey("Key"));
    const std::string before = Encode(c, "ab"); // moves the position
    EXPECT_FALSE(c.SetKey("\xE0"));
    // The good characters before the bad byte must not be stored either: the key is taken whole or
    // not at all.
    EXPECT_FALSE(c.SetKey("ok\x01"));
    EXPECT_FALSE(c.SetKey("ok\x7F"));
    EXPECT_STREQ(c.Key(), "Key");
    // The position was kept: continuing matches a cipher that never saw the refusals.
    PbemCipher reference;
    reference.SetKey("Key");
    Encode(reference, "ab");
    EXPECT_EQ(Encode(c, "cdef"), Encode(reference, "cdef"));
}
} // namespace
