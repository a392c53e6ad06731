/*
 * Checks the byte format that peers exchange, from whole frames in a stream down to single fields.
 * Encoders build frames, a PeerFrameReader cuts a stream back into them, and the parse functions
 * either turn a payload into a structure or return nothing. A frame is a four-byte length, low
 * byte first, then a body made of one type byte and the payload. Most tests encode a valid
 * message, strip the framing with payloadOf, and parse the payload whole or after damaging it. The
 * last tests cover the cleaning of names and the parsing of typed host addresses.
 */
#include "net/PeerAddress.h"
#include "net/PeerFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The frames a reader cuts from the bytes, fed in pieces of the given size.
std::vector<PeerRawFrame> cut(const Bytes& stream, std::size_t piece, PeerFrameReader::Status* last = nullptr)
{
    // One reader serves the whole stream, because it has to keep an unfinished frame from one
    // piece to the next. The piece size must be above 0, or the loop would not advance.
    PeerFrameReader reader;
    std::vector<PeerRawFrame> frames;
    PeerFrameReader::Status status = PeerFrameReader::Status::NeedMore;
    for (std::size_t at = 0; at < stream.size(); at += piece)
    {
        const std::size_t n = std::min(piece, stream.size() - at);
        reader.append(stream.data() + at, n);
        PeerRawFrame f;
        // One piece can complete several frames, so the reader is emptied before more is added. An
        // empty frame is passed over; NeedMore and Oversize end the loop.
        while ((status = reader.next(f)) == PeerFrameReader::Status::Frame || status == PeerFrameReader::Status::Empty)
            if (status == PeerFrameReader::Status::Frame)
                frames.push_back(f);
        // After an oversized length the start of the next frame cannot be known, so the rest of
        // the stream is not fed.
        if (status == PeerFrameReader::Status::Oversize)
            break;
    }
    if (last)
        *last = status;
    return frames;
}

Bytes payloadOf(const Bytes& frame)
{
    // Fed in one piece. EXPECT is used since ASSERT cannot return from a function with a result,
    // so the empty case is handled again below to avoid indexing an empty list.
    std::vector<PeerRawFrame> frames = cut(frame, frame.size());
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? Bytes() : frames[0].payload;
}

// Builds only the length field, low byte first: 0x01020304 becomes 04 03 02 01. This lets a test
// claim a length that no encoder would write.
Bytes header(std::uint32_t length)
{
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

// Counts up from the seed, so all bytes differ and a swapped or shifted one is noticed; guid(9)
// starts 9, 10, 11.
PeerGuid guid(std::uint8_t seed)
{
    PeerGuid g{};
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] = static_cast<std::uint8_t>(seed + i);
    return g;
}
} // namespace

TEST(PeerFrameTest, FramesSurviveAnySplitOfTheStream)
{
    PeerData data;
    data.from = 7;
    data.to = 0;
    // The length is passed because the text holds a NUL, at which the string would otherwise end
    // after 5 characters. The payload must keep all 6 bytes.
    data.bytes = std::string("h 3 4\0", 6);
    Bytes stream = encodePeerFrame(data);
    const Bytes bye = encodePeerFrame(PeerFrameType::Bye);
    stream.insert(stream.end(), bye.begin(), bye.end());
    // Sizes below 4 split even the length field, while 64 delivers both frames at once.
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u})
    {
        const std::vector<PeerRawFrame> frames = cut(stream, piece);
        ASSERT_EQ(frames.size(), 2u) << "piece " << piece;
        EXPECT_EQ(frames[0].type, static_cast<std::uint8_t>(PeerFrameType::Data));
        const std::optional<PeerData> back = parsePeerData(frames[0].payload);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->from, 7u);
        EXPECT_EQ(back->bytes, data.bytes);
        EXPECT_EQ(frames[1].type, static_cast<std::uint8_t>(PeerFrameType::Bye));
        EXPECT_TRUE(parsePeerEmpty(frames[1].payload));
    }
}

TEST(PeerFrameTest, ALengthOverTheLimitBreaksTheStreamAndTheLimitItselfPasses)
{
    PeerFrameReader::Status status;
    // No body follows, so the reader must refuse on the length alone and not wait for more.
    Bytes over = header(static_cast<std::uint32_t>(kPeerMaxFrameBody + 1));
    EXPECT_TRUE(cut(over, over.size(), &status).empty());
    EXPECT_EQ(status, PeerFrameReader::Status::Oversize);

    // The largest value the field can hold, where adding the header size in 32 bits would wrap
    // round to a small number.
    Bytes huge = header(0xFFFFFFFFu);
    EXPECT_TRUE(cut(huge, 4, &status).empty());
    EXPECT_EQ(status, PeerFrameReader::Status::Oversize);

    PeerData biggest;
    biggest.from = 1;
    biggest.bytes.assign(kPeerMaxText + 1, 'x'); // the text and its NUL
    const Bytes frame = encodePeerFrame(biggest);
    // The longest text fills the limit exactly, so this frame and the refused length above lie on
    // either side of the boundary.
    EXPECT_EQ(frame.size(), kPeerFrameHeader + kPeerMaxFrameBody);
    const std::vector<PeerRawFrame> frames = cut(frame, 65536, &status);
    ASSERT_EQ(frames.size(), 1u);
    // The body counts the type byte, the payload does not, hence one byte less.
    EXPECT_EQ(frames[0].payload.size(), kPeerMaxFrameBody - 1);
}

TEST(PeerFrameTest, AnEmptyFrameIsSkippedAndTheStreamGoesOn)
{
    // A length of 0 leaves no room even for a type byte. The reader must report it as Empty,
    // consume it and find the ping behind it.
    Bytes stream = header(0);
    const Bytes ping = encodePeerFrame(PeerFrameType::Ping);
    stream.insert(stream.end(), ping.begin(), ping.end());
    PeerFrameReader reader;
    reader.append(stream.data(), stream.size());
    PeerRawFrame f;
    EXPECT_EQ(reader.next(f), PeerFrameReader::Status::Empty);
    EXPECT_EQ(reader.next(f), PeerFrameReader::Status::Frame);
    EXPECT_EQ(f.type, static_cast<std::uint8_t>(PeerFrameType::Ping));
    EXPECT_EQ(reader.next(f), PeerFrameReader::Status::NeedMore);
}

TEST(PeerFrameTest, HandshakeFramesRoundTrip)
{
    PeerHello hello;
    hello.application = guid(9);
    // The last character takes two bytes, so a length counted in characters would cut the name
    // short.
    hello.name = "Kaarina \xC3\xA5";
    hello.listenPort = 40001;
    hello.rejoinId = 3;
    for (std::size_t i = 0; i < hello.rejoinKey.size(); ++i)
        hello.rejoinKey[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::optional<PeerHello> h = parsePeerHello(payloadOf(encodePeerFrame(hello)));
    ASSERT_TRUE(h);
    // The test sets neither magic nor version, so both must come from the structure's defaults.
    EXPECT_EQ(h->magic, kPeerMagic);
    EXPECT_EQ(h->version, kPeerProtocolVersion);
    EXPECT_EQ(h->application, hello.application);
    EXPECT_EQ(h->name, hello.name);
    EXPECT_EQ(h->listenPort, 40001);
    EXPECT_EQ(h->rejoinId, 3u);
    EXPECT_EQ(h->rejoinKey, hello.rejoinKey);

    PeerWelcome welcome;
    welcome.instance = guid(40);
    welcome.yourId = 4;
    welcome.hostId = 1;
    // A valid roster holds the host, here 1, and leaves out the receiver, here 4; the parser
    // checks both. The host's own address is empty.
    welcome.players = {{1, "host", "", 42817}, {2, "two", "10.0.0.2", 5000}, {3, "three", "fe80::1", 5001}};
    // Different fills for the two players, so digests attached to the wrong one are noticed.
    welcome.players[1].rejoinDigest.fill(0x22);
    welcome.players[2].rejoinDigest.fill(0x33);
    const std::optional<PeerWelcome> w = parsePeerWelcome(payloadOf(encodePeerFrame(welcome)));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->instance, welcome.instance);
    EXPECT_EQ(w->yourId, 4u);
    ASSERT_EQ(w->players.size(), 3u);
    EXPECT_EQ(w->players[2].address, "fe80::1");
    EXPECT_EQ(w->players[1].port, 5000);
    EXPECT_EQ(w->players[1].rejoinDigest, welcome.players[1].rejoinDigest);
    EXPECT_EQ(w->players[2].rejoinDigest, welcome.players[2].rejoinDigest);

    PeerEnumQuery query;
    query.application = guid(1);
    EXPECT_EQ(parsePeerEnumQuery(payloadOf(encodePeerFrame(query)))->application, guid(1));
    PeerEnumReply reply;
    reply.instance = guid(2);
    reply.sessionName = "Torvale";
    EXPECT_EQ(parsePeerEnumReply(payloadOf(encodePeerFrame(reply)))->sessionName, "Torvale");
    PeerReject refusal;
    refusal.reason = "The session is full";
    EXPECT_EQ(parsePeerReject(payloadOf(encodePeerFrame(refusal)))->reason, "The session is full");
    PeerLeft left;
    left.id = 5;
    EXPECT_EQ(parsePeerLeft(payloadOf(encodePeerFrame(left)))->id, 5u);
    PeerPlayerInfo six{6, "six", "::1", 7};
    six.rejoinDigest.fill(0x66);
    // A joined message carries the same player structure as the welcome's roster and has an
    // encoder of its own name.
    const std::optional<PeerPlayerInfo> joined = parsePeerJoined(payloadOf(encodePeerJoined(six)));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->name, "six");
    EXPECT_EQ(joined->rejoinDigest, six.rejoinDigest);
}

TEST(PeerFrameTest, MalformedPayloadsAreRefused)
{
    PeerHello hello;
    hello.name = "ok";
    const Bytes goodHello = payloadOf(encodePeerFrame(hello));
    PeerWelcome welcome;
    welcome.yourId = 2;
    welcome.hostId = 1;
    welcome.players = {{1, "host", "", 1}};
    const Bytes goodWelcome = payloadOf(encodePeerFrame(welcome));

    // Works on a copy, so each case differs from the valid welcome by its own change only. The
    // encoder writes the bad values as they are; refusing them is the parser's task.
    const auto withWelcome = [&](std::function<void(PeerWelcome&)> change) {
        PeerWelcome w = welcome;
        change(w);
        return payloadOf(encodePeerFrame(w));
    };
    // Puts a hello together by hand, so the name's bytes and length reach the parser exactly as
    // given.
    const auto helloNamed = [&](const std::string& name) {
        // The first 22 bytes are 4 of magic, 2 of version and 16 of guid.
        Bytes p(goodHello.begin(), goodHello.begin() + 22); // magic, version, guid
        p.push_back(static_cast<std::uint8_t>(name.size()));
        p.push_back(static_cast<std::uint8_t>(name.size() >> 8));
        p.insert(p.end(), name.begin(), name.end());
        p.insert(p.end(), 6 + kPeerRejoinKeyBytes, 0); // port, rejoin id, rejoin key
        return p;
    };
    // Proves that the hand-made layout is right and that 79 bytes pass. The refusals below then
    // come from the name itself, and 80 bytes is the first length too many.
    ASSERT_TRUE(parsePeerHello(helloNamed(std::string(79, 'n')))) << "the table's baseline";

    struct Case
    {
        const char* name;
        // Run only in the loop at the end; the lambdas refer to the local payloads, which must
        // therefore outlive the table.
        std::function<bool()> parses;
    };
    Bytes shortHello(goodHello.begin(), goodHello.end() - 1);
    Bytes longHello = goodHello;
    longHello.push_back(0);
    const Bytes goodJoined = payloadOf(encodePeerJoined({6, "six", "::1", 7}));
    const Bytes shortDigest(goodJoined.begin(), goodJoined.end() - 1);
    Bytes longDigest = goodJoined;
    longDigest.push_back(0);
    // A welcome whose one player's digest is a byte short: the count and the bytes disagree.
    Bytes welcomeShortDigest(goodWelcome.begin(), goodWelcome.end() - 1);
    // Each row breaks one rule of a payload. Among the names, C0 AF is a two-byte form of a
    // character that fits in one, and ED A0 80 encodes U+D800, a surrogate; UTF-8 forbids both.
    const std::vector<Case> cases = {
        {"hello one byte short", [&] { return bool(parsePeerHello(shortHello)); }},
        {"hello with a trailing byte", [&] { return bool(parsePeerHello(longHello)); }},
        {"hello with an 80-byte name", [&] { return bool(parsePeerHello(helloNamed(std::string(80, 'n')))); }},
        {"hello with a name that is not UTF-8", [&] { return bool(parsePeerHello(helloNamed("a\xFF"))); }},
        {"hello with an overlong UTF-8 form", [&] { return bool(parsePeerHello(helloNamed("\xC0\xAF"))); }},
        {"hello with a surrogate", [&] { return bool(parsePeerHello(helloNamed("\xED\xA0\x80"))); }},
        {"hello with a string running past the end",
         [&] {
             Bytes p = helloNamed("abc");
             // Offset 22 is the low byte of the name's length, which now claims 200 bytes where 3
             // were written.
             p[22] = 200;
             return bool(parsePeerHello(p));
         }},
        {"empty hello", [&] { return bool(parsePeerHello({})); }},
        {"welcome with id 0", [&] { return bool(parsePeerWelcome(withWelcome([](PeerWelcome& w) { w.yourId = 0; }))); }},
        {"welcome naming the receiver as host",
         [&] { return bool(parsePeerWelcome(withWelcome([](PeerWelcome& w) { w.hostId = 2; }))); }},
        {"welcome without its host in the roster",
         [&] {
             // The host id is still 1, but the roster lists only player 3.
             return bool(parsePeerWelcome(withWelcome([](PeerWelcome& w) { w.players = {{3, "x", "", 1}}; })));
         }},
        {"welcome listing a player twice",
         [&] {
             return bool(parsePeerWelcome(
                 withWelcome([](PeerWelcome& w) { w.players = {{1, "h", "", 1}, {3, "x", "", 1}, {3, "y", "", 1}}; })));
         }},
        {"welcome listing the receiver",
         [&] {
             return bool(
                 parsePeerWelcome(withWelcome([](PeerWelcome& w) { w.players = {{1, "h", "", 1}, {2, "me", "", 1}}; })));
         }},
        {"welcome with a player of id 0",
         [&] {
             return bool(
                 parsePeerWelcome(withWelcome([](PeerWelcome& w) { w.players = {{1, "h", "", 1}, {0, "z", "", 1}}; })));
         }},
        {"welcome claiming more players than it holds",
         [&] {
             Bytes p = goodWelcome;
             // The player count follows the 16-byte guid and two 4-byte ids, at offset 24. It now
             // says 2 while the bytes of one player follow.
             p[24] = 2;
             return bool(parsePeerWelcome(p));
         }},
        {"data shorter than its two ids", [&] { return bool(parsePeerData({1, 0, 0, 0, 0, 0, 0})); }},
        {"left of player 0", [&] { return bool(parsePeerLeft({0, 0, 0, 0})); }},
        {"left with a trailing byte", [&] { return bool(parsePeerLeft({1, 0, 0, 0, 0})); }},
        {"joined of player 0", [&] { return bool(parsePeerJoined(payloadOf(encodePeerJoined({0, "z", "", 1})))); }},
        {"joined with a digest one byte short", [&] { return bool(parsePeerJoined(shortDigest)); }},
        {"joined with a digest one byte long", [&] { return bool(parsePeerJoined(longDigest)); }},
        {"welcome with a player's digest one byte short", [&] { return bool(parsePeerWelcome(welcomeShortDigest)); }},
        {"hello without a rejoin key",
         [&] { return bool(parsePeerHello(Bytes(goodHello.begin(), goodHello.end() - kPeerRejoinKeyBytes))); }},
        {"bye with a payload", [&] { return parsePeerEmpty({1}); }},
        {"reject cut short", [&] { return bool(parsePeerReject({5, 0, 'a'})); }},
        {"query one byte short", [&] { return bool(parsePeerEnumQuery(Bytes(21, 0))); }},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.parses()) << c.name;
}

TEST(PeerFrameTest, TheHeadOfAQueryOrGreetingIsReadWhateverFollowsIt)
{
    PeerHello hello;
    hello.name = "Anna";
    PeerEnumQuery query;
    query.version = 1;
    // A greeting of version 1 ended at the rejoin id; a later one may be longer still.
    Bytes older = payloadOf(encodePeerFrame(hello));
    // Removes the rejoin key from the end, which leaves the rejoin id as the last field.
    older.resize(older.size() - kPeerRejoinKeyBytes);
    // The version follows the four magic bytes, so offset 4 is its low byte.
    older[4] = 1;
    Bytes longer = payloadOf(encodePeerFrame(hello));
    longer[4] = 9;
    longer.insert(longer.end(), 100, 0xEE);
    struct Case
    {
        const char* name;
        Bytes payload;
        // False when the payload is too short for magic and version; the row's version is then not
        // looked at.
        bool reads;
        std::uint16_t version;
    };
    const std::vector<Case> cases = {
        {"a greeting of this version", payloadOf(encodePeerFrame(hello)), true, kPeerProtocolVersion},
        {"a greeting shaped as version 1 sent it", older, true, 1},
        {"a longer greeting of a later version", longer, true, 9},
        {"a query of version 1", payloadOf(encodePeerFrame(query)), true, 1},
        {"the magic and version alone", Bytes{0x54, 0x56, 0x50, 0x53, 2, 0}, true, 2},
        {"a byte short of the version", Bytes{0x54, 0x56, 0x50, 0x53, 2}, false, 0},
        {"nothing", Bytes{}, false, 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<PeerGreetingHead> head = parsePeerGreetingHead(c.payload);
        // Stops the test on a mismatch, so the code below may rely on head being set exactly when
        // the row expects it.
        ASSERT_EQ(bool(head), c.reads) << c.name;
        if (!head)
            continue;
        EXPECT_EQ(head->magic, kPeerMagic) << c.name;
        EXPECT_EQ(head->version, c.version) << c.name;
    }
    // Reading the head lets a receiver learn the version of a greeting whose remainder it cannot
    // parse.
    EXPECT_FALSE(parsePeerHello(older)) << "the rest of an older greeting does not read as this version's";
}

TEST(PeerFrameTest, NamesAreCutAtACharacterBoundaryAndCleaned)
{
    const std::string a = "\xC3\xA5"; // two bytes
    std::string name;
    // Gives 80 bytes. The limit of 79 falls inside the last character, so that one is dropped
    // whole and 39 characters, 78 bytes, remain.
    for (int i = 0; i < 40; ++i)
        name += a;
    const std::string cut = cleanUtf8(name, kPeerMaxNameBytes);
    EXPECT_EQ(cut.size(), 78u) << "the 40th character would split at byte 79";
    EXPECT_TRUE(isValidUtf8(cut));
    // The literal is split because a hex escape would otherwise take the b as a further digit. The
    // invalid byte is replaced by one question mark and the text after it is kept.
    EXPECT_EQ(cleanUtf8("a\xFF" "b", 79), "a?b");
    EXPECT_EQ(cleanUtf8("abc", 2), "ab");
}

TEST(PeerFrameTest, HostAddressesParseAsTyped)
{
    struct Case
    {
        const char* text;
        // Used only when the text names no port. It is checked as well: "host" with a default of 0
        // is refused.
        unsigned defaultPort;
        bool ok;
        const char* host;
        unsigned port;
    };
    // Several colons without brackets are read as one IPv6 address, so "::1" gets the default port
    // and "a:b:zz" is refused. Brackets are needed to add a port, and only an IPv6 address may
    // stand in them. Ports run from 1 to 65535, digits only.
    const Case cases[] = {
        {"localhost", 42817, true, "localhost", 42817},
        {"192.168.1.20:5000", 42817, true, "192.168.1.20", 5000},
        {"[::1]:6000", 42817, true, "::1", 6000},
        {"[fe80::2]", 42817, true, "fe80::2", 42817},
        {"::1", 42817, true, "::1", 42817},
        {"game-host_2.lan", 1, true, "game-host_2.lan", 1},
        {"", 42817, false, "", 0},
        {"host:0", 42817, false, "", 0},
        {"host:65536", 42817, false, "", 0},
        {"host:", 42817, false, "", 0},
        {"host:12a", 42817, false, "", 0},
        {"host", 0, false, "", 0},
        {"two words", 42817, false, "", 0},
        {"host;rm", 42817, false, "", 0},
        {"[::1", 42817, false, "", 0},
        {"[::1]x", 42817, false, "", 0},
        {"[host]:1", 42817, false, "", 0},
        {"a:b:zz", 42817, false, "", 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<PeerAddress> a = parsePeerAddress(c.text, c.defaultPort);
        EXPECT_EQ(bool(a), c.ok) << c.text;
        // The fields are compared only when parsing succeeded and was meant to; a wrong outcome
        // has been reported above.
        if (a && c.ok)
        {
            EXPECT_EQ(a->host, c.host) << c.text;
            EXPECT_EQ(a->port, c.port) << c.text;
        }
    }
    // The longest host name accepted is 255 characters; one more is refused.
    EXPECT_TRUE(parsePeerAddress(std::string(255, 'h'), 1));
    EXPECT_FALSE(parsePeerAddress(std::string(256, 'h'), 1));
}
