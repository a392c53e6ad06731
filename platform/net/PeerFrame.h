#pragma once

// The peer session's wire format, in standard C++ only so that it can be
// checked and fuzzed on its own.
//
// A frame is a 4-byte little-endian length, then that many bytes of body: a
// type byte and the payload. Integers are little-endian; a string is a 2-byte
// length and that many bytes. Every parser consumes its payload exactly and
// checks every length, count and id before it keeps anything.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

using PeerGuid = std::array<std::uint8_t, 16>;
// A player's rejoin secret, or its SHA-256 digest: both are 32 bytes.
inline constexpr std::size_t kPeerRejoinKeyBytes = 32;
using PeerRejoinKey = std::array<std::uint8_t, kPeerRejoinKeyBytes>;

inline constexpr std::uint32_t kPeerMagic = 0x53505654; // "TVPS" on the wire
inline constexpr std::uint16_t kPeerProtocolVersion = 2;
// The longest body a link accepts; a longer one closes the link.
inline constexpr std::size_t kPeerMaxFrameBody = std::size_t{1} << 20;
inline constexpr std::size_t kPeerFrameHeader = 4;
inline constexpr std::size_t kPeerMaxNameBytes = 79;
inline constexpr std::size_t kPeerMaxAddressBytes = 255;
inline constexpr std::size_t kPeerMaxSessionNameBytes = 255;
inline constexpr std::size_t kPeerMaxReasonBytes = 255;
inline constexpr std::size_t kPeerMaxPlayers = 255;
// The largest text one DATA frame carries: the body less the type byte, the
// two ids and the terminating NUL.
inline constexpr std::size_t kPeerMaxText = kPeerMaxFrameBody - 1 - 8 - 1;

enum class PeerFrameType : std::uint8_t
{
    EnumQuery = 1,
    EnumReply = 2,
    Hello = 3,
    Welcome = 4,
    Reject = 5,
    Data = 6,
    Joined = 7,
    Left = 8,
    Bye = 9,
    Ping = 10,
    Pong = 11,
};

// One frame as it came off the wire: the type byte (not yet checked) and the payload.
struct PeerRawFrame
{
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
};

// Cuts a byte stream into frames. A frame whose length is over the limit
// breaks the stream for good: the link must close.
class PeerFrameReader
{
public:
    enum class Status
    {
        Frame,    // a frame was taken
        NeedMore, // no complete frame yet
        Empty,    // a frame with no body (not even a type): drop it, the stream goes on
        Oversize, // the stream is broken
    };

    void append(const std::uint8_t* data, std::size_t size);
    Status next(PeerRawFrame& frame);
    bool broken() const { return m_broken; }
    std::size_t buffered() const { return m_buffer.size() - m_offset; }

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_offset = 0;
    bool m_broken = false;
};

// What opens a query and a greeting in every version of the protocol: read
// before the rest, so that a peer of another version, whose payload may have
// another shape, is told which versions differ.
struct PeerGreetingHead
{
    std::uint32_t magic = 0;
    std::uint16_t version = 0;
};

struct PeerEnumQuery
{
    std::uint32_t magic = kPeerMagic;
    std::uint16_t version = kPeerProtocolVersion;
    PeerGuid application{};
};

struct PeerEnumReply
{
    PeerGuid instance{};
    std::string sessionName;
};

struct PeerHello
{
    std::uint32_t magic = kPeerMagic;
    std::uint16_t version = kPeerProtocolVersion;
    PeerGuid application{};
    std::string name;
    std::uint16_t listenPort = 0;
    std::uint32_t rejoinId = 0; // 0: a new player
    // A new player sends the digest of the rejoin secret it made; a rejoin
    // sends the secret itself, which the new host checks against that digest.
    PeerRejoinKey rejoinKey{};
};

struct PeerPlayerInfo
{
    std::uint32_t id = 0;
    std::string name;
    std::string address; // empty for the host itself: the address the caller reached
    std::uint16_t port = 0;
    // The digest of the player's rejoin secret, so that whoever hosts next
    // can check the player's rejoin.
    PeerRejoinKey rejoinDigest{};
};

struct PeerWelcome
{
    PeerGuid instance{};
    std::uint32_t yourId = 0;
    std::uint32_t hostId = 0;
    std::vector<PeerPlayerInfo> players; // everyone but the receiver
};

struct PeerReject
{
    std::string reason;
};

struct PeerData
{
    std::uint32_t from = 0;
    std::uint32_t to = 0; // 0: every other player
    std::string bytes;
};

struct PeerLeft
{
    std::uint32_t id = 0;
};

// A whole frame (length header included) of the given type and payload.
std::vector<std::uint8_t> encodePeerFrame(PeerFrameType type, const std::vector<std::uint8_t>& payload = {});
std::vector<std::uint8_t> encodePeerFrame(const PeerEnumQuery& query);
std::vector<std::uint8_t> encodePeerFrame(const PeerEnumReply& reply);
std::vector<std::uint8_t> encodePeerFrame(const PeerHello& hello);
std::vector<std::uint8_t> encodePeerFrame(const PeerWelcome& welcome);
std::vector<std::uint8_t> encodePeerFrame(const PeerReject& reject);
std::vector<std::uint8_t> encodePeerFrame(const PeerData& data);
std::vector<std::uint8_t> encodePeerJoined(const PeerPlayerInfo& player);
std::vector<std::uint8_t> encodePeerFrame(const PeerLeft& left);

// Payload parsers: nothing on any fault (short, trailing bytes, a string over
// its limit or not UTF-8, an id of 0 where one is needed, a repeated player).
// Magic and version are returned as read, for the caller to refuse.
// The head reads only the magic and version of a query or a greeting and
// takes whatever follows them.
std::optional<PeerGreetingHead> parsePeerGreetingHead(const std::vector<std::uint8_t>& payload);
std::optional<PeerEnumQuery> parsePeerEnumQuery(const std::vector<std::uint8_t>& payload);
std::optional<PeerEnumReply> parsePeerEnumReply(const std::vector<std::uint8_t>& payload);
std::optional<PeerHello> parsePeerHello(const std::vector<std::uint8_t>& payload);
std::optional<PeerWelcome> parsePeerWelcome(const std::vector<std::uint8_t>& payload);
std::optional<PeerReject> parsePeerReject(const std::vector<std::uint8_t>& payload);
std::optional<PeerData> parsePeerData(const std::vector<std::uint8_t>& payload);
std::optional<PeerPlayerInfo> parsePeerJoined(const std::vector<std::uint8_t>& payload);
std::optional<PeerLeft> parsePeerLeft(const std::vector<std::uint8_t>& payload);
// Bye, Ping and Pong carry nothing.
bool parsePeerEmpty(const std::vector<std::uint8_t>& payload);

bool isValidUtf8(const std::string& text);
// At most maxBytes of the text, cut at a character boundary; bytes that are
// not UTF-8 become '?'.
std::string cleanUtf8(const std::string& text, std::size_t maxBytes);

} // namespace platform
